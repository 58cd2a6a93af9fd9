#include "report/engine/ppEngine.h"

#include <algorithm>

#include "platform/core/Application.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/core/SysUtils.h"
#include "report/page/ppDrawCommands.h"
#include "report/page/ppPage.h"
#include "report/page/ppPageRequest.h"
#include "report/model/ppPrinter.h"
#include "report/page/ppPublisher.h"
#include "report/model/ppClasUt.h"
#include "report/engine/ppCustomBand.h"
#include "report/model/ppComponent.h"
#include "report/model/ppCustomReport.h"
#include "report/model/ppForms.h"
#include "report/model/ppGroup.h"
#include "report/model/ppEvents.h"
#include "report/model/ppExceptions.h"
#include "report/model/ppResourceManager.h"
#include "report/model/ppUnits.h"

IMPLEMENT_CLASSINFO(TppEngine, (TClassInfo::Define<TppEngine, TppCustomEngine>("TppEngine")))

namespace {

constexpr int32_t ppEngineRecordSize = TppEngineCheckpoint::RecordSize;
// The message loop gets a turn at most this often during generation.
constexpr auto ppMessageInterval = std::chrono::milliseconds(5);

bool InSet(TppPrintSections aSet, TppPrintSections aBits) { return (aSet & aBits) != 0; }

}  // namespace

TppEngine::TppEngine(TppCustomReport* aReport)
    : TppCustomEngine(aReport), FPageRequest(std::make_unique<TppPageRequest>()) {
  EventMask().Include(TppEventID::evBeforeClose);
  SetCacheRecordSize(ppEngineRecordSize);
  AddStateBits(ppesStarted);
  Reset();
}

TppEngine::~TppEngine() {
  FNoDataText.reset();
  ReleasePipelines();
}

// Report relations.

bool TppEngine::BelongsToChildReport() const {
  TppCustomReport* report = Report();
  return report && (ppIsClass(report, "TppChildReport") || report->PrintingAsSubReport());
}

TppCustomReport* TppEngine::MainReport() const { return Report() ? Report()->GetMainReport() : nullptr; }

TppEngine* ppEngineOf(const TppCustomReport* aReport) {
  return aReport ? dynamic_cast<TppEngine*>(aReport->Engine()) : nullptr;
}

TppEngine* TppEngine::MainEngine() const {
  TppEngine* engine = ppEngineOf(MainReport());
  return engine ? engine : const_cast<TppEngine*>(this);
}

TppCustomBand* TppEngine::DetailBand() const {
  TppCustomReport* report = Report();
  if (!report) return nullptr;
  for (int i = 0; i < report->BandCount(); ++i)
    if (ppIsClass(report->Bands(i), "TppDetailBand")) return dynamic_cast<TppCustomBand*>(report->Bands(i));
  return nullptr;
}

TppDataPipeline* TppEngine::DetailPipeline() const {
  TppCustomBand* detail = DetailBand();
  return detail ? detail->GetDataPipeline() : nullptr;
}

void TppEngine::AbortOnError(const Exception& aCause) {
  if (Report()) Report()->AbortOnError(aCause);
  throw ppGenerationError(aCause.Message());
}

void TppEngine::CountBandPrint(bool aNewPrint) {
  if (aNewPrint) ++FReportBandCount;
  ++FPageBandCount;
}

void TppEngine::ProcessMessages() {
  const auto now = std::chrono::steady_clock::now();
  if (now - FLastMessages < ppMessageInterval) return;
  FLastMessages = now;
  if (Report()) Report()->ProcessMessages();
}

// Cache protocol.

bool TppEngine::PageNotCached() {
  DoGetCachedPageCount();
  return !(FAbsolutePageNo != 0 && FAbsolutePageNo <= CachedPageCount());
}

int32_t TppEngine::CachedPageCount() {
  DoGetCachedPageCount();
  return TppCustomEngine::CachedPageCount();
}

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
  if (!BelongsToChildReport() && (FPageCountKnown || MainEngine()->PageCountKnown())) return;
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
  if (FPageEndSaved) {
    c.MainPosition = FPageEndMain;
    c.SecondPosition = FPageEndSecond;
    // The cache record owns these bookmarks now.
    FPageEndMain = {};
    FPageEndSecond = {};
    FPageEndSaved = false;
  } else {
    c.MainPosition = TppPipelinePosition::Save(FMainPipeline);
    c.SecondPosition = TppPipelinePosition::Save(FSecondPipeline);
  }
  uint8_t record[ppEngineRecordSize];
  c.Write(record);
  WriteCacheRecord(aPageNo, record);
}

