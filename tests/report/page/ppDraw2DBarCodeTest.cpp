/*
 * Checks the PDF417 and MaxiCode encoders at two levels. Some tests compare codewords, limits and
 * error correction with known values; others draw a TppDraw2DBarCode into a bitmap, save it to a
 * file and have the external ZXingReader read it back, and are skipped where that tool is not
 * installed. Setters encode at once and throw E2DBarcodeError on data that does not fit, keeping
 * the previous value, whereas the draw command turns such an error into a message and an empty
 * size. A last test feeds both encoders pseudo-random data full of escapes.
 */
#include "report/page/ppDraw2DBarCode.h"

#include <gtest/gtest.h>

#include "platform/core/Exceptions.h"
#include "platform/graphics/Bitmap.h"
#include "tests/support/BarCodeReaders.h"
#include "tests/support/ExternalTools.h"
#include "report/page/ppStMaxiCodeBarcode.h"

namespace {

using L = TStPDF417ECCLevels;
using barcode_test::TempFile;

// Works on a copy, so the sizes and message that CalcSize sets do not reach the caller's command.
// Sizes are in microns: a symbol 25400 wide at 96 dpi gives 96 pixels plus 4 spare ones for
// rounding. The spare pixels also keep the bitmap from having no width when the data is refused
// and the width is 0.
std::unique_ptr<TBitmap> Draw(const TppDraw2DBarCode& aCommand, int32_t aDpi) {
  TppDraw2DBarCode command;
  command.Assign(&aCommand);
  command.CalcSize();
  const auto w = static_cast<int32_t>(command.GetWidth() / 25400.0 * aDpi) + 4;
  const auto h = static_cast<int32_t>(command.GetHeight() / 25400.0 * aDpi) + 4;
  auto bitmap = std::make_unique<TBitmap>(w, h);
  bitmap->SetPixelsPerInch(aDpi, aDpi);
  bitmap->Canvas().Brush().SetColor(0xFFFFFF);
  bitmap->Canvas().FillRect(TRect{0, 0, w, h});
  command.PaintTo(bitmap->Canvas(), TPoint{0, 0}, TPoint{aDpi, aDpi});
  return bitmap;
}

}  // namespace

// "ABC" is two text codewords without a latch; level 2 and 3 x 5 with four pads.
TEST(TppStPDF417Barcode, CompactsByTheBlockRules) {
  TppStPDF417Barcode abc;
  abc.SetCode("ABC");
  const std::vector<uint16_t> cw = abc.Codewords();
  EXPECT_EQ(abc.Level(), 2);
  EXPECT_EQ(abc.Columns(), 3);
  EXPECT_EQ(abc.Rows(), 5);
  ASSERT_EQ(cw.size(), 15u);
  // The first codeword is the length and counts itself: 1 + 2 data + 4 pads = 7. Level 2 adds 8
  // check codewords, which fills 3 x 5 = 15. Letters go in pairs as 30 * first + second: A and B
  // give 0 * 30 + 1 = 1, and C with the filler 29 gives 2 * 30 + 29 = 89.
  EXPECT_EQ(std::vector<uint16_t>(cw.begin(), cw.begin() + 7), (std::vector<uint16_t>{7, 1, 89, 900, 900, 900, 900}));
  struct Case {
    std::string Code;
    std::vector<uint16_t> Body;
  };
  // Body holds the codewords that follow the length, without pads or check codewords. In the
  // abcdef case the switch to lower case, 27, shares a codeword with the first letter: 27 * 30 + 0
  // = 810. In the last case the value is stored relative to 810900: 811799 - 810900 = 899.
  const Case cases[] = {
      {"A", {901, 65}},                                // the last character is never examined
      {"\x80\x81", {901, 128, 901, 129}},
      {R"(\x80\x81)", {901, 128, 901, 129}},
      {R"(\065)", {901, 65}},  // the escape is the one character A, read as "A" is
      {"123456789012345", {902}},                      // fifteen digits are a numeric block
      {R"(abcdef\C900x)", {27 * 30 + 0, 1 * 30 + 2, 3 * 30 + 4, 5 * 30 + 29, 900, 23 * 30 + 29}},  // a raw codeword
      {R"(\G000003AB)", {927, 3, 1}},
      {R"(\G811799A)", {925, 899}},
  };
  for (const Case& c : cases) {
    TppStPDF417Barcode pdf;
    pdf.SetCode(c.Code);
    const std::vector<uint16_t> got = pdf.Codewords();
    // Checked first, so that the range built below cannot run past the end.
    ASSERT_GT(got.size(), c.Body.size()) << c.Code;
    EXPECT_EQ(std::vector<uint16_t>(got.begin() + 1, got.begin() + 1 + static_cast<long>(c.Body.size())), c.Body)
        << c.Code;
  }
  TppStPDF417Barcode digits;
  digits.SetCode("12345678901234");
  EXPECT_NE(digits.Codewords()[1], 902);  // fourteen are text
  TppStPDF417Barcode gli;
  // One above the highest value accepted in the table: 811800 - 810900 would be 900, beyond the
  // data codewords.
  EXPECT_THROW(gli.SetCode("\\G811800"), E2DBarcodeError);
}

