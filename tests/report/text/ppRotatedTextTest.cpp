/*
 * Checks the geometry of rotated text: the font description, measuring, the enclosing box, the
 * drawing origin and the shift of an auto-sized component. The results build on each other: a text
 * size goes into CalcRotatedBox, whose box then feeds CalcRotatedOrigin and AlignBox. Sizes are
 * mostly plain numbers, so these steps are tested without a canvas. The last test draws on a
 * bitmap and finds the inked area to confirm the direction.
 */
#include "report/text/ppRotatedText.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/graphics/Bitmap.h"
#include "report/model/ppBorder.h"
#include "report/model/ppUnits.h"
#include "tests/platform/graphics/GraphicsTestSupport.h"

namespace {

// CalcRotatedBox takes its angle in radians, while the other functions here take whole degrees.
constexpr double Degrees = M_PI / 180;

TEST(RotatedText, RotatedFontIsSizedForItsOwnResolution) {
  TFont font;
  font.SetName("Arial");
  font.SetSize(10);
  font.SetStyle({TFontStyle::fsBold});
  TLogFont lf = TppRotatedText::CreateRotatedFont(font, 45);
  // 10 points at 96 pixels per inch are 10 * 96 / 72 = 13.3, rounded to 13; the minus sign asks
  // for character height rather than cell height. Escapement and orientation are in tenths of a
  // degree, so 45 becomes 450.
  EXPECT_EQ(lf.lfHeight, -13);
  EXPECT_EQ(lf.lfEscapement, 450);
  EXPECT_EQ(lf.lfOrientation, 450);
  EXPECT_EQ(lf.lfWeight, 700);
  EXPECT_EQ(lf.lfCharSet, DEFAULT_CHARSET);
  EXPECT_EQ(lf.lfFaceName, "Arial");
}

TEST(RotatedText, MeasuresTheSameOnEveryCanvas) {
  LoadProjectFontAliases();
  TFont font;
  font.SetName("Arial");
  font.SetSize(10);
  TCanvas screen;
  TBitmap printerLike(10, 10);
  printerLike.SetPixelsPerInch(600, 600);
  int32_t w1, h1, w2, h2;
  TppRotatedText::MeasureRotatedText(screen, "Total", w1, h1, 0, 90, font);
  TppRotatedText::MeasureRotatedText(printerLike.Canvas(), "Total", w2, h2, 0, 90, font);
  EXPECT_EQ(w1, w2);
  EXPECT_EQ(h1, h2);
  // The height is that of the unrotated line, 15 screen pixels, although the angle is 90:
  // measuring ignores the turn.
  EXPECT_EQ(h1, ppToMMThousandths(TppUnitType::utScreenPixels, ppVertical, nullptr, 15));
  // The rotated font must be deselected again, or later drawing on the canvas would use it.
  EXPECT_EQ(screen.SelectedLogFont(), nullptr);
}

TEST(RotatedText, BoxAndOriginAtZeroAndNinetyDegrees) {
  const int32_t tw = 20000, th = 4000;
  TppRotatedBox box;
  TppRotatedText::CalcRotatedBox(tw, th, tw, th, box, nullptr, true, 0);
  EXPECT_EQ(box.BoxWidth, tw);
  EXPECT_EQ(box.BoxHeight, th);
  EXPECT_EQ(TppRotatedText::CalcRotatedOrigin(0, 0, box, tw, {0, 0}), (TPoint{0, 0}));
  EXPECT_EQ(TppRotatedText::CalcRotatedOrigin(0, 0, box, tw, {5000, 1000}), (TPoint{5000, 1000}));

  TppRotatedText::CalcRotatedBox(th, tw, tw, th, box, nullptr, true, 90 * Degrees);
  EXPECT_EQ(box.BoxWidth, th);
  EXPECT_EQ(box.BoxHeight, tw);
  // At 90 degrees the text runs upwards, so it starts at the bottom of the box, a text width below
  // the top.
  EXPECT_EQ(TppRotatedText::CalcRotatedOrigin(90, 0, box, tw, {0, 0}), (TPoint{0, tw}));
  // Right alignment at 90 degrees: the run fills the box, so the origin stays.
  EXPECT_EQ(TppRotatedText::CalcRotatedOrigin(90, 1, box, tw, {0, 0}), (TPoint{0, tw}));

  // Fitted into the component: the run spans the width at 0, the height at 90.
  TppRotatedText::CalcRotatedBox(50000, 6000, tw, th, box, nullptr, false, 0);
  EXPECT_DOUBLE_EQ(box.RunHorizontal, 50000);
  EXPECT_DOUBLE_EQ(box.RunVertical, 0);
  TppRotatedText::CalcRotatedBox(6000, 50000, tw, th, box, nullptr, false, 90 * Degrees);
  // Cosine of M_PI / 2 is about 6e-17 rather than 0, and this comparison tolerates just a few
  // units in the last place, so such a remainder must not come through.
  EXPECT_DOUBLE_EQ(box.RunHorizontal, 0);
  EXPECT_DOUBLE_EQ(box.RunVertical, 50000);
  EXPECT_EQ(box.RunLength, 50000);
}

TEST(RotatedText, VisibleBorderGrowsTheComponentButNotTheBox) {
  TppBorder border;
  border.SetBorderPositions({TppBorderPositionType::bpLeft});
  border.SetWeight(1.0f);
  int32_t weight = ppGetBordermmWeight(border);
  TppRotatedBox box;
  TppRotatedText::CalcRotatedBox(0, 0, 20000, 4000, box, &border, true, 0);
  EXPECT_EQ(box.BoxWidth, 20000);
  // One visible side is enough to add the border weight on both sides, in width and in height.
  EXPECT_EQ(box.Width, 20000 + 2 * weight);
  EXPECT_EQ(box.Height, 4000 + 2 * weight);
}

TEST(RotatedText, AutoSizedBoxGrowsAwayFromTheTextStart) {
  TppRotatedBox box;
  box.BoxWidth = 4000;
  box.BoxHeight = 20000;
  // Alignment 0 keeps the start of the text in place, 1 its end and 2 the middle. For 90 degrees
  // and 0 the bottom edge stays at 7000: 2000 + 5000 before, -13000 + 20000 after. With 2, half of
  // each difference is applied: 1000 + 3000 and 2000 - 7500.
  struct Case {
    int Angle, Alignment;
    TPoint Expected;
  };
  // Component 10000 x 5000 at (1000, 2000): dx = -6000, dy = 15000.
  for (Case c : {Case{90, 0, {1000, -13000}}, Case{90, 1, {7000, 2000}}, Case{90, 2, {4000, -5500}},
                 Case{180, 0, {7000, -13000}}, Case{270, 0, {7000, 2000}}, Case{270, 1, {1000, -13000}},
                 Case{0, 0, {1000, 2000}}, Case{300, 1, {7000, -13000}}}) {
    TRect bounds;
    TppRotatedText::AlignBox(c.Angle, 10000, bounds, box, c.Alignment, {1000, 2000}, 5000);
    EXPECT_EQ((TPoint{bounds.Left, bounds.Top}), c.Expected) << c.Angle << "/" << c.Alignment;
    // AlignBox stores the width and height in Right and Bottom, not edge positions;
    // CalcAlignedRect below returns real edges.
    EXPECT_EQ(bounds.Right, 4000);
    EXPECT_EQ(bounds.Bottom, 20000);
    TRect r = TppRotatedText::CalcAlignedRect(c.Angle, c.Alignment, 1000, 2000, 10000, 5000, 4000, 20000);
    EXPECT_EQ(r, Rect(c.Expected.X, c.Expected.Y, c.Expected.X + 4000, c.Expected.Y + 20000));
  }
  // The origin moves back against the text direction, by half the distances for alignment 2: 20 /
  // 2 to the left and 10 / 2 down. At 200 degrees with alignment 1 the full 20 and 10 apply, with
  // the signs reversed.
  EXPECT_EQ(TppRotatedText::AlignOrigin({100, 100}, 45, 2, 10, 20), (TPoint{90, 105}));
  EXPECT_EQ(TppRotatedText::AlignOrigin({100, 100}, 200, 1, 10, 20), (TPoint{120, 90}));
}

TEST(RotatedText, DrawsUpwardsAtNinetyDegrees) {
  LoadProjectFontAliases();
  TBitmap bitmap(100, 200);
  TFont font;
  font.SetName("Arial");
  font.SetSize(12);
  font.SetColor(clBlack);
  TCanvas& canvas = bitmap.Canvas();
  // Set beforehand so that the check after drawing can tell whether TextRect restored the brush.
  canvas.Brush().SetStyle(TBrushStyle::bsSolid);
  TppRotatedText::TextRect(canvas, font, Rect(0, 0, 100, 200), 20, 180, 90, "WWWWWW");
  EXPECT_EQ(canvas.Brush().GetStyle(), TBrushStyle::bsSolid);
  // The limits start at the opposite edges, so the first pixel that is not white replaces them.
  int top = 200, bottom = 0, left = 100, right = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 100; ++x)
      if (canvas.GetPixel(x, y) != clWhite) {
        top = std::min(top, y), bottom = std::max(bottom, y);
        left = std::min(left, x), right = std::max(right, x);
      }
  // The line runs from y = 180 upwards, its glyphs to the right of x = 20 (their top side).
  EXPECT_GT(bottom - top, 3 * (right - left));
  EXPECT_LE(bottom, 180);
  EXPECT_GE(left, 20);
  EXPECT_LT(right, 20 + 20);
}

}  // namespace
