/*
 * Draws small reports page by page, prints them through the HTML or XHTML device into a temporary
 * folder and compares the files left there with the expected markup. In the device tests, items go
 * onto pages held by the feeder, Print sends the publisher's pages through the device, and File
 * reads one result back. The options object is never handed to the device, so a test changes it
 * before it prints. The escaping function and the format classes are also called directly. Where
 * an outside reader such as xmllint or Chromium is missing, the test is skipped from that point
 * on.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "export/ExtraDevice.h"
#include "export/ExtraUtils.h"
#include "export/HTMLFormat.h"
#include "platform/core/CodePage.h"
#include "platform/core/Exception.h"
#include "report/page/ppDrawCommands.h"
#include "tests/export/ExportFixtures.h"
#include "tests/export/MarkupReaders.h"
#include "tests/support/CodePageScope.h"

namespace fs = std::filesystem;

namespace {

// Microns, so 148 mm by 210 mm.
constexpr int32_t kA5Width = 148000, kA5Height = 210000;
// The Big5 strings are spelled as byte escapes, which keeps them Big5 whatever encoding the source
// file is saved in.
const std::string kBig5Order = "\xB1\xC4\xC1\xCA\xB3\xE6";  // 採購單
const std::string kBig5Xu = "\xB3\x5C";                      // 許, trail byte "\"

// Pages printed through the HTML or XHTML device into the temporary folder.
class HTMLDevice : public TExportDevicesTest {
protected:
  // Each call adds another page. A test that puts several items on one page keeps the reference or
  // goes through feeder.Pages.
  TppPage& Page() { return feeder.AddPage(kA5Width, kA5Height); }
  // The name is only the starting point for the output: depending on the options it is the result
  // itself, the pattern for numbered files, or a file that is gone after printing.
  void Print(const std::string& aDevice = "HTMLFile", const std::string& aName = "bill.htm") {
    PrintTo(aDevice, publisher, PathOf(aName));
  }
  std::string File(const std::string& aName) const { return ReadFileBytes(Folder / aName); }

  TExtraOptions options;
  TppPublisher publisher;
  // Built on the publisher, which therefore has to be declared before it, since members are
  // initialised in the order of their declaration.
  TPageFeeder feeder{publisher};
};

}  // namespace

// The table relies on Big5 being the active code page. There a lead byte and its trail byte pass
// through as a pair, while markup characters and lone high bytes are replaced. Whitespace turns
// into non-breaking spaces only at the start of the text; the space inside "x y" stays as it is.
TEST(EscapeHTML, EscapesSingleByteCharactersOnly) {
  const struct {
    std::string text, escaped;
  } cases[] = {
      {"a<b & \"c\">", "a&lt;b &amp; &quot;c&quot;&gt;"},
      {"   x y", "&nbsp;&nbsp;&nbsp;x y"},
      {"\t\r\nx", "&nbsp;&nbsp;&nbsp;x"},
      {"a\x01" "b\x1F", "a b "},  // controls no markup allows
      {kBig5Xu + "<", kBig5Xu + "&lt;"},
      {"\xB7\x40\xA4\xB7", "\xB7\x40\xA4\xB7"},  // 0xB7 as a lead and as a trail byte
      {"x\xB7", "x&#183;"},                      // a lone byte at the end is a character of its own
      {"\xA1<\xA4\"", "\xA1&lt;\xA4&quot;"},       // a lead byte never hides a markup character
  };
  for (const auto& c : cases) EXPECT_EQ(EscapeHTML(c.text), c.escaped) << c.text;
  // The second argument asks for numeric references. XML predefines just five entities and nbsp is
  // not one of them, so XHTML needs the number.
  EXPECT_EQ(EscapeHTML("  x", true), "&#160;&#160;x");
  // In Latin-1 the byte 0xB7 is a whole character, so it becomes &#183; even with a letter after
  // it. The literal below is split because the hex escape would otherwise swallow the "b".
  const TCodePageScope latin(CP_LATIN1);
  EXPECT_EQ(EscapeHTML("a\xB7" "b"), "a&#183;b");
}

// The links form a chain: the first page points forward only, the middle one both ways and the
// last one back only.
TEST_F(HTMLDevice, EachPageGetsItsOwnFileWithLinksAndTheDeviceFileGoes) {
  for (const char* text : {"one", "two", "three"}) AddText(Page(), text, 10000, 10000, 40000);
  // The title is taken from the page's document name, and the angle brackets show that it is
  // escaped too.
  feeder.Pages[0]->SetDocumentName("Bill <1>");
  Print();

  // This is the name the device was given. With one file for each page nothing is left under it.
  EXPECT_FALSE(fs::exists(Folder / "bill.htm"));
  const std::string first = File("RPT0001.HTM"), second = File("RPT0002.HTM"), third = File("RPT0003.HTM");
  EXPECT_EQ(first.substr(0, 8), "<html>\r\n");
  EXPECT_NE(first.find("<title>Bill &lt;1&gt;</title>"), std::string::npos);
  // The charset has to agree with the code page of the bytes in the text, or a browser would show
  // the wrong characters.
  EXPECT_NE(first.find("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=big5\"></meta>"),
            std::string::npos);
  EXPECT_NE(first.find(">one</div>"), std::string::npos);
  // In HTML the arrows are written without semicolons; the XHTML test below expects them with
  // semicolons.
  EXPECT_NE(first.find("<h1><b><p align=\"center\"><a href=\"RPT0002.HTM\">&gt&gt</a></p></b></h1></body>"),
            std::string::npos);
  EXPECT_NE(second.find("<a href=\"RPT0001.HTM\">&lt&lt</a> <a href=\"RPT0003.HTM\">&gt&gt</a>"), std::string::npos);
  EXPECT_NE(third.find("<p align=\"center\"><a href=\"RPT0002.HTM\">&lt&lt</a></p>"), std::string::npos);
  EXPECT_EQ(CountOf(third, "<a href"), 1u);
  // The closing lines are 7 + 2 + 7 + 2 = 18 bytes, counting both line ends.
  EXPECT_EQ(third.substr(third.size() - 18), "</body>\r\n</html>\r\n");
}

TEST_F(HTMLDevice, TextFileNameAndBaseURLNameThePageFiles) {
  // The page number goes in front of the extension, so bill.htm becomes bill0001.htm and
  // bill0002.htm.
  options.GetHTML()->UseTextFileName = true;
  // The base is joined to the file name without a separator, which lets it end in a query such as
  // "c=". Its ampersand must come out escaped in the link.
  options.GetHTML()->BaseURL = "http://host/a?b=1&c=";
  AddText(Page(), "one", 10000, 10000, 40000);
  AddText(Page(), "two", 10000, 10000, 40000);
  Print();
  EXPECT_NE(File("bill0001.htm").find("<a href=\"http://host/a?b=1&amp;c=bill0002.htm\">"), std::string::npos);
  EXPECT_TRUE(fs::exists(Folder / "bill0002.htm"));
}

TEST_F(HTMLDevice, SingleFileStacksThePagesUnderOneHeader) {
  options.GetHTML()->SingleFileOutput = true;
  for (int i = 0; i < 3; ++i) AddText(Page(), "page", 10000, 20000, 40000, 0, "Arial", 10);
  // This font first appears on the second page, after the style header has been written.
  AddText(*feeder.Pages[1], "later", 10000, 30000, 40000, 0, "Courier New", 9)
      ->GetFont()
      ->SetStyle(TFontStyles{TFontStyle::fsUnderline});
  Print();

  const std::string html = File("bill.htm");
  EXPECT_EQ(CountOf(html, "<html>"), 1u);
  // One table for each of the three pages, but a single document around them and no links between
  // pages.
  EXPECT_EQ(CountOf(html, "<table "), 3u);
  EXPECT_EQ(CountOf(html, "</html>"), 1u);
  EXPECT_EQ(CountOf(html, "<a href"), 0u);
  // 20000 microns are about 75.6 pixels and the page height about 793.7. Each is converted by
  // itself and then added, because converting the sum of 230000 microns could round to a different
  // pixel.
  const int32_t top = MicronsToPixels(20000, 96), offset = MicronsToPixels(kA5Height, 96);
  EXPECT_NE(html.find("top: " + std::to_string(top) + "px;"), std::string::npos);
  EXPECT_NE(html.find("top: " + std::to_string(top + offset) + "px;"), std::string::npos);
  // The header lists the first page's fonts only; a later font is written inline.
  EXPECT_NE(html.find("class=\"F1\">page</div>"), std::string::npos);
  EXPECT_NE(html.find("font-size: 9pt;font-family: Courier New;color: #000000;text-decoration: underline;\">later"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(Folder / "RPT0001.HTM"));
}

// Classes are numbered in the order in which a font first appears, and name, colour, size and
// style together decide whether it is a new one. The five texts give four classes, since "a" and
// "b" share F1.
TEST_F(HTMLDevice, FontsShareClassesAndKeepTheirDecoration) {
  TppPage& page = Page();
  AddText(page, "a", 10000, 10000, 40000, 0, "Arial", 10);
  AddText(page, "b", 10000, 20000, 40000, 0, "Arial", 10);
  AddText(page, "c", 10000, 30000, 40000, 0, "Arial", 10)->GetFont()->SetStyle(TFontStyles{TFontStyle::fsBold});
  AddText(page, "d", 10000, 40000, 40000, 0, "Arial", 10)->GetFont()->SetStyle(TFontStyles{TFontStyle::fsUnderline});
  // Underline and strike-out must end up in one text-decoration property, because a second
  // declaration would replace the first.
  AddText(page, "e", 10000, 50000, 40000, 0, "Arial", 10)
      ->GetFont()
      ->SetStyle(TFontStyles{TFontStyle::fsUnderline, TFontStyle::fsStrikeOut, TFontStyle::fsItalic});
  Print();

  const std::string html = File("RPT0001.HTM");
  EXPECT_NE(html.find(".F1 { font-family: \"Arial\";  color: #000000;  font-size: 10pt; }\r\n"
                      ".F2 { font-family: \"Arial\";  color: #000000;  font-size: 10pt;  font-weight: bold; }\r\n"
                      ".F3 { font-family: \"Arial\";  color: #000000;  font-size: 10pt;  text-decoration: underline; }\r\n"
                      ".F4 { font-family: \"Arial\";  color: #000000;  font-size: 10pt;  font-style: italic;  "
                      "text-decoration: underline line-through; }\r\n"),
            std::string::npos)
      << html;
  EXPECT_NE(html.find("class=\"F1\">a</div>"), std::string::npos);
  EXPECT_NE(html.find("class=\"F1\">b</div>"), std::string::npos);
  EXPECT_NE(html.find("class=\"F2\">c</div>"), std::string::npos);
}

TEST_F(HTMLDevice, TextContentIsEscapedWrappedOrLinked) {
  TppPage& page = Page();
  AddText(page, "<script>alert(\"x\")</script>", 10000, 10000, 100000);
  // The prefix stays in the link's target but is dropped from the visible text.
  AddText(page, "mailto:buyer@example.com", 10000, 20000, 100000);
  TppDrawText* memo = AddText(page, "memo", 10000, 30000, 100000);
  memo->SetIsMemo(true);
  // The two bytes at the end of this line do not reach the output: the expected markup goes from
  // the escaped text straight to the line break.
  memo->GetWrappedText()->Add("first <line>$\xB6");
  memo->GetWrappedText()->Add(kBig5Xu);
  // The box is only 2 mm wide, so the text has to be clipped. Being opaque, it also gets a
  // background colour.
  TppDrawText* filled = AddText(page, "a long text in a short box", 10000, 60000, 2000);
  filled->SetTransparent(false);
  filled->SetColor(clYellow);
  filled->SetAlignment(1);  // right
  auto* box = new TppDrawText();  // a check box
  box->SetText("\xFE");
  box->GetFont()->SetName("Wingdings");
  box->SetLeft(10000), box->SetTop(80000), box->SetWidth(4000), box->SetHeight(4000);
  page.AddDrawCommand(box);
  Print();

  const std::string html = File("RPT0001.HTM");
  EXPECT_EQ(html.find("<script"), std::string::npos);
  EXPECT_NE(html.find(">&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;</div>"), std::string::npos);
  EXPECT_NE(html.find("><a href=\"mailto:buyer@example.com\">buyer@example.com</a></div>"), std::string::npos);
  EXPECT_NE(html.find(">first &lt;line&gt;<br>" + kBig5Xu + "<br></div>"), std::string::npos);
  // At 96 pixels per inch these are about 7.6 and 15 pixels.
  const std::string width = std::to_string(MicronsToPixels(2000, 96)), height = std::to_string(MicronsToPixels(3969, 96));
  EXPECT_NE(html.find("background-color: #FFFF00;clip: rect(0px," + width + "px," + height + "px,0px);text-align: right;"),
            std::string::npos)
      << html;
  // One block each for the script text, the link, the memo and the filled box.
  EXPECT_EQ(CountOf(html, "<div "), 4u) << html;  // the check box has none
}

TEST_F(HTMLDevice, PicturesLinesAndShapesBecomeSideFiles) {
  // A zoomable picture is stored twice: at the size of its box for the page, and at its own size
  // as the link's target.
  options.GetHTML()->ZoomableImages = true;
  TppPage& page = Page();
  auto* image = new TppDrawImage();
  image->SetLeft(10000), image->SetTop(10000), image->SetWidth(30000), image->SetHeight(20000);
  image->SetStretch(true);
  SetRedStamp(*image->GetPicture());
  page.AddDrawCommand(image);
  auto* line = new TppDrawLine();
  line->SetLeft(10000), line->SetTop(40000), line->SetWidth(100000), line->SetHeight(5000);
  line->SetLinePosition(TppLinePositionType::lpTop);
  page.AddDrawCommand(line);
  auto* shape = new TppDrawShape();
  shape->SetLeft(10000), shape->SetTop(50000), shape->SetWidth(50000), shape->SetHeight(20000);
  page.AddDrawCommand(shape);
  Print();

  const std::string html = File("RPT0001.HTM");
  const int32_t w = MicronsToPixels(30000, 96), h = MicronsToPixels(20000, 96);
  EXPECT_NE(html.find("\"><a href=\"IMG0001.JPG\"><img src=\"IMG0000.JPG\" width=\"" + std::to_string(w) +
                      "\" height=\"" + std::to_string(h) + "\" border=\"0\"></a></div>"),
            std::string::npos)
      << html;
  // The line's picture is one pixel wider than its box.
  EXPECT_NE(html.find("<img src=\"IMG0002.JPG\" width=\"" + std::to_string(MicronsToPixels(100000, 96) + 1) + "\""),
            std::string::npos);
  EXPECT_NE(html.find("<img src=\"IMG0003.JPG\" width=\"" + std::to_string(MicronsToPixels(50000, 96)) + "\""),
            std::string::npos);
  // Checked only here, so the markup above is still tested on a machine without the tool.
  if (!HaveTool("identify")) GTEST_SKIP() << "identify (ImageMagick) not found";
  EXPECT_EQ(RunTool("identify -format '%m %w %h' " + Quoted(PathOf("IMG0000.JPG"))),
            "JPEG " + std::to_string(w) + " " + std::to_string(h));
  EXPECT_EQ(RunTool("identify -format '%w %h' " + Quoted(PathOf("IMG0001.JPG"))), "20 10");  // the picture's own size
}

TEST_F(HTMLDevice, XHTMLPagesAreWellFormedWhateverTheData) {
  options.GetXHTML()->ExternalStyleSheet = "site.css?v=1&w=2";
  options.GetXHTML()->Author = "A & B";
  // Leading spaces, tags, a bare ampersand, a control character and Big5 bytes in one text, any of
  // which could upset an XML parser.
  AddText(Page(), "  <b>bold</b> & \x01" + kBig5Order, 10000, 10000, 100000);
  TppDrawText* memo = AddText(Page(), "memo", 10000, 10000, 100000);
  memo->SetIsMemo(true);
  memo->GetWrappedText()->Add("a");
  memo->GetWrappedText()->Add("b");
  auto* line = new TppDrawLine();
  line->SetLeft(10000), line->SetTop(40000), line->SetWidth(100000), line->SetHeight(5000);
  // The line is written as an img element, which XML needs closed.
  feeder.Pages[1]->AddDrawCommand(line);
  Print("XHTMLFile");

  const std::string first = File("RPT0001.HTM"), second = File("RPT0002.HTM");
  EXPECT_EQ(first.substr(0, first.find("\r\n")), "<?xml version=\"1.0\" encoding=\"big5\"?>");
  EXPECT_NE(first.find("<LINK rel=\"stylesheet\" href=\"site.css?v=1&amp;w=2\" type=\"text/css\" />"),
            std::string::npos);
  EXPECT_NE(first.find("<a href=\"RPT0002.HTM\">&gt;&gt;</a>"), std::string::npos);
  EXPECT_NE(second.find(">a<br />b<br /></div>"), std::string::npos);
  EXPECT_NE(second.find("\" border=\"0\" /></div>"), std::string::npos);
  for (const char* name : {"RPT0001.HTM", "RPT0002.HTM"}) {
    const XmlCheck check = CheckXml(PathOf(name));
    // Has to be asked first, because WellFormed is also false when xmllint did not run.
    if (check.Skipped) GTEST_SKIP() << "xmllint (libxml2-utils) not found";
    EXPECT_TRUE(check.WellFormed) << name << ": " << check.Errors;
  }
}

TEST_F(HTMLDevice, ChromiumReadsTheBig5TextAndNoMarkupFromTheData) {
  AddText(Page(), kBig5Order, 10000, 10000, 100000, 0, "Arial", 12);
  AddText(*feeder.Pages[0], "<img src=x onerror=alert(1)>", 10000, 20000, 100000);
  Print();
  const std::string dom = ChromiumDom(PathOf("RPT0001.HTM"));
  if (dom.empty()) GTEST_SKIP() << "chromium-headless-shell not found";
  // The browser's output is UTF-8, so finding these bytes shows that it decoded the page as Big5.
  EXPECT_NE(dom.find("\xE6\x8E\xA1\xE8\xB3\xBC\xE5\x96\xAE"), std::string::npos) << dom;  // 採購單 in UTF-8
  EXPECT_NE(dom.find("&lt;img src=x onerror=alert(1)&gt;"), std::string::npos);
  // The page holds no picture, so an img element could only have come from the text.
  EXPECT_EQ(CountOf(dom, "<img"), 0u);
}

TEST(HTMLFormat, APageFileThatCannotBeMadeIsAFileError) {
  THTMLFormat writer;
  TMemoryStream stream;
  writer.Stream = &stream;
  writer.FileName = "/nonexistent-folder/bill.htm";
  // Starting the document succeeds; the file is opened when the page starts, and the error names
  // that page file and not bill.htm.
  writer.StartDocument();
  try {
    writer.StartPage();
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "File Error: /nonexistent-folder/RPT0001.HTM");
  }
}

namespace {

class XHTMLWriter : public TWriterTest<TXHTMLFormat> {};

}  // namespace

TEST_F(XHTMLWriter, RichTextIsABlockOfItsHTMLWithTheDataEscaped) {
  // With single file output the page goes to the stream that Finish returns.
  writer.GlobalOptions.XHTML->SingleFileOutput = true;
  Start();
  RichText("{\\rtf1 <script>x</script>\\par}", "", 20000, 30000);
  Page();
  const std::string page = Finish();
  // The paragraph mark of the rich text becomes the closed line break.
  EXPECT_NE(page.find("z-index: 0;line-height: 1.1;\"><div>&lt;script&gt;x&lt;/script&gt;<br />\r\n</div></div>\r\n"),
            std::string::npos)
      << page;
  EXPECT_EQ(page.find("<script"), std::string::npos);
}
