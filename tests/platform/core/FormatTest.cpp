/*
 * Covers number formatting and its reverse: pattern-driven FormatFloat and FormatCurr, the fixed
 * styles of FloatToStrF, the argument-driven Format, and the parsers StrToFloat and StrToCurr.
 * Most tests pass a TFormatSettings explicitly, so the expected separators and currency forms
 * don't depend on the machine. Expected texts rest on exact ties going to the even digit, judged
 * on the binary value of a double and on the decimal value of a Currency. Pattern reading also
 * depends on the active code page, which one test switches for a while.
 */
#include "platform/core/Format.h"

#include "platform/core/CodePage.h"
#include "platform/core/Exceptions.h"
#include "tests/support/CodePageScope.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <fstream>
#include <string>

namespace {

struct TFloatCase {
  const char* Pattern;
  double Value;
  const char* Expected;
};

TEST(FormatFloat, PatternTable) {
  const TFormatSettings fs = TFormatSettings::EnUS();
  // A percent sign is plain text and doesn't scale the value. Integer digits beyond the
  // placeholders are still written, so "0" gives 123456 in full. In "##0.0E+0" three integer
  // places set the exponent: 12345 is 123.45E+2, a tie that goes to 123.4, while 12355 goes to
  // 123.6.
  const TFloatCase cases[] = {
      {"#,0.00;-#,0.00", -1234.4, "-1,234.40"},
      {"#,0.00;(#,0.00)", -1234.4, "(1,234.40)"},
      {"#,0;-#,0", 1234567.0, "1,234,567"},
      {"0.00", 0.125, "0.12"},   // exact tie: to even
      {"0.00", 0.375, "0.38"},   // exact tie: to even
      {"0", 2.5, "2"},
      {"0", 3.5, "4"},
      {"0.00", 1.005, "1.00"},   // the double lies below the tie
      {"0.##", 1.0, "1"},
      {"0.0#", 1.5, "1.5"},
      {"0.0#", 1.257, "1.26"},
      {"#", 0.0, ""},
      {"#.##", 0.5, ".5"},
      {"0000", 7.0, "0007"},
      {"00-00", 1234.0, "12-34"},
      {"0", 123456.0, "123456"},
      {"0 %", -1234.4, "-1234 %"},
      {"0.00 %", -1234.4, "-1234.40 %"},
      {"0.0;(0.0);Zero", 0.0, "Zero"},
      {"0.0;(0.0);Zero", -0.01, "Zero"},   // rounds to zero
      {"0.0", -0.01, "0.0"},               // no minus for a zero
      {"0.0;;Zero", -2.0, "-2.0"},         // empty negative section: the first with a minus
      {"\"Total: \"0.00", 3.0, "Total: 3.00"},
      {"'#'0", 5.0, "#5"},
      {"0.00E+00", 1234.5, "1.23E+03"},
      {"0.00E-00", 0.00012345, "1.23E-04"},
      {"0.00e+0", 1234.5, "1.23e+3"},
      {"##0.0E+0", 12345.0, "123.4E+2"},  // tie at the fourth digit: to even
      {"##0.0E+0", 12355.0, "123.6E+2"},
      {"0.0####", 2.5, "2.5"},
      {"0.0####", 3.14159265, "3.14159"},
      {"#0.0###", 0.0, "0.0"},
      {"", 1.5, "1.5"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatFloat(c.Pattern, c.Value, fs), c.Expected) << c.Pattern << " " << c.Value;
}

// Patterns (sections, quotes, Big5 literals, exponents, grouping) crossed with
// values (ties, zeros, huge and tiny, non-finite), each with the text it gives.
TEST(FormatFloat, PatternsByValuesTable) {
  const TFormatSettings fs = TFormatSettings::ZhTW();
  // Binary mode passes the bytes on as stored, so a carriage return at a line end would count as
  // part of the expected text.
  std::ifstream table(TEST_DATA_DIR "/format/FormatFloat.tsv", std::ios::binary);
  ASSERT_TRUE(table) << "missing table";
  for (std::string line; std::getline(table, line);) {
    // Lines starting with '#' are comments, so a pattern that begins with '#' can't be listed here
    // and belongs in PatternTable. A row with an empty pattern starts with a tab and is kept.
    if (line.empty() || line[0] == '#') continue;
    // The columns are pattern, value and expected text. If a line has no tab, tab1 + 1 wraps round
    // to 0 and the second search fails too, so the one check below catches both missing tabs.
    const std::size_t tab1 = line.find('\t'), tab2 = line.find('\t', tab1 + 1);
    ASSERT_NE(tab2, std::string::npos) << line;
    double value = 0;
    // from_chars ignores the C locale and also reads inf and nan.
    std::from_chars(line.data() + tab1 + 1, line.data() + tab2, value);
    const std::string pattern = line.substr(0, tab1);
    EXPECT_EQ(FormatFloat(pattern, value, fs), line.substr(tab2 + 1)) << pattern << " " << line.substr(tab1 + 1);
  }
}

// Where a pattern's characters begin depends on the code page: "\xA4\x45" is
// one Big5 character, in CP1252 a sign and the exponent's "E".
TEST(FormatFloat, ReadsAPatternInTheActiveCodePage) {
  const TFormatSettings fs = TFormatSettings::EnUS();
  const std::string pattern = "0.0\xA4\x45+00";
  const std::string big5 = FormatFloat(pattern, 1234.5, fs);
  std::string latin;
  {
    // The other code page holds only inside these braces, so the last call below runs under the
    // first page again. It would show a page that was not restored, or a parse of the pattern kept
    // from the wrong page.
    TCodePageScope scope(CP_LATIN1);
    latin = FormatFloat(pattern, 1234.5, fs);
  }
  // Without an exponent the two last zeros are further decimals, so 1234.500 is spread around the
  // literal character and the plus sign. Under CP_LATIN1 the same bytes give mantissa 1.2 and
  // exponent 03.
  EXPECT_EQ(big5, "1234.5\xA4\x45+00");
  EXPECT_EQ(latin, "1.2\xA4\x45+03");
  EXPECT_EQ(FormatFloat(pattern, 1234.5, fs), big5);
}

TEST(FormatFloat, UsesTheSettingsSeparators) {
  TFormatSettings fs = TFormatSettings::EnUS();
  fs.DecimalSeparator = ',';
  fs.ThousandSeparator = '.';
  // The pattern keeps ',' and '.' in their fixed roles; the settings change only what is written.
  EXPECT_EQ(FormatFloat("#,0.00", 1234567.891, fs), "1.234.567,89");
  EXPECT_EQ(FloatToStr(0.5, fs), "0,5");
}

TEST(FormatCurr, ExactDigitsAndTies) {
  const TFormatSettings fs = TFormatSettings::EnUS();
  EXPECT_EQ(FormatCurr("#,0.00", Currency::FromRaw(12345678905), fs), "1,234,567.89");  // .8905: tie to even
  // Raw 12345678950 is 1,234,567.8950, halfway between .89 and .90, and goes to the even .90.
  // Likewise .8850 goes down to .88, while one raw unit more, .8851, goes up to .89.
  EXPECT_EQ(FormatCurr("#,0.00", Currency::FromRaw(12345678950), fs), "1,234,567.90");
  EXPECT_EQ(FormatCurr("#,0.00", Currency::FromRaw(12345678850), fs), "1,234,567.88");
  EXPECT_EQ(FormatCurr("#,0.00", Currency::FromRaw(12345678851), fs), "1,234,567.89");
  EXPECT_EQ(FormatCurr("0.0000", Currency::FromRaw(-1), fs), "-0.0001");
  EXPECT_EQ(FormatCurr("", Currency::FromRaw(15000), fs), "1.5");
}

TEST(FloatToStrF, Formats) {
  const TFormatSettings fs = TFormatSettings::EnUS();
  TFormatSettings tw = TFormatSettings::ZhTW();
  EXPECT_EQ(FloatToStr(1234.5, fs), "1234.5");
  EXPECT_EQ(FloatToStr(0.1, fs), "0.1");
  // The general form keeps at most 15 significant digits, which also hides the binary error of
  // 0.1.
  EXPECT_EQ(FloatToStr(1.0 / 3, fs), "0.333333333333333");
  EXPECT_EQ(FloatToStr(1e20, fs), "1E20");
  EXPECT_EQ(FloatToStr(1.5e-7, fs), "1.5E-7");
  EXPECT_EQ(FloatToStr(0.0001, fs), "0.0001");
  EXPECT_EQ(FloatToStr(-0.0, fs), "0");
  EXPECT_EQ(FloatToStr(INFINITY, fs), "INF");
  EXPECT_EQ(FloatToStr(-INFINITY, fs), "-INF");
  EXPECT_EQ(FloatToStr(NAN, fs), "NAN");
  EXPECT_EQ(FloatToStrF(1234.5, TFloatFormat::ffFixed, 15, 2, fs), "1234.50");
  EXPECT_EQ(FloatToStrF(1234.5, TFloatFormat::ffNumber, 15, 2, fs), "1,234.50");
  // For ffExponent the 4 counts significant digits and the 2 is the least number of exponent
  // digits; for ffFixed and ffNumber the last number counts decimals.
  EXPECT_EQ(FloatToStrF(1234.56, TFloatFormat::ffExponent, 4, 2, fs), "1.235E+03");
  EXPECT_EQ(FloatToStrF(-1234.5, TFloatFormat::ffCurrency, 15, 2, fs), "($1,234.50)");
  // The same negative amount takes parentheses or a minus sign according to the settings, not the
  // format.
  EXPECT_EQ(FloatToStrF(-1234.5, TFloatFormat::ffCurrency, 15, 2, tw), "-NT$1,234.50");
  EXPECT_EQ(FloatToStrF(1234.5, TFloatFormat::ffCurrency, 15, 0, tw), "NT$1,234");  // 1234.5 ties to even
  EXPECT_EQ(CurrToStr(Currency::FromRaw(-12345)), "-1.2345");
}

struct TFormatCase {
  const char* Expected;
  std::string Actual;
};

TEST(Format, SpecifierTable) {
  const TFormatSettings fs = TFormatSettings::EnUS();
  // The precision of %d is a minimum digit count without the sign, so -42 at .4 gives -0042. A *
  // takes the width from the argument before the value. An index such as 0: also moves the running
  // position, so the plain %s after it takes argument 1. An int of -1 is widened to 32 bits for %u
  // and %x, not 64.
  const TFormatCase cases[] = {
      {"List index out of bounds (3)", Format(SListIndexError, {3}, fs)},
      {"'abc' is not a valid integer value", Format(SInvalidInteger, {"abc"}, fs)},
      {"[   42]", Format("[%5d]", {42}, fs)},
      {"[42   ]", Format("[%-5d]", {42}, fs)},
      {"[-0042]", Format("[%.4d]", {-42}, fs)},
      {"[   42]", Format("[%*d]", {5, 42}, fs)},
      {"4294967295", Format("%u", {-1}, fs)},
      {"FF 00FF", Format("%x %.4x", {255, 255}, fs)},
      {"FFFFFFFF", Format("%x", {-1}, fs)},
      {"3.14", Format("%.2f", {3.14159}, fs)},
      {"1,234,567.00", Format("%n", {1234567.0}, fs)},
      {"$1,234.50", Format("%m", {1234.5}, fs)},
      {"1.00000000000000E+003", Format("%e", {1000.0}, fs)},
      {"0.333333333333333", Format("%g", {1.0 / 3}, fs)},
      {"ab", Format("%.2s", {"abcdef"}, fs)},
      {"b a b", Format("%1:s %0:s %s", {"a", "b"}, fs)},
      {"100%", Format("%d%%", {100}, fs)},
      {"x=c", Format("x=%s", {'c'}, fs)},
      {"12.50", Format("%.2f", {Currency::FromRaw(125000)}, fs)},
      {"9223372036854775807", Format("%d", {INT64_MAX}, fs)},
      {"0000000000000000", Format("%p", {static_cast<const void*>(nullptr)}, fs)},
  };
  // An argument list built at run time goes through the span form instead of a braced list.
  std::vector<TVarRec> gathered{TVarRec(7), TVarRec("x")};
  EXPECT_EQ(Format("%d-%s", std::span<const TVarRec>(gathered), fs), "7-x");
  for (const auto& c : cases) EXPECT_EQ(c.Actual, c.Expected);
}

TEST(Format, MismatchesRaiseConvertError) {
  try {
    // A wrong argument type and a missing argument give different messages, and both quote the
    // format text.
    Format("%d", {1.5});
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "Format '%d' invalid or incompatible with argument");
  }
  try {
    Format("%s %s", {"a"});
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "No argument for format '%s %s'");
  }
  EXPECT_THROW(Format("%f", {"x"}), EConvertError);
  EXPECT_THROW(Format("%", {1}), EConvertError);
  EXPECT_THROW(Format("%q", {1}), EConvertError);
}

