/*
 * Tests the border's drawing, change notifications, copying, weight conversions and the text
 * offset it causes. Drawing is checked by painting on a bitmap of a chosen resolution and counting
 * black pixels. The offset tests replace the global printer canvas hook with a fake one to get
 * different resolutions on the two axes.
 */
#include "report/model/ppBorder.h"

#include <gtest/gtest.h>

#include "platform/graphics/Bitmap.h"
#include "report/model/ppDeviceCanvas.h"

namespace {

using P = TppBorderPositionType;

// Counts the black columns at the left and the black rows at the bottom of a bitmap.
struct Ink {
  int Columns = 0, Rows = 0;
};
// Probes along the middle row and the middle column, away from the corner where the left and
// bottom sides meet and would distort the counts.
Ink MeasureInk(TBitmap& bitmap) {
  Ink ink;
  TCanvas& c = bitmap.Canvas();
  int mid = bitmap.GetHeight() / 2, centre = bitmap.GetWidth() / 2;
  while (c.GetPixel(ink.Columns, mid) == clBlack) ++ink.Columns;
  while (c.GetPixel(centre, bitmap.GetHeight() - 1 - ink.Rows) == clBlack) ++ink.Rows;
  return ink;
}

TEST(Border, LinesPerSideFollowTheCanvasResolution) {
  struct Case {
    int Ppi;
    float Weight;
    int Lines;
  };
  // Lines are weight * ppi / 72 without the fraction, but at least one: 600 * 1 / 72 = 8.33 gives
  // 8, and a weight of 0 still gives 1.
  for (Case c : {Case{600, 1.0f, 8}, Case{96, 1.0f, 1}, Case{96, 0.0f, 1}, Case{300, 2.0f, 8}, Case{200, 0.5f, 1}}) {
    TBitmap bitmap(200, 200);
    bitmap.SetPixelsPerInch(c.Ppi, c.Ppi);
    TppBorder border;
    border.SetBorderPositions({P::bpLeft, P::bpBottom});
    border.SetWeight(c.Weight);
    ppDrawBorder(bitmap.Canvas(), Rect(0, 0, 200, 199), border);
    Ink ink = MeasureInk(bitmap);
    EXPECT_EQ(ink.Columns, c.Lines) << c.Ppi << " dpi, " << c.Weight << " pt";
    EXPECT_EQ(ink.Rows, c.Lines) << c.Ppi << " dpi, " << c.Weight << " pt";
    EXPECT_EQ(bitmap.Canvas().GetPixel(199, 100), clWhite);  // no right side
  }
}

TEST(Border, PositionsDriveVisibilityAndEverySetNotifies) {
  TppBorder border;
  int changes = 0;
  border.OnChange = [&](TppBorder*) { ++changes; };
  border.SetBorderPositions({P::bpTop});
  EXPECT_TRUE(border.GetVisible());
  border.SetBorderPositions({});
  EXPECT_FALSE(border.GetVisible());
  EXPECT_TRUE(border.GetPreviousPositions().Contains(P::bpTop));
  border.SetColor(clBlack);
  // Two position sets and one colour set make three notifications.
  EXPECT_EQ(changes, 3);

  TppBorder copy;
  border.SetWeight(2.5f);
  border.SetStyle(TPenStyle::psDot);
  border.SetBorderPositions({P::bpLeft, P::bpRight});
  copy.Assign(&border);
  EXPECT_EQ(copy.GetBorderPositions(), border.GetBorderPositions());
  EXPECT_EQ(copy.GetWeight(), 2.5f);
  EXPECT_EQ(copy.GetStyle(), TPenStyle::psDot);
  TFont font;
  EXPECT_THROW(copy.Assign(&font), EConvertError);
}

TEST(Border, WeightsInMicronsAndScreenPixels) {
  TppBorder border;
  border.SetWeight(0.5f);
  // At 96 pixels per inch, half a point is 0.67 pixel and shows as 1, while 3 points make exactly
  // 4.
  EXPECT_EQ(ppGetBorderScreenWeight(border), 1);
  border.SetWeight(3.0f);
  EXPECT_EQ(ppGetBorderScreenWeight(border), 4);
  border.SetWeight(72.0f);
  EXPECT_EQ(ppGetBordermmWeight(border), 25400);
}

TCanvas* FakePrinterCanvas(const TObject* printer) {
  // Static, because the caller keeps using the returned canvas after this function ends.
  static TBitmap bitmap(10, 10);
  bitmap.SetPixelsPerInch(600, 300);
  return printer ? &bitmap.Canvas() : nullptr;
}

TEST(Border, OffsetForRotatedTextByQuadrant) {
  TppBorder border;
  border.SetBorderPositions({P::bpLeft, P::bpTop, P::bpRight, P::bpBottom});
  border.SetWeight(3.0f);  // 4 screen pixels
  TPoint start{100, 100};
  // The angle picks the signs of the 4 pixel shift: 45 goes right and up, 135 left and up, 225
  // left and down, 0 and 300 right and down.
  EXPECT_EQ(ppOffsetForBorder(border, 45, start, nullptr), (TPoint{104, 96}));
  EXPECT_EQ(ppOffsetForBorder(border, 135, start, nullptr), (TPoint{96, 96}));
  EXPECT_EQ(ppOffsetForBorder(border, 225, start, nullptr), (TPoint{96, 104}));
  EXPECT_EQ(ppOffsetForBorder(border, 0, start, nullptr), (TPoint{104, 104}));
  EXPECT_EQ(ppOffsetForBorder(border, 300, start, nullptr), (TPoint{104, 104}));
  // With a printer: its own resolution on each axis (25 and 12.5 -> 12 pixels).
  ppSetPrinterCanvasFunc(&FakePrinterCanvas);
  TObject printer;
  EXPECT_EQ(ppOffsetForBorder(border, 0, start, &printer), (TPoint{125, 112}));
  // The hook is global and would otherwise stay in place for later tests.
  ppSetPrinterCanvasFunc(nullptr);
}

}  // namespace
