/*
 * Checks that members of a class can be found, described, read, written and called by name through
 * adapter objects. TGadget supplies published properties, and a small tree of further classes with
 * matching adapters shows which adapter the registry picks for a class. For a call, the
 * description hands out a parameter list, the caller binds its own variables to it, and the call
 * leaves its result in them. The registry is shared between tests, so the test that registers
 * adapters also takes them out again.
 */
#include "script/ppRTTI.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "report/model/ppExceptions.h"
#include "report/model/ppRelative.h"
#include "script/raCommunicatorRTTI.h"

namespace {

// Publishing the enum makes its type name and value names available as text. The tests compare
// against those strings, so renaming a value here changes what they must expect.
PUBLISHED_ENUM(TTestColor, tcRed, tcGreen, tcBlue);
using TTestColors = TSet<TTestColor>;

// A component that publishes one property of each kind the bridge maps.
class TGadget : public TComponent {
  DECLARE_CLASSINFO()
public:
  using TComponent::TComponent;
  bool Visible() const { return FVisible; }
  void SetVisible(bool v) { FVisible = v; }
  double Stamp() const { return FStamp; }
  void SetStamp(double v) { FStamp = v; }
  TTestColor Color() const { return FColor; }
  void SetColor(TTestColor v) { FColor = v; }
  TTestColors Colors() const { return FColors; }
  void SetColors(TTestColors v) { FColors = v; }
  char Letter() const { return FLetter; }
  void SetLetter(char v) { FLetter = v; }
  std::string Caption() const { return FCaption; }
  void SetCaption(const std::string& v) { FCaption = v; }
  // Has no setter and is registered with a null one below, which is what makes the description
  // read-only and a write fail.
  int32_t Count() const { return 7; }
  TGadget* Buddy() const { return FBuddy; }
  void SetBuddy(TGadget* v) { FBuddy = v; }
  TNotifyEvent OnClick() const { return FOnClick; }
  void SetOnClick(TNotifyEvent v) { FOnClick = v; }

private:
  bool FVisible = true;
  double FStamp = 0;
  TTestColor FColor = TTestColor::tcRed;
  TTestColors FColors;
  // The text form of a character is its code, so this start value reads back as "65".
  char FLetter = 'A';
  std::string FCaption;
  // Not owned: the round trip test points it at a local variable, and nothing in this class
  // deletes it.
  TGadget* FBuddy = nullptr;
  TNotifyEvent FOnClick;
};

// Naming TComponent as the base brings the inherited Name and Tag into the listing. OnClick goes
// through Event instead of Property, so it shows up in the event list and not among the members.
IMPLEMENT_CLASSINFO(TGadget, (TClassInfo::Define<TGadget, TComponent>("TGadget")
                                  .Property("Visible", &TGadget::Visible, &TGadget::SetVisible)
                                  .Property("Stamp", &TGadget::Stamp, &TGadget::SetStamp)
                                  .Property("Color", &TGadget::Color, &TGadget::SetColor)
                                  .Property("Colors", &TGadget::Colors, &TGadget::SetColors)
                                  .Property("Letter", &TGadget::Letter, &TGadget::SetLetter)
                                  .Property("Caption", &TGadget::Caption, &TGadget::SetCaption)
                                  .Property("Count", &TGadget::Count, nullptr)
                                  .Property("Buddy", &TGadget::Buddy, &TGadget::SetBuddy)
                                  .Event("OnClick", &TGadget::OnClick, &TGadget::SetOnClick)))

// Class trees for the adapter lookup: TBase <- TMiddle <- TLeaf, and a
// persistent that is no component.
class TBase : public TComponent {
  DECLARE_CLASSINFO()
public:
  using TComponent::TComponent;
};
class TMiddle : public TBase {
  DECLARE_CLASSINFO()
public:
  using TBase::TBase;
};
// Gets no adapter of its own, so a lookup has to climb to the one for TMiddle.
class TLeaf : public TMiddle {
  DECLARE_CLASSINFO()
public:
  using TMiddle::TMiddle;
};
// Stands outside the component branch, so the component adapter must not answer for it.
class TPlain : public TPersistent {
  DECLARE_CLASSINFO()
};
IMPLEMENT_CLASSINFO(TBase, (TClassInfo::Define<TBase, TComponent>("TBase")))
IMPLEMENT_CLASSINFO(TMiddle, (TClassInfo::Define<TMiddle, TBase>("TMiddle")))
IMPLEMENT_CLASSINFO(TLeaf, (TClassInfo::Define<TLeaf, TMiddle>("TLeaf")))
IMPLEMENT_CLASSINFO(TPlain, (TClassInfo::Define<TPlain, TPersistent>("TPlain")))

// Adapters: one for TBase, a deeper one (in the adapter tree) for TMiddle,
// and a second one for TBase that must not displace the first.
template <class Cls, class Parent>
class TTestAdapter : public Parent {
public:
  // The class an adapter serves is set here, apart from the adapter's own base class. TMiddleRTTI
  // inherits the override for TBase through its parent and replaces it with its own.
  const TClassInfo& ReferencedClass() const override { return Cls::ClassInfo(); }
};
class TBaseRTTI : public TTestAdapter<TBase, TraTComponentRTTI> {
  DECLARE_CLASSINFO()
};
// Derives from TBaseRTTI, so the adapter tree has the same shape as the class tree it serves.
class TMiddleRTTI : public TTestAdapter<TMiddle, TBaseRTTI> {
  DECLARE_CLASSINFO()
};
class TOtherBaseRTTI : public TTestAdapter<TBase, TraTComponentRTTI> {
  DECLARE_CLASSINFO()
};
IMPLEMENT_CLASSINFO(TBaseRTTI, (TClassInfo::Define<TBaseRTTI, TraTComponentRTTI>("TBaseRTTI")))
IMPLEMENT_CLASSINFO(TMiddleRTTI, (TClassInfo::Define<TMiddleRTTI, TBaseRTTI>("TMiddleRTTI")))
IMPLEMENT_CLASSINFO(TOtherBaseRTTI, (TClassInfo::Define<TOtherBaseRTTI, TraTComponentRTTI>("TOtherBaseRTTI")))

TraMemberInfo Describe(const TraRTTI& adapter, const TClassInfo& cls, const char* name) {
  // Uses EXPECT because gtest's ASSERT macros need a function returning void. After a failure the
  // caller still gets info, so a test that goes on to use Params checks the pointer first where
  // null is possible.
  TraMemberInfo info;
  EXPECT_TRUE(adapter.DescribeMember(cls, name, info)) << name;
  return info;
}

std::string Names(const TraPropList& list) {
  std::string s;
  // Keeps the order of the list, so comparing the joined string checks the order of the names as
  // well as their presence.
  for (int i = 0; i < list.Count(); ++i) s += (i ? " " : "") + list.Names(i);
  return s;
}

}  // namespace