TEST(StrToFloat, ReadsWithTheSettingsNotTheCLocale) {
  TFormatSettings comma = TFormatSettings::EnUS();
  comma.DecimalSeparator = ',';
  EXPECT_DOUBLE_EQ(StrToFloat(" 12,5 ", comma), 12.5);
  EXPECT_DOUBLE_EQ(StrToFloat("-1.5E3"), -1500);
  EXPECT_DOUBLE_EQ(StrToFloat(".5"), 0.5);
  EXPECT_DOUBLE_EQ(StrToFloat("5."), 5);
  // Underflow is accepted and gives zero, while overflow, as in 1e999 below, is refused.
  EXPECT_DOUBLE_EQ(StrToFloat("1e-400"), 0);
  // Spaces are allowed around a number but not inside it, and an exponent needs digits on both
  // sides of the e.
  for (const char* bad : {"", "1,5", "1.5x", "e5", "1e", "--1", "1e999", "1 000"}) {
    double v;
    EXPECT_FALSE(TryStrToFloat(bad, v)) << bad;
  }
  try {
    StrToFloat("12a");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "'12a' is not a valid floating point value");
  }
}

TEST(StrToCurr, RoundsToTenThousandthsExactly) {
  // This has 19 significant digits, more than a double can hold, so a detour through double would
  // miss the limit.
  EXPECT_EQ(StrToCurr("922337203685477.5807").Raw(), INT64_MAX);
  EXPECT_EQ(StrToCurr("-922337203685477.5808").Raw(), INT64_MIN);
  EXPECT_EQ(StrToCurr("1.00005").Raw(), 10000);   // tie to even
  // 1.00015 is 10001.5 units, a tie that goes up to the even 10002; 1.000051 is 10000.51 units, no
  // tie, and goes to the nearer 10001.
  EXPECT_EQ(StrToCurr("1.00015").Raw(), 10002);
  EXPECT_EQ(StrToCurr("1.000051").Raw(), 10001);
  EXPECT_EQ(StrToCurr("1.5e2").Raw(), 1500000);
  // One raw unit above the largest value must raise an error, not wrap round to the negative end.
  EXPECT_THROW(StrToCurr("922337203685477.5808"), EConvertError);
}

}  // namespace
