/*
 * Runs the report engine over 100 records with one group and checks the order of the texts it
 * draws. The group compares a value computed from the current record with the one it remembered,
 * and reports a break when they differ. Its header band clears the break once it has printed, and
 * its footer band asks for the next record, so the footer still sees the old group's last record
 * and the header the new group's first. The drawn texts of all pages are collected into one list,
 * where neighbouring entries show that order.
 */
#include <gtest/gtest.h>

#include "tests/report/engine/EngineFixture.h"
#include "tests/support/RecordingDevice.h"

using namespace engine_test;

namespace {

// Breaks every 25 records of the N field: the simplest group the engine
// drives, standing in for the report's groups.
class TTestGroup : public TppGroup {
public:
  explicit TTestGroup(TComponent* aOwner) : TppGroup(aOwner) {}
  TppDataPipeline* Pipeline = nullptr;
  int Breaks = 0;

  int GroupIndex() const override { return GetGroupNo(); }
  TppDataPipeline* GetDataPipeline() const override { return Pipeline; }
  // Computed values start at 0 for N = 1, so -1 matches no group and the first record always
  // counts as a break.
  void ResetBreak() override { FBreaking = false; FValue = -1; }
  // A break that was found stays set through later checks, until EndBreak or ResetBreak clears it.
  void CheckBreak() override { FBreaking = FBreaking || Value() != FValue; }
  bool Breaking() const override { return FBreaking; }
  // Counts each started break, including the one at the end of the data, where no new value is
  // there to compare.
  void StartBreak() override { FBreaking = true; ++Breaks; }
  void InitBreakValue() override { FValue = Value(); }
  int32_t BreakNo() const override { return Breaks; }
  bool NewPage() const override { return false; }
  bool NewColumn() const override { return false; }
  bool KeepTogether() const override { return false; }
  bool ResetPageNo() const override { return false; }
  bool HeaderForOrphanedFooter() const override { return false; }
  bool ReprintOnSubsequentPage() const override { return false; }
  int32_t NewPageThreshold() const override { return 0; }
  int32_t NewColumnThreshold() const override { return 0; }
  void RestoreKeepTogether() override {}
  int32_t PageNo() const override { return 0; }
  int32_t PageCount() const override { return 0; }
  void SetFirstPageNo(int32_t) override {}
  void UpdateLastPageNo() override {}
  bool HeaderStartsGroup() const override { return FBreaking; }
  void SetHeaderAlreadyPageBreak(bool) override {}
  void SuspendHeaderGeneration() override {}
  void ResumeHeaderGeneration() override {}
  void EndBreak() { FBreaking = false; }

private:
  // Integer division makes the groups: N = 25 gives 24/25 = 0 and N = 26 gives 25/25 = 1, so the
  // break falls between them.
  int Value() const { return (Pipeline->GetFieldValue("N").AsInteger() - 1) / 25; }
  bool FBreaking = false;
  int FValue = -1;
};

// The group header prints at a break and lets the engine step onto the new
// group's first record; the outermost footer asks the engine to advance after it.
class TTestGroupHeaderBand : public TTestBand {
public:
  TTestGroupHeaderBand(TComponent* aOwner, TTestGroup* aGroup) : TTestBand(aOwner, ppbkGroupHeader, 4), FGroup(aGroup) {
    aGroup->SetHeaderBand(this);
  }
  TppGroup* GetGroup() const override { return FGroup; }
  bool SyncRecordBeforePrint() override { return true; }
  // Clears the flag after the header is done. Otherwise CheckBreak would keep reporting the same
  // break for the following records.
  void EndGeneration() override { FGroup->EndBreak(); }

private:
  TTestGroup* FGroup;
};

class TTestGroupFooterBand : public TTestBand {
public:
  TTestGroupFooterBand(TComponent* aOwner, TTestGroup* aGroup) : TTestBand(aOwner, ppbkGroupFooter, 6), FGroup(aGroup) {
    aGroup->SetFooterBand(this);
  }
  TppGroup* GetGroup() const override { return FGroup; }
  void EndGeneration() override {
    TppEngine* engine = Engine();
    // A footer that ran out of space is not finished, so the record must stay where it is. At the
    // end of the data there is no further record to ask for.
    if (!GetOutOfSpace() && !engine->EndOfDataReached()) engine->SetAdvancePending(true);
  }

private:
  TTestGroup* FGroup;
};

TEST(ppEngineGroupTest, FootersShowTheLastRecordOfTheGroupAndHeadersTheFirstOfTheNext) {
  TComponent owner(nullptr);
  TTestData data = MakeData(owner, 100);
  auto* report = new TEngineReport(&owner);
  auto* group = new TTestGroup(&owner);
  // Set before the engine runs, because Value reads the field through this pointer without a null
  // check.
  group->Pipeline = data.Pipeline;
  group->SetReport(report);
  auto* header = new TTestGroupHeaderBand(&owner, group);
  header->SetmmHeight(5000);
  AddText(header, owner, 0, 5000, data.Pipeline, "N");
  auto* footer = new TTestGroupFooterBand(&owner, group);
  footer->SetmmHeight(5000);
  AddText(footer, owner, 0, 5000, data.Pipeline, "Name");
  MakeLayout(*report, owner, data.Pipeline);
  auto* device = new TRecordingDevice(&owner);
  device->SetPublisher(report->Publisher());
  TppPageRequest request;
  device->SetPageRequest(&request);
  device->RequestPages();

  // Flattens the pages into one list in drawing order and keeps text commands only, so a page
  // change between two bands does not disturb the neighbour checks.
  std::vector<std::string> texts;
  for (int p = 0; p < device->PageCount(); ++p)
    for (int i = 0; i < device->Page(p).DrawCommandCount(); ++i)
      if (auto* text = dynamic_cast<TppDrawText*>(device->Page(p).DrawCommands(i))) texts.push_back(text->GetText());
  // Gives the index of the first match, or the size of the list when the text is absent. That is
  // why the assertion below comes before the list is indexed.
  auto at = [&](const std::string& aText) {
    return static_cast<int>(std::find(texts.begin(), texts.end(), aText) - texts.begin());
  };
  // Group header "1", details 1 .. 25, footer "Item 25", header "26", detail 26 ...
  ASSERT_LT(at("Item 25"), static_cast<int>(texts.size()));
  EXPECT_EQ(texts[at("Header") + 1], "1");
  EXPECT_EQ(texts[at("Item 25") - 1], "25");
  EXPECT_EQ(texts[at("Item 25") + 1], "26");
  // "26" appears twice in a row: first from the new group's header, then from its first detail.
  EXPECT_EQ(texts[at("Item 25") + 2], "26");
  EXPECT_EQ(texts[at("Item 100") - 1], "100");
  EXPECT_EQ(texts[at("Item 100") + 1], "Summary");
  // Only the group footer prints the Name field, so 100 records in groups of 25 give four such
  // texts.
  EXPECT_EQ(std::count_if(texts.begin(), texts.end(), [](const std::string& t) { return t.rfind("Item", 0) == 0; }), 4);
  // Three breaks between groups and the one at the end of the data.
  EXPECT_EQ(group->Breaks, 4);
}

}  // namespace
