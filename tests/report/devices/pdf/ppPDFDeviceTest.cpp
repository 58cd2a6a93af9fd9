#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "report/devices/pdf/ppPDFDevice.h"
#include "report/devices/pdf/ppPDFUtils.h"
#include "report/devices/ppScreenDevice.h"
#include "report/page/ppDrawBarCode.h"
#include "tests/report/devices/FileDeviceFixture.h"
#include "tests/report/devices/pdf/PDFTestSupport.h"
#include "tests/support/ExternalTools.h"

namespace {

bool Contains(const std::string& aText, const std::string& aPart) { return aText.find(aPart) != std::string::npos; }

// Big5 for 品名 (article), with a trail byte 0x5C in 功 (work).
const std::string kArticle = "\xAB\x7E\xA6\x57";
const std::string kWork = "\xA5\x5C";

class PDFDevice : public TTempFolderTest {
protected:
  void SetUp() override {
    TTempFolderTest::SetUp();
    ppRegisterPDFRenderers();
  }
  // Prints the pages and gives the file's bytes.
  std::string Print() {
    device.SetFileName(PathOf("out.pdf"));
    device.SetPublisher(&publisher);
    device.RequestPages();
    EXPECT_FALSE(device.GetBusy());
    return ReadFileBytes(PathOf("out.pdf"));
  }
  std::string Tool(const std::string& aCommand) { return RunTool(aCommand + " " + Quoted(PathOf("out.pdf"))); }
  void ExpectValid() {
    if (!HaveTool("qpdf")) return;
    const std::string check = RunTool("qpdf --check " + Quoted(PathOf("out.pdf")) + " 2>&1");
    EXPECT_TRUE(Contains(check, "No syntax or stream encoding errors")) << check;
    EXPECT_FALSE(Contains(check, "WARNING")) << check;
  }

