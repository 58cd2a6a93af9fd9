/*
 * Prints small bills through the graphic device and examines the files it leaves in a temporary
 * folder. The fixture's options component supplies resolution, depth and naming, a feeder supplies
 * the pages, and the extension of the file name selects the format. File headers are checked byte
 * by byte, while installed tools read images and barcodes back; a missing tool skips just the
 * checks that need it. Further tests cover empty pages, page selection, save errors and cancelled
 * jobs, where the rule is that files appear only when a job completes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sstream>

#include "export/ExtraDevice.h"
#include "export/ExtraUtils.h"
#include "report/model/ppExceptions.h"
#include "report/model/ppPrinter.h"
#include "report/page/ppDraw2DBarCode.h"
#include "report/page/ppDrawBarCode.h"
#include "report/page/ppDrawCommands.h"
#include "tests/export/ExportFixtures.h"
#include "tests/support/BarCodeReaders.h"
#include "tests/support/ExternalTools.h"
#include "tests/report/devices/FileDeviceFixture.h"
#include "tests/support/TestData.h"

namespace {

// Sizes and positions of pages and draw commands are in microns, so this is 148 by 210 mm.
constexpr int32_t kA5Width = 148000, kA5Height = 210000;

// Pages of an A5 bill with a text, a box and a rule, printed to the graphic device.
class GraphicDevice : public TTempFolderTest {
protected:
  void SetUp() override {
    TTempFolderTest::SetUp();
    // Names pages after the requested file. Together with 96 pixels per inch this is the starting
    // point that single tests change before they print.
    options.GetGraphic()->UseTextFileName = true;
    options.GetGraphic()->PixelsPerInch = 96;
  }

  TppPage& AddBillPage() {
    TppPage& page = feeder.AddPage(kA5Width, kA5Height);
    AddText(page, "Purchase order 0042", 10000, 10000, 80000, 0, "Arial", 12);
    auto* shape = new TppDrawShape();
    shape->SetLeft(10000), shape->SetTop(30000), shape->SetWidth(60000), shape->SetHeight(20000);
    shape->GetBrush()->SetColor(clSilver);
    page.AddDrawCommand(shape);
    auto* line = new TppDrawLine();
    line->SetLeft(10000), line->SetTop(60000), line->SetWidth(120000), line->SetHeight(5000);
    // The rule runs along the top of its 5 mm high box, not through the middle.
    line->SetLinePosition(TppLinePositionType::lpTop);
    page.AddDrawCommand(line);
    // A stamp picture stretched into its box, keeping its shape.
    auto* image = new TppDrawImage();
    image->SetLeft(100000), image->SetTop(20000), image->SetWidth(30000), image->SetHeight(30000);
    image->SetStretch(true);
    // The picture is stretched as far as its shape allows and then centred, so it need not fill
    // the square box.
    image->SetMaintainAspectRatio(true);
    image->SetCenter(true);
    SetRedStamp(*image->GetPicture());
    page.AddDrawCommand(image);
    return page;
  }

  // A barcode sized for the shared printer, as its component prints it; its
  // half-millimetre bars stay readable at 96 pixels per inch also when that
  // printer draws it at 600.
  TppDrawBarCode* AddBarCode(TppPage& aPage, TppBarCodeType aType, const std::string& aData, int32_t aLeft,
                             int32_t aTop, TppBarCodeOrientation aOrientation = TppBarCodeOrientation::orLeftToRight) {
    auto* bar = new TppDrawBarCode();
    bar->SetBarCodeType(aType);
    bar->SetData(aData);
    bar->SetBarWidth(500);
    bar->SetWideBarRatio(3);
    bar->SetColor(clWhite);
    bar->SetOrientation(aOrientation);
    // Automatic encoding is switched on for Code 128 alone.
    bar->SetAutoEncode(aType == TppBarCodeType::bcCode128);
    bar->GetFont()->SetName("Courier New");
    // The size follows from type, data, bar width, orientation and font, so it is calculated after
    // these are set. A caller that wants another size has to set it on the returned command
    // afterwards.
    bar->CalcSize(ppGetSharedPrinter());
    bar->SetLeft(aLeft);
    bar->SetTop(aTop);
    aPage.AddDrawCommand(bar);
    return bar;
  }

  // Can be called repeatedly in one test: every call runs a new job over all pages fed so far,
  // with the options as they are at that moment.
  void Print(const std::string& aName) {
    device.SetFileName(PathOf(aName));
    device.SetPublisher(&publisher);
    device.RequestPages();
  }

  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Folder)) names.push_back(entry.path().filename().string());
    // The order of a directory listing is unspecified, so the names are sorted before they are
    // compared.
    std::sort(names.begin(), names.end());
    return names;
  }

  // This component is alive during each job, so its settings are the ones the writer takes over.
  TExtraOptions options;
  TppPublisher publisher;
  TPageFeeder feeder{publisher};
  TGraphicDevice device;
};

// "width height depth xresolution" as ImageMagick reads the file.
std::string Identify(const std::string& aPath) {
  // Bitmaps store pixels per metre, and 3780 per metre comes back as 96.01 per inch; rounding
  // makes the text comparable.
  return RunTool("identify -units PixelsPerInch -format '%w %h %z %[fx:round(resolution.x)]' " + Quoted(aPath));
}

}  // namespace

TEST_F(GraphicDevice, BitmapModeWritesOneEightBitFilePerPageWithContent) {
  AddBillPage();
  feeder.AddPage(kA5Width, kA5Height);  // nothing on it: no file, no number
  AddBillPage();
  Print("bill.bmp");

  EXPECT_EQ(Files(), (std::vector<std::string>{"bill0001.bmp", "bill0002.bmp"}));
  const std::string bmp = ReadFileBytes(PathOf("bill0001.bmp"));
  // 54 bytes of headers plus 256 palette entries of 4 bytes each have to be there before the
  // offsets below are read.
  ASSERT_GT(bmp.size(), 54u + 1024u);
  int32_t width, height, ppm;
  uint16_t bits;
  // The fields are copied out because they lie at offsets that are not aligned for their types:
  // width at 18, height at 22, depth at 28, resolution at 38.
  std::memcpy(&width, &bmp[18], 4);
  std::memcpy(&height, &bmp[22], 4);
  std::memcpy(&bits, &bmp[28], 2);
  std::memcpy(&ppm, &bmp[38], 4);
  EXPECT_EQ(width, MicronsToPixels(kA5Width, 96));
  // A bitmap stored from the top down has a negative height, and both directions are accepted.
  EXPECT_EQ(std::abs(height), MicronsToPixels(kA5Height, 96));
  EXPECT_EQ(bits, 8);
  // 96 / 0.0254 = 3779.5, rounded up.
  EXPECT_EQ(ppm, 3780);  // 96 pixels per inch
  // The palette: the 16 VGA colours, a 6x6x6 cube in steps of 51, then 24 greys.
  auto entry = [&](int i) { return std::string(&bmp[54 + 4 * i], 3); };  // blue, green, red
  // The bytes are in the order blue, green, red, so this is dark red. Strings with zero bytes need
  // their length.
  EXPECT_EQ(entry(1), std::string("\0\0\x80", 3));
  EXPECT_EQ(entry(15), "\xFF\xFF\xFF");
  // The cube starts at 16 and has 216 entries, so 231 is its last and white.
  EXPECT_EQ(entry(16 + 215), "\xFF\xFF\xFF");
  // One step into the cube raises blue to 51, which shows that blue varies fastest.
  EXPECT_EQ(entry(16 + 1), std::string("\x33\0\0", 3));
  EXPECT_EQ(entry(232), "\x08\x08\x08");

  // The byte checks above have already run at this point, so a missing tool loses just the second
  // opinion.
  if (!HaveTool("identify")) GTEST_SKIP() << "identify (ImageMagick) not found";
  const std::string expected = std::to_string(MicronsToPixels(kA5Width, 96)) + " " +
                               std::to_string(MicronsToPixels(kA5Height, 96)) + " 8 96";
  for (const char* name : {"bill0001.bmp", "bill0002.bmp"}) EXPECT_EQ(Identify(PathOf(name)), expected) << name;
}

TEST_F(GraphicDevice, BarCodesOfTheFaxBitmapReadBack) {
  options.GetGraphic()->PixelFormat = TPixelFormat::pf8bit;
  TppPage& page = AddBillPage();
  // Twelve digits are given and the thirteenth is calculated: 25 + 3 * 32 = 121, which needs 9 to
  // reach 130. The reader therefore reports a number ending in 99.
  AddBarCode(page, TppBarCodeType::bcEAN_13, "471123456789", 10000, 80000);
  // This one is turned, so a single page covers both upright and rotated bars.
  AddBarCode(page, TppBarCodeType::bcCode128, "PO-2026-0042", 80000, 80000, TppBarCodeOrientation::orTopToBottom);
  Print("bill.bmp");
  if (!HaveTool("zbarimg")) GTEST_SKIP() << "zbarimg is not installed";
  const std::string read = barcode_test::ZbarRead(PathOf("bill0001.bmp"));
  // The line feed in the search text makes sure that nothing follows the number that was read.
  EXPECT_NE(read.find("EAN-13:4711234567899\n"), std::string::npos) << read;
  EXPECT_NE(read.find("CODE-128:PO-2026-0042\n"), std::string::npos) << read;
}

TEST_F(GraphicDevice, TwoDimensionalBarCodesOfTheFaxBitmapReadBack) {
  options.GetGraphic()->PixelFormat = TPixelFormat::pf8bit;
  TppPage& page = AddBillPage();
  auto* symbol = new TppDraw2DBarCode();
  symbol->SetData("PO-2026-0042 BIG1");
  symbol->SetBarWidth(3);
  // The symbol's size depends on its data and bar width, so it is calculated after both are set.
  symbol->CalcSize();
  symbol->SetLeft(20000);
  symbol->SetTop(60000);
  page.AddDrawCommand(symbol);
  Print("bill.bmp");
  if (!HaveTool("ZXingReader")) GTEST_SKIP() << "ZXingReader is not installed";
  const std::string read = barcode_test::ZXingRead(PathOf("bill0001.bmp"));
  EXPECT_NE(read.find("PDF417 \"PO-2026-0042 BIG1\""), std::string::npos) << read;
}

TEST_F(GraphicDevice, BarCodesWithoutDataMakeNoItem) {
  TppPage& page = feeder.AddPage(kA5Width, kA5Height);
  // The width is set after the calculation, so the command has a real extent and it is the empty
  // data that keeps it off the page. With no item the page counts as empty and makes no file.
  AddBarCode(page, TppBarCodeType::bcCode39, "", 10000, 10000)->SetWidth(20000);
  Print("bill.bmp");
  EXPECT_TRUE(Files().empty());
}

TEST(RenderBarCode, DrawsTheSymbolTurnedOnWhiteAtThePrintersResolution) {
  TppDrawBarCode bar;
  bar.SetBarCodeType(TppBarCodeType::bcEAN_8);
  bar.SetData("1234567");
  bar.SetBarWidth(330);
  bar.SetTransparent(true);
  for (auto orientation : {TppBarCodeOrientation::orLeftToRight, TppBarCodeOrientation::orBottomToTop}) {
    bar.SetOrientation(orientation);
    TReportImageItem item;
    RenderBarCode(item, bar);
    // The size is worked out on a copy, so the command under test stays as the caller passed it
    // and the expected size is found independently.
    TppDrawBarCode measured;
    measured.Assign(&bar);
    measured.CalcSize(ppGetSharedPrinter());
    auto* bitmap = dynamic_cast<TBitmap*>(item.Picture.GetGraphic());
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->GetPixelFormat(), TPixelFormat::pf1bit);
    const bool turned = measured.IsTurned();
    // A turned symbol swaps its sides: the bitmap is as wide as the symbol is high.
    EXPECT_EQ(bitmap->GetWidth(), turned ? measured.GetSymbolHeight() : measured.GetSymbolWidth());
    EXPECT_EQ(bitmap->GetHeight(), turned ? measured.GetSymbolWidth() : measured.GetSymbolHeight());
    // Transparent: the quiet zone stays white; across the middle lie black bars.
    EXPECT_EQ(bitmap->Canvas().GetPixel(0, 0), clWhite);
    // Counts along the symbol, in row 2 when it is upright and down the middle column when it is
    // turned, so that the line crosses the bars.
    int black = 0;
    for (int32_t i = 0; i < (turned ? bitmap->GetHeight() : bitmap->GetWidth()); ++i)
      black += bitmap->Canvas().GetPixel(turned ? bitmap->GetWidth() / 2 : i, turned ? i : 2) == clBlack;
    // An EAN-8 symbol has 22 bars, 6 in the guards and 16 in the digits, so even bars one pixel
    // wide exceed 20.
    EXPECT_GT(black, 20);
  }
  EXPECT_EQ(bar.GetData(), "1234567");  // the page's command keeps its data without the check digit
}

TEST_F(GraphicDevice, ARenderedPageMatchesItsReference) {
  // Full colour keeps the palette out of the comparison, which would otherwise shift colours.
  options.GetGraphic()->PixelFormat = TPixelFormat::pf24bit;
  AddBillPage();
  Print("page.bmp");
  if (!HaveTool("compare")) GTEST_SKIP() << "compare (ImageMagick) not found";
  // Differing pixels beyond a small colour fuzz, of about 310,000.
  const std::string differing =
      RunTool("compare -metric AE -fuzz 10% " + Quoted(PathOf("page0001.bmp")) + " " +
              Quoted(TestDataPath("export/page.png").string()) + " null: 2>&1");
  // The tool prints its count on the error stream, which the command redirects. Without any output
  // std::stod would throw, so this is checked first.
  ASSERT_FALSE(differing.empty());
  EXPECT_LT(std::stod(differing), 200) << differing;
}

struct FormatCase {
  const char* fileName;
  bool useTextFileName;
  std::vector<std::string> files;
};

TEST_F(GraphicDevice, FileNamesFollowTheExtensionAndTheNamingSetting) {
  const FormatCase cases[] = {
      {"out.jpeg", false, {"IMG0001.JPEG", "IMG0002.JPEG"}},
      {"out.jpeg", true, {"out0001.jpeg", "out0002.jpeg"}},
      {"out", true, {"out0001", "out0002"}},
      {"out", false, {"IMG0001", "IMG0002"}},
      {"out.wmf", true, {"out0001.wmf", "out0002.wmf"}},
      {"out.tif", true, {"out.tif"}},
  };
  // The two pages are added once and printed again for each case; numbering starts at 1 in every
  // job.
  AddBillPage();
  AddBillPage();
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(std::string(c.fileName) + (c.useTextFileName ? " numbered" : " IMG"));
    // With the setting off, the name becomes IMG and the extension upper case; with it on, both
    // stay as given. TIFF holds all pages in one file and so gets no number.
    options.GetGraphic()->UseTextFileName = c.useTextFileName;
    Print(c.fileName);
    EXPECT_EQ(Files(), c.files);
    // Empties the folder, so that the next case sees none of the files made here.
    for (const auto& entry : std::filesystem::directory_iterator(Folder)) std::filesystem::remove(entry.path());
  }
}

TEST_F(GraphicDevice, JpegPagesAreReadBack) {
  options.GetGraphic()->PixelsPerInch = 150;
  AddBillPage();
  Print("bill.jpg");
  const std::string jpeg = ReadFileBytes(PathOf("bill0001.jpg"));
  ASSERT_GE(jpeg.size(), 4u);
  // A JPEG file starts with the marker FF D8.
  EXPECT_EQ(jpeg.substr(0, 2), "\xFF\xD8");
  if (!HaveTool("identify")) GTEST_SKIP() << "identify (ImageMagick) not found";
  EXPECT_EQ(Identify(PathOf("bill0001.jpg")), std::to_string(MicronsToPixels(kA5Width, 150)) + " " +
                                                  std::to_string(MicronsToPixels(kA5Height, 150)) + " 8 150");
}

TEST_F(GraphicDevice, MetafilePagesAreWellFormedEnhancedMetafiles) {
  AddBillPage();
  Print("bill.emf");
  const std::string emf = ReadFileBytes(PathOf("bill0001.emf"));
  // The offsets read below reach into the header record, which has to be complete.
  ASSERT_GE(emf.size(), 108u);
  auto u32 = [&](size_t at) {
    uint32_t v;
    std::memcpy(&v, &emf[at], 4);
    return v;
  };
  EXPECT_EQ(u32(0), 1u);            // the header record
  EXPECT_EQ(u32(40), 0x464D4520u);  // " EMF"
  // The header states the length of the whole file, so a truncated or padded file fails here.
  EXPECT_EQ(u32(48), emf.size());
  // Offset 72 holds the width of the reference device in pixels, here the page's width at 96
  // pixels per inch.
  EXPECT_EQ(static_cast<int32_t>(u32(72)), MicronsToPixels(kA5Width, 96));
  // The records tile the file exactly and end with EOF; count as the header says.
  size_t at = 0, count = 0, last = 0;
  std::vector<uint32_t> types;
  while (at + 8 <= emf.size()) {
    const uint32_t size = u32(at + 4);
    // Every record starts with its type and its size in bytes. A size below 8 could keep the walk
    // from advancing, and one past the end would read outside the data.
    ASSERT_TRUE(size >= 8 && size % 4 == 0 && at + size <= emf.size()) << "record at " << at;
    types.push_back(u32(at));
    // Remembers where the latest record starts, so that its type can be checked after the loop.
    last = at;
    at += size;
    ++count;
  }
  // Ending exactly here rules out stray bytes behind the last record, which the loop condition
  // alone would let pass.
  EXPECT_EQ(at, emf.size());
  EXPECT_EQ(count, u32(52));
  EXPECT_EQ(u32(last), 14u);  // EMR_EOF
  for (uint32_t type : {43u /* rectangle */, 84u /* text */, 54u /* line */, 81u /* picture */})
    EXPECT_NE(std::find(types.begin(), types.end(), type), types.end()) << type;
  if (HaveTool("file")) {
    EXPECT_NE(RunTool("file -b " + Quoted(PathOf("bill0001.emf"))).find("Enhanced Metafile"), std::string::npos);
  }
}