void TppEngine::RestoreFromCache(int aPageNo) {
  uint8_t record[ppEngineRecordSize] = {};
  ReadCacheRecord(aPageNo, record);
  const TppEngineCheckpoint c = TppEngineCheckpoint::Read(record);
  FAdvancePending = c.AdvancePending;
  FLastColumnStarted = c.LastColumnStarted;
  FEndOfData = c.EndOfData;
  FCurrentBandIndex = c.BandIndex;
  FCurrentBandList = c.BandList;
  FReportBandCount = c.ReportBandCount;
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

void TppEngine::DumpCache(int aPageNo) {
  FreePageEndBookmarks();
  if (!CacheStream()) return;
  if (FMainPipeline && FStartBookmark) {
    FMainPipeline->FreeBookmark(FStartBookmark);
    FMainPipeline->StartBookmark = 0;
    FStartBookmark = 0;
  }
  uint8_t record[ppEngineRecordSize];
  for (int page = aPageNo; page <= CachePageCount(); ++page) {
    std::fill(std::begin(record), std::end(record), 0);
    ReadCacheRecord(page, record);
    TppEngineCheckpoint c = TppEngineCheckpoint::Read(record);
    c.MainPosition.FreeBookmark(FMainPipeline);
    c.SecondPosition.FreeBookmark(FSecondPipeline);
  }
}

// Pipelines.

void TppEngine::Notify(TppCommunicator* aSender, TppOperationType aOperation) {
  TppCustomEngine::Notify(aSender, aOperation);
  if (aOperation != TppOperationType::opDestroyed) return;
  if (aSender == FMainPipeline || aSender == FSecondPipeline) {
    FreePageEndBookmarks();
    FreeRequestStartBookmarks();
    if (aSender == FMainPipeline) {
      FMainPipeline = nullptr;
      FStartBookmark = 0;
    } else {
      FSecondPipeline = nullptr;
    }
    FTwoPipelines = FMainPipeline && FSecondPipeline;
    return;
  }
  // The sender is being destroyed: compare as communicators, never cast it down.
  std::erase_if(FObjectPipelines, [aSender](TppDataPipeline* p) { return static_cast<TppCommunicator*>(p) == aSender; });
}

void TppEngine::EventNotify(TppCommunicator* aSender, TppEventID aEventID, TraParamList* aParams) {
  TppCustomEngine::EventNotify(aSender, aEventID, aParams);
  if (aEventID != TppEventID::evBeforeClose) return;
  if (aSender == FMainPipeline || aSender == FSecondPipeline) {
    FreePageEndBookmarks();
    FreeRequestStartBookmarks();
  }
}

void TppEngine::ReleasePipelines() {
  for (TppDataPipeline* p : {FMainPipeline, FSecondPipeline}) {
    if (!p) continue;
    p->RemoveEventNotify(this);
    RemoveReference(p);
  }
  for (TppDataPipeline* p : FObjectPipelines) RemoveReference(p);
  FObjectPipelines.clear();
  FMainPipeline = FSecondPipeline = nullptr;
  FTwoPipelines = false;
}

void TppEngine::DetachDataPipelines() {
  std::vector<TppDataPipeline*> pipelines = FObjectPipelines;
  if (FSecondPipeline) pipelines.insert(pipelines.begin(), FSecondPipeline);
  if (FMainPipeline) pipelines.insert(pipelines.begin(), FMainPipeline);
  ReleasePipelines();
  for (TppDataPipeline* p : pipelines) p->Close();
}

void TppEngine::OpenPipeline(TppDataPipeline* aPipeline) {
  const std::string prefix = aPipeline->GetUserName() + ": " + ppLoadStr(40);
  try {
    aPipeline->Open();
  } catch (const EDataError& e) {
    AbortOnError(EPrintError(prefix + "\r\n\r\n" + e.Message()));
    return;
  }
  if (!aPipeline->GetActive()) AbortOnError(EPrintError(prefix));
}

bool TppEngine::HasData() {
  if (Stop()) return false;
  if (!FMainPipeline) return true;
  return !FMainPipeline->NoRecords() && !(FMainPipeline->Bof() && FMainPipeline->Eof());
}

void TppEngine::AttachDataPipelines() {
  ReleasePipelines();
  TppCustomReport* report = Report();
  FMainPipeline = report->DataPipeline();
  if (FMainPipeline) {
    AddReference(FMainPipeline);
    FMainPipeline->AddEventNotify(this);
    OpenPipeline(FMainPipeline);
    if (!BelongsToChildReport() && !Stop()) {
      FStartBookmark = FMainPipeline->GetBookmark();
      FMainPipeline->StartBookmark = FStartBookmark;
    }
    FMainPipeline->First();
    FMainTraversalPending = true;
  }
  TppDataPipeline* second = DetailPipeline();
  if (second && second != FMainPipeline) {
    FSecondPipeline = second;
    AddReference(second);
    second->AddEventNotify(this);
    OpenPipeline(second);
    second->First();
    FSecondTraversalPending = true;
  }
  if (HasData())
    RemoveStateBits(ppesNoData);
  else
    AddStateBits(ppesNoData);
  for (int b = 0; b < report->BandCount(); ++b) {
    TppBand* band = report->Bands(b);
    for (int i = 0; i < band->ObjectCount(); ++i) {
      TppComponent* object = band->Objects(i);
      TppDataPipeline* pipeline = object->GetDataPipeline();
      const bool own = object->IsDataAware() && pipeline && pipeline != FMainPipeline && pipeline != FSecondPipeline;
      object->LookupPipeline = own;
      if (!own || std::find(FObjectPipelines.begin(), FObjectPipelines.end(), pipeline) != FObjectPipelines.end())
        continue;
      OpenPipeline(pipeline);
      AddReference(pipeline);
      FObjectPipelines.push_back(pipeline);
    }
  }
}

// Run start.

void TppEngine::Reset() {
  if (Busy()) return;
  GetPage()->FreeDrawCommands();
  FAbsolutePageNo = 0;
  FAbsolutePageCount = 0;
  FState = 0;
  FPrintingSections = 0;
  FPipelinesOpened = false;
  FPageCountKnown = false;
  FEndFirstPassFired = false;
  FStartSecondPassFired = false;
  if (Report() && !BelongsToChildReport()) Report()->LeavePrinting();
}

void TppEngine::SetPageCount(int32_t aValue) {
  if (aValue != 0) {
    FAbsolutePageCount = aValue;
  } else {
    FAbsolutePageNo = 0;
    FAbsolutePageCount = 0;
    FState = 0;
    FPrintingSections = 0;
  }
  GetPage()->FreeDrawCommands();
  FPageCountKnown = false;
  FEndFirstPassFired = false;
  FStartSecondPassFired = false;
}

void TppEngine::StartOfReport() {
  if (HasState(ppesStarted)) {
    if (!HasData() && FMainPipeline) FMainPipeline->UpdateRecordState();
    if (!HasData()) NoDataAtStart();
    return;
  }
  NewRun();
}

void TppEngine::NewRun() {
  TppCustomReport* report = Report();
  const bool child = BelongsToChildReport();
  // A sub-report sizes its child's page itself.
  if (!child) GetPage()->SetPrinterSetup(report->GetPrinterSetup());
  if (!child && !FPipelinesOpened) {
    SendEventNotify(this, TppEventID::evBeforeOpenDataPipelines, nullptr);
    report->EnterPrinting();
  }
  AttachDataPipelines();
  if (Stop() && FMainPipeline) FMainPipeline->RecordState = TppRecordState{TppRecordStateType::NoRecords};
  if (!child && !FPipelinesOpened) {
    report->StartOfReport();
    FPipelinesOpened = true;
    SendEventNotify(this, TppEventID::evAfterOpenDataPipelines, nullptr);
  }
  report->ResetData();
  FPrintingSections = 0;
  FState = 0;
  DoResetCache();
  FStartFirstPassFired = FEndFirstPassFired = FStartSecondPassFired = FEndSecondPassFired = false;
  FPageCountKnown = false;
  FPageSpaceUsed = 0;
  FEndOfData = false;
  FMainTraversalPending = FSecondTraversalPending = false;
  FAdvancePending = false;
  FRecordStepPending = false;
  FLastColumnStarted = false;
  FNoDataDialogShown = false;
  FNoDataText.reset();
  FStalledBand = nullptr;
  FTwoPipelines = FMainPipeline && FSecondPipeline;
  if (!HasData()) NoDataAtStart();
  FRecordStepPending = true;
  FMainTraversalPending = FMainPipeline != nullptr;
  FSecondTraversalPending = FSecondPipeline != nullptr;
  SetPageHasOutput(false);
  PrepareGroups();
  BuildBandLists();
  AddPrintSections(ppbkGroupHeader);
  auto* mainEngine = MainReport() ? dynamic_cast<TppCustomEngine*>(MainReport()->Engine()) : nullptr;
  FPrintDateTime = child && mainEngine ? mainEngine->PrintDateTime() : Now();
  // The no-data bit the attach found survives the clearing above.
  FState = ppesStarted | ppesFirstPass | (HasData() ? 0 : ppesNoData);
  FReportBandCount = FPageBandCount = FAbsolutePageNo = FAbsolutePageCount = 0;
  TppCustomBand* detail = DetailBand();
  FColumnMode = report->Columns() > 1 && detail &&
                detail->GetColumnTraversal() == TppColumnTraversalType::ctTopToBottom;
  AddPrintSections(ppbkTitle);
  FCurrentBandList = blTitle;
  FCurrentBandIndex = 0;
  SaveCheckpoint();
  StartPass();
  if (detail && detail->GetColumnTraversal() == TppColumnTraversalType::ctLeftToRight) {
    FColumnHeaderPrinted.assign(static_cast<size_t>(std::max(report->Columns(), 0)), 0);
    FColumnFooterPrinted.assign(FColumnHeaderPrinted.size(), 0);
  }
}

void TppEngine::PrepareGroups() {
  FGroups.clear();
  for (int i = 0; i < Report()->GroupCount(); ++i)
    if (auto* group = dynamic_cast<IppEngineGroup*>(Report()->Groups(i))) FGroups.push_back(group);
  FPageNoGroup = nullptr;
  FKeepTogetherGroup = nullptr;
  for (IppEngineGroup* g : FGroups) g->ResetBreak();
  for (IppEngineGroup* g : FGroups)
    if (g->NewPage() && g->ResetPageNo()) {
      FPageNoGroup = g;
      break;
    }
  int highestNewPage = -1;
  for (int i = static_cast<int>(FGroups.size()) - 1; i >= 0; --i) {
    IppEngineGroup* g = FGroups[i];
    if (g->NewPage()) highestNewPage = std::max(highestNewPage, i);
    if (!FKeepTogetherGroup && g->KeepTogether() && !g->NewPage()) FKeepTogetherGroup = g;
  }
  if (FKeepTogetherGroup && highestNewPage > FKeepTogetherGroup->GroupIndex()) FKeepTogetherGroup = nullptr;
  FGroupBreakLevel = static_cast<int>(FGroups.size());
}

void TppEngine::BuildBandLists() {
  TppCustomReport* report = Report();
  if (report->BandCount() == 0) report->CreateDefaultBands();
  for (auto& list : FBandLists) list.clear();
  std::vector<std::pair<TppBandRank, TppCustomBand*>> sorted;
  for (int i = 0; i < report->BandCount(); ++i)
    if (auto* band = dynamic_cast<TppCustomBand*>(report->Bands(i))) sorted.emplace_back(band->GetRank(), band);
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const auto& a, const auto& b) { return ppBandRankLess(a.first, b.first); });
  for (const auto& [rank, band] : sorted) {
    const TppPrintSections kind = band->GetKindFlags();
    int list = -1;
    if (InSet(kind, ppbkTitle))
      list = blTitle;
    else if (InSet(kind, ppbkGroupHeader))
      list = blGroupHeader;
    else if (InSet(kind, ppbkHeader) && ppIsClass(band, "TppPageStyle"))
      list = blPageStyle;
    else if (InSet(kind, ppbkHeader))
      list = blHeader;
    else if (InSet(kind, ppbkColumnHeader))
      list = blColumnHeader;
    else if (InSet(kind, ppbkDetail))
      list = blDetail;
    else if (InSet(kind, ppbkGroupFooter))
      list = blGroupFooter;
    else if (InSet(kind, ppbkColumnFooter))
      list = blColumnFooter;
    else if (InSet(kind, ppbkFooter))
      list = blFooter;
    else if (InSet(kind, ppbkSummary))
      list = blSummary;
    if (list >= 0) FBandLists[list].push_back(band);
  }
  FLastDataBand = nullptr;
  for (int list : {blSummary, blGroupFooter, blDetail})
    if (!FBandLists[list].empty()) {
      FLastDataBand = FBandLists[list].back();
      break;
    }
  for (const auto& [rank, band] : sorted) band->ResetObjects();
}

