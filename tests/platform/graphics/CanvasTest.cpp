/*
 * Measures and draws text and shapes on canvases, then compares the resulting rectangles and
 * pixels. The measuring tests share a fixture whose fixed-width font turns expected sizes into
 * plain arithmetic. The drawing tests paint onto fresh bitmaps and read pixels just inside and
 * just outside an edge, or look for ink, meaning pixels that are not white. Font aliases are
 * loaded before text is measured or drawn, because the expected sizes depend on the face behind a
 * name.
 */
#include "platform/graphics/Canvas.h"

#include <gtest/gtest.h>

#include "platform/graphics/Bitmap.h"
#include "tests/platform/graphics/GraphicsTestSupport.h"

namespace {

// Courier New 10 points at 96 dpi: 8 pixels a character, 15 a line.
class CanvasText : public ::testing::Test {
protected:
  void SetUp() override {
    LoadProjectFontAliases();
    Canvas.Font().SetName("Courier New");
    Canvas.Font().SetSize(10);
  }
  TCanvas Canvas;
};

TEST_F(CanvasText, DrawTextCalculatesWordBrokenRectangles) {
  TRect r{10, 20, 10 + 8 * 10, 20};
  // The call returns the height, 30, while the bottom moves to 20 + 30. "three four" is ten
  // characters and just fits the 80 pixels.
  EXPECT_EQ(Canvas.DrawText("one two three four", r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX), 30);
  EXPECT_EQ(r, Rect(10, 20, 10 + 8 * 10, 50));  // "one two", "three four": the widest line
  r = {0, 0, 8 * 4, 0};
  Canvas.DrawText("abcdefgh ij", r, DT_CALCRECT | DT_WORDBREAK);
  EXPECT_EQ(r, Rect(0, 0, 64, 30));  // a long word keeps its line and widens the rectangle
  r = {0, 0, 1000, 0};
  // CR LF counts as one break, so there are three lines of 15, and the right edge shrinks from
  // 1000 to the 4 * 8 of the widest line.
  Canvas.DrawText("a\r\nbb\ncccc", r, DT_CALCRECT);
  EXPECT_EQ(r, Rect(0, 0, 32, 45));
  r = {0, 0, 1000, 0};
  Canvas.DrawText("a\r\nbb", r, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(r.Bottom, 15);
  // Prefixes: "&&" is one ampersand, "&x" draws x.
  r = {0, 0, 1000, 0};
  // What remains is "File & more", 11 characters: a single & takes no room.
  Canvas.DrawText("&File && more", r, DT_CALCRECT);
  EXPECT_EQ(r.Right, 8 * 11);
  r = {0, 0, 1000, 0};
  Canvas.DrawText("&File", r, DT_CALCRECT | DT_NOPREFIX);
  EXPECT_EQ(r.Right, 8 * 5);
  // Tabs expand to every eighth average character.
  r = {0, 0, 1000, 0};
  Canvas.DrawText("ab\tc", r, DT_CALCRECT | DT_EXPANDTABS);
  EXPECT_EQ(r.Right, 8 * 8 + 8);
  // Chinese text breaks between characters without blanks.
  r = {0, 0, 3 * Canvas.TextWidth("\xA4\xA4"), 0};
  Canvas.DrawText("\xA4\xA4\xA4\xE5\xA6\x72\xA4\xB8\xB4\xFA", r, DT_CALCRECT | DT_WORDBREAK);
  EXPECT_EQ(r.Bottom, 30);
}

TEST_F(CanvasText, TabbedExtentsAndJustification) {
  const int32_t stops[] = {40, 100};
  // The width is in the low word and the height in the high word. The a ends at 8, b runs from 40
  // to 48 and c from 100 to 108.
  uint32_t extent = Canvas.GetTabbedTextExtent("a\tb\tc", 2, stops);
  EXPECT_EQ(extent & 0xFFFF, 108u);
  EXPECT_EQ(extent >> 16, 15u);
  const int32_t every[] = {30};
  // A single stop repeats: b starts at 30 and c at 60. With no stops the interval is 64, as in
  // DrawText.
  EXPECT_EQ(Canvas.GetTabbedTextExtent("a\tb\tc", 1, every) & 0xFFFF, 68u);
  EXPECT_EQ(Canvas.GetTabbedTextExtent("a\tb", 0, nullptr) & 0xFFFF, 72u);
  // Spreads 7 extra pixels over 2 blanks, 40 + 7 = 47, so the uneven split must lose none. Zeros
  // switch it off again.
  Canvas.SetTextJustification(7, 2);
  EXPECT_EQ(Canvas.TextWidth("a b c"), 47);
  Canvas.SetTextJustification(0, 0);
  EXPECT_EQ(Canvas.TextWidth("a b c"), 40);
}

struct InkBox {
  // The start values are inverted, so the first ink pixel replaces them and a blank bitmap leaves
  // Right at -1. The edges are inclusive.
  int Left = 1 << 20, Top = 1 << 20, Right = -1, Bottom = -1;
};
InkBox Ink(TBitmap& bitmap) {
  InkBox box;
  for (int y = 0; y < bitmap.GetHeight(); ++y)
    for (int x = 0; x < bitmap.GetWidth(); ++x)
      if (bitmap.Canvas().GetPixel(x, y) != clWhite) {
        box.Left = std::min(box.Left, x), box.Right = std::max(box.Right, x);
        box.Top = std::min(box.Top, y), box.Bottom = std::max(box.Bottom, y);
      }
  return box;
}

TEST(CanvasDrawing, TextSitsInItsCellAndIsClipped) {
  LoadProjectFontAliases();
  TBitmap bitmap(200, 60);
  TCanvas& c = bitmap.Canvas();
  c.Font().SetName("Arial");
  c.Font().SetSize(20);
  c.Font().SetColor(clBlack);
  c.Brush().SetStyle(TBrushStyle::bsClear);
  c.TextOut(10, 5, "Hxg");
  InkBox box = Ink(bitmap);
  const TTextMetric& tm = c.GetTextMetrics();
  EXPECT_GE(box.Left, 10);
  EXPECT_LE(box.Right, 10 + c.TextWidth("Hxg"));
  EXPECT_GE(box.Top, 5);
  EXPECT_LE(box.Bottom, 5 + tm.tmHeight);
  EXPECT_GT(box.Bottom, 5 + tm.tmAscent);  // the g descends below the baseline
  EXPECT_EQ(c.GetPenPos(), (TPoint{10 + c.TextWidth("Hxg"), 5}));

  TBitmap clipped(200, 60);
  clipped.Canvas().Font().Assign(c.Font());
  clipped.Canvas().Brush().SetColor(clYellow);
  clipped.Canvas().TextRect(Rect(10, 5, 20, 50), 10, 5, "WWWW");
  EXPECT_EQ(clipped.Canvas().GetPixel(30, 20), clWhite);
  EXPECT_EQ(clipped.Canvas().GetPixel(10, 48), clYellow);  // an opaque brush fills the rectangle
}

TEST(CanvasDrawing, ShapesPensBrushesAndCopies) {
  TBitmap bitmap(50, 50);
  TCanvas& c = bitmap.Canvas();
  c.Pen().SetColor(clBlue);
  c.Brush().SetColor(clRed);
  c.Rectangle(10, 10, 20, 20);
  EXPECT_EQ(c.GetPixel(10, 10), clBlue);
  EXPECT_EQ(c.GetPixel(19, 19), clBlue);
  EXPECT_EQ(c.GetPixel(20, 20), clWhite);
  EXPECT_EQ(c.GetPixel(15, 15), clRed);
  c.MoveTo(0, 30);
  c.LineTo(10, 30);
  EXPECT_EQ(c.GetPixel(9, 30), clBlue);
  EXPECT_EQ(c.GetPixel(10, 30), clWhite);  // the last pixel is left out
  c.Brush().SetColor(clLime);
  c.FrameRect(Rect(30, 30, 40, 40));
  EXPECT_EQ(c.GetPixel(30, 35), clLime);
  EXPECT_EQ(c.GetPixel(35, 35), clWhite);
  c.Brush().SetStyle(TBrushStyle::bsClear);
  c.Ellipse(0, 0, 50, 50);
  EXPECT_EQ(c.GetPixel(15, 15), clRed);  // a clear brush leaves the inside alone
  EXPECT_GT(GetBValue(c.GetPixel(0, 25)), 200);

  c.IntersectClipRect(Rect(0, 0, 5, 5));
  EXPECT_EQ(c.ClipRect(), Rect(0, 0, 5, 5));
  c.Brush().SetColor(clBlack);
  // Asks for the whole bitmap, yet may paint just the 5 x 5 clip.
  c.FillRect(Rect(0, 0, 50, 50));
  c.ResetClip();
  EXPECT_EQ(c.GetPixel(4, 4), clBlack);
  EXPECT_EQ(c.GetPixel(6, 6), clWhite);

  TBitmap copy(100, 100);
  copy.Canvas().CopyRect(Rect(0, 0, 100, 100), c, Rect(10, 10, 20, 20));
  // The copy enlarges tenfold, so (50, 50) comes from (15, 15), the red inside of the rectangle.
  EXPECT_EQ(copy.Canvas().GetPixel(50, 50), clRed);
  copy.Canvas().SetCopyMode(cmSrcInvert);
  copy.Canvas().CopyRect(Rect(0, 0, 100, 100), c, Rect(10, 10, 20, 20));
  // Red XOR the red already there gives black.
  EXPECT_EQ(copy.Canvas().GetPixel(50, 50), clBlack);
}

TEST(CanvasDrawing, OneBitBitmapsDrawHardEdges) {
  LoadProjectFontAliases();
  TBitmap bitmap(100, 30);
  bitmap.SetMonochrome(true);
  TCanvas& c = bitmap.Canvas();
  c.Font().SetName("Arial");
  c.Font().SetSize(12);
  c.Font().SetColor(clBlack);
  c.TextOut(2, 2, "Mono");
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 100; ++x) {
      TColor p = c.GetPixel(x, y);
      ASSERT_TRUE(p == clBlack || p == clWhite) << x << "," << y;
    }
  // A blank bitmap would pass the loop above, so some ink is required too.
  EXPECT_NE(Ink(bitmap).Right, -1);
}

}  // namespace
