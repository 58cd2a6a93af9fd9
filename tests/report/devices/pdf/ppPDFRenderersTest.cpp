/*
 * Checks the text that the PDF utilities and renderers write, down to single operators and
 * decimals. The utilities are called directly; the renderer tests build a draw command, pass it
 * through a TRenderBench and compare the returned lines or the objects in the bench's file.
 * Coordinates in the expected text count from the bottom of the page, so they are worked out from
 * the bench's page height. Renderer classes are registered for the whole process, while fonts,
 * images and object numbers belong to one bench.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "report/devices/pdf/ppPDFImages.h"
#include "report/devices/pdf/ppPDFTextRenderers.h"
#include "report/devices/pdf/ppPDFUtils.h"
#include "report/page/ppDrawBarCode.h"
#include "tests/report/devices/pdf/PDFTestSupport.h"

namespace {

using U = TppPDFUtils;

bool Contains(const std::string& aText, const std::string& aPart) { return aText.find(aPart) != std::string::npos; }

// Counts matches that do not overlap, because the search goes on behind each one. aPart must not
// be empty: an empty part is found at every position and moves the search by nothing, so the loop
// would not end.
size_t CountOf(const std::string& aText, const std::string& aPart) {
  size_t n = 0;
  for (size_t at = 0; (at = aText.find(aPart, at)) != std::string::npos; at += aPart.size()) ++n;
  return n;
}

// The fifth decimal is rounded and trailing zeros go, but one decimal stays: 12.5 gives 12.5 and 0
// gives 0.0. A value that rounds to zero loses its sign, so -0.0000001 is 0.0, and rounding may
// carry through all the digits, as 999999999.999996 does on its way to 1000000000.0.
TEST(PDFUtils, NumberTextHasOneToFiveDecimalsWhateverTheValue) {
  const std::pair<double, const char*> cases[] = {
      {0, "0.0"},         {12.5, "12.5"},         {595.275912, "595.27591"}, {-250, "-250.0"},
      {841.8902184, "841.89022"}, {-0.0000001, "0.0"}, {1e9, "1000000000.0"},  {0.502, "0.502"},
      {-0.00001, "-0.00001"},     {0.000005, "0.0"},   {0.000015, "0.00002"},    {999999999.999996, "1000000000.0"},
      {-123456.78901, "-123456.78901"}, {0.10000, "0.1"}, {2.5e10, "25000000000.0"}, {-3.000001, "-3.0"},
      // Ties to even in the fifth decimal.
      {0.000025, "0.00002"}, {0.000045, "0.00004"}, {1.000005, "1.0"}, {-2.000015, "-2.00002"},
      {123.456785, "123.45678"}, {1e13, "10000000000000.0"}, {-7.5e11, "-750000000000.0"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(U::FormatNumber(value), text) << value;
}

TEST(PDFUtils, LineKeepsItsTextWhileItGrows) {
  TppPDFLine line;
  line.AddNumber(-12.345678);
  line.Add(' ');
  line.AddEscaped("(a\\b)");
  const std::string longText(5000, 'x');
  line.Add(longText);  // the line moves to more memory
  // The same number comes before and after the growth, so both places must read -12.34568.
  // AddNumber puts no blank behind a number, which is why the last two run together in the
  // expected text.
  line.AddNumber(-12.345678);
  line.AddNumber(-2.5e10);
  EXPECT_EQ(line.Text(), "-12.34568 \\(a\\\\b\\)" + longText + "-12.34568-25000000000.0");
}

TEST(PDFUtils, LineNumbersMetAgainReadAsFormatted) {
  // Kept texts of recent numbers: each number, in turn with many others, reads as formatted.
  TppPDFLine line;
  std::string expected;
  for (int round = 0; round < 3; ++round)
    for (int i = -600; i <= 600; ++i) {
      // The rounds shift each value by less than a decimal place that is written. For i = 1 the
      // values are 1.37, 1.370004 and 1.370008, which read 1.37, 1.37 and 1.37001. A kept text
      // found by a merely similar value would show in the third round.
      const double value = i * 1.37 + 0.000004 * round;
      line.AddNumber(value);
      line.Add(' ');
      expected += U::FormatNumber(value) + " ";
    }
  EXPECT_EQ(line.Text(), expected);
}

TEST(PDFUtils, EscapingTouchesOnlyParenthesesAndBackslashes) {
  EXPECT_EQ(U::EscapeText("Total (a\\b)"), "Total \\(a\\\\b\\)");
  // A Big5 trail byte 0x5C is a backslash to the string syntax; 0xFB and 0xFC stay as they are.
  EXPECT_EQ(U::EscapeText("\xA5\x5C\xFB\xFC"), "\xA5\x5C\x5C\xFB\xFC");
}

// Each component is divided by 255 and kept to three decimals: 128 / 255 = 0.50196 becomes 0.502.
// clWindowText is a system colour and not an RGB value, so it has to be resolved before it is
// split into components.
TEST(PDFUtils, ColoursAreComponentsInThousandths) {
  EXPECT_EQ(U::ColorToPDF(clBlack), "0.0 0.0 0.0");
  EXPECT_EQ(U::ColorToPDF(clWhite), "1.0 1.0 1.0");
  EXPECT_EQ(U::ColorToPDF(RGB(128, 0, 255)), "0.502 0.0 1.0");
  EXPECT_EQ(U::ColorToPDF(clWindowText), "0.0 0.0 0.0");
}

// With TrueType names the blanks go and the style follows a comma. Otherwise the face is mapped to
// one of the standard fonts, whose names spell the style their own way: Oblique for Courier and
// Helvetica, Italic for Times. MS Sans Serif ends as Times-Roman, and bold Wingdings as
// ZapfDingbats without a style, since that font has none.
TEST(PDFUtils, FontNamesFollowTrueTypeNamesOrTheStandardFonts) {
  struct Case {
    const char* Name;
    bool Bold, Italic, TrueType;
    const char* Expected;
  } cases[] = {
      {"Arial", true, false, true, "Arial,Bold"},
      {"Times New Roman", true, false, true, "TimesNewRoman,Bold"},
      {"Courier New", false, true, true, "CourierNew,Italic"},
      {"Arial", true, true, true, "Arial,BoldItalic"},
      {"MS Sans Serif", false, false, false, "Times-Roman"},
      {"Courier", false, true, false, "Courier-Oblique"},
      {"Arial", true, true, false, "Helvetica-BoldOblique"},
      {"Wingdings", true, false, false, "ZapfDingbats"},
      {"Times", false, true, false, "Times-Italic"},
  };
  for (const Case& c : cases) {
    TFont font;
    font.SetName(c.Name);
    TFontStyles style;
    if (c.Bold) style.Include(TFontStyle::fsBold);
    if (c.Italic) style.Include(TFontStyle::fsItalic);
    font.SetStyle(style);
    EXPECT_EQ(U::GetPDFFontName(font, c.TrueType), c.Expected) << c.Name;
  }
}

// Variables and calculations share the text renderer, while a bar code gets the generic one. The
// results are compared by address, so the registry must hand back the registered object itself and
// not a copy.
TEST(PDFRendererRegistry, CommandsFindTheRendererOfTheirNearestClass) {
  ppRegisterPDFRenderers();
  EXPECT_EQ(TppPDFRendererManager::FindRendererClass(TppDrawVariable::ClassInfo()), &TppPDFRendererText::Class());
  EXPECT_EQ(TppPDFRendererManager::FindRendererClass(TppDrawCalc::ClassInfo()), &TppPDFRendererText::Class());
  EXPECT_EQ(TppPDFRendererManager::FindRendererClass(TppDrawBarCode::ClassInfo()), &TppPDFRendererGeneric::Class());
  EXPECT_EQ(TppPDFRendererManager::FindRendererClass(TppDrawLine::ClassInfo()), &TppPDFRendererLine::Class());

  // Static because the registry keeps the address beyond this test's scope. Its factory gives a
  // null renderer, so this class may be looked up here but must not be used to render.
  static const TppPDFRendererClass other{&TppDrawLine::ClassInfo, [] { return std::unique_ptr<TppPDFRenderer>(); }};
  TppPDFRendererManager::RegisterRenderer(other);
  EXPECT_EQ(TppPDFRendererManager::FindRendererClass(TppDrawLine::ClassInfo()), &other);
  // The registry is shared by the process: without this step, tests that run later would find the
  // null factory for lines. The last registration for a command class wins, which is also what
  // puts the real one back.
  TppPDFRendererManager::RegisterRenderer(TppPDFRendererLine::Class());
  EXPECT_EQ(TppPDFRendererManager::FindRendererClass(TppDrawLine::ClassInfo()), &TppPDFRendererLine::Class());
}

// GoogleTest builds a new fixture for each test, so every test starts with an empty Xref. The
// object counts and picture numbers expected below rely on that.
class PDFRenderers : public ::testing::Test {
protected:
  TRenderBench Bench;
};

TEST_F(PDFRenderers, DoubleLineDrawsItsSecondSegmentTwoWeightsInwards) {
  TppDrawLine line;
  line.SetTop(0);
  line.SetHeight(10000);
  line.SetWidth(50000);
  line.SetWeight(2);
  line.SetLineStyle(TppLineStyleType::lsDouble);
  const std::string out = Bench.Render(line);
  const std::string top = U::FormatNumber(Bench.PageHeight - 1), second = U::FormatNumber(Bench.PageHeight - 5);
  EXPECT_EQ(PDFLines(out)[0], "2.0 w");
  EXPECT_TRUE(Contains(out, "0.0 " + top + " m\r\n"));
  EXPECT_TRUE(Contains(out, "0.0 " + second + " m\r\n"));
  EXPECT_EQ(PDFLines(out).back(), "S");
}

// The clear pen leaves a width of 0, and both the stroke colour (RG) and the fill colour (rg) are
// the brush's, because B fills and strokes at once. The re operator takes the lower left corner,
// hence the page height less the height of the box.
TEST_F(PDFRenderers, RectangleWithAClearPenStrokesInTheBrushColour) {
  TppDrawShape shape;
  shape.SetWidth(25400);
  shape.SetHeight(25400);
  shape.GetPen()->SetStyle(TPenStyle::psClear);
  shape.GetBrush()->SetColor(clRed);
  const std::vector<std::string> lines = PDFLines(Bench.Render(shape));
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[0], "0.0 w");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "1.0 0.0 0.0 RG");
  EXPECT_EQ(lines[3], "1.0 0.0 0.0 rg");
  EXPECT_EQ(lines[4], "0.0 " + U::FormatNumber(Bench.PageHeight - U::MicronsToPoints(25400)) + " " +
                          U::FormatNumber(U::MicronsToPoints(25400)) + " " + U::FormatNumber(U::MicronsToPoints(25400)) +
                          " re");
  EXPECT_EQ(lines[5], "B");
}

TEST_F(PDFRenderers, BorderWithoutCornersDrawsFullSides) {
  TppBorder border;
  border.SetVisible(true);
  border.SetWeight(1);
  border.SetBorderPositions(TppBorderPositions{TppBorderPositionType::bpLeft, TppBorderPositionType::bpRight});
  TMemoryStream out;
  // The second value of the box is the depth of its lower edge: an inch is about 72 points, so on
  // a page 100 high the sides run from 28 up to 100. With a weight of 1 the left stroke is centred
  // at 0.5.
  U::DrawBorder(out, border, TppPDFBox{0, 25400, 25400, 25400}, 100);
  const std::string text(reinterpret_cast<const char*>(out.Memory()), static_cast<size_t>(out.Size()));
  EXPECT_FALSE(Contains(text, "2 J"));
  const std::string bottom = U::FormatNumber(100 - U::MicronsToPoints(25400));
  EXPECT_TRUE(Contains(text, "0.5 " + bottom + " m\r\n0.5 100.0 l\r\n")) << text;
  // Left and top meet in a corner, so the strokes get projecting caps (2 J) and their ends are
  // drawn in by half the weight, here from 28.5 to 99.5. The caps fill the half point again and
  // close the corner.
  border.SetBorderPositions(TppBorderPositions{TppBorderPositionType::bpLeft, TppBorderPositionType::bpTop});
  out.Clear();
  U::DrawBorder(out, border, TppPDFBox{0, 25400, 25400, 25400}, 100);
  const std::string corner(reinterpret_cast<const char*>(out.Memory()), static_cast<size_t>(out.Size()));
  const std::string above = U::FormatNumber(100 - U::MicronsToPoints(25400) + 0.5);
  EXPECT_TRUE(Contains(corner, "2 J\r\n0.5 " + above + " m\r\n0.5 99.5 l\r\n")) << corner;
}

// Fills the caller's object and returns it, so the call can stand inside Render or be followed by
// another setter. Alignment, angle, memo and wrapping are left alone; tests that need them set
// them afterwards.
TppDrawText& MakeText(TppDrawText& aText, const std::string& aValue, const std::string& aFont = "Arial") {
  aText.SetText(aValue);
  aText.SetLeft(10000);
  aText.SetTop(20000);
  aText.SetWidth(50000);
  aText.SetHeight(5000);
  aText.GetFont()->SetName(aFont);
  aText.GetFont()->SetSize(10);
  aText.GetFont()->SetColor(clBlack);
  return aText;
}

TEST_F(PDFRenderers, PlainLabelIsOneTextObjectInsideSaveAndRestore) {
  TppDrawText text;
  const std::vector<std::string> lines = PDFLines(Bench.Render(MakeText(text, "Total")));
  // A line that is not found gets the index behind the last one. The comparison with BT therefore
  // fails for a missing colour as well as for one set too late.
  auto at = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) - lines.begin(); };
  EXPECT_EQ(lines.front(), "q");
  EXPECT_EQ(lines.back(), "Q");
  EXPECT_LT(at("0.0 0.0 0.0 rg"), at("BT"));
  EXPECT_EQ(lines[at("BT") + 1], "/Arial 10 Tf");
  // The position is expected directly before the text and the end of the text object directly
  // after it: Td, Tj, ET.
  const size_t td = at("(Total) Tj") - 1;
  EXPECT_TRUE(lines[td].ends_with(" Td")) << lines[td];
  EXPECT_EQ(lines[td + 2], "ET");
  EXPECT_TRUE(Bench.Xref.GetFontManager().HasFont("Arial"));
}

TEST_F(PDFRenderers, TextsInFontsMetBeforeComeOutAsEachAlone) {
  // One renderer serves every text and keeps what it found out about each font: a text must come
  // out as it does from a renderer that never saw another.
  struct TCase {
    const char* Font;
    int Size;
    TColor Color;
    bool Bold;
    const char* Text;
    int Alignment;
    int Angle;
    bool Memo;
  };
  // Many of the cases differ from an earlier one in a single property: colour, weight, size,
  // alignment or one more letter. If the renderer kept its findings without regard to that
  // property, the later text would come out like the earlier one.
  const TCase cases[] = {
      {"Arial", 10, clBlack, false, "Total", 1, 0, false},
      {"Courier New", 12, clRed, false, "WWW iii", 1, 0, false},
      {"Arial", 10, clRed, false, "Total", 2, 0, false},
      {"Arial", 10, clBlack, true, "Total", 1, 0, false},
      {"Arial", 14, clBlack, false, "Total", 1, 0, false},
      {"Arial", 10, clBlack, false, "Up", 1, 90, false},
      {"Arial", 10, clBlack, false, "Sum \xA4\xA4\xA4\xE5", 1, 0, false},
      {"Courier New", 12, clRed, false, "a b c", 0, 0, true},
      {"Arial", 10, clBlack, false, "Total (net)", 1, 0, false},
      {"Arial", 10, clBlack, false, "Totals", 1, 0, false},
      {"Arial", 10, clBlack, false, "Total", 0, 0, false},
      {"Arial", 14, clBlack, false, "Total", 0, 0, false},
      {"Arial", 10, clBlack, false, "Total", 2, 0, false},
  };
  auto make = [](TppDrawText& aText, const TCase& aCase) {
    MakeText(aText, aCase.Text, aCase.Font);
    aText.GetFont()->SetSize(aCase.Size);
    aText.GetFont()->SetColor(aCase.Color);
    if (aCase.Bold) aText.GetFont()->SetStyle(TFontStyles{TFontStyle::fsBold});
    aText.SetAlignment(aCase.Alignment);
    aText.SetAngle(aCase.Angle);
    if (!aCase.Memo) return;
    aText.SetIsMemo(true);
    TStringList lines;
    lines.Add("one WWW");
    lines.Add("two");
    aText.SetWrappedText(&lines);
  };
  // Each twice, on two page heights: what is kept of a text met before serves only its like.
  for (double pageHeight : {841.89022, 792.00326})
    for (int round = 0; round < 2; ++round)
      for (const TCase& c : cases) {
        TppDrawText text;
        make(text, c);
        Bench.PageHeight = pageHeight;
        const std::string shared = Bench.Render(text);
        // A new bench brings its own manager, Xref and font list, so nothing from the shared bench
        // reaches it. Its page height must match, or every vertical position would differ.
        TRenderBench alone;
        alone.PageHeight = pageHeight;
        EXPECT_EQ(shared, alone.Render(text)) << c.Font << " " << c.Text << " " << pageHeight;
      }
}

TEST_F(PDFRenderers, ClipOfEveryTextIsItsOwnBoxAmongManyMetBefore) {
  // The same boxes on two page heights, each box met twice, and more boxes in all than the
  // renderer keeps paths of: every text is clipped to its own box, the right edge half a point inside.
  auto clip = [&](const TppDrawText& aText) {
    const double xL = U::MicronsToPoints(aText.GetLeft());
    const double xR = xL + U::MicronsToPoints(aText.GetWidth()) - 0.5;
    // The top is worked out as the bottom plus the height and not from the text's top directly.
    // The comparison is of strings with five decimals, where another order of conversions can
    // change the last digit.
    const double yB = Bench.PageHeight - U::MicronsToPoints(aText.GetTop() + aText.GetHeight());
    const double yT = yB + U::MicronsToPoints(aText.GetHeight());
    auto point = [](double x, double y, const char* aOperator) {
      return U::FormatNumber(x) + " " + U::FormatNumber(y) + aOperator;
    };
    return std::vector<std::string>{"q", point(xL, yT, " m"), point(xR, yT, " l"), point(xR, yB, " l"),
                                    point(xL, yB, " l"), point(xL, yT, " l"), "W", "n"};
  };
  // 20 rows of 30 columns make 600 boxes; two page heights and two rounds make 2400 texts. The
  // width grows by a micron per column, about 0.003 points, which still shows in five decimals, so
  // a path kept for a neighbour's width would be noticed.
  for (double pageHeight : {841.89022, 792.00326})
    for (int round = 0; round < 2; ++round)
      for (int row = 0; row < 20; ++row)
        for (int column = 0; column < 30; ++column) {
          Bench.PageHeight = pageHeight;
          TppDrawText text;
          MakeText(text, "x");
          text.SetTransparent(true);
          text.SetLeft(column * 7000);
          text.SetTop(row * 4233);
          text.SetWidth(5000 + column);
          const std::vector<std::string> lines = PDFLines(Bench.Render(text));
          const std::vector<std::string> expected = clip(text);
          // Stops the test before the first 8 lines are copied: a shorter output would put the end
          // of that range behind the end of the vector.
          ASSERT_GE(lines.size(), expected.size());
          ASSERT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 8), expected) << row << " " << column;
        }
}

TEST_F(PDFRenderers, TextOfParenthesesIsEscaped) {
  TppDrawText text;
  EXPECT_TRUE(Contains(Bench.Render(MakeText(text, "(1)")), "(\\(1\\)) Tj"));
}

TEST_F(PDFRenderers, TurnedTextSetsItsMatrixOutsideTheTextObject) {
  TppDrawText text;
  MakeText(text, "Up").SetAngle(90);
  const std::string out = Bench.Render(text);
  // Cosine 0 and sine 1 make this the matrix of a quarter turn. The first cm of the output must
  // come before it, which proves that a separate move to the text's place precedes the turn; the
  // text itself can then start at 0 0. PDF does not allow cm between BT and ET.
  const size_t matrix = out.find("0.0 1.0 -1.0 0.0 0 0 cm");
  ASSERT_NE(matrix, std::string::npos) << out;
  EXPECT_LT(out.find(" cm\r\n"), matrix);
  EXPECT_LT(matrix, out.find("BT"));
  EXPECT_TRUE(Contains(out, "0.0 0.0 Td\r\n(Up) Tj"));
}

TEST_F(PDFRenderers, MemoWritesItsLinesUnderOneLeading) {
  TppDrawText text;
  MakeText(text, "a b c").SetIsMemo(true);
  TStringList lines;
  for (const char* line : {"one", "two", "three"}) lines.Add(line);
  text.SetWrappedText(&lines);
  const std::string out = Bench.Render(text);
  // TL sets the distance between lines once and T* moves down by it, so a single Td places the
  // whole memo. The last line ends in T* too, which makes three for three lines.
  EXPECT_EQ(CountOf(out, " TL\r\n"), 1u);
  EXPECT_EQ(CountOf(out, " Td\r\n"), 1u);
  EXPECT_EQ(CountOf(out, ") Tj T*\r\n"), 3u);
}

TEST_F(PDFRenderers, TabbedLinesMoveToTheTabStops) {
  TppDrawText text;
  MakeText(text, "").SetWordWrap(true);
  TStringList lines, stops;
  lines.Add("a\tb\tc");
  lines.Add("d");
  text.SetWrappedText(&lines);
  stops.Add("20000");
  stops.Add("40000");
  text.SetTabStopPositions(&stops);
  const std::vector<std::string> out = PDFLines(Bench.Render(text));
  const double first = U::MicronsToPoints(20000), second = U::MicronsToPoints(40000);
  // Gives the line in front of the one that shows the segment, which is the move that placed it;
  // empty when the segment is missing or comes first.
  auto after = [&](const std::string& segment) {
    const auto it = std::find(out.begin(), out.end(), "(" + segment + ") Tj");
    return it == out.begin() || it == out.end() ? std::string() : *(it - 1);
  };
  // Td counts from the start of the current line, not from the end of the text shown. The stops,
  // given in microns, lie at about 56.7 and 113.4 points, so c moves only by their difference, and
  // d has to go back by the whole second stop.
  EXPECT_EQ(after("b"), U::FormatNumber(first) + " 0.0 Td");
  EXPECT_EQ(after("c"), U::FormatNumber(U::RoundTo(second - first, 5)) + " 0.0 Td");
  // The next line starts back at the line start and one line lower.
  EXPECT_TRUE(after("d").starts_with(U::FormatNumber(-second) + " -")) << after("d");
}

TEST_F(PDFRenderers, JustifiedLineSpreadsItsWordsOverTheBox) {
  TppDrawText text;
  MakeText(text, "").SetWordWrap(true);
  text.SetTextAlignment(TppTextAlignment::taFullJustified);
  TStringList lines;
  lines.Add("aa bb cc");
  lines.Add("end");
  text.SetWrappedText(&lines);
  const std::vector<std::string> out = PDFLines(Bench.Render(text));
  for (const char* word : {"(aa) Tj", "(bb) Tj", "(cc) Tj", "(end) Tj"})
    EXPECT_NE(std::find(out.begin(), out.end(), word), out.end()) << word;
  // The moves of one line add up to the box width less the last word.
  double moved = 0;
  // Only level moves count, since the first placement and the step to the next line also change
  // the height. stod reads the leading number, the horizontal distance, and ignores the rest of
  // the line.
  for (size_t i = 0; i < out.size() && out[i] != "(end) Tj"; ++i)
    if (out[i].ends_with(" 0.0 Td")) moved += std::stod(out[i]);
  Bench.Printer.GetCanvas()->Font().Assign(text.GetFont());
  const double last = U::PixelsToPoints(Bench.Printer.GetCanvas()->TextWidth("cc"), Bench.Printer.GetPixelsPerInch().X);
  // The moves reach the start of cc, so its width completes the box of 50000 microns, about 141.7
  // points. The canvas measures in whole pixels, hence the tolerance.
  EXPECT_NEAR(moved + last, U::MicronsToPoints(50000), 1.5);
}

TEST_F(PDFRenderers, FontWidthsCoverEveryCodeOfTheFont) {
  TppDrawText text;
  Bench.Render(MakeText(text, "Total"));
  // The font must have been met by a render first; it is then number 0 in the manager.
  Bench.Xref.GetFontManager().Widths(0)->WriteToFile();
  const std::string file(reinterpret_cast<const char*>(Bench.File.Memory()), static_cast<size_t>(Bench.File.Size()));
  const std::string array = file.substr(file.find("[\r\n") + 3, file.find("]\r\n") - file.find("[\r\n") - 3);
  size_t numbers = 0;
  for (const std::string& line : PDFLines(array)) numbers += CountOf(line, " ");
  // Codes 32 to 255 are 224 widths, each followed by a blank, so counting the blanks counts the
  // widths.
  EXPECT_EQ(numbers, 224u);
}

// A draw image of the bitmap in a box of an inch, or of the given size in microns.
void SetImage(TppDrawImage& aImage, TBitmap& aBitmap, const std::string& aName, int32_t aWidth = 25400,
              int32_t aHeight = 25400) {
  aImage.GetPicture()->SetGraphic(&aBitmap);
  aImage.SetImageName(aName);
  aImage.SetWidth(aWidth);
  aImage.SetHeight(aHeight);
}

// Writes the X object added last and returns everything in the bench's file. An image must have
// been rendered before, or the index would be -1.
std::string FileOf(TRenderBench& aBench) {
  aBench.Xref.XObjects(aBench.Xref.XObjectCount() - 1)->WriteToFile();
  return std::string(reinterpret_cast<const char*>(aBench.File.Memory()), static_cast<size_t>(aBench.File.Size()));
}

TEST_F(PDFRenderers, ImagesOfOneNameShareTheirObjectUnlessSharingIsOff) {
  TBitmap bitmap(3, 2);
  TppDrawImage first, second;
  SetImage(first, bitmap, "Logo");
  SetImage(second, bitmap, "Logo");
  Bench.Render(first);
  Bench.Render(second);
  EXPECT_EQ(Bench.Xref.XObjectCount(), 1);
  // Both commands have an entry in the image manager, though they share one X object.
  EXPECT_EQ(Bench.Xref.GetImageManager().Count(), 2);
  Bench.Settings.ShareImagesByName = false;
  const std::string out = Bench.Render(first);
  EXPECT_EQ(Bench.Xref.XObjectCount(), 2);
  // Without sharing, the object count is appended to the name, so two pictures called Logo do not
  // collide among the resources.
  EXPECT_TRUE(Contains(out, "/Logo" + std::to_string(Bench.Xref.ObjectCount()) + " Do"));
}

TEST_F(PDFRenderers, ImageDataIsRGBRowsWithoutPadding) {
  TBitmap bitmap(3, 2);
  bitmap.Canvas().SetPixel(0, 0, RGB(255, 0, 0));
  TppDrawImage image;
  SetImage(image, bitmap, "Dot");
  Bench.Render(image);
  const std::string file = FileOf(Bench);
  EXPECT_TRUE(Contains(file, "/ColorSpace /DeviceRGB\r\n/BitsPerComponent 8\r\n"));
  const std::vector<std::string> streams = InflatedStreams(file);
  ASSERT_EQ(streams.size(), 1u);
  // 3 x 2 pixels of 3 bytes make 18. Rows padded to four bytes, as in a Windows bitmap, would take
  // 12 bytes each and 24 in all.
  ASSERT_EQ(streams[0].size(), 18u);
  // The length is given because the literal contains zero bytes, at which the string would
  // otherwise end.
  EXPECT_EQ(streams[0].substr(0, 3), std::string("\xFF\x00\x00", 3));
}

TEST_F(PDFRenderers, MonochromeBitmapIsAOneBitGrayImage) {
  TBitmap bitmap(10, 2, TPixelFormat::pf1bit);
  TppDrawImage image;
  SetImage(image, bitmap, "Mono");
  Bench.Render(image);
  const std::string file = FileOf(Bench);
  EXPECT_TRUE(Contains(file, "/ColorSpace /DeviceGray\r\n/BitsPerComponent 1\r\n"));
  // 10 pixels of one bit need 2 bytes a row, so two rows make 4.
  EXPECT_EQ(InflatedStreams(file)[0].size(), 4u);
}

TEST_F(PDFRenderers, StretchedLargeBitmapIsStoredAtTheBoxSizeOnScreen) {
  TBitmap bitmap(2000, 10);
  TppDrawImage image;
  SetImage(image, bitmap, "Wide", 50000, 2646);
  image.SetStretch(true);
  Bench.Render(image);
  const std::string file = FileOf(Bench);
  // 50000 microns at 96 pixels an inch are 188.98, rounded to 189, in place of the bitmap's own
  // 2000 columns.
  EXPECT_TRUE(Contains(file, "/Width 189\r\n")) << file.substr(0, 200);
}

TEST_F(PDFRenderers, OtherCommandsAreDrawnAsNumberedPictures) {
  TppDrawBarCode bar;
  bar.SetBarCodeType(TppBarCodeType::bcCode39);
  bar.SetData("123");
  bar.SetWidth(30000);
  bar.SetHeight(10000);
  // Even the same command rendered twice gives two pictures: the number goes up with each render,
  // and nothing is shared by name.
  EXPECT_TRUE(Contains(Bench.Render(bar), "/ppGeneric0 Do"));
  EXPECT_TRUE(Contains(Bench.Render(bar), "/ppGeneric1 Do"));
  EXPECT_EQ(Bench.Xref.XObjectCount(), 2);
}

}  // namespace

TEST(PDFUtils, ARasterisedCommandIsAPictureOfItsOwnSize) {
  TppDrawShape shape;
  shape.SetLeft(25400), shape.SetTop(12700), shape.SetWidth(50800), shape.SetHeight(25400);  // 2 x 1 inch
  shape.GetBrush()->SetColor(clBlack);
  const std::unique_ptr<TBitmap> picture = TppPDFUtils::RasterizeDrawCommand(shape, clWhite);
  // 2 by 1 inch at 96 pixels an inch are 192 by 96. The shape's offset must not count: with it the
  // picture would measure 288 by 144.
  EXPECT_NEAR(picture->GetWidth(), 192, 2);
  EXPECT_NEAR(picture->GetHeight(), 96, 2);
}
