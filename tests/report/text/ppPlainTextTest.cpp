/*
 * Checks word wrapping, tab stops, justification and small text helpers against a monospaced font,
 * so that expected results can be counted in characters. Wrap() passes text and a rectangle in
 * thousandths of a millimetre to WordWrap and returns the lines; the start position goes in and
 * comes back, which lets a long text continue in a further rectangle. Many cases turn on the
 * active code page, because the second byte of the explicit line break is also a Big5 lead byte.
 * Tests that need single-byte text switch the page for a scope, and the others rely on Big5 being
 * active.
 */
#include "report/text/ppPlainText.h"

#include <gtest/gtest.h>

#include "platform/core/CodePage.h"
#include "tests/platform/graphics/GraphicsTestSupport.h"

namespace {

using Lines = std::vector<std::string>;
// A dollar sign and the byte B6. In Latin-1 that byte is a character of its own; in Big5 it can
// begin a two-byte character.
const std::string Marker = "$\xB6";

// Courier New at 10 points: every character is 8 screen pixels wide, lines 15 high.
class PlainText : public ::testing::Test {
protected:
  // The pixel counts in the tests below rest on this font and size; another choice means working
  // them out again.
  void SetUp() override {
    LoadProjectFontAliases();
    Font.SetName("Courier New");
    Font.SetSize(10);
  }

  static int32_t Px(int pixels, int direction = ppHorizontal) {
    return ppToMMThousandths(TppUnitType::utScreenPixels, direction, nullptr, static_cast<float>(pixels));
  }
  // A rectangle of `chars` monospaced characters by `lines` lines.
  static TRect Box(int chars, int lines) { return {0, 0, Px(8 * chars), Px(15 * lines, ppVertical)}; }

  Lines Wrap(const std::string& text, TRect rect, int32_t& start, bool charWrap = false,
             TppTextAlignment alignment = TppTextAlignment::taLeftJustified,
             const std::vector<std::string>* tabs = nullptr) {
    // The old entry proves that WordWrap empties the list, even when it produces no line.
    Lines lines{"stale"};
    TppPlainText::WordWrap(text, rect, lines, start, nullptr, tabs, 0, charWrap, Font, false, alignment);
    return lines;
  }
  Lines Wrap(const std::string& text, TRect rect, bool charWrap = false,
             TppTextAlignment alignment = TppTextAlignment::taLeftJustified) {
    int32_t start = 0;
    return Wrap(text, rect, start, charWrap, alignment);
  }