// Requests.

void TppEngine::ProcessPageRequest(TppPageRequest* aPageRequest) {
  if (Busy()) return;
  FBusy = true;
  FPageRequest->Assign(aPageRequest);
  TppCustomReport* report = Report();
  FRequestStartMain = TppPipelinePosition::Save(report->DataPipeline());
  FRequestStartSecond = TppPipelinePosition::Save(DetailPipeline());
  if (report->PrintingAsSubReport() && FPageEndSaved) {
    FPageEndMain.Restore(FMainPipeline, true);
    FPageEndSecond.Restore(FSecondPipeline, true);
    FPageEndSaved = false;
  }
  const bool twoPass = report->PassSetting() == TppPassSettingType::psTwoPass &&
                       !ppIsClass(report, "TppChildReport") && !(HasState(ppesStarted) && FPageCountKnown);
  try {
    if (twoPass) {
      const TppPageSettingType setting = FPageRequest->GetPageSetting();
      FPageRequest->SetPageSetting(TppPageSettingType::psAll);
      RunPageLoop();
      FPageRequest->SetPageSetting(setting);
      if (!Stop()) RunPageLoop();
    } else {
      RunPageLoop();
    }
  } catch (...) {
    // Free again, so that the report can reset the engine before it passes
    // the error on; the positions stay where generation stopped.
    FBusy = false;
    throw;
  }
  if (report->PrintingAsSubReport() && !FPageEndSaved) {
    FPageEndMain = TppPipelinePosition::Save(FMainPipeline);
    FPageEndSecond = TppPipelinePosition::Save(FSecondPipeline);
    FPageEndSaved = true;
  }
  FRequestStartMain.Restore(report->DataPipeline(), true);
  FRequestStartSecond.Restore(DetailPipeline(), true);
  FreeRequestStartBookmarks();
  FBusy = false;
}

void TppEngine::RunPageLoop() {
  FDonePrinting = false;
  SetStop(false);
  FComplete = false;
  StartOfReport();
  Report()->NotifyGenerationStart();
  FirstPageOfRequest();
  while (!FDonePrinting && !Stop()) {
    FPageSpaceUsed = 0;
    StartPass();
    GenerateReportedPage();
    EndPass();
    NextPageOfRequest();
    ProcessMessages();
  }
}

// Whatever a band or component raises while the page generates stops the
// report as "Cannot generate report."; errors already reported that way and
// silent aborts pass unchanged.
void TppEngine::GenerateReportedPage() {
  try {
    GeneratePage();
  } catch (const EPrintError&) {
    throw;
  } catch (const EAbort&) {
    throw;
  } catch (const Exception& e) {
    AbortOnError(e);
  }
}

void TppEngine::StartPass() {
  RemoveStateBits(ppesFirstPass | ppesSecondPass);
  const bool onePass = Report()->PassSetting() == TppPassSettingType::psOnePass;
  AddStateBits(onePass || !FPageCountKnown ? ppesFirstPass : ppesSecondPass);
  if (HasState(ppesFirstPass) && !FStartFirstPassFired) {
    FStartFirstPassFired = true;
    Report()->DoOnStartFirstPass();
  } else if (HasState(ppesSecondPass) && !FStartSecondPassFired) {
    FStartSecondPassFired = true;
    Report()->DoOnStartSecondPass();
  }
}

void TppEngine::EndPass() {
  if (!FPageCountKnown || FAbsolutePageNo != FAbsolutePageCount) return;
  if (HasState(ppesFirstPass) && !FEndFirstPassFired) {
    FEndFirstPassFired = true;
    Report()->DoOnEndFirstPass();
    RemoveStateBits(ppesFirstPass);
  } else if (HasState(ppesSecondPass) && !FEndSecondPassFired) {
    FEndSecondPassFired = true;
    Report()->DoOnEndSecondPass();
    RemoveStateBits(ppesSecondPass);
  }
}

int32_t TppEngine::ClampedRequestedPage() const {
  int32_t page = FPageRequest->GetPageRequested();
  if (FPageCountKnown && page > FAbsolutePageCount) return FAbsolutePageCount;
  return std::max(page, 1);
}

// Moves to a page, never past the first page not yet in the cache.
void TppEngine::GoToPage(int32_t aPageNo) {
  const int32_t cached = CachedPageCount();
  FAbsolutePageNo = cached + 1 < aPageNo ? cached + 1 : aPageNo;
}

bool TppEngine::ReadListEntry(int aIndex) {
  FPageRequest->SetPageRequested(StrToInt(FPageRequest->GetPageList()->Strings(aIndex)));
  const int32_t page = FPageRequest->GetPageRequested();
  return page >= 1 && (!FPageCountKnown || page <= FAbsolutePageCount);
}

bool TppEngine::NextValidListPage() {
  TStringList* list = FPageRequest->GetPageList();
  if (!list || FPageListIndex >= list->Count()) return false;
  bool valid = false;
  while (FPageListIndex < list->Count() && !valid) {
    valid = ReadListEntry(FPageListIndex);
    if (!valid || FPageRequest->GetPageRequested() <= FAbsolutePageCount + 1) ++FPageListIndex;
  }
  if (!valid) return false;
  GoToPage(FPageRequest->GetPageRequested());
  return true;
}

