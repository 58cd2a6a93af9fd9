/*
 * Runs the converter on short RTF literals and on one rich-text item, and compares the HTML with
 * expected pieces of markup. The second argument of RTFToHTML chooses between HTML (false) and
 * XHTML (true) spelling. Tests whose expected bytes are Big5 set the active code page first,
 * because input and output are byte strings in that code page. The item test goes on to a headless
 * browser when one is installed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "export/ExtraDevice.h"
#include "export/RTFToHTML.h"
#include "platform/core/CodePage.h"
#include "platform/core/Exceptions.h"
#include "platform/richedit/RichEdit.h"
#include "report/page/ppDrawRichText.h"
#include "tests/support/ExternalTools.h"
#include "tests/support/TestData.h"

namespace {

}  // namespace

TEST(RTFToHTMLTest, ColouredWordInAFontTagThenALineBreak) {
  // The colour table starts with a bare semicolon, so entry 0 is empty and \cf1 is the red entry,
  // written as #FF0000. The outer div keeps #000000.
  const std::string html =
      RTFToHTML("{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}\\pard\\cf1 Hi\\par}", false);
  // The whole string is compared here, so the empty leading div and the CR LF after the break are
  // part of the expected result.
  EXPECT_EQ(html,
            "<div></div><div align=\"left\" style=\"position:relative; font-family: Arial; color: #000000; "
            "font-size: 8pt;\"><font style=\" font-family: Arial; color: #FF0000; font-size: 8pt;\">Hi<br>\r\n"
            "</font></div>");
  EXPECT_NE(RTFToHTML("{\\rtf1\\par}", true).find("<br />\r\n"), std::string::npos);
}

TEST(RTFToHTMLTest, StylesSizesAndEscapes) {
  struct {
    const char* RTF;
    const char* Part;
  } cases[] = {
      {"{\\rtf1 \\b bold\\b0  plain}", "<b>bold</b>&nbsp;plain"},
      {"{\\rtf1 \\b0 off\\ul u\\ulnone\\i i\\plain p}", "off<u>u</u><i>i</i>p"},
      {"{\\rtf1{\\fonttbl{\\f0 Arial;}}\\fs23 x}", "font-size: 11pt;\">x"},
      {"{\\rtf1 a<b & \"c\"\\tab d}", "a&lt;b &amp; &quot;c&quot;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;d"},
      {"{\\rtf1\\qc{\\pntext\\'b7\\tab}\\li1080 item\\par}", "<ul><li style=\"margin-left: 24px; list-style-type: disc\">item</li>"},
      {"{\\rtf1{\\header head}{\\*\\generator x;}body}", "body"},
  };
  // Each Part is looked up as a substring, so the wrapping div need not be repeated. \fs counts
  // half points: 23 means 11.5 and is expected as 11pt. After \b0 the first blank ends the control
  // word, and the second is text that becomes &nbsp;.
  for (const auto& c : cases) {
    const std::string html = RTFToHTML(c.RTF, false);
    EXPECT_NE(html.find(c.Part), std::string::npos) << c.RTF << "\n" << html;
  }
  // Finding "body" above does not show that header text was dropped, so its absence is checked
  // here.
  EXPECT_EQ(RTFToHTML("{\\rtf1{\\header head}x}", false).find("head"), std::string::npos);
  // \cf3 points past a table that holds a single entry, and this has to raise an error instead of
  // falling back to some colour.
  EXPECT_THROW(RTFToHTML("{\\rtf1{\\colortbl;}\\cf3 x}", false), EStringListError);
  // A run after \plain is no longer in the colour of the run before it.
  EXPECT_NE(RTFToHTML("{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}\\cf1 r\\plain\\f0 b}", false)
                .find("color: #000000; font-size: 8pt;\">b"),
            std::string::npos);
  // More closing braces than opening ones leave the converter working.
  EXPECT_NE(RTFToHTML("}}x", false).find("x"), std::string::npos);
}

TEST(RTFToHTMLTest, DoubleByteTextStaysWhole) {
  SetActiveCodePage(CP_BIG5);
  // Two \'hh of one Big5 character inside a bold run, and a trail byte that is a backslash.
  const std::string html = RTFToHTML("{\\rtf1\\ansicpg950 \\b \\'a4\\'a4\\'b3\\'5c}", false);
  // The four bytes must follow each other directly: a tag between lead and trail byte, or 5C taken
  // as the start of a control word, would make this search fail.
  EXPECT_NE(html.find("<b>\xA4\xA4\xB3\x5C</b>"), std::string::npos);
}

// The rich-text item of an export device gives its range as RTF, and the HTML of that range
// renders in a browser.
TEST(RTFToHTMLTest, ItemOfAPageRendersInABrowser) {
  SetActiveCodePage(CP_BIG5);
  TppDrawRichText command;
  command.SetRichText(ReadFileBytes(TestDataPath("richtext/letter-lo.rtf")));
  command.SetWidth(150000);
  command.SetStartCharPos(0);
  TRichEdit whole;
  whole.LoadFromString(command.GetRichText());
  // The range ends one position before the fifth paragraph's label, so paragraph 4 is inside it
  // and paragraph 5 is not.
  command.SetEndCharPos(whole.Document().FindText(FromUTF8("第5段"), 0, -1, false, true) - 1);
  TReportRichTextItem item;
  auto access = std::make_unique<TExtraDeviceRichEdit>(command.GetRichTextStream());
  access->StartCharPos = command.GetStartCharPos();
  access->EndCharPos = command.GetEndCharPos();
  access->Width = command.GetWidth();
  // Stream, range and width are set before the move, since access is null afterwards.
  item.RichEdit = std::move(access);
  std::string plain;
  item.RichEdit->PlainText(plain);
  // The range is checked on the plain text first, so a later failure on the HTML points at the
  // conversion and not at the range.
  EXPECT_EQ(plain.find(FromUTF8("第5段")), std::string::npos);
  EXPECT_NE(plain.find(FromUTF8("第4段")), std::string::npos);
  const std::string html = RTFToHTML(item, true);
  EXPECT_NE(html.find("<b>"), std::string::npos);
  EXPECT_NE(html.find("color: #C00000;"), std::string::npos);
  EXPECT_NE(html.find(FromUTF8("採購單明細")), std::string::npos);
  EXPECT_EQ(html.find(FromUTF8("第5段")), std::string::npos);

  if (!HaveTool("chromium-headless-shell")) GTEST_SKIP() << "chromium-headless-shell not found";
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "rtf2html";
  std::filesystem::create_directories(folder);
  // The fragment is in Big5, hence the charset in the head. The temporary stream closes at the end
  // of this statement, so the page is complete on disk before the browser starts.
  std::ofstream(folder / "page.htm", std::ios::binary)
      << "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=big5\"></head><body>" << html
      << "</body></html>";
  const std::filesystem::path shot = folder / "page.png";
  // The folder has a fixed name and outlasts the run; an old screenshot would satisfy the checks
  // below even if the browser failed.
  std::filesystem::remove(shot);
  RunTool("timeout 120 chromium-headless-shell --no-sandbox --disable-gpu --user-data-dir=" +
          Quoted((folder / "profile").string()) + " --window-size=800,600 --screenshot=" + Quoted(shot.string()) + " " +
          Quoted("file://" + (folder / "page.htm").string()));
  ASSERT_TRUE(std::filesystem::exists(shot));
  EXPECT_GT(std::filesystem::file_size(shot), 10000u);  // text, not a blank page
}

TEST(RTFToHTMLTest, XHTMLFragmentsAreWellFormedWhateverTheFontNames) {
  // The quote, angle brackets and ampersand of the font name must vanish, which leaves Abc; kept,
  // they would break out of the style attribute.
  const std::string html = RTFToHTML("{\\rtf1{\\fonttbl{\\f0 A\"<b>&c;}}\\f0 x\\tab y\\par}", true);
  // XML does not predefine the nbsp entity, so the \tab has to be written another way in XHTML.
  EXPECT_EQ(html.find("&nbsp;"), std::string::npos) << html;
  EXPECT_NE(html.find("font-family: Abc;"), std::string::npos) << html;
  EXPECT_EQ(html.find("<b>"), std::string::npos) << html;
}

TEST(RTFToHTMLTest, UnicodeCharactersReplaceTheirFallback) {
  SetActiveCodePage(CP_BIG5);
  // 中 in Big5 from \u; é, which Big5 lacks, as a reference though its fallback byte is that of CP1252.
  const struct {
    const char* RTF;
    const char* Part;
  } cases[] = {
      {"{\\rtf1\\uc2\\u20013\\'3f\\'3fx}", "\xA4\xA4x"},
      {"{\\rtf1\\u233\\'e9a}", "&#233;a"},
      {"{\\rtf1\\uc0\\u-10179\\u-8704 z}", "&#128512;z"},  // a surrogate pair
  };
  for (const auto& c : cases) {
    const std::string html = RTFToHTML(c.RTF, true);
    EXPECT_NE(html.find(c.Part), std::string::npos) << c.RTF << "\n" << html;
    // The fallback bytes 3f are question marks, so one in the output means that a fallback was not
    // skipped.
    EXPECT_EQ(html.find('?'), std::string::npos) << html;
  }
}
