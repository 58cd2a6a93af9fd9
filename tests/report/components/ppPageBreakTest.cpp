/*
 * Checks how a page break splits a detail band by printing small reports into a recording device
 * and reading back the texts of the recorded pages. Build makes the report, its band, the
 * components and the device, a test then changes or adds components, and Run requests all pages.
 * Changes have to come before Run, because the pages are recorded there. Has looks up plain texts
 * on a page, while the memo test needs MemoLines, since Texts skips memos.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/components/ppMemo.h"
#include "report/components/ppPageBreak.h"
#include "tests/report/engine/EngineFixture.h"
#include "tests/report/engine/StretchFixture.h"
#include "tests/support/RecordingDevice.h"

using namespace engine_test;
using namespace stretch_test;

namespace {

// Texts of a page's text commands with their tops.
std::vector<std::pair<std::string, int32_t>> Texts(const TppPage& aPage) {
  std::vector<std::pair<std::string, int32_t>> texts;
  for (int i = 0; i < aPage.DrawCommandCount(); ++i)
    if (auto* t = dynamic_cast<const TppDrawText*>(aPage.DrawCommands(i)); t && !t->GetIsMemo())
      texts.emplace_back(t->GetText(), t->GetTop());
  return texts;
}

bool Has(const TppPage& aPage, const std::string& aText) {
  for (const auto& [text, top] : Texts(aPage))
    if (text == aText) return true;
  return false;
}

class ppPageBreakTest : public ::testing::Test {
protected:
  // No data: the title, then a dynamic detail band printed once with texts
  // and page breaks (an empty name) at the given design tops, in band order.
  void Build(const std::vector<std::pair<std::string, int32_t>>& aItems) {
    report = new TEngineReport(&owner);
    // With a null pipeline there are no records to run out of, so AutoStop lets the report end
    // after one detail band.
    report->AutoStop = true;
    layout = MakeLayout(*report, owner, nullptr, 0);
    layout.Detail->SetPrintHeight(TppPrintHeightType::phDynamic);
    // Tops and heights are in thousandths of a millimetre: the band is 60 mm deep, enough for the
    // lowest item used here, at 40 mm.
    layout.Detail->SetmmHeight(60000);
    for (const auto& [text, top] : aItems) {
      if (!text.empty()) {
        AddText(layout.Detail, owner, 0, 5000, nullptr, text)->SetmmTop(top);
        continue;
      }
      auto* pb = new TppPageBreak(&owner);
      pb->SetBand(layout.Detail);
      pb->SetmmTop(top);
      // The list holds breaks alone, so breaks[0] is the first item with an empty name, not
      // aItems[0]. The pointers are borrowed; owner deletes the components.
      breaks.push_back(pb);
    }
    device = new TRecordingDevice(&owner);
    device->SetPublisher(report->Publisher());
  }
  void Run() { Request(*device, TppPageSettingType::psAll); }

  TComponent owner{nullptr};
  TEngineReport* report = nullptr;
  TTestLayout layout;
  std::vector<TppPageBreak*> breaks;
  TRecordingDevice* device = nullptr;
};

TEST_F(ppPageBreakTest, ComponentsBelowTheBreakContinueOnTheNextPage) {
  Build({{"Above", 0}, {"", 10000}, {"Below", 20000}});
  Run();
  ASSERT_EQ(device->PageCount(), 2);
  EXPECT_TRUE(Has(device->Page(0), "Above"));
  EXPECT_FALSE(Has(device->Page(0), "Below"));
  EXPECT_FALSE(Has(device->Page(1), "Above"));
  EXPECT_TRUE(Has(device->Page(1), "Below"));
}

TEST_F(ppPageBreakTest, TwoBreaksEndTwoPages) {
  Build({{"One", 0}, {"", 10000}, {"Two", 20000}, {"", 30000}, {"Three", 40000}});
  Run();
  ASSERT_EQ(device->PageCount(), 3);
  EXPECT_TRUE(Has(device->Page(0), "One"));
  EXPECT_TRUE(Has(device->Page(1), "Two"));
  EXPECT_TRUE(Has(device->Page(2), "Three"));
  EXPECT_FALSE(Has(device->Page(2), "Two"));
}

TEST_F(ppPageBreakTest, InvisibleBreakForcesNothing) {
  Build({{"Above", 0}, {"", 10000}, {"Below", 20000}});
  breaks[0]->SetVisible(false);
  Run();
  ASSERT_EQ(device->PageCount(), 1);
  EXPECT_TRUE(Has(device->Page(0), "Below"));
  EXPECT_FALSE(breaks[0]->OverFlow);
}

// The break gets no top of its own: its place comes from the memo once that has stretched to three
// lines, and the second memo hangs on the break in turn. This chain puts "after" on page two,
// although its design top of 40 mm would fit on page one.
TEST_F(ppPageBreakTest, BreakShiftingBelowAMemoFollowsTheMemo) {
  Build({});
  auto* memo = new TppMemo(&owner);
  memo->SetBand(layout.Detail);
  memo->SetmmBounds(0, 0, 100000, 5000);
  memo->SetText("a\r\nb\r\nc");
  memo->SetStretch(true);
  auto* pb = new TppPageBreak(&owner);
  pb->SetBand(layout.Detail);
  pb->SetShiftRelativeTo(memo);
  EXPECT_TRUE(pb->GetStretch());
  auto* below = new TppMemo(&owner);
  below->SetBand(layout.Detail);
  below->SetmmBounds(0, 40000, 100000, 5000);
  below->SetText("after");
  below->SetShiftRelativeTo(pb);
  Run();
  ASSERT_EQ(device->PageCount(), 2);
  EXPECT_EQ(MemoLines(device->Page(0)), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(MemoLines(device->Page(1)), std::vector<std::string>{"after"});
}

}  // namespace