void TppEngine::FirstPageOfRequest() {
  const int32_t cached = CachedPageCount();
  if (FPageRequest->GetPageRequested() < FAbsolutePageNo) SendEventNotify(this, TppEventID::evPageRewind, nullptr);
  switch (FPageRequest->GetPageSetting()) {
    case TppPageSettingType::psPageList:
      FPageListIndex = 0;
      if (!NextValidListPage()) FDonePrinting = true;
      return;
    case TppPageSettingType::psSinglePage:
      FPageRequest->SetPageRequested(ClampedRequestedPage());
      GoToPage(FPageRequest->GetPageRequested());
      return;
    case TppPageSettingType::psLastPage:
      GoToPage(FPageCountKnown ? FAbsolutePageCount : cached + 1);
      return;
    default:  // psAll, psFirstPage, and psPageRange, which is served as psAll
      GoToPage(1);
      return;
  }
}

bool TppEngine::RequestSatisfied() {
  switch (FPageRequest->GetPageSetting()) {
    case TppPageSettingType::psPageList: {
      TStringList* list = FPageRequest->GetPageList();
      if (!list || FPageListIndex >= list->Count()) return true;
      const int32_t requested = FPageRequest->GetPageRequested();
      const bool valid = ReadListEntry(FPageListIndex);
      FPageRequest->SetPageRequested(requested);
      return !valid;
    }
    case TppPageSettingType::psSinglePage:
      return FPageRequest->GetPageRequested() <= FAbsolutePageNo && FDrawPage;
    case TppPageSettingType::psFirstPage:
      return FAbsolutePageNo >= 1 && FDrawPage;
    default:
      return FComplete && FDrawPage && FAbsolutePageNo == FAbsolutePageCount;
  }
}

void TppEngine::NextPageOfRequest() {
  if (FDonePrinting || Stop()) return;
  switch (FPageRequest->GetPageSetting()) {
    case TppPageSettingType::psPageList:
      if (!NextValidListPage()) FDonePrinting = true;
      break;
    case TppPageSettingType::psSinglePage:
      if (FPageRequest->GetPageRequested() <= FAbsolutePageNo) FDonePrinting = FDrawPage;
      if (!FDonePrinting) {
        if (FPageRequest->GetPageRequested() < FAbsolutePageNo)
          SendEventNotify(this, TppEventID::evPageRewind, nullptr);
        FPageRequest->SetPageRequested(ClampedRequestedPage());
        GoToPage(FPageRequest->GetPageRequested());
      }
      break;
    case TppPageSettingType::psFirstPage:
      FDonePrinting = FAbsolutePageNo >= 1;
      break;
    case TppPageSettingType::psLastPage:
      if (FComplete)
        FDonePrinting = FDrawPage;
      else
        GoToPage(FAbsolutePageNo + 1);
      break;
    default:
      if (FComplete)
        FDonePrinting = true;
      else
        GoToPage(FAbsolutePageNo + 1);
      break;
  }
  if (FDonePrinting) return;
  // A page already past the cache goes back to the cache's end.
  const int32_t cached = CachedPageCount();
  if (cached + 1 < FAbsolutePageNo) FAbsolutePageNo = FPageCountKnown ? cached : cached + 1;
}

void TppEngine::MakeDrawDecision() {
  TppCustomReport* main = MainReport();
  const bool twoPass = main->PassSetting() == TppPassSettingType::psTwoPass;
  if (!twoPass && HasState(ppesFirstPass))
    FDrawPage = true;
  else if (twoPass && HasState(ppesSecondPass))
    FDrawPage = true;
  else if (twoPass && HasState(ppesFirstPass))
    FDrawPage = FPageRequest->GetPageRequested() == FAbsolutePageNo;
  else
    FDrawPage = false;
  TppPublisher* publisher = main->Publisher();
  if (FDrawPage && publisher && publisher->GetCachePages()) return;
  switch (FPageRequest->GetPageSetting()) {
    case TppPageSettingType::psPageList:
    case TppPageSettingType::psSinglePage:
      FDrawPage = FPageRequest->GetPageRequested() == FAbsolutePageNo;
      break;
    case TppPageSettingType::psFirstPage:
      FDrawPage = FAbsolutePageNo == 1;
      break;
    case TppPageSettingType::psLastPage:
      FDrawPage = FPageCountKnown && FAbsolutePageNo == FAbsolutePageCount;
      break;
    default:
      break;
  }
}

// Page numbers.

int32_t TppEngine::GetPageNo() {
  TppCustomBand* title = FBandLists[blTitle].empty() ? nullptr : FBandLists[blTitle].front();
  if (FAbsolutePageNo == 1 && title && title->GetNewPage()) return 1;
  if (Busy() && FPageNoGroup) return FPageNoGroup->PageNo();
  return FAbsolutePageNo;
}

int32_t TppEngine::GetPageCount() {
  TppCustomBand* title = FBandLists[blTitle].empty() ? nullptr : FBandLists[blTitle].front();
  if (FAbsolutePageNo == 1 && title && title->GetNewPage()) return FPageNoGroup ? 1 : FAbsolutePageCount;
  if (Busy() && FPageNoGroup) return FPageNoGroup->PageCount();
  return FAbsolutePageCount;
}

void TppEngine::SetPageProperties() {
  TppPage* page = GetPage();
  TppCustomReport* report = Report();
  page->SetAbsolutePageNo(FAbsolutePageNo);
  page->SetAbsolutePageCount(FAbsolutePageCount);
  if (FPageNoGroup) page->SetControlGroupBreakNo(FPageNoGroup->BreakNo());
  page->SetDocumentName(report->GetPrinterSetup()->GetDocumentName());
  page->SetFirstPage(FAbsolutePageNo == 1);
  page->SetLanguageIndex(report->LanguageIndex());
  page->SetLastPage(FComplete && FAbsolutePageNo == FAbsolutePageCount);
  const TppPassSettingType pass = report->PassSetting();
  page->SetPassSetting(pass);
  if (!HasState(ppesSectionWaiting | ppesSectionPrinting | ppesSectionLastPage)) {
    page->SetPageNo(GetPageNo());
    page->SetPageCount(GetPageCount());
  }
  page->SetPrintDateTime(FPrintDateTime);
  page->SetFinal((pass == TppPassSettingType::psOnePass && HasState(ppesFirstPass)) ||
                 (pass == TppPassSettingType::psTwoPass && HasState(ppesSecondPass) && FDrawPage));
  page->SetCalculation(!FDrawPage);
  page->SetReport(report);
  DoSendPage();
}

void TppEngine::EndFirstPass() {
  FPageCountKnown = true;
  SendEventNotify(this, TppEventID::evReportEnd, nullptr);
  if (!BelongsToChildReport() && FPipelinesOpened) Report()->UpdateLookAhead();
}

// Page state machine.

TppBand* TppEngine::GetCurrentBand() { return FCurrentBand; }

int32_t TppEngine::GetPageBottom() {
  TppCustomReport* report = Report();
  if (!report) throw EPrintError("TppEngine.GetPageBottom: No Report assigned to this engine.");
  const TppPageDef* def = GetPage()->GetPageDef();
  // Summed wide: page and band heights each fit in 32 bits, their sums need not.
  int64_t bottom = int64_t{def->mmHeight} - def->mmMarginBottom;
  for (int list : {blColumnFooter, blFooter})
    for (TppCustomBand* band : FBandLists[list])
      if (band->GetVisible()) bottom -= band->mmHeight();
  return static_cast<int32_t>(std::clamp<int64_t>(bottom, INT32_MIN, INT32_MAX));
}

bool TppEngine::GetPageHasOutput() {
  if (FPageHasOutput) return true;
  TppCustomReport* parent = Report() ? Report()->ParentReport() : nullptr;
  auto* engine = parent ? dynamic_cast<TppCustomEngine*>(parent->Engine()) : nullptr;
  return engine && engine->GetPageHasOutput();
}

