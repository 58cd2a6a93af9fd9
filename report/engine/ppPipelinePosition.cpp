/*
 * Saves and restores where a data pipeline stands, and packs the engine's page checkpoint into a
 * fixed record. Save and Restore work on the live pipeline, while Write and Read move the same
 * fields through a byte buffer. The record has no field names, so both sides must keep the same
 * order and the same skipped bytes.
 */
#include "report/engine/ppPipelinePosition.h"

#include <cstring>

TppPipelinePosition TppPipelinePosition::Save(TppDataPipeline* aPipeline) {
  TppPipelinePosition p;
  if (!aPipeline) return p;
  p.NoRecords = aPipeline->NoRecords();
  p.LastRecord = aPipeline->LastRecord();
  p.FirstRecord = aPipeline->FirstRecord();
  p.TraversalCount = aPipeline->TraversalCount;
  // The record number is kept here even for an inactive pipeline, because Restore needs it to go
  // back to the last record.
  if (p.LastRecord) p.RecordNo = aPipeline->RecordNo;
  if (aPipeline->GetActive()) {
    p.HasBookmark = true;
    // The bookmark belongs to the saved position until Restore with aFreeBookmark, or
    // FreeBookmark, releases it on the pipeline.
    p.Bookmark = aPipeline->GetBookmark();
    p.RecordNo = aPipeline->RecordNo;
  }
  return p;
}

void TppPipelinePosition::Restore(TppDataPipeline* aPipeline, bool aFreeBookmark) {
  if (!aPipeline) return;
  using S = TppRecordStateType;
  // All three flags are cleared first because AddRecordState only adds; a flag set since the save
  // would otherwise survive.
  aPipeline->RemoveRecordState(TppRecordState{S::FirstRecord, S::LastRecord, S::NoRecords});
  TppRecordState held;
  if (NoRecords) held.Include(S::NoRecords);
  if (LastRecord) held.Include(S::LastRecord);
  if (FirstRecord) held.Include(S::FirstRecord);
  aPipeline->AddRecordState(held);
  aPipeline->TraversalCount = TraversalCount;
  // The flags just put back choose the move, with the first record taking precedence when both are
  // set, as with a single record. Neither of the first two moves needs the bookmark.
  if (aPipeline->FirstRecord()) {
    aPipeline->First();
  } else if (aPipeline->LastRecord()) {
    aPipeline->SetRecordNo(RecordNo);
    aPipeline->Last();
  } else if (HasBookmark && aPipeline->GetActive()) {
    aPipeline->SetRecordNo(RecordNo);
    aPipeline->GotoBookmark(Bookmark);
  }
  if (aFreeBookmark) FreeBookmark(aPipeline);
}

void TppPipelinePosition::FreeBookmark(TppDataPipeline* aPipeline) {
  // HasBookmark guards against a double release; a second call does nothing.
  if (!HasBookmark) return;
  if (aPipeline) aPipeline->FreeBookmark(Bookmark);
  HasBookmark = false;
  Bookmark = 0;
}

void TppPipelinePosition::Write(TppCacheRecordWriter& aRecord) const {
  aRecord.Flag(NoRecords).Flag(LastRecord).Flag(FirstRecord).Flag(HasBookmark);
  // Bookmarks are record handles of the dataset; the record keeps 32 bits of them.
  aRecord.Int32(static_cast<int32_t>(Bookmark)).Int32(TraversalCount).Int32(RecordNo);
}

TppPipelinePosition TppPipelinePosition::Read(TppCacheRecordReader& aRecord) {
  TppPipelinePosition p;
  p.NoRecords = aRecord.Flag();
  p.LastRecord = aRecord.Flag();
  p.FirstRecord = aRecord.Flag();
  p.HasBookmark = aRecord.Flag();
  p.Bookmark = aRecord.Int32();
  p.TraversalCount = aRecord.Int32();
  p.RecordNo = aRecord.Int32();
  return p;
}

void TppEngineCheckpoint::Write(uint8_t* aBuffer) const {
  // Skipped bytes are not written later, so zeroing gives them a fixed value. The buffer must hold
  // 68 bytes: 4 for flags and padding, 12 for counters, 8 for state bits, 12 for section and
  // pending flags, and twice 16 for the positions.
  std::memset(aBuffer, 0, RecordSize);
  TppCacheRecordWriter record({aBuffer, RecordSize});
  record.Flag(AdvancePending).Flag(LastColumnStarted).Flag(EndOfData).Skip(1);
  record.Int32(BandIndex).Int32(BandList).Int32(ReportBandCount);
  // StateBits of 40, that is 8 and 32, sets the third and fourth slots; bits without a slot are
  // not stored.
  for (uint16_t bit : StateBitSlots) {
    if (bit == 0)
      record.Skip(1);
    else
      record.Flag((StateBits & bit) != 0);
  }
  record.Skip(1);
  for (uint16_t bit : SectionSlots) record.Flag((PrintingSections & bit) != 0);
  record.Flag(MainTraversalPending).Flag(SecondTraversalPending).Flag(RecordStepPending);
  MainPosition.Write(record);
  SecondPosition.Write(record);
}

TppEngineCheckpoint TppEngineCheckpoint::Read(const uint8_t* aBuffer) {
  TppEngineCheckpoint c;
  TppCacheRecordReader record({aBuffer, RecordSize});
  c.AdvancePending = record.Flag();
  c.LastColumnStarted = record.Flag();
  c.EndOfData = record.Flag();
  record.Skip(1);
  c.BandIndex = record.Int32();
  c.BandList = record.Int32();
  c.ReportBandCount = record.Int32();
  // The flag is read before the bit is tested, so an unused slot still moves the reader on by one
  // byte.
  for (uint16_t bit : StateBitSlots)
    if (record.Flag() && bit != 0) c.StateBits |= bit;
  record.Skip(1);
  for (uint16_t bit : SectionSlots)
    if (record.Flag()) c.PrintingSections |= bit;
  c.MainTraversalPending = record.Flag();
  c.SecondTraversalPending = record.Flag();
  c.RecordStepPending = record.Flag();
  c.MainPosition = TppPipelinePosition::Read(record);
  c.SecondPosition = TppPipelinePosition::Read(record);
  return c;
}
