/*
 * Draws barcodes in the preview and checks the pixels on the screen device's bitmap. The fake
 * engine calls its Extra function for draw commands to put on the page; requesting pages makes the
 * device draw them at the viewer's zoom. Good codes are then read back by an outside barcode
 * reader, while bad data is checked pixel by pixel.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "report/devices/ppViewer.h"
#include "report/page/ppDrawBarCode.h"
#include "tests/report/devices/FakePageEngine.h"
#include "tests/support/BarCodeReaders.h"
#include "tests/support/ExternalTools.h"

namespace {

constexpr int32_t kInch = TFakePageEngine::kMicronsPerInch;

class ScreenBarCodeTest : public ::testing::Test {
protected:
  ScreenBarCodeTest() : engine(publisher, 1) {
    viewer.SetClientSize(1000, 1000);
    viewer.ScreenDevice()->SetPublisher(&publisher);
  }
  // Shows a page with the barcode at 1 inch across, 5 inches down, at the zoom.
  void Show(TppBarCodeType aType, const std::string& aData, TppBarCodeOrientation aOrientation, int aZoom) {
    // The engine keeps this function after Show returns, so the arguments are captured by copy. A
    // new barcode is made on each call.
    engine.Extra = [=](int) {
      auto* bar = new TppDrawBarCode();
      bar->SetBarCodeType(aType);
      bar->SetData(aData);
      bar->SetBarWidth(330);
      bar->SetWideBarRatio(3);
      bar->SetColor(clWhite);
      bar->SetOrientation(aOrientation);
      bar->SetAutoEncode(aType == TppBarCodeType::bcCode128);
      bar->GetFont()->SetName("Courier New");
      // No width or height is set here, so the size has to be calculated after the data, bar
      // width, ratio and font are in place.
      bar->CalcSize(nullptr);
      bar->SetLeft(kInch);
      bar->SetTop(5 * kInch);
      return std::vector<TppDrawCommand*>{bar};
    };
    viewer.SetZoomPercentage(aZoom);
    viewer.ScreenDevice()->RequestPages();
    publisher.EndJob();
  }
  std::string Read() {
    // The process id keeps test runs going on side by side from overwriting each other's bitmap.
    const auto file = std::filesystem::temp_directory_path() / ("screenbars" + std::to_string(getpid()) + ".bmp");
    viewer.ScreenDevice()->GetBitmap().SaveToFile(file);
    const std::string read = barcode_test::ZbarRead(file);
    std::filesystem::remove(file);
    return read;
  }

  TppPublisher publisher;
  TFakePageEngine engine;
  TppViewer viewer;
};

// The EAN-13 data has 12 digits and the reader returns 13: the weighted sum with factors 1 and 3
// is 121, so the check digit is 130 - 121 = 9.
TEST_F(ScreenBarCodeTest, PreviewShowsBarsThatReadBack) {
  if (!HaveTool("zbarimg")) GTEST_SKIP() << "zbarimg is not installed";
  struct Case {
    TppBarCodeType Type;
    std::string Data, Read;
  } cases[] = {
      {TppBarCodeType::bcEAN_13, "471123456789", "EAN-13:4711234567899"},
      {TppBarCodeType::bcCode128, "PO-2026-0042", "CODE-128:PO-2026-0042"},
  };
  for (const Case& c : cases) {
    for (int zoom : {100, 200}) {
      for (auto orientation : {TppBarCodeOrientation::orLeftToRight, TppBarCodeOrientation::orTopToBottom}) {
        Show(c.Type, c.Data, orientation, zoom);
        EXPECT_EQ(Read(), c.Read + "\n") << c.Data << " at " << zoom << " %";
      }
    }
  }
}

TEST_F(ScreenBarCodeTest, BadDataShowsOnlyTheBackground) {
  // Manual Code 128 data without a start code.
  engine.Extra = [](int) {
    auto* bar = new TppDrawBarCode();
    bar->SetBarCodeType(TppBarCodeType::bcCode128);
    bar->SetData("x");
    bar->SetBarWidth(330);
    bar->SetColor(clSilver);
    bar->SetLeft(kInch);
    bar->SetTop(5 * kInch);
    bar->SetWidth(kInch);
    bar->SetHeight(kInch / 2);
    return std::vector<TppDrawCommand*>{bar};
  };
  viewer.SetZoomPercentage(100);
  viewer.ScreenDevice()->RequestPages();
  publisher.EndJob();
  TppScreenDevice& device = *viewer.ScreenDevice();
  const TPoint offset = device.GetPageOffset();
  // At 100 % an inch is 96 pixels, so the barcode covers 96 x 48 pixels from 1 inch across and 5
  // inches down. A grid of samples over it must show no bar.
  for (int32_t x = 0; x < 96; x += 7)
    for (int32_t y = 0; y < 48; y += 5)
      EXPECT_EQ(device.GetCanvas().GetPixel(offset.X + 96 + x, offset.Y + 5 * 96 + y), clSilver) << x << "," << y;
}

}  // namespace