void TppEngine::SetPageHasOutput(bool aValue) {
  FPageHasOutput = aValue;
  TppEngine* engine = ppEngineOf(Report() ? Report()->ParentReport() : nullptr);
  if (!aValue || !engine) return;
  const int list = engine->FCurrentBandList;
  if (list == blHeader || list == blTitle || list == blColumnHeader) return;
  if (list == blGroupHeader && engine->FCurrentBand) {
    IppEngineGroup* group = engine->FCurrentBand->GetEngineGroup();
    if (group && group->ReprintOnSubsequentPage()) return;
  }
  engine->SetPageHasOutput(true);
}

bool TppEngine::GetColumnHeaderPrinted(int aColumn) const {
  return aColumn >= 0 && aColumn < static_cast<int>(FColumnHeaderPrinted.size()) && FColumnHeaderPrinted[aColumn] != 0;
}

bool TppEngine::GetColumnFooterPrinted(int aColumn) const {
  return aColumn >= 0 && aColumn < static_cast<int>(FColumnFooterPrinted.size()) && FColumnFooterPrinted[aColumn] != 0;
}

void TppEngine::SetColumnHeaderPrinted(int aColumn, bool aValue) {
  if (aColumn >= 0 && aColumn < static_cast<int>(FColumnHeaderPrinted.size())) FColumnHeaderPrinted[aColumn] = aValue;
}

void TppEngine::SetColumnFooterPrinted(int aColumn, bool aValue) {
  if (aColumn >= 0 && aColumn < static_cast<int>(FColumnFooterPrinted.size())) FColumnFooterPrinted[aColumn] = aValue;
}

bool TppEngine::GetColumnHeaderPrinted() { return GetColumnHeaderPrinted(FCurrentColumn); }
bool TppEngine::GetColumnFooterPrinted() { return GetColumnFooterPrinted(FCurrentColumn); }
void TppEngine::SetColumnHeaderPrinted(bool aValue) { SetColumnHeaderPrinted(FCurrentColumn, aValue); }
void TppEngine::SetColumnFooterPrinted(bool aValue) { SetColumnFooterPrinted(FCurrentColumn, aValue); }

void TppEngine::EndOfData() {
  FEndOfData = true;
  AddPrintSections(ppbkSummary | ppbkGroupFooter);
}

void TppEngine::PageLimitReached() {
  EndOfData();
  FComplete = true;
}

void TppEngine::GeneratePage() {
  DoRestoreCache();
  RestorePipelinePositions();
  if (HasState(ppesSectionWaiting | ppesSectionPrinting)) {
    PageSetup();
    SetPageHasOutput(false);
    ProcessBandLists(static_cast<TppBandList>(FCurrentBandList), FCurrentBandIndex);
    return;
  }
  StartNewPage();
  if (FCurrentBandList != blGroupFooter) {
    AfterRecordStep();
    InitBreakValues();
  }
  switch (FCurrentBandList) {
    case blHeader:
    case blTitle:
    case blColumnHeader:
    case blDetail:
      FCurrentBandList = blGroupHeader;
      FCurrentBandIndex = 0;
      break;
    case blGroupHeader:
      FCurrentBandIndex = 0;
      break;
    case blGroupFooter:
      if (!FColumnMode) ContinueGroupFooters();
      break;
    default:
      break;
  }
  ProcessBandLists(static_cast<TppBandList>(FCurrentBandList), FCurrentBandIndex);
}

void TppEngine::PageSetup() {
  TppCustomReport* report = Report();
  if (TppCustomBand* detail = DetailBand()) detail->ResetPagePrintCount();
  if (FAbsolutePageNo == 1) SendEventNotify(this, TppEventID::evReportStart, nullptr);
  report->DoOnStartPage();
  if (FAbsolutePageNo == 1) AddPrintSections(ppbkDetail);
  const TppPageDef* def = GetPage()->GetPageDef();
  SetPrintPosition(def->mmMarginLeft, def->mmMarginTop, def->GetmmPrintableWidth(), def->mmMarginTop);
  FLastColumnStarted = false;
  FCurrentColumn = 0;
  FColumnTop = 0;
  FPageEnded = false;
  FPageBandCount = 1;
  if (!FPageCountKnown && FAbsolutePageNo > FAbsolutePageCount) {
    FAbsolutePageCount = FAbsolutePageNo;
    UpdateGroupPageNumbers();
  }
  GetPage()->FreeDrawCommands();
  FDrawPage = false;
  SetPageProperties();
  MakeDrawDecision();
  for (int i = 0; i < report->BandCount(); ++i) report->Bands(i)->DrawPage = FDrawPage;
  for (int i = 0; i < report->BandCount(); ++i) report->Bands(i)->StartPage();
}

void TppEngine::UpdateGroupPageNumbers() {
  if (!FPageNoGroup) return;
  if (FCurrentBandList != blGroupFooter && FCurrentBandList != blSummary)
    for (IppEngineGroup* g : FGroups)
      if (g->ResetPageNo() && (InSet(FPrintingSections, ppbkTitle) || g->HeaderStartsGroup()))
        g->SetFirstPageNo(FAbsolutePageNo);
  if (FCurrentBandList == blSummary) return;
  if (HasState(ppesSectionWaiting | ppesSectionPrinting)) {
    TppComponent* object = FCurrentBand ? FCurrentBand->CurrentObject() : nullptr;
    if (!object || !ppIsClass(object, "TppSubReport") || ppSubReportResetsPageNo(object)) return;
  }
  for (IppEngineGroup* g : FGroups)
    if (g->ResetPageNo()) g->UpdateLastPageNo();
}

void TppEngine::StartNewPage() {
  SetPageHasOutput(false);
  const int32_t list = FCurrentBandList;
  const int32_t index = FCurrentBandIndex;
  PageSetup();
  if (!FPageEnded) {
    AddPrintSections(ppbkHeader);
    PrintBandList(blPageStyle, 0, false);
    RemovePrintSections(ppbkHeader);
  }
  if (InSet(FPrintingSections, ppbkTitle)) {
    FCurrentBandList = blTitle;
    PrintBandList(blTitle, 0, true);
    if (!FPageEnded) RemovePrintSections(ppbkTitle);
  }
  if (!FPageEnded) {
    AddPrintSections(ppbkHeader);
    FCurrentBandList = blHeader;
    PrintBandList(blHeader, 0, true);
    FCurrentBandList = list;
    FCurrentBandIndex = index;
  }
  TppCustomBand* detail = DetailBand();
  if (detail && detail->GetColumnTraversal() == TppColumnTraversalType::ctLeftToRight) {
    std::fill(FColumnHeaderPrinted.begin(), FColumnHeaderPrinted.end(), 0);
    std::fill(FColumnFooterPrinted.begin(), FColumnFooterPrinted.end(), 0);
  }
}

bool TppEngine::ProducedOutput(TppCustomBand* aBand) const {
  if (FPageHasOutput) return true;
  if (ppIsClass(aBand, "TppGroupHeaderBand")) {
    IppEngineGroup* group = aBand->GetEngineGroup();
    if (group && group->ReprintOnSubsequentPage()) return false;
    return aBand->GetSpaceUsed() > 0;
  }
  if (FCurrentBandList == blHeader || FCurrentBandList == blTitle || FCurrentBandList == blColumnHeader) return false;
  return aBand->GetSpaceUsed() > 0;
}

