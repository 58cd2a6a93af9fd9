/*
 * Checks the helper functions that inspect report objects: reading the number at the end of a user
 * name, matching a class by name, and asking about stretching and shifting. Plain base objects are
 * enough, so no report or layout is built.
 */
#include <gtest/gtest.h>

#include "report/engine/ppClasUt.h"
#include "report/model/ppRelative.h"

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
  // Starts at -1 so that the expected 0 in the failing cases proves the function writes the number
  // even when it returns false.
  int number = -1;
  EXPECT_EQ(ppUserNameNumber("Memo", &object, number), GetParam().Result);
  EXPECT_EQ(number, GetParam().Number);
}

// A name counts only with the right prefix and a number above zero after it, so "Memo0" fails just
// like "Memo" and "Memox".
INSTANTIATE_TEST_SUITE_P(Names, ppUserNameNumberTest,
                         ::testing::Values(UserNameCase{"Memo12", 12, true}, UserNameCase{"Memo", 0, false},
                                           UserNameCase{"Memox", 0, false}, UserNameCase{"Memo0", 0, false},
                                           UserNameCase{"Label3", 0, false}));

TEST(ppIsClassTest, MatchesTheClassAndItsAncestorsByName) {
  TppRelative relative;
  EXPECT_TRUE(ppIsClass(&relative, "TppRelative"));
  EXPECT_TRUE(ppIsClass(&relative, "TppCommunicator"));
  EXPECT_FALSE(ppIsClass(&relative, "TppBand"));
  // A null object belongs to no class and must not be dereferenced.
  EXPECT_FALSE(ppIsClass(nullptr, "TppRelative"));
}

TEST(ppStretchQueriesTest, OtherClassesNeitherStretchNorShift) {
  // This class has none of the queried abilities, so the helpers must answer false or null rather
  // than fail on it.
  TppRelative relative;
  EXPECT_FALSE(ppStretches(&relative));
  EXPECT_FALSE(ppIsStretchable(&relative));
  EXPECT_EQ(ppShiftRelativeTo(&relative), nullptr);
  EXPECT_FALSE(ppIsSectionSubReport(&relative));
}

}  // namespace
