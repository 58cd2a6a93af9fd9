/*
 * Drives a spreadsheet writer and checks the bytes of the sheet it produces. A test calls Start(),
 * places items in thousandths of a millimetre, closes the page with Page() and takes the result
 * through Finish(), either whole against a hex fixture or cut by Cells() into (record code,
 * payload) pairs. Label() builds the expected pair for one text cell, so most expectations read as
 * row, column, format and text. The second fixture prints a page through the export device instead
 * and lets LibreOffice and Gnumeric read the saved file back.
 */
#include <gtest/gtest.h>

#include "export/ExtraDevice.h"
#include "export/ExtraUtils.h"
#include "export/XLSFormat.h"
#include "platform/core/CodePage.h"
#include "report/page/ppDrawCommands.h"
#include "tests/export/ExportFixtures.h"
#include "tests/export/SheetFiles.h"
#include "tests/support/TestData.h"

namespace {

class XLSWriter : public TWriterTest<TXLSFormat> {
protected:
  // Hides the base helper to add an alignment. The returned item can still be changed, and the
  // tests do so before Page().
  TReportTextItem* Text(const std::string& aText, int32_t aLeft, int32_t aTop, uint8_t aAlignment = 0) {
    TReportTextItem* item = TWriterTest::Text(aText, aLeft, aTop);
    item->Alignment = aAlignment;
    return item;
  }
  // The records between the dimensions and the window: rows, cells and pictures.
  std::vector<std::pair<uint16_t, std::string>> Cells() {
    // Each call runs Finish() again, so a test with several checks keeps the returned vector.
    std::vector<std::pair<uint16_t, std::string>> cells;
    bool inside = false;
    for (auto& record : SheetRecords(Finish())) {
      if (record.first == 0x003D) break;
      // The test comes before the flag is set, so the 0x0200 record that opens the range is itself
      // left out; the closing 0x003D record leaves the loop before it could be added.
      if (inside) cells.push_back(record);
      inside = inside || record.first == 0x0200;
    }
    return cells;
  }
  static std::pair<uint16_t, std::string> Label(int row, int column, int xf, const std::string& aText) {
    // The length word counts bytes, not characters: a Big5 text of one character has length 2.
    return {0x0204, Word2(row) + Word2(column) + Word2(xf) + Word2(aText.size()) + aText};
  }
};

}  // namespace

TEST_F(XLSWriter, WritesTheHandComputedSheetOfOneLabel) {
  Start();
  Text("A", 0, 0);
  Page();
  EXPECT_EQ(Finish(), HexFixture("export/label.xls.hex"));
}

TEST_F(XLSWriter, WritesTheHandComputedSheetOfNumbersFontsAndSkippedCells) {
  Start();
  Text("12,345.50", 0, 0, 2)->Font.SetStyle(TFontStyles{TFontStyle::fsBold});
  TReportTextItem* chinese = Text("\xA6\x6E", 20000, 0, 1);  // 好
  chinese->Font.SetName("\xB2\xD3\xA9\xFA\xC5\xE9");         // 細明體
  chinese->Font.SetSize(12);
  chinese->Font.SetColor(clRed);
  Text("", 0, 10000)->DataKind = 3;  // an integer field printed empty
  Text("A", 0, 20000, 1);
  Page();
  EXPECT_EQ(Finish(), HexFixture("export/cells.xls.hex"));
}

TEST_F(XLSWriter, TextsTakeColumnsByPositionAndNeverShareOne) {
  // Three different left positions give columns 0, 1 and 2. The text "d" has the left position of
  // "c" and so returns to column 2, one row down.
  Start();
  Text("a", 0, 0);
  Text("b", 5000, 0);
  Text("c", 40000, 0);
  Text("d", 40000, 5000);
  Page();
  EXPECT_EQ(Cells(), (std::vector<std::pair<uint16_t, std::string>>{Label(0, 0, 20, "a"), Label(0, 1, 20, "b"),
                                                                    Label(0, 2, 20, "c"), Label(1, 2, 20, "d")}));
}

