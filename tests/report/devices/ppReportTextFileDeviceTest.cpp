#include <gtest/gtest.h>

#include <string>

#include "report/devices/ppReportTextFileDevice.h"
#include "report/model/ppExceptions.h"
#include "report/page/ppDrawBarCode.h"
#include "tests/report/devices/FileDeviceFixture.h"
#include "tests/support/TestData.h"

namespace {

// Courier New 10 at 96 dpi: "0" is 8 x 15 pixels, a cell of 2117 x 3969
// microns; the default paper of the feeder is 30 x 8 cells.
constexpr int32_t cw = 2117;
constexpr int32_t ch = 3969;

// Big5 characters whose trail byte is the backslash, and one with a trail
// byte after the marker's "$".
const std::string kXu = "\xB3\x5C";
const std::string kGong = "\xA5\x5C";
const std::string kGai = "\xBB\x5C";
const std::string kFei = "\xB6\x4F";

TppDrawText* AddMemo(TppPage& aPage, int32_t aLeft, int32_t aTop, int32_t aWidth,
                     const std::vector<std::string>& aLines, const std::string& aFont, int aSize) {
  TppDrawText* memo = AddText(aPage, "ignored: the lines count", aLeft, aTop, aWidth, 0, aFont, aSize);
  memo->SetIsMemo(true);
  for (const std::string& line : aLines) memo->GetWrappedText()->Add(line);
  return memo;
}

class ppReportTextFileDevice : public TTempFolderTest {
protected:
  // Prints the pages to a file and gives its bytes.
  std::string Print() {
    device.SetFileName(PathOf("out.txt"));
    device.SetPublisher(&publisher);
    device.RequestPages();
    EXPECT_FALSE(device.GetBusy());
    return ReadFileBytes(PathOf("out.txt"));
  }

