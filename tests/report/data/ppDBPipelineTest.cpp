/*
 * Drives TppDBPipeline over small client datasets through traversal, ranges, bookmark fallback,
 * master-detail linking, failures and destruction. MakeTable builds a dataset, data source and
 * pipeline under one form; Traverse and Walk then step them in a fixed order: InitTraversal on the
 * pipelines, Open, First, and Next until Eof. The form owns what MakeTable creates, so tests hold
 * plain pointers and delete one by hand just to see how the others react. Range and fallback tests
 * take their cases from parameter tables, while the linking tests share one pair of customers and
 * orders.
 */
#include <gtest/gtest.h>

#include "platform/db/DBClient.h"
#include "report/data/ppDBPipe.h"
#include "report/model/ppExceptions.h"

namespace {

// A dataset with its data source and pipeline, owned by one form.
struct TTable {
  TClientDataSet* DataSet;
  TDataSource* Source;
  TppDBPipeline* Pipe;
};

// Each row must list its values in the order of defs, since they are appended by position. The
// pipeline's name gets the prefix pp so that it differs from the dataset's under the same owner.
TTable MakeTable(TComponent& form, const std::string& name, const std::vector<TFieldDef>& defs,
                 const std::vector<std::vector<Variant>>& rows) {
  auto* ds = new TClientDataSet(&form);
  ds->SetName(name);
  for (const TFieldDef& d : defs) ds->FieldDefs().Add(d.Name, d.DataType, d.Size);
  // The columns come from the field definitions, so those are added first; rows can be appended
  // once this call has created the dataset.
  ds->CreateDataSet();
  for (const auto& row : rows) ds->AppendRecord(row);
  auto* source = new TDataSource(&form);
  source->SetDataSet(ds);
  auto* pipe = new TppDBPipeline(&form);
  pipe->SetName("pp" + name);
  pipe->SetDataSource(source);
  return {ds, source, pipe};
}

// Rows 1 to count in one column, so a record's value equals its RecNo and the expected lists can
// be read as positions. A count of 0 gives no rows.
std::vector<std::vector<Variant>> Numbers(int count) {
  std::vector<std::vector<Variant>> rows;
  for (int i = 1; i <= count; ++i) rows.push_back({Variant(i)});
  return rows;
}

// What the engine does: prepare, open, position at the start, step to the end.
std::vector<int> Traverse(TppDataPipeline& pipe, const std::vector<TppDataPipeline*>& all, const char* field = "N",
                          int limit = 100) {
  // InitTraversal takes the whole list because a pipeline can find its details there, as
  // DatasetLevelDetailBecomesADetailPipeline shows.
  for (TppDataPipeline* p : all) p->InitTraversal(all);
  pipe.Open();
  pipe.First();
  std::vector<int> seen;
  // The limit ends a traversal that does not reach Eof, so a broken range fails a comparison
  // instead of hanging the test.
  while (!pipe.Eof() && !pipe.NoRecords() && limit-- > 0) {
    seen.push_back(pipe.GetFieldValue(field).AsInteger());
    pipe.Next();
  }
  return seen;
}

// gtest builds a new fixture for each test, so no components carry over from one test to the next.
class ppDBPipelineTest : public ::testing::Test {
protected:
  TComponent form{nullptr};
};

TEST_F(ppDBPipelineTest, TraversesAllRecordsAndCountsThem) {
  TTable t = MakeTable(form, "Numbers", {{"N", TFieldType::ftInteger}}, Numbers(4));
  EXPECT_EQ(Traverse(*t.Pipe, {t.Pipe}), (std::vector<int>{1, 2, 3, 4}));
  // TraversalCount counts visited records, RecordNo counts moves from 0: four records give 4 and
  // 3.
  EXPECT_EQ(t.Pipe->TraversalCount, 4);
  EXPECT_EQ(t.Pipe->RecordNo, 3);  // the last Next found the end without moving
  EXPECT_TRUE(t.Pipe->Eof());
}

TEST_F(ppDBPipelineTest, EmptyDataReportsNoRecordsAndFirstDoesNothing) {
  TTable t = MakeTable(form, "Empty", {{"N", TFieldType::ftInteger}}, {});
  struct TCounter : TObject {
    int Firsts = 0;
    void OnFirst(TObject*) { ++Firsts; }
  } counter;
  t.Pipe->OnFirst = TNotifyEvent(&counter, &TCounter::OnFirst);
  EXPECT_TRUE(Traverse(*t.Pipe, {t.Pipe}).empty());
  EXPECT_TRUE(t.Pipe->NoRecords());
  EXPECT_TRUE(t.Pipe->GetFieldValue("N").IsNull());
  t.Pipe->First();  // opening found no records already: no move, no event
  // Traverse called First once as well, so the zero covers both calls.
  EXPECT_EQ(counter.Firsts, 0);
}

// One range setup with the values it must visit. MoveBy is the expected step: -1 for the cases
// that begin at the last record, 1 for the others.
struct RangeCase {
  TppRangeBeginType Begin;
  TppRangeEndType End;
  // Passed to the pipeline in each case, but it is the reCount cases that depend on it: 3 visits
  // three records, 0 visits none.
  int EndCount;
  int StartAt;  // RecNo of the start bookmark, 0 for none
  std::vector<int> Expected;
  int MoveBy;
};

class ppPipelineRangeTest : public ppDBPipelineTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(ppPipelineRangeTest, VisitsTheRecordsOfTheRange) {
  const RangeCase& c = GetParam();
  TTable t = MakeTable(form, "Numbers", {{"N", TFieldType::ftInteger}}, Numbers(10));
  t.Pipe->SetRangeBegin(c.Begin);
  t.Pipe->SetRangeEnd(c.End);
  t.Pipe->SetRangeEndCount(c.EndCount);
  // The direction follows from the range bounds, so it can be read before the pipeline is opened.
  EXPECT_EQ(t.Pipe->MoveBy(), c.MoveBy);
  // The bookmark stands for the current record at whichever end of the range names it. With
  // rbCurrentRecord it is the start: 8 gives 8, 9, 10. With reCurrentRecord it is the end: 3 gives
  // 1, 2, 3. It is taken before Traverse, which moves the dataset.
  if (c.StartAt) {
    t.DataSet->SetRecNo(c.StartAt);
    t.Pipe->StartBookmark = t.DataSet->GetBookmark();
  }
  EXPECT_EQ(Traverse(*t.Pipe, {t.Pipe}), c.Expected);
}

// Edge cases among these: a count of 0 visits nothing although ten records exist, current to
// current visits exactly one record, and a backward range includes its bookmark, so 7 gives 10, 9,
// 8, 7.
INSTANTIATE_TEST_SUITE_P(
    Ranges, ppPipelineRangeTest,
    ::testing::Values(
        RangeCase{TppRangeBeginType::rbFirstRecord, TppRangeEndType::reLastRecord, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 1},
        RangeCase{TppRangeBeginType::rbLastRecord, TppRangeEndType::reFirstRecord, 0, 0, {10, 9, 8, 7, 6, 5, 4, 3, 2, 1}, -1},
        RangeCase{TppRangeBeginType::rbFirstRecord, TppRangeEndType::reCount, 3, 0, {1, 2, 3}, 1},
        RangeCase{TppRangeBeginType::rbFirstRecord, TppRangeEndType::reCount, 0, 0, {}, 1},
        RangeCase{TppRangeBeginType::rbCurrentRecord, TppRangeEndType::reCurrentRecord, 0, 4, {4}, 1},
        RangeCase{TppRangeBeginType::rbCurrentRecord, TppRangeEndType::reLastRecord, 0, 8, {8, 9, 10}, 1},
        RangeCase{TppRangeBeginType::rbFirstRecord, TppRangeEndType::reCurrentRecord, 0, 3, {1, 2, 3}, 1},
        RangeCase{TppRangeBeginType::rbLastRecord, TppRangeEndType::reCurrentRecord, 0, 7, {10, 9, 8, 7}, -1}));

TEST_F(ppDBPipelineTest, CountRangeLastEndsOnTheStepAfterTheCount) {
  TTable t = MakeTable(form, "Numbers", {{"N", TFieldType::ftInteger}}, Numbers(10));
  t.Pipe->SetRangeEnd(TppRangeEndType::reCount);
  t.Pipe->SetRangeEndCount(3);
  Traverse(*t.Pipe, {t.Pipe});
  EXPECT_EQ(t.Pipe->TraversalCount, 3);
  // The range covers 1, 2 and 3, yet Last lands on 4, one step past the count, and LastRecord
  // holds there. TraversalCount is checked before this call, while it still reflects the traversal
  // alone.
  t.Pipe->Last();
  EXPECT_EQ(t.Pipe->GetFieldValue("N").AsInteger(), 4);
  EXPECT_TRUE(t.Pipe->LastRecord());
}

// RecordNo is the distance from the start of the range, not a position in the dataset: starting at
// 5, two steps back reach value 3 with RecordNo 2.
TEST_F(ppDBPipelineTest, BackwardRangeStillCountsRecordNoUp) {
  TTable t = MakeTable(form, "Numbers", {{"N", TFieldType::ftInteger}}, Numbers(5));
  t.Pipe->SetRangeBegin(TppRangeBeginType::rbLastRecord);
  t.Pipe->SetRangeEnd(TppRangeEndType::reFirstRecord);
  t.Pipe->InitTraversal({t.Pipe});
  t.Pipe->Open();
  t.Pipe->First();
  t.Pipe->Next();
  t.Pipe->Next();
  EXPECT_EQ(t.Pipe->RecordNo, 2);
  EXPECT_EQ(t.Pipe->GetFieldValue("N").AsInteger(), 3);
}

// After a refresh the saved bookmark is gone: the pipeline counts its steps
// again from the start of its range and in its direction.
struct FallbackCase {
  TppRangeBeginType Begin;
  TppRangeEndType End;
  // RecNo for the start bookmark, 0 to set none.
  int StartAt;
  // The value after First and two calls of Next, which the fallback must reach again.
  int Expected;
};

class ppBookmarkFallbackTest : public ppDBPipelineTest, public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(ppBookmarkFallbackTest, InvalidBookmarkRepositionsFromTheRangeStart) {
  const FallbackCase& c = GetParam();
  TTable t = MakeTable(form, "Numbers", {{"N", TFieldType::ftInteger}}, Numbers(10));
  t.Pipe->SetRangeBegin(c.Begin);
  t.Pipe->SetRangeEnd(c.End);
  if (c.StartAt) {
    t.DataSet->SetRecNo(c.StartAt);
    t.Pipe->StartBookmark = t.DataSet->GetBookmark();
  }
  t.Pipe->InitTraversal({t.Pipe});
  t.Pipe->Open();
  t.Pipe->First();
  t.Pipe->Next();
  t.Pipe->Next();
  int here = t.Pipe->GetFieldValue("N").AsInteger();
  // Moves the dataset away behind the pipeline's back. If GotoBookmark left the cursor alone, the
  // value would be 1, which none of the cases expects.
  t.DataSet->First();
  t.Pipe->GotoBookmark(987654);  // no such record
  EXPECT_EQ(t.Pipe->GetFieldValue("N").AsInteger(), here);
  EXPECT_EQ(here, c.Expected);
}

// Each expected value lies two steps from its range start: 1 forward to 3, 10 back to 8, and the
// bookmark at 5 forward to 7.
INSTANTIATE_TEST_SUITE_P(Ranges, ppBookmarkFallbackTest,
                         ::testing::Values(FallbackCase{TppRangeBeginType::rbFirstRecord, TppRangeEndType::reLastRecord, 0, 3},
                                           FallbackCase{TppRangeBeginType::rbLastRecord, TppRangeEndType::reFirstRecord, 0, 8},
                                           FallbackCase{TppRangeBeginType::rbCurrentRecord, TppRangeEndType::reLastRecord, 5, 7}));

// Customers 1 to 4; orders only for 1 and 3, ordered by customer.
class ppMasterDetailTest : public ppDBPipelineTest {
protected:
  void SetUp() override {
    master = MakeTable(form, "Customers", {{"CUSTNO", TFieldType::ftInteger}},
                       {{Variant(1)}, {Variant(2)}, {Variant(3)}, {Variant(4)}});
    detail = MakeTable(form, "Orders", {{"CUSTNO", TFieldType::ftInteger}, {"ORDERNO", TFieldType::ftInteger}},
                       {{Variant(1), Variant(101)}, {Variant(1), Variant(102)}, {Variant(3), Variant(301)}});
    // The detail holds the link. The second argument names the master's field and the third the
    // detail's.
    detail.Pipe->AddLink(master.Pipe, "CUSTNO", "CUSTNO");
  }
  // Each visited master with its details, as the engine would print them.
  std::string Walk() {
    std::vector<TppDataPipeline*> all{master.Pipe, detail.Pipe};
    for (TppDataPipeline* p : all) p->InitTraversal(all);
    master.Pipe->Open();
    detail.Pipe->Open();
    master.Pipe->First();
    std::string out;
    // The guard allows 20 masters, well above the four in the table, so a master that misses its
    // Eof yields a wrong string instead of an endless loop.
    for (int guard = 0; !master.Pipe->Eof() && guard < 20; ++guard) {
      // Written before the details are read, so a visited master without orders still leaves its
      // mark, such as "M2:".
      out += "M" + master.Pipe->GetFieldValue("CUSTNO").AsString() + ":";
      // The detail starts over for each master, at the first order of the customer the master now
      // stands on.
      detail.Pipe->First();
      while (!detail.Pipe->Eof() && !detail.Pipe->NoRecords()) {
        out += detail.Pipe->GetFieldValue("ORDERNO").AsString() + " ";
        detail.Pipe->Next();
      }
      master.Pipe->Next();
    }
    return out;
  }
  TTable master, detail;
};

// Skipping is on unless a test turns it off: the master's Next passes over customer 2, and after
// customer 3 it runs to the end without stopping at 4.
TEST_F(ppMasterDetailTest, MastersWithoutDetailsAreSkipped) {
  EXPECT_TRUE(detail.Pipe->IsLinked());
  EXPECT_EQ(Walk(), "M1:101 102 M3:301 ");
}

TEST_F(ppMasterDetailTest, NoSkippingWhenADetailAsksForAllMasters) {
  // The setting sits on the detail but changes how the master steps: customers 2 and 4 are now
  // visited and print nothing after the colon.
  detail.Pipe->SetSkipWhenNoRecords(false);
  EXPECT_EQ(Walk(), "M1:101 102 M2:M3:301 M4:");
}

TEST_F(ppMasterDetailTest, RangeIndexRemembersRangesAndEmptyMasters) {
  detail.Pipe->SetSkipWhenNoRecords(false);
  Walk();
  TppLinkRangeIndex* index = detail.Pipe->RangeIndex();
  ASSERT_NE(index, nullptr);
  // Neither -1 is a valid position, so the checks below also prove that the calls filled in both
  // values.
  int32_t b = -1, e = -1;
  // Entry 0 belongs to customer 1, whose orders 101 and 102 are detail records 0 and 1; positions
  // count from 0 and the end is inclusive. Entry 1 is remembered as empty, so asking for its begin
  // returns false.
  EXPECT_TRUE(index->GetRangeBegin(0, b));
  EXPECT_TRUE(index->GetRangeEnd(0, e));
  EXPECT_EQ(b, 0);
  EXPECT_EQ(e, 1);
  EXPECT_TRUE(index->IsEmpty(1));  // customer 2
  EXPECT_FALSE(index->GetRangeBegin(1, b));
  // A second walk answers from the index and visits the same records.
  EXPECT_EQ(Walk(), "M1:101 102 M2:M3:301 M4:");
}

// Moving the master is enough to update the detail: First is not called on the detail here, yet it
// already reports that customer 2 has no match.
TEST_F(ppMasterDetailTest, DetailWithoutMatchReportsNoRecords) {
  detail.Pipe->SetSkipWhenNoRecords(false);
  std::vector<TppDataPipeline*> all{master.Pipe, detail.Pipe};
  for (TppDataPipeline* p : all) p->InitTraversal(all);
  master.Pipe->Open();
  detail.Pipe->Open();
  master.Pipe->First();
  master.Pipe->Next();  // customer 2
  EXPECT_TRUE(detail.Pipe->NoLinkMatch);
  EXPECT_TRUE(detail.Pipe->NoRecords());
  EXPECT_TRUE(detail.Pipe->GetFieldValue("ORDERNO").IsNull());
}

// A detail whose data fails to move once, in the middle of positioning.
class TFailingPipeline : public TppDBPipeline {
public:
  using TppDBPipeline::TppDBPipeline;
  // How many moves still succeed before one throws; -1 turns the failure off.
  int FailAfter = -1;
  int MoveData(int count) override {
    // The decrement takes effect before the throw, so the 0 that triggers it turns into -1 and the
    // following moves work. With 1, the first move succeeds and the second throws.
    if (FailAfter >= 0 && FailAfter-- == 0) throw EDatabaseError("read failed");
    return TppDBPipeline::MoveData(count);
  }
};

TEST_F(ppMasterDetailTest, FailureWhilePositioningLeavesTheLinkStateReady) {
  auto* failing = new TFailingPipeline(&form);
  failing->SetDataSource(detail.Source);
  failing->AddLink(master.Pipe, "CUSTNO", "CUSTNO");
  // Both details read the same dataset. Freeing these links leaves the failing pipeline as the one
  // linked to the master.
  detail.Pipe->FreeLinks();
  std::vector<TppDataPipeline*> all{master.Pipe, failing};
  for (TppDataPipeline* p : all) p->InitTraversal(all);
  master.Pipe->Open();
  failing->Open();
  master.Pipe->First();
  // Set after First, so the initial positioning succeeds and the very next move of the detail
  // throws.
  failing->FailAfter = 0;
  EXPECT_THROW(master.Pipe->Next(), EDatabaseError);  // the detail follows the master and fails
  // The exception must not leave the detail marked as busy, or later positioning could not be
  // relied on. The First below then finds order 101 as usual.
  EXPECT_TRUE(failing->LinkStateReady);
  EXPECT_FALSE(failing->Moving);
  failing->FailAfter = -1;
  master.Pipe->First();
  EXPECT_EQ(failing->GetFieldValue("ORDERNO").AsInteger(), 101);
}

TEST_F(ppMasterDetailTest, AddLinkRefusesMissingOrCircularMasters) {
  const std::string message = "TppCustomDataPipeline.AddLink: Unable to create link, MasterDataPipeline is nil";
  TTable other = MakeTable(form, "Other", {{"N", TFieldType::ftInteger}}, {});
  try {
    other.Pipe->AddLink(nullptr, "N", "N");
    FAIL();
  } catch (const EDataError& e) {
    EXPECT_EQ(e.Message(), message);
  }
  // A pipeline cannot be its own master, the shortest possible circle.
  EXPECT_THROW(other.Pipe->AddLink(other.Pipe, "N", "N"), EDataError);
  // The master of a master cannot become a detail of it.
  EXPECT_THROW(master.Pipe->AddLink(detail.Pipe, "CUSTNO", "CUSTNO"), EDataError);
  // An unknown detail field is not refused: the link is created with an empty detail name and
  // keeps its master field.
  TppMasterFieldLink* link = other.Pipe->AddLink(master.Pipe, "CUSTNO", "NoSuchAlias");
  EXPECT_EQ(link->DetailFieldName(), "");
  EXPECT_EQ(link->MasterFieldName(), "CUSTNO");
}

TEST_F(ppMasterDetailTest, ANewMasterFreesTheLinksTheSameMasterKeepsThem) {
  detail.Pipe->SetMasterDataPipeline(master.Pipe);
  EXPECT_EQ(detail.Pipe->GetLinkCount(), 1);
  TTable other = MakeTable(form, "Other", {{"N", TFieldType::ftInteger}}, {});
  // The link from SetUp names CUSTNO, a field that Other does not have, so it cannot stay with the
  // new master.
  detail.Pipe->SetMasterDataPipeline(other.Pipe);
  EXPECT_EQ(detail.Pipe->GetLinkCount(), 0);
  EXPECT_FALSE(detail.Pipe->IsLinked());
}

// The detail must not keep a pointer to a deleted master: it becomes null, and the link goes with
// it.
TEST_F(ppMasterDetailTest, DestroyedMasterLeavesTheDetailUnlinked) {
  delete master.Pipe;
  EXPECT_EQ(detail.Pipe->MasterDataPipeline(), nullptr);
  EXPECT_EQ(detail.Pipe->GetLinkCount(), 0);
}

TEST_F(ppDBPipelineTest, DatasetLevelDetailBecomesADetailPipeline) {
  TTable master = MakeTable(form, "Head", {{"N", TFieldType::ftInteger}}, Numbers(3));
  TTable lines = MakeTable(form, "Lines", {{"N", TFieldType::ftInteger}}, {{Variant(1)}, {Variant(1)}, {Variant(3)}});
  // Here the relation is set between the datasets, without AddLink. InitTraversal on the master
  // then finds Lines in the list and makes it a detail.
  lines.DataSet->SetMasterSource(master.Source);
  lines.DataSet->SetMasterFields("N");
  lines.DataSet->Close();
  lines.DataSet->SetData(TDataPacket{lines.DataSet->FieldDefs(), {{Variant(1)}, {Variant(1)}, {Variant(3)}}});
  std::vector<TppDataPipeline*> all{master.Pipe, lines.Pipe};
  master.Pipe->InitTraversal(all);
  EXPECT_EQ(lines.Pipe->MasterDataPipeline(), master.Pipe);
  // Having a master is not the same as being linked: no field link was added, so IsLinked stays
  // false.
  EXPECT_FALSE(lines.Pipe->IsLinked());
  ASSERT_NE(master.Pipe->DetailPipelines(), nullptr);
  EXPECT_EQ(master.Pipe->DetailPipelines()->size(), 1u);
  // The dataset filters; the pipeline skips the master without lines.
  master.Pipe->Open();
  lines.Pipe->Open();
  master.Pipe->First();
  std::string walk;
  for (; !master.Pipe->Eof(); master.Pipe->Next()) {
    walk += "M" + master.Pipe->GetFieldValue("N").AsString() + ":";
    for (lines.Pipe->First(); !lines.Pipe->Eof() && !lines.Pipe->NoRecords(); lines.Pipe->Next()) walk += "l";
  }
  // Each line adds one l: head 1 has two, head 2 has none and is skipped, head 3 has one.
  EXPECT_EQ(walk, "M1:llM3:l");
}

}  // namespace

