#include "report/page/ppDraw2DBarCode.h"

#include <gtest/gtest.h>

#include "platform/graphics/Bitmap.h"
#include "tests/support/BarCodeReaders.h"
#include "tests/support/ExternalTools.h"

namespace {

using L = TStPDF417ECCLevels;
using barcode_test::TempFile;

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

std::vector<uint16_t> Codewords(const std::string& aCode) {
  TppStPDF417Barcode pdf;
  pdf.SetCode(aCode);
  return pdf.Codewords();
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
  EXPECT_EQ(std::vector<uint16_t>(cw.begin(), cw.begin() + 7), (std::vector<uint16_t>{7, 1, 89, 900, 900, 900, 900}));
  struct Case {
    std::string Code;
    std::vector<uint16_t> Body;
  };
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
    ASSERT_GT(got.size(), c.Body.size()) << c.Code;
    EXPECT_EQ(std::vector<uint16_t>(got.begin() + 1, got.begin() + 1 + static_cast<long>(c.Body.size())), c.Body)
        << c.Code;
  }
  TppStPDF417Barcode digits;
  digits.SetCode("12345678901234");
  EXPECT_NE(digits.Codewords()[1], 902);  // fourteen are text
  TppStPDF417Barcode gli;
  EXPECT_THROW(gli.SetCode("\\G811800"), E2DBarcodeError);
}

// The generator's low coefficients are the standard's table (k = 2: 27, 917;
// k = 4: 522, 568, 723, 809): the remainder of a message of one codeword 1 gives the
// generator's coefficients back, highest degree first.
TEST(TppStPDF417Barcode, ErrorCorrectionMatchesTheStandardsTable) {
  EXPECT_EQ(ppPDF417ErrorCorrection({1}, 2), (std::vector<uint16_t>{917, 27}));
  EXPECT_EQ(ppPDF417ErrorCorrection({1}, 4), (std::vector<uint16_t>{809, 723, 568, 522}));
}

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
  EXPECT_THROW(pdf.SetCode(std::string(200, 'x')), E2DBarcodeError);
  EXPECT_EQ(pdf.GetCode(), "");
  const int32_t full = pdf.GetBarCodeWidth();
  pdf.SetTruncated(true);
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
  const std::string big5 = "\xA4\xA4\xA4\xE5\xB3\\\xA5\x40";  // Big5 with trail bytes 0x5C and 0x40
  const Case cases[] = {
      {"ABC", L::ecAuto, 0, 0, 2, false},
      {"Hello, World! mixed CASE text; punct: @[]", L::ecLevel0, 0, 0, 2, false},
      {"1234567890123456789012345678901234567890123456789", L::ecLevel4, 4, 0, 2, false},
      {"bytes \x01\x02\x7F and text", L::ecLevel1, 0, 12, 3, false},
      {"Order 2026/12/27 #0042 total $1,234.50", L::ecLevel8, 6, 0, 2, false},
      {"truncated form", L::ecLevel3, 3, 0, 2, true},
      {"ab", L::ecLevel5, 0, 0, 1, false},
  };
  TempFile file;
  for (const Case& c : cases) {
    TppDraw2DBarCode command;
    command.SetData(c.Data);
    command.SetECCLevel(c.Level);
    command.SetNumColumns(c.Columns);
    command.SetNumRows(c.Rows);
    command.SetBarWidth(c.BarWidth);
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
