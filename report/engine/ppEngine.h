#pragma once
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "report/model/ppCustomEngine.h"
#include "report/model/ppEngineGroup.h"
#include "report/engine/ppPipelinePosition.h"
#include "report/page/ppPage.h"

class Exception;
class TppCustomBand;
class TppDataPipeline;
class TppDrawText;
class TppPageRequest;

// Band kinds of the printing-section set; every band class answers its bits.
inline constexpr TppPrintSections ppbkTitle = 1;
inline constexpr TppPrintSections ppbkSummary = 2;
inline constexpr TppPrintSections ppbkHeader = 4;  // page header and page style
inline constexpr TppPrintSections ppbkFooter = 8;
inline constexpr TppPrintSections ppbkColumnHeader = 16;
inline constexpr TppPrintSections ppbkColumnFooter = 32;
inline constexpr TppPrintSections ppbkGroupHeader = 64;
inline constexpr TppPrintSections ppbkGroupFooter = 128;
inline constexpr TppPrintSections ppbkDetail = 256;

// State-word bits of section sub-reports.
inline constexpr TppEngineStateBits ppesSectionWaiting = 64;
inline constexpr TppEngineStateBits ppesSectionPrinting = 128;
inline constexpr TppEngineStateBits ppesSectionLastPage = 256;

// The engine's band lists, in walking order.
enum TppBandList : int32_t {
  blPageStyle,
  blHeader,
  blTitle,
  blColumnHeader,
  blGroupHeader,
  blDetail,
  blGroupFooter,
  blSummary,
  blColumnFooter,
  blFooter,
  blCount
};

// The page generator: serves page requests by generating pages one after the
// other from the report's bands and pipelines, keeps the state before every
// page in the report's page cache and regenerates any page from it.
class TppEngine : public TppCustomEngine {
  DECLARE_CLASSINFO()
public:
  explicit TppEngine(TppCustomReport* aReport);
  ~TppEngine() override;

  // Left of the print position := left margin of the page's page definition.
  void ResetLeftPosition();

  // TppCustomEngine
  TppPage* GetPage() const final { return FPage.get(); }
  std::unique_ptr<TPersistent> NewPage() const override;
  void CopyPageTo(TPersistent& aCopy) const override;
  void CopyPageFrom(const TPersistent& aCopy) override;
  bool IsPageOutputNeeded() override;
  bool GetColumnFooterPrinted() override;
  bool GetColumnHeaderPrinted() override;
  TppBand* GetCurrentBand() override;
  int32_t GetCurrentBandIndex() override { return FCurrentBandList; }
  int32_t GetPageBottom() override;
  int32_t GetPageCount() override;
  int32_t GetPageNo() override;
  bool GetPageHasOutput() override;
  void SetColumnFooterPrinted(bool aValue) override;
  void SetColumnHeaderPrinted(bool aValue) override;
  bool PageNotCached() override;
  void DetachDataPipelines() override;
  void EndOfData() override;
  void PageLimitReached() override;
  void StartOfReport() override;
  void ProcessPageRequest(TppPageRequest* aPageRequest) override;
  void Reset() override;
  void SetPageCount(int32_t aValue) override;
  void RestorePipelinePositions() override;
  void SetPageHasOutput(bool aValue) override;
  void AfterRecordStep() override;
  void NextRecord() override;

  // TppCacheable
  void DumpCache(int aPageNo) override;
  void RestoreFromCache(int aPageNo) override;
  void SaveToCache(int aPageNo) override;

  void Notify(TppCommunicator* aSender, TppOperationType aOperation) override;
  void EventNotify(TppCommunicator* aSender, TppEventID aEventID, TraParamList* aParams) override;

  // Per-column flags of left-to-right detail columns, by 0-based column.
  bool GetColumnHeaderPrinted(int aColumn) const;
  bool GetColumnFooterPrinted(int aColumn) const;
  void SetColumnHeaderPrinted(int aColumn, bool aValue);
  void SetColumnFooterPrinted(int aColumn, bool aValue);

  bool Complete() const { return FComplete; }
  bool PageCountKnown() const { return FPageCountKnown; }
  // A sub-report continues its child run where the previous request stopped.
  void SetPageCountKnown(bool aValue) { FPageCountKnown = aValue; }
  void SetAbsolutePageCount(int32_t aValue) { FAbsolutePageCount = aValue; }
  bool DrawPage() const { return FDrawPage; }
  bool EndOfDataReached() const { return FEndOfData; }
  int32_t PageSpaceUsed() const { return FPageSpaceUsed; }
  void AddPageSpaceUsed(int32_t aValue) { FPageSpaceUsed += aValue; }
  void SetPageSpaceUsed(int32_t aValue) { FPageSpaceUsed = aValue; }
  // Left-to-right detail columns keep their 0-based column here.
  void SetCurrentColumn(int32_t aValue) { FCurrentColumn = aValue; }
  // The left of column aColumnNo (1-based) from the report's column positions
  // or its column width; a missing or unreadable position aborts the run.
  int32_t ColumnLeft(int aColumnNo);
  TppDataPipeline* MainPipeline() const { return FMainPipeline; }
  TppDataPipeline* SecondPipeline() const { return FSecondPipeline; }
  const std::vector<TppCustomBand*>& BandList(TppBandList aList) const { return FBandLists[aList]; }
  // True after `EndColumn` or `EndPage` ran for the current column / page.
  bool PageEnded() const { return FPageEnded; }
  bool ColumnMode() const { return FColumnMode; }
  // Set by the outermost group footer when it finished and the data goes on.
  void SetAdvancePending(bool aValue) { FAdvancePending = aValue; }
  // A band print: a new one counts for the report, every one for the page.
  void CountBandPrint(bool aNewPrint);
  // Raises the report's generation error with the cause's message.
  [[noreturn]] void AbortOnError(const Exception& aCause);
  // Lets the producer process window messages, at most every few milliseconds.
  void ProcessMessages();

private:
  bool BelongsToChildReport() const;
  TppCustomReport* MainReport() const;
  TppEngine* MainEngine() const;
  TppCustomBand* DetailBand() const;
  TppDataPipeline* DetailPipeline() const;

