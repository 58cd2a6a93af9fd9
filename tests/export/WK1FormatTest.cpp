#include <gtest/gtest.h>

#include "export/ExtraDevice.h"
#include "export/WK1Format.h"
#include "platform/core/CodePage.h"
#include "report/page/ppDrawCommands.h"
#include "tests/export/ExportFixtures.h"
#include "tests/export/SheetFiles.h"

namespace {

template <class Format>
class SheetWriter : public TWriterTest<Format> {
protected:
  SheetWriter() { this->Start(); }
  TReportTextItem* Text(const std::string& aText, int32_t aLeft, int32_t aTop, uint8_t aDataKind = 0) {
    TReportTextItem* item = TWriterTest<Format>::Text(aText, aLeft, aTop);
    item->DataKind = aDataKind;
    return item;
  }
  std::string Extension() const { return this->writer.DefaultExtension() == "WK1" ? "wk1" : "wq1"; }
};

using Formats = ::testing::Types<TWK1Format, TWQ1Format>;
TYPED_TEST_SUITE(SheetWriter, Formats);

}  // namespace

TYPED_TEST(SheetWriter, WritesTheHandComputedCells) {
  this->Text("A", 0, 0);
  this->Text("1234.5", 20000, 0, 4);
  this->Text("42", 0, 10000, 3);
  TReportTextItem* memo = this->Text("", 0, 20000);
  memo->IsMemo = true;
  memo->WrappedText.Add("a");
  memo->WrappedText.Add("b");
  this->Page();
  EXPECT_EQ(this->Finish(), HexFixture("export/cells." + this->Extension() + ".hex"));
}

TYPED_TEST(SheetWriter, CutsLongLabelsWholeAndSkipsRowsWithoutTexts) {
  std::string text = "xx";
  for (int i = 0; i < 150; ++i) text += "\xA5\x5C";  // 功
  this->Text(text, 0, 0);
  TBitmap picture(4, 4, TPixelFormat::pf24bit);
  this->writer.AddImageItem(10000, 0, 5000, 5000)->Picture.SetGraphic(&picture);
  this->Text("\xFE", 20000, 10000)->Kind = ikCheckBox;
  this->Text("end", 0, 20000);
  this->Page();
  EXPECT_EQ(this->Finish(), HexFixture("export/long." + this->Extension() + ".hex"));
}

TYPED_TEST(SheetWriter, TextsOfOneColumnGoToConsecutiveColumns) {
  this->Text("a", 1000, 0);
  this->Text("b", 2000, 0);
  this->Text("c", 3000, 0, 3);
  this->Page();
  std::vector<int> columns;
  for (const auto& record : SheetRecords(this->Finish()))
    if (record.first == 0x000E || record.first == 0x000F)
      columns.push_back(static_cast<unsigned char>(record.second[1]));
  EXPECT_EQ(columns, (std::vector<int>{0, 1, 2}));
}

TYPED_TEST(SheetWriter, RichTextIsALabelOfItsPlainTextOnOneLine) {
  this->Text("a", 0, 0);
  this->RichText("{\\rtf1 x}", "first\r\nsec\rond$\xB6\r\nend", 5000, 0);
  this->Page();
  std::vector<std::pair<int, std::string>> labels;  // column, text after the apostrophe
  for (const auto& record : SheetRecords(this->Finish()))
    if (record.first == 0x000F) labels.emplace_back(static_cast<unsigned char>(record.second[1]), record.second.substr(6));
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_EQ(labels[1].first, 1);
  // Either format's label body: the text and a final zero, or its length and the text.
  EXPECT_TRUE(labels[1].second == std::string("first second end", 17) || labels[1].second == "\x10" "first second end")
      << labels[1].second;
}

namespace {

// A bill page through the "LotusFile" or "QuattroFile" device, read back by real spreadsheet programs.
class SheetFile : public TExportDevicesTest {
protected:
  std::string Print(const std::string& aDevice, const std::string& aName) {
    TppPublisher publisher;
    TPageFeeder feeder{publisher};
    TppPage& page = feeder.AddPage(148000, 210000);
    AddText(page, "Order", 5000, 5000, 40000);
    AddText(page, "1234.5", 60000, 5000, 30000, 2)->SetDataType(TppDataType::dtDouble);
    AddText(page, "\xA5\x5C\xAF\xE0", 5000, 15000, 40000);  // 功能
    AddText(page, "42", 60000, 15000, 30000)->SetDataType(TppDataType::dtInteger);
    PrintTo(aDevice, publisher, PathOf(aName));
    return PathOf(aName);
  }
};

// The floating-point format byte shows two decimals, which only a number cell takes.
// 功能 in the second row: neither format declares a code page, so the office suite
// is told Windows 950 (its encoding number 63) where it can be; elsewhere the
// readers take the labels as a DOS code page, and every byte must still arrive in place.
constexpr const char* kTotal = "\"Order\",,,1234.50\n";

}  // namespace

TEST_F(SheetFile, TheLotusSheetReadsBackInBothSpreadsheetPrograms) {
  const std::string file = Print("LotusFile", "bill.wk1");
  if (!HaveTool("soffice")) GTEST_SKIP() << "soffice (libreoffice-calc-nogui) not found";
  EXPECT_EQ(SofficeCsv(file, Folder, "Lotus:63"), std::string(kTotal) + "\"\xE5\x8A\x9F\xE8\x83\xBD\",,,42\n");
  if (!HaveTool("ssconvert")) GTEST_SKIP() << "ssconvert (gnumeric) not found";
  // Code page 850.
  EXPECT_EQ(SsconvertCsv(file, Folder), "Order,,,1234.5\n\xC3\x91\\\xC2\xBB\xC3\x93,,,42\n");
}

// Of the two programs only the office suite reads this format, and only as code page 437.
TEST_F(SheetFile, TheQuattroSheetReadsBack) {
  const std::string file = Print("QuattroFile", "bill.wq1");
  if (!HaveTool("soffice")) GTEST_SKIP() << "soffice (libreoffice-calc-nogui) not found";
  EXPECT_EQ(SofficeCsv(file, Folder), std::string(kTotal) + "\"\xC3\x91\\\xC2\xBB\xCE\xB1\",,,42\n");
}
