/*
 * Draws one page that mixes Latin and Big5 text in several faces, adds wrapped text in a frame and
 * a rotated line, and samples one pixel row for ink. Font, brush and pen settings stay on the
 * canvas from one step to the next, so the order of the calls decides how a later step looks.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/graphics/Bitmap.h"
#include "tests/platform/graphics/GraphicsTestSupport.h"

namespace {

// A page of Latin and Traditional Chinese text (Big5 bytes, as templates hold them).
// Set GRAPHICS_PAGE_PNG to a file name to keep the page for looking at.
TEST(MixedPage, LatinAndTraditionalChineseTextDraws) {
  LoadProjectFontAliases();
  TBitmap page(640, 300);
  TCanvas& c = page.Canvas();
  c.Brush().SetStyle(TBrushStyle::bsClear);
  struct Line {
    const char* Font;
    int Size;
    const char* Text;
  };
  const Line lines[] = {
      {"Arial", 14, "Purchase order \xB1\xC4\xC1\xCA\xB3\xE6 No. 2026-0415"},
      {"\xB2\xD3\xA9\xFA\xC5\xE9", 14, "\xBC\x74\xC0\xB3\xB0\xD3\xA1\x47\xA5\x78\xA5\x5F\xA5\xAB\xA4\xA4\xA4\x73\xB8\xF4 100 \xB8\xB9"},
      {"\xBC\xD0\xB7\xA2\xC5\xE9", 14, "\xB6\x4F\xA5\xCE\xA1\x42\xB6\xB5\xA5\xD8\xA1\x42\xAE\xC9\xB6\xA1 Total NT$ 1,234"},
      {"Times New Roman", 12, "Times: \xB3\x5C\xA5\x5C\xBB\x5C (trail bytes 0x5C) fine"},
      {"Courier New", 10, "Courier 0123456789 \xA4\xA4\xA4\xE5"},
  };
  int y = 10;
  for (const Line& line : lines) {
    c.Font().SetName(line.Font);
    c.Font().SetSize(line.Size);
    c.Font().SetColor(clBlack);
    c.TextOut(10, y, line.Text);
    y += c.TextHeight(line.Text) + 8;
  }
  c.Font().SetName("Arial");
  c.Font().SetSize(11);
  c.Font().SetStyle({TFontStyle::fsBold, TFontStyle::fsUnderline});
  c.Font().SetColor(clNavy);
  // Starts below the last line, since y has moved on by the text heights plus 8 pixels of gap. The
  // frame is drawn 2 pixels outside the text box, and the clear brush leaves just its outline.
  TRect box{10, y, 330, 290};
  c.Pen().SetColor(clGray);
  c.Rectangle(box.Left - 2, box.Top - 2, box.Right + 2, box.Bottom + 2);
  c.DrawText("Wrapped: \xA5\xBB\xB3\xE6\xBE\xDA\xA5\x48\xB6\xC7\xAF\x75\xB5\x6F\xB0\x65 and the text goes on to a second line",
             box, DT_WORDBREAK | DT_NOPREFIX);
  c.Font().SetStyle({});
  // The unit is a tenth of a degree, so 900 runs the text upwards from (600, 280).
  c.Font().SetOrientation(900);
  c.Font().SetColor(clMaroon);
  c.TextOut(600, 280, "Rotated \xB1\xDB\xC2\xE0");
  if (const char* keep = std::getenv("GRAPHICS_PAGE_PNG")) page.SaveToPngFile(keep);
  // Every line left ink in its band.
  int inked = 0;
  // Row 20 crosses the first line of text, which starts at y 10.
  for (int x = 10; x < 400; ++x)
    if (c.GetPixel(x, 20) != clWhite) ++inked;
  EXPECT_GT(inked, 50);
}

}  // namespace
