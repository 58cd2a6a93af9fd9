#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "report/devices/ppTextSearch.h"
#include "report/devices/ppViewer.h"
#include "tests/report/devices/FakePageEngine.h"

namespace {

using TSpans = std::vector<std::pair<size_t, size_t>>;

TEST(TextSearchLineTest, FindsWholeCharactersWithTheOptions) {
  // Big5: 功 is A5 5C and 價 is BB F9; a trail byte 5C is no backslash.
  const std::string gong = "\xA5\x5C", price = "\xBB\xF9";
  struct TCase {
    std::string Line, Sought;
    bool CaseSensitive, WholeWord;
    TSpans Found;
  };
  const std::vector<TCase> cases = {
      {"Total: total", "total", false, false, {{0, 5}, {7, 5}}},
      {"Total: total", "total", true, false, {{7, 5}}},
      {"subtotal total", "total", false, true, {{9, 5}}},
      {"total_x totals", "total", false, true, {}},
      {"aaaa", "aa", true, false, {{0, 2}, {2, 2}}},
      {gong + "\\", "\\", true, false, {{2, 1}}},
      {gong + price, "\x5C\xBB", true, false, {}},  // a trail byte and the next lead byte
      {price + gong + price, gong, false, true, {{2, 2}}},
      {"x", "", false, false, {}},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(TppTextSearchEngine::FindInLine(c.Line, c.Sought, c.CaseSensitive, c.WholeWord), c.Found)
        << c.Line << " / " << c.Sought;
}

// Four pages: "Total 40, total 2" on page 2, a memo whose second line reads "total" on
// page 3, nothing on pages 1 and 4.
class TextSearchTest : public ::testing::Test {
protected:
  TextSearchTest() : engine(publisher, 4), search(viewer) {
    viewer.SetClientSize(1000, 1000);
    viewer.SetZoomSetting(TppZoomSettingType::zs100Percent);
    viewer.ScreenDevice()->SetPublisher(&publisher);
    engine.Extra = [](int aPageNo) -> std::vector<TppDrawCommand*> {
      if (aPageNo == 2) return {Text({"Total 40, total 2"}, false)};
      if (aPageNo == 3) return {Text({"sum of the", "total paid"}, true)};
      return {};
    };
    viewer.ScreenDevice()->RequestPages();
    publisher.EndJob();
  }
  static TppDrawText* Text(const std::vector<std::string>& aLines, bool aMemo) {
    TppDrawText* text = MakeDrawText(1, 3, 3, 0.5, aLines, aMemo);
    text->SetTransparent(true);
    return text;
  }
  const TppTextHighlight& Current() { return search.PageMatches().at(static_cast<size_t>(search.CurrentMatch())); }
  // Pixels of a colour along the middle of the text's first lines.
  int Painted(TColor aColor) {
    TppScreenDevice& device = *viewer.ScreenDevice();
    int count = 0;
    for (int32_t y = 290; y < 330; ++y)
      for (int32_t x = 96; x < 400; ++x)
        count += device.GetCanvas().GetPixel(device.GetPageOffset().X + x, device.GetPageOffset().Y + y) == aColor;
    return count;
  }

  TppPublisher publisher;
  TFakePageEngine engine;
  TppViewer viewer;
  TppTextSearchEngine search;
};

TEST_F(TextSearchTest, StepsThroughTheMatchesOfAllPages) {
  search.SearchString = "total";
  ASSERT_TRUE(search.FindFirst());
  EXPECT_EQ(viewer.CurrentPageNo(), 2);
  EXPECT_EQ(Current().Start, 0u);
  EXPECT_GT(Painted(clAqua), 50);  // the match is marked on the page
  EXPECT_EQ(Painted(clYellow), 0);  // and only that one

  ASSERT_TRUE(search.FindNext());
  EXPECT_EQ(viewer.CurrentPageNo(), 2);
  EXPECT_EQ(Current().Start, 10u);
  ASSERT_TRUE(search.FindNext());
  EXPECT_EQ(viewer.CurrentPageNo(), 3);
  EXPECT_EQ(Current().Line, 1u);  // the memo's second line
  EXPECT_EQ(Current().Length, 5u);

  // Past the last match the viewer stays and the match stays marked.
  EXPECT_FALSE(search.FindNext());
  EXPECT_EQ(viewer.CurrentPageNo(), 3);
  EXPECT_EQ(search.CurrentMatch(), 0);
  EXPECT_EQ(viewer.ScreenDevice()->GetTextHighlights().size(), 1u);

  ASSERT_TRUE(search.FindPrior());
  EXPECT_EQ(viewer.CurrentPageNo(), 2);
  EXPECT_EQ(Current().Start, 10u);  // backwards the page's last match comes first
  ASSERT_TRUE(search.FindLast());
  EXPECT_EQ(viewer.CurrentPageNo(), 3);
}

TEST_F(TextSearchTest, OptionsAndAMissingTextLeaveTheViewWhereItWas) {
  search.SearchString = "Total";
  search.CaseSensitive = true;
  ASSERT_TRUE(search.FindLast());  // page 3 has only "total"
  EXPECT_EQ(viewer.CurrentPageNo(), 2);
  EXPECT_FALSE(search.FindNext());
  search.CaseSensitive = false;
  search.WholeWord = true;
  search.SearchString = "tot";
  EXPECT_FALSE(search.FindFirst());
  EXPECT_EQ(viewer.CurrentPageNo(), 2);
  EXPECT_TRUE(viewer.ScreenDevice()->GetTextHighlights().empty());
  EXPECT_EQ(Painted(clAqua), 0);

  // From the page shown, a search forward does not look back.
  viewer.NextPage();
  search.SearchString = "40";
  search.SearchFromCurrentPage = true;
  EXPECT_FALSE(search.FindFirst());
  EXPECT_EQ(viewer.CurrentPageNo(), 3);
  search.SearchFromCurrentPage = false;
  EXPECT_TRUE(search.FindFirst());
  EXPECT_EQ(viewer.CurrentPageNo(), 2);
}

TEST_F(TextSearchTest, ShowAllMarksEveryMatchOfThePageAndANewPageClearsTheMarks) {
  search.SearchString = "total";
  ASSERT_TRUE(search.FindFirst());
  EXPECT_EQ(viewer.ScreenDevice()->GetTextHighlights().size(), 1u);
  search.ShowAll = true;
  search.MarkAgain();
  EXPECT_EQ(viewer.ScreenDevice()->GetTextHighlights().size(), 2u);
  EXPECT_GT(Painted(clYellow), 50);
  viewer.NextPage();
  EXPECT_TRUE(viewer.ScreenDevice()->GetTextHighlights().empty());
}

}  // namespace