TEST(TraRTTIClassRegistry, FindsTheMostSpecificAdapter) {
  // The registry hands back the addresses of these locals, as the pointer comparisons show. They
  // must be unregistered before the test ends, or a later lookup could reach a dead object.
  TBaseRTTI base;
  TMiddleRTTI middle;
  TOtherBaseRTTI other;
  // The deeper adapter goes in before the shallower one, so a lookup that simply took the latest
  // or the first match would not pass for both TBase and TLeaf.
  raRegisterAdapterClass(middle);
  raRegisterAdapterClass(base);
  raRegisterAdapterClass(other);  // TBase has an adapter already: ignored

  EXPECT_EQ(TraRTTIClassRegistry::FindAdapter(TBase::ClassInfo()), &base) << "own adapter";
  EXPECT_EQ(TraRTTIClassRegistry::FindAdapter(TMiddle::ClassInfo()), &middle);
  EXPECT_EQ(TraRTTIClassRegistry::FindAdapter(TLeaf::ClassInfo()), &middle) << "deepest applicable";
  EXPECT_EQ(TraRTTIClassRegistry::FindAdapter(TPlain::ClassInfo()), &TraTObjectRTTI::Instance());
  // TGadget derives straight from TComponent, so the three test adapters do not apply and the
  // component adapter answers.
  EXPECT_EQ(TraRTTIClassRegistry::FindAdapter(TGadget::ClassInfo()), &TraTComponentRTTI::Instance());
  EXPECT_EQ(TraRTTIClassRegistry::FindAdapter(TppRelative::ClassInfo()), &TraTppRelativeRTTI::Instance());
  EXPECT_EQ(TraRTTIClassRegistry::FindClassByName("tbase"), &TBase::ClassInfo()) << "by the adapter's key";
  EXPECT_EQ(TraRTTIClassRegistry::FindClassByName("TMiddleRTTI"), &TMiddleRTTI::ClassInfo()) << "adapters join the class registry";

  // Removal goes by the referenced class, not by the object passed: other was ignored at
  // registration, yet unregistering it drops base. TBase then falls back to the component adapter.
  raUnregisterAdapterClass(other);  // removes the adapter registered for TBase
  EXPECT_EQ(TraRTTIClassRegistry::FindAdapter(TBase::ClassInfo()), &TraTComponentRTTI::Instance());
  // With base already gone, TLeaf has no nearer adapter left and falls back to the component one
  // too.
  raUnregisterAdapterClass(middle);
  EXPECT_EQ(TraRTTIClassRegistry::FindAdapter(TLeaf::ClassInfo()), &TraTComponentRTTI::Instance());
  EXPECT_EQ(TraRTTIClassRegistry::FindClassByName("TMiddleRTTI"), nullptr);
}