TEST_F(XLSWriter, MemosStayLabelsAndKeepTheirLineFeeds) {
  Start();
  TReportTextItem* memo = Text("12", 0, 0);
  memo->IsMemo = true;
  // The text consists of digits only, yet as a memo it must come out as a label record and not as
  // a number.
  memo->WrappedText.Add("12");
  // The item's own text is empty, so the cell's content can only come from WrappedText. With two
  // lines each one ends in a line feed, the last included, while the single line above gets none.
  TReportTextItem* lines = Text("", 0, 10000);
  lines->IsMemo = true;
  lines->WrappedText.Add("first");
  lines->WrappedText.Add("\xB6\x4F");  // 費
  Page();
  const auto cells = Cells();
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_EQ(cells[0], Label(0, 0, 20, "12"));
  // Two wrapped lines set the cell's wrap flag: a format of its own.
  EXPECT_EQ(cells[1], Label(1, 0, 21, "first\n\xB6\x4F\n"));
}

TEST_F(XLSWriter, LongLabelsAreCutBeforeTheCharacterThatWouldPassTheLengthLimit) {
  Start();
  // One single byte and 200 double-byte characters make 401 bytes. The 255 bytes expected are the
  // "x" and 127 whole characters, so no lead byte is left without its trail byte.
  std::string text = "x";
  for (int i = 0; i < 200; ++i) text += "\xA4\x5C";  // 功, whose trail byte is a backslash
  Text(text, 0, 0);
  Page();
  const auto cells = Cells();
  ASSERT_EQ(cells.size(), 1u);
  EXPECT_EQ(cells[0], Label(0, 0, 20, text.substr(0, 255)));
}

TEST_F(XLSWriter, RowSizingGivesEachRowTheHeightOfItsTallestText) {
  // Set before Start(). With this option a row record precedes the label; the column test above,
  // which leaves it alone, gets labels only.
  writer.GlobalOptions.Excel->RowSizing = true;
  Start();
  // 25400 thousandths of a millimetre are one inch, which is 1440 twips or 0x05A0, stored low byte
  // first as A0 05 in the row record.
  Text("a", 0, 0)->Height = 25400;
  Page();
  const auto cells = Cells();
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_EQ(cells[0].first, 0x0208);
  EXPECT_EQ(cells[0].second, std::string("\0\0\0\0\x01\0\xA0\x05\0\0\0\0\x40\x01\xEF\0", 16));  // 1440 twips
}

TEST_F(XLSWriter, APictureIsEmbeddedAsABitmapAndTakesTheRowsItSpans) {
  Start();
  TBitmap picture(100, 50, TPixelFormat::pf24bit);
  picture.Canvas().Brush().SetColor(clBlue);
  picture.Canvas().FillRect(TRect{0, 0, 100, 50});
  // The expected anchor fits a top of 1000 and a left of 20000, the reverse of the order Text()
  // takes. With rows of about 4498 units the top lies 0.222 rows down, 227/1024 of row 0, and the
  // bottom at 14229 lies 3.163 rows down, 167/1024 of row 3.
  TReportImageItem* image = writer.AddImageItem(1000, 20000, 26458, 13229);
  image->Picture.SetGraphic(&picture);
  Text("below", 0, 30000);
  Page();
  const auto cells = Cells();
  // One object record, one image header, eight continuation records with the pixels and the label
  // of the text below.
  ASSERT_EQ(cells.size(), 11u);
  EXPECT_EQ(cells[0].first, 0x005D);
  ASSERT_EQ(cells[0].second.size(), 52u);
  // Columns 1 to 2, rows 0 to 3, offsets in 1/1024 of the cell.
  EXPECT_EQ(cells[0].second.substr(6, 20), Word2(1) + Word2(0x0615) + Word2(1) + Word2(185) + Word2(0) + Word2(227) +
                                               Word2(2) + Word2(761) + Word2(3) + Word2(167));
  // The length 15012 is 12 bytes of bitmap header plus 50 lines of 100 pixels at 3 bytes each.
  EXPECT_EQ(cells[1], (std::pair<uint16_t, std::string>{0x007F, Word2(9) + Word2(1) + Word2(15012) + Word2(0) +
                                                                    std::string("\x0C\0\0\0", 4) + Word2(100) +
                                                                    Word2(50) + Word2(1) + Word2(24)}));
  // Seven full records of 2068 bytes carry 14476 of the 15000 pixel bytes; the remaining 524 go
  // into the eighth.
  for (int i = 2; i < 9; ++i) EXPECT_EQ(cells[i].second.size(), 2068u) << i;
  EXPECT_EQ(cells[9].second.size(), 524u);
  EXPECT_EQ(cells[2].first, 0x003C);
  EXPECT_EQ(cells[2].second.substr(0, 3), std::string("\xFF\0\0", 3));  // blue, green, red
  // The image spans rows 0 to 3; its row ends there, so the text goes to row 4.
  EXPECT_EQ(cells[10], Label(4, 0, 20, "below"));
}

