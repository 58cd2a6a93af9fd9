/*
 * Checks the paper table in three directions: from code to name, from code to size, and from size
 * back to code. A code without an entry gives "Unknown" and 0 by 0, and a size without a match
 * gives 0.
 */
#include "platform/print/PaperCodes.h"

#include <gtest/gtest.h>

TEST(PaperCodes, NamesKeepTheirOwnSpelling) {
  struct {
    int Code;
    const char* Name;
  } cases[] = {
      {1, "Letter 8 1/2 x 11 in"}, {9, "A4 210 x 297 mm"},
      {29, " Envelope C3  324 x 458 mm"}, {50, "Letter Extra 9 \\275 x 12 in"},
      {118, "DMPAPER_A3_EXTRA_TRANSVERSE"}, {256, "Custom"},
      {48, "Unknown"}, {49, "Unknown"}, {69, "Unknown"}, {255, "Unknown"}, {0, "Unknown"},
  };
  for (const auto& c : cases) EXPECT_EQ(PaperCodeName(c.Code), c.Name) << c.Code;
}

TEST(PaperCodes, SizesAsListedAndInTenthsOfAMillimetre) {
  struct {
    int Code;
    int Width, Height;
  } cases[] = {
      {1, 2159, 2794}, {9, 2100, 2970}, {11, 1480, 2100}, {12, 2500, 3540},
      {35, 1760, 1250}, {4, 4318, 2794}, {39, 3778, 2794}, {7, 1842, 2667},
      {48, 0, 0}, {256, 0, 0}, {69, 0, 0},
  };
  for (const auto& c : cases) {
    // The -1 start values prove that the call writes both outputs, even for a code without a size.
    int w = -1, h = -1;
    PaperCodeSizeTenthMM(c.Code, w, h);
    EXPECT_EQ(w, c.Width) << c.Code;
    EXPECT_EQ(h, c.Height) << c.Code;
  }
  // Letter is listed in inches, so 8.5 x 254 gives the 2159 tenths of a millimetre expected above.
  TPaperCodeSize letter = PaperCodeSize(1);
  EXPECT_TRUE(letter.Inches);
  EXPECT_DOUBLE_EQ(letter.Width, 8.5);
  EXPECT_FALSE(PaperCodeSize(9).Inches);
}

TEST(PaperCodes, SizeFindsTheLowestCodeWithinOneMillimetre) {
  EXPECT_EQ(PaperCodeForSize(2159, 2794), 1);  // also 2, 18 and 54
  EXPECT_EQ(PaperCodeForSize(2100, 2970), 9);  // also 10 and 55
  EXPECT_EQ(PaperCodeForSize(2110, 2960), 9);  // 1 mm off on both sides
  EXPECT_EQ(PaperCodeForSize(2111, 2970), 0);  // 1.1 mm off
  EXPECT_EQ(PaperCodeForSize(1000, 1500), 0);
}
