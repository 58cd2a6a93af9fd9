/*
 * Loads RTF from sample files and inline strings into a TRichDocument and checks its text,
 * formats, searching, replacing and writing back. Read() runs the reader, and Find() turns a piece
 * of text into a position that the format queries take. Positions count Unicode characters, with
 * one character for a paragraph end, while PlainText() gives CR LF for it. The fixture makes Big5
 * the active code page before each test, because byte strings are converted through it.
 */
#include <gtest/gtest.h>


#include "platform/core/CodePage.h"
#include "platform/richedit/RTFParser.h"
#include "platform/richedit/RTFReader.h"
#include "platform/richedit/RTFWriter.h"
#include "platform/richedit/RichDocument.h"
#include "tests/support/TestData.h"

namespace {

TRichDocument Read(const std::string& aRTF) {
  TRichDocument doc;
  TRTFReader::Read(aRTF, doc);
  return doc;
}

// Searches from position 0 with no end limit (-1), inside words too and matching case; a miss
// returns -1. The literal is UTF-8 while the active code page is Big5, so it is converted first.
int32_t Find(const TRichDocument& aDoc, const std::string& aUtf8) {
  return aDoc.FindText(FromUTF8(aUtf8), 0, -1, false, true);
}

class RichDocumentTest : public ::testing::Test {
protected:
  void SetUp() override { SetActiveCodePage(CP_BIG5); }
};

}  // namespace

TEST_F(RichDocumentTest, ReadsWhatTheOfficeSuiteWrites) {
  const TRichDocument doc = Read(ReadFileBytes(TestDataPath("richtext/letter-lo.rtf")));
  const int32_t chinese = Find(doc, "採購單明細");
  ASSERT_GE(chinese, 0);
  EXPECT_EQ(doc.CharFormatAt(chinese).FaceName, "Liberation Serif");
  // Sizes are in half points, so 22 means 11 point.
  EXPECT_EQ(doc.CharFormatAt(chinese).SizeHalfPoints, 22);
  const int32_t bold = Find(doc, "Bold");
  EXPECT_TRUE(doc.CharFormatAt(bold).Bold);
  EXPECT_FALSE(doc.CharFormatAt(bold).Italic);
  EXPECT_TRUE(doc.CharFormatAt(Find(doc, "italic")).Italic);
  // Double-byte runs are bold and italic through their associated properties.
  EXPECT_TRUE(doc.CharFormatAt(Find(doc, "粗體")).Bold);
  EXPECT_TRUE(doc.CharFormatAt(Find(doc, "斜體")).Italic);
  EXPECT_FALSE(doc.CharFormatAt(Find(doc, "紅色")).Bold);
  // TColor keeps red in its lowest byte, so 0x0000C0 is red 192 with no green or blue.
  EXPECT_EQ(doc.CharFormatAt(Find(doc, "red")).Color, TColor(0x0000C0));
  EXPECT_EQ(doc.CharFormatAt(Find(doc, "紅色")).Color, TColor(0x0000C0));
  // The \u fallback bytes are skipped, and no stylesheet or info text gets in.
  EXPECT_EQ(Find(doc, "?"), -1);
  EXPECT_EQ(Find(doc, "Normal"), -1);
  // 36 paragraphs, every second one indented by 1 cm.
  EXPECT_EQ(std::count(doc.Text().begin(), doc.Text().end(), rcParagraph), 35);
  // Indents are in twips, 1440 to the inch: 1 cm is 1440 / 2.54 = 566.9, kept as 567. The count
  // above is 35 for 36 paragraphs because the last one has no closing mark.
  EXPECT_EQ(doc.ParaFormatAt(Find(doc, "第2段")).LeftIndent, 567);
  EXPECT_EQ(doc.ParaFormatAt(Find(doc, "第3段")).FirstIndent, 567);
  EXPECT_EQ(doc.ParaFormatAt(Find(doc, "第1段")).LeftIndent, 0);
}

