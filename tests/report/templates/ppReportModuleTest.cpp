/*
 * Exercises a report module that hangs off a report: when it counts as empty, and how its template
 * saves, replaces or clears its items without detaching it. The fixture registers the classes,
 * then builds a fresh form, report and module for each test. Items have the form as owner and the
 * module as parent, so tests look at them from both sides: by name on the form and by index in the
 * module.
 */
#include "report/model/ppReportModule.h"

#include <gtest/gtest.h>

#include "report/templates/ppReportModuleTemplate.h"
#include "tests/report/model/LayoutFixture.h"

using namespace layout_test;

namespace {

// A piece of module content.
class TModuleItem : public TppRelative {
  DECLARE_CLASSINFO()
public:
  explicit TModuleItem(TComponent* aOwner = nullptr) : TppRelative(aOwner) {}
  std::string Code;
};

}  // namespace

// Publishing Code as a property is what carries it through the template stream; without it,
// reloaded items could not be told apart by their codes.
IMPLEMENT_CLASSINFO(TModuleItem,
                    (TClassInfo::Define<TModuleItem, TppRelative>("TModuleItem").Property("Code", &TModuleItem::Code)))

namespace {

class ppReportModuleTest : public ::testing::Test {
protected:
  // The classes are registered before the report and module are built, and stay registered until
  // TearDown, so loads inside a test can create items by class name.
  void SetUp() override {
    RegisterClass(TModuleItem::ClassInfo());
    RegisterClass(TppReportModule::ClassInfo());
    Report = new TTestReport(&Form);
    Report->SetName("ppReport1");
    Module = TppReportModule::CreateForReport(TppReportModule::ClassInfo(), Report);
  }
  void TearDown() override {
    UnRegisterClass(TModuleItem::ClassInfo());
    UnRegisterClass(TppReportModule::ClassInfo());
  }
  TModuleItem* AddItem(const std::string& aName, const std::string& aCode) {
    auto* item = new TModuleItem(&Form);
    item->SetName(aName);
    item->Code = aCode;
    item->SetParent(Module);
    return item;
  }
  TppTemplate& Template() const { return *dynamic_cast<TppTemplate*>(Module->Template()); }
  // The codes come back in child order. The static_cast holds only while AddItem is the sole
  // source of children.
  std::vector<std::string> Codes() const {
    std::vector<std::string> codes;
    for (int i = 0; i < Module->ChildCount(); ++i) codes.push_back(static_cast<TModuleItem*>(Module->ChildAt(i))->Code);
    return codes;
  }

  TRegisteredClasses classes;
  TComponent Form{nullptr};
  TTestReport* Report = nullptr;
  TppReportModule* Module = nullptr;
};

TEST_F(ppReportModuleTest, EmptyUntilItHasContentAndEmptyAgainWhenItLosesIt) {
  EXPECT_EQ(Module->Report(), Report);
  EXPECT_EQ(Report->ModuleCount(), 1);
  EXPECT_EQ(Module->Owner(), &Form);
  EXPECT_FALSE(Module->Name().empty());
  EXPECT_TRUE(Module->IsEmpty());
  EXPECT_TRUE(Module->HasState(ppstModuleEmpty));

  // Clears the flag first, so the Modified checks below can only pass because of the added item.
  Report->SetModified(false);
  TModuleItem* item = AddItem("Item1", "a");
  EXPECT_FALSE(Module->IsEmpty());
  EXPECT_TRUE(Module->Modified());
  EXPECT_TRUE(Report->Modified());
  delete item;
  EXPECT_TRUE(Module->IsEmpty());
  EXPECT_TRUE(Module->HasState(ppstModuleEmpty));
}

TEST_F(ppReportModuleTest, TemplateLoadReplacesTheContentAndKeepsTheModuleAttached) {
  AddItem("Item1", "a");
  AddItem("Item2", "b");
  TMemoryStream stream;
  Template().SaveToStream(stream);
  const std::string bytes(reinterpret_cast<const char*>(stream.Memory()), stream.Size());

  // Leaves b and c against a saved a and b, so the load must bring one item back, drop another and
  // keep the order.
  delete Module->ChildAt(0);
  AddItem("Item3", "c");
  ASSERT_EQ(Codes(), (std::vector<std::string>{"b", "c"}));

  TStringStream good(bytes);
  Template().LoadFromStream(good);
  EXPECT_EQ(Codes(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(Form.FindComponent("Item1"), Module->ChildAt(0));
  EXPECT_EQ(Module->Report(), Report);
  EXPECT_EQ(Report->ModuleCount(), 1);
  EXPECT_FALSE(Module->HasState(ppstTemplateLoading));

  // A damaged stream: the content stays what it was.
  TModuleItem* first = static_cast<TModuleItem*>(Module->ChildAt(0));
  // Cutting the last 12 bytes makes the load fail partway through otherwise valid data.
  TStringStream damaged(bytes.substr(0, bytes.size() - 12));
  EXPECT_ANY_THROW(Template().LoadFromStream(damaged));
  EXPECT_EQ(Codes(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(Module->ChildAt(0), first);
  EXPECT_EQ(first->Owner(), &Form);
  EXPECT_EQ(Module->Report(), Report);
  EXPECT_EQ(Report->ModuleCount(), 1);
}

TEST_F(ppReportModuleTest, NewEmptiesTheModuleAndKeepsItAttached) {
  AddItem("Item1", "a");
  Template().New();
  EXPECT_TRUE(Module->IsEmpty());
  EXPECT_EQ(Form.FindComponent("Item1"), nullptr);
  EXPECT_EQ(Module->Report(), Report);
  EXPECT_EQ(Report->ModuleCount(), 1);
}

}  // namespace