// A band that runs out of space twice in a row on pages without body output
// would start new pages for ever.
void TppEngine::CheckStalled(TppCustomBand* aBand) {
  if (GetPageHasOutput() || aBand->GetSpaceUsed() > 0) return;
  if (aBand->StopsWhenItNeverFits()) return;
  if (FStalledBand != aBand) {
    FStalledBand = aBand;
    return;
  }
  FStalledBand = nullptr;
  AbortOnError(EPrintError("Band " + aBand->GetUserName() + " does not fit on an empty page."));
}

void TppEngine::CheckKeepTogether(TppCustomBand* aBand) {
  if (!FKeepTogetherGroup) return;
  bool restore = ppIsClass(aBand, "TppDetailBand");
  if (!restore && (ppIsClass(aBand, "TppGroupFooterBand") || ppIsClass(aBand, "TppGroupHeaderBand"))) {
    IppEngineGroup* group = aBand->GetEngineGroup();
    restore = group && group->GroupIndex() >= FKeepTogetherGroup->GroupIndex();
  }
  if (restore) FKeepTogetherGroup->RestoreKeepTogether();
}

void TppEngine::PrintBandList(TppBandList aList, int aStart, bool aTrack) {
  const std::vector<TppCustomBand*>& bands = FBandLists[aList];
  bool outOfSpace = false;
  int index = aStart;
  for (; index < static_cast<int>(bands.size()) && !outOfSpace && !Stop(); ++index) {
    TppCustomBand* band = bands[index];
    FCurrentBand = band;
    const bool columnCase = FColumnMode && ppIsClass(band, "TppDetailBand") && FCurrentColumn > 1;
    const int32_t rememberedPosition = FPrintPosition.Top;
    const int32_t rememberedSpace = FPageSpaceUsed;
    if (columnCase) FPageSpaceUsed = 0;
    band->Generate();
    if (Stop()) return;
    if (ProducedOutput(band)) {
      SetPageHasOutput(true);
      if (aList >= blGroupHeader && aList <= blSummary) FStalledBand = nullptr;
    }
    if (columnCase)
      FPageSpaceUsed = FPrintPosition.Top > rememberedPosition
                           ? FPrintPosition.Top - rememberedPosition + rememberedSpace
                           : rememberedSpace;
    else
      FPageSpaceUsed = std::max(FPageSpaceUsed, FPrintPosition.Top);
    outOfSpace = band->GetOutOfSpace();
    if (outOfSpace) {
      CheckStalled(band);
      if (Stop()) return;
      CheckKeepTogether(band);
    }
    if (FEndOfData && band == FLastDataBand && !outOfSpace) FComplete = true;
    if (outOfSpace) break;
    ProcessMessages();
  }
  if (aList == blGroupHeader && !outOfSpace) RemovePrintSections(ppbkColumnHeader | ppbkHeader | ppbkTitle);
  if (aList == blGroupFooter && !outOfSpace) AdvanceWithoutOuterFooter();
  if (aTrack) FCurrentBandIndex = outOfSpace ? index : std::max(static_cast<int>(bands.size()) - 1, 0);
  if (outOfSpace && !InSet(FPrintingSections, ppbkFooter) && !Stop()) {
    if (FColumnMode)
      EndColumn();
    else
      EndPage();
  }
  FCurrentBand = nullptr;
}

// After a break the outermost group's footer band asks for the step to the
// new run's first record. Without that band the headers would print the old
// record again, and a header that starts a page would do so for ever.
void TppEngine::AdvanceWithoutOuterFooter() {
  if (FEndOfData || FGroups.empty() || !InSet(FPrintingSections, ppbkGroupFooter)) return;
  for (TppCustomBand* band : FBandLists[blGroupFooter])
    if (band->GetEngineGroup() == FGroups.front()) return;
  FAdvancePending = true;
}

void TppEngine::ProcessBandLists(TppBandList aList, int aIndex) {
  FCurrentBandList = aList;
  FCurrentBandIndex = aIndex;
  bool firstRound = true;
  while (FCurrentBandList <= blGroupFooter && !FPageEnded && !Stop() &&
         (firstRound || !HasState(ppesSectionWaiting))) {
    firstRound = false;
    if (FColumnMode && (FColumnEnded || FCurrentColumn == 0)) {
      FColumnEnded = false;
      StartColumn();
      if (FCurrentBandList == blGroupFooter) {
        ContinueGroupFooters();
      } else if (FCurrentBandList == blGroupHeader || FCurrentBandList == blDetail) {
        FCurrentBandList = blGroupHeader;
        PrintBandList(blGroupHeader, 0, true);
        FCurrentBandList = blDetail;
        FCurrentBandIndex = 0;
      }
    }
    if (!(FColumnMode && FColumnEnded)) {
      PrintBandList(static_cast<TppBandList>(FCurrentBandList), FCurrentBandIndex, true);
      if ((!FColumnMode && !FPageEnded) || (FColumnMode && !FColumnEnded)) {
        if (FCurrentBandList == blGroupFooter)
          FCurrentBandList = FEndOfData ? blSummary : blGroupHeader;
        else
          ++FCurrentBandList;
        FCurrentBandIndex = 0;
      }
    }
    ProcessMessages();
  }
  if (!FPageEnded && FEndOfData && !Stop()) {
    FCurrentBandList = blSummary;
    PrintBandList(blSummary, 0, true);
  }
  if (!FPageEnded && !Stop()) {
    if (FColumnMode)
      EndColumn();
    else
      EndPage();
  }
}

void TppEngine::ContinueGroupFooters() {
  std::vector<TppCustomBand*>& headers = FBandLists[blGroupHeader];
  std::vector<TppCustomBand*>& footers = FBandLists[blGroupFooter];
  for (TppCustomBand* h : headers)
    if (IppEngineGroup* g = h->GetEngineGroup()) g->SuspendHeaderGeneration();
  IppEngineGroup* footerGroup = FCurrentBandIndex < static_cast<int>(footers.size())
                                    ? footers[FCurrentBandIndex]->GetEngineGroup()
                                    : nullptr;
  int n = footerGroup ? footerGroup->GroupIndex() : -1;
  if (footerGroup && !footerGroup->HeaderForOrphanedFooter()) --n;
  const int32_t list = FCurrentBandList;
  const int32_t index = FCurrentBandIndex;
  for (int i = 0; i <= n && i < static_cast<int>(headers.size()) && !FPageEnded && !Stop(); ++i) {
    FCurrentBandList = blGroupHeader;
    FCurrentBand = headers[i];
    headers[i]->Generate();
    FPageSpaceUsed = std::max(FPageSpaceUsed, FPrintPosition.Top);
  }
  FCurrentBand = nullptr;
  FCurrentBandList = list;
  FCurrentBandIndex = index;
  RemovePrintSections(ppbkColumnHeader | ppbkHeader | ppbkTitle);
  for (TppCustomBand* h : headers)
    if (IppEngineGroup* g = h->GetEngineGroup()) g->ResumeHeaderGeneration();
  PrintBandList(blGroupFooter, FCurrentBandIndex, true);
  bool anyOutOfSpace = false;
  for (size_t i = static_cast<size_t>(FCurrentBandIndex); i < footers.size(); ++i)
    anyOutOfSpace = anyOutOfSpace || footers[i]->GetOutOfSpace();
  IppEngineGroup* lastGroup = nullptr;
  if (!footers.empty())
    lastGroup = footers[std::min(static_cast<size_t>(FCurrentBandIndex), footers.size() - 1)]->GetEngineGroup();
  if (!anyOutOfSpace) {
    FCurrentBandList = FEndOfData ? blSummary : blGroupHeader;
    FCurrentBandIndex = 0;
  }
  InitBreakValues();
  if (!(lastGroup && lastGroup->NewPage())) AfterRecordStep();
}

