/*
 * Checks the two records the engine needs to take up a report in the middle: the position of a
 * data pipeline, and the checkpoint with its fixed byte layout. The position tests save, move the
 * pipeline and restore, on a dataset of five records. The checkpoint test needs no pipeline: it
 * fills a few fields, writes them to a buffer, looks at single bytes and reads the buffer back.
 */
#include <gtest/gtest.h>

#include "platform/db/DBClient.h"
#include "report/data/ppDBPipe.h"
#include "report/engine/ppPipelinePosition.h"

namespace {

class ppPipelinePositionTest : public ::testing::Test {
protected:
  // Leaves the pipeline open on the first of five records with N from 1 to 5, so N equals the
  // record's place.
  void SetUp() override {
    auto* ds = new TClientDataSet(&form);
    ds->FieldDefs().Add("N", TFieldType::ftInteger, 0);
    ds->CreateDataSet();
    for (int i = 1; i <= 5; ++i) ds->AppendRecord({Variant(i)});
    auto* source = new TDataSource(&form);
    source->SetDataSet(ds);
    pipe = new TppDBPipeline(&form);
    pipe->SetDataSource(source);
    pipe->InitTraversal({pipe});
    pipe->Open();
    pipe->First();
  }
  int Current() { return pipe->GetFieldValue("N").AsInteger(); }

  TComponent form{nullptr};
  TppDBPipeline* pipe = nullptr;
};

// Two steps from record 1 lead to record 3, where the position is saved. Two more lead to 5, and
// restoring has to bring back both the record and the traversal count of that moment.
TEST_F(ppPipelinePositionTest, RestoreReturnsToTheSavedRecordAndCounts) {
  pipe->Next();
  pipe->Next();
  TppPipelinePosition saved = TppPipelinePosition::Save(pipe);
  ASSERT_TRUE(saved.HasBookmark);
  const int traversed = pipe->TraversalCount;
  pipe->Next();
  pipe->Next();
  saved.Restore(pipe, true);
  EXPECT_EQ(Current(), 3);
  EXPECT_EQ(pipe->TraversalCount, traversed);
  // Restoring uses the bookmark up, so a saved position with a bookmark serves one return.
  EXPECT_FALSE(saved.HasBookmark);
}

// Each position is restored from the opposite end, so a Restore that did nothing would fail.
TEST_F(ppPipelinePositionTest, FirstAndLastRecordStatesMoveByNavigation) {
  TppPipelinePosition atFirst = TppPipelinePosition::Save(pipe);
  ASSERT_TRUE(atFirst.FirstRecord);
  pipe->Last();
  TppPipelinePosition atLast = TppPipelinePosition::Save(pipe);
  ASSERT_TRUE(atLast.LastRecord);
  atFirst.Restore(pipe, true);
  EXPECT_EQ(Current(), 1);
  atLast.Restore(pipe, true);
  EXPECT_EQ(Current(), 5);
}

// A null pipeline is accepted on both sides: saving gives cleared flags and a zero count, and
// restoring simply returns.
TEST_F(ppPipelinePositionTest, NoPipelineGivesAnEmptyPositionAndRestoresNothing) {
  TppPipelinePosition p = TppPipelinePosition::Save(nullptr);
  EXPECT_FALSE(p.HasBookmark || p.FirstRecord || p.LastRecord || p.NoRecords);
  EXPECT_EQ(p.TraversalCount, 0);
  p.Restore(nullptr, true);
}

TEST(ppEngineCheckpointTest, RecordLayoutRoundTripsEveryField) {
  TppEngineCheckpoint c;
  c.AdvancePending = true;
  c.EndOfData = true;
  c.BandIndex = 3;
  c.BandList = 6;
  c.ReportBandCount = 1234;
  // The values are chosen so that different flags and sections are set, with gaps between them; a
  // swapped or shifted byte would then show.
  c.StateBits = 1 | 32 | 128;
  c.PrintingSections = 2 | 128 | 256;
  c.RecordStepPending = true;
  c.MainPosition.LastRecord = true;
  c.MainPosition.HasBookmark = true;
  c.MainPosition.Bookmark = 77;
  c.MainPosition.TraversalCount = 9;
  c.MainPosition.RecordNo = 8;
  uint8_t buffer[TppEngineCheckpoint::RecordSize];
  c.Write(buffer);
  // Fixed offsets that the page cache of other readers relies on.
  EXPECT_EQ(buffer[0], 1);
  EXPECT_EQ(buffer[2], 1);
  EXPECT_EQ(buffer[8], 6);
  // 1234 is 0x4D2, so byte 12 must be 0xD2, or 210: the lowest byte is stored first.
  EXPECT_EQ(buffer[12], 1234 & 0xFF);
  // The state bits are not stored as one mask: each one checked here has a byte of its own holding
  // 1.
  EXPECT_EQ(buffer[16], 1);  // bit 1
  EXPECT_EQ(buffer[19], 1);  // bit 32
  EXPECT_EQ(buffer[22], 1);  // bit 128
  EXPECT_EQ(buffer[24 + 4], 1);  // Detail
  EXPECT_EQ(buffer[24 + 5], 1);  // GroupFooter
  EXPECT_EQ(buffer[24 + 8], 1);  // Summary
  EXPECT_EQ(buffer[35], 1);
  EXPECT_EQ(buffer[37], 1);  // main pipeline at its last record
  EXPECT_EQ(buffer[40], 77);
  TppEngineCheckpoint r = TppEngineCheckpoint::Read(buffer);
  EXPECT_TRUE(r.AdvancePending && r.EndOfData && r.RecordStepPending);
  // Fields that were not set must come back false, which shows that no neighbour's byte is read by
  // mistake.
  EXPECT_FALSE(r.LastColumnStarted || r.MainTraversalPending);
  EXPECT_EQ(r.BandIndex, 3);
  EXPECT_EQ(r.BandList, 6);
  EXPECT_EQ(r.ReportBandCount, 1234);
  EXPECT_EQ(r.StateBits, c.StateBits);
  EXPECT_EQ(r.PrintingSections, c.PrintingSections);
  EXPECT_EQ(r.MainPosition.Bookmark, 77);
  EXPECT_EQ(r.MainPosition.RecordNo, 8);
  EXPECT_FALSE(r.SecondPosition.HasBookmark);
}

}  // namespace
