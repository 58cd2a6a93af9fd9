/*
 * Checks how a memo splits, stretches, stays whole and shifts when its text does not fit. Most
 * tests print a report with numbered lines to the recording device and read the lines back per
 * page, so a lost or doubled line at a page break shows at once. The last one calls the memo's
 * CalcContent by hand to look at the continuation point between two calls. Page counts are mostly
 * given as lower bounds, because they follow from font metrics.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "report/components/ppMemo.h"
#include "report/model/ppExceptions.h"
#include "tests/report/engine/EngineFixture.h"
#include "tests/report/engine/StretchFixture.h"
#include "tests/platform/graphics/GraphicsTestSupport.h"
#include "tests/support/RecordingDevice.h"

using namespace engine_test;
using namespace stretch_test;

namespace {

// The memo's printed lines and its draw command's top and height, per page.
struct TMemoOnPage {
  std::vector<std::string> Lines;
  int32_t Top = 0;
  int32_t Height = 0;
  int Commands = 0;
};

// Lines of several memos on the page are joined in drawing order, while Top and Height are those
// of the last one. Commands tells whether there was more than one.
TMemoOnPage MemoOn(const TppPage& aPage) {
  TMemoOnPage result;
  for (int i = 0; i < aPage.DrawCommandCount(); ++i) {
    auto* text = dynamic_cast<TppDrawText*>(aPage.DrawCommands(i));
    // The band's data text is a TppDrawText as well, and only the memo flag tells them apart.
    if (!text || !text->GetIsMemo()) continue;
    ++result.Commands;
    result.Top = text->GetTop();
    result.Height = text->GetHeight();
    for (int l = 0; l < text->GetWrappedText()->Count(); ++l) result.Lines.push_back((*text->GetWrappedText())[l]);
  }
  return result;
}

class ppMemoTest : public ::testing::Test {
protected:
  // One record; the detail band holds the memo below a 5 mm data text.
  void Build(int aLines, TppPrintHeightType aHeight = TppPrintHeightType::phDynamic, int aRecords = 1) {
    // Line heights, so page counts, depend on the faces: measure with the shipped ones.
    LoadProjectFontAliases();
    data = MakeData(owner, aRecords);
    report = new TEngineReport(&owner);
    layout = MakeLayout(*report, owner, data.Pipeline);
    layout.Detail->SetPrintHeight(aHeight);
    memo = new TppMemo(&owner);
    memo->SetBand(layout.Detail);
    memo->SetmmBounds(0, 5000, 100000, 10000);
    memo->SetText(NumberedLines(aLines));
    // In a static band the memo keeps its design height, so stretching is switched on for dynamic
    // bands only.
    if (aHeight == TppPrintHeightType::phDynamic) memo->SetStretch(true);
    device = new TRecordingDevice(&owner);
    device->SetPublisher(report->Publisher());
  }
  // The qualified name is needed: inside the class, the plain name would find this member and not
  // the fixture's function.
  void Request(TppPageSettingType aSetting, int aPage = 1) { stretch_test::Request(*device, aSetting, aPage); }
  std::vector<std::string> AllLines() const { return AllMemoLines(*device); }

  TComponent owner{nullptr};
  TTestData data{};
  TEngineReport* report = nullptr;
  TTestLayout layout;
  TppMemo* memo = nullptr;
  TRecordingDevice* device = nullptr;
};

// Comparing the whole list proves that the breaks neither drop nor repeat a line. Page 1 also
// carries what precedes the memo, so its part starts lower and holds fewer lines than the full
// page that follows.
TEST_F(ppMemoTest, StretchingMemoContinuesAcrossPagesWithEveryLineOnce) {
  Build(400);
  Request(TppPageSettingType::psAll);
  ASSERT_GE(device->PageCount(), 3);
  EXPECT_EQ(AllLines(), Numbered(400));
  // Continuation pages start the memo at the top of the detail band on that page.
  const TMemoOnPage first = MemoOn(device->Page(0));
  const TMemoOnPage second = MemoOn(device->Page(1));
  EXPECT_EQ(first.Commands, 1);
  EXPECT_GT(second.Lines.size(), first.Lines.size());
  EXPECT_GT(first.Top, second.Top);
}

// The band cannot grow, so text beyond the memo's 10000 is dropped and not carried to a second
// page. The test sets only an upper limit for the lines, as the exact number depends on the font.
TEST_F(ppMemoTest, MemoInAStaticBandShowsOnlyWhatFitsItsDesignHeightOnce) {
  Build(400, TppPrintHeightType::phStatic);
  Request(TppPageSettingType::psAll);
  ASSERT_EQ(device->PageCount(), 1);
  const TMemoOnPage onPage = MemoOn(device->Page(0));
  ASSERT_FALSE(onPage.Lines.empty());
  EXPECT_LT(onPage.Lines.size(), 10u);
  EXPECT_EQ(onPage.Lines.front(), "Line 1");
  EXPECT_EQ(onPage.Height, 10000);
}

// With no lines the memo adds no draw command at all, though the band and its page still print.
TEST_F(ppMemoTest, EmptyStretchingMemoIsNotDrawn) {
  Build(0);
  Request(TppPageSettingType::psAll);
  ASSERT_EQ(device->PageCount(), 1);
  EXPECT_EQ(MemoOn(device->Page(0)).Commands, 0);
}

// Each page of the long memo has to start again at its own line when it is requested alone, in
// whatever order.
TEST_F(ppMemoTest, PagesOfAHundredPageMemoRegenerateIdenticallyInScrambledOrder) {
  Build(8000);
  Request(TppPageSettingType::psAll);
  // Page 100 is among the requests below, so fewer pages would make straight[page - 1] read past
  // the end.
  ASSERT_GE(device->PageCount(), 100);
  std::vector<std::vector<std::string>> straight;
  for (int i = 0; i < device->PageCount(); ++i) straight.push_back(MemoOn(device->Page(i)).Lines);
  // The list goes back and forth and asks for page 42 twice in a row, so the engine cannot rely on
  // the previous page having just been made.
  for (int page : {57, 3, 100, 1, 42, 42, 99, 2, 77}) {
    device->Clear();
    Request(TppPageSettingType::psSinglePage, page);
    ASSERT_EQ(device->PageCount(), 1);
    EXPECT_EQ(MemoOn(device->Page(0)).Lines, straight[page - 1]) << "page " << page;
  }
}

TEST_F(ppMemoTest, KeepTogetherMemoMovesWholeToAFreshPageOnce) {
  // 40 records of 5 mm fill most of page 1; the memo of the last record needs
  // more than what is left but less than a page.
  Build(30, TppPrintHeightType::phDynamic, 40);
  // Hidden, the detail's own memo no longer adds height to each of the 40 records.
  memo->SetVisible(false);
  auto* last = new TppMemo(&owner);
  last->SetBand(layout.Summary);
  // The summary has to be dynamic, or it could not grow with the memo's 60 lines.
  layout.Summary->SetPrintHeight(TppPrintHeightType::phDynamic);
  last->SetmmBounds(0, 15000, 100000, 5000);
  last->SetText(NumberedLines(60));
  last->SetStretch(true);
  last->SetKeepTogether(true);
  Request(TppPageSettingType::psAll);
  ASSERT_EQ(device->PageCount(), 2);
  // No line may remain on page 1: a memo kept together moves as a whole, and the third page that a
  // repeated move would cause is ruled out above.
  EXPECT_EQ(MemoOn(device->Page(0)).Lines.size(), 0u);
  EXPECT_EQ(MemoOn(device->Page(1)).Lines, Numbered(60));
}

// The second memo is designed at 50000, but its printed top follows the target's real bottom. With
// a target at 45000 and 80000 high it would start at 45000 + 80000 + 2000 = 127000.
TEST_F(ppMemoTest, ShifterStartsAtItsTargetsBottomPlusTheBottomOffset) {
  Build(20);
  memo->SetmmBottomOffset(2000);
  auto* below = new TppMemo(&owner);
  below->SetBand(layout.Detail);
  below->SetmmBounds(0, 50000, 100000, 5000);
  below->SetText("After");
  below->SetShiftRelativeTo(memo);
  Request(TppPageSettingType::psAll);
  const TppPage& page = device->Page(0);
  std::vector<const TppDrawText*> memos;
  // Memos are collected in drawing order, so the target comes first and its shifter second.
  for (int i = 0; i < page.DrawCommandCount(); ++i)
    if (auto* t = dynamic_cast<const TppDrawText*>(page.DrawCommands(i)); t && t->GetIsMemo()) memos.push_back(t);
  ASSERT_EQ(memos.size(), 2u);
  EXPECT_EQ(memos[1]->GetTop(), memos[0]->GetTop() + memos[0]->GetHeight() + 2000);
}

// b shifts with memo and c with b. Letting memo shift with c would close the ring, and no member
// of it could be placed first.
TEST_F(ppMemoTest, CyclicShiftRelativeToIsRefusedAndStretchStaysWithShifters) {
  Build(1);
  auto* b = new TppMemo(&owner);
  b->SetBand(layout.Detail);
  auto* c = new TppMemo(&owner);
  c->SetBand(layout.Detail);
  b->SetShiftRelativeTo(memo);
  c->SetShiftRelativeTo(b);
  EXPECT_THROW(memo->SetShiftRelativeTo(c), EInvalidPropertyError);
  EXPECT_THROW(memo->SetShiftRelativeTo(memo), EInvalidPropertyError);
  // A refused assignment leaves the property as it was.
  EXPECT_EQ(memo->ShiftRelativeTo(), nullptr);
  EXPECT_TRUE(b->GetStretch());
  // While b has a shift target, switching Stretch off has no effect.
  b->SetStretch(false);
  EXPECT_TRUE(b->GetStretch());
}

}  // namespace

namespace {

TEST_F(ppMemoTest, NoRoomPartWayKeepsTheContinuationPoint) {
  Build(100);
  // No engine runs here, so the test itself supplies what CalcContent works from: the draw flag
  // and the rectangle to fill.
  memo->DrawComponent = true;
  memo->PrintRect = TRect{0, 0, 100000, 30000};
  memo->CalcContent();
  ASSERT_TRUE(memo->OverFlow);
  const std::vector<std::string> firstPart = memo->GetPrintLines();
  const int32_t stopped = memo->StartPosition();
  ASSERT_GT(stopped, 0);

  // A height of 100 is a tenth of a millimetre, less than one line. The memo must report overflow
  // with no lines and keep its start position. If it moved on, text would be skipped; if it went
  // back to 0, the text would begin again.
  memo->PrintRect = TRect{0, 0, 100000, 100};
  memo->CalcContent();
  EXPECT_TRUE(memo->OverFlow);
  EXPECT_TRUE(memo->GetPrintLines().empty());
  EXPECT_EQ(memo->StartPosition(), stopped);

  memo->PrintRect = TRect{0, 0, 100000, 30000};
  memo->CalcContent();
  ASSERT_FALSE(memo->GetPrintLines().empty());
  EXPECT_EQ(memo->GetPrintLines().front(), "Line " + std::to_string(firstPart.size() + 1));
}

}  // namespace