void TppEngine::EndPage() {
  TppCustomReport* report = Report();
  FPageEnded = true;
  if (!FColumnMode) SaveCheckpoint();
  if (FRecordStepPending && !FColumnMode) StepBack();
  report->NotifyBandsEndOfPage();
  if (!InSet(FPrintingSections, ppbkFooter) && !HasState(ppesSectionPrinting | ppesSectionLastPage)) {
    AddPrintSections(ppbkFooter);
    const int32_t list = FCurrentBandList;
    FCurrentBandList = blFooter;
    PrintBandList(blFooter, 0, false);
    FCurrentBandList = list;
  }
  DoEndPage();
  if (!report->PrintingAsSubReport()) report->AddOutlineDrawCommand();
  if (HasState(ppesFirstPass) && FEndOfData && FComplete) EndFirstPass();
  if (FPageCountKnown && FAbsolutePageNo == FAbsolutePageCount && FDrawPage) RemoveLastPageBands();
  if (HasState(ppesNoData) && FPageSpaceUsed != 0) {
    NoDataAtPageEnd();
    if (FNoDataText) GetPage()->AddDrawCommand(FNoDataText.release());
  }
  DoPageClosing();
  SetPageProperties();
  FDonePrinting = FDonePrinting || RequestSatisfied();
  DoPageClosed();
  RemovePrintSections(ppbkFooter);
  RemoveStateBits(ppesSectionLastPage);
}

void TppEngine::RemoveLastPageBands() {
  TppPage* page = GetPage();
  auto commandsOf = [page](TppCustomBand* aBand) {
    std::vector<TppDrawCommand*> found;
    for (int i = 0; i < page->DrawCommandCount(); ++i)
      if (page->DrawCommands(i)->GetBand() == aBand) found.push_back(page->DrawCommands(i));
    return found;
  };
  int32_t s = 0;
  for (TppCustomBand* band : FBandLists[blHeader]) {
    s = std::max(s, band->GetSpaceUsed());
    if (band->GetPrintOnLastPage()) continue;
    for (TppDrawCommand* c : commandsOf(band)) delete c;
    for (int i = 0; i < page->DrawCommandCount(); ++i) {
      TppDrawCommand* c = page->DrawCommands(i);
      TppRelative* from = c->GetBand();
      if (from && (ppIsClass(from, "TppTitleBand") || ppIsClass(from, "TppFooterBand") ||
                   ppIsClass(from, "TppColumnFooterBand")))
        continue;
      c->SetTop(c->GetTop() - s);
    }
  }
  int32_t f = 0;
  for (TppCustomBand* band : FBandLists[blFooter]) {
    f = band->GetSpaceUsed() > f ? band->GetSpaceUsed() : band->mmHeight();
    if (band->GetPrintOnLastPage()) continue;
    for (TppDrawCommand* c : commandsOf(band)) delete c;
    for (int i = 0; i < page->DrawCommandCount(); ++i) {
      TppDrawCommand* c = page->DrawCommands(i);
      if (c->GetBand() && ppIsClass(c->GetBand(), "TppColumnFooterBand")) c->SetTop(c->GetTop() + f);
    }
  }
}

// No data.

void TppEngine::FireNoData(bool aWithText) {
  TppCustomReport* report = Report();
  const TppNoDataBehaviors behaviors = report->NoDataBehaviors();
  std::unique_ptr<TppCustomNoDataDialog> dialog;
  if (behaviors.Contains(TppNoDataBehaviorType::ndMessageDialog)) {
    dialog.reset(ppCreateForm<TppCustomNoDataDialog>(nullptr));
    if (dialog) {
      dialog->SetReport(report);
      dialog->SetLanguageIndex(report->LanguageIndex());
    }
  }
  bool showDialog = !FNoDataDialogShown;
  bool addText = aWithText;
  report->DoOnNoData(dialog.get(), showDialog, FNoDataText.get(), addText);
  if (dialog) {
    if (showDialog) dialog->ShowModal();
    if (report->PassSetting() == TppPassSettingType::psTwoPass) FNoDataDialogShown = true;
  }
  if (!addText) FNoDataText.reset();
}

void TppEngine::NoDataAtStart() {
  const TppNoDataBehaviors behaviors = Report()->NoDataBehaviors();
  if (behaviors.Contains(TppNoDataBehaviorType::ndBlankPage)) {
    FDonePrinting = true;
    FComplete = true;
    FPipelinesOpened = false;
  }
  FireNoData(false);
}

void TppEngine::NoDataAtPageEnd() {
  FNoDataText.reset();
  TppCustomReport* report = Report();
  const TppNoDataBehaviors behaviors = report->NoDataBehaviors();
  if (!behaviors.Contains(TppNoDataBehaviorType::ndBlankReport)) return;
  const bool withText = behaviors.Contains(TppNoDataBehaviorType::ndMessageOnPage);
  if (withText) {
    FNoDataText = std::make_unique<TppDrawText>();
    TppDrawText* text = FNoDataText.get();
    text->SetAutoSize(true);
    TFont font;
    font.SetName("Arial");
    font.SetSize(12);
    font.SetColor(clBlack);
    text->SetFont(&font);
    text->SetIsMemo(false);
    text->SetText(ppLoadStr(1034));
    text->SetTransparent(true);
    text->SetWordWrap(false);
    text->SetHeight(ppToMMThousandths(TppUnitType::utScreenPixels, ppVertical, nullptr, 18));
    text->SetWidth(ppToMMThousandths(TppUnitType::utScreenPixels, ppHorizontal, nullptr, 110));
    const int32_t printable = GetPage()->GetPageDef()->GetmmPrintableWidth();
    text->SetLeft((printable - text->GetWidth()) / 2);
    text->SetTop((FPageSpaceUsed - text->GetHeight()) / 2);
  }
  FireNoData(withText);
}

// Columns.

void TppEngine::StartColumn() {
  if (HasState(ppesTitle | ppesSummary)) return;
  TppCustomReport* report = Report();
  const int32_t list = FCurrentBandList;
  const int32_t index = FCurrentBandIndex;
  if (FCurrentColumn == 0) FColumnTop = FPrintPosition.Top;
  if (report->Columns() > FCurrentColumn) {
    ++FCurrentColumn;
    if (SetColumnPosition(FCurrentColumn) && !FLastColumnStarted) {
      report->DoOnStartColumn();
      AddPrintSections(ppbkColumnHeader);
      FCurrentBandList = blColumnHeader;
      SetPageHasOutput(false);
      PrintBandList(blColumnHeader, 0, true);
      if (FCurrentColumn == report->Columns()) FLastColumnStarted = true;
    }
  }
  FCurrentBandList = list;
  FCurrentBandIndex = index;
}

int32_t TppEngine::ColumnLeft(int aColumnNo) {
  TppCustomReport* report = Report();
  TStrings* positions = report->GetColumnPositions();
  if (!positions || positions->Count() == 0)
    return GetPage()->GetPageDef()->mmMarginLeft + (aColumnNo - 1) * report->mmColumnWidth();
  if (aColumnNo > positions->Count())
    AbortOnError(EPrintError(StringReplace(ppLoadStr(43), "<columnno>", IntToStr(aColumnNo), {})));
  try {
    return ppToMMThousandths(report->Units(), ppHorizontal, report->GetPrinter(),
                             static_cast<float>(StrToFloat(positions->Strings(aColumnNo - 1))));
  } catch (const EConvertError&) {
    AbortOnError(EPrintError(StringReplace(ppLoadStr(42), "<columnno>", IntToStr(aColumnNo), {})));
  }
}

