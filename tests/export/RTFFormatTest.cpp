/*
 * Builds pages from items placed in microns and looks for exact control words in the finished RTF
 * document. Start, the items, Page and Finish run in that order; Finish returns the whole text and
 * Body cuts out what the pages wrote, so the header tables and the page content can be checked
 * apart. Fonts and colours are numbered by their place in the document's tables, so the expected
 * numbers depend on what else the page uses. Options on the shared writer choose between text
 * boxes and sections, and between rich text merged as markup and rich text drawn as a picture.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "export/ExtraUtils.h"
#include "export/RTFFormat.h"
#include "platform/core/Exceptions.h"
#include "tests/export/ExportFixtures.h"
#include "tests/export/MarkupReaders.h"

namespace {

// Gives a length as the digits that follow a control word; 25400 microns are 1440 twips. Expected
// distances subtract converted values instead of converting the difference, which could round to
// another twip.
std::string N(int32_t aMicrons) { return std::to_string(MicronsToTwips(aMicrons)); }

class RTFWriter : public TWriterTest<TRTFFormat> {
protected:
  // The body between the page setup line and "\viewkind1".
  static std::string Body(const std::string& aDocument) {
    // The first line end closes the page setup line and the last "\viewkind1" closes the body, so
    // both must be present. A document without pages gives an empty string.
    const size_t start = aDocument.find("\r\n") + 2;
    return aDocument.substr(start, aDocument.rfind("\\viewkind1") - start);
  }
  TReportImageItem* Picture(int32_t aLeft, int32_t aTop) {
    // The item takes its top before its left, the reverse of this helper's order, then the width
    // and the height.
    TReportImageItem* item = writer.AddImageItem(aTop, aLeft, 20000, 10000);
    item->Stretch = true;
    SetRedStamp(item->Picture);
    return item;
  }
};

}  // namespace

// A bare 5C trail byte would start a control word and a bare 7B would open a group, so both bytes
// of a wide character are written in hex, while a space after it stays plain.
TEST(EscapeRTF, EscapesBracesBackslashesAndEveryByteOfWideCharacters) {
  const struct {
    std::string text, escaped;
  } cases[] = {
      {"a\\b{c}", "a\\\\b\\{c\\}"},
      {"\xB3\x5C\xA5\x7B", "\\'b3\\'5c\\'a5\\'7b"},  // Big5 trail bytes "\" and "{"
      {"x\xB1\xC4 y", "x\\'b1\\'c4 y"},
  };
  for (const auto& c : cases) EXPECT_EQ(EscapeRTF(c.text), c.escaped) << c.text;
}

TEST_F(RTFWriter, ADocumentWithoutPagesIsComplete) {
  Start();
  EXPECT_EQ(Finish(),
            "{\\rtf1\\ansi\\ansicpg950\\deff0\\deftab720{\\fonttbl{\\f0\\fnil\\fcharset136 Times New Roman;}}"
            "{\\colortbl;\\red000\\green000\\blue000;}\\margl0\\margr0\\margt0\\margb0\r\n\\viewkind1}\r\n");
}

TEST_F(RTFWriter, PaperSizeIsWrittenOnlyWhenNotLetter) {
  Start();
  Text("x", 10000, 10000);
  Page();
  EXPECT_EQ(Finish().find("\\paperw"), std::string::npos);

  // The second document goes into the same stream, so the first has to be cleared or its bytes
  // would still be found.
  stream.Clear();
  Start();
  writer.PageInfo.Width = 297000;
  writer.PageInfo.Height = 210000;
  writer.PageInfo.Landscape = true;
  Text("x", 10000, 10000);
  Page();
  EXPECT_NE(Finish().find("}\\paperw" + N(297000) + "\\paperh" + N(210000) + "\\margl" + N(6350)), std::string::npos);
  EXPECT_NE(StreamBytes(stream).find("\r\n\\landscape\\lndscpsxn"), std::string::npos);
}

TEST_F(RTFWriter, ARowIsOneParagraphWithTabStops) {
  Start();
  const int32_t margin = writer.PageInfo.MarginLeft;
  Text("left", margin, 20000, 40000);
  Text("right", margin + 50000, 20000, 30000)->Alignment = 2;
  Page();
  // Tab stops count from the left margin, and a right-aligned text needs its stop at its right
  // edge: 50 mm to its left side plus 30 mm of width, so 80 mm. The left text starts at the margin
  // and needs no stop.
  const int32_t stop = MicronsToTwips(margin + 50000) - MicronsToTwips(margin) + MicronsToTwips(30000);
  // The first paragraph is only the gap from the 6350 micron top margin down to the row. The minus
  // sign after \sl makes the line height exact, so the reader does not stretch it to fit the font.
  EXPECT_EQ(Body(Finish()), "\\pard\\sl-" + std::to_string(MicronsToTwips(20000) - MicronsToTwips(6350)) + "\\par \r\n" +
                                "\\sl-" + N(4000) + "\\tqr\\tx" + std::to_string(stop) +
                                "\\f1 \\fs20 left\\plain \\tab \\f1 \\fs20 right\\plain \\par \\pard \r\n");
}

TEST_F(RTFWriter, AMemoGivesALineForEachWrappedLine) {
  Start();
  TReportTextItem* memo = Text("memo", 10000, 10000);
  memo->IsMemo = true;
  // The two bytes after "one" are a mark in the wrapped text and must not be printed: the check
  // below expects "one" directly before \plain.
  for (const char* line : {"one$\xB6", "two", "three"}) memo->WrappedText.Add(line);
  Text("single", 80000, 10000);
  Page();
  const std::string body = Body(Finish());
  EXPECT_EQ(CountOf(body, "\\par "), 4u);  // the gap above, then three lines
  EXPECT_EQ(CountOf(body, "single"), 1u);
  // The memo's height is shared among its lines: 4000 microns are about 227 twips, which gives 75
  // for each of the three by whole division.
  EXPECT_NE(body.find("\\sl-" + std::to_string(MicronsToTwips(4000) / 3)), std::string::npos);
  EXPECT_NE(body.find("one\\plain \\tab \\f1 \\fs20 single"), std::string::npos) << body;
  // The neighbour is printed beside the first line only. Later lines keep its tab and font codes
  // with no text.
  EXPECT_NE(body.find("three\\plain \\tab \\f1 \\fs20 \\plain \\par \\pard "), std::string::npos) << body;
}

TEST_F(RTFWriter, FontsAndColoursGoIntoTheTables) {
  Start();
  TReportTextItem* item = Text("red", 10000, 10000);
  item->Font.SetColor(clRed);
  item->Font.SetSize(14);
  item->Font.SetCharset(0);
  item->Font.SetStyle(TFontStyles{TFontStyle::fsBold, TFontStyle::fsItalic, TFontStyle::fsUnderline});
  item->Transparent = false;
  item->Color = clYellow;
  Text("plain", 10000, 20000)->Font.SetName("Times New Roman");
  Page();
  const std::string document = Finish();
  // Colour 0 is the empty entry before the first semicolon and black is 1. The yellow background
  // comes in before the red text, so they become 2 and 3. The second text's font is already entry
  // 0 and adds nothing.
  EXPECT_NE(document.find("{\\fonttbl{\\f0\\fnil\\fcharset136 Times New Roman;}{\\f1\\fnil\\fcharset0 Arial;}}"
                          "{\\colortbl;\\red000\\green000\\blue000;\\red255\\green255\\blue000;\\red255\\green000\\blue000;}"),
            std::string::npos);
  // \fs counts half points, so size 14 is written as 28.
  EXPECT_NE(document.find("\\f1 \\cb2 \\cf3 \\fs28 \\i \\b \\ul red\\plain "), std::string::npos);
  EXPECT_NE(document.find("\\fs20 plain\\plain "), std::string::npos);
}

TEST_F(RTFWriter, LinesAndShapesAreDrawingObjects) {
  Start();
  TReportLineItem* line = writer.AddLineItem(10000, 20000, 100000, 30000);
  line->Position = lpkLeft;
  line->DoubleLine = true;
  line->Weight = 1;
  TReportShapeItem* shape = writer.AddShapeItem(50000, 20000, 40000, 10000);
  shape->ShapeKind = skRoundRect;
  shape->Pen.SetColor(clBlue);
  shape->Brush.SetStyle(TBrushStyle::bsClear);
  Page();
  const std::string body = Body(Finish());
  std::smatch first, second;
  ASSERT_TRUE(std::regex_search(body, first, std::regex(R"(dodhgt12288\\dpline\\dpx(\d+)\\dpy)"))) << body;
  ASSERT_TRUE(std::regex_search(body, second, std::regex(R"(dodhgt12289\\dpline\\dpx(\d+)\\dpy)"))) << body;
  // A double line becomes two drawing objects with consecutive \dodhgt numbers, here 50 twips
  // apart. The patterns run on to \dpy so that the whole x number is captured.
  EXPECT_EQ(std::stoi(second[1]) - std::stoi(first[1]), 50);
  EXPECT_NE(body.find("\\dprect\\dproundr\\dpx" + N(20000)), std::string::npos);
  // A clear brush gives fill pattern 0, and the 15 twips of line width are one pixel at 96 dots an
  // inch.
  EXPECT_NE(body.find("\\dplinesolid\\dplinecor000\\dplinecog000\\dplinecob255\\dpfillpat0\\dplinew15}"),
            std::string::npos);
}

TEST_F(RTFWriter, WithoutTextBoxesEachPageIsASection) {
  writer.GlobalOptions.RTF->UseTextBox = false;
  Start();
  Text("one", 10000, 10000);
  Page();
  Text("two", 10000, 10000);
  Page();
  const std::string body = Body(Finish());
  const std::string section = "\\sectd \\sectdefaultcl \\marglsxn" + N(6350) + "\\margrsxn" + N(6350) + "\\margtsxn" +
                              N(6350) + "\\margbsxn" + N(6350) + "{ ";
  EXPECT_EQ(body.find(section), 0u);
  // The section break alone starts the second page, and nothing follows the last.
  EXPECT_NE(body.find("\\pard }\\sect \r\n" + section), std::string::npos);
  // The space in the search text keeps \sectd and \sectdefaultcl from being counted. Two pages
  // need one break, since it stands between them.
  EXPECT_EQ(CountOf(body, "\\sect "), 1u);
  EXPECT_EQ(CountOf(body, "\\page"), 0u);
  EXPECT_EQ(body.substr(body.size() - 7), "\\pard }");
}

TEST_F(RTFWriter, PicturesArePlaceableMetafilesInTextBoxes) {
  Start();
  Picture(20000, 30000);
  Page();
  const std::string body = Body(Finish());
  std::smatch bin;
  // \picw and \pich are in hundredths of a millimetre, so 20000 by 10000 microns become 2000 by
  // 1000. The goal sizes are in twips and come from whole pixels of 15 twips each. The one space
  // after the \bin count belongs to the control word, and the raw bytes start right behind it.
  ASSERT_TRUE(std::regex_search(body, bin, std::regex(R"(\\picw2000\\pich1000\\picwgoal(\d+)\\pichgoal(\d+)\r\n\\bin(\d+) )")));
  EXPECT_EQ(std::stoi(bin[1]), MicronsToPixels(20000, 96) * 15);
  const size_t size = std::stoul(bin[3]);
  const std::string metafile = body.substr(static_cast<size_t>(bin.position(0) + bin.length(0)), size);
  // The length is given because the bytes hold zeros, which would end a plain literal.
  EXPECT_EQ(metafile.substr(0, 6), std::string("\x01\x00\x09\x00\x00\x03", 6));  // memory metafile, 9-word header
  // The header stores the size in 16-bit words, low byte first. Only its lower two bytes are read
  // here, which is enough below 65536 words. The casts stop bytes above 7F from turning negative.
  EXPECT_EQ(static_cast<unsigned char>(metafile[6]) | static_cast<unsigned char>(metafile[7]) << 8, size / 2);
  EXPECT_EQ(metafile.substr(size - 6), std::string("\x03\x00\x00\x00\x00\x00", 6));  // the end record
  // The group must close exactly where the count ends, or a reader would take markup for picture
  // data or the reverse.
  EXPECT_EQ(body.substr(static_cast<size_t>(bin.position(0) + bin.length(0)) + size, 3), "}\r\n");
  EXPECT_NE(body.find("\\dpx" + N(20000) + "\\dpy" + N(30000) + "\\dpxsize" + N(20000) + "\\dpysize" + N(10000) +
                      "\\dplinehollow"),
            std::string::npos);
}

namespace {

// A rich text as the rich-text access gives it: its own header words and tables, a Big5
// character whose trail byte is a backslash, braces in the text, no final paragraph mark.
const char* const kRichRTF =
    "{\\rtf1\\ansi\\ansicpg950\\deff0\\uc1{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}{\\f1\\fnil\\fcharset136 PMingLiU;}}"
    "\r\n{\\colortbl ;\\red255\\green0\\blue0;}\r\n\\pard\\ql\\plain\\f1\\fs20\\cf1 a\\\\b\\{\\'b3\\'5c}";

}  // namespace

TEST_F(RTFWriter, RichTextMergesIntoATextBoxWithTheDocumentsNumbers) {
  writer.GlobalOptions.RTF->RichTextAsImage = false;
  Start();
  Text("x", 10000, 10000);
  RichText(kRichRTF, "", 30000, 40000);
  Page();
  const std::string document = Finish();
  // The rich text calls this font 1, but the document already has 0 and 1 in use, so it is added
  // as 2 and \f1 in the text becomes \f2. Its colour 1 becomes 2 in the same way.
  EXPECT_NE(document.find("{\\f2\\fnil\\fcharset136 PMingLiU;}"), std::string::npos) << document;
  const std::string body = Body(document);
  // The header words are dropped, the tables' groups stay as empty ones, the frame follows the text group.
  EXPECT_NE(body.find("{\\*\\do\\dobxpage\\dobypage\\dodhgt8192\\dptxbx{\\dptxbxtext\\pard\\plain {{}{}"
                      "\\pard \\ql \\plain \\f2 \\fs20 \\cf2 a\\\\b\\{\\'b3\\'5c}}\\dpx" +
                      N(30000) + "\\dpy" + N(40000) + "\\dpxsize" + std::to_string(MicronsToTwips(50000) + 72) +
                      "\\dpysize" + N(20000) + "\\dplinehollow"),
            std::string::npos)
      << body;
  EXPECT_EQ(CountOf(document, "\\deff0"), 1u);
  EXPECT_NE(document.find("\\red255\\green000\\blue000;"), std::string::npos);

  // A font number beyond the rich text's own table.
  stream.Clear();
  Start();
  RichText("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f7 x}", "", 30000, 40000);
  // The numbers are looked up when the page is written, so the error comes from Page and not from
  // adding the item.
  EXPECT_THROW(Page(), EStringListError);
}

TEST_F(RTFWriter, RichTextInTheFlowTakesItsPlaceAndEndsItsParagraph) {
  writer.GlobalOptions.RTF->UseTextBox = false;
  writer.GlobalOptions.RTF->RichTextAsImage = false;
  Start();
  RichText(kRichRTF, "", 30000, 40000);
  Text("below", 10000, 70000);
  Page();
  const std::string body = Body(Finish());
  const std::string gap = "\\pard\\sl-" + std::to_string(MicronsToTwips(40000) - MicronsToTwips(6350)) + "\\par \r\n";
  // The gap runs from the bottom of the rich text, 40000 plus 20000 microns, to the next text at
  // 70000, so about 10 mm.
  const std::string below = "\\pard\\sl-" + std::to_string(MicronsToTwips(70000) - MicronsToTwips(40000) - MicronsToTwips(20000)) + "\\par ";
  EXPECT_NE(body.find(gap + "{{}{}\\pard \\ql"), std::string::npos) << body;
  // The rich text has no final paragraph mark, so the writer adds \par after its group. Without it
  // the next text would run on in the same paragraph.
  EXPECT_NE(body.find("\\'b3\\'5c}\\par \r\n" + below), std::string::npos) << body;
}

TEST_F(RTFWriter, RichTextAsImageIsAPictureInATextBox) {
  writer.GlobalOptions.RTF->RichTextAsImage = true;
  Start();
  RichText(kRichRTF, "", 30000, 40000);
  Page();
  const std::string body = Body(Finish());
  // The item's 50 by 20 mm appear as 5000 by 2000 hundredths of a millimetre, and the picture sits
  // in the same kind of text box as merged text.
  EXPECT_NE(body.find("{\\*\\do\\dobxpage\\dobypage\\dodhgt8192\\dptxbx{\\dptxbxtext\\pard\\plain {\\pict\\wmetafile8"
                      "\\picw5000\\pich2000"),
            std::string::npos);
  EXPECT_EQ(body.find("PMingLiU"), std::string::npos);
}

TEST_F(RTFWriter, RichTextKeepsItsHighlightsAndPictures) {
  writer.GlobalOptions.RTF->RichTextAsImage = false;
  Start();
  RichText("{\\rtf1{\\colortbl;\\red255\\green255\\blue0;}\\highlight1 lit {\\pict\\emfblip\\picwgoal300\\pichgoal150 0a0b}}",
           "", 30000, 40000);
  Page();
  const std::string document = Finish();
  const size_t table = document.find("{\\colortbl");
  const size_t yellow = document.find("\\red255\\green255\\blue000;", table);
  ASSERT_NE(yellow, std::string::npos) << document;
  // An entry's number is the count of semicolons before it. With only the empty entry and black
  // ahead of yellow that is 2, so \highlight1 would become \highlight2. The space in the search
  // below keeps 2 from matching 20.
  const auto number = std::count(document.begin() + table, document.begin() + yellow, ';');
  EXPECT_NE(Body(document).find("\\highlight" + std::to_string(number) + " "), std::string::npos) << document;
  // The picture group is carried over unchanged, with its sizes and hex data.
  EXPECT_NE(Body(document).find("{\\pict\\emfblip\\picwgoal300\\pichgoal150 0a0b}"), std::string::npos) << document;
}
