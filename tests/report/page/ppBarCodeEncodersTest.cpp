/*
 * Compares the module strings of the bar code encoders with known patterns, with the drawings of
 * zint and with what zbarimg reads back from a picture. In such a string a character is one pixel
 * column, 0 for a space and another digit for a bar. Encoding also writes to the symbol: it may
 * complete Data with a check digit, and it reports errors through CodeOK and Message. The
 * comparisons with outside tools are skipped where the tool is not installed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "report/page/ppBarCodeEncoders.h"
#include "tests/support/BarCodeReaders.h"
#include "tests/support/ExternalTools.h"

namespace {

using T = TppBarCodeType;
namespace c128 = ppCode128;

// At 100 pixels per inch the bar width of 0.01 inch is one column and a wide bar is three.
// Automatic encoding is switched on for Code 128 alone; tests of hand-written control strings turn
// it off again.
TppBarCodeSymbol Symbol(T aType, const std::string& aData, bool aCalc = true) {
  TppBarCodeSymbol s;
  s.BarCodeType = aType;
  s.Data = aData;
  s.CalcCheckDigit = aCalc;
  s.BarWidth = 0.01f;
  s.WideBarRatio = 3;
  s.AutoEncode = aType == T::bcCode128;
  return s;
}

// Pixel columns at 100 pixels per inch: one column per module.
std::string Modules(TppBarCodeSymbol& aSymbol) { return ppEncodeModules(aSymbol, 100); }

// Removes the quiet zones at both ends, and returns an empty string when there is no bar.
std::string TrimSpaces(const std::string& aModules) {
  const std::size_t first = aModules.find_first_not_of('0');
  if (first == std::string::npos) return {};
  return aModules.substr(first, aModules.find_last_not_of('0') - first + 1);
}

// The widths of the bars only, for symbologies whose gaps the standards leave open.
std::string BarWidths(const std::string& aModules) {
  // Lists the runs of bars as width and kind, dropping the spaces: 1100111 becomes "21 31 ".
  std::string widths;
  for (std::size_t i = 0; i < aModules.size();) {
    // The last run has no different character after it, and the end of the string stands in for
    // its end.
    const std::size_t end = aModules.find_first_not_of(aModules[i], i);
    const std::size_t n = (end == std::string::npos ? aModules.size() : end) - i;
    if (aModules[i] != '0') widths += std::to_string(n) + aModules[i] + ' ';
    i += n;
  }
  return widths;
}

TEST(ppBarCodeCheckDigits, DataGetsTheComputedDigit) {
  struct Case {
    T Type;
    std::string Data, Expected;
  } cases[] = {
      {T::bcUPC_A, "01234567890", "012345678905"},
      {T::bcUPC_A, "012345678900", "012345678905"},  // a wrong check digit is replaced
      {T::bcUPC_E, "012345", "0123457"},
      {T::bcUPC_E, "0123450", "0123457"},
      {T::bcEAN_13, "001234567890", "0012345678905"},
      {T::bcEAN_8, "2012345", "20123451"},
      {T::bcEAN_8, "20123459", "20123451"},
      {T::bcInt2of5, "012345678", "0123456784"},
      {T::bcInt2of5, "0123456789", "0123456789"},
      {T::bcMSI, "0139725", "0139725"},       // its check digit is encoded only
      {T::bcPostnet, "012345678", "012345678"},
  };
  // For UPC-A 01234567890, three times the digits at odd places, 60, plus the others, 25, makes
  // 85, and 5 completes it to 90. An Interleaved 2 of 5 symbol draws digits in pairs, so an odd
  // count gains a digit and an even count stays as it is.
  for (const Case& c : cases) {
    TppBarCodeSymbol s = Symbol(c.Type, c.Data);
    const std::string first = Modules(s);
    EXPECT_EQ(s.Data, c.Expected) << c.Data;
    // The first call has already changed Data, so the second starts from the completed form and
    // must replace the check digit rather than add another.
    EXPECT_EQ(Modules(s), first) << c.Data << ": encoding again changes the symbol";
    EXPECT_EQ(s.Data, c.Expected) << c.Data;
  }
  EXPECT_EQ(ppMSICheckDigit("0139725"), '6');
  EXPECT_EQ(ppPostnetCheckDigit("012345678"), '4');
  // The last digit chooses where the zeros go: 5 puts four zeros before itself, while 0 puts five
  // after the first two digits. The check digit is computed from this expanded form.
  EXPECT_EQ(ppExpandUPCE("012345"), "00123400005");
  EXPECT_EQ(ppExpandUPCE("123450"), "01200000345");
}

TEST(ppBarCodeCheckDigits, UPCEParityFollowsTheComputedDigit) {
  TppBarCodeSymbol supplied = Symbol(T::bcUPC_E, "0123459", false);
  TppBarCodeSymbol computed = Symbol(T::bcUPC_E, "0123459");
  TppBarCodeSymbol correct = Symbol(T::bcUPC_E, "0123457", false);
  // A UPC-E check digit is not drawn as a digit but shown by the parity pattern of the other six,
  // so a wrong 9 that is kept alters the bars.
  EXPECT_NE(Modules(supplied), Modules(correct));
  EXPECT_EQ(Modules(computed), Modules(correct));
}

// The same data drawn by zint, an encoder of its own, has the same bars.
TEST(ppBarCodeModules, MatchZint) {
  if (!HaveTool("zint")) GTEST_SKIP() << "zint is not installed";
  struct Case {
    T Type;
    std::string Data;
    std::string ZintOptions;
    bool BarsOnly = false;  // zint's gap between Code 39 characters is one module, ours two
    float Ratio = 3;        // zint draws Code 39 and Codabar 2:1
  } cases[] = {
      {T::bcUPC_A, "01234567890", "-b 34 -d 01234567890"},
      {T::bcUPC_A, "72527273070", "-b 34 -d 72527273070"},
      {T::bcUPC_E, "012345", "-b 37 -d 0012345"},
      {T::bcUPC_E, "123450", "-b 37 -d 0123450"},
      {T::bcUPC_E, "654321", "-b 37 -d 0654321"},
      {T::bcEAN_13, "400638133393", "-b 13 -d 400638133393"},
      {T::bcEAN_13, "978020137962", "-b 13 -d 978020137962"},
      {T::bcEAN_8, "9638507", "-b 13 -d 9638507"},
      {T::bcInt2of5, "0123456789", "-b 3 -d 0123456789"},
      {T::bcCode39, "CODE-39 $/+%.", "-b 8 -d 'CODE-39 $/+%.'", true, 2},
      {T::bcCodabar, "A40156B", "-b 18 -d A40156B", false, 2},
      {T::bcCodabar, "C-$:/.+D", "-b 18 -d 'C-$:/.+D'", false, 2},
      {T::bcMSI, "0139725", "-b 47 --vers=1 -d 0139725"},
      {T::bcMSI, "80523", "-b 47 --vers=1 -d 80523"},
      {T::bcPostnet, "012345678", "-b 40 -d 012345678"},
      {T::bcPostnet, "55555-1237", "-b 40 -d 555551237"},
      {T::bcFIM, "a", "-b 49 -d A"},
      {T::bcFIM, "B", "-b 49 -d B"},
      {T::bcFIM, "C", "-b 49 -d C"},
      {T::bcCode128, "123456", "-b 20 -d 123456"},
      {T::bcCode128, "Code 128", "-b 20 -d 'Code 128'"},
  };
  for (const Case& c : cases) {
    TppBarCodeSymbol s = Symbol(c.Type, c.Data);
    // The ratio must match the one zint draws with, or wide elements would differ in width.
    s.WideBarRatio = c.Ratio;
    const std::string ours = TrimSpaces(Modules(s));
    const std::string zint = barcode_test::ZintModules(c.ZintOptions, c.Type == T::bcPostnet);
    // An empty result means zint gave no bars, which would make the comparison worthless.
    ASSERT_FALSE(zint.empty()) << c.ZintOptions;
    if (c.BarsOnly)
      EXPECT_EQ(BarWidths(ours), BarWidths(zint)) << c.Data;
    else
      EXPECT_EQ(ours, zint) << c.Data;
  }
}

TEST(ppBarCodeModules, AddOnsMatchZint) {
  if (!HaveTool("zint")) GTEST_SKIP() << "zint is not installed";
  // The parity of a two-digit add-on depends on its value modulo 4, and 12, 05, 86 and 99 give 0,
  // 1, 2 and 3.
  for (const std::string code : {"12", "05", "86", "99", "12345", "52495", "00000", "24680"}) {
    TppBarCodeSymbol s = Symbol(T::bcUPC_A, "01234567890");
    s.AddOnCode = code;
    const std::string main = TrimSpaces(Modules(s));
    const std::string zint = barcode_test::ZintModules("-b 34 --addongap=9 -d 01234567890+" + code);
    // Guards the substr below, which throws if it starts beyond the end of the string.
    ASSERT_GT(zint.size(), main.size() + 9) << code;
    // zint draws both parts in one row, so the add-on begins after the main symbol and the gap of
    // 9 modules.
    EXPECT_EQ(ppEncodeAddOn(s, 100), zint.substr(main.size() + 9)) << code;
    EXPECT_TRUE(s.CodeOK);
  }
}

TEST(ppBarCodeModules, AddOnOnlyForUPCAndEANOfTwoOrFiveDigits) {
  TppBarCodeSymbol code39 = Symbol(T::bcCode39, "ABC");
  code39.AddOnCode = "12";
  EXPECT_EQ(ppEncodeAddOn(code39, 100), "");
  TppBarCodeSymbol three = Symbol(T::bcEAN_13, "001234567890");
  three.AddOnCode = "123";
  EXPECT_EQ(ppEncodeAddOn(three, 100), "");
  // A wrong length merely omits the add-on, while a non-digit in a code of the right length marks
  // the symbol as bad.
  EXPECT_TRUE(three.CodeOK);
  TppBarCodeSymbol letters = Symbol(T::bcEAN_13, "001234567890");
  letters.AddOnCode = "1A";
  EXPECT_EQ(ppEncodeAddOn(letters, 100), "");
  EXPECT_FALSE(letters.CodeOK);
  EXPECT_EQ(letters.Message, "Add-on codes must be either 2 or 5 digits");
}

TEST(ppBarCodeModules, ElementWidthsFollowTheResolution) {
  // 0.0133 inch at 300 dpi: narrow 3.99 -> 4 columns; wide x 2.5 = 9.975 -> 10.
  TppBarCodeSymbol s = Symbol(T::bcInt2of5, "00");
  s.BarWidth = 0.0133f;
  s.WideBarRatio = 2.5f;
  // The start pattern is a narrow bar and space, twice, so it shows the narrow width of four
  // columns.
  const std::string start = "1111000011110000";
  EXPECT_EQ(ppEncodeModules(s, 300).substr(0, start.size()), start);
  EXPECT_EQ(ppModuleWidth(0.025f, 100), 2);  // 2.5 rounds to even
  EXPECT_EQ(ppModuleWidth(0.035f, 100), 4);  // 3.5 rounds to even
  // POSTNET pitch: a 2-pixel bar and round(2 x 1.375) = 3 pixels of gap.
  TppBarCodeSymbol postnet = Symbol(T::bcPostnet, "1");
  postnet.BarWidth = 0.02f;
  // 2 marks a tall bar and 1 a short one: the tall frame bar comes first, then the first short bar
  // of the digit.
  EXPECT_EQ(ppEncodeModules(postnet, 100).substr(0, 10), "2200011000");
}

TEST(ppBarCodeModules, LongSymbolsAreNotCut) {
  TppBarCodeSymbol s = Symbol(T::bcCode128, std::string(400, '7'));
  const std::string modules = ppEncodeModules(s, 600);
  EXPECT_TRUE(s.CodeOK);
  // Set C packs two digits into a character, so 400 digits take 200. With the start and the
  // checksum that is 202 characters of 11 modules, plus 13 for the stop, at six columns a module:
  // 13410.
  EXPECT_EQ(modules.size(), (11u * (1 + 200 + 1) + 13u) * 6);
}

TEST(ppBarCodeModules, EmptyOrBadDataGivesNoBars) {
  TppBarCodeSymbol blank = Symbol(T::bcCode39, " \t ");
  EXPECT_EQ(Modules(blank), "");
  TppBarCodeSymbol refused = Symbol(T::bcCode39, "ABC");
  // A symbol already marked as bad is not encoded, even though its data is valid.
  refused.CodeOK = false;
  EXPECT_EQ(Modules(refused), "");
  TppBarCodeSymbol fim = Symbol(T::bcFIM, "D");
  EXPECT_EQ(Modules(fim), "");
  // An unknown FIM letter draws nothing but is not reported as an error.
  EXPECT_TRUE(fim.CodeOK);
}

TEST(ppCode128, AutomaticCodeSets) {
  const std::string A{c128::StartA}, B{c128::StartB}, C{c128::StartC}, toC{c128::CodeC}, toB{c128::CodeB},
      shift{c128::Shift}, fnc1{c128::FNC1};
  // The 32 control codes of set A are written as characters 211 to 242, that is 211 plus the code.
  const std::string ctrl{char(211 + 9)};  // a tab in set A
  // The table shows when a change of set pays. In "AB12CD" a switch to C and back would take three
  // characters for two digits, so set A goes on. A single control character between small letters
  // gets a SHIFT, while one at the start selects set A and is followed by a change to B.
  struct Case {
    std::string Data, Expected;
  } cases[] = {
      {"123456", C + "123456"},
      {"AB12", A + "AB" + toC + "12"},
      {"AB12CD", A + "AB12CD"},
      {"Aa", B + "Aa"},
      {ctrl + "a", A + ctrl + toB + "a"},
      {"a" + ctrl + "b", B + "a" + shift + ctrl + "b"},
      {"1234ab", C + "1234" + toB + "ab"},
      {fnc1 + "0102", A + fnc1 + toC + "0102"},
      {"12" + fnc1 + "34", C + "12" + std::string{c128::CodeA} + fnc1 + toC + "34"},
      {C + "12" + std::string{c128::CodeB} + "ab", C + "12" + toB + "ab"},  // control characters are made anew
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ppAutoEncodeCode128(c.Data), c.Expected) << c.Data;
    // Encoding a finished control string must return the same string, because Data may already
    // hold one.
    EXPECT_EQ(ppAutoEncodeCode128(ppAutoEncodeCode128(c.Data)), c.Expected) << c.Data;
    // The control string is one the manual encoder accepts.
    TppBarCodeSymbol s = Symbol(T::bcCode128, c.Data);
    EXPECT_NE(Modules(s), "") << c.Data << ": " << s.Message;
  }
}

TEST(ppCode128, ManualErrorsLeaveBadData) {
  const std::string A{c128::StartA}, B{c128::StartB}, C{c128::StartC};
  struct Case {
    std::string Data, Message;
  } cases[] = {
      {"1234", "Code 128 must begin with a start code (#208, #209 or #210)"},
      {B + "ab" + A, "A start code can only be placed at the beginning of the symbol"},
      {A + "ab", "Only Code B can contain the character a"},
      {B + char(215), "Only Code A can contain characters #211 through #242"},
      {C + "123", "The Code C portion must contain an even number of digits"},
      {C + "1A", "The Code C portion must be numeric"},
      {C + "12" + c128::FNC3, "Code C does not utilize characters #201 through #204"},
      {A + c128::Shift + c128::Shift + "a", "You cannot have two shift codes in a row"},
  };
  for (const Case& c : cases) {
    TppBarCodeSymbol s = Symbol(T::bcCode128, c.Data);
    // With automatic encoding left on, data such as "1234" would be given a start code and no
    // error would arise.
    s.AutoEncode = false;
    EXPECT_EQ(Modules(s), "") << c.Data;
    EXPECT_FALSE(s.CodeOK) << c.Data;
    EXPECT_EQ(s.Message, c.Message);
  }
}

TEST(ppCode128, ShiftAndChecksum) {
  // Start A, "A", SHIFT, "a", "B": checksum 103 + 33x1 + 98x2 + 65x3 + 34x4 = 663, 663 mod 103 = 45.
  TppBarCodeSymbol shifted = Symbol(T::bcCode128, std::string{c128::StartA} + "A" + c128::Shift + "aB");
  shifted.AutoEncode = false;
  const std::string modules = Modules(shifted);
  ASSERT_TRUE(shifted.CodeOK) << shifted.Message;
  // The last 24 columns are the checksum of 11 and the stop pattern of 13, so this takes the
  // checksum alone.
  EXPECT_EQ(modules.substr(modules.size() - 24, 11), "10111011000");  // value 45
}

// Bars written to a picture are read back by zbarimg as the data with its check digit.
TEST(ppBarCodeModules, ZbarReadsTheSymbols) {
  if (!HaveTool("zbarimg")) GTEST_SKIP() << "zbarimg is not installed";
  struct Case {
    T Type;
    std::string Data, Read;
  } cases[] = {
      {T::bcUPC_A, "01234567890", "UPC-A:012345678905"},
      {T::bcUPC_E, "012345", "UPC-E:00123457"},
      {T::bcEAN_13, "400638133393", "EAN-13:4006381333931"},
      {T::bcEAN_8, "9638507", "EAN-8:96385074"},
      {T::bcInt2of5, "012345678", "I2/5:0123456784"},
      {T::bcCode39, "CODE 39", "CODE-39:CODE 39"},
      {T::bcCodabar, "A40156B", "Codabar:A40156B"},
      {T::bcCode128, "Code 128 / 1234567890", "CODE-128:Code 128 / 1234567890"},
  };
  // The process id in the name keeps test runs at the same time from writing to one file. The
  // cases reuse it in turn, and it is removed after the last.
  const auto file = std::filesystem::temp_directory_path() / ("bars" + std::to_string(getpid()) + ".pbm");
  for (const Case& c : cases) {
    TppBarCodeSymbol s = Symbol(c.Type, c.Data);
    barcode_test::WritePbm(file, ppEncodeModules(s, 200), 60);
    // The reader reports the completed number: UPC-E shows the number system 0 and the check digit
    // 7 around 012345. Its output ends in a line feed.
    EXPECT_EQ(barcode_test::ZbarRead(file), c.Read + "\n") << c.Data;
  }
  std::filesystem::remove(file);
}

}  // namespace
