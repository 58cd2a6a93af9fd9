/*
 * Tests how a report group detects breaks, tracks the page range of its run, keeps a run together
 * and survives streaming. The fixture builds a report with one group, its header and its footer,
 * and swaps in an engine whose page number and output flag the tests set by hand. Break tests
 * follow one cycle: ResetBreak takes the starting value, the data or text changes, and CheckBreak
 * compares. Cache tests save page records through TppCacheManager and read them back with a second
 * group, so that the result comes from the stream and not from the group's own state.
 */
#include "report/model/ppGroup.h"

#include <gtest/gtest.h>

#include "platform/db/DBClient.h"
#include "report/components/ppCtrls.h"
#include "report/data/ppDBPipe.h"
#include "report/page/ppDrawCommands.h"
#include "report/engine/ppBands.h"
#include "report/model/ppCustomReportBinding.h"
#include "tests/report/model/LayoutFixture.h"
#include "tests/report/model/TestEngine.h"

using namespace layout_test;

namespace {

// An engine whose page number, page output and pipeline restores the test
// controls.
class TGroupEngine : public TTestEngine {
public:
  using TTestEngine::TTestEngine;
  // Writes the engine's page number directly; the group reads it in UpdateLastPageNo and PageNo,
  // so set it before calling either.
  void SetPageNo(int32_t aValue) { FAbsolutePageNo = aValue; }
  // Counts the calls instead of moving any pipeline, so a test can tell whether a rollback took
  // place.
  void RestorePipelinePositions() override { ++Restores; }
  int Restores = 0;
};

// Counts the group's events by number.
class TListener : public TppCommunicator {
public:
  void EventNotify(TppCommunicator*, TppEventID aEventID, TraParamList*) override { Events.push_back(aEventID); }
  int Count(TppEventID aEventID) const { return static_cast<int>(std::count(Events.begin(), Events.end(), aEventID)); }
  std::vector<TppEventID> Events;
};

class ppGroupTest : public ::testing::Test {
protected:
  // The factory is replaced before the report exists, so that whichever moment the report makes
  // its engine, it gets a TGroupEngine. The static_cast in Engine() depends on this.
  void SetUp() override {
    previous = ppSetEngineFactory([](TppCustomReport* r) { return std::make_unique<TGroupEngine>(r); });
    report = new TTestReport(&form);
    group = new TppGroup(&form);
    group->SetReport(report);
    header = new TppGroupHeaderBand(&form);
    header->SetGroup(group);
    footer = new TppGroupFooterBand(&form);
    footer->SetGroup(group);
  }
  // The factory is global; leaving the test's one in place would hand its engine to reports of
  // other tests.
  void TearDown() override { ppSetEngineFactory(previous); }

  // A label of the detail band named aName, on which the group breaks.
  TppLabel* BreakOnLabel(const std::string& aName) {
    auto* detail = new TDetailBand(&form);
    detail->SetReport(report);
    auto* label = new TppLabel(&form);
    label->SetName(aName);
    label->SetBand(detail);
    group->SetBreakType(TppBreakType::btCustomField);
    // Comes last on purpose: a custom break name is dropped unless a component of the report
    // already bears it, so the label needs its name and band, and the group its break type, first.
    group->SetBreakName(aName);
    return label;
  }
  // Builds an open pipeline on its first record, with one string field "Cust" and a record for
  // each value. An empty list gives a pipeline without records.
  TppDBPipeline* MakePipeline(const std::vector<std::string>& aValues) {
    auto* ds = new TClientDataSet(&form);
    ds->FieldDefs().Add("Cust", TFieldType::ftString, 10);
    ds->CreateDataSet();
    for (const std::string& v : aValues) ds->AppendRecord({Variant(v)});
    auto* source = new TDataSource(&form);
    source->SetDataSet(ds);
    auto* pipe = new TppDBPipeline(&form);
    pipe->SetDataSource(source);
    pipe->InitTraversal({pipe});
    pipe->Open();
    pipe->First();
    return pipe;
  }
  TGroupEngine& Engine() { return static_cast<TGroupEngine&>(*report->Engine()); }
  void Listen(TListener& aListener) {
    aListener.EventMask().Include(TppEventID::evOnGroupBreak);
    aListener.EventMask().Include(TppEventID::evAfterGroupBreak);
    aListener.EventMask().Include(TppEventID::evBeforeGroupBreak);
    group->AddEventNotify(&aListener);
  }

