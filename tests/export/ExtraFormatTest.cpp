/*
 * Tests the steps between a report page and a format's output. A recording writer stands at the
 * end of the chain: tests add items to it, and EndPage filters and groups them into WriteItems
 * calls that can be compared. Measuring and drawing are checked through static functions of
 * TExtraFormat on single items. The device tests start one stage earlier, converting a page of
 * draw commands and looking at the items left in the device's writer.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "export/ExtraDevice.h"
#include "export/ExtraUtils.h"
#include "report/page/ppDrawCommands.h"
#include "tests/report/devices/FileDeviceFixture.h"

namespace {

// A writer that records what reaches WriteItems: one list of (kind, top) per call.
class TRecordingFormat : public TExtraFormat {
public:
  // Copies the values instead of keeping the pointers, because the writer's item list is empty
  // again after EndPage while Calls is read later.
  void WriteItems(const std::vector<TReportItem*>& aItems) override {
    std::vector<std::pair<int, int32_t>> call;
    for (const TReportItem* item : aItems) call.emplace_back(item->Kind, item->Top);
    Calls.push_back(call);
  }
  std::vector<std::vector<std::pair<int, int32_t>>> Calls;
};

// Opens the document before each test, so that a test can add items straight away. Box takes the
// top before the left, as AddShapeItem does.
class ExtraFormat : public ::testing::Test {
protected:
  void SetUp() override { writer.StartDocument(); }
  TReportShapeItem* Box(int32_t aTop, int32_t aLeft) { return writer.AddShapeItem(aTop, aLeft, 1000, 1000); }
  TRecordingFormat writer;
};

}  // namespace

TEST_F(ExtraFormat, RowGroupsAreMeasuredFromTheirFirstItem) {
  writer.RowGrouping = true;
  // Added from the bottom up, so the expected calls also show that the items are sorted by top
  // before grouping.
  Box(3000, 2000);
  Box(1500, 1000);
  Box(0, 0);
  writer.StartPage();
  writer.EndPage();
  // 3000 is within 2000 of 1500 but not of the group's first top, 0.
  EXPECT_EQ(writer.Calls, (std::vector<std::vector<std::pair<int, int32_t>>>{{{ikShape, 0}, {ikShape, 1500}},
                                                                              {{ikShape, 3000}}}));
  EXPECT_TRUE(writer.Items.empty());
  EXPECT_EQ(writer.PageCount, 1);

  // Pins the limit as inclusive: 2000 lies exactly 2000 from the first top and joins it, while
  // 4001 starts a second group. An exclusive limit would give three calls.
  writer.Calls.clear();
  Box(0, 0);
  Box(2000, 0);
  Box(4001, 0);
  writer.EndPage();
  EXPECT_EQ(writer.Calls.size(), 2u);
}

TEST_F(ExtraFormat, FilteringDropsEmptyInvisibleAndUnwantedItems) {
  Box(0, 0)->Width = 0;
  TReportShapeItem* invisible = Box(0, 0);
  invisible->Pen.SetStyle(TPenStyle::psClear);
  invisible->Brush.SetStyle(TBrushStyle::bsClear);
  // The counterpart of the item above: its brush is clear too but its pen is left alone, so it
  // still shows and is the one item kept.
  TReportShapeItem* frame = Box(0, 0);
  frame->Brush.SetStyle(TBrushStyle::bsClear);
  writer.AddImageItem(0, 0, 1000, 1000);
  writer.AddLineItem(0, 0, 1000, 1000)->Pen.SetStyle(TPenStyle::psClear);
  // Set after the items were added, so the filter has to act in EndPage. The image is dropped for
  // its type alone; the line fails on both its type and its clear pen.
  writer.ItemsToExport = TReportExportTypes{TReportExportType::reShape};
  writer.EndPage();
  // Dropped items still reach the writer, once, without row grouping.
  EXPECT_EQ(writer.Calls, (std::vector<std::vector<std::pair<int, int32_t>>>{
                              {{ikDropped, 0}, {ikDropped, 0}, {ikShape, 0}, {ikDropped, 0}, {ikDropped, 0}}}));
}

TEST_F(ExtraFormat, TextMeasuringPlacesTheTextStart) {
  TReportTextItem probe;
  probe.Font.SetName("Arial");
  probe.Font.SetSize(10);
  probe.Text = "Total amount due";
  TCanvas canvas;
  canvas.Font().Assign(&probe.Font);
  // Measured with the same font on a canvas, so the expected values follow the installed font
  // instead of fixed numbers.
  const int32_t w = ScreenPixelsToMicrons(canvas.TextWidth(probe.Text));

  // The offset runs from the box's left edge to the start of the text. Right alignment gives width
  // - w, so w - 10000 yields -10000 and w + 4000 yields 4000; centring the latter yields 2000.
  // With auto size the 4000 moves into the left edge, 10000 to 14000, and the offset becomes 0.
  struct Case {
    uint8_t alignment;
    bool autoSize;
    int32_t width;
    int32_t left, textOffset;
    bool fits;
  } cases[] = {
      {2, false, w - 10000, 10000, -10000, false},  // right aligned and too wide: starts left of the box
      {2, false, w + 4000, 10000, 4000, true},
      {1, false, w + 4000, 10000, (w + 4000) / 2 - w / 2, true},
      {0, false, w - 1, 10000, 0, false},
      {2, true, w + 4000, 14000, 0, true},  // auto size moves the box onto the text
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "alignment " << int(c.alignment) << " width " << c.width);
    TReportTextItem item;
    item.Font.Assign(&probe.Font);
    item.Text = probe.Text;
    item.Alignment = c.alignment;
    item.AutoSize = c.autoSize;
    item.Left = 10000;
    item.Width = c.width;
    item.Height = 4000;
    TExtraFormat::MeasureText(item);
    EXPECT_EQ(item.Left, c.left);
    EXPECT_EQ(item.TextOffset, c.textOffset);
    EXPECT_EQ(item.TextWidth, w);
    // MeasureText overwrites the flag: afterwards it tells whether the text fits its box, whatever
    // was asked for. A box one unit narrower than the text already gives false.
    EXPECT_EQ(item.AutoSize, c.fits);
  }
}

TEST_F(ExtraFormat, LinesShrinkToTheirBandAndDrawAsPixelRows) {
  TReportLineItem line;
  line.Top = 1000;
  line.Height = 10000;
  line.Position = lpkBottom;
  line.DoubleLine = true;
  line.Pen.SetWidth(2);
  TExtraFormat::MeasureLine(line);
  // A double line takes three equal bands: a stroke, a gap and a stroke. At the bottom position
  // the lower edge stays at 11000, so the top becomes 11000 - t.
  const int32_t t = (ScreenPixelsToMicrons(2) + 3) * 3;
  EXPECT_EQ(line.Height, t);
  EXPECT_EQ(line.Top, 1000 + 10000 - t);

  TBitmap bitmap(10, 10, TPixelFormat::pf24bit);
  FillWhite(bitmap);
  TExtraFormat::DrawLine(bitmap.Canvas(), line, TRect{0, 0, 10, 10});
  std::string rows;
  // Samples one column from top to bottom. Two strokes of 2 pixels with a gap of 2 make 6 rows,
  // which against the bottom of a 10-pixel box leaves rows 0 to 3 white.
  for (int y = 0; y < 10; ++y) rows += ColorToRGB(bitmap.Canvas().GetPixel(5, y)) == clBlack ? 'x' : '.';
  EXPECT_EQ(rows, "....xx..xx");
}

TEST_F(ExtraFormat, ARepeatedPictureIsOneSideFile) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "extraformat_images";
  std::filesystem::create_directories(folder);
  writer.FileName = (folder / "report.htm").string();
  TBitmap red(8, 8, TPixelFormat::pf24bit), blue(8, 8, TPixelFormat::pf24bit);
  red.Canvas().Brush().SetColor(clRed);
  red.Canvas().FillRect(TRect{0, 0, 8, 8});
  blue.Canvas().Brush().SetColor(clBlue);
  blue.Canvas().FillRect(TRect{0, 0, 8, 8});
  // Pictures are matched by content: red returns to its first name even though blue was saved in
  // between. The last call passes a different flag and must still get blue's existing file, so
  // four calls count two images.
  EXPECT_EQ(writer.SaveImageFile(red, true), "report0000.JPG");
  EXPECT_EQ(writer.SaveImageFile(blue, true), "report0001.JPG");
  EXPECT_EQ(writer.SaveImageFile(red, true), "report0000.JPG");
  EXPECT_EQ(writer.SaveImageFile(blue, false), "report0001.JPG");
  EXPECT_EQ(writer.ImageCount, 2);
  EXPECT_TRUE(std::filesystem::exists(folder / "report0001.JPG"));
  std::filesystem::remove_all(folder);
}

TEST(ExtraDeviceConversion, DrawCommandsBecomeItems) {
  TGraphicDevice device;
  TppPage page;
  // One 0xFE character in a symbol font is a check box. The next two texts are near misses, the
  // same character in Arial and two of them in Wingdings, and both must stay plain text.
  TppDrawText* box = AddText(page, "\xFE", 0, 0, 3000, 0, "Wingdings 2");
  AddText(page, "\xFE", 0, 0, 3000, 0, "Arial");
  AddText(page, "\xFE\xFE", 0, 0, 3000, 0, "Wingdings");
  box->GetFont()->SetHeight(13);  // a character height: a negative size
  box->SetDataType(TppDataType::dtCurrency);
  box->SetTextAlignment(TppTextAlignment::taCentered);
  // The weights sit on halves to pin the rounding, which goes to the even neighbour: 0.5 becomes
  // 0, while 1.5 and 2.5 both become 2.
  for (float weight : {0.5f, 1.5f, 2.5f}) {
    auto* line = new TppDrawLine();
    line->SetWeight(weight);
    line->SetLineStyle(TppLineStyleType::lsDouble);
    line->SetLinePosition(TppLinePositionType::lpRight);
    page.AddDrawCommand(line);
  }
  page.AddDrawCommand(new TppDrawImage());  // no picture: no item
  auto* shape = new TppDrawShape();
  shape->SetShapeType(TShapeType::stRoundSquare);
  page.AddDrawCommand(shape);
  // A justified memo's lines arrive without their paragraph-end markers.
  TppDrawText* memo = AddText(page, "", 0, 0, 3000, 0, "Arial");
  memo->SetIsMemo(true);
  TStringList lines;
  lines.Add("a b$\xB6");
  // Starts with the same two bytes as the marker, but here 0xB6 is the first half of a two-byte
  // character. The marker may be cut at a line's end alone, or this text would be damaged.
  lines.Add("$\xB6\x4F");  // "$" and 費
  memo->SetWrappedText(&lines);
  ASSERT_TRUE(device.ConvertPage(page));

  const TReportItemList& items = device.GetWriter()->Items;
  // Nine commands leave eight items, since the empty image adds none. This has to be an ASSERT
  // because the code below indexes up to items[7].
  ASSERT_EQ(items.size(), 8u);
  std::vector<int> kinds;
  for (const auto& item : items) kinds.push_back(item->Kind);
  EXPECT_EQ(kinds, (std::vector<int>{ikCheckBox, ikText, ikText, ikLine, ikLine, ikLine, ikShape, ikText}));
  const auto& memoItem = static_cast<const TReportTextItem&>(*items[7]);
  EXPECT_TRUE(memoItem.IsMemo);
  EXPECT_EQ(memoItem.WrappedText.Text(), "a b\r\n$\xB6\x4F\r\n");
  const auto& check = static_cast<const TReportTextItem&>(*items[0]);
  // The source font's size is negative after SetHeight(13); the item must carry it as a positive
  // one.
  EXPECT_GT(check.Font.GetSize(), 0);
  EXPECT_EQ(check.DataKind, 4);
  EXPECT_EQ(check.Alignment, 1);
  for (size_t i = 0; i < 3; ++i) {
    const auto& line = static_cast<const TReportLineItem&>(*items[3 + i]);
    EXPECT_EQ(line.Weight, (std::vector<int32_t>{0, 2, 2})[i]);
    EXPECT_TRUE(line.DoubleLine);
    EXPECT_EQ(line.Position, lpkRight);
  }
  EXPECT_EQ(static_cast<const TReportShapeItem&>(*items[6]).ShapeKind, skRoundSquare);
}

// ConvertPage reports whether the page produced an item. Neither an outline command nor an image
// without a picture does, so it returns false and the list stays empty.
TEST(ExtraDeviceConversion, APageOfOutlineOrEmptyPicturesMakesNoItem) {
  TGraphicDevice device;
  TppPage page;
  page.AddDrawCommand(new TppOutlineDrawCommand());
  page.AddDrawCommand(new TppDrawImage());
  EXPECT_FALSE(device.ConvertPage(page));
  EXPECT_TRUE(device.GetWriter()->Items.empty());
}

TEST_F(ExtraFormat, TextBitmapsAreOneBitAndSizedToTheirBox) {
  TReportTextItem item;
  item.Font.SetName("Arial");
  item.Font.SetSize(10);
  item.Font.SetColor(clRed);
  item.Text = "Total";
  TBitmap bitmap;
  // The box starts at 5, 5 so that its size, 125 - 5 by 45 - 5, differs from its right and bottom
  // edges; a bitmap sized by the edges would fail.
  TExtraFormat::RenderTextBitmap(bitmap, item, 192, TRect{5, 5, 125, 45});
  EXPECT_EQ(bitmap.GetPixelFormat(), TPixelFormat::pf1bit);
  EXPECT_EQ(bitmap.GetWidth(), 120);
  EXPECT_EQ(bitmap.GetHeight(), 40);
  int black = 0;
  // Counts the black pixels among the 4800. The low threshold proves that text was drawn without
  // tying the test to exact glyph shapes.
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 120; ++x) black += ColorToRGB(bitmap.Canvas().GetPixel(x, y)) == clBlack;
  EXPECT_GT(black, 50);  // the text, drawn black whatever the font's colour
}