  TFont Font;
};

// Switches the process-wide code page and restores the previous one on leaving the scope, also
// when an assertion returns early.
struct CodePageScope {
  explicit CodePageScope(int cp) : Saved(ActiveCodePage()) { SetActiveCodePage(cp); }
  ~CodePageScope() { SetActiveCodePage(Saved); }
  int Saved;
};

TEST_F(PlainText, EmptyTextAndTooLowRectangle) {
  int32_t start = 0;
  EXPECT_EQ(Wrap("", Box(10, 3), start), Lines{});
  // A finished text is reported as its length plus one, here 0 + 1.
  EXPECT_EQ(start, 1);
  start = 5;
  TRect low = Box(10, 1);
  // One thousandth of a millimetre short of a full line: no line fits, and the start position
  // stays at 5 so the caller can go on from there in another rectangle.
  low.Bottom -= 1;
  EXPECT_EQ(Wrap("some words here", low, start), Lines{});
  EXPECT_EQ(start, 5);
}

TEST_F(PlainText, WordsMoveWholeOrAreCutByCharacters) {
  // With 8 characters of room, "abc defghij" breaks before the word by default and after "abc
  // defg" with character wrapping. A word longer than the line, 15 characters in a width of 10, is
  // cut in both modes.
  EXPECT_EQ(Wrap("abc defghij", Box(8, 5)), (Lines{"abc", "defghij"}));
  EXPECT_EQ(Wrap("abc defghij", Box(8, 5), true), (Lines{"abc defg", "hij"}));
  EXPECT_EQ(Wrap("abcdefghijklmno", Box(10, 5)), (Lines{"abcdefghij", "klmno"}));
  // A line always holds at least one character, however narrow the rectangle.
  TRect narrow = Box(1, 5);
  narrow.Right = 1;
  EXPECT_EQ(Wrap("abc", narrow), (Lines{"a", "b", "c"}));
}

TEST_F(PlainText, LineBreaksInEveryForm) {
  // CR, LF and CR LF each count as one break, so two CR LF pairs in a row leave one empty line
  // between them.
  EXPECT_EQ(Wrap("a\rb\nc\r\nd", Box(10, 9)), (Lines{"a", "b", "c", "d"}));
  EXPECT_EQ(Wrap("a\r\n\r\nb", Box(10, 9)), (Lines{"a", "", "b"}));
  // A character 0 ends the text.
  EXPECT_EQ(Wrap(std::string("ab\0cd", 5), Box(10, 9)), (Lines{"ab"}));
}

TEST_F(PlainText, ExplicitLineBreakInSingleByteText) {
  CodePageScope latin(CP_LATIN1);
  // The "c" (63 hex) would be a valid Big5 trail byte, so this text breaks at the marker just
  // because the code page is single-byte.
  EXPECT_EQ(Wrap("ab" + Marker + "cd", Box(10, 5)), (Lines{"ab", "cd"}));
  EXPECT_EQ(Wrap("ab$", Box(10, 5)), (Lines{"ab$"}));
}

// Big5 trail bytes run from 40 to 7E and from A1 to FE hex. If the byte after B6 lies in those
// ranges, the pair is a character and the dollar sign is ordinary text; "1" is 31 hex and lies
// outside.
TEST_F(PlainText, ExplicitLineBreakIsNeverTheLeadByteOfABig5Character) {
  // 費 B6 4F, 項 B6 B5, 間 B6 A1: "$" before them is text.
  for (const char* word : {"$\xB6\x4F\xA5\xCE", "$\xB6\xB5", "x$\xB6\xA1"})
    EXPECT_EQ(Wrap(word, Box(20, 5)), Lines{word}) << word;
  // Followed by what cannot be a trail byte, the pair is the marker.
  EXPECT_EQ(Wrap("ab" + Marker + "12", Box(10, 5)), (Lines{"ab", "12"}));
  // The marker and the CR LF are two separate breaks, hence the empty line. A marker at the very
  // end, as in the next check, adds no empty line.
  EXPECT_EQ(Wrap("ab" + Marker + "\r\ncd", Box(10, 5)), (Lines{"ab", "", "cd"}));
  EXPECT_EQ(Wrap("ab" + Marker, Box(10, 5)), (Lines{"ab"}));
}

TEST_F(PlainText, Big5CharactersAreNeverSplit) {
  // 許功蓋 end in 0x5C, 乙 and 丁 in 0x40 and 0x42: every line must be whole characters.
  std::string text = "\xB3\x5C\xA5\x5C\xBB\x5C\xA4\x41\xA4\x42\xB3\x5C\xA5\x5C";
  TCanvas canvas;
  canvas.Font().Assign(Font);
  // Measured rather than assumed, since the 8-pixel width holds for the single-byte characters.
  int hanzi = canvas.TextWidth("\xB3\x5C");
  // Room for two and a half characters: two fit on a line, so seven characters give lines of 2, 2,
  // 2 and 1.
  TRect rect{0, 0, Px(2 * hanzi + hanzi / 2), Px(15 * 9, ppVertical)};
  Lines lines = Wrap(text, rect);
  ASSERT_EQ(lines.size(), 4u);
  std::string joined;
  for (const std::string& line : lines) {
    EXPECT_EQ(line.size() % 2, 0u) << line;
    EXPECT_LE(line.size(), 4u);
    joined += line;
  }
  // Nothing was lost or added at the line ends.
  EXPECT_EQ(joined, text);
}

TEST_F(PlainText, FullJustificationMarksParagraphEnds) {
  auto justified = TppTextAlignment::taFullJustified;
  // "one two" was broken by the width and stays unmarked; "three" and "four" end paragraphs and
  // carry the marker, the last one even without a line break after it. This tells lines to be
  // stretched from those that are not.
  EXPECT_EQ(Wrap("one two three\r\nfour", Box(8, 9), false, justified),
            (Lines{"one two", "three" + Marker, "four" + Marker}));
  EXPECT_EQ(Wrap("a\r\n\r\nb", Box(8, 9), false, justified), (Lines{"a" + Marker, Marker, "b" + Marker}));
  EXPECT_EQ(Wrap("one two three", Box(8, 9)), (Lines{"one two", "three"}));
}

TEST_F(PlainText, ContinuationAcrossCalls) {
  int32_t start = 0;
  std::string text = "aaaa bbbb cccc";
  EXPECT_EQ(Wrap(text, Box(4, 2), start), (Lines{"aaaa", "bbbb"}));
  // Nine characters, "aaaa bbbb", are used up. The position is that of the blank before "cccc",
  // which the next call drops.
  EXPECT_EQ(start, 9);
  EXPECT_EQ(Wrap(text, Box(4, 2), start), (Lines{"cccc"}));
  EXPECT_EQ(start, static_cast<int32_t>(text.size()) + 1);
  // Up to two blanks at the start of a continuation are dropped; three all stay.
  start = 1;
  EXPECT_EQ(Wrap("a  xyz", Box(10, 2), start), (Lines{"xyz"}));
  start = 1;
  EXPECT_EQ(Wrap("a   xyz", Box(10, 2), start), (Lines{"   xyz"}));
}

TEST_F(PlainText, TabsExpandToTheGivenStops) {
  // Stops arrive as text in thousandths of a millimetre and come back in pixels. The entry that is
  // not a number is skipped, so two of three remain.
  std::vector<std::string> tabs{std::to_string(Px(80)), "not a number", std::to_string(Px(160))};
  int32_t count = 0;
  TppTabPositions positions{};
  TppPlainText::ConvertTabStops(TppUnitType::utScreenPixels, tabs, nullptr, count, positions);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(positions[0], 80);
  TCanvas canvas;
  canvas.Font().Assign(Font);
  // "ab" ends at 16 pixels, the tab moves to 80 and "c" adds 8, giving 88. In the next check the
  // second tab goes from 88 to 160 and "d" ends at 168.
  EXPECT_EQ(TppPlainText::GetTabbedTextWidth(canvas, "ab\tc", count, positions), positions[0] + 8);
  EXPECT_EQ(TppPlainText::GetTabbedTextWidth(canvas, "ab\tc\td", count, positions), positions[1] + 8);
  // The tab takes the line to 80 pixels: "ab<tab>c" needs 11 characters of room, not 4.
  int32_t start = 0;
  // Ten characters are 80 pixels, less than the 88 needed, so the line breaks after the tab, which
  // stays on the first line. Eleven characters are exactly 88.
  EXPECT_EQ(Wrap("ab\tc", Box(10, 3), start, false, TppTextAlignment::taLeftJustified, &tabs), (Lines{"ab\t", "c"}));
  start = 0;
  EXPECT_EQ(Wrap("ab\tc", Box(11, 3), start, false, TppTextAlignment::taLeftJustified, &tabs), (Lines{"ab\tc"}));
}

TEST_F(PlainText, JustifyLineSpreadsTheSpareWidth) {
  TCanvas canvas;
  canvas.Font().Assign(Font);
  // This rectangle is in pixels, unlike the ones given to WordWrap.
  TRect rect{0, 0, 100, 15};
  std::string line = "ABC";
  TppPlainText::JustifyLine(canvas, rect, nullptr, 0, line);
  // A single word has no blank to widen, so blanks go between its characters. "A B C" is 40
  // pixels, and the missing 60 come from spacing set on the canvas, which stays in force after the
  // call.
  EXPECT_EQ(line, "A B C");
  EXPECT_EQ(canvas.TextWidth(line), 100);
  line = "  to be  ";
  TppPlainText::JustifyLine(canvas, rect, nullptr, 0, line);
  EXPECT_EQ(line, "to be");
  EXPECT_EQ(canvas.TextWidth(line), 100);
  line = "";
  TppPlainText::JustifyLine(canvas, rect, nullptr, 0, line);
  // The empty line has cleared the spacing: three characters measure 3 * 8 pixels again.
  EXPECT_EQ(canvas.TextWidth("a b"), 24);
  // A double-byte word is spaced out by characters.
  line = "\xB3\x5C\xA5\x5C";
  TppPlainText::JustifyLine(canvas, rect, nullptr, 0, line);
  EXPECT_EQ(line, "\xB3\x5C \xA5\x5C");
}

TEST_F(PlainText, WordsAndTextRemoval) {
  EXPECT_EQ(TppPlainText::WordCount("  a bb"), 2);
  EXPECT_EQ(TppPlainText::ExtractWord(2, "  a bb"), "bb");
  // Words are numbered from 1, and a number beyond the last word gives an empty string.
  EXPECT_EQ(TppPlainText::ExtractWord(3, "  a bb"), "");
  EXPECT_EQ(TppPlainText::RemoveText("a" + Marker + " b" + Marker, Marker), "a b");
  {
    CodePageScope latin(CP_LATIN1);
    EXPECT_EQ(TppPlainText::RemoveText("a" + Marker + "b" + Marker, Marker), "ab");
    // Taking out the inner pair brings the outer "$" and B6 together as a new marker, which has to
    // go as well.
    EXPECT_EQ(TppPlainText::RemoveText("$$\xB6\xB6", Marker), "");
  }
  // "$費" holds no marker.
  EXPECT_EQ(TppPlainText::RemoveText("x$\xB6\x4F" + Marker, Marker), "x$\xB6\x4F");
}

TEST_F(PlainText, LinesPerHeight) {
  int32_t lineHeight = 0;
  EXPECT_EQ(TppPlainText::CalcLinesPerHeight(Font, 0, lineHeight, nullptr, Px(15 * 10, ppVertical)), 10);
  EXPECT_EQ(lineHeight, Px(15, ppVertical));
  // A line of 15 pixels plus 5 of spacing takes 20, so 200 pixels hold 10 lines.
  EXPECT_EQ(TppPlainText::CalcLinesPerHeight(Font, Px(5, ppVertical), lineHeight, nullptr, Px(200, ppVertical)), 10);
}

}  // namespace
