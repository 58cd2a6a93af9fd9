#pragma once
#include <cstdint>

class TppDataPipeline;

// What the engine asks of a group while it walks the records and fills pages.
// A report group that breaks takes part by implementing it; the engine finds
// it on the report's groups and on the group bands at the start of a run.
class IppEngineGroup {
public:
  virtual ~IppEngineGroup() = default;

  // Index in the report's group list, outermost 0.
  virtual int GroupIndex() const = 0;
  virtual TppDataPipeline* GetDataPipeline() const = 0;

  // Break detection.
  virtual void ResetBreak() = 0;
  // Compares the new record's break value with the previous one.
  virtual void CheckBreak() = 0;
  virtual bool Breaking() const = 0;
  // The group and its bands become breaking (event 68).
  virtual void StartBreak() = 0;
  virtual void InitBreakValue() = 0;
  virtual int32_t BreakNo() const = 0;

  // Layout options.
  virtual bool NewPage() const = 0;
  virtual bool NewColumn() const = 0;
  virtual bool KeepTogether() const = 0;
  virtual bool ResetPageNo() const = 0;
  virtual bool HeaderForOrphanedFooter() const = 0;
  virtual bool ReprintOnSubsequentPage() const = 0;
  virtual int32_t NewPageThreshold() const = 0;
  virtual int32_t NewColumnThreshold() const = 0;
  // Rolls the report back to the state saved when the group began.
  virtual void RestoreKeepTogether() = 0;

  // Page numbers counted from the group's first page.
  virtual int32_t PageNo() const = 0;
  virtual int32_t PageCount() const = 0;
  virtual void SetFirstPageNo(int32_t aPageNo) = 0;
  virtual void UpdateLastPageNo() = 0;

  // The group's header band: breaking (and not continuing an overflow), the
  // flag that its own NewPage is already served, and its Generation flag kept
  // aside while the enclosing headers are reprinted above orphaned footers.
  virtual bool HeaderStartsGroup() const = 0;
  virtual void SetHeaderAlreadyPageBreak(bool aValue) = 0;
  virtual void SuspendHeaderGeneration() = 0;
  virtual void ResumeHeaderGeneration() = 0;
};