TEST_F(GraphicDevice, TiffPagesAreOneMultiPageFile) {
  options.GetGraphic()->PixelsPerInch = 200;
  AddBillPage();
  AddBillPage();
  Print("bill.tif");
  ASSERT_EQ(Files(), std::vector<std::string>{"bill.tif"});
  if (!HaveTool("tiffinfo")) GTEST_SKIP() << "tiffinfo not found";
  // The error stream is included, so complaints of the tool show up in the text searched next.
  const std::string info = RunTool("tiffinfo " + Quoted(PathOf("bill.tif")) + " 2>&1");
  EXPECT_EQ(info.find("Error"), std::string::npos) << info;
  size_t directories = 0;
  // Counts one directory per page. The step by one moves past the match just found; otherwise the
  // same one would be found again.
  for (size_t at = 0; (at = info.find("TIFF Directory at offset", at)) != std::string::npos; ++at) ++directories;
  EXPECT_EQ(directories, 2u) << info;
  EXPECT_NE(info.find("Resolution: 200, 200 pixels/inch"), std::string::npos) << info;
  EXPECT_NE(info.find("Image Width: " + std::to_string(MicronsToPixels(kA5Width, 200))), std::string::npos) << info;
  EXPECT_NE(info.find("Bits/Sample: 8"), std::string::npos) << info;
  EXPECT_NE(info.find("PackBits"), std::string::npos) << info;
}