TEST(TraRTTIPublished, DescriptionsFollowThePropertyKinds) {
  const TraRTTI& rtti = TraRTTI::Instance();
  const TClassInfo& cls = TGadget::ClassInfo();
  struct TCase {
    const char* Name;
    TraDataType Type;
    bool ReadOnly;
    const char* EnumType;
  };
  // "visible" is in lower case to show that lookup ignores case. A Boolean is described with an
  // enum type name although its data type is not daEnum, and the set and the event both come out
  // as daUnknown.
  const TCase cases[] = {
      {"Tag", TraDataType::daInteger, false, ""},     {"visible", TraDataType::daBoolean, false, "Boolean"},
      {"Stamp", TraDataType::daDouble, false, ""},    {"Color", TraDataType::daEnum, false, "TTestColor"},
      {"Colors", TraDataType::daUnknown, false, ""},  {"Letter", TraDataType::daChar, false, ""},
      {"Caption", TraDataType::daString, false, ""},  {"Count", TraDataType::daInteger, true, ""},
      {"OnClick", TraDataType::daUnknown, false, ""}, {"Buddy", TraDataType::daClass, false, ""},
  };
  for (const TCase& c : cases) {
    TraMemberInfo info = Describe(rtti, cls, c.Name);
    EXPECT_EQ(info.DataType, c.Type) << c.Name;
    EXPECT_EQ(info.ReadOnly, c.ReadOnly) << c.Name;
    EXPECT_EQ(info.EnumTypeName, c.EnumType) << c.Name;
    EXPECT_TRUE(info.IsPublished) << c.Name;
    EXPECT_EQ(info.EventID, -1) << c.Name;
  }
  EXPECT_EQ(Describe(rtti, cls, "visible").Name, "Visible") << "the property's own spelling";
  EXPECT_EQ(Describe(rtti, cls, "Buddy").ClassType, &TGadget::ClassInfo());
  TraMemberInfo info;
  // Ignoring case does not extend to trimming: the trailing blank makes this a different name.
  EXPECT_FALSE(rtti.DescribeMember(cls, "Visible ", info));

  TraPropList members, events;
  rtti.ListMembers(cls, members);
  rtti.ListEvents(cls, events);
  // Sorted by name, inherited Name and Tag included. Colors is missing although DescribeMember
  // finds it, because its type is daUnknown.
  EXPECT_EQ(Names(members), "Buddy Caption Color Count Letter Name Stamp Tag Visible");
  EXPECT_EQ(Names(events), "OnClick");
}

