/*
 * Checks the report model's font, canvas and picture routines against exact pixel values. The font
 * aliases are loaded before text is measured, because the expected widths and heights depend on
 * which fonts the names resolve to. The canvas test gives a bitmap 600 dpi so that device metrics
 * differ from screen metrics, draws on a separate canvas and then copies the result over. The
 * picture test draws one bitmap transparently and then opaquely on the same page.
 */
#include "report/model/ppDeviceCanvas.h"

#include <gtest/gtest.h>

#include "platform/core/SysUtils.h"
#include "report/model/ppFonts.h"
#include "tests/platform/graphics/GraphicsTestSupport.h"

namespace {

TEST(ReportFont, StreamsItsSizeNotItsHeight) {
  TppFont font;
  font.SetSize(12);
  const TClassInfo& info = TppFont::ClassInfo();
  EXPECT_FALSE(info.FindProperty("Height")->IsStored(&font));
  EXPECT_TRUE(info.FindProperty("Size")->IsStored(&font));
  // Height has to be missing from this list, otherwise one measure would be streamed twice.
  std::vector<std::string> stored;
  for (const TPropInfo* p : info.Properties())
    if (p->IsStored(&font)) stored.push_back(p->Name);
  EXPECT_EQ(stored, (std::vector<std::string>{"Charset", "Color", "Name", "Size", "Style"}));
  EXPECT_EQ(GetClass("TppFont"), &info);
  EXPECT_EQ(GetOrdProp(&font, "Size"), 12);
}

TEST(ReportFont, FontListAndScreenExtents) {
  LoadProjectFontAliases();
  TppFontList list;
  ASSERT_GT(list.Count(), 3);
  int sans = list.IndexOf("liberation sans");
  ASSERT_GE(sans, 0);
  EXPECT_TRUE(list.Info(sans).FontType & TMPF_TRUETYPE);
  for (int i = 1; i < list.Count(); ++i)
    EXPECT_LE(AnsiCompareText(list.Info(i - 1).FontName, list.Info(i).FontName), 0);
  TFont courier;
  courier.SetName("Courier New");
  courier.SetSize(10);
  // Four characters of a fixed-pitch font at 8 pixels each.
  EXPECT_EQ(ppGetTextWidth(courier, "0000"), 32);
  EXPECT_EQ(ppGetTextHeight(courier, "0"), 15);
}

TEST(DeviceCanvas, KeepsPrintedFontSizesAndRendersOntoTheDevice) {
  LoadProjectFontAliases();
  TBitmap device(300, 300);
  device.SetPixelsPerInch(600, 600);
  // The height comes before the width: the fill and the pixel read below treat the canvas as 200
  // wide and 100 high.
  TppDeviceCompatibleCanvas canvas(device.Canvas(), nullptr, 100, 200);
  canvas.Font().SetName("Arial");
  canvas.Font().SetSize(10);
  EXPECT_EQ(canvas.GetTextMetrics().tmHeight, 93);  // the 600 dpi metrics, not the screen's
  EXPECT_EQ(canvas.Font().GetSize(), 10);
  EXPECT_EQ(canvas.GetPixel(150, 50), clWhite);
  canvas.Brush().SetColor(clRed);
  canvas.FillRect(Rect(0, 0, 200, 100));
  canvas.RenderToDevice(Rect(50, 50, 250, 150), nullptr, cmSrcCopy);
  EXPECT_EQ(device.Canvas().GetPixel(60, 60), clRed);
  EXPECT_EQ(device.Canvas().GetPixel(40, 40), clWhite);

  TMetafile metafile;
  {
    TppMetaFileCanvas recorder(metafile, device.Canvas());
    recorder.Font().SetName("Arial");
    recorder.Font().SetSize(10);
    EXPECT_EQ(recorder.GetTextMetrics().tmHeight, 93);
  }
}

TEST(DevicePictures, FitScaleAndTransparentDrawing) {
  // The smaller ratio wins: 100/200 is 0.5 and 50/200 is 0.25. A zero width gives 0 instead of a
  // division by zero.
  EXPECT_FLOAT_EQ(ppGetFitScale(100, 50, 200, 200), 0.25f);
  EXPECT_EQ(ppGetFitScale(100, 50, 0, 200), 0.0f);
  TBitmap deep(4, 4, TPixelFormat::pf32bit);
  EXPECT_EQ(ppDIBBitsPerPixel(deep), 24);
  TBitmap mono(4, 4, TPixelFormat::pf1bit);
  EXPECT_EQ(ppDIBBitsPerPixel(mono), 1);

  // A picture that is white except a black square in its middle.
  TBitmap picture(10, 10);
  picture.Canvas().Brush().SetColor(clBlack);
  picture.Canvas().FillRect(Rect(3, 3, 7, 7));
  TBitmap page(40, 40);
  page.Canvas().Brush().SetColor(clBlue);
  page.Canvas().FillRect(Rect(0, 0, 40, 40));
  // The picture is stretched by 4, so its black square covers 12 to 28 on the page, and the white
  // around it leaves the blue visible.
  ppDrawGraphicTransparent(page.Canvas(), Rect(0, 0, 40, 40), picture, cmSrcCopy);
  EXPECT_EQ(page.Canvas().GetPixel(2, 2), clBlue);
  EXPECT_EQ(page.Canvas().GetPixel(20, 20), clBlack);
  ppDrawDIB(page.Canvas(), Rect(0, 0, 40, 40), picture, cmSrcCopy);
  EXPECT_EQ(page.Canvas().GetPixel(2, 2), clWhite);
}

}  // namespace