TEST_F(GraphicDevice, ATiffWithoutPagesIsRefusedAndLeavesNoFile) {
  feeder.AddPage(kA5Width, kA5Height);  // nothing to draw
  // Unlike a bitmap job, which just writes nothing when its pages are empty, a TIFF job needs at
  // least one page and reports an error.
  EXPECT_THROW(Print("none.tif"), Exception);
  EXPECT_TRUE(Files().empty());
}

TEST_F(GraphicDevice, APageFileThatCannotBeSavedIsAFileError) {
  AddBillPage();
  // A folder of the same name cannot be replaced by a file, so saving fails without any need for
  // special permissions.
  std::filesystem::create_directory(PathOf("bill0001.bmp"));  // in the way of the page file
  try {
    Print("bill.bmp");
    // Reached only if no exception came; the message itself is checked in the handler, as
    // EXPECT_THROW would not show it.
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.what()), "File Error: " + PathOf("bill0001.bmp"));
  }
}

TEST_F(GraphicDevice, OnlyRequestedFinalPagesAreWrittenAndNumberedInOrder) {
  AddBillPage();
  AddBillPage().SetFinal(false);  // skipped: not final
  AddBillPage();
  AddBillPage();
  // Of pages 1, 2 and 4 the second is not final, so pages 1 and 4 remain. They become files 1 and
  // 2: the numbers count written pages, not pages of the report.
  device.GetPageRequest()->SetPageSetting(TppPageSettingType::psPageList);
  for (const char* page : {"1", "2", "4"}) device.GetPageRequest()->GetPageList()->Add(page);  // not 3
  Print("bill.bmp");
  EXPECT_EQ(Files(), (std::vector<std::string>{"bill0001.bmp", "bill0002.bmp"}));
  EXPECT_EQ(device.GetWriter()->PageCount, 2);
}