// The generator's low coefficients are the standard's table (k = 2: 27, 917;
// k = 4: 522, 568, 723, 809): the remainder of a message of one codeword 1 gives the
// generator's coefficients back, highest degree first.
TEST(TppStPDF417Barcode, ErrorCorrectionMatchesTheStandardsTable) {
  // The second argument is the number of check codewords, not the level. For two, (x - 3)(x - 9) =
  // x² - 12x + 27, and -12 modulo 929 is 917.
  EXPECT_EQ(ppPDF417ErrorCorrection({1}, 2), (std::vector<uint16_t>{917, 27}));
  EXPECT_EQ(ppPDF417ErrorCorrection({1}, 4), (std::vector<uint16_t>{809, 723, 568, 522}));
}

// Each refused value is one step outside its range, such as 31 columns or 91 rows, and the value
// set before it must survive.
TEST(TppStPDF417Barcode, SettersRefuseBadValuesAndKeepTheOld) {
  TppStPDF417Barcode pdf;
  pdf.SetNumColumns(5);
  EXPECT_THROW(pdf.SetNumColumns(31), E2DBarcodeError);
  EXPECT_EQ(pdf.GetNumColumns(), 5);
  EXPECT_THROW(pdf.SetNumRows(91), E2DBarcodeError);
  EXPECT_THROW(pdf.SetQuietZone(-1), E2DBarcodeError);
  EXPECT_EQ(pdf.GetQuietZone(), 8);
  EXPECT_THROW(pdf.SetBarHeight(0), E2DBarcodeError);
  EXPECT_THROW(pdf.SetBarWidth(0), E2DBarcodeError);
  pdf.SetECCLevel(L::ecLevel0);
  pdf.SetNumColumns(1);
  pdf.SetNumRows(3);
  // One column by three rows leaves hardly any room for data, so 200 characters cannot fit however
  // they are compacted.
  EXPECT_THROW(pdf.SetCode(std::string(200, 'x')), E2DBarcodeError);
  EXPECT_EQ(pdf.GetCode(), "");
  const int32_t full = pdf.GetBarCodeWidth();
  pdf.SetTruncated(true);
  // A truncated symbol drops the right row indicator of 17 modules and shrinks the stop pattern
  // from 18 modules to 1, so 17 + 17 = 34 modules go.
  EXPECT_EQ(full - pdf.GetBarCodeWidth(), 34 * pdf.GetBarWidth());
}

TEST(TppStPDF417Barcode, TooMuchDataIsBadDataAndDrawsNothing) {
  TppDraw2DBarCode command;
  command.SetData(std::string(3000, '\x90'));
  auto bitmap = Draw(command, 96);
  EXPECT_EQ(command.GetMessage(), "");  // the copy drew; the original keeps no state
  TppDraw2DBarCode copy;
  copy.Assign(&command);
  copy.CalcSize();
  EXPECT_EQ(copy.GetMessage(), "Code too large for barcode");
  EXPECT_EQ(copy.GetWidth(), 0);
}

