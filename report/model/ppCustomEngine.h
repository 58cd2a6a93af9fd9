#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/core/DateTime.h"
#include "platform/core/Method.h"
#include "report/model/ppCache.h"

class TppBand;
class TppCustomReport;
class IppPage;
class TppPageRequest;

// Bits of the engine state word.
using TppEngineStateBits = uint16_t;
inline constexpr TppEngineStateBits ppesStarted = 1;       // the report run has started
inline constexpr TppEngineStateBits ppesFirstPass = 2;
inline constexpr TppEngineStateBits ppesSecondPass = 4;
inline constexpr TppEngineStateBits ppesNoData = 8;
inline constexpr TppEngineStateBits ppesTitle = 16;         // the title band is generating
inline constexpr TppEngineStateBits ppesSummary = 32;       // the summary band is generating

// Band kinds allowed to generate, one bit each.
using TppPrintSections = uint16_t;

using TppCachedPageCountEvent = TEvent<void(TObject* Sender, int& aCachedPageCount)>;

// The print position: the rectangle below which the next band is placed.
struct TppPrintPosition {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  bool operator==(const TppPrintPosition&) const = default;
};

// The interface between a report and its page generator: the page being
// filled, page numbers, state word, printing sections, print position, the
// stop flag, and the hooks through which the report takes part in page
// production. The report frees its engine; the engine owns its page.
class TppCustomEngine : public TppCacheable {
  DECLARE_CLASSINFO()
public:
  // The generator calls its Reset at the end of its own constructor.
  explicit TppCustomEngine(TppCustomReport* aReport);
  ~TppCustomEngine() override;

  TppCustomReport* Report() const { return FReport; }
  // The page being laid out; the generator owns it. None for a generator without pages.
  virtual IppPage* GetPage() const { return nullptr; }
  // A group kept together keeps a copy of the page to go back to: a blank page of the
  // generator's class, and the page copied into it and back.
  virtual std::unique_ptr<TPersistent> NewPage() const { return nullptr; }
  virtual void CopyPageTo(TPersistent&) const {}
  virtual void CopyPageFrom(const TPersistent&) {}

  int32_t AbsolutePageNo() const { return FAbsolutePageNo; }
  int32_t AbsolutePageCount() const { return FAbsolutePageCount; }
  int32_t CurrentColumn() const { return FCurrentColumn; }
  TppEngineStateBits State() const { return FState; }
  bool HasState(TppEngineStateBits aBits) const { return (FState & aBits) != 0; }
  TppPrintSections PrintingSections() const { return FPrintingSections; }
  bool DonePrinting() const { return FDonePrinting; }
  int32_t CachedPageCount() const { return FCachedPageCount; }
  TDateTime PrintDateTime() const { return FPrintDateTime; }
  bool Busy() const { return FBusy; }
  const TppPrintPosition& PrintPosition() const { return FPrintPosition; }
  int32_t PageBandCount() const { return FPageBandCount; }
  int32_t ReportBandCount() const { return FReportBandCount; }
  bool Stop() const { return FStop; }
  // Errors always raise: nothing sets this flag.
  bool SilentErrors() const { return FSilentErrors; }

  void SetPrintPosition(int32_t aLeft, int32_t aTop, int32_t aRight, int32_t aBottom);
  void SetStop(bool aValue) { FStop = aValue; }
  // A sub-report keeps its child's engine busy between its page requests, so
  // that a reset from elsewhere does not lose the child run.
  void SetBusy(bool aValue) { FBusy = aValue; }
  void AddStateBits(TppEngineStateBits aBits) { FState = static_cast<TppEngineStateBits>(FState | aBits); }
  void RemoveStateBits(TppEngineStateBits aBits) { FState = static_cast<TppEngineStateBits>(FState & ~aBits); }
  void AddPrintSections(TppPrintSections aBits) { FPrintingSections = static_cast<TppPrintSections>(FPrintingSections | aBits); }
  void RemovePrintSections(TppPrintSections aBits) {
    FPrintingSections = static_cast<TppPrintSections>(FPrintingSections & ~aBits);
  }

  // Each fires its hook when assigned; DoPageClosed then always sends event 90.
  void DoPageClosed();
  void DoPageClosing();
  void DoGetCachedPageCount();
  void DoEndPage();
  void DoSendPage();
  void DoRestoreCache();
  void DoResetCache();
  void DoSaveCache();

  // The generator's contract.
  virtual bool IsPageOutputNeeded() = 0;
  virtual bool GetColumnFooterPrinted() = 0;
  virtual bool GetColumnHeaderPrinted() = 0;
  virtual TppBand* GetCurrentBand() = 0;
  virtual int32_t GetCurrentBandIndex() = 0;
  virtual int32_t GetPageBottom() = 0;
  virtual int32_t GetPageCount() { return FAbsolutePageCount; }
  virtual int32_t GetPageNo() { return FAbsolutePageNo; }
  virtual bool GetPageHasOutput() { return FPageHasOutput; }
  virtual void SetColumnFooterPrinted(bool aValue) = 0;
  virtual void SetColumnHeaderPrinted(bool aValue) = 0;
  virtual bool PageNotCached() = 0;
  virtual void DetachDataPipelines() = 0;
  // The data counts as exhausted: group footers and summary still print.
  virtual void EndOfData() {}
  // As EndOfData, and the current page becomes the last.
  virtual void PageLimitReached() {}
  virtual void StartOfReport() = 0;
  virtual void ProcessPageRequest(TppPageRequest* aPageRequest) = 0;
  virtual void Reset() = 0;
  // n > 0 sets the page count; 0 clears page number, page count, state word
  // and printing sections.
  virtual void SetPageCount(int32_t aValue) = 0;
  virtual void RestorePipelinePositions() = 0;
  virtual void SetPageHasOutput(bool aValue) { FPageHasOutput = aValue; }
  virtual void AfterRecordStep() = 0;
  virtual void NextRecord() = 0;

  TNotifyEvent OnPageClosed;
  TNotifyEvent OnPageClosing;
  TppCachedPageCountEvent OnGetCachedPageCount;
  TNotifyEvent OnEndPage;
  TNotifyEvent OnSendPage;
  TNotifyEvent OnRestoreCache;
  TNotifyEvent OnResetCache;
  TNotifyEvent OnSaveCache;

protected:
  int32_t FAbsolutePageNo = 0;
  int32_t FAbsolutePageCount = 0;
  int32_t FCurrentColumn = 0;
  TppEngineStateBits FState = 0;
  bool FDonePrinting = false;
  int32_t FCachedPageCount = 0;
  TppPrintSections FPrintingSections = 0;
  TDateTime FPrintDateTime = 0;
  bool FBusy = false;
  TppPrintPosition FPrintPosition;
  int32_t FPageBandCount = 0;
  int32_t FReportBandCount = 0;
  bool FPageHasOutput = false;

private:
  TppCustomReport* FReport;
  bool FSilentErrors = false;
  bool FStop = false;
};

// The engine a report creates in its constructor. The generator installs its
// class at start-up; tests put a small engine of their own in its place.
using TppEngineFactory = std::function<std::unique_ptr<TppCustomEngine>(TppCustomReport* aReport)>;
// Installs the factory and answers the one it replaced.
TppEngineFactory ppSetEngineFactory(TppEngineFactory aFactory);
// A new engine for the report, none while no factory is installed.
std::unique_ptr<TppCustomEngine> ppCreateEngine(TppCustomReport* aReport);
