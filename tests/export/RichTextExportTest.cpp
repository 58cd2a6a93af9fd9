/*
 * Prints one long rich text through the bitmap, text, HTML, XHTML, RTF and PDF devices and checks
 * that nothing is lost, doubled or reordered on the way. The fixture builds a small report around
 * a stretching rich-text component, and its Print connects a device directly to the report's
 * publisher. Text results go to one shared check of the letter's 36 paragraph labels, in Big5 for
 * files read directly and in UTF-8 for output of outside tools. Tests that need such a tool skip
 * when it is not found.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "export/ExtraDevice.h"
#include "export/ExtraUtils.h"
#include "platform/core/CodePage.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Picture.h"
#include "platform/richedit/RTFReader.h"
#include "report/components/ppRichText.h"
#include "report/devices/ppReportTextFileDevice.h"
#include "tests/report/devices/FileDeviceFixture.h"
#include "tests/export/ExportFixtures.h"
#include "tests/export/MarkupReaders.h"
#include "tests/report/engine/EngineFixture.h"
#include "tests/support/ExternalTools.h"
#include "tests/support/TestData.h"

using namespace engine_test;

namespace {

// A report whose one record's detail band holds about three pages of office-written rich text.
class RichTextExport : public TTempFolderTest {
protected:
  void SetUp() override {
    TTempFolderTest::SetUp();
    // FromUTF8 and the devices work in the active code page, so it is set before the letter is
    // loaded.
    SetActiveCodePage(CP_BIG5);
    data = MakeData(owner, 1);
    report = new TEngineReport(&owner);
    layout = MakeLayout(*report, owner, data.Pipeline);
    rich = new TppRichText(&owner);
    rich->SetBand(layout.Detail);
    // Bounds are in thousandths of a millimetre: 10 mm from the left, 150 mm wide and only 10 mm
    // high. SetStretch below lets the component grow to the height of the letter.
    rich->SetmmBounds(10000, 5000, 150000, 10000);
    rich->LoadFromFile(TestDataPath("richtext/letter-lo.rtf").string());
    rich->SetStretch(true);
  }
  void TearDown() override {
    // RICHTEXT_PAGES names a folder that keeps the files written, to look at.
    if (const char* keep = std::getenv("RICHTEXT_PAGES"))
      std::filesystem::copy(Folder, keep, std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    // The copy above comes first, while the folder and its files are still in place.
    TTempFolderTest::TearDown();
  }
  // Bypasses the report's own Print. The publisher is detached at the end, so the device keeps no
  // link to it and can be used again with another file name, as some tests do.
  void Print(TppFileDevice& aDevice, const std::string& aName) {
    aDevice.SetFileName(PathOf(aName));
    aDevice.SetPublisher(report->Publisher());
    aDevice.RequestPages();
    aDevice.SetPublisher(nullptr);
  }
  std::vector<std::string> Files(const std::string& aExtension) const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Folder))
      if (entry.path().extension() == aExtension) names.push_back(entry.path().string());
    // Directory order is unspecified; sorting gives the tests a fixed order and makes front() the
    // first page.
    std::sort(names.begin(), names.end());
    return names;
  }

  TComponent owner{nullptr};
  TTestData data{};
  TEngineReport* report = nullptr;
  TTestLayout layout;
  TppRichText* rich = nullptr;
};

// Rows of the bitmap with ink (not white) between the columns.
int InkRows(TBitmap& aBitmap, int32_t aLeft, int32_t aRight) {
  int rows = 0;
  for (int32_t y = 0; y < aBitmap.GetHeight(); ++y)
    for (int32_t x = aLeft; x < aRight; ++x)
      if (aBitmap.Canvas().GetPixel(x, y) != clWhite) {
        // The break counts a row once however many dark pixels it has. The right column is
        // exclusive, and an empty column range gives 0.
        ++rows;
        break;
      }
  return rows;
}

// The text without blanks and line ends, which readers put between words and scripts as they see fit.
std::string Squeezed(const std::string& aText) {
  std::string out;
  // Dropping single bytes is harmless in both encodings: trail bytes start at 40 in Big5 and at 80
  // in UTF-8, so none of these four values can be half of a character.
  for (char c : aText)
    if (c != ' ' && c != '\n' && c != '\r' && c != '\f') out += c;
  return out;
}

// The paragraphs 第1段 to 第36段 of the letter each appear once, in order, with its Chinese and
// Latin texts (Big5 or, with aUTF8, UTF-8).
void ExpectEveryParagraphOnceInOrder(const std::string& aText, bool aUTF8) {
  const std::string text = Squeezed(aText);
  // The searched part is squeezed like the text, so "Purchase order details" is looked up as
  // "Purchaseorderdetails".
  const auto part = [aUTF8](const std::string& aUTF8Text) { return Squeezed(aUTF8 ? aUTF8Text : FromUTF8(aUTF8Text)); };
  size_t at = 0;
  for (int i = 1; i <= 36; ++i) {
    // Each search starts at the previous hit, which enforces the order. Labels cannot match inside
    // one another: 第1段 is not part of 第11段, because 第 must stand right before the digit.
    const size_t found = text.find(part("第" + std::to_string(i) + "段"), at);
    // ASSERT returns from this helper only; the calling test goes on with its next statement.
    ASSERT_NE(found, std::string::npos) << i;
    at = found;
  }
  // Searching again from one byte after the first hit finds a letter that was written out twice.
  EXPECT_EQ(text.find(part("第1段"), text.find(part("第1段")) + 1), std::string::npos);
  EXPECT_NE(text.find(part("採購單明細")), std::string::npos);
  EXPECT_NE(text.find(part("Purchase order details")), std::string::npos);
}

}  // namespace

TEST_F(RichTextExport, FaxBitmapsShowTheTextOnEveryPage) {
  TExtraOptions options;
  // The options are not passed to the device, yet they govern it, so they are created and set
  // before printing.
  options.GetGraphic()->PixelsPerInch = 96;
  options.GetGraphic()->UseTextFileName = true;
  TGraphicDevice device;
  Print(device, "letter.bmp");
  const auto files = Files(".bmp");
  ASSERT_GE(files.size(), 3u);
  // The columns are 150000 apart, the component's width. At 96 pixels an inch they lie near 75.6
  // and 642.5 before rounding.
  const int32_t left = MicronsToPixels(20000, 96), right = MicronsToPixels(170000, 96);
  for (const std::string& file : files) {
    TPicture picture;
    picture.LoadFromFile(file);
    // The loaded picture is drawn into a bitmap of the same size because InkRows reads its pixels
    // through a canvas.
    TBitmap bitmap(picture.GetWidth(), picture.GetHeight());
    bitmap.Canvas().Draw(0, 0, *picture.GetGraphic());
    // Most of the page's height carries lines of text inside the component's columns.
    EXPECT_GT(InkRows(bitmap, left, right), bitmap.GetHeight() / 4) << file;
    // Nothing is drawn right of the component (the text wraps inside it).
    EXPECT_EQ(InkRows(bitmap, right + 2, bitmap.GetWidth()), 0) << file;
    if (const char* keep = std::getenv("RICHTEXT_PAGES"))
      bitmap.SaveToPngFile(std::filesystem::path(keep) / (std::filesystem::path(file).stem().string() + ".png"));
  }
}

TEST_F(RichTextExport, ReportTextFilePlacesTheLinesOnItsGrid) {
  TppReportTextFileDevice device;
  Print(device, "letter.txt");
  const std::string text = ReadFileBytes(PathOf("letter.txt"));
  // The file is written in the active code page, hence false for UTF-8.
  ExpectEveryParagraphOnceInOrder(text, false);
}

TEST_F(RichTextExport, HTMLPagesHoldTheTextAndOpenInChromium) {
  TExtraOptions options;
  THTMLDevice device;
  Print(device, "letter.htm");
  const auto pages = Files(".HTM");
  ASSERT_GE(pages.size(), 3u);
  std::string all;
  for (const std::string& page : pages) all += ReadFileBytes(page);
  // The search runs over the raw markup, so each paragraph label must also be free of tags between
  // its characters.
  ExpectEveryParagraphOnceInOrder(all, false);
  EXPECT_NE(all.find("<b>"), std::string::npos);

  const std::string dom = ChromiumDom(pages.front());
  if (dom.empty()) GTEST_SKIP() << "chromium-headless-shell not found";
  // The DOM is UTF-8 and so is this literal, so no conversion is needed here, unlike in the search
  // over the page files.
  EXPECT_NE(dom.find("第1段"), std::string::npos);
  EXPECT_NE(dom.find("Purchase order details"), std::string::npos);
}

TEST_F(RichTextExport, XHTMLStaysWellFormed) {
  TExtraOptions options;
  options.GetXHTML()->SingleFileOutput = true;
  TXHTMLDevice device;
  Print(device, "letter.htm");
  const std::string page = ReadFileBytes(PathOf("letter.htm"));
  ExpectEveryParagraphOnceInOrder(page, false);
  // The break in its closed form shows that the rich text itself took the XHTML spelling, whether
  // or not xmllint is there to check the page.
  EXPECT_NE(page.find("<br />"), std::string::npos);
  const XmlCheck check = CheckXml(PathOf("letter.htm"));
  if (check.Skipped) GTEST_SKIP() << "xmllint (libxml2-utils) not found";
  EXPECT_TRUE(check.WellFormed) << check.Errors;
}

TEST_F(RichTextExport, LibreOfficeReadsTheRTFTexts) {
  TExtraOptions options;
  // Sections come first because the plain-text conversion below can read them.
  options.GetRTF()->UseTextBox = false;
  TRTFDevice device;
  Print(device, "letter.rtf");
  const std::string text = SofficeConvert(Folder / "letter.rtf", "txt");
  if (text.empty()) GTEST_SKIP() << "soffice (libreoffice-writer-nogui) not found or failed";
  ExpectEveryParagraphOnceInOrder(ReadFileBytes(text), true);

  // Its text export leaves text boxes out: their text is read from the document it makes.
  options.GetRTF()->UseTextBox = true;
  // The same device writes again under the same name; the changed option takes effect with this
  // print.
  Print(device, "letter.rtf");
  const std::string document = SofficeConvert(Folder / "letter.rtf", "odt");
  // The first conversion succeeded, so a missing document now counts as a failure.
  ASSERT_FALSE(document.empty());
  // The script removes the tags from content.xml, which leaves the text in document order for the
  // same check.
  ExpectEveryParagraphOnceInOrder(
      RunTool("python3 -c 'import re, sys, zipfile; "
              "print(re.sub(\"<[^>]*>\", \"\", zipfile.ZipFile(sys.argv[1]).read(\"content.xml\").decode()))' " +
              Quoted(document)),
      true);
}

TEST_F(RichTextExport, TheRTFReadsBackThroughTheRichTextReader) {
  TExtraOptions options;
  for (bool textBoxes : {false, true}) {
    SCOPED_TRACE(textBoxes ? "text boxes" : "sections");
    options.GetRTF()->UseTextBox = textBoxes;
    TRTFDevice device;
    Print(device, "letter.rtf");
    TRichDocument document;
    // Reading with the program's own RTF reader needs no outside tool, so both layouts are checked
    // on every machine.
    TRTFReader::Read(ReadFileBytes(PathOf("letter.rtf")), document);
    const std::string text = document.PlainText();
    ExpectEveryParagraphOnceInOrder(text, false);
    // These labels stand outside the rich text and show that the other bands reached the file too.
    for (const char* label : {"Title", "Header", "Footer"}) EXPECT_NE(text.find(label), std::string::npos) << label;
  }
}

TEST_F(RichTextExport, PDFShowsTheTextOrItsPictures) {
  // Nearly every check here needs one of these tools, so the test skips before printing.
  if (!HaveTool("qpdf") || !HaveTool("pdftotext")) GTEST_SKIP() << "qpdf or pdftotext (poppler-utils) not found";
  TExtraOptions options;
  TPDFDevice device;
  Print(device, "letter.pdf");
  const std::string pdf = PathOf("letter.pdf");
  // RunTool returns what the command prints, so the exit status is echoed and qpdf's own output is
  // discarded; "0" and a line end mean no errors.
  EXPECT_EQ(RunTool("qpdf --check " + Quoted(pdf) + " >/dev/null 2>&1; echo $?"), "0\n");
  ExpectEveryParagraphOnceInOrder(RunTool("pdftotext " + Quoted(pdf) + " -"), true);

  // As pictures: one 1-bit image a page and no text of the letter.
  options.GetPDF()->RichTextAsImage = true;
  Print(device, "pictures.pdf");
  const std::string pictures = PathOf("pictures.pdf");
  EXPECT_EQ(RunTool("qpdf --check " + Quoted(pictures) + " >/dev/null 2>&1; echo $?"), "0\n");
  // With pictures in place of text, a word of the letter must no longer be found.
  EXPECT_EQ(RunTool("pdftotext " + Quoted(pictures) + " -").find("Purchase"), std::string::npos);
  const std::string images = RunTool("pdfimages -list " + Quoted(pictures));
  // The pattern matches the listing's columns for a gray image with one component of one bit;
  // three of them fit the three pages.
  EXPECT_EQ(CountOf(images, " gray    1   1 "), 3u) << images;
}
