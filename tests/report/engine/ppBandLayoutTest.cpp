// Where the band pass places components that follow a stretching memo.
#include <gtest/gtest.h>

#include "report/components/ppCtrls.h"
#include "report/components/ppMemo.h"
#include "report/components/ppRegion.h"
#include "tests/report/engine/EngineFixture.h"
#include "tests/platform/graphics/GraphicsTestSupport.h"
#include "tests/report/engine/StretchFixture.h"
#include "tests/support/RecordingDevice.h"

using namespace engine_test;
using namespace stretch_test;

namespace {

// For a memo the text is ignored and the first memo of the page is taken; any other text must
// match in full. Returns null if none is found. The command stays the page's own.
const TppDrawText* FindText(const TppPage& aPage, bool aMemo, const std::string& aText = {}) {
  for (int i = 0; i < aPage.DrawCommandCount(); ++i)
    if (auto* t = dynamic_cast<const TppDrawText*>(aPage.DrawCommands(i)))
      if (t->GetIsMemo() == aMemo && (aMemo || t->GetText() == aText)) return t;
  return nullptr;
}

// One record in a dynamic detail band: a stretching ten-line memo and a
// ShiftWithParent label 2 mm below the memo's design bottom.
class ppBandLayoutTest : public ::testing::Test {
protected:
  void SetUp() override {
    LoadProjectFontAliases();
    data = MakeData(owner, 1);
    report = new TEngineReport(&owner);
    layout = MakeLayout(*report, owner, data.Pipeline);
    layout.Detail->SetPrintHeight(TppPrintHeightType::phDynamic);
    memo = new TppMemo(&owner);
    memo->SetBand(layout.Detail);
    // The memo ends at 10000 + 5000 = 15000 and the label starts at 17000, which is the gap of
    // 2000 the runs look for. Ten lines need more than 5 mm, so the memo has to grow.
    memo->SetmmBounds(5000, 10000, 100000, 5000);
    memo->SetText(NumberedLines(10));
    memo->SetStretch(true);
    label = new TppLabel(&owner);
    label->SetBand(layout.Detail);
    label->SetmmBounds(5000, 17000, 30000, 4000);
    label->SetCaption("Below");
    label->SetShiftWithParent(true);
  }
  void RunAndExpectTheGap() {
    auto* device = new TRecordingDevice(&owner);
    device->SetPublisher(report->Publisher());
    Request(*device, TppPageSettingType::psAll);
    ASSERT_GE(device->PageCount(), 1);
    const TppDrawText* memoText = FindText(device->Page(0), true);
    const TppDrawText* labelText = FindText(device->Page(0), false, "Below");
    ASSERT_TRUE(memoText && labelText);
    // If the memo kept its designed 5000, the gap would hold from the design alone and prove
    // nothing about shifting.
    ASSERT_GT(memoText->GetHeight(), 5000);
    EXPECT_EQ(labelText->GetTop(), memoText->GetTop() + memoText->GetHeight() + 2000);
  }

  TComponent owner{nullptr};
  TTestData data{};
  TEngineReport* report = nullptr;
  TTestLayout layout;
  TppMemo* memo = nullptr;
  TppLabel* label = nullptr;
};

TEST_F(ppBandLayoutTest, AShiftingLabelKeepsItsGapBelowAStretchingMemo) { RunAndExpectTheGap(); }

// The same inside a stretching region: the region generates the label after
// the memo has used space.
TEST_F(ppBandLayoutTest, AShiftingLabelInARegionKeepsItsGapBelowTheMemo) {
  // Both components move from the band into the region. Their bounds are not set again, so the
  // designed distance between them is still 2000.
  auto* region = new TppRegion(&owner);
  region->SetBand(layout.Detail);
  region->SetmmBounds(0, 5000, 120000, 20000);
  memo->SetRegion(region);
  label->SetRegion(region);
  // Nothing here turns Stretch on; the test depends on a new region having it on already.
  ASSERT_TRUE(region->GetStretch());
  RunAndExpectTheGap();
}

}  // namespace