namespace {

// Forms free their components in either order; the pipeline must let go of
// its data source and dataset whichever goes first.
TEST(ppDBPipelineLifetime, ComponentsGoInAnyOrder) {
  // Order 0 adds a pipeline to the form before the dataset and source exist; order 1 uses the one
  // MakeTable creates after them. Deleting the form therefore meets them in both sequences, with
  // the pipeline open and CloseDataSource on.
  for (int order = 0; order < 2; ++order) {
    auto* form = new TComponent(nullptr);
    TppDBPipeline* early = order == 0 ? new TppDBPipeline(form) : nullptr;
    TTable t = MakeTable(*form, "Data", {{"N", TFieldType::ftInteger}}, Numbers(3));
    TppDBPipeline* pipe = early ? early : t.Pipe;
    if (early) early->SetDataSource(t.Source);
    pipe->SetCloseDataSource(true);
    pipe->InitTraversal({pipe});
    pipe->Open();
    pipe->First();
    delete form;
  }
  TComponent form(nullptr);
  TTable t = MakeTable(form, "Data", {{"N", TFieldType::ftInteger}}, Numbers(3));
  t.Pipe->Open();
  // The source goes while the pipeline is open. The pipeline must then read as inactive and at the
  // end of its data, so that a loop over it stops.
  delete t.Source;
  EXPECT_EQ(t.Pipe->DataSource(), nullptr);
  EXPECT_FALSE(t.Pipe->GetActive());
  EXPECT_TRUE(t.Pipe->GetDataEOF());
  delete t.DataSet;
  EXPECT_EQ(t.Pipe->OpenedDataSet(), nullptr);
}

}  // namespace
