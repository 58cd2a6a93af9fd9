// Where the band pass places components that follow a stretching memo.
#include <gtest/gtest.h>

#include "report/components/ppCtrls.h"
#include "report/components/ppMemo.h"
#include "tests/report/engine/EngineFixture.h"
#include "tests/platform/graphics/GraphicsTestSupport.h"
#include "tests/report/engine/StretchFixture.h"
#include "tests/support/RecordingDevice.h"

using namespace engine_test;
using namespace stretch_test;

namespace {

const TppDrawText* FindText(const TppPage& aPage, bool aMemo, const std::string& aText = {}) {
  for (int i = 0; i < aPage.DrawCommandCount(); ++i)
    if (auto* t = dynamic_cast<const TppDrawText*>(aPage.DrawCommands(i)))
      if (t->GetIsMemo() == aMemo && (aMemo || t->GetText() == aText)) return t;
  return nullptr;
}

// A ShiftWithParent label 2 mm below the design bottom of a stretching memo
// keeps that gap below the memo's printed bottom.
TEST(ppBandLayoutTest, AShiftingLabelKeepsItsGapBelowAStretchingMemo) {
  LoadProjectFontAliases();
  TComponent owner{nullptr};
  TTestData data = MakeData(owner, 1);
  auto* report = new TEngineReport(&owner);
  TTestLayout layout = MakeLayout(*report, owner, data.Pipeline);
  TppBand* band = layout.Detail;
  band->SetPrintHeight(TppPrintHeightType::phDynamic);
  auto* memo = new TppMemo(&owner);
  memo->SetBand(band);
  memo->SetmmBounds(5000, 10000, 100000, 5000);
  memo->SetText(NumberedLines(10));
  memo->SetStretch(true);
  auto* label = new TppLabel(&owner);
  label->SetBand(band);
  label->SetmmBounds(5000, 17000, 30000, 4000);
  label->SetCaption("Below");
  label->SetShiftWithParent(true);
  auto* device = new TRecordingDevice(&owner);
  device->SetPublisher(report->Publisher());
  Request(*device, TppPageSettingType::psAll);

  ASSERT_GE(device->PageCount(), 1);
  const TppDrawText* memoText = FindText(device->Page(0), true);
  const TppDrawText* labelText = FindText(device->Page(0), false, "Below");
  ASSERT_TRUE(memoText && labelText);
  ASSERT_GT(memoText->GetHeight(), 5000);
  EXPECT_EQ(labelText->GetTop(), memoText->GetTop() + memoText->GetHeight() + 2000);
}

}  // namespace
