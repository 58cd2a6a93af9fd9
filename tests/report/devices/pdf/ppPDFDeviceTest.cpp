#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "report/devices/pdf/ppPDFDevice.h"
#include "report/devices/pdf/ppPDFUtils.h"
#include "report/devices/ppScreenDevice.h"
#include "report/page/ppDrawBarCode.h"
#include "report/page/ppDrawRichText.h"
#include "tests/report/devices/FileDeviceFixture.h"
#include "tests/report/devices/pdf/PDFTestSupport.h"
#include "tests/support/ExternalTools.h"
#include "tests/support/GreyMap.h"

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

// The rows of pdffonts' table that name the text.
std::vector<std::string> FontRows(const std::string& aTable, const std::string& aName) {
  std::vector<std::string> rows;
  std::istringstream lines(aTable);
  for (std::string row; std::getline(lines, row);)
    if (Contains(row, aName)) rows.push_back(row);
  return rows;
}

TEST_F(PDFDevice, Big5TextEmbedsTheFaceThatDrawsIt) {
  TppPage& page = feeder.AddPage(210000, 100000);
  // Arial draws its Chinese characters from the Chinese face; MingLiU is a Chinese face itself.
  AddText(page, kArticle + ": " + kWork + " (A)", 10000, 10000, 150000, 0, "Arial");
  AddText(page, "Plain", 10000, 30000, 150000, 0, "Arial");
  AddText(page, kWork + kArticle + " 12", 10000, 50000, 150000, 0, "MingLiU");
  TppDrawText* memo = AddText(page, "", 10000, 70000, 150000, 0, "Arial");
  memo->SetIsMemo(true);
  memo->SetHeight(20000);
  TStringList lines;
  for (const std::string& line : {kArticle + " 1", "2 " + kWork}) lines.Add(line);
  memo->SetWrappedText(&lines);
  const std::string file = Print();
  ExpectValid();
  // The bytes stay the code page's, the trail backslash escaped; Arial's own face draws the single bytes.
  const std::string content = InflatedStreams(file)[0];
  EXPECT_TRUE(Contains(content, "(\xA5\x5C\x5C" + kArticle + " 12) Tj\r\n")) << content;
  EXPECT_TRUE(Contains(content, " Td\r\n(" + kArticle +
                                    ") Tj\r\n/Arial 10 Tf\r\n(: ) Tj\r\n/Arial-ETen-B5-H 10 Tf\r\n(\xA5\x5C\x5C) Tj\r\n"
                                    "/Arial 10 Tf\r\n( \\(A\\)) Tj\r\n/Arial-ETen-B5-H 10 Tf\r\nET"))
      << content;
  EXPECT_TRUE(Contains(file, "/Type /CMap\r\n"));
  EXPECT_TRUE(Contains(file, "/CIDToGIDMap /Identity\r\n"));
  if (HaveTool("pdftotext")) {
    const std::string text = RunTool("pdftotext -layout " + Quoted(PathOf("out.pdf")) + " -");
    EXPECT_TRUE(Contains(text, "品名: 功 (A)")) << text;
    EXPECT_TRUE(Contains(text, "功品名 12")) << text;
    EXPECT_LT(text.find("品名 1"), text.find("2 功")) << text;
    EXPECT_LT(text.find("品名"), text.find("Plain"));
  }
  if (HaveTool("pdffonts")) {
    // name, type (two words), encoding, emb, sub, uni, object, generation
    const std::string fonts = Tool("pdffonts");
    const std::vector<std::string> rows = FontRows(fonts, "+ARPLUMing");
    ASSERT_EQ(rows.size(), 2u) << fonts;
    for (const std::string& row : rows) EXPECT_TRUE(Contains(row, "CID TrueType      Custom           yes yes yes")) << row;
    EXPECT_EQ(FontRows(fonts, "Arial ").size(), 1u) << fonts;  // the plain text's WinAnsi font, referenced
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

// A page rendered by the screen device at 100 %, without the frame it draws around the page.
TGreyMap ScreenPage(TppPage& aPage) {
  TppScreenDevice screen;
  screen.ReceivePage(&aPage);
  TGreyMap map;
  map.Width = screen.GetPageWidth();
  map.Height = screen.GetPageHeight();
  const int32_t left = (screen.GetBitmap().GetWidth() - map.Width) / 2, top = (screen.GetBitmap().GetHeight() - map.Height) / 2;
  constexpr int32_t frame = 2;
  for (int32_t y = 0; y < map.Height; ++y)
    for (int32_t x = 0; x < map.Width; ++x) {
      const bool inside = x >= frame && y >= frame && x < map.Width - frame && y < map.Height - frame;
      const TColor c = inside ? screen.GetCanvas().GetPixel(left + x, top + y) : clWhite;
      map.Pixels += static_cast<char>((GetRValue(c) * 299 + GetGValue(c) * 587 + GetBValue(c) * 114) / 1000);
    }
  return map;
}

class RenderedPDFPage : public PDFDevice {
protected:
  void SetUp() override {
    PDFDevice::SetUp();
    if (!HaveTool("pdftoppm")) GTEST_SKIP() << "pdftoppm is not installed";
  }
  // Prints the page: pdftoppm's rendering of it at the screen's resolution, and the screen's.
  std::pair<TGreyMap, TGreyMap> Pictures(TppPage& aPage) {
    Print();
    RunTool("pdftoppm -r 96 -gray -singlefile " + Quoted(PathOf("out.pdf")) + " " + Quoted(PathOf("page")));
    std::pair<TGreyMap, TGreyMap> pictures{ReadGreyMap(PathOf("page.pgm")), ScreenPage(aPage)};
    EXPECT_NEAR(pictures.first.Width, pictures.second.Width, 1);
    EXPECT_NEAR(pictures.first.Height, pictures.second.Height, 1);
    return pictures;
  }
  // Pixels whose grey differs by more than half the scale.
  static size_t Differing(const TGreyMap& a, const TGreyMap& b) {
    size_t differing = 0;
    for (int y = 0; y < std::min(a.Height, b.Height); ++y)
      for (int x = 0; x < std::min(a.Width, b.Width); ++x)
        if (std::abs(static_cast<uint8_t>(a.Pixels[y * a.Width + x]) - static_cast<uint8_t>(b.Pixels[y * b.Width + x])) > 128)
          ++differing;
    return differing;
  }
};

// Glyph edges shift by a pixel, and the screen's whole-pixel advances set right-aligned text up
// to half a pixel a character apart: under 5 % of the pixels differ.
TEST_F(RenderedPDFPage, LooksLikeTheScreenPage) {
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
  const auto [pdf, screen] = Pictures(page);
  const size_t pixels = static_cast<size_t>(screen.Width) * screen.Height;
  EXPECT_LT(Differing(pdf, screen), pixels / 20) << Differing(pdf, screen) << " of " << pixels;
}

// The embedded Chinese face draws the characters where the screen does: under 15 % of the ink
// pixels of either picture lie more than a pixel from the other's ink (glyph edges, and the
// line ends drifting apart as the screen's whole-pixel advances add up).
TEST_F(RenderedPDFPage, Big5TextLooksLikeTheScreenPage) {
  TppPage& page = feeder.AddPage(100000, 40000);
  AddText(page, kArticle + ": " + kWork + " (A) " + kArticle, 5000, 5000, 90000, 0, "MingLiU", 16);
  AddText(page, "No. " + kArticle + kWork + kWork, 5000, 20000, 90000, 0, "Arial", 16);
  const auto [pdf, screen] = Pictures(page);
  EXPECT_LT(InkMismatch(pdf, screen), 0.15);
}

// Rich text has no renderer of its own: the screen device's picture of it stands in its place.
TEST_F(RenderedPDFPage, RichTextIsItsScreenPicture) {
  TppPage& page = feeder.AddPage(100000, 40000);
  auto* rich = new TppDrawRichText();
  rich->SetLeft(5000), rich->SetTop(5000), rich->SetWidth(90000), rich->SetHeight(20000);
  rich->SetRichText("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs32 Deliver {\\b before} Friday\\par}");
  rich->SetStartCharPos(0);
  rich->SetEndCharPos(21);
  page.AddDrawCommand(rich);
  const auto [pdf, screen] = Pictures(page);
  EXPECT_TRUE(Contains(InflatedStreams(ReadFileBytes(PathOf("out.pdf")))[0], "/ppGeneric0 Do"));
  EXPECT_LT(InkMismatch(pdf, screen), 0.15);
}

}  // namespace