TEST_F(GraphicDevice, BitmapDepthFollowsPixelFormatAndGrayScale) {
  struct Case {
    TPixelFormat format;
    bool grayScale;
    uint16_t bits;
  } cases[] = {
      {TPixelFormat::pf1bit, false, 1},
      {TPixelFormat::pf4bit, false, 4},
      {TPixelFormat::pf8bit, true, 24},  // grey only changes JPEG and TIFF output
      {TPixelFormat::pf24bit, false, 24},
  };
  AddBillPage();
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.format));
    options.GetGraphic()->PixelFormat = c.format;
    options.GetGraphic()->GrayScale = c.grayScale;
    // The name is the same in each round, so every job replaces the file of the one before.
    Print("bill.bmp");
    const std::string bmp = ReadFileBytes(PathOf("bill0001.bmp"));
    ASSERT_GT(bmp.size(), 30u);
    uint16_t bits;
    std::memcpy(&bits, &bmp[28], 2);
    EXPECT_EQ(bits, c.bits);
  }
}

TEST_F(GraphicDevice, PageFilesAppearOnlyWhenTheJobEndsAndACancelledJobLeavesNone) {
  AddBillPage();
  AddBillPage();
  // Stands for the result of an older job, which must survive until a new one has finished.
  std::ofstream(PathOf("bill0001.bmp"), std::ios::binary) << "earlier";
  device.SetFileName(PathOf("bill.bmp"));
  device.SetPublisher(&publisher);
  // The job is driven by hand instead of through RequestPages, so the folder can be examined
  // between receiving the pages and ending the job.
  device.StartJob();
  device.ReceivePage(feeder.Pages[0].get());
  device.ReceivePage(feeder.Pages[1].get());
  // Both pages have been received, yet neither the old file has changed nor a new one appeared.
  EXPECT_EQ(ReadFileBytes(PathOf("bill0001.bmp")), "earlier");
  EXPECT_FALSE(std::filesystem::exists(PathOf("bill0002.bmp")));
  device.CancelJob();
  // Cancelling also removes whatever was held back; the listing would show leftover temporary
  // files in this folder.
  EXPECT_EQ(Files(), std::vector<std::string>{"bill0001.bmp"});
  EXPECT_EQ(ReadFileBytes(PathOf("bill0001.bmp")), "earlier");

  // The same device can start again after a cancelled job, and this time completion replaces the
  // old file.
  Print("bill.bmp");
  EXPECT_EQ(Files(), (std::vector<std::string>{"bill0001.bmp", "bill0002.bmp"}));
  EXPECT_NE(ReadFileBytes(PathOf("bill0001.bmp")), "earlier");
}