TEST(TppDraw2DBarCode, ZXingReadsPDF417) {
  if (!HaveTool("ZXingReader")) GTEST_SKIP() << "ZXingReader is not installed";
  struct Case {
    std::string Data;
    L Level;
    int32_t Columns, Rows, BarWidth;
    bool Truncated;
  };
  // Byte 0x5C is the backslash that also begins escapes. Here no escape letter follows it, so it
  // has to come back as data.
  const std::string big5 = "\xA4\xA4\xA4\xE5\xB3\\\xA5\x40";  // Big5 with trail bytes 0x5C and 0x40
  const Case cases[] = {
      {"ABC", L::ecAuto, 0, 0, 2, false},
      {"Hello, World! mixed CASE text; punct: @[]", L::ecLevel0, 0, 0, 2, false},
      {"1234567890123456789012345678901234567890123456789", L::ecLevel4, 4, 0, 2, false},
      {"bytes \x01\x02\x7F and text", L::ecLevel1, 0, 12, 3, false},
      {"Order 2026/12/27 #0042 total $1,234.50", L::ecLevel8, 6, 0, 2, false},
      {"truncated form", L::ecLevel3, 3, 0, 2, true},
      {"ab", L::ecLevel5, 0, 0, 1, false},
      {"level two", L::ecLevel2, 2, 0, 2, false},
      {"level six, numbers 12345678901234567890", L::ecLevel6, 0, 0, 2, false},
      {"level seven", L::ecLevel7, 0, 0, 2, false},
  };
  TempFile file;
  for (const Case& c : cases) {
    TppDraw2DBarCode command;
    command.SetData(c.Data);
    command.SetECCLevel(c.Level);
    command.SetNumColumns(c.Columns);
    command.SetNumRows(c.Rows);
    command.SetBarWidth(c.BarWidth);
    // Rows three modules high, in step with the bar width, keep the proportions the same for the
    // widths 1 to 3.
    command.SetBarHeight(3 * c.BarWidth);
    command.SetTruncated(c.Truncated);
    Draw(command, 96)->SaveToFile(file.Path());
    EXPECT_EQ(barcode_test::ZXingBytes(file.Path()), "PDF417:" + c.Data) << c.Data;
  }
  for (int32_t dpi : {96, 203, 300}) {
    TppDraw2DBarCode command;
    command.SetData(big5);
    Draw(command, dpi)->SaveToFile(file.Path());
    EXPECT_EQ(barcode_test::ZXingBytes(file.Path()), "PDF417:" + big5) << dpi;
  }
}

TEST(TppStMaxiCodeBarcode, EncodesModesAndPads) {
  TppStMaxiCodeBarcode maxi;
  EXPECT_EQ(maxi.Codewords()[0], 4);
  // Positions 10 to 19 hold the check codewords of the first message, so the loop starts after
  // them; it stops before those of the second, which begin at 20 + 84 = 104.
  for (std::size_t i = 20; i < 104; ++i) EXPECT_EQ(maxi.Codewords()[i], 33) << i;  // empty: all pads
  maxi.SetCode(R"(A\NSB)");
  EXPECT_EQ(maxi.Codewords()[1], 1);
  EXPECT_EQ(maxi.Codewords()[2], 31);  // the raw codeword, no lookup
  EXPECT_EQ(maxi.Codewords()[3], 2);
  maxi.SetMode(TStMaxiCodeMode::cmMode2);
  maxi.SetCarrierPostalCode("AB12");
  // Only the low four bits hold the mode, since the upper ones carry part of the postal code. The
  // postal code decides between modes 2 and 3, overriding the mode that was set: digits alone give
  // 2 below although 3 was asked for.
  EXPECT_EQ(maxi.Codewords()[0] & 15, 3);  // letters make mode 3
  maxi.SetMode(TStMaxiCodeMode::cmMode3);
  maxi.SetCarrierPostalCode("123456789");
  EXPECT_EQ(maxi.Codewords()[0] & 15, 2);
  EXPECT_THROW(maxi.SetCarrierPostalCode(""), E2DBarcodeError);
  EXPECT_EQ(maxi.GetCarrierPostalCode(), "123456789");

  TppStMaxiCodeBarcode five;
  five.SetMode(TStMaxiCodeMode::cmMode5);
  // Mode 5 spends more codewords on error correction, so it takes 68 characters where mode 4 takes
  // 84. Both limits are tried on either side.
  EXPECT_THROW(five.SetCode(std::string(69, 'A')), E2DBarcodeError);
  five.SetCode(std::string(68, 'A'));
  TppStMaxiCodeBarcode four;
  four.SetCode(std::string(84, 'A'));
  EXPECT_THROW(four.SetCode(std::string(85, 'A')), E2DBarcodeError);
  EXPECT_THROW(four.SetCode(std::string(3000, '\xE9')), E2DBarcodeError);
  EXPECT_EQ(four.GetCode(), std::string(84, 'A'));

  TppStMaxiCodeBarcode sizes;
  sizes.SetBarWidth(0);
  sizes.SetHorPixelsPerMM(0);
  // Zero sizes are accepted while automatic scaling is on. Turning it off is what refuses them,
  // and the switch then stays as it was.
  EXPECT_THROW(sizes.SetAutoScale(false), E2DBarcodeError);
  EXPECT_TRUE(sizes.GetAutoScale());
}