  // Requests and passes.
  void RunPageLoop();
  void GenerateReportedPage();
  void StartPass();
  void EndPass();
  int32_t CachedPageCount();
  void GoToPage(int32_t aPageNo);
  void FirstPageOfRequest();
  void NextPageOfRequest();
  bool RequestSatisfied();
  bool NextValidListPage();
  bool ReadListEntry(int aIndex);
  int32_t ClampedRequestedPage() const;
  void MakeDrawDecision();
  void SetPageProperties();
  void EndFirstPass();

  // Run start.
  void NewRun();
  void AttachDataPipelines();
  void OpenPipeline(TppDataPipeline* aPipeline);
  void ReleasePipelines();
  bool HasData();
  void NoDataAtStart();
  void NoDataAtPageEnd();
  void FireNoData(bool aWithText);
  void PrepareGroups();
  void BuildBandLists();

  // Pages and band lists.
  void GeneratePage();
  void PageSetup();
  void StartNewPage();
  void UpdateGroupPageNumbers();
  void PrintBandList(TppBandList aList, int aStart, bool aTrack);
  bool ProducedOutput(TppCustomBand* aBand) const;
  void CheckStalled(TppCustomBand* aBand);
  void CheckKeepTogether(TppCustomBand* aBand);
  void ProcessBandLists(TppBandList aList, int aIndex);
  void ContinueGroupFooters();
  void AdvanceWithoutOuterFooter();
  void EndPage();
  void RemoveLastPageBands();
  void SaveCheckpoint();
  void FreePageEndBookmarks();
  void FreeRequestStartBookmarks();

  static bool InSet(TppPrintSections aSet, TppPrintSections aBits) { return (aSet & aBits) != 0; }

  // Columns.
  void StartColumn();
  bool SetColumnPosition(int aColumn);
  void EndColumn();

  // Record traversal.
  void Advance();
  void CheckGroupBreaks(TppDataPipeline* aPipeline);
  void StartBreaks();
  void StepBack();
  void SendTraversalEvents();
  void InitBreakValues();

  std::unique_ptr<TppPage> FPage;
  std::unique_ptr<TppPageRequest> FPageRequest;
  bool FComplete = false;
  bool FPageCountKnown = false;
  bool FDrawPage = false;
  int FPageListIndex = 0;
  bool FStartFirstPassFired = false;
  bool FEndFirstPassFired = false;
  bool FStartSecondPassFired = false;
  bool FEndSecondPassFired = false;
  bool FPipelinesOpened = false;
  TppDataPipeline* FMainPipeline = nullptr;
  TppDataPipeline* FSecondPipeline = nullptr;
  bool FTwoPipelines = false;
  std::vector<TppDataPipeline*> FObjectPipelines;
  TppBookmark FStartBookmark = 0;
  TppPipelinePosition FRequestStartMain, FRequestStartSecond;
  TppPipelinePosition FPageEndMain, FPageEndSecond;
  bool FPageEndSaved = false;
  bool FRestorePending = false;

  std::array<std::vector<TppCustomBand*>, blCount> FBandLists;
  int32_t FCurrentBandList = blTitle;
  int32_t FCurrentBandIndex = 0;
  TppCustomBand* FCurrentBand = nullptr;
  TppCustomBand* FLastDataBand = nullptr;
  TppCustomBand* FStalledBand = nullptr;
  bool FPageEnded = false;
  int32_t FPageSpaceUsed = 0;

  bool FColumnMode = false;
  bool FColumnEnded = false;
  int32_t FColumnTop = 0;
  bool FLastColumnStarted = false;
  std::vector<uint8_t> FColumnHeaderPrinted, FColumnFooterPrinted;

  std::vector<IppEngineGroup*> FGroups;
  IppEngineGroup* FPageNoGroup = nullptr;
  IppEngineGroup* FKeepTogetherGroup = nullptr;
  bool FNoDataDialogShown = false;
  std::unique_ptr<TppDrawText> FNoDataText;

  bool FEndOfData = false;
  bool FGroupCheckArmed = false;
  int FGroupBreakLevel = 0;
  bool FRecordStepPending = false;
  bool FAdvancePending = false;
  bool FMainTraversalPending = false;
  bool FSecondTraversalPending = false;

  std::chrono::steady_clock::time_point FLastMessages;
};

// The report's engine as the page generator; none without report or engine.
TppEngine* ppEngineOf(const TppCustomReport* aReport);
