/*
 * Checks the viewer from its public calls down to single pixels, on a page of 8 by 10 inches at 96
 * ppi. A fake engine of five pages feeds the publisher, the screen device asks the publisher for
 * pages, and the viewer shows them and reports to a log. The zoom may be set before or after the
 * pages arrive, but pixels, page commands and text measures are read only after Show. The second
 * fixture adds texts of the test's choice to the pages and judges them by the box around their
 * dark pixels.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "report/devices/ppViewer.h"
#include "tests/report/devices/FakePageEngine.h"

namespace {

constexpr int32_t kMicronsPerInch = TFakePageEngine::kMicronsPerInch;

// The pages shown and the status texts, in the order the viewer told of them.
struct TViewerLog : TObject {
  explicit TViewerLog(TppViewer& aViewer) : Viewer(aViewer) {
    aViewer.OnPageChange = TNotifyEvent(this, &TViewerLog::PageChanged);
    aViewer.OnStatusChange = TNotifyEvent(this, &TViewerLog::StatusChanged);
  }
  // Asks the viewer for its page at the moment of the event, so a move that raises no event leaves
  // no entry.
  void PageChanged(TObject*) { Pages.push_back(Viewer.CurrentPageNo()); }
  void StatusChanged(TObject*) { Statuses.push_back(Viewer.Status()); }
  TppViewer& Viewer;
  std::vector<int> Pages;
  std::vector<std::string> Statuses;
};

class ViewerTest : public ::testing::Test {
protected:
  // The page width and whole page zooms expected below are worked out from this client size of
  // 1000 by 1000 pixels.
  ViewerTest() : engine(publisher, 5), log(viewer) {
    viewer.SetClientSize(1000, 1000);
    viewer.ScreenDevice()->SetPublisher(&publisher);
  }
  // Afterwards page 1 is on display, which gives the first entry in the page log.
  void Show() {
    viewer.ScreenDevice()->RequestPages();
    publisher.EndJob();
  }
  // Counts from the page's top left corner, so a negative coordinate reads the surround of the
  // page.
  TColor PixelAt(int32_t aX, int32_t aY) {
    TppScreenDevice& device = *viewer.ScreenDevice();
    return device.GetCanvas().GetPixel(device.GetPageOffset().X + aX, device.GetPageOffset().Y + aY);
  }

  TppPublisher publisher;
  TFakePageEngine engine;
  TppViewer viewer;
  TViewerLog log;
};

TEST_F(ViewerTest, ZoomPercentageIsKeptInRangeAndSelectsPercentage) {
  for (auto [given, kept] : std::vector<std::pair<int, int>>{{10, 25}, {300, 250}, {75, 75}}) {
    // Leaves zsPercentage in each round, so that the setting found below can come only from
    // SetZoomPercentage.
    viewer.SetZoomSetting(TppZoomSettingType::zsWholePage);
    viewer.SetZoomPercentage(given);
    EXPECT_EQ(viewer.GetZoomPercentage(), kept);
    EXPECT_EQ(viewer.GetZoomSetting(), TppZoomSettingType::zsPercentage);
  }
}

TEST_F(ViewerTest, NavigatesThePagesAndStopsAtTheEnds) {
  Show();
  viewer.NextPage();
  viewer.NextPage();
  viewer.PriorPage();
  viewer.GotoLastPage();
  viewer.NextPage();  // on the last page: nothing
  viewer.GotoPage(3);
  viewer.GotoPage(3);  // already on display: nothing
  viewer.GotoFirstPage();
  viewer.PriorPage();  // on page 1: nothing

  // Show and nine moves, three of them without effect, leave seven entries.
  EXPECT_EQ(log.Pages, (std::vector<int>{1, 2, 3, 2, 5, 3, 1}));
  EXPECT_EQ(viewer.CurrentPageNo(), 1);
}

TEST_F(ViewerTest, ZoomSettingsSizeThePage) {
  Show();
  viewer.SetZoomSetting(TppZoomSettingType::zs100Percent);
  EXPECT_EQ(viewer.CalculatedZoom(), 100);
  EXPECT_EQ(viewer.ScreenDevice()->GetPageWidth(), 768);
  EXPECT_EQ(viewer.ScreenDevice()->GetPageHeight(), 960);

  viewer.SetZoomPercentage(50);
  EXPECT_EQ(viewer.CalculatedZoom(), 50);
  EXPECT_EQ(viewer.ScreenDevice()->GetPageHeight(), 480);

  // Page width: the client width less the margins (2 x 12 and 14 pixels at 96 ppi).
  viewer.SetZoomSetting(TppZoomSettingType::zsPageWidth);
  // 1000 less 38 pixels of margins leaves 962; 962 / 768 is 1.2526, which becomes a whole 125 %.
  EXPECT_EQ(viewer.CalculatedZoom(), 125);
  EXPECT_GT(viewer.ScreenDevice()->GetBitmap().GetHeight(), 1000);  // taller than the client: scrolls

  // Whole page: the page fits the client with a quarter inch above and below.
  viewer.SetZoomSetting(TppZoomSettingType::zsWholePage);
  // A quarter inch is 24 pixels, so 1000 - 48 = 952 are left; 952 / 960 is cut to 99 %, and 99 %
  // of 960 gives 950.
  EXPECT_EQ(viewer.ScreenDevice()->GetPageHeight(), 950);  // 952 gives a zoom of 99 %
  EXPECT_LE(viewer.ScreenDevice()->GetPageWidth(), 1000);
  EXPECT_EQ(viewer.ScreenDevice()->GetBitmap().GetWidth(), 1000);
}

TEST_F(ViewerTest, DrawsTheCommandsAtTheZoom) {
  viewer.SetZoomSetting(TppZoomSettingType::zs100Percent);
  Show();
  EXPECT_EQ(PixelAt(96 + 48, 96 + 48), clBlack);       // inside the square
  EXPECT_EQ(PixelAt(96 + 120, 96 + 48), clWhite);      // beside it, the page
  EXPECT_EQ(PixelAt(-5, 10), ColorToRGB(clBtnShadow));  // around the page
  // A double line of one point: two one-pixel strokes two pixels apart.
  EXPECT_EQ(PixelAt(4 * 96 + 10, 4 * 96), clBlack);
  EXPECT_EQ(PixelAt(4 * 96 + 10, 4 * 96 + 1), clWhite);
  EXPECT_EQ(PixelAt(4 * 96 + 10, 4 * 96 + 2), clBlack);

  // The zoom change redraws the page without another Show. The square ends between 90 and 100
  // pixels past the first inch at 100 %, so both points are simply doubled.
  viewer.SetZoomPercentage(200);
  EXPECT_EQ(PixelAt(2 * (96 + 90), 2 * (96 + 90)), clBlack);
  EXPECT_EQ(PixelAt(2 * (96 + 100), 2 * (96 + 90)), clWhite);
}

TEST_F(ViewerTest, StatusTellsOfCalculationAndOfThePageShown) {
  const std::vector<std::string>& statuses = log.Statuses;
  Show();
  viewer.GotoLastPage();

  // Must hold before the first and last entries are read; the exact number of texts is left open.
  ASSERT_GE(statuses.size(), 3u);
  EXPECT_EQ(statuses[0], "Accessing data...");
  EXPECT_EQ(statuses.back(), "Page 5 of 5");
  EXPECT_NE(std::find(statuses.begin(), statuses.end(), "Calculating page 4 for report Bill"), statuses.end());
}

}  // namespace

namespace {

// Text commands on the page, drawn at 100 %.
class ViewerTextTest : public ViewerTest {
protected:
  ViewerTextTest() {
    viewer.SetZoomSetting(TppZoomSettingType::zs100Percent);
    // Builds new commands on each call, so that pages do not share command objects. Texts is read
    // at that moment and therefore has to be filled before Show.
    engine.Extra = [this](int) {
      std::vector<TppDrawCommand*> copies;
      for (const auto& make : Texts) copies.push_back(make());
      return copies;
    };
  }
  // The page starts with two commands of the engine itself, so the added texts begin at index 2.
  // The reference cast throws if the command there is no text.
  TppDrawText& Drawn(int aIndex) { return dynamic_cast<TppDrawText&>(*viewer.CurrentPage()->DrawCommands(2 + aIndex)); }
  TppScreenDevice::TTextMeasures Measured(int aIndex) { return viewer.ScreenDevice()->GetTextMeasures(Drawn(aIndex)); }
  // The box around the dark pixels of a page area (pixels at 100 %).
  TRect Ink(TRect aArea) {
    // Starts inside out, so that the first dark pixel sets all four sides. Without a dark pixel
    // Right stays below Left.
    TRect ink{aArea.Right, aArea.Bottom, aArea.Left - 1, aArea.Top - 1};
    for (int32_t y = aArea.Top; y < aArea.Bottom; ++y)
      for (int32_t x = aArea.Left; x < aArea.Right; ++x) {
        const TColor c = PixelAt(x, y);
        // Skips a pixel whose three colour parts add up to more than 384, such as the pale edge of
        // a letter.
        if ((c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF) > 3 * 128) continue;
        // Right and Bottom name the last dark pixel itself, not the one after it.
        ink = TRect{std::min(ink.Left, x), std::min(ink.Top, y), std::max(ink.Right, x), std::max(ink.Bottom, y)};
      }
    return ink;
  }

  std::vector<std::function<TppDrawCommand*()>> Texts;
};

TEST_F(ViewerTextTest, AMemoTooWideForItsBoxIsDrawnSmaller) {
  const std::string wide = "WWWWWWWWWWWWWW";
  // A pixel less for each line too wide.
  Texts = {[&] { return MakeDrawText(1, 6, 1, 1, {wide, wide, wide, wide}, true); },
           [&] { return MakeDrawText(1, 8, 1, 1, {wide}, false); }};
  Show();
  EXPECT_LT(Measured(0).FontHeight, Measured(1).FontHeight);
  // The area searched goes an inch past the box's right edge at 192, so that a line running out of
  // it would be found.
  EXPECT_LE(Ink({96, 6 * 96, 3 * 96, 7 * 96}).Right, 2 * 96);
}

TEST_F(ViewerTextTest, MemoTabsStopAtTheTabPositions) {
  Texts = {[&] {
    TppDrawText* memo = MakeDrawText(1, 6, 4, 0.5, {"\tX"}, true);
    TStringList stops;
    stops.Add(std::to_string(2 * kMicronsPerInch));
    memo->SetTabStopPositions(&stops);
    return memo;
  }};
  Show();
  const TRect ink = Ink({96, 6 * 96, 5 * 96, 6 * 96 + 48});
  // The stop counts from the text's left edge: 1 inch + 2 inches puts the X at pixel 288, with
  // some play for the shape of the letter.
  EXPECT_GE(ink.Left, 3 * 96 - 1);
  EXPECT_LE(ink.Left, 3 * 96 + 4);
}

TEST_F(ViewerTextTest, FullJustificationSpreadsLinesButNotAParagraphsLastLine) {
  const std::string marker = "$\xB6";
  Texts = {[&] {
    TppDrawText* memo = MakeDrawText(1, 6, 4, 1, {"aa bb cc", "aa bb cc" + marker}, true);
    memo->SetTextAlignment(TppTextAlignment::taFullJustified);
    return memo;
  }};
  Show();
  // The height is measured in thousandths of a millimetre; in pixels it divides the memo into its
  // two lines.
  const int32_t lineHeight = ppFromMMThousandths(Measured(0).Height, TppUnitType::utScreenPixels,
                                                 ppVertical, nullptr);
  const TRect first = Ink({96, 6 * 96, 5 * 96 + 4, 6 * 96 + lineHeight});
  const TRect last = Ink({96, 6 * 96 + lineHeight, 5 * 96 + 4, 6 * 96 + 2 * lineHeight});
  EXPECT_GE(first.Right, 5 * 96 - 3);  // out to the right edge
  EXPECT_LT(last.Right, 96 + 96);      // as typed, and without the marker
  EXPECT_EQ(first.Left, last.Left);
}

TEST_F(ViewerTextTest, ARedrawnTransparentTextCoversItsOldValueAndStaysTransparent) {
  Texts = {[&] {
    TppDrawText* text = MakeDrawText(1, 6, 2, 0.5, {"."}, false);
    text->SetTransparent(true);
    text->SetColor(clRed);
    return text;
  }};
  Show();
  // Lies in the text's box, 96 to 288 across and 576 to 624 down, but away from the dot at its
  // left, so it shows the background only.
  const int32_t x = 96 + 150, y = 6 * 96 + 10;
  EXPECT_EQ(PixelAt(x, y), clWhite);
  viewer.ScreenDevice()->Redraw(&Drawn(0));
  EXPECT_EQ(PixelAt(x, y), clRed);
  EXPECT_TRUE(Drawn(0).GetTransparent());
  viewer.ScreenDevice()->DrawCurrentPage();
  EXPECT_EQ(PixelAt(x, y), clWhite);
}

TEST_F(ViewerTextTest, ARotatedTextRunsUpItsBox) {
  Texts = {[&] {
    TppDrawText* text = MakeDrawText(5, 6, 0.5, 2, {"Rotated"}, false);
    text->SetAngle(90);
    return text;
  }};
  Show();
  const TRect ink = Ink({4 * 96, 5 * 96, 7 * 96, 9 * 96});
  // An area without ink fails here, before its inside-out box could be taken for a result.
  ASSERT_GT(ink.Right, ink.Left);
  EXPECT_GT(ink.Bottom - ink.Top, 2 * (ink.Right - ink.Left));  // taller than wide
  EXPECT_GE(ink.Left, 5 * 96);
  EXPECT_LE(ink.Right, 5 * 96 + 48);
  EXPECT_GE(ink.Top, 6 * 96);
  EXPECT_LE(ink.Bottom, 8 * 96);
}

}  // namespace