TEST_F(RichDocumentTest, DecodesBig5BytesThroughTheFontsCodePage) {
  const TRichDocument doc = Read(ReadFileBytes(TestDataPath("richtext/big5-ansicpg950.rtf")));
  // The Big5 trail byte of both 許 and 功 is 0x5C, a backslash. Reading byte by byte would take it
  // for the start of a control word and lose half of the character.
  EXPECT_EQ(doc.PlainText(), FromUTF8("許功中文 Latin bold red\r\n功能"));
  EXPECT_EQ(doc.CharFormatAt(0).FaceName, FromUTF8("新細明體"));
  EXPECT_EQ(doc.CharFormatAt(0).Charset, 136);
  EXPECT_EQ(doc.ParaFormatAt(0).LeftIndent, 360);
  EXPECT_EQ(doc.ParaFormatAt(doc.Length() - 1).Alignment, TRichAlignment::raCenter);
  EXPECT_TRUE(doc.CharFormatAt(Find(doc, "bold")).Bold);
  EXPECT_EQ(doc.CharFormatAt(Find(doc, "red")).Color, TColor(0x0000FF));
  // A run in a Western font decodes its \'hh through code page 1252 whatever the document's.
  EXPECT_EQ(Read("{\\rtf1\\ansi\\ansicpg950{\\fonttbl{\\f0\\fcharset0 Arial;}}\\f0 caf\\'e9}").Text(), U"caf\u00e9");
}

TEST_F(RichDocumentTest, WrittenRTFReadsBackWithItsFormats) {
  TRichDocument doc = Read(ReadFileBytes(TestDataPath("richtext/big5-ansicpg950.rtf")));
  // Only the second character gets this format, so the writer has to start and end a run in the
  // middle of the text.
  TRichCharFormat sub = doc.CharFormatAt(0);
  sub.Script = true;
  sub.Offset = -4;
  sub.StrikeOut = true;
  doc.SetCharFormat(1, 1, sub);
  doc.Replace(doc.Length(), 0, U"\t{x}\\\u00e9\U0001F600");
  const TRichDocument back = Read(TRTFWriter::Write(doc));
  EXPECT_EQ(back.Text(), doc.Text());
  // Formats are compared at every position, and the index in the message tells where the first
  // difference lies.
  for (int32_t i = 0; i < doc.Length(); ++i) {
    ASSERT_EQ(back.CharFormatAt(i), doc.CharFormatAt(i)) << i;
    ASSERT_EQ(back.ParaFormatAt(i), doc.ParaFormatAt(i)) << i;
  }
  // A range on its own.
  EXPECT_EQ(Read(TRTFWriter::Write(doc, 2, 3)).Text(), doc.Text().substr(2, 3));
}

TEST_F(RichDocumentTest, ReplaceKeepsTheFormatOfTheFirstReplacedCharacter) {
  TRichDocument doc = Read("{\\rtf1 Dear {\\b <Name>}, hello\\par next}");
  const int32_t tag = Find(doc, "<Name>");
  // Six characters give way to a longer text with a line break in it. All of the new text takes
  // the bold of the first replaced character, also after the break, and the text behind it stays
  // plain.
  doc.ReplaceText(tag, 6, FromUTF8("王小明\r\nline"));
  EXPECT_EQ(doc.PlainText(), FromUTF8("Dear 王小明\r\nline, hello\r\nnext"));
  EXPECT_TRUE(doc.CharFormatAt(tag).Bold);
  EXPECT_TRUE(doc.CharFormatAt(Find(doc, "line")).Bold);
  EXPECT_FALSE(doc.CharFormatAt(Find(doc, ", hello")).Bold);
  // Lengths count characters, not bytes: 3 covers the whole name, which is six bytes in Big5.
  EXPECT_EQ(doc.GetText(tag, 3), FromUTF8("王小明"));
}

TEST_F(RichDocumentTest, FindTextWholeWordAndCase) {
  // The words begin at 0, 4, 11 and 15, and concat holds another cat at 7. A whole-word search
  // from 1 passes over 7 and finds CAT at 11. From 16 nothing is found, as the last match begins
  // at 15 and the search does not wrap round.
  const TRichDocument doc = Read("{\\rtf1 Cat concat CAT cat}");
  struct {
    const char* Text;
    int32_t Start;
    bool WholeWord, MatchCase;
    int32_t Found;
  } cases[] = {{"cat", 0, false, false, 0}, {"cat", 0, false, true, 7}, {"cat", 1, true, false, 11},
               {"cat", 0, true, true, 15},  {"dog", 0, false, false, -1}, {"cat", 16, false, false, -1}};
  for (const auto& c : cases)
    EXPECT_EQ(doc.FindText(c.Text, c.Start, -1, c.WholeWord, c.MatchCase), c.Found) << c.Text << " " << c.Start;
}

TEST_F(RichDocumentTest, LimitsFailWithAClearError) {
  try {
    // The opening braces alone exceed the limit, so the parser fails before it gets to the x.
    Read("{\\rtf1" + std::string(TRTFParser::MaxDepth + 5, '{') + "x}");
    FAIL();
  } catch (const ERTFError& e) {
    EXPECT_NE(std::string(e.what()).find("nested deeper"), std::string::npos);
  }
  // The six bytes of the header push the input just past MaxSize.
  EXPECT_THROW(Read("{\\rtf1" + std::string(TRTFReader::MaxSize, 'x')), ERTFError);
  // Text that is not RTF loads as plain text.
  EXPECT_EQ(Read("plain\r\ntext").PlainText(), "plain\r\ntext");
}

