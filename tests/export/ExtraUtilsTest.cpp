/*
 * Pins down the small helpers that the export writers share: unit conversion, byte order, number
 * recognition, colour formats, file names and link targets. Most checks are single calls with an
 * exact result, chosen at the edge where rounding, an empty input or a separator would change it.
 * Number and PDF checks depend on the process-wide format settings, so they set the separators for
 * their own scope.
 */
#include <gtest/gtest.h>

#include "export/ExtraUtils.h"
#include "platform/core/FormatSettings.h"

namespace {

// Switches the process's separators for one test.
class SeparatorsScope {
public:
  // The old settings are copied before the body changes them, so the destructor can put the whole
  // record back, also when a test leaves early.
  SeparatorsScope(char aDecimal, char aThousand) : FSaved(FormatSettings()) {
    FormatSettings().DecimalSeparator = aDecimal;
    FormatSettings().ThousandSeparator = aThousand;
  }
  ~SeparatorsScope() { FormatSettings() = FSaved; }

private:
  TFormatSettings FSaved;
};

}  // namespace

TEST(ExtraUtils, ConversionsTruncateAndRoundWhereTheyShould) {
  EXPECT_EQ(MicronsToTwips(25400), 1440);
  // 25399 microns are 1439.94 twips, and the fraction is dropped rather than rounded.
  EXPECT_EQ(MicronsToTwips(25399), 1439);
  EXPECT_EQ(MicronsToPointsRounded(25400), 72);
  EXPECT_NEAR(static_cast<double>(MicronsToPointsExact(25400)), 72.0, 1e-3);
  EXPECT_EQ(MicronsToPixels(25400, 96), 96);
  EXPECT_EQ(MicronsToPixels(25400, 300), 300);
  EXPECT_EQ(MicronsToPixels(215900, 96), 816);
  EXPECT_EQ(InchesToMicrons(8.5f), 215900);
  EXPECT_EQ(InchesToMicrons(0.25f), 6350);
  EXPECT_EQ(ScreenPixelsToMicrons(96), 25400);
  // One pixel is 264.58 microns, so this direction rounds to nearest, unlike TwipsToPixels below,
  // where 1439 / 15 = 95.93 gives 95.
  EXPECT_EQ(ScreenPixelsToMicrons(1), 265);
  EXPECT_EQ(PixelsToTwips(96), 1440);
  EXPECT_EQ(TwipsToPixels(1439), 95);
  // The result fits the smaller of 1/2 and 3/4; taking the smaller of 1/3 and 2/4 would give a
  // third.
  EXPECT_FLOAT_EQ(MinRatio(1, 3, 2, 4), 0.5f);
}

TEST(ExtraUtils, ByteStringsAreLittleEndian) {
  EXPECT_EQ(Word2(0x1234), std::string("\x34\x12"));
  // Only the low 16 bits are kept. The expected string needs its length, since a zero byte would
  // end it early.
  EXPECT_EQ(Word2(0x10001), std::string("\x01\x00", 2));
  EXPECT_EQ(Double8(1.0), std::string("\0\0\0\0\0\0\xF0\x3F", 8));
}

TEST(ExtraUtils, NumbersFollowTheLocaleSeparators) {
  {
    SeparatorsScope comma(',', '.');
    EXPECT_TRUE(IsNumber("1.234,5", ""));
    // A second decimal separator makes the text no number, while the thousand separator above is
    // accepted.
    EXPECT_FALSE(IsNumber("1,2,3", ""));
  }
  SeparatorsScope dot('.', ',');
  EXPECT_FALSE(IsNumber("12a", ""));
  // The second argument lists extra characters that may appear in a number.
  EXPECT_TRUE(IsNumber("12a", "a"));
  // Empty text and a lone minus pass as numbers, so a caller that needs digits has to check for
  // them itself.
  EXPECT_TRUE(IsNumber("", ""));
  EXPECT_TRUE(IsNumber("-", ""));
  EXPECT_TRUE(IsNumber("-.5", ""));
  // Parentheses mean a negative amount, as in bookkeeping; thousand separators are skipped, and
  // text without a number gives 0.
  EXPECT_DOUBLE_EQ(ParseNumber("(1,234.50)"), -1234.5);
  EXPECT_DOUBLE_EQ(ParseNumber("$12"), 12);
  EXPECT_DOUBLE_EQ(ParseNumber("abc"), 0);
  // Digits turn into zeros while the currency sign and separators stay. A text without separators,
  // or without digits, gives a single 0.
  EXPECT_EQ(NumberMask("$1,234.50", "$"), "$0,000.00");
  EXPECT_EQ(NumberMask("000", ""), "0");
  EXPECT_EQ(NumberMask("abc", ""), "0");
}