TEST(TraRTTIPublished, ReadWriteAndTextRoundTrip) {
  const TraRTTI& rtti = TraRTTI::Instance();
  TGadget g(nullptr), buddy(nullptr);
  TraValueBuffer v;
  ASSERT_TRUE(rtti.ReadMember(&g, "Visible", v));
  EXPECT_TRUE(v.Boolean);
  EXPECT_EQ(rtti.ReadMemberAsText(&g, "Visible"), "True");
  // Boolean text must match exactly, while enum names further down are taken in any case:
  // "TCGREEN" sets tcGreen.
  EXPECT_FALSE(TraRTTI::WriteMemberFromText(rtti, &g, "Visible", "false")) << "Booleans are case-sensitive";
  EXPECT_TRUE(TraRTTI::WriteMemberFromText(rtti, &g, "Visible", "False"));
  EXPECT_FALSE(g.Visible());

  // 45000.25 and 1.5 have exact binary forms, so comparing the text and the value for equality is
  // sound.
  g.SetStamp(45000.25);
  EXPECT_EQ(rtti.ReadMemberAsText(&g, "Stamp"), "45000.25");
  EXPECT_TRUE(TraRTTI::WriteMemberFromText(rtti, &g, "Stamp", "1.5"));
  EXPECT_EQ(g.Stamp(), 1.5);
  // The decimal separator is a point; a comma makes the text invalid.
  EXPECT_FALSE(TraRTTI::WriteMemberFromText(rtti, &g, "Stamp", "1,5"));

  g.SetColor(TTestColor::tcBlue);
  EXPECT_EQ(rtti.ReadMemberAsText(&g, "Color"), "tcBlue");
  EXPECT_TRUE(TraRTTI::WriteMemberFromText(rtti, &g, "Color", "TCGREEN"));
  EXPECT_EQ(g.Color(), TTestColor::tcGreen);
  EXPECT_FALSE(TraRTTI::WriteMemberFromText(rtti, &g, "Color", "tcPink"));

  EXPECT_EQ(rtti.ReadMemberAsText(&g, "Letter"), "65");
  // 322 is 256 + 66, and 66 is the code of 'B'. An oversized number is therefore cut down, not
  // refused.
  EXPECT_TRUE(TraRTTI::WriteMemberFromText(rtti, &g, "Letter", "322"));  // the low byte: 'B'
  EXPECT_EQ(g.Letter(), 'B');

  v.Object = &buddy;
  EXPECT_TRUE(rtti.WriteMember(&g, "Buddy", v));
  EXPECT_EQ(g.Buddy(), &buddy);
  v.Integer = 3;
  EXPECT_FALSE(rtti.WriteMember(&g, "Count", v)) << "read-only";
  EXPECT_FALSE(rtti.ReadMember(&g, "Colors", v)) << "sets have no data type";
  EXPECT_FALSE(rtti.WriteMember(&g, "NoSuch", v));
  // Reading an unknown name as text gives an empty string and no error, so a caller that must tell
  // the two apart has to ask HasMember.
  EXPECT_EQ(rtti.ReadMemberAsText(&g, "NoSuch"), "");
  EXPECT_FALSE(TraRTTI::WriteMemberFromText(rtti, &g, "Count", "x"));
}

