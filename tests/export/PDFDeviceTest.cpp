// The "PDFFile" device against the readers: the file draws what the bitmap device draws.
#include <gtest/gtest.h>

#include <regex>

#include "export/ExtraDevice.h"
#include "export/ExtraOptions.h"
#include "report/page/ppDrawCommands.h"
#include "tests/export/ExportFixtures.h"
#include "tests/export/PDFFiles.h"
#include "tests/report/devices/FileDeviceFixture.h"
#include "tests/support/ExternalTools.h"

namespace {

// Feeds the same pages to two devices, so that the bitmaps can serve as the reference for the PDF
// file.
class PDFDevice : public TExportDevicesTest {
protected:
  void SetUp() override {
    TExportDevicesTest::SetUp();
    // Names the bitmaps after the text file, so page 2 is found as bill0002.bmp.
    options.GetGraphic()->UseTextFileName = true;
    // Must equal the resolution given to pdftoppm below, or the two pictures would differ in size.
    options.GetGraphic()->PixelsPerInch = 96;
    options.GetGraphic()->PixelFormat = TPixelFormat::pf24bit;
  }

  // An A5 bill: a Big5 title, item lines, a framed box, rules and a stamp picture.
  void AddBillPage(int aNo) {
    TppPage& page = feeder.AddPage(148000, 210000);
    AddText(page, "\xB1\xC4\xC1\xCA\xB3\xE6 No. " + std::to_string(aNo), 10000, 10000, 90000, 0,
            "\xB7\x73\xB2\xD3\xA9\xFA\xC5\xE9", 14);
    for (int line = 0; line < 8; ++line)
      AddText(page, "4711  \xB9\x5C\xB5\xA7 (pencil) x " + std::to_string(line + 1), 12000, 30000 + line * 6000,
              100000, 0, "Arial", 10);
    auto* box = new TppDrawShape();
    box->SetLeft(10000), box->SetTop(90000), box->SetWidth(60000), box->SetHeight(20000);
    box->GetBrush()->SetColor(clSilver);
    page.AddDrawCommand(box);
    auto* rule = new TppDrawLine();
    rule->SetLeft(10000), rule->SetTop(120000), rule->SetWidth(120000), rule->SetHeight(2000);
    rule->SetLinePosition(TppLinePositionType::lpTop);
    rule->SetWeight(2);
    page.AddDrawCommand(rule);
    auto* image = new TppDrawImage();
    image->SetLeft(90000), image->SetTop(90000), image->SetWidth(30000), image->SetHeight(30000);
    image->SetStretch(true);
    TBitmap stamp(30, 30, TPixelFormat::pf24bit);
    stamp.Canvas().Brush().SetColor(clNavy);
    stamp.Canvas().FillRect(TRect{0, 0, 30, 30});
    image->GetPicture()->SetGraphic(&stamp);
    page.AddDrawCommand(image);
  }

  TExtraOptions options;
  TppPublisher publisher;
  TPageFeeder feeder{publisher};
};

}  // namespace

TEST_F(PDFDevice, DrawsTheBillAsTheBitmapDeviceDoesAndGivesItsTextBack) {
  // Three pages, so that a page other than the first or last can be compared.
  for (int no = 1; no <= 3; ++no) AddBillPage(no);
  PrintTo("PDFFile", publisher, PathOf("bill.pdf"));
  PrintTo("GraphicFile", publisher, PathOf("bill.bmp"));
  const std::string pdf = ReadFileBytes(PathOf("bill.pdf"));
  ExpectSoundLayout(pdf);
  EXPECT_NE(RunTool("qpdf --check " + Quoted(PathOf("bill.pdf"))).find("No syntax or stream encoding errors"),
            std::string::npos);
  const std::string text = RunTool("pdftotext -layout " + Quoted(PathOf("bill.pdf")) + " -");
  // The title was given in Big5 and comes back from the reader as UTF-8.
  EXPECT_NE(text.find("\xE6\x8E\xA1\xE8\xB3\xBC\xE5\x96\xAE No. 3"), std::string::npos) << text;
  // The number of spaces depends on how pdftotext lays out the columns, so the pattern accepts one
  // or more.
  EXPECT_TRUE(std::regex_search(text, std::regex("4711 +\xE9\x88\xBE\xE7\xAD\x86 \\(pencil\\) x 8"))) << text;

  // Page 2 of both, in grey at 96 pixels per inch.
  RunTool("pdftoppm -r 96 -gray -f 2 -l 2 -singlefile " + Quoted(PathOf("bill.pdf")) + " " + Quoted(PathOf("pdf")));
  // Both pages have to be grey maps before ReadGreyMap can load them.
  RunTool("convert " + Quoted(PathOf("bill0002.bmp")) + " -colorspace gray " + Quoted(PathOf("bmp.pgm")));
  const TGreyMap fromPdf = ReadGreyMap(PathOf("pdf.pgm")), fromBitmap = ReadGreyMap(PathOf("bmp.pgm"));
  // An A5 page is 148 / 25.4 * 96, about 559 pixels wide. A smaller result means the bitmap was
  // not read properly, and the comparison below would say nothing.
  ASSERT_GT(fromBitmap.Width, 500);
  // One pixel is allowed because the two programs may round the page size differently.
  EXPECT_NEAR(fromPdf.Width, fromBitmap.Width, 1);
  EXPECT_NEAR(fromPdf.Height, fromBitmap.Height, 1);
  // Two engines rasterise the outlines: at most 6% of the ink may lie more than a pixel apart.
  EXPECT_LT(InkMismatch(fromPdf, fromBitmap), 0.06);
}