// The paragraphs that begin with the text, as Unicode.
int32_t ParagraphsStartingWith(const TRichDocument& aDoc, const std::u32string& aStart) {
  // Callers expect exactly 1, so a paragraph that lost its number gives 0 and one that was read
  // twice gives 2.
  int32_t count = 0;
  const std::u32string& text = aDoc.Text();
  // A match counts only at position 0 or right after a paragraph mark. compare() clips its range
  // at the end of the text, so a start that would run past it is simply unequal.
  for (size_t i = 0; i < text.size(); ++i)
    if ((i == 0 || text[i - 1] == rcParagraph) && text.compare(i, aStart.size(), aStart) == 0) ++count;
  return count;
}

TEST_F(RichDocumentTest, ListParagraphsBeginWithTheirNumbersAndBullets) {
  // As the office suite writes lists (\listtext before each paragraph, the bullet as \u).
  const TRichDocument lo = Read(ReadFileBytes(TestDataPath("richtext/lists-lo.rtf")));
  for (const char32_t* start : {U" 1.\tFirst", U" 2.\tSecond", U" 3.\tThird", U"\u2022\tA bullet", U"\u2022\tAnother"})
    EXPECT_EQ(ParagraphsStartingWith(lo, start), 1) << FromUTF32(start, CP_UTF8);
  // The first line begins at 709 - 283 = 426 twips and the others at 709, which leaves the number
  // hanging in front of the text.
  EXPECT_EQ(lo.ParaFormatAt(Find(lo, "First")).LeftIndent, 709);
  EXPECT_EQ(lo.ParaFormatAt(Find(lo, "First")).FirstIndent, -283);
  // As the rich-edit control writes them (\pntext, a Symbol-font bullet), and \pn alone, which
  // numbers its paragraphs from \pnstart in its style.
  const TRichDocument pn = Read(ReadFileBytes(TestDataPath("richtext/lists-pn.rtf")));
  for (const char32_t* start : {U"\u2022\tbullet one", U"\u2022\tbullet two", U"1.\tnumber one", U"2.\tnumber two",
                                U"C)\tletter without", U"D)\tletter two", U"plain"})
    EXPECT_EQ(ParagraphsStartingWith(pn, start), 1) << FromUTF32(start, CP_UTF8);
  struct TCase {
    const char* Style;
    const char* Start;
    const char32_t* Second;
  };
  // \pnstart numbers the first paragraph, so the second shows one more: 3 leads to iv, 9 to X, and
  // 26, the letter z, to aa. Without \pnstart counting begins at 1 and the second is 2.
  for (const TCase& c : {TCase{"\\pnlcrm", "\\pnstart3", U"(iv)\tb"}, TCase{"\\pnucrm", "\\pnstart9", U"(X)\tb"},
                         TCase{"\\pnlcltr", "\\pnstart26", U"(aa)\tb"}, TCase{"\\pndec", "", U"(2)\tb"}}) {
    // The \pn group stands once, before a; b has to inherit it, and \pard must stop it before c.
    // \pntxtb and \pntxta supply the parentheses around the number.
    const TRichDocument doc = Read(std::string("{\\rtf1{\\*\\pn\\pnlvlbody") + c.Style + c.Start +
                                   "{\\pntxtb (}{\\pntxta )}}a\\par b\\par\\pard c}");
    EXPECT_EQ(ParagraphsStartingWith(doc, c.Second), 1) << c.Style;
    EXPECT_EQ(ParagraphsStartingWith(doc, U"c"), 1) << "\\pard ends the list";
  }
  // Control characters in the texts around a number are no text, as in a run; a bullet left
  // without text is the default bullet.
  const TRichDocument controls = Read("{\\rtf1{\\*\\pn\\pnlvlbody\\pndec{\\pntxtb \\'13(}{\\pntxta )\\'01}}a\\par b\\par}");
  // \'13 and \'01 are the control bytes 0x13 and 0x01; dropping them leaves just the parentheses.
  EXPECT_EQ(ParagraphsStartingWith(controls, U"(2)\tb"), 1);
  EXPECT_EQ(ParagraphsStartingWith(Read("{\\rtf1{\\*\\pn\\pnlvlblt{\\pntxtb \\'13}}a\\par}"), U"\u2022\ta"), 1);
}
