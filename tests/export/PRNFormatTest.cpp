/*
 * Runs the dot-matrix writer over small pages and compares its bytes with a stored file, with that
 * file less some control codes, or with strings built by hand. Texts are placed in microns and the
 * writer turns them into rows and columns. Writer and stream are shared within a test, so an
 * option stays in force until it is set again and the stream is cleared between documents. The
 * last test goes through a publisher and a file device instead.
 */
#include <gtest/gtest.h>

#include "export/ExtraDevice.h"
#include "export/PRNFormat.h"
#include "report/page/ppDrawCommands.h"
#include "tests/export/ExportFixtures.h"
#include "tests/report/devices/FileDeviceFixture.h"
#include "tests/support/TestData.h"

namespace {

class PRNWriter : public TWriterTest<TPRNFormat> {
protected:
  TReportTextItem* Text(const std::string& aText, int32_t aLeft, int32_t aTop) {
    // This three-argument Text hides the base class's one, so the call has to be qualified to
    // reach it.
    return TWriterTest::Text(aText, aLeft, aTop, 30000);
  }
  // Two pages: a two-line memo, two texts in one cell, Big5 text, a long text
  // pushing its neighbour, a bold underlined text at 25.4 mm by 50.8 mm; then "p2".
  std::string WriteTwoPages() {
    Start();
    Text("Order", 25400, 50800)->Font.SetStyle(TFontStyles{TFontStyle::fsBold, TFontStyle::fsUnderline});
    Text("abcdefghijkl", 0, 38100);
    Text("Z", 12700, 38100);
    Text("\xA5\x5C\xAF\xE0", 5080, 25400);  // 功能
    Text("x", 0, 12700);
    Text("y", 0, 12700);
    TReportTextItem* memo = Text("a b", 0, 0);
    memo->IsMemo = true;
    memo->Height = 8467;
    memo->WrappedText.Add("a");
    memo->WrappedText.Add("b");
    Page();
    Text("p2", 0, 0);
    Page();
    return Finish();
  }
};

std::string Esc(char aCode) { return std::string{'\x1B', aCode}; }

std::string Without(std::string aText, const std::vector<std::string>& aParts) {
  // The search starts again from the front after each erase; an empty part would be found forever,
  // so parts must not be empty.
  for (const std::string& part : aParts)
    for (size_t at; (at = aText.find(part)) != std::string::npos;) aText.erase(at, part.size());
  return aText;
}

}  // namespace

TEST_F(PRNWriter, WritesTheHandComputedPages) {
  EXPECT_EQ(WriteTwoPages(), ReadFileBytes(TestDataPath("export/two-pages.prn")));
}

TEST_F(PRNWriter, PrinterTypeAndPaperDecideTheControlCodes) {
  const std::string epson = ReadFileBytes(TestDataPath("export/two-pages.prn"));
  writer.GlobalOptions.DotMatrix->PrinterType = TReportPrinterType::ptNone;
  // Adding '\0' as a char keeps the zero byte, where a string literal would add nothing.
  EXPECT_EQ(WriteTwoPages(), Without(epson, {Esc('@'), Esc('P'), Esc('2'), Esc('E'), Esc('F'), Esc('-') + '\x01',
                                             Esc('-') + '\0', "\x0C"}));

  stream.Clear();
  writer.GlobalOptions.DotMatrix->PrinterType = TReportPrinterType::ptEpson;
  writer.GlobalOptions.DotMatrix->ContinousPaper = true;
  EXPECT_EQ(WriteTwoPages(), Without(epson, {"\x0C"}));
}

TEST_F(PRNWriter, PitchesSetTheStartCodesAndTheGrid) {
  struct Case {
    TPRNCharSpacing chars;
    TPRNLineSpacing lines;
    std::string start;
    int perInch;  // lines, then columns, of the text at 25.4 mm by 25.4 mm
    int column;
  };
  const Case cases[] = {
      {TPRNCharSpacing::cs12CPI, TPRNLineSpacing::ls6LPI, Esc('@') + Esc('M') + Esc('2'), 6, 12},
      {TPRNCharSpacing::cs15CPI, TPRNLineSpacing::ls8LPI, Esc('@') + Esc('g') + Esc('0'), 8, 15},
      {TPRNCharSpacing::csCondensed, TPRNLineSpacing::ls6LPI, Esc('@') + '\x0F' + Esc('2'), 6, 17},
  };
  for (const Case& c : cases) {
    stream.Clear();
    writer.GlobalOptions.DotMatrix->CharsPerInch = c.chars;
    writer.GlobalOptions.DotMatrix->LinesPerInch = c.lines;
    Start();
    Text("t", 25400, 25400)->Height = 1000;
    Page();
    std::string expected = c.start;
    // One inch down at 6 lines an inch is six line ends; 12 spaces then put the text one inch in
    // at 12 columns.
    for (int i = 0; i < c.perInch; ++i) expected += "\r\n";
    EXPECT_EQ(StreamBytes(stream), expected + std::string(static_cast<size_t>(c.column), ' ') + "t\r\n") << c.start;
  }
}

using PrinterFile = TExportDevicesTest;

TEST_F(PrinterFile, TheDeviceWritesThePagesOfTheReport) {
  TppPublisher publisher;
  TPageFeeder feeder{publisher};
  AddText(feeder.AddPage(), "\xB1\xC4\xC1\xCA", 0, 0, 30000);  // 採購
  AddText(feeder.AddPage(), "2", 0, 0, 30000);
  PrintTo("PrinterFile", publisher, PathOf("bill.prn"));
  // The literal is split because "\x0C2" would be read as one escape. The form feed stands between
  // pages, not after the last.
  EXPECT_EQ(ReadFileBytes(PathOf("bill.prn")), Esc('@') + Esc('P') + Esc('2') + "\xB1\xC4\xC1\xCA\r\n\x0C" + "2\r\n");
}
