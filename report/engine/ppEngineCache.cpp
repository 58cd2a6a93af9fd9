// The engine's page-cache protocol: page checkpoints saved and restored.

#include "report/engine/ppEngine.h"

#include "report/page/ppPublisher.h"
#include "report/model/ppCustomReport.h"

// Refreshes the cached page count first. Page 0 counts as not cached: with 3 pages cached, page 3
// gives false, while pages 0 and 4 give true.
bool TppEngine::PageNotCached() {
  DoGetCachedPageCount();
  return !(FAbsolutePageNo != 0 && FAbsolutePageNo <= CachedPageCount());
}

int32_t TppEngine::CachedPageCount() {
  DoGetCachedPageCount();
  return TppCustomEngine::CachedPageCount();
}

// Without page caching a busy engine outputs whichever page it is on. With caching only the page
// right after the cached ones passes, so with 3 cached pages only page 4 does.
bool TppEngine::IsPageOutputNeeded() {
  if (!Report() || !Busy()) return false;
  TppCustomReport* main = MainReport();
  TppPublisher* publisher = main ? main->Publisher() : nullptr;
  if (!publisher || !publisher->GetCachePages()) return true;
  return FAbsolutePageNo == CachedPageCount() + 1;
}

void TppEngine::FreePageEndBookmarks() {
  FPageEndMain.FreeBookmark(FMainPipeline);
  FPageEndSecond.FreeBookmark(FSecondPipeline);
}

void TppEngine::FreeRequestStartBookmarks() {
  FRequestStartMain.FreeBookmark(FMainPipeline);
  FRequestStartSecond.FreeBookmark(FSecondPipeline);
}

void TppEngine::SaveCheckpoint() {
  // Once the page count is known, here or in the main engine, only a child report's engine still
  // takes checkpoints.
  if (!BelongsToChildReport() && (FPageCountKnown || MainEngine()->PageCountKnown())) return;
  // The old bookmarks must be freed before the positions are overwritten, or nothing would refer
  // to them any more.
  FreePageEndBookmarks();
  FPageEndMain = TppPipelinePosition::Save(Report()->DataPipeline());
  FPageEndSecond = TppPipelinePosition::Save(DetailPipeline());
  FPageEndSaved = true;
  if (MainEngine()->PageNotCached()) DoSaveCache();
}

void TppEngine::SaveToCache(int aPageNo) {
  TppEngineCheckpoint c;
  c.AdvancePending = FAdvancePending;
  c.LastColumnStarted = FLastColumnStarted;
  c.EndOfData = FEndOfData;
  c.BandIndex = FCurrentBandIndex;
  c.BandList = FCurrentBandList;
  c.ReportBandCount = FReportBandCount;
  c.StateBits = FState;
  c.PrintingSections = FPrintingSections;
  c.MainTraversalPending = FMainTraversalPending;
  c.SecondTraversalPending = FSecondTraversalPending;
  c.RecordStepPending = FRecordStepPending;
  // Positions saved at the page end win over the live ones, because EndColumn and EndPage call
  // StepBack after the checkpoint.
  if (FPageEndSaved) {
    c.MainPosition = FPageEndMain;
    c.SecondPosition = FPageEndSecond;
    // The cache record owns these bookmarks now.
    FPageEndMain = {};
    FPageEndSecond = {};
    // With the flag down, another save before the next checkpoint reads the live pipelines rather
    // than the two emptied members.
    FPageEndSaved = false;
  } else {
    c.MainPosition = TppPipelinePosition::Save(FMainPipeline);
    c.SecondPosition = TppPipelinePosition::Save(FSecondPipeline);
  }
  uint8_t record[TppEngineCheckpoint::RecordSize];
  c.Write(record);
  WriteCacheRecord(aPageNo, record);
}

void TppEngine::RestoreFromCache(int aPageNo) {
  // Zeroed so that bytes ReadCacheRecord leaves unwritten decode as zero instead of stack
  // contents.
  uint8_t record[TppEngineCheckpoint::RecordSize] = {};
  ReadCacheRecord(aPageNo, record);
  const TppEngineCheckpoint c = TppEngineCheckpoint::Read(record);
  FAdvancePending = c.AdvancePending;
  FLastColumnStarted = c.LastColumnStarted;
  FEndOfData = c.EndOfData;
  FCurrentBandIndex = c.BandIndex;
  FCurrentBandList = c.BandList;
  FReportBandCount = c.ReportBandCount;
  // Only the flags listed in StateBitSlots are set or cleared; other state bits keep their present
  // value. A zero slot stands for no flag.
  for (uint16_t bit : TppEngineCheckpoint::StateBitSlots) {
    if (bit == 0) continue;
    if (c.StateBits & bit)
      AddStateBits(bit);
    else
      RemoveStateBits(bit);
  }
  FPrintingSections = c.PrintingSections;
  FMainTraversalPending = c.MainTraversalPending;
  FSecondTraversalPending = c.SecondTraversalPending;
  FRecordStepPending = c.RecordStepPending;
  FreePageEndBookmarks();
  FPageEndSaved = false;
  FPageEndMain = c.MainPosition;
  FPageEndSecond = c.SecondPosition;
  // The pipelines have not moved yet. RestorePipelinePositions does that, and this flag makes it
  // act once per restore.
  FRestorePending = true;
}

void TppEngine::RestorePipelinePositions() {
  if (!FRestorePending) return;
  FPageEndMain.Restore(FMainPipeline, false);
  FPageEndSecond.Restore(FSecondPipeline, false);
  // The cache record still holds these bookmarks.
  FPageEndMain = {};
  FPageEndSecond = {};
  FRestorePending = false;
}

// Walks the records from aPageNo through the last cached page to release the bookmarks in them:
// from page 3 of 5 it reads 3, 4 and 5.
void TppEngine::DumpCache(int aPageNo) {
  FreePageEndBookmarks();
  if (!CacheStream()) return;
  if (FMainPipeline && FStartBookmark) {
    FMainPipeline->FreeBookmark(FStartBookmark);
    FMainPipeline->StartBookmark = 0;
    FStartBookmark = 0;
  }
  uint8_t record[TppEngineCheckpoint::RecordSize];
  for (int page = aPageNo; page <= CachePageCount(); ++page) {
    // Cleared on each pass, so a short read cannot leave the previous page's bookmarks here to be
    // freed a second time.
    std::fill(std::begin(record), std::end(record), 0);
    ReadCacheRecord(page, record);
    TppEngineCheckpoint c = TppEngineCheckpoint::Read(record);
    c.MainPosition.FreeBookmark(FMainPipeline);
    c.SecondPosition.FreeBookmark(FSecondPipeline);
  }
}