TEST(TraRTTIBaseAdapters, ComponentMembers) {
  const TraRTTI& rtti = TraTComponentRTTI::Instance();
  // Declared before g so that it is destroyed after it. Locals go in reverse order, and an owner
  // that went first would still list a component living on the stack.
  TComponent owner(nullptr);
  TGadget g(&owner);
  g.SetTag(12);

  TraMemberInfo tag = Describe(rtti, TGadget::ClassInfo(), "Tag");
  EXPECT_EQ(tag.DataType, TraDataType::daInteger);
  EXPECT_TRUE(tag.IsPublished);
  TraMemberInfo ownerInfo = Describe(rtti, TGadget::ClassInfo(), "Owner");
  EXPECT_EQ(ownerInfo.DataType, TraDataType::daClass);
  // The description gives the declared class of the member, not the class of the object it holds
  // at the moment.
  EXPECT_EQ(ownerInfo.ClassType, &TComponent::ClassInfo());
  EXPECT_FALSE(ownerInfo.ReadOnly);

  TraValueBuffer v;
  ASSERT_TRUE(rtti.ReadMember(&g, "owner", v));
  EXPECT_EQ(v.Object, &owner);
  EXPECT_FALSE(rtti.WriteMember(&g, "Owner", v)) << "described writable, never written";
  v.Integer = 99;
  EXPECT_TRUE(rtti.WriteMember(&g, "TAG", v));
  EXPECT_EQ(g.Tag(), 99);
  EXPECT_TRUE(TraRTTI::HasMember(rtti, &g, "Caption"));
  EXPECT_FALSE(TraRTTI::HasMember(TraRTTI::Instance(), &g, "Owner")) << "the base knows published properties only";

  TraPropList members;
  rtti.ListMembers(TComponent::ClassInfo(), members);
  // The published names come first, followed by the members the adapters add. The second part is
  // not sorted, so this string fixes its order.
  EXPECT_EQ(Names(members), "Name Tag ClassName Create Free Assign Owner");
}

TEST(TraRTTIBaseAdapters, ConstructorsAndMethods) {
  const TraRTTI& rtti = TraTComponentRTTI::Instance();
  TraMemberInfo create = Describe(rtti, TGadget::ClassInfo(), "Create");
  EXPECT_TRUE(create.IsConstructor);
  EXPECT_EQ(create.DataType, TraDataType::daMethod);
  EXPECT_TRUE(create.ReadOnly);
  // The adapter belongs to TComponent, but the description names the class that was asked about.
  // That is how one adapter can construct descendants.
  EXPECT_EQ(create.ClassType, &TGadget::ClassInfo());
  ASSERT_NE(create.Params, nullptr);
  ASSERT_EQ(create.Params->Count(), 3);
  EXPECT_EQ(create.Params->Names(0) + " " + create.Params->Names(1) + " " + create.Params->Names(2), "Owner Class Result");

  TComponent owner(nullptr);
  TObject* ownerArg = &owner;
  // Stays null, and a TGadget is built all the same: the call below gets no object, so the class
  // has to come with the parameter list of the description.
  TObject* cls = nullptr;
  TObject* result = nullptr;
  // Binds the addresses of the three variables in parameter order. They have to stay alive until
  // the call is done, because the new object is delivered through result.
  create.Params->BindAll(ownerArg, cls, result);
  ASSERT_TRUE(rtti.InvokeMethod(nullptr, "Create", true, *create.Params));
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->ClassName(), "TGadget");
  EXPECT_EQ(static_cast<TComponent*>(result)->Owner(), &owner);

  TraMemberInfo className = Describe(rtti, TGadget::ClassInfo(), "ClassName");
  ASSERT_NE(className.Params, nullptr);
  std::string name;
  // ClassName takes no arguments, so slot 0 is its result.
  className.Params->Bind(0, name);
  ASSERT_TRUE(rtti.InvokeMethod(result, "ClassName", true, *className.Params));
  EXPECT_EQ(name, "TGadget");

  TraMemberInfo plainCreate = Describe(TraTObjectRTTI::Instance(), TPlain::ClassInfo(), "Create");
  EXPECT_EQ(plainCreate.Params->Count(), 2) << "Class and Result";
  EXPECT_EQ(Describe(rtti, TGadget::ClassInfo(), "Free").Params, nullptr);
  // Free has no parameter list, yet InvokeMethod wants a reference, so an unrelated list fills the
  // place. After this call result dangles; the owner's count of 0 shows that the component has
  // left it.
  ASSERT_TRUE(rtti.InvokeMethod(result, "Free", true, *className.Params));
  EXPECT_EQ(owner.ComponentCount(), 0);
  EXPECT_FALSE(rtti.InvokeMethod(&owner, "NoSuch", true, *className.Params));
  EXPECT_EQ(rtti.CreateParamList("NoSuch"), nullptr);
}