  TppPublisher publisher;
  TPageFeeder feeder{publisher};
  TppPDFDevice device;
};

TEST_F(PDFDevice, JobWithoutPagesIsAValidEmptyDocument) {
  device.SetFileName(PathOf("out.pdf"));
  device.StartJob();
  device.EndJob();
  const std::string file = ReadFileBytes(PathOf("out.pdf"));
  const std::vector<std::string> lines = PDFLines(file);
  EXPECT_EQ(lines[0], "%PDF-1.3");
  EXPECT_EQ(lines[1], "1 0 obj");
  EXPECT_TRUE(Contains(file, "/Kids[\r\n]\r\n/Count 0\r\n"));
  EXPECT_TRUE(Contains(file, "xref\r\n0 6\r\n0000000000 65535 f\r\n0000000010 00000 n\r\n"));
  EXPECT_TRUE(Contains(file, "trailer\r\n<< /Size 6\r\n/Info 3 0 R\r\n/Root 4 0 R\r\n>>\r\nstartxref\r\n"));
  EXPECT_TRUE(file.ends_with("%%EOF\r\n"));
  EXPECT_TRUE(Contains(file, "/Title ()\r\n/Author ()\r\n"));
  ExpectValid();
}

TEST_F(PDFDevice, ObjectsAreNumberedAsPagesMeetTheirFonts) {
  TppPage& first = feeder.AddPage(210000, 297000);
  AddText(first, "First page", 10000, 10000, 80000, 0, "Arial");
  TppPage& second = feeder.AddPage(210000, 297000);
  AddText(second, "Second page", 10000, 10000, 80000, 0, "Arial");
  const std::string file = Print();
  EXPECT_TRUE(Contains(file, "6 0 obj\r\n<< /Length "));
  EXPECT_TRUE(Contains(file, "10 0 obj\r\n<< /Type /Page\r\n/Parent 5 0 R\r\n/MediaBox [0 0 595 841.89022]"));
  EXPECT_TRUE(Contains(file, "/Contents 6 0 R"));
  EXPECT_TRUE(Contains(file, "12 0 obj\r\n<< /Type /Page"));
  EXPECT_TRUE(Contains(file, "/Contents 11 0 R"));
  EXPECT_TRUE(Contains(file, "7 0 obj\r\n<< /Type /Font\r\n/Subtype /TrueType\r\n/Name /Arial\r\n"));
  EXPECT_LT(file.find("/Kids["), file.find("7 0 obj"));
  EXPECT_TRUE(Contains(file, "<< /Size 13\r\n"));
  ExpectValid();
  if (HaveTool("pdftotext")) {
    const std::string text = RunTool("pdftotext -layout " + Quoted(PathOf("out.pdf")) + " -");
    EXPECT_LT(text.find("First page"), text.find("Second page")) << text;
  }
  if (HaveTool("pdffonts")) {
    EXPECT_TRUE(Contains(Tool("pdffonts"), "Arial ")) << Tool("pdffonts");
  }
}

// Pages are compressed on worker threads while the next are drawn; they still reach the file
// in their order, with every cross-reference entry at its object.
TEST_F(PDFDevice, ManyPagesKeepTheirOrderAndOffsets) {
  constexpr int kPages = 40;
  for (int no = 1; no <= kPages; ++no) {
    TppPage& page = feeder.AddPage(210000, 297000);
    for (int line = 0; line < 50; ++line)
      AddText(page, "Page " + std::to_string(no) + " line " + std::to_string(line), 10000, 10000 + line * 5000, 80000, 0,
              "Arial");
  }
  const std::string file = Print();
  const std::vector<std::string> streams = InflatedStreams(file);
  ASSERT_EQ(streams.size(), static_cast<size_t>(kPages));
  for (int no = 1; no <= kPages; ++no)
    EXPECT_TRUE(Contains(streams[no - 1], "(Page " + std::to_string(no) + " line 49) Tj")) << no;
  const size_t xref = std::stoul(file.substr(file.rfind("startxref\r\n") + 11));
  const std::vector<std::string> entries = PDFLines(file.substr(xref));
  const int objects = std::stoi(entries[1].substr(2)) - 1;
  for (int number = 1; number <= objects; ++number) {
    const size_t offset = std::stoul(entries[2 + number].substr(0, 10));
    EXPECT_EQ(file.substr(offset, file.find("\r\n", offset) - offset), std::to_string(number) + " 0 obj");
  }
  ExpectValid();
}

TEST_F(PDFDevice, MediaBoxIsThePaperInPoints) {
  feeder.AddPage(215900, 279401);
  feeder.AddPage(63510, 31752).AddDrawCommand(new TppOutlineDrawCommand());
  const std::string file = Print();
  EXPECT_TRUE(Contains(file, "/MediaBox [0 0 612 792.00326]"));
  // A page of nothing but its outline still has its (empty) content stream.
  EXPECT_TRUE(Contains(file, "/MediaBox [0 0 180 " + TppPDFUtils::FormatNumber(TppPDFUtils::MicronsToPoints(31752)) + "]"));
  for (const std::string& stream : InflatedStreams(file)) EXPECT_EQ(stream, "");
  ExpectValid();
}

TEST_F(PDFDevice, CancelledJobLeavesNoFileAndAnIdleDevice) {
  for (int no = 1; no <= 12; ++no) AddText(feeder.AddPage(), "Page " + std::to_string(no), 1000, 1000, 40000, 0, "Arial");
  device.SetFileName(PathOf("out.pdf"));
  device.StartJob();
  // Pages still being compressed when the job is cancelled are dropped with it.
  for (int i = 0; i < 11; ++i) device.ReceivePage(feeder.Pages[i].get());
  device.CancelJob();
  EXPECT_FALSE(device.GetBusy());
  EXPECT_FALSE(std::filesystem::exists(PathOf("out.pdf")));
  device.EndJob();
  EXPECT_FALSE(std::filesystem::exists(PathOf("out.pdf")));
  EXPECT_TRUE(std::filesystem::is_empty(Folder));
  // The next job starts afresh.
  const std::string file = Print();
  EXPECT_EQ(InflatedStreams(file).size(), 12u);
  ExpectValid();
}

TEST_F(PDFDevice, DocumentInformationComesFromTheSettings) {
  TppPDFSettings settings;
  settings.Title = "Bill (1) \\ draft";
  settings.Author = "Office";
  device.SetPDFSettings(&settings);
  feeder.AddPage();
  const std::string file = Print();
  EXPECT_TRUE(Contains(file, "/Title (Bill \\(1\\) \\\\ draft)\r\n/Author (Office)\r\n"));
  if (HaveTool("pdfinfo")) {
    EXPECT_TRUE(Contains(Tool("pdfinfo"), "Bill (1) \\ draft"));
  }
}

TEST_F(PDFDevice, Big5TextComesOutAsItsUnicode) {
  TppPage& page = feeder.AddPage(210000, 100000);
  AddText(page, kArticle + ": " + kWork + " (A)", 10000, 10000, 150000, 0, "Arial");
  AddText(page, "Plain", 10000, 30000, 150000, 0, "Arial");
  const std::string file = Print();
  ExpectValid();
  EXPECT_TRUE(Contains(file, "/Encoding /ETen-B5-H"));
  // The bytes stay the code page's, the trail backslash escaped.
  EXPECT_TRUE(Contains(InflatedStreams(file)[0], "(" + kArticle + ": \xA5\x5C\x5C \\(A\\)) Tj"));
  if (HaveTool("pdftotext")) {
    const std::string text = RunTool("pdftotext -layout " + Quoted(PathOf("out.pdf")) + " -");
    EXPECT_TRUE(Contains(text, "品名: 功 (A)")) << text;
    EXPECT_LT(text.find("品名"), text.find("Plain"));
  }
  if (HaveTool("pdffonts")) {
    const std::string fonts = Tool("pdffonts");
    EXPECT_TRUE(Contains(fonts, "Arial-ETen-B5-H")) << fonts;
    EXPECT_TRUE(Contains(fonts, "CID TrueType")) << fonts;
  }
  if (HaveTool("mutool")) {
    EXPECT_EQ(std::system(("mutool draw -q -o /dev/null " + Quoted(PathOf("out.pdf")) + " 2>/dev/null").c_str()), 0);
  }
}

TEST_F(PDFDevice, ImageRepeatedOnEveryPageIsOneObject) {
  TBitmap logo(20, 10);
  for (int i = 0; i < 3; ++i) {
    auto* image = new TppDrawImage();
    image->GetPicture()->SetGraphic(&logo);
    image->SetImageName("Logo");
    image->SetWidth(25400);
    image->SetHeight(12700);
    feeder.AddPage().AddDrawCommand(image);
  }
  const std::string file = Print();
  size_t images = 0, references = 0;
  for (size_t at = 0; (at = file.find("/Subtype /Image", at)) != std::string::npos; ++at) ++images;
  for (size_t at = 0; (at = file.find("/Logo ", at)) != std::string::npos; ++at) ++references;
  EXPECT_EQ(images, 1u);
  EXPECT_EQ(references, 3u);
  ExpectValid();
}

// Grey levels of a page rendered by the screen device at 100 %.
std::vector<uint8_t> ScreenPage(TppPage& aPage, int32_t& aWidth, int32_t& aHeight) {
  TppScreenDevice screen;
  screen.ReceivePage(&aPage);
  aWidth = screen.GetPageWidth();
  aHeight = screen.GetPageHeight();
  const int32_t left = (screen.GetBitmap().GetWidth() - aWidth) / 2, top = (screen.GetBitmap().GetHeight() - aHeight) / 2;
  std::vector<uint8_t> grey;
  for (int32_t y = 0; y < aHeight; ++y)
    for (int32_t x = 0; x < aWidth; ++x) {
      const TColor c = screen.GetCanvas().GetPixel(left + x, top + y);
      grey.push_back(static_cast<uint8_t>((GetRValue(c) * 299 + GetGValue(c) * 587 + GetBValue(c) * 114) / 1000));
    }
  return grey;
}

std::vector<uint8_t> ReadPGM(const std::string& aPath, int32_t& aWidth, int32_t& aHeight) {
  std::ifstream in(aPath, std::ios::binary);
  std::string magic;
  int maxValue = 0;
  in >> magic >> aWidth >> aHeight >> maxValue;
  in.get();
  std::vector<uint8_t> grey(static_cast<size_t>(aWidth) * aHeight);
  in.read(reinterpret_cast<char*>(grey.data()), static_cast<std::streamsize>(grey.size()));
  return grey;
}

TEST_F(PDFDevice, RenderedPageLooksLikeTheScreenPage) {
  if (!HaveTool("pdftoppm")) GTEST_SKIP() << "pdftoppm is not installed";
  TppPage& page = feeder.AddPage(100000, 60000);
  AddText(page, "Invoice 2000-10-10", 5000, 5000, 80000, 0, "Arial", 14);
  AddText(page, "Total 1,234.50", 5000, 40000, 90000, 1, "Courier New", 12);
  auto* line = new TppDrawLine();
  line->SetLeft(5000);
  line->SetTop(20000);
  line->SetWidth(90000);
  line->SetHeight(2000);
  line->SetWeight(2);
  page.AddDrawCommand(line);
  auto* box = new TppDrawShape();
  box->SetLeft(5000);
  box->SetTop(25000);
  box->SetWidth(40000);
  box->SetHeight(10000);
  box->GetBrush()->SetColor(clGray);
  page.AddDrawCommand(box);
  Print();
  int32_t width = 0, height = 0, pdfWidth = 0, pdfHeight = 0;
  const std::vector<uint8_t> screen = ScreenPage(page, width, height);
  RunTool("pdftoppm -r 96 -gray -singlefile " + Quoted(PathOf("out.pdf")) + " " + Quoted(PathOf("page")));
  const std::vector<uint8_t> pdf = ReadPGM(PathOf("page.pgm"), pdfWidth, pdfHeight);
  ASSERT_NEAR(pdfWidth, width, 1);
  ASSERT_NEAR(pdfHeight, height, 1);
  // Pixels whose grey differs by more than half the scale. Glyph edges shift by a pixel, and the
  // screen's whole-pixel advances set right-aligned text up to half a pixel a character apart.
  size_t differing = 0;
  for (int32_t y = 0; y < std::min(height, pdfHeight); ++y)
    for (int32_t x = 0; x < std::min(width, pdfWidth); ++x)
      if (std::abs(screen[y * width + x] - pdf[y * pdfWidth + x]) > 128) ++differing;
  EXPECT_LT(differing, static_cast<size_t>(width * height) / 20) << differing << " of " << width * height;
}

}  // namespace
