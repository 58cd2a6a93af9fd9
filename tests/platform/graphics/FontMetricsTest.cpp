/*
 * Compares text metrics and widths with fixed expected values, at screen and printer resolutions,
 * and checks which face a font name ends up in. The parameterised test runs once for a row of the
 * table, after the alias file is loaded, as the names in the table stand for Liberation faces. The
 * remaining tests cover Big5 font names and Chinese characters measured while a Latin face is
 * selected.
 */
#include <gtest/gtest.h>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/FontEngine.h"
#include "tests/platform/graphics/GraphicsTestSupport.h"

namespace {

struct MetricCase {
  const char* Name;
  int Points;
  int Ppi;
  TTextMetric Expected;  // height, ascent, descent, internal, external, average width
  // Kept apart from the average width because the two may differ: 7 against 8 for Arial 10 at 96
  // dpi.
  int ZeroWidth;
};

class FontMetrics : public ::testing::TestWithParam<MetricCase> {
protected:
  void SetUp() override { LoadProjectFontAliases(); }
};

TEST_P(FontMetrics, MatchGdi) {
  const MetricCase& c = GetParam();
  TCanvas canvas;
  // The resolution goes in before the size, since the height in pixels follows from both: 10
  // points give -13 at 96 dpi and -83 at 600. The minus sign marks a character height rather than
  // a cell height.
  canvas.Font().SetPixelsPerInch(c.Ppi);
  canvas.Font().SetName(c.Name);
  canvas.Font().SetSize(c.Points);
  EXPECT_EQ(canvas.Font().GetHeight(), -MulDiv(c.Points, c.Ppi, 72));
  const TTextMetric& tm = canvas.GetTextMetrics();
  EXPECT_EQ(tm.tmHeight, c.Expected.tmHeight);
  EXPECT_EQ(tm.tmAscent, c.Expected.tmAscent);
  EXPECT_EQ(tm.tmDescent, c.Expected.tmDescent);
  EXPECT_EQ(tm.tmInternalLeading, c.Expected.tmInternalLeading);
  EXPECT_EQ(tm.tmExternalLeading, c.Expected.tmExternalLeading);
  EXPECT_EQ(tm.tmAveCharWidth, c.Expected.tmAveCharWidth);
  EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
  EXPECT_EQ(canvas.TextWidth("0"), c.ZeroWidth);
  EXPECT_EQ(canvas.TextHeight("0"), tm.tmHeight);
  // Integer advances, no kerning: a string is the sum of its characters.
  EXPECT_EQ(canvas.TextWidth("AVAV"), 2 * canvas.TextWidth("A") + 2 * canvas.TextWidth("V"));
}

TTextMetric M(int h, int a, int d, int il, int el, int ave) {
  TTextMetric m;
  m.tmHeight = h, m.tmAscent = a, m.tmDescent = d, m.tmInternalLeading = il, m.tmExternalLeading = el,
  m.tmAveCharWidth = ave;
  return m;
}

INSTANTIATE_TEST_SUITE_P(
    LiberationFaces, FontMetrics,
    ::testing::Values(MetricCase{"Courier New", 10, 96, M(15, 11, 4, 2, 0, 8), 8},
                      MetricCase{"Courier New", 8, 96, M(12, 9, 3, 1, 0, 7), 7},
                      MetricCase{"Courier New", 12, 96, M(18, 13, 5, 2, 0, 10), 10},
                      MetricCase{"Courier New", 10, 600, M(94, 69, 25, 11, 0, 50), 50},
                      MetricCase{"Arial", 8, 96, M(12, 10, 2, 1, 0, 6), 6},
                      MetricCase{"Arial", 10, 96, M(15, 12, 3, 2, 0, 8), 7},
                      MetricCase{"Arial", 12, 96, M(17, 14, 3, 2, 1, 9), 9},
                      MetricCase{"Arial", 8, 600, M(75, 61, 14, 8, 2, 39), 37},
                      MetricCase{"Arial", 10, 600, M(93, 75, 18, 10, 3, 48), 46},
                      MetricCase{"Arial", 12, 600, M(112, 91, 21, 12, 3, 58), 56},
                      MetricCase{"Times New Roman", 10, 96, M(15, 12, 3, 1, 1, 7), 6},
                      MetricCase{"Times New Roman", 12, 600, M(111, 89, 22, 11, 4, 55), 50}),
    [](const ::testing::TestParamInfo<MetricCase>& info) {
      // GoogleTest accepts only letters, digits and underscores here and needs unique names, so
      // the blanks are removed: CourierNew_10pt_96dpi.
      std::string name = std::string(info.param.Name) + "_" + std::to_string(info.param.Points) + "pt_" +
                         std::to_string(info.param.Ppi) + "dpi";
      std::erase(name, ' ');
      return name;
    });

TEST(FontResolution, AliasesReachTheShippedFaces) {
  LoadProjectFontAliases();
  EXPECT_EQ(FontEngine::ResolvedFamily("Arial"), "Liberation Sans");
  EXPECT_EQ(FontEngine::ResolvedFamily("Times New Roman"), "Liberation Serif");
  EXPECT_EQ(FontEngine::ResolvedFamily("Courier New"), "Liberation Mono");
  // Template font names arrive as Big5 bytes: 細明體, 新細明體, 標楷體.
  EXPECT_EQ(FontEngine::ResolvedFamily("\xB2\xD3\xA9\xFA\xC5\xE9"), "AR PL UMing TW");
  EXPECT_EQ(FontEngine::ResolvedFamily("\xB7\x73\xB2\xD3\xA9\xFA\xC5\xE9"), "AR PL UMing TW");
  EXPECT_EQ(FontEngine::ResolvedFamily("\xBC\xD0\xB7\xA2\xC5\xE9"), "AR PL UKai TW");
  // The English name has to lead to the same face as its Big5 spelling above.
  EXPECT_EQ(FontEngine::ResolvedFamily("PMingLiU"), "AR PL UMing TW");
}

TEST(FontResolution, ChineseCharactersFallBackInLatinFaces) {
  LoadProjectFontAliases();
  TCanvas canvas;
  canvas.Font().SetName("Arial");
  canvas.Font().SetSize(10);
  // 許 is B3 5C: its trail byte is a backslash, which must not be measured on its own.
  int32_t hanzi = canvas.TextWidth("\xB3\x5C");
  EXPECT_GT(hanzi, canvas.TextWidth("\\"));
  // At 96 dpi 10 points are 13 pixels, and a full width character takes about that much; 12 leaves
  // a pixel of tolerance.
  EXPECT_GE(hanzi, 12);
  // The literal is split before b, as \x5Cb would be read as one hex escape.
  EXPECT_EQ(canvas.TextWidth("a\xB3\x5C" "b"), canvas.TextWidth("a") + hanzi + canvas.TextWidth("b"));
}

}  // namespace
