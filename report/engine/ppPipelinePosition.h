#pragma once
#include <array>
#include <cstdint>

#include "report/data/ppDataPipeline.h"
#include "report/model/ppCacheRecord.h"

// Where a pipeline stood: its record-state flags, traversal count, record
// number and a bookmark of the current record. 16 bytes in a page checkpoint.
struct TppPipelinePosition {
  bool NoRecords = false;
  bool LastRecord = false;
  bool FirstRecord = false;
  bool HasBookmark = false;
  TppBookmark Bookmark = 0;
  int32_t TraversalCount = 0;
  int32_t RecordNo = 0;

  static constexpr int RecordSize = 16;

  // Takes a new bookmark when the pipeline is active; none gives all zero.
  static TppPipelinePosition Save(TppDataPipeline* aPipeline);
  // Puts the pipeline back; with aFreeBookmark the bookmark is released.
  void Restore(TppDataPipeline* aPipeline, bool aFreeBookmark);
  void FreeBookmark(TppDataPipeline* aPipeline);

  void Write(TppCacheRecordWriter& aRecord) const;
  static TppPipelinePosition Read(TppCacheRecordReader& aRecord);
};

// The engine's continuation state of one page, as the page cache keeps it.
struct TppEngineCheckpoint {
  static constexpr int RecordSize = 68;
  static constexpr int SectionCount = 9;

  bool AdvancePending = false;
  bool LastColumnStarted = false;
  bool EndOfData = false;
  int32_t BandIndex = 0;
  int32_t BandList = 0;
  int32_t ReportBandCount = 0;
  uint16_t StateBits = 0;  // only the bits the checkpoint holds
  uint16_t PrintingSections = 0;
  bool MainTraversalPending = false;
  bool SecondTraversalPending = false;
  bool RecordStepPending = false;
  TppPipelinePosition MainPosition;
  TppPipelinePosition SecondPosition;

  // State-word bits kept in the checkpoint, one flag each in record order
  // after the three counters; a slot of 0 is an unused byte.
  static constexpr std::array<uint16_t, 7> StateBitSlots{1, 0, 8, 32, 16, 64, 128};
  // Band-kind bits of the nine printing-section flags that follow.
  static constexpr std::array<uint16_t, SectionCount> SectionSlots{1, 4, 16, 64, 256, 128, 32, 8, 2};

  void Write(uint8_t* aBuffer) const;
  static TppEngineCheckpoint Read(const uint8_t* aBuffer);
};
