/*
 * Checks that a region stretches, changes page and is destroyed together with the memo inside it.
 * Build puts a stretching memo into a region in the chosen band, Run prints all pages to a
 * recording device, and the tests compare the memo lines with the number of shape commands on a
 * page. A shape command stands for the region's own box, so lines without a box, or a box without
 * lines, show up as a wrong count.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/components/ppMemo.h"
#include "report/components/ppRegion.h"
#include "tests/report/engine/EngineFixture.h"
#include "tests/report/engine/StretchFixture.h"
#include "tests/support/RecordingDevice.h"

using namespace engine_test;
using namespace stretch_test;

namespace {

int Shapes(const TppPage& aPage) {
  int count = 0;
  for (int i = 0; i < aPage.DrawCommandCount(); ++i) count += dynamic_cast<const TppDrawShape*>(aPage.DrawCommands(i)) != nullptr;
  return count;
}

class ppRegionTest : public ::testing::Test {
protected:
  // aRecords detail records; the region with one memo of aLines lines lies in
  // the band (the detail band without records, else the summary band).
  void Build(int aLines, int aRecords = 1, TppBand* (*aBand)(TTestLayout&) = nullptr) {
    data = MakeData(owner, aRecords);
    report = new TEngineReport(&owner);
    layout = MakeLayout(*report, owner, data.Pipeline);
    TppBand* band = aBand ? aBand(layout) : layout.Detail;
    region = new TppRegion(&owner);
    region->SetBand(band);
    region->SetmmBounds(0, 5000, 120000, 20000);
    memo = new TppMemo(&owner);
    memo->SetBand(band);
    // The memo's box, 10 to 15 mm down, already lies inside the region's 5 to 25 mm before the two
    // are joined by SetRegion.
    memo->SetmmBounds(5000, 10000, 100000, 5000);
    memo->SetText(NumberedLines(aLines));
    memo->SetRegion(region);
    memo->SetStretch(true);
    device = new TRecordingDevice(&owner);
    device->SetPublisher(report->Publisher());
  }
  void Run() { Request(*device, TppPageSettingType::psAll); }
  std::vector<std::string> AllLines() const { return AllMemoLines(*device); }

  TComponent owner{nullptr};
  TTestData data{};
  TEngineReport* report = nullptr;
  TTestLayout layout;
  TppRegion* region = nullptr;
  TppMemo* memo = nullptr;
  TRecordingDevice* device = nullptr;
};

// Build calls SetStretch on the memo alone, so the region's stretch has to come from the memo that
// joined it.
TEST_F(ppRegionTest, StretchingMemoMakesTheRegionStretchAndItsBandDynamic) {
  Build(3);
  EXPECT_TRUE(region->GetStretch());
  EXPECT_EQ(layout.Detail->PrintHeight(), TppPrintHeightType::phDynamic);
  EXPECT_EQ(region->ObjectCount(), 1);
  EXPECT_EQ(region->Objects(0), memo);
}

TEST_F(ppRegionTest, RegionGrowsWithItsMemoAndContinuesOnTheNextPage) {
  Build(200);
  Run();
  ASSERT_GE(device->PageCount(), 2);
  EXPECT_EQ(AllLines(), Numbered(200));
  // Every page draws its own piece of the box around its share of the lines.
  for (int i = 0; i < device->PageCount(); ++i) EXPECT_EQ(Shapes(device->Page(i)), 1) << "page " << i + 1;
}

TEST_F(ppRegionTest, KeepTogetherRegionRollsBackAndPrintsWholeOnTheNextPage) {
  // The 40 detail records use up most of page one, so the 60 lines in the summary band cannot all
  // fit below them.
  Build(60, 40, [](TTestLayout& l) -> TppBand* { return l.Summary; });
  region->SetKeepTogether(true);
  Run();
  ASSERT_EQ(device->PageCount(), 2);
  EXPECT_TRUE(MemoLines(device->Page(0)).empty());
  // Rolling back has to take away the region's box as well as the memo lines, or page one would
  // show an empty frame.
  EXPECT_EQ(Shapes(device->Page(0)), 0);
  EXPECT_EQ(MemoLines(device->Page(1)), Numbered(60));
  EXPECT_EQ(Shapes(device->Page(1)), 1);
}

TEST_F(ppRegionTest, TransparencyFollowsTheBrush) {
  Build(1);
  region->SetTransparent(true);
  EXPECT_EQ(region->GetBrush()->GetStyle(), TBrushStyle::bsClear);
  region->GetBrush()->SetStyle(TBrushStyle::bsSolid);
  EXPECT_FALSE(region->GetTransparent());
  region->GetBrush()->SetStyle(TBrushStyle::bsClear);
  EXPECT_TRUE(region->GetTransparent());
}

TEST_F(ppRegionTest, DestroyingTheRegionDestroysItsChildren) {
  Build(1);
  auto* child = new TppMemo(&owner);
  child->SetBand(layout.Detail);
  child->SetRegion(region);
  // The drop of three is the region, Build's memo and the second memo. They leave the owner's list
  // as well, so the owner does not delete them again at teardown.
  const int before = owner.ComponentCount();
  delete region;
  EXPECT_EQ(owner.ComponentCount(), before - 3);
  EXPECT_EQ(layout.Detail->ObjectCount(), 1);
}

}  // namespace
