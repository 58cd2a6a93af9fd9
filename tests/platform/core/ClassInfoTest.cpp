/*
 * Exercises the run-time class information on which property access by name, event binding, class
 * lookup and component ownership rest. Two small components publish their members through
 * IMPLEMENT_CLASSINFO, and the tests then reach those members by name through the resulting
 * tables. The class registry is shared by the process, so the test that registers a class also
 * removes it.
 */
#include <gtest/gtest.h>

#include "platform/core/Component.h"

namespace {

PUBLISHED_ENUM(TTestColor, tcRed, tcGreen, tcBlue);
using TTestColors = TSet<TTestColor>;

// Publishes one property of each kind the tests need: through accessors, direct fields, an enum, a
// set, a component reference and an event.
class TTestItem : public TComponent {
  DECLARE_CLASSINFO()
public:
  explicit TTestItem(TComponent* owner) : TComponent(owner) {}
  int32_t Width() const { return FWidth; }
  void SetWidth(int32_t w) { FWidth = w; }
  double Ratio = 0.5;
  std::string Caption;
  TTestColor Color = TTestColor::tcRed;
  TTestColors Colors;
  bool Visible = true;
  TNotifyEvent OnClick;
  TTestItem* Buddy = nullptr;
  // Buddy is not owned, so it must be cleared when its target is destroyed, or it would dangle.
  // The notice comes only if the target is owned alongside this item or was asked through
  // FreeNotification.
  void Notification(TComponent* c, TOperation op) override {
    TComponent::Notification(c, op);
    if (op == TOperation::opRemove && c == Buddy) Buddy = nullptr;
  }

private:
  int32_t FWidth = 10;
};

class TTestForm : public TComponent {
  DECLARE_CLASSINFO()
public:
  explicit TTestForm(TComponent* owner) : TComponent(owner) {}
  void ItemClick(TObject* sender) { Clicked = sender; }
  TObject* Clicked = nullptr;
};

}  // namespace

// Default() applies to the property named just before it and has to agree with the member's
// initial value. Width starts at 10 and its default is 10, so a fresh item has nothing to store
// for it; with a different default it would count as changed.
IMPLEMENT_CLASSINFO(TTestItem, (TClassInfo::Define<TTestItem, TComponent>("TTestItem")
                                    .Property("Width", &TTestItem::Width, &TTestItem::SetWidth)
                                    .Default(10)
                                    .Property("Ratio", &TTestItem::Ratio)
                                    .Property("Caption", &TTestItem::Caption)
                                    .Property("Color", &TTestItem::Color)
                                    .Default(TTestColor::tcRed)
                                    .Property("Colors", &TTestItem::Colors)
                                    .Property("Visible", &TTestItem::Visible)
                                    .Default(true)
                                    .Property("Buddy", &TTestItem::Buddy)
                                    .Event("OnClick", &TTestItem::OnClick)))

IMPLEMENT_CLASSINFO(TTestForm, (TClassInfo::Define<TTestForm, TComponent>("TTestForm")
                                    .Handler("ItemClick", &TTestForm::ItemClick)))

TEST(ClassInfo, PublishedPropertiesInDeclarationOrderAfterInherited) {
  // Name and Tag come from TComponent and lead the list; the item's own properties follow in the
  // order of the definition above.
  std::vector<std::string> names;
  for (const TPropInfo* p : TTestItem::ClassInfo().Properties()) names.push_back(p->Name);
  EXPECT_EQ(names, (std::vector<std::string>{"Name", "Tag", "Width", "Ratio", "Caption", "Color", "Colors",
                                             "Visible", "Buddy", "OnClick"}));
  EXPECT_TRUE(TTestItem::ClassInfo().InheritsFrom(TPersistent::ClassInfo()));
  EXPECT_EQ(TTestItem::ClassInfo().Parent()->ClassName(), "TComponent");
}

TEST(ClassInfo, ReadsAndWritesPropertiesByName) {
  TTestItem item(nullptr);
  // Spelled in lower case on purpose: property names are matched without regard to case.
  SetOrdProp(&item, "width", 42);
  SetFloatProp(&item, "Ratio", 2.25L);
  // The first character's trail byte is a backslash, which must pass through as plain data.
  SetStrProp(&item, "Caption", "\xA5\\\xB6\x40");
  SetEnumProp(&item, "Color", "tcBlue");
  // A set travels as an ordinal, its bit mask.
  SetOrdProp(&item, "Colors", TTestColors{TTestColor::tcGreen, TTestColor::tcBlue}.Bits());
  SetEnumProp(&item, "Visible", "False");
  EXPECT_EQ(item.Width(), 42);
  EXPECT_EQ(item.Ratio, 2.25);
  EXPECT_EQ(GetStrProp(&item, "caption"), "\xA5\\\xB6\x40");
  EXPECT_EQ(GetEnumProp(&item, "Color"), "tcBlue");
  EXPECT_TRUE(item.Colors.Contains(TTestColor::tcGreen));
  EXPECT_FALSE(item.Visible);
  // The two failures differ: an unknown property raises EPropertyError, a known property given an
  // unknown enum name raises EPropertyConvertError.
  EXPECT_THROW(GetOrdProp(&item, "Missing"), EPropertyError);
  EXPECT_THROW(SetEnumProp(&item, "Color", "tcPurple"), EPropertyConvertError);
}