// The check codewords make the codeword polynomial vanish at the generator's roots.
TEST(TppStMaxiCodeBarcode, CheckCodewordsAreAReedSolomonCode) {
  const std::vector<uint8_t> data = {4, 1, 2, 3, 33, 33, 33, 33, 33, 33};
  std::vector<uint8_t> word = data;
  const std::vector<uint8_t> check = ppMaxiCodeErrorCorrection(data, 10);
  word.insert(word.end(), check.begin(), check.end());
  // Multiplies in the field of 64 elements by shifting and adding, reducing with 0x43 whenever bit
  // 6 appears: 32 times 2 becomes 64, and 64 ^ 0x43 = 3.
  auto mul = [](int a, int b) {
    int r = 0;
    for (; b; b >>= 1, a <<= 1) {
      if (a & 64) a ^= 0x43;
      if (b & 1) r ^= a;
    }
    return r;
  };
  int root = 1;
  for (int i = 1; i <= 10; ++i) {
    root = mul(root, 2);
    int value = 0;
    // Horner's scheme, first codeword as the highest power; addition in this field is exclusive
    // or. The roots tried are 2^1 to 2^10, one for each check codeword.
    for (uint8_t c : word) value = mul(value, root) ^ c;
    EXPECT_EQ(value, 0) << i;
  }
}

TEST(TppDraw2DBarCode, ZXingReadsMaxiCode) {
  if (!HaveTool("ZXingReader")) GTEST_SKIP() << "ZXingReader is not installed";
  using M = TStMaxiCodeMode;
  struct Case {
    M Mode;
    std::string Data, Read;
    int32_t Dpi;
  };
  const Case cases[] = {
      {M::cmMode4, "Hello MaxiCode 123", "Hello MaxiCode 123", 300},
      {M::cmMode4, "mixed Case, sets: \xE9t\xE9 \xC0 \xFF!", "mixed Case, sets: \xE9t\xE9 \xC0 \xFF!", 203},
      {M::cmMode5, "ENHANCED error correction", "ENHANCED error correction", 300},
      {M::cmMode4, "", "", 300},
  };
  TempFile file;
  for (const Case& c : cases) {
    TppDraw2DBarCode command;
    command.SetBarCodeType(Tpp2DBarCodeType::bcMaxicode);
    command.SetMode(c.Mode);
    command.SetData(c.Data);
    Draw(command, c.Dpi)->SaveToFile(file.Path());
    EXPECT_EQ(barcode_test::ZXingBytes(file.Path()), "MaxiCode:" + c.Read) << c.Data;
  }
  // "B1050" contains a letter, so the encoder moves to mode 3 although mode 2 is set for both.
  for (auto [postal, country] : {std::pair{"152382802", 840}, std::pair{"B1050", 56}}) {
    TppDraw2DBarCode command;
    command.SetBarCodeType(Tpp2DBarCodeType::bcMaxicode);
    command.SetMode(M::cmMode2);
    command.SetCarrierPostalCode(postal);
    command.SetCarrierCountryCode(country);
    command.SetCarrierServiceClass(1);
    command.SetData("Parcel");
    Draw(command, 300)->SaveToFile(file.Path());
    const std::string read = barcode_test::ZXingBytes(file.Path());
    // Looks for the parts only, because the text read also carries the country and service class.
    EXPECT_NE(read.find(postal), std::string::npos) << read;
    EXPECT_NE(read.find("Parcel"), std::string::npos) << read;
  }
}

// Data of every length up to 3,000 bytes, heavy in escapes, is encoded or
// refused as bad data; the sanitizer builds check the memory on the way.
TEST(TppSt2DBarcode, ArbitraryDataIsEncodedOrRefused) {
  uint32_t seed = 12345;
  // A constant seed makes each run repeat the same data. The upper bits are returned because the
  // low bits of such a generator repeat after short cycles, and unsigned overflow simply wraps.
  auto next = [&seed]() { return seed = seed * 1103515245u + 12345u, seed >> 16; };
  const std::string pieces[] = {"\\", "0", "9", "C", "G", "X", "E", "N", "S", "a", "Z", " ", "\xA4", "\x80", "\x1C"};
  // Lengths run 0, 97, 194 and so on to 2910. Each piece is a single byte, so the string reaches
  // the length exactly.
  for (int32_t length = 0; length <= 3000; length += 97) {
    std::string code;
    while (static_cast<int32_t>(code.size()) < length) code += pieces[next() % std::size(pieces)];
    for (int symbology = 0; symbology < 2; ++symbology) {
      try {
        if (symbology == 0) {
          TppStPDF417Barcode pdf;
          pdf.SetCode(code);
          // 928 codewords is the most a PDF417 symbol can hold, check codewords included.
          EXPECT_LE(pdf.Columns() * pdf.Rows(), 928);
        } else {
          TppStMaxiCodeBarcode maxi;
          maxi.SetCode(code);
        }
      } catch (const E2DBarcodeError& e) {
        EXPECT_TRUE(e.Message() == "Code too large for barcode" || e.Message() == "GLI value out of range")
            << e.Message();
      } catch (const EConvertError&) {  // a GLI escape whose digits are not digits
      }
    }
  }
}