TEST(TraRTTIBaseAdapters, DescriptionRoutines) {
  const TraRTTI& rtti = TraRTTI::Instance();
  // One structure serves the three calls on purpose: anything left from an earlier call would show
  // up in the later checks.
  TraMemberInfo info;
  TraRTTI::DescribeEnumMember("Units", "TppUnitType", false, info);
  EXPECT_EQ(info.DataType, TraDataType::daEnum);
  EXPECT_EQ(info.EnumTypeName, "TppUnitType");
  rtti.DescribeEvent("OnGetText", 53, false, info);
  EXPECT_EQ(info.DataType, TraDataType::daMethod);
  EXPECT_EQ(info.EventID, 53);
  EXPECT_TRUE(info.EnumTypeName.empty()) << "every field is reset";
  // Names are cut at 255 characters, so 300 go in and 255 stay.
  TraRTTI::InitMemberInfo(std::string(300, 'x'), TraDataType::daString, true, info);
  EXPECT_EQ(info.Name.size(), 255u);
  EXPECT_EQ(info.EventID, -1);
}

TEST(TraRTTIReportAdapters, CommunicatorAndRelativeMembersByName) {
  TComponent owner(nullptr);
  // The three relatives belong to owner, which frees them at the end of the test.
  auto* parent = new TppRelative(&owner);
  auto* a = new TppRelative(&owner);
  auto* b = new TppRelative(&owner);
  a->SetParent(parent);
  b->SetParent(parent);

  TraValueBuffer v;
  v.String = "Detail";
  ASSERT_TRUE(raWriteMember(a, "UserName", v));
  EXPECT_EQ(a->GetUserName(), "Detail");
  // a was given its parent before b, so a has index 0 and b has index 1. Writing Position 0 then
  // moves b to the front.
  ASSERT_TRUE(raReadMember(b, "Index", v));
  EXPECT_EQ(v.Integer, 1);
  v.Integer = 0;
  ASSERT_TRUE(raWriteMember(b, "Position", v));
  EXPECT_EQ(parent->ChildAt(0), b);
  ASSERT_TRUE(raReadMember(parent, "ChildCount", v));
  EXPECT_EQ(v.Integer, 2);
  ASSERT_TRUE(raReadMember(a, "Parent", v));
  EXPECT_EQ(v.Object, parent);

  v.Object = b;
  ASSERT_TRUE(raWriteMember(a, "parent", v));
  EXPECT_EQ(a->Parent(), b);
  // a now sits under b, so putting b under a would close a loop. That raises an exception, whereas
  // an object of the wrong class merely makes the write return false.
  v.Object = a;
  EXPECT_THROW(raWriteMember(b, "Parent", v), EReruduDezuvevError) << "would be its own ancestor";
  v.Object = &owner;
  EXPECT_FALSE(raWriteMember(a, "Parent", v)) << "not a relative";
  v.Integer = 5;
  EXPECT_FALSE(raWriteMember(a, "ChildCount", v)) << "read-only";

  // The adapter is taken from the registry to show what the raReadMember and raWriteMember calls
  // above work with.
  const TraRTTI& rtti = *TraRTTIClassRegistry::FindAdapter(TppRelative::ClassInfo());
  TraMemberInfo parentInfo = Describe(rtti, TppRelative::ClassInfo(), "Parent");
  EXPECT_EQ(parentInfo.DataType, TraDataType::daClass);
  EXPECT_EQ(parentInfo.ClassType, &TppRelative::ClassInfo());
  EXPECT_FALSE(parentInfo.IsPublished);
  EXPECT_EQ(Describe(rtti, TppRelative::ClassInfo(), "FreeingChildren").DataType, TraDataType::daBoolean);
  EXPECT_EQ(Describe(rtti, TppRelative::ClassInfo(), "UserName").DataType, TraDataType::daString);
  EXPECT_EQ(rtti.ReadMemberAsText(a, "OrderedChildren"), "False");
  EXPECT_TRUE(raHasMember(a, "Tag"));
  EXPECT_FALSE(raHasMember(a, "Nothing"));
}