TEST(ClassInfo, DefaultsDecideWhatIsStored) {
  TTestItem item(nullptr);
  const TClassInfo& ci = TTestItem::ClassInfo();
  EXPECT_FALSE(ci.FindProperty("Width")->IsStored(&item));
  // Name has not been set and is still empty, so it is not stored either.
  EXPECT_FALSE(ci.FindProperty("Name")->IsStored(&item));
  item.SetWidth(11);
  EXPECT_TRUE(ci.FindProperty("Width")->IsStored(&item));
}

TEST(ClassInfo, EventsBindToNamedHandlersWithTheRightSignature) {
  TTestForm form(nullptr);
  auto* item = new TTestItem(&form);
  const TMethodEntry* entry = TTestForm::ClassInfo().FindMethod("itemclick");
  ASSERT_NE(entry, nullptr);
  // The table entry describes the method for the class, not for one object. The copy gets its
  // object through Data before it is bound to the event.
  TMethod m = entry->Method;
  m.Data = &form;
  SetMethodProp(item, "OnClick", m);
  ASSERT_TRUE(item->OnClick);
  item->OnClick(item);
  EXPECT_EQ(form.Clicked, item);
  EXPECT_EQ(TTestForm::ClassInfo().MethodName(GetMethodProp(item, "OnClick")), "ItemClick");
  // A method of another signature never binds.
  TMethod wrong = m;
  wrong.Signature = &typeid(void(int));
  item->OnClick = TNotifyEvent::FromMethod(wrong);
  EXPECT_FALSE(item->OnClick);
}

// A subclass without class info of its own answers as its parent.
class TTestBigItem : public TTestItem {
public:
  using TTestItem::TTestItem;
};

TEST(ClassInfo, ClassCastAnswersAsDynamicCastDoes) {
  TTestItem item(nullptr);
  TTestBigItem big(nullptr);
  TTestForm form(nullptr);
  // The casts give the braced list one element type. The null entry checks that a cast of null
  // yields null.
  for (TComponent* c : {static_cast<TComponent*>(&item), static_cast<TComponent*>(&big),
                        static_cast<TComponent*>(&form), static_cast<TComponent*>(nullptr)}) {
    EXPECT_EQ(ClassCast<TTestItem>(c), dynamic_cast<TTestItem*>(c));
    EXPECT_EQ(ClassCast<TTestForm>(c), dynamic_cast<TTestForm*>(c));
    const TComponent* constant = c;
    EXPECT_EQ(ClassCast<const TTestItem>(constant), dynamic_cast<const TTestItem*>(constant));
  }
}

TEST(ClassRegistry, FindsClassesCaseInsensitivelyAndCreatesThem) {
  RegisterClass(TTestItem::ClassInfo());
  EXPECT_EQ(GetClass("ttestitem"), &TTestItem::ClassInfo());
  EXPECT_EQ(GetClass("TNothing"), nullptr);
  EXPECT_THROW(FindClass("TNothing"), EClassNotFound);
  TTestForm form(nullptr);
  // The form becomes the owner of the new component and frees it, so the test does not delete it.
  TObject* made = FindClass("TTestItem").Create(&form);
  EXPECT_EQ(made->ClassName(), "TTestItem");
  EXPECT_EQ(form.ComponentCount(), 1);
  UnRegisterClass(TTestItem::ClassInfo());
  EXPECT_EQ(GetClass("TTestItem"), nullptr);
}

TEST(Component, OwnerFreesOwnedAndReferrersAreTold) {
  auto* form = new TTestForm(nullptr);
  auto* a = new TTestItem(form);
  auto* b = new TTestItem(form);
  a->SetName("A");
  // Names are unique within one owner regardless of case, so "a" collides with "A". "1x" fails
  // because an identifier cannot begin with a digit.
  EXPECT_THROW(b->SetName("a"), EComponentError);
  EXPECT_THROW(b->SetName("1x"), EComponentError);
  b->SetName("B");
  EXPECT_EQ(form->FindComponent("b"), b);
  b->SetName("Renamed");
  // A rename must drop the old name from the lookup as well as add the new one.
  EXPECT_EQ(form->FindComponent("B"), nullptr);
  EXPECT_EQ(form->FindComponent("RENAMED"), b);
  b->SetName("B");
  TTestItem outsider(nullptr);
  outsider.Buddy = a;
  // The outsider has no owner in common with a, so it has to ask to be told of its end.
  a->FreeNotification(&outsider);
  delete a;
  EXPECT_EQ(outsider.Buddy, nullptr);
  EXPECT_EQ(form->ComponentCount(), 1);
  // Deleting a moves b from index 1 to 0.
  EXPECT_EQ(b->ComponentIndex(), 0);
  b->Buddy = &outsider;
  outsider.FreeNotification(b);
  delete form;  // frees b, which unlinks itself from outsider before outsider goes
}

TEST(Persistent, AssignFromAnUnrelatedClassIsRefused) {
  TTestItem item(nullptr);
  TTestForm form(nullptr);
  // Caught by hand instead of with EXPECT_THROW because the message, which names both classes, is
  // checked too.
  try {
    item.Assign(&form);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "Cannot assign a TTestForm to a TTestItem");
  }
}