  TRegisteredClasses classes;
  TppEngineFactory previous;
  // Owns the components the tests create with new. It is declared after classes and so destroyed
  // before it.
  TComponent form{nullptr};
  TTestReport* report = nullptr;
  TppGroup* group = nullptr;
  TppGroupHeaderBand* header = nullptr;
  TppGroupFooterBand* footer = nullptr;
};

TEST_F(ppGroupTest, BreaksOnEveryChangeOfTheFieldValueCaseSensitively) {
  TppDBPipeline* pipe = MakePipeline({"a", "A", "A", "b"});
  group->SetDataPipeline(pipe);
  group->SetBreakName("Cust");
  TListener listener;
  Listen(listener);
  // Takes "a" from the first record as the value to compare with. The three steps below then read
  // "A" (break, the case differs), "A" (no break) and "b" (break).
  group->ResetBreak();
  EXPECT_EQ(group->BreakValue(), "a");
  EXPECT_FALSE(group->Breaking());

  std::vector<bool> breaks;
  for (int i = 0; i < 3; ++i) {
    pipe->Next();
    // The flags are cleared before the check, so a true afterwards can only come from this
    // CheckBreak and not from the round before.
    header->SetGeneration(false);
    group->SetBreaking(false);
    group->CheckBreak();
    breaks.push_back(group->Breaking());
    if (group->Breaking()) {
      EXPECT_TRUE(header->Generation());
      EXPECT_TRUE(footer->Generation());
    }
  }
  EXPECT_EQ(breaks, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(group->PriorValue(), "A");
  EXPECT_EQ(group->BreakValue(), "b");
  // One for the reset, one per break.
  EXPECT_EQ(listener.Count(TppEventID::evOnGroupBreak), 3);
}

TEST_F(ppGroupTest, APipelineWithoutRecordsBreaksOnEveryCheck) {
  TppDBPipeline* pipe = MakePipeline({});
  group->SetDataPipeline(pipe);
  group->SetBreakName("Cust");
  ASSERT_TRUE(pipe->NoRecords());
  // There is no value that could change, yet both checks below must report a break.
  group->ResetBreak();
  for (int i = 0; i < 2; ++i) {
    group->SetBreaking(false);
    group->CheckBreak();
    EXPECT_TRUE(group->Breaking());
  }
}

TEST_F(ppGroupTest, BreaksOnTheTextOfAComponentAndTheHandlerHasTheLastWord) {
  TppLabel* label = BreakOnLabel("CustLabel");
  ASSERT_EQ(group->GetBreakComponent(), label);

  label->SetText("x");
  group->ResetBreak();
  label->SetText("y");
  group->CheckBreak();
  EXPECT_TRUE(group->Breaking());

  // The handler sees the component's text and may replace it.
  std::string seen;
  struct THandler : TObject {
    explicit THandler(std::string* aSeen) : Seen(aSeen) {}
    std::string* Seen;
    // Passes on what the group read and then replaces it. With the text "z" the group compares
    // "same" with the earlier "y" and breaks; with "w" it compares "same" with "same" and does
    // not, although the text changed.
    void Get(TObject*, std::string& aValue) {
      *Seen = aValue;
      aValue = "same";
    }
  } handler(&seen);
  group->OnGetBreakValue = TppGetBreakValueEvent(&handler, &THandler::Get);
  group->SetBreaking(false);
  label->SetText("z");
  group->CheckBreak();
  EXPECT_EQ(seen, "z");
  EXPECT_EQ(group->BreakValue(), "same");
  EXPECT_TRUE(group->Breaking());
  group->SetBreaking(false);
  label->SetText("w");
  group->CheckBreak();
  EXPECT_FALSE(group->Breaking());
}

TEST_F(ppGroupTest, ACustomBreakNameMustNameAComponentOfTheReport) {
  group->SetBreakType(TppBreakType::btCustomField);
  // No component has this name, so the group keeps an empty one and the header's caption says that
  // no custom field is assigned.
  group->SetBreakName("Nowhere");
  EXPECT_EQ(group->BreakName(), "");
  EXPECT_EQ(header->Caption(), "Group Header[0]: No CustomField Assigned.");
}

TEST_F(ppGroupTest, BreakTypeChangesOnlyWithAReportThatIsNotPrinting) {
  // Without a report the setter is ignored and the type stays btDataField. The group of the
  // fixture has a report, and there printing is what blocks the change.
  TppGroup loose(&form);
  loose.SetBreakType(TppBreakType::btCustomField);
  EXPECT_EQ(loose.BreakType(), TppBreakType::btDataField);
  report->SetPrinting(true);
  group->SetBreakType(TppBreakType::btCustomField);
  EXPECT_EQ(group->BreakType(), TppBreakType::btDataField);
  report->SetPrinting(false);
  group->SetBreakType(TppBreakType::btCustomField);
  EXPECT_EQ(group->BreakType(), TppBreakType::btCustomField);
}

TEST_F(ppGroupTest, KeepTogetherAndNewPageOrColumnExcludeEachOther) {
  group->SetNewPage(true);
  group->SetNewColumn(true);
  // The setter called last wins: this one clears both new page and new column, and setting either
  // of those to true clears keep together again.
  group->SetKeepTogether(true);
  EXPECT_FALSE(group->NewPage());
  EXPECT_FALSE(group->NewColumn());
  group->SetNewPage(true);
  EXPECT_FALSE(group->KeepTogether());
  group->SetKeepTogether(true);
  group->SetNewColumn(true);
  EXPECT_FALSE(group->KeepTogether());
}

TEST_F(ppGroupTest, HeaderAndFooterEventsMarkTheRunAndCountFinishedRuns) {
  TListener listener;
  Listen(listener);
  int before = 0;
  int after = 0;
  struct THandler : TObject {
    explicit THandler(int* aCount) : Count(aCount) {}
    int* Count;
    void Fire(TObject*) { ++*Count; }
  } onBefore(&before), onAfter(&after);
  group->BeforeGroupBreak = TNotifyEvent(&onBefore, &THandler::Fire);
  group->AfterGroupBreak = TNotifyEvent(&onAfter, &THandler::Fire);

  group->CheckBeforeGroupBreak();  // no break pending
  EXPECT_EQ(before, 0);
  // Marks the break as pending. Until then CheckBeforeGroupBreak raises neither the handler nor
  // the event.
  group->StartBreak();
  group->CheckBeforeGroupBreak();
  EXPECT_EQ(before, 1);
  EXPECT_EQ(listener.Count(TppEventID::evBeforeGroupBreak), 1);

  // Finishes the run: it raises the after-break handler and event, takes BreakNo from 0 to 1 and
  // leaves Position at 0.
  group->EndBreak();
  EXPECT_EQ(after, 1);
  EXPECT_EQ(listener.Count(TppEventID::evAfterGroupBreak), 1);
  EXPECT_EQ(group->BreakNo(), 1);
  EXPECT_EQ(group->Position(), 0);
}

TEST_F(ppGroupTest, ThePageRecordHoldsTheRunStateAtFixedOffsets) {
  TppCacheManager manager;
  manager.SetCacheables({group});
  // First page 3, first column 2. Together with break number 7, the pending break and last page 5,
  // these are distinct values, so a swapped pair of fields would show up in the bytes below.
  group->RecordRunStart(3, 2);
  group->SetBreakNo(7);
  group->StartBreak();
  // UpdateLastPageNo takes the last page from the engine, so the number has to be set first.
  Engine().SetPageNo(5);
  group->UpdateLastPageNo();
  manager.SavePage(0);

  TStream* stream = manager.CacheStreamFor(TppGroup::kCacheRecordSize);
  ASSERT_EQ(stream->Size(), 24);
  uint8_t bytes[24];
  stream->SetPosition(0);
  stream->ReadBuffer(bytes, 24);
  // The values are small, so the lowest byte of each field is enough: first page at 0, last page
  // at 4, breaking at 8, break number at 12, first column at 16. Moving a field breaks the reading
  // of records in this layout.
  EXPECT_EQ(bytes[0], 3);
  EXPECT_EQ(bytes[4], 5);
  EXPECT_EQ(bytes[8], 1);
  EXPECT_EQ(bytes[12], 7);
  EXPECT_EQ(bytes[16], 2);
  EXPECT_EQ(bytes[21], 0);

  TppGroup other(&form);
  TppCacheManager second;
  second.SetCacheables({&other});
  // Puts the raw bytes in as the record of page 0 of an unrelated cache, so the second group can
  // know the values only by decoding them.
  second.CacheStreamFor(TppGroup::kCacheRecordSize)->WriteBuffer(bytes, 24);
  second.RestorePage(0);
  EXPECT_EQ(other.FirstPageNo(), 3);
  EXPECT_EQ(other.LastPageNo(), 5);
  EXPECT_TRUE(other.Breaking());
  EXPECT_EQ(other.BreakNo(), 7);
  EXPECT_EQ(other.FirstColumn(), 2);
}

// A run over pages 3 to 5 after a run on pages 1 and 2.
TEST_F(ppGroupTest, EveryCachedPageOfTheRunTakesTheRunsFinalPageRange) {
  TppGroup neighbour(&form);  // same record size, shares the stream
  TppCacheManager manager;
  manager.SetCacheables({group, &neighbour});
  for (int page = 1; page <= 5; ++page) {
    Engine().SetPageNo(page);
    if (page == 1) group->RecordRunStart(1, 1);
    if (page == 3) {
      group->SetBreakNo(1);
      group->RecordRunStart(3, 1);
    }
    // The order within a page matters: start the run, update the last page, then save. Page 3 is
    // first saved with the range 3 to 3; the updates on pages 4 and 5 must rewrite that earlier
    // record to 3 to 5.
    group->UpdateLastPageNo();
    manager.SavePage(page);
  }
  // The neighbour alone saves later pages: the stream reaches page 8.
  for (int page = 6; page <= 8; ++page) {
    neighbour.SetCacheStream(manager.CacheStreamFor(TppGroup::kCacheRecordSize));
    neighbour.SaveToCache(page);
  }
  // The engine is still on page 5 while the shared stream now reaches page 8. The update has to go
  // by the pages this group saved, not by the length of the stream.
  group->UpdateLastPageNo();

  TppGroup reader(&form);
  // The reader borrows the group's stream, count and position and so reads the same records
  // without disturbing the group's state.
  reader.SetCacheStream(group->CacheStream());
  reader.SetCacheCount(group->CacheCount());
  reader.SetCachePosition(group->CachePosition());
  auto range = [&](int aPage) {
    // Wipes the range left by the previous call; a restore that did nothing would show as -1.
    reader.RecordRunStart(-1, -1);
    reader.RestoreFromCache(aPage);
    return std::pair(reader.FirstPageNo(), reader.LastPageNo());
  };
  EXPECT_EQ(range(2), std::pair(1, 2));
  for (int page = 3; page <= 5; ++page) EXPECT_EQ(range(page), std::pair(3, 5)) << page;

  Engine().SetPageNo(4);
  group->RestoreFromCache(4);
  // The run covers pages 3 to 5, so page 4 is number 4 - 3 + 1 = 2 of 5 - 3 + 1 = 3.
  EXPECT_EQ(group->PageNo(), 2);
  EXPECT_EQ(group->PageCount(), 3);
  EXPECT_FALSE(group->FirstPage());
}

// Records of pages the group never saved read as zeros, which look like the
// first run; they stay as they are.
TEST_F(ppGroupTest, ThePageRangeUpdateSkipsPagesTheGroupNeverSaved) {
  TppGroup neighbour(&form);
  TppCacheManager manager;
  manager.SetCacheables({group, &neighbour});
  group->RecordRunStart(1, 1);
  for (int page = 1; page <= 2; ++page) {
    Engine().SetPageNo(page);
    group->UpdateLastPageNo();
    manager.SavePage(page);
  }
  for (int page = 3; page <= 4; ++page) {
    neighbour.SetCacheStream(manager.CacheStreamFor(TppGroup::kCacheRecordSize));
    neighbour.SaveToCache(page);
  }
  // The run has reached page 3, but the group has saved pages 1 and 2 only. The update may write 3
  // into those records, while its empty places for pages 3 and 4 must keep a last page of 0.
  Engine().SetPageNo(3);
  group->UpdateLastPageNo();

  TppGroup reader(&form);
  reader.SetCacheStream(group->CacheStream());
  reader.SetCacheCount(group->CacheCount());
  reader.SetCachePosition(group->CachePosition());
  for (int page : {3, 4}) {
    reader.RestoreFromCache(page);
    EXPECT_EQ(reader.LastPageNo(), 0) << page;
  }
  reader.RestoreFromCache(2);
  EXPECT_EQ(reader.LastPageNo(), 3);
}

TEST_F(ppGroupTest, KeepTogetherRollsTheRunBackOnce) {
  group->SetKeepTogether(true);
  group->PrepareKeepTogether();
  TppPage* page = Engine().GetPage();
  (new TppDrawText())->SetPage(page);
  Engine().SetPageHasOutput(true);

  group->SetBreakNo(4);
  // Notes where the run starts: break number 4 and one command on the page. The page has output,
  // so the run does not count as kept yet and may be rolled back.
  group->BeginKeepTogether();
  EXPECT_FALSE(group->KeptTogether());
  (new TppDrawText())->SetPage(page);
  (new TppDrawText())->SetPage(page);
  group->SetBreakNo(9);

  // Brings back break number 4, removes the two commands drawn since and has the pipelines
  // restored. KeptTogether is now true, which turns the second call below into a no-op: break
  // number 9 stays.
  group->RestoreKeepTogether();
  EXPECT_EQ(group->BreakNo(), 4);
  EXPECT_TRUE(group->KeptTogether());
  EXPECT_EQ(page->DrawCommandCount(), 1);
  EXPECT_EQ(Engine().Restores, 1);

  group->SetBreakNo(9);
  group->RestoreKeepTogether();
  EXPECT_EQ(group->BreakNo(), 9);
  EXPECT_EQ(Engine().Restores, 1);
}

TEST_F(ppGroupTest, KeepTogetherAtTheTopOfAnEmptyPageIsNeverRolledBack) {
  group->SetKeepTogether(true);
  group->PrepareKeepTogether();
  // A run that starts on a page without output counts as kept from the beginning. Rolling it back
  // would only start it on an empty page again.
  Engine().SetPageHasOutput(false);
  group->BeginKeepTogether();
  EXPECT_TRUE(group->KeptTogether());
  group->RestoreKeepTogether();
  EXPECT_EQ(Engine().Restores, 0);
}

TEST_F(ppGroupTest, OutlineChildrenAreTheNextInnerGroup) {
  auto* inner = new TppGroup(&form);
  // Groups nest in the order they join the report, so this one lies inside the fixture's group.
  inner->SetReport(report);
  EXPECT_EQ(group->GetOutlineChildren(), (std::vector<TObject*>{inner}));
  EXPECT_TRUE(inner->GetOutlineChildren().empty());
  // The report holds the outer group only; the parents are found from it.
  EXPECT_EQ(report->GetOutlineChildren(), (std::vector<TObject*>{group}));
  EXPECT_EQ(inner->GetOutlineParent(), group);
  EXPECT_EQ(group->GetOutlineParent(), report);
  TppGroup loose(&form);
  EXPECT_EQ(ppFindContainerOf(report, &loose), nullptr);
}

TEST_F(ppGroupTest, StreamsThresholdsPipelineNameAndFlags) {
  TppDBPipeline* pipe = MakePipeline({"a"});
  pipe->SetName("ppDBPipeline1");
  group->SetName("ppGroup1");
  group->SetDataPipeline(pipe);
  group->SetBreakName("Cust");
  // Thousandths of a millimetre: 25400 are 25.4 mm, which is the 1.0 inch read back at the end.
  group->SetmmNewPageThreshold(25400);
  group->SetReprintOnSubsequentPage(false);
  const std::string binary = WriteReport(form, *report);

  // A fresh root keeps the copy apart from the original form, so the values checked below come
  // from the stream.
  TComponent root(nullptr);
  TppCustomReport* read = ReadReport(root, binary);
  ASSERT_EQ(read->GroupCount(), 1);
  TppGroup* copy = read->Groups(0);
  EXPECT_EQ(copy->BreakName(), "Cust");
  EXPECT_EQ(copy->mmNewPageThreshold(), 25400);
  EXPECT_FALSE(copy->ReprintOnSubsequentPage());
  EXPECT_EQ(copy->DataPipelineName(), "ppDBPipeline1");
  EXPECT_FLOAT_EQ(copy->GetNewPageThreshold(), 1.0f);  // inches
}

// The report binds a loaded group to the pipeline its template names, and
// moves it along when that pipeline is replaced.
TEST_F(ppGroupTest, TheReportResolvesAndRebindsTheGroupsPipeline) {
  TppDBPipeline* pipe = MakePipeline({"a"});
  pipe->SetName("ppDBPipeline1");
  group->SetDataPipeline(pipe);
  const std::string binary = WriteReport(form, *report);

  TComponent root(nullptr);
  auto* found = new TppDBPipeline(&root);
  // Resolving matches by name, so this pipeline must carry the name the written group refers to.
  found->SetName("ppDBPipeline1");
  TppCustomReport* read = ReadReport(root, binary);
  ASSERT_EQ(read->GroupCount(), 1);
  ppResolveReportPipelines(*read);
  EXPECT_EQ(read->Groups(0)->DataPipeline(), found);

  auto* replacement = new TppDBPipeline(&root);
  // The last argument names the pipeline being replaced; the group bound to it moves to the new
  // one.
  ppRebindDataPipelines(*read, replacement, found->GetUserName());
  EXPECT_EQ(read->Groups(0)->DataPipeline(), replacement);
}

TEST_F(ppGroupTest, ACustomBreakFollowsItsTextThroughRenameAndRemoval) {
  TppLabel* label = BreakOnLabel("CustLabel");
  label->SetName("NameLabel");
  EXPECT_EQ(group->BreakName(), "NameLabel");
  EXPECT_EQ(group->GetBreakComponent(), label);
  // Removing the component must clear both the name and the pointer, or the group would go on
  // reading a deleted label.
  delete label;
  EXPECT_EQ(group->BreakName(), "");
  EXPECT_EQ(group->GetBreakComponent(), nullptr);
}

}  // namespace