namespace {

// A bill page through the "ExcelFile" device, read back by real spreadsheet programs.
class ExcelFile : public TExportDevicesTest {
protected:
  // Lays out two rows of two texts. Only "1234.5" is given a numeric data type.
  void Print() {
    TppPage& page = feeder.AddPage(148000, 210000);
    AddText(page, "\xB1\xC4\xC1\xCA\xB3\xE6", 5000, 5000, 40000);  // 採購單
    TppDrawText* total = AddText(page, "1234.5", 60000, 5000, 30000, 2);
    total->SetDataType(TppDataType::dtDouble);
    AddText(page, "\xA5\x5C\xAF\xE0", 5000, 15000, 40000);  // 功能, trail byte 0x5C
    AddText(page, "42", 60000, 15000, 30000);
    PrintTo("ExcelFile", publisher, PathOf("bill.xls"));
  }
  // Declared before the feeder, which is constructed from it; members are built in this order and
  // destroyed in reverse.
  TppPublisher publisher;
  TPageFeeder feeder{publisher};
};

}  // namespace

TEST_F(ExcelFile, SpreadsheetProgramsReadTheCellsAsTheReportHasThem) {
  Print();
  ASSERT_TRUE(std::filesystem::exists(PathOf("bill.xls")));
  const std::string big5 = "\xB1\xC4\xC1\xCA\xB3\xE6,,,1234.5\n\xA5\x5C\xAF\xE0,,,42\n";
  // GTEST_SKIP leaves the test at once, so without soffice the second reader is not tried either.
  if (!HaveTool("soffice")) GTEST_SKIP() << "soffice (libreoffice-calc-nogui) not found";
  EXPECT_EQ(SofficeCsv(PathOf("bill.xls"), Folder),
            ToUTF8("\"\xB1\xC4\xC1\xCA\xB3\xE6\",,,1234.5\n\"\xA5\x5C\xAF\xE0\",,,42\n"));
  if (!HaveTool("ssconvert")) GTEST_SKIP() << "ssconvert (gnumeric) not found";
  // This reader takes the labels of a 4.0 sheet as Western whatever code page the
  // sheet declares; every byte of every cell must still arrive in place.
  EXPECT_EQ(SsconvertCsv(PathOf("bill.xls"), Folder), ConvertCodePage(big5, CP_LATIN1, CP_UTF8));
}

TEST_F(XLSWriter, RichTextIsOneLabelOfItsPlainTextInTheFixedCellFormat) {
  Start();
  Text("a", 0, 0);
  // Each line break becomes one space, the lone carriage return inside "second" disappears, and so
  // does the marker "$\xB6" at the end of its line. The last character shows that a \xB6 that
  // begins a real double-byte character is kept.
  RichText("{\\rtf1 x}", "first\r\nsec\rond$\xB6\r\nend \xB6\x4F", 5000, 0);  // a marker; 費
  Page();
  EXPECT_EQ(Cells(), (std::vector<std::pair<uint16_t, std::string>>{
                         Label(0, 0, 20, "a"), Label(0, 1, 15, "first second end \xB6\x4F")}));
}
