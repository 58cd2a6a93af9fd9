#include "report/engine/ppPipelinePosition.h"

#include <cstring>

void ppWriteCacheInt32(uint8_t* aBuffer, int32_t aValue) {
  const auto v = static_cast<uint32_t>(aValue);
  for (int i = 0; i < 4; ++i) aBuffer[i] = static_cast<uint8_t>(v >> (8 * i));
}

int32_t ppReadCacheInt32(const uint8_t* aBuffer) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(aBuffer[i]) << (8 * i);
  return static_cast<int32_t>(v);
}

TppPipelinePosition TppPipelinePosition::Save(TppDataPipeline* aPipeline) {
  TppPipelinePosition p;
  if (!aPipeline) return p;
  p.NoRecords = aPipeline->NoRecords();
  p.LastRecord = aPipeline->LastRecord();
  p.FirstRecord = aPipeline->FirstRecord();
  p.TraversalCount = aPipeline->TraversalCount;
  if (p.LastRecord) p.RecordNo = aPipeline->RecordNo;
  if (aPipeline->GetActive()) {
    p.HasBookmark = true;
    p.Bookmark = aPipeline->GetBookmark();
    p.RecordNo = aPipeline->RecordNo;
  }
  return p;
}

void TppPipelinePosition::Restore(TppDataPipeline* aPipeline, bool aFreeBookmark) {
  if (!aPipeline) return;
  using S = TppRecordStateType;
  aPipeline->RemoveRecordState(TppRecordState{S::FirstRecord, S::LastRecord, S::NoRecords});
  TppRecordState held;
  if (NoRecords) held.Include(S::NoRecords);
  if (LastRecord) held.Include(S::LastRecord);
  if (FirstRecord) held.Include(S::FirstRecord);
  aPipeline->AddRecordState(held);
  aPipeline->TraversalCount = TraversalCount;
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
  if (!HasBookmark) return;
  if (aPipeline) aPipeline->FreeBookmark(Bookmark);
  HasBookmark = false;
  Bookmark = 0;
}

void TppPipelinePosition::Write(uint8_t* aBuffer) const {
  aBuffer[0] = NoRecords;
  aBuffer[1] = LastRecord;
  aBuffer[2] = FirstRecord;
  aBuffer[3] = HasBookmark;
  // Bookmarks are record handles of the dataset; the record keeps 32 bits of them.
  ppWriteCacheInt32(aBuffer + 4, static_cast<int32_t>(Bookmark));
  ppWriteCacheInt32(aBuffer + 8, TraversalCount);
  ppWriteCacheInt32(aBuffer + 12, RecordNo);
}

TppPipelinePosition TppPipelinePosition::Read(const uint8_t* aBuffer) {
  TppPipelinePosition p;
  p.NoRecords = aBuffer[0] != 0;
  p.LastRecord = aBuffer[1] != 0;
  p.FirstRecord = aBuffer[2] != 0;
  p.HasBookmark = aBuffer[3] != 0;
  p.Bookmark = ppReadCacheInt32(aBuffer + 4);
  p.TraversalCount = ppReadCacheInt32(aBuffer + 8);
  p.RecordNo = ppReadCacheInt32(aBuffer + 12);
  return p;
}

void TppEngineCheckpoint::Write(uint8_t* aBuffer) const {
  std::memset(aBuffer, 0, RecordSize);
  aBuffer[0] = AdvancePending;
  aBuffer[1] = LastColumnStarted;
  aBuffer[2] = EndOfData;
  ppWriteCacheInt32(aBuffer + 4, BandIndex);
  ppWriteCacheInt32(aBuffer + 8, BandList);
  ppWriteCacheInt32(aBuffer + 12, ReportBandCount);
  for (size_t i = 0; i < StateBitSlots.size(); ++i)
    if (StateBitSlots[i] != 0) aBuffer[16 + i] = (StateBits & StateBitSlots[i]) != 0;
  for (size_t i = 0; i < SectionSlots.size(); ++i) aBuffer[24 + i] = (PrintingSections & SectionSlots[i]) != 0;
  aBuffer[33] = MainTraversalPending;
  aBuffer[34] = SecondTraversalPending;
  aBuffer[35] = RecordStepPending;
  MainPosition.Write(aBuffer + 36);
  SecondPosition.Write(aBuffer + 52);
}

TppEngineCheckpoint TppEngineCheckpoint::Read(const uint8_t* aBuffer) {
  TppEngineCheckpoint c;
  c.AdvancePending = aBuffer[0] != 0;
  c.LastColumnStarted = aBuffer[1] != 0;
  c.EndOfData = aBuffer[2] != 0;
  c.BandIndex = ppReadCacheInt32(aBuffer + 4);
  c.BandList = ppReadCacheInt32(aBuffer + 8);
  c.ReportBandCount = ppReadCacheInt32(aBuffer + 12);
  for (size_t i = 0; i < StateBitSlots.size(); ++i)
    if (StateBitSlots[i] != 0 && aBuffer[16 + i] != 0) c.StateBits |= StateBitSlots[i];
  for (size_t i = 0; i < SectionSlots.size(); ++i)
    if (aBuffer[24 + i] != 0) c.PrintingSections |= SectionSlots[i];
  c.MainTraversalPending = aBuffer[33] != 0;
  c.SecondTraversalPending = aBuffer[34] != 0;
  c.RecordStepPending = aBuffer[35] != 0;
  c.MainPosition = TppPipelinePosition::Read(aBuffer + 36);
  c.SecondPosition = TppPipelinePosition::Read(aBuffer + 52);
  return c;
}