TEST(ExtraUtils, ColoursAndPdfNumbers) {
  EXPECT_EQ(ColorToHTML(clRed), "#FF0000");
  EXPECT_EQ(ColorToHTML(RGB(1, 0xAB, 0x10)), "#01AB10");
  EXPECT_EQ(ColorToDigits(RGB(1, 20, 255)), "001020255");
  EXPECT_EQ(ColorToPairs(RGB(1, 20, 255)), "001 001 020 020 255 255");
  // A decimal comma is active here, yet PDF numbers must keep the point, or the file's syntax
  // would break.
  SeparatorsScope comma(',', '.');
  EXPECT_EQ(ColorToPDFRGB(clWhite), "1.000 1.000 1.000");
  EXPECT_EQ(FloatToPDF(2.5), "2.5");
  EXPECT_EQ(FloatToPDF(3), "3.0");
  EXPECT_EQ(FloatToPDF(0.123456), "0.1235");
}

TEST(ExtraUtils, TextAndFileNames) {
  EXPECT_EQ(ReplaceEvery("a\r\nb\r\n", "\r\n", " "), "a b ");
  // Works from the left and does not look again at replaced text: the first two letters become b
  // and the last a stays.
  EXPECT_EQ(ReplaceEvery("aaa", "aa", "b"), "ba");
  EXPECT_EQ(ReplaceEvery("abc", "", "x"), "abc");
  EXPECT_EQ(NumberedFileName("/out/x.bmp", 3, true), "/out/x0003.bmp");
  EXPECT_EQ(NumberedFileName("/out/x.bmp", 3, false), "x0003.bmp");
  // Four digits are a minimum, so larger numbers widen the name instead of being cut.
  EXPECT_EQ(NumberedFileName("/out/x", 12345, true), "/out/x12345");
  // The dot belongs to the folder, so it is not taken for the start of an extension.
  EXPECT_EQ(NumberedFileName("/o.d/x", 1, true), "/o.d/x0001");
  // A Big5 bill number whose trail bytes are 0x5C and 0x40-0x7E stays whole.
  EXPECT_EQ(NumberedFileName("/pool/\xB3\x5C\xA4\x40.bmp", 1, true), "/pool/\xB3\x5C\xA4\x40" "0001.bmp");

  std::string target = "kept";
  StripPrefix("Ftp://host", "http://", target);
  // When the prefix does not match, the target is left as it was and not cleared.
  EXPECT_EQ(target, "kept");
  EXPECT_TRUE(GetLinkTarget("HTTP://example.org/a", target));
  EXPECT_EQ(target, "example.org/a");
  EXPECT_TRUE(GetLinkTarget("mailto:me@x", target));
  EXPECT_EQ(target, "me@x");
  EXPECT_FALSE(GetLinkTarget("plain text", target));
  // A prefix with nothing behind it is not a link.
  EXPECT_FALSE(GetLinkTarget("http://", target));

  TStringList list;
  list.Add("Abc");
  list.Add("abc");
  // A search that ignores case would already stop at "Abc" and answer 0.
  EXPECT_EQ(IndexOfExact(list, "abc"), 1);
  EXPECT_EQ(IndexOfExact(list, "ABC"), -1);
}

// The text is built with an explicit length of 7 because it contains a zero byte, and the E stands
// in its own literal so that it is not read as part of the hex escape.
TEST(ExtraUtils, PrinterTextKeepsTheDoubleByteCodePageByteForByte) {
  // Code page 950 is its own OEM code page: Big5 with trail bytes 0x5C and 0x40, a zero byte and control codes pass.
  const std::string text("\xA5\x5C\xA4\x40\0\x1B" "E", 7);
  EXPECT_EQ(ToOEM(text), text);
}