  TppPublisher publisher;
  TPageFeeder feeder{publisher};
  TppReportTextFileDevice device;
};

TEST_F(ppReportTextFileDevice, PlacesFieldsByAlignmentCutAndAutoSize) {
  TppPage& page = feeder.AddPage();
  AddText(page, "Left", 0, 0, 10 * cw);
  AddText(page, "ab", 12 * cw, 0, 4 * cw, 1);      // right: three blanks before
  AddText(page, "ab", 0, ch, 4 * cw, 2);           // centred in 5: one before, two after
  AddText(page, "x", 9 * cw, ch, 3 * cw, 2);       // centred in 4: one before, two after
  AddText(page, "ABCDEFGHIJ", 0, 2 * ch + 100, 3 * cw);  // cut to its field
  AddText(page, "KLMNOPQRST", 5 * cw, 2 * ch + 100, 3 * cw)->SetAutoSize(true);
  AddText(page, "Z", 0, 13000, 1000);              // narrower than a cell: one character
  AddText(page, "12345", 2 * cw, 13000, 4 * cw);
  AddText(page, "ab", 3 * cw, 13000, cw);          // later, further right: overwrites
  page.AddDrawCommand(new TppDrawLine());          // only texts are written
  // Arial 14 lines are 5556 microns apart: rows 5, 6, 7; the fourth falls off the paper.
  AddMemo(page, 2 * cw, 4 * ch, 20 * cw, {"memo one", "memo two$\xB6", "memo three", "memo four"}, "Arial", 14);

  EXPECT_EQ(Print(), ReadFileBytes(TestDataPath("textfile/fields.txt")));
  EXPECT_EQ(device.GetCharactersPerLine(), 30);
  EXPECT_EQ(device.GetLinesPerPage(), 8);
}

TEST_F(ppReportTextFileDevice, PagesFollowEachOtherAndTheFileEndsWithoutLineBreak) {
  TppPage& first = feeder.AddPage();
  AddText(first, "Page 1", 0, 0, 10 * cw);
  AddText(first, "top half", 4 * cw, 2 * ch, 10 * cw);
  TppPage& empty = feeder.AddPage();  // no text: no lines at all
  empty.AddDrawCommand(new TppDrawShape());
  auto* bar = new TppDrawBarCode();
  bar->SetData("12345678");
  empty.AddDrawCommand(bar);
  TppPage& last = feeder.AddPage();
  AddText(last, "Page 3", 0, 0, 10 * cw);
  AddText(last, "end", 10 * cw, 7 * ch, 9 * cw, 1);

  EXPECT_EQ(Print(), ReadFileBytes(TestDataPath("textfile/pages.txt")));
}

TEST_F(ppReportTextFileDevice, NeverSplitsBig5Characters) {
  TppPage& page = feeder.AddPage();
  // The first text sets the character grid: a Courier New one keeps it at 30 x 8.
  AddText(page, kXu + kGong + kGai, 0, 0, 6 * cw, 0, "Courier New");
  AddText(page, "X", 3 * cw, 0, 0, 0, "MingLiU");  // lands on the trail byte of the second character
  AddText(page, kXu + kGong + kGai, 0, ch, 4 * cw, 1, "MingLiU");  // five bytes: a blank for the half
  AddText(page, "|", 5 * cw, ch, 0, 0, "MingLiU");
  AddText(page, kXu + kGong + kGai, 0, 2 * ch, 6 * cw, 0, "MingLiU");
  AddText(page, "Q", cw, 2 * ch, cw, 0, "MingLiU");  // cuts into the first and second characters
  AddMemo(page, 0, 3 * ch, 10 * cw, {"$" + kFei, kXu + "$\xB6"}, "Courier New", 10);

  EXPECT_EQ(Print(), ReadFileBytes(TestDataPath("textfile/big5.txt")));
}

TEST_F(ppReportTextFileDevice, NegativePositionsSortFirstAndKeepThePage) {
  TppPage& page = feeder.AddPage();
  AddText(page, "second", 2 * cw, ch, 10 * cw);
  AddText(page, "first", 0, 0, 4 * cw);
  AddText(page, "inside", 10 * cw, -100, 10 * cw);  // still the first row
  AddText(page, "above", 0, -ch - 10, 10 * cw);     // above the paper: dropped
  AddText(page, "<", -3 * cw, ch, cw);              // left of the paper: put in front

  const std::string out = Print();
  EXPECT_EQ(out, "first     inside\r\n< second\r\n" "\r\n\r\n\r\n\r\n\r\n");
}

struct TFontCase {
  const char* Font;
  int Size;
  int Expected;
};

class ppReportTextFileDeviceGrid : public ppReportTextFileDevice, public ::testing::WithParamInterface<TFontCase> {};

TEST_P(ppReportTextFileDeviceGrid, ChoosesTheCellFontByTheFirstText) {
  TppPage& page = feeder.AddPage(215900, 279400);  // Letter
  AddText(page, "later", 0, ch, cw, 0, "Courier New", 12);
  AddText(page, "first", 0, 0, cw, 0, GetParam().Font, GetParam().Size);
  Print();

  EXPECT_EQ(device.GetFontSize(), GetParam().Expected);
  // Cells of 1852, 2117, 2646 microns wide and 3175, 3969, 4763 high.
  const int32_t width = GetParam().Expected == 8 ? 1852 : GetParam().Expected == 10 ? 2117 : 2646;
  const int32_t height = GetParam().Expected == 8 ? 3175 : GetParam().Expected == 10 ? 3969 : 4763;
  EXPECT_EQ(device.GetCharactersPerLine(), 215900 / width);
  EXPECT_EQ(device.GetLinesPerPage(), 279400 / height);
}

INSTANTIATE_TEST_SUITE_P(Fonts, ppReportTextFileDeviceGrid,
                         ::testing::Values(TFontCase{"Courier New", 10, 10}, TFontCase{"Courier New", 8, 8},
                                           TFontCase{"Arial", 10, 8}, TFontCase{"Times New Roman", 12, 10},
                                           TFontCase{"Courier New", 12, 12}, TFontCase{"Arial", 14, 12}));

TEST_F(ppReportTextFileDevice, WriteFailureRaisesStreamWriteError) {
  TppPage& page = feeder.AddPage();
  AddText(page, "text", 0, 0, 10 * cw);
  TShortStream stream;
  device.SetStream(&stream);
  device.SetPublisher(&publisher);
  try {
    device.RequestPages();
    FAIL() << "no error";
  } catch (const EWriteError& e) {
    EXPECT_STREQ(e.what(), "Stream write error");
  }
}

TEST_F(ppReportTextFileDevice, UncreatableFileRaisesPrintError) {
  feeder.AddPage();
  const std::string name = PathOf("missing/out.txt");
  device.SetFileName(name);
  device.SetPublisher(&publisher);
  try {
    device.RequestPages();
    FAIL() << "no error";
  } catch (const EPrintError& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to open file: " + name + ".");
  }
}

}  // namespace
