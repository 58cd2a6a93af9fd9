/*
 * Draws linear bar codes with TppDrawBarCode into bitmaps and checks them by reading them with
 * external tools, by comparing sizes and by probing single pixels. The work goes in a set order:
 * Encode turns the data into modules for a resolution, DrawBarCode with false as its last argument
 * only measures, and DrawTo paints. The helpers Command and Draw wrap these steps, while tests of
 * exact sizes call Encode and DrawBarCode themselves. Tests that need zbarimg or ZXingReader are
 * skipped where the tool is not installed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "platform/graphics/Bitmap.h"
#include "report/model/ppUnits.h"
#include "report/page/ppDrawBarCode.h"
#include "tests/support/BarCodeReaders.h"
#include "tests/support/ExternalTools.h"

namespace {

using T = TppBarCodeType;
using O = TppBarCodeOrientation;

constexpr O kOrientations[] = {O::orLeftToRight, O::orRightToLeft, O::orTopToBottom, O::orBottomToTop};

// A command as the component fills it: microns for the bar width.
std::unique_ptr<TppDrawBarCode> Command(T aType, const std::string& aData, int32_t aBarWidth = 254) {
  // The default width of 254 microns is a hundredth of an inch, so one module is one pixel at 100
  // dpi and three at 300. Automatic encoding is on only for Code 128, which otherwise demands a
  // start code in the data.
  auto c = std::make_unique<TppDrawBarCode>();
  c->SetBarCodeType(aType);
  c->SetData(aData);
  c->SetBarWidth(aBarWidth);
  c->SetWideBarRatio(3);
  c->SetColor(clWhite);
  c->GetFont()->SetName("Courier New");
  c->GetFont()->SetSize(10);
  c->SetAutoEncode(aType == T::bcCode128);
  return c;
}

// The command measured and drawn at the resolution on a white bitmap with a margin.
std::unique_ptr<TBitmap> Draw(TppDrawBarCode& aCommand, TPoint aResolution, int32_t aMargin = 20) {
  // One pixel is enough, since this canvas only serves to measure text at the right resolution.
  // The symbol has to be measured first because the size of the real bitmap depends on it.
  TBitmap probe(1, 1);
  probe.SetPixelsPerInch(aResolution.X, aResolution.Y);
  aCommand.Encode(aCommand.EncodingResolution(aResolution));
  aCommand.DrawBarCode(&probe.Canvas(), 0, 0, aResolution, false);
  // Symbol width is counted along the bars' direction of reading, so a symbol turned by 90 degrees
  // needs the two sizes exchanged.
  const bool turned = aCommand.IsTurned();
  const int32_t w = turned ? aCommand.GetSymbolHeight() : aCommand.GetSymbolWidth();
  const int32_t h = turned ? aCommand.GetSymbolWidth() : aCommand.GetSymbolHeight();
  auto bitmap = std::make_unique<TBitmap>(w + 2 * aMargin, h + 2 * aMargin);
  bitmap->SetPixelsPerInch(aResolution.X, aResolution.Y);
  bitmap->Canvas().Brush().SetColor(clWhite);
  bitmap->Canvas().FillRect(TRect{0, 0, bitmap->GetWidth(), bitmap->GetHeight()});
  aCommand.DrawTo(bitmap->Canvas(), aMargin, aMargin, aResolution);
  return bitmap;
}

// One colour byte is enough to tell black from white.
bool IsDark(TBitmap& aBitmap, int32_t aX, int32_t aY) { return (aBitmap.Canvas().GetPixel(aX, aY) & 0xFF) < 128; }

int32_t CountDark(TBitmap& aBitmap) {
  int32_t n = 0;
  for (int32_t y = 0; y < aBitmap.GetHeight(); ++y)
    for (int32_t x = 0; x < aBitmap.GetWidth(); ++x) n += IsDark(aBitmap, x, y);
  return n;
}

using barcode_test::TempFile;

// zbarimg reads what the command drew at screen, fax-printer and printer
// resolutions, in every orientation, with the check digits the command added.
TEST(TppDrawBarCode, ZbarReadsEverySymbolInEveryOrientation) {
  if (!HaveTool("zbarimg")) GTEST_SKIP() << "zbarimg is not installed";
  // Read is what the scanner prints, with the check digit that the command added. For UPC-A
  // 01234567890 the digits in odd places sum to 20 and the others to 25: 3 * 20 + 25 = 85, so 5
  // completes it to 90. Code 39 and Codabar come back as given.
  struct Case {
    T Type;
    std::string Data;
    int32_t BarWidth;
    std::string Read;
  } cases[] = {
      {T::bcUPC_A, "01234567890", 330, "UPC-A:012345678905"},
      {T::bcUPC_E, "012345", 330, "UPC-E:00123457"},
      {T::bcEAN_13, "400638133393", 330, "EAN-13:4006381333931"},
      {T::bcEAN_8, "9638507", 330, "EAN-8:96385074"},
      {T::bcInt2of5, "012345678", 381, "I2/5:0123456784"},
      {T::bcCode128, "Fax 2026/12", 254, "CODE-128:Fax 2026/12"},
      {T::bcCode39, "BILL-0042", 254, "CODE-39:BILL-0042"},
      {T::bcCodabar, "A40156B", 254, "Codabar:A40156B"},
  };
  TempFile file;
  for (int32_t dpi : {96, 203, 300}) {
    for (O orientation : kOrientations) {
      for (const Case& c : cases) {
        auto command = Command(c.Type, c.Data, c.BarWidth);
        command->SetOrientation(orientation);
        Draw(*command, TPoint{dpi, dpi})->SaveToFile(file.Path());
        // The whole output is compared, so a second symbol found by mistake in the same picture
        // would fail too.
        EXPECT_EQ(barcode_test::ZbarRead(file.Path()), c.Read + "\n")
            << c.Data << " at " << dpi << " dpi, orientation " << static_cast<int>(orientation);
      }
    }
  }
}

TEST(TppDrawBarCode, ZXingReadsTheSymbols) {
  if (!HaveTool("ZXingReader")) GTEST_SKIP() << "ZXingReader is not installed";
  TempFile file;
  for (O orientation : kOrientations) {
    auto command = Command(T::bcCode128, "ZXing 128");
    command->SetOrientation(orientation);
    Draw(*command, TPoint{203, 203})->SaveToFile(file.Path());
    EXPECT_NE(barcode_test::ZXingRead(file.Path()).find("ZXing 128"), std::string::npos)
        << static_cast<int>(orientation);
  }
}

// On a fax (204 x 98 dpi) a symbol keeps its size in inches whichever way it
// runs; the text under it is fitted in pixels and may differ a little.
TEST(TppDrawBarCode, KeepsProportionsOnNonSquarePixels) {
  for (O orientation : kOrientations) {
    auto fax = Command(T::bcCode39, "FAX");
    auto square = Command(T::bcCode39, "FAX");
    fax->SetOrientation(orientation);
    square->SetOrientation(orientation);
    // No margin, so the bitmap's size is the symbol's own. The tolerances amount to about 6 pixels
    // each: 0.03 * 204 across and 0.06 * 98 down.
    auto faxBitmap = Draw(*fax, TPoint{204, 98}, 0);
    auto squareBitmap = Draw(*square, TPoint{204, 204}, 0);
    EXPECT_NEAR(faxBitmap->GetWidth() / 204.0, squareBitmap->GetWidth() / 204.0, 0.03);
    EXPECT_NEAR(faxBitmap->GetHeight() / 98.0, squareBitmap->GetHeight() / 204.0, 0.06);
  }
}

TEST(TppDrawBarCode, BadDataDrawsOnlyTheBackground) {
  auto bad = Command(T::bcCode128, "x");
  bad->SetAutoEncode(false);  // no start code
  // A black background makes the result countable: any bar or light gap drawn over it would change
  // the number of dark pixels.
  bad->SetColor(clBlack);
  auto bitmap = Draw(*bad, TPoint{96, 96}, 0);
  EXPECT_FALSE(bad->GetCodeOK());
  EXPECT_EQ(bad->GetMessage(), "Code 128 must begin with a start code (#208, #209 or #210)");
  EXPECT_EQ(CountDark(*bitmap), bitmap->GetWidth() * bitmap->GetHeight());  // all background

  auto transparent = Command(T::bcCode39, "ABC");
  // The data itself is valid, and Draw encodes again, so the flag must outlast that for nothing to
  // be drawn. Being transparent, the command leaves out the black background as well.
  transparent->SetCodeOK(false);
  transparent->SetTransparent(true);
  transparent->SetColor(clBlack);
  EXPECT_EQ(CountDark(*Draw(*transparent, TPoint{96, 96})), 0);
}

TEST(TppDrawBarCode, TextBandWithoutAutoSize) {
  auto c = Command(T::bcCode39, "ABC");
  c->SetAutoSize(false);
  c->SetHeight(25400);  // one inch
  TBitmap probe(1, 1);
  c->Encode(100);
  c->DrawBarCode(&probe.Canvas(), 0, 0, TPoint{100, 100}, false);
  const int32_t th = probe.Canvas().TextHeight("0");
  // The inch set as height gives 100 pixels at 100 dpi, and the text adds only a quarter of its
  // height: for digits 12 pixels high, 100 + 3 = 103. Without text the height is exactly 100.
  EXPECT_EQ(c->GetSymbolHeight(), 100 + th / 4);
  c->SetPrintHumanReadable(false);
  c->DrawBarCode(&probe.Canvas(), 0, 0, TPoint{100, 100}, false);
  EXPECT_EQ(c->GetSymbolHeight(), 100);
}

TEST(TppDrawBarCode, AddOnWidensUPCOnly) {
  auto upc = Command(T::bcUPC_A, "01234567890", 254);
  auto plain = Command(T::bcUPC_A, "01234567890", 254);
  upc->SetAddOnCode("12");
  TBitmap probe(1, 1);
  for (auto* c : {upc.get(), plain.get()}) {
    c->Encode(100);
    c->DrawBarCode(&probe.Canvas(), 0, 0, TPoint{100, 100}, false);
  }
  // Modules can be added to pixels directly because 254 microns at 100 dpi make one pixel per
  // module.
  EXPECT_EQ(upc->GetSymbolWidth(), plain->GetSymbolWidth() + 20 + 9);  // add-on of 20 modules and a 9-module gap
  auto code39 = Command(T::bcCode39, "ABC");
  code39->SetAddOnCode("12");
  code39->Encode(100);
  EXPECT_EQ(code39->GetAddOnModules(), "");
}

TEST(TppDrawBarCode, BearerBarsSpanTheQuietZones) {
  auto c = Command(T::bcInt2of5, "0123456789", 381);
  c->SetBearerBars(true);
  c->SetPrintHumanReadable(false);
  auto bitmap = Draw(*c, TPoint{100, 100}, 0);
  // With a quiet zone of 0 the last probe would land on the edge instead of between the bars and
  // the border.
  ASSERT_GT(c->GetQuietZone(), 0);
  // Opposite corners are dark because the bearer bars run over the full width, quiet zones
  // included. The text is off, so that the bottom row belongs to a bar.
  EXPECT_TRUE(IsDark(*bitmap, 0, 0));
  EXPECT_TRUE(IsDark(*bitmap, bitmap->GetWidth() - 1, bitmap->GetHeight() - 1));
  EXPECT_FALSE(IsDark(*bitmap, c->GetQuietZone() / 2, bitmap->GetHeight() / 2));
}

TEST(TppDrawBarCode, CalcSizeSwapsForTurnedSymbols) {
  auto across = Command(T::bcCode39, "ABC");
  auto down = Command(T::bcCode39, "ABC");
  down->SetOrientation(O::orTopToBottom);
  // No canvas is passed, so the size has to come from the command alone.
  across->CalcSize(nullptr);
  down->CalcSize(nullptr);
  EXPECT_GT(across->GetWidth(), across->GetHeight());
  EXPECT_EQ(down->GetWidth(), across->GetHeight());
  EXPECT_EQ(down->GetHeight(), across->GetWidth());
}

TEST(TppDrawBarCode, EncodingAgainGivesTheSameSymbol) {
  auto c = Command(T::bcCode128, "AB12");
  c->Encode(300);
  const std::string data = c->GetData(), modules = c->GetModules();
  // Automatic encoding adds to what the data holds, so a second run must not pile its additions
  // onto those of the first.
  c->Encode(300);
  EXPECT_EQ(c->GetData(), data);
  EXPECT_EQ(c->GetModules(), modules);
  TppDrawBarCode copy;
  copy.Assign(c.get());
  copy.Encode(300);
  EXPECT_EQ(copy.GetModules(), modules);
}

}  // namespace