bool TppEngine::SetColumnPosition(int aColumn) {
  TppCustomReport* report = Report();
  const TppPageDef* def = GetPage()->GetPageDef();
  TStrings* positions = report->GetColumnPositions();
  const int32_t left = ColumnLeft(aColumn);
  const bool fits = !positions || positions->Count() == 0
                        ? left + report->mmColumnWidth() <= def->mmWidth - def->mmMarginRight
                        : left <= def->mmWidth - def->mmMarginRight;
  if (fits) SetPrintPosition(left, FColumnTop, def->mmWidth - def->mmMarginRight, FColumnTop);
  return fits;
}

void TppEngine::EndColumn() {
  TppCustomReport* report = Report();
  FColumnEnded = true;
  TppCustomBand* detail = DetailBand();
  const bool titleOrSummary = HasState(ppesTitle | ppesSummary);
  const bool nothingPrinted = !detail || detail->GetPagePrintCount() == 0;
  bool forced = false;
  if (titleOrSummary && nothingPrinted) {
    forced = true;
  } else if (FCurrentBand && ppIsClass(FCurrentBand, "TppGroupHeaderBand")) {
    if (IppEngineGroup* group = FCurrentBand->GetEngineGroup())
      forced = (group->NewPage() && !group->NewColumn()) ||
               (FCurrentBand->GetOutOfSpace() && group->NewPageThreshold() != 0 && group->NewColumnThreshold() == 0);
  }
  bool nextPossible = true;
  TStrings* positions = report->GetColumnPositions();
  if (FCurrentColumn > 0 && positions && FCurrentColumn == positions->Count()) {
    nextPossible = false;
  } else {
    const TppPrintPosition saved = FPrintPosition;
    nextPossible = FCurrentColumn < report->Columns() && SetColumnPosition(FCurrentColumn + 1);
    FPrintPosition = saved;
  }
  const bool endsPage = FCurrentColumn == report->Columns() || (FEndOfData && FCurrentBandList > blGroupFooter) ||
                        !nextPossible || forced || HasState(ppesSectionWaiting);
  if (endsPage) SaveCheckpoint();
  if (FRecordStepPending) {
    StepBack();
    FAdvancePending = nextPossible && !endsPage;
  }
  if (!(titleOrSummary && nothingPrinted)) {
    AddPrintSections(ppbkColumnFooter);
    const int32_t list = FCurrentBandList;
    FCurrentBandList = blColumnFooter;
    PrintBandList(blColumnFooter, 0, false);
    FCurrentBandList = list;
    report->DoOnEndColumn();
    RemovePrintSections(ppbkColumnFooter);
  }
  if (endsPage) {
    const TppPageDef* def = GetPage()->GetPageDef();
    SetPrintPosition(def->mmMarginLeft, FPrintPosition.Top, def->GetmmPrintableWidth(), FPrintPosition.Top);
    EndPage();
  }
}

// Record traversal.

void TppEngine::InitBreakValues() {
  for (IppEngineGroup* g : FGroups) g->InitBreakValue();
}

void TppEngine::CheckGroupBreaks(TppDataPipeline* aPipeline) {
  if (!FGroupCheckArmed) return;
  for (int i = static_cast<int>(FGroups.size()) - 1; i >= 0; --i) {
    IppEngineGroup* g = FGroups[i];
    bool broken;
    if (g->GetDataPipeline() == aPipeline && aPipeline->Eof()) {
      broken = true;
    } else {
      g->CheckBreak();
      broken = g->Breaking();
    }
    if (broken && i < FGroupBreakLevel) FGroupBreakLevel = i;
  }
}

void TppEngine::StartBreaks() {
  if (!FGroupCheckArmed) return;
  bool pageTaken = false;
  for (int i = FGroupBreakLevel; i < static_cast<int>(FGroups.size()); ++i) {
    IppEngineGroup* g = FGroups[i];
    g->StartBreak();
    if (pageTaken)
      g->SetHeaderAlreadyPageBreak(true);
    else if (g->NewPage())
      pageTaken = true;
  }
}

void TppEngine::Advance() {
  FGroupBreakLevel = static_cast<int>(FGroups.size());
  if (!FMainPipeline) return;
  auto advanceMain = [this] {
    FMainPipeline->Next();
    FMainTraversalPending = true;
    FSecondTraversalPending = FSecondPipeline != nullptr;
  };
  if (!FTwoPipelines) {
    advanceMain();
    CheckGroupBreaks(FMainPipeline);
  } else {
    const bool mainCanMove = !FMainPipeline->NoRecords() && !FMainPipeline->LastRecord();
    const bool secondCanMove = !FSecondPipeline->NoRecords() && !FSecondPipeline->LastRecord();
    if (secondCanMove) {
      FSecondPipeline->Next();
      FSecondTraversalPending = true;
      FMainTraversalPending = false;
      CheckGroupBreaks(FSecondPipeline);
      if (FSecondPipeline->Eof()) {
        FSecondTraversalPending = false;
        advanceMain();
        FSecondPipeline->First();
        CheckGroupBreaks(FMainPipeline);
      }
    } else if (mainCanMove) {
      advanceMain();
      FSecondPipeline->First();
      CheckGroupBreaks(FMainPipeline);
    } else {
      advanceMain();
    }
  }
  if (FGroupBreakLevel < static_cast<int>(FGroups.size())) {
    StartBreaks();
    AddPrintSections(ppbkGroupHeader | ppbkGroupFooter);
  }
}

void TppEngine::StepBack() {
  if (!FMainPipeline) return;
  auto back = [](TppDataPipeline* p) {
    if (p->Eof())
      p->Last();
    else
      p->Prior();
  };
  if (!FTwoPipelines) {
    back(FMainPipeline);
    return;
  }
  const bool mainCanGoBack = !FMainPipeline->FirstRecord() && !FMainPipeline->NoRecords();
  const bool secondCanGoBack = !FSecondPipeline->FirstRecord() && !FSecondPipeline->NoRecords();
  if (secondCanGoBack) {
    back(FSecondPipeline);
  } else if (mainCanGoBack) {
    back(FMainPipeline);
    FSecondPipeline->Last();
  }
}

void TppEngine::NextRecord() {
  FGroupCheckArmed = true;
  RemovePrintSections(ppbkGroupHeader | ppbkColumnHeader | ppbkHeader);
  AddPrintSections(ppbkDetail);
  if (FEndOfData) return;
  if (!FMainPipeline) {
    // Nothing but the report's Stop, its page limit or AutoStop would end a
    // report without data pipeline: it prints its detail once.
    if (Report()->PageLimit() <= 0) EndOfData();
    return;
  }
  Advance();
  if (FMainPipeline->Eof()) {
    EndOfData();
    if (FMainPipeline->Eof())
      FMainPipeline->Last();
    else
      FMainPipeline->Prior();
  } else if (InSet(FPrintingSections, ppbkGroupFooter)) {
    StepBack();
  } else {
    FRecordStepPending = true;
  }
}

void TppEngine::SendTraversalEvents() {
  if (FMainTraversalPending && FMainPipeline) FMainPipeline->DoTraversal();
  if (FSecondTraversalPending && FSecondPipeline) FSecondPipeline->DoTraversal();
  SendEventNotify(this, TppEventID::evEngineTraversal, nullptr);
}

void TppEngine::AfterRecordStep() {
  if (!FAdvancePending && !FRecordStepPending) return;
  FGroupCheckArmed = false;
  if (FAdvancePending) {
    FAdvancePending = false;
    FRecordStepPending = false;
    Advance();
    SendTraversalEvents();
    if (!InSet(FPrintingSections, ppbkSummary)) RemovePrintSections(ppbkGroupFooter);
    AddPrintSections(ppbkDetail | ppbkGroupHeader);
  } else {
    FRecordStepPending = false;
    SendTraversalEvents();
  }
  InitBreakValues();
}
