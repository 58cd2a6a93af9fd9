/*
 * Checks free functions that work on report objects: reading the number out of a user name, asking
 * how an object stretches or shifts, and creating components for a report. The cases also show
 * what the functions answer for objects they do not apply to and for a null report.
 */
#include <gtest/gtest.h>

#include "report/model/ppClasUt.h"
#include "report/model/ppRelative.h"
#include "tests/report/engine/EngineFixture.h"

namespace {

struct UserNameCase {
  const char* UserName;
  int Number;
  bool Result;
};

class ppUserNameNumberTest : public ::testing::TestWithParam<UserNameCase> {};

TEST_P(ppUserNameNumberTest, ReadsTheNumberAfterThePrefix) {
  TppCommunicator object;
  object.SetUserName(GetParam().UserName);
  // Starts at -1, so an expected 0 proves that a refused name still writes the number.
  int number = -1;
  EXPECT_EQ(ppUserNameNumber("Memo", &object, number), GetParam().Result);
  EXPECT_EQ(number, GetParam().Number);
}

// Memo0 shows that 0 does not count as a number, and Label3 that digits after another prefix are
// ignored.
INSTANTIATE_TEST_SUITE_P(Names, ppUserNameNumberTest,
                         ::testing::Values(UserNameCase{"Memo12", 12, true}, UserNameCase{"Memo", 0, false},
                                           UserNameCase{"Memox", 0, false}, UserNameCase{"Memo0", 0, false},
                                           UserNameCase{"Label3", 0, false}));

TEST(ppStretchQueriesTest, OtherClassesNeitherStretchNorShift) {
  TppRelative relative;
  EXPECT_FALSE(ppStretches(&relative));
  EXPECT_FALSE(ppIsStretchable(&relative));
  EXPECT_EQ(ppShiftRelativeTo(&relative), nullptr);
  EXPECT_FALSE(ppIsSectionSubReport(&relative));
}

TEST(ppShiftRelativeToTest, ShiftingRelativeToItselfIsRefused) {
  engine_test::TTestDataText a, b;
  EXPECT_FALSE(ppIsValidShiftRelativeTo(&a, &a));
  EXPECT_TRUE(ppIsValidShiftRelativeTo(&a, &b));
  EXPECT_TRUE(ppIsValidShiftRelativeTo(&a, nullptr));
}

TEST(ppCreateReportComponentTest, NamesOwnsAndUserNamesTheComponent) {
  TComponent form(nullptr);
  // The form owns the report and the components created for it, so nothing is deleted here.
  auto* report = new engine_test::TEngineReport(&form);
  report->SetName("Report1");
  auto* first = ppCreateReportComponent(report, engine_test::TTestDataText::ClassInfo());
  auto* second = ppCreateReportComponent(report, engine_test::TTestDataText::ClassInfo());
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->Owner(), &form);
  EXPECT_FALSE(first->Name().empty());
  EXPECT_NE(first->Name(), second->Name());
  EXPECT_NE(static_cast<TppCommunicator*>(first)->GetUserName(), static_cast<TppCommunicator*>(second)->GetUserName());
  EXPECT_EQ(ppCreateReportComponent(nullptr, engine_test::TTestDataText::ClassInfo()), nullptr);
}

}  // namespace
