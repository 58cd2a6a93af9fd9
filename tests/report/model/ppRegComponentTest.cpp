/*
 * Exercises the process-wide component registry through its free functions: filing a class,
 * replacing its entry, taking it out, uninstalling and freeing. The tests share that one registry,
 * so the fixture puts it back after each, and Entry looks classes up in it by name. Two places are
 * checked side by side, the registry's list and the class table that GetClass searches.
 */
#include "report/model/ppRegComponent.h"

#include <gtest/gtest.h>

#include "platform/core/Exceptions.h"
#include "report/model/ppRegList.h"
#include "tests/report/model/LayoutFixture.h"

using namespace layout_test;

namespace {

// Stands for a component class of the report under a standard class name.
class TStandardLabel : public TTestLabel {
  DECLARE_CLASSINFO()
public:
  using TTestLabel::TTestLabel;
};

class ComponentRegistry : public ::testing::Test {
protected:
  // The registry is installed first because ppUnRegisterComponent raises EComponentError while it
  // is not, and an exception leaving this destructor would end the test process.
  ~ComponentRegistry() override {
    ppInstallComponentRegistry(true);
    ppUnRegisterComponent(&TStandardLabel::ClassInfo());
    ppUnRegisterComponent(&TTestText::ClassInfo());
  }
  // Gives nullptr both for a missing registry and for an unlisted name.
  static const TppRegComponent* Entry(const std::string& aName) {
    TppRegList* list = ppComponentRegistry();
    int index = list ? list->IndexOf(aName) : -1;
    return index < 0 ? nullptr : static_cast<const TppRegComponent*>(list->Objects(index));
  }
};

}  // namespace

IMPLEMENT_CLASSINFO(TStandardLabel, (TClassInfo::Define<TStandardLabel, TTestLabel>("TppLabel")))

TEST_F(ComponentRegistry, RegisteringAgainReplacesTheEntry) {
  TppRegListSubscriber subscriber;
  // These values differ from the standard ones, so the checks below can only pass if the second
  // call replaced them.
  ppRegisterComponent(TStandardLabel::ClassInfo(), "Old", 3, 0, "first");
  ppComponentRegistry()->AddSubscriber(&subscriber);
  ASSERT_TRUE(ppRegisterStandardComponent(TStandardLabel::ClassInfo()));
  ppComponentRegistry()->RemoveSubscriber(&subscriber);

  EXPECT_EQ(ppComponentRegistry()->Count(), 1);
  const TppRegComponent* entry = Entry("TppLabel");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->ToolbarName(), "Standard Components");
  EXPECT_EQ(entry->ToolbarPosition(), 0);
  EXPECT_EQ(entry->HintNo(), 172);
  EXPECT_EQ(&entry->ComponentClass(), &TStandardLabel::ClassInfo());
  EXPECT_EQ(GetClass("TppLabel"), &TStandardLabel::ClassInfo());  // streams find it

  EXPECT_FALSE(ppRegisterStandardComponent(TTestText::ClassInfo()));
  EXPECT_EQ(ppFindStandardComponent("Tpp2DBarCode")->Hint, std::string("2DBarCode"));
}

TEST_F(ComponentRegistry, UnregisteringAnUnknownClassOnlyLeavesTheStreams) {
  // Files the class for streams only. Unregistering must still take it out of the class table,
  // while the label's entry stays and Count remains 1.
  RegisterClass(TTestText::ClassInfo());
  ppRegisterComponent(TStandardLabel::ClassInfo(), "Standard Components", 0, 172, "");
  ppUnRegisterComponent(&TTestText::ClassInfo());
  EXPECT_EQ(GetClass("TppTestText"), nullptr);
  EXPECT_EQ(ppComponentRegistry()->Count(), 1);
  ppUnRegisterComponent(nullptr);
  ppUnRegisterComponent(&TStandardLabel::ClassInfo());
  EXPECT_EQ(ppComponentRegistry()->Count(), 0);
  EXPECT_EQ(GetClass("TppLabel"), nullptr);
}

TEST_F(ComponentRegistry, UninstalledRegistryRefuses) {
  ppInstallComponentRegistry(false);
  EXPECT_THROW(
      {
        try {
          ppRegisterComponent(TStandardLabel::ClassInfo(), "Standard Components", 0, 172, "");
        } catch (const EComponentError& e) {
          // The text is checked here and the exception thrown on, since EXPECT_THROW would
          // otherwise see none.
          EXPECT_STREQ(e.what(), "Unable to register component classes.");
          throw;
        }
      },
      EComponentError);
  EXPECT_THROW(ppUnRegisterComponent(&TStandardLabel::ClassInfo()), EComponentError);
  ppInstallComponentRegistry(true);
}

TEST_F(ComponentRegistry, FreeingEmptiesTheRegistry) {
  ppRegisterComponent(TStandardLabel::ClassInfo(), "Standard Components", 0, 172, "");
  ppFreeComponentRegistry();
  EXPECT_EQ(ppComponentRegistry(), nullptr);
}
