/*
 * Prepares a report run for page generation and supplies the data, page numbers and page
 * properties it works with. StartOfReport either rechecks the data of a started run or enters
 * NewRun, which attaches the pipelines, clears the run state, prepares groups and band lists,
 * saves a checkpoint and starts the pass, in that order. The state word, the main and second
 * pipeline and the band lists are shared by these steps. Child reports skip the steps that belong
 * to the main report, such as entering and leaving printing. An empty data set is reported through
 * FireNoData, at the start or at the end of a page.
 */
#include "report/engine/ppEngine.h"

#include "report/page/ppDrawCommands.h"
#include "report/engine/ppBands.h"
#include "report/engine/ppCustomBand.h"
#include "report/model/ppComponent.h"
#include "report/model/ppCustomReport.h"
#include "report/model/ppReport.h"
#include "report/model/ppForms.h"
#include "report/model/ppGroup.h"
#include "report/model/ppExceptions.h"

IMPLEMENT_CLASSINFO(TppEngine, (TClassInfo::Define<TppEngine, TppCustomEngine>("TppEngine")))

namespace {

// The message loop gets a turn at most this often during generation.
constexpr auto ppMessageInterval = std::chrono::milliseconds(5);

}  // namespace

TppEngine::TppEngine(TppCustomReport* aReport)
    : TppCustomEngine(aReport),
      FPage(std::make_unique<TppPage>(nullptr)),
      FPageRequest(std::make_unique<TppPageRequest>()) {
  // EventNotify reacts to this event alone, to drop bookmarks before a pipeline closes.
  EventMask().Include(TppEventID::evBeforeClose);
  SetCacheRecordSize(TppEngineCheckpoint::RecordSize);
  AddStateBits(ppesStarted);
  // A virtual call from the base constructor would not reach this override, so it is made here.
  Reset();
}

TppEngine::~TppEngine() {
  // The pipelines are released in the destructor body, while this object can still be passed to
  // them as a whole engine.
  FNoDataText.reset();
  ReleasePipelines();
}

// The page.

std::unique_ptr<TPersistent> TppEngine::NewPage() const { return std::make_unique<TppPage>(nullptr); }

void TppEngine::CopyPageTo(TPersistent& aCopy) const { aCopy.Assign(FPage.get()); }

void TppEngine::CopyPageFrom(const TPersistent& aCopy) { FPage->Assign(&aCopy); }

void TppEngine::ResetLeftPosition() { FPrintPosition.Left = FPage->GetPageDef()->mmMarginLeft; }

// Report relations.

bool TppEngine::BelongsToChildReport() const {
  TppCustomReport* report = Report();
  return report && (ppIs<TppChildReport>(report) || report->PrintingAsSubReport());
}

TppCustomReport* TppEngine::MainReport() const { return Report() ? Report()->GetMainReport() : nullptr; }

TppEngine* ppEngineOf(const TppCustomReport* aReport) {
  return aReport ? ClassCast<TppEngine>(aReport->Engine()) : nullptr;
}

// Falls back to this engine when there is no main report or its engine is not a TppEngine, so the
// result is not null.
TppEngine* TppEngine::MainEngine() const {
  TppEngine* engine = ppEngineOf(MainReport());
  return engine ? engine : const_cast<TppEngine*>(this);
}

// The first detail band in the report's own band order counts; further ones are ignored here. Null
// without a report or a detail band.
TppCustomBand* TppEngine::DetailBand() const {
  TppCustomReport* report = Report();
  if (!report) return nullptr;
  for (int i = 0; i < report->BandCount(); ++i)
    if (auto* detail = dynamic_cast<TppDetailBand*>(report->Bands(i))) return detail;
  return nullptr;
}

TppDataPipeline* TppEngine::DetailPipeline() const {
  TppCustomBand* detail = DetailBand();
  return detail ? detail->GetDataPipeline() : nullptr;
}

// The report learns of the error first; the throw then keeps control from returning to the caller,
// even without a report.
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
  // Stored before the call, so the interval runs from start to start and a nested call made
  // meanwhile returns at once.
  FLastMessages = now;
  if (Report()) Report()->ProcessMessages();
}

// Pipelines.

void TppEngine::Notify(TppCommunicator* aSender, TppOperationType aOperation) {
  TppCustomEngine::Notify(aSender, aOperation);
  if (aOperation != TppOperationType::opDestroyed) return;
  if (aSender == FMainPipeline || aSender == FSecondPipeline) {
    // Both pairs of bookmarks go even if just one pipeline is destroyed, and they go before its
    // pointer is cleared below.
    FreePageEndBookmarks();
    FreeRequestStartBookmarks();
    if (aSender == FMainPipeline) {
      FMainPipeline = nullptr;
      FStartBookmark = 0;
    } else {
      FSecondPipeline = nullptr;
    }
    // Turns false as soon as either of the two is gone.
    FTwoPipelines = FMainPipeline && FSecondPipeline;
    return;
  }
  // The sender is being destroyed: compare as communicators, never cast it down.
  std::erase_if(FObjectPipelines, [aSender](TppDataPipeline* p) { return static_cast<TppCommunicator*>(p) == aSender; });
}

// Closing keeps the pipeline pointers, unlike destruction in Notify; just the saved positions are
// given up, since they must not outlive the open data.
void TppEngine::EventNotify(TppCommunicator* aSender, TppEventID aEventID, TraParamList* aParams) {
  TppCustomEngine::EventNotify(aSender, aEventID, aParams);
  if (aEventID != TppEventID::evBeforeClose) return;
  if (aSender == FMainPipeline || aSender == FSecondPipeline) {
    FreePageEndBookmarks();
    FreeRequestStartBookmarks();
  }
}

// Undoes what AttachDataPipelines registered: main and second hold a reference and an event
// subscription, object pipelines a reference only. The pointers and the list end up empty, so a
// second call does nothing.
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
  // Copied first, because ReleasePipelines empties the members. Second and then main are inserted
  // at the front, which gives the closing order main, second, object pipelines.
  std::vector<TppDataPipeline*> pipelines = FObjectPipelines;
  if (FSecondPipeline) pipelines.insert(pipelines.begin(), FSecondPipeline);
  if (FMainPipeline) pipelines.insert(pipelines.begin(), FMainPipeline);
  ReleasePipelines();
  for (TppDataPipeline* p : pipelines) p->Close();
}

// Two failures end the run: an EDataError, whose message is appended to the prefix, and an Open
// that returns with the pipeline still inactive, which reports the prefix alone. Other exceptions
// pass through unchanged.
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

// A stopped report has no data. Without a main pipeline the answer is true, so a report that needs
// no data still prints. Otherwise a pipeline that is at Bof and Eof at once counts as empty.
bool TppEngine::HasData() {
  if (Stop()) return false;
  if (!FMainPipeline) return true;
  return !FMainPipeline->NoRecords() && !(FMainPipeline->Bof() && FMainPipeline->Eof());
}

void TppEngine::AttachDataPipelines() {
  // Attaching again starts from nothing, so references and subscriptions of an earlier run do not
  // pile up.
  ReleasePipelines();
  TppCustomReport* report = Report();
  FMainPipeline = report->DataPipeline();
  if (FMainPipeline) {
    AddReference(FMainPipeline);
    FMainPipeline->AddEventNotify(this);
    OpenPipeline(FMainPipeline);
    // Taken before First moves the pipeline, so the bookmark holds the position found after
    // opening. A child report sets none and leaves the pipeline's StartBookmark alone.
    if (!BelongsToChildReport() && !Stop()) {
      FStartBookmark = FMainPipeline->GetBookmark();
      FMainPipeline->StartBookmark = FStartBookmark;
    }
    FMainPipeline->First();
    FMainTraversalPending = true;
  }
  // The detail band may have a pipeline of its own. If it is the main one, there is no second
  // pipeline and it is not opened or subscribed twice.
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
      // Main and second are stepped by the engine itself; a data-aware object on another pipeline
      // is marked as a lookup. The mark is set before the duplicate check, so later objects on a
      // listed pipeline get it too.
      const bool own = object->IsDataAware() && pipeline && pipeline != FMainPipeline && pipeline != FSecondPipeline;
      object->LookupPipeline = own;
      if (!own || std::find(FObjectPipelines.begin(), FObjectPipelines.end(), pipeline) != FObjectPipelines.end())
        continue;
      // Opened before it is referenced and listed, so a failed Open leaves no entry behind.
      OpenPipeline(pipeline);
      AddReference(pipeline);
      FObjectPipelines.push_back(pipeline);
    }
  }
}

// Run start.

void TppEngine::Reset() {
  // A reset during a busy run is ignored altogether.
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
  // Counterpart of EnterPrinting in NewRun; a child leaves both to its main report.
  if (Report() && !BelongsToChildReport()) Report()->LeavePrinting();
}

// A nonzero count is taken over and the run's state word stays. Zero also clears the state word,
// and without ppesStarted the next StartOfReport begins a new run. Either way the count is not
// regarded as known and the pass events may fire again.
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
    // An empty answer may be out of date, so the record state is refreshed and the question asked
    // again before no data is reported.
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
  // FPipelinesOpened limits the open events and the report's StartOfReport to the first run after
  // a Reset, while AttachDataPipelines below runs each time.
  if (!child && !FPipelinesOpened) {
    SendEventNotify(this, TppEventID::evBeforeOpenDataPipelines, nullptr);
    report->EnterPrinting();
  }
  AttachDataPipelines();
  // A stopped report is given the record state of an empty data set, matching the answer of
  // HasData.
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
  // AttachDataPipelines may have raised these. They stay down while NoDataAtStart runs and are
  // raised again afterwards for the pipelines present.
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
  // A child takes the main engine's time, so its pages carry the same print time as the report
  // around them.
  FPrintDateTime = child && mainEngine ? mainEngine->PrintDateTime() : Now();
  // The no-data bit the attach found survives the clearing above.
  FState = ppesStarted | ppesFirstPass | (HasData() ? 0 : ppesNoData);
  FReportBandCount = FPageBandCount = FAbsolutePageNo = FAbsolutePageCount = 0;
  TppCustomBand* detail = DetailBand();
  // Needs more than one column and a detail band that fills them top to bottom; left-to-right
  // details use the per-column flags set up below.
  FColumnMode = report->Columns() > 1 && detail &&
                detail->GetColumnTraversal() == TppColumnTraversalType::ctTopToBottom;
  AddPrintSections(ppbkTitle);
  FCurrentBandList = blTitle;
  FCurrentBandIndex = 0;
  // Counters, state word, band list and index must be set by now: this is the state before the
  // first page, from which it can be regenerated.
  SaveCheckpoint();
  StartPass();
  if (detail && detail->GetColumnTraversal() == TppColumnTraversalType::ctLeftToRight) {
    // A negative column count would turn into a huge size_t, so it is raised to 0. Three columns
    // give three cleared flags.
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
  // The first group that both starts a new page and resets the page number provides the numbering;
  // GetPageNo and GetPageCount ask it while the engine is busy.
  for (IppEngineGroup* g : FGroups)
    if (g->NewPage() && g->ResetPageNo()) {
      FPageNoGroup = g;
      break;
    }
  int highestNewPage = -1;
  // Walking backwards, the last group that keeps together without starting a new page is chosen,
  // and highestNewPage becomes the highest index that starts one.
  for (int i = static_cast<int>(FGroups.size()) - 1; i >= 0; --i) {
    IppEngineGroup* g = FGroups[i];
    if (g->NewPage()) highestNewPage = std::max(highestNewPage, i);
    if (!FKeepTogetherGroup && g->KeepTogether() && !g->NewPage()) FKeepTogetherGroup = g;
  }
  // A deeper group that starts new pages would split the group being kept together. With group 0
  // keeping together and group 1 on new pages, 1 > 0 drops it; with the roles swapped, 0 > 1 fails
  // and group 1 stays.
  if (FKeepTogetherGroup && highestNewPage > FKeepTogetherGroup->GroupIndex()) FKeepTogetherGroup = nullptr;
  // One past the last index, so it names no group: with two groups the level starts at 2.
  FGroupBreakLevel = static_cast<int>(FGroups.size());
}

void TppEngine::BuildBandLists() {
  TppCustomReport* report = Report();
  if (report->BandCount() == 0) report->CreateDefaultBands();
  for (auto& list : FBandLists) list.clear();
  std::vector<std::pair<TppBandRank, TppCustomBand*>> sorted;
  for (int i = 0; i < report->BandCount(); ++i)
    if (auto* band = dynamic_cast<TppCustomBand*>(report->Bands(i))) sorted.emplace_back(band->GetRank(), band);
  // The stable sort keeps the report's order for bands of equal rank.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const auto& a, const auto& b) { return ppBandRankLess(a.first, b.first); });
  for (const auto& [rank, band] : sorted) {
    const TppPrintSections kind = band->GetKindFlags();
    int list = -1;
    // The first matching kind wins, so a band enters one list at most. The page style must be
    // tested before the plain header, because both carry ppbkHeader.
    if (InSet(kind, ppbkTitle))
      list = blTitle;
    else if (InSet(kind, ppbkGroupHeader))
      list = blGroupHeader;
    else if (InSet(kind, ppbkHeader) && ppIs<TppPageStyle>(band))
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
    // A band of no known kind joins no list, yet its objects are still reset at the end.
    if (list >= 0) FBandLists[list].push_back(band);
  }
  // The last band of the summary, else of the group footers, else of the details. It stays null
  // when these three lists are empty.
  FLastDataBand = nullptr;
  for (int list : {blSummary, blGroupFooter, blDetail})
    if (!FBandLists[list].empty()) {
      FLastDataBand = FBandLists[list].back();
      break;
    }
  for (const auto& [rank, band] : sorted) band->ResetObjects();
}

// Page numbers.

int32_t TppEngine::GetPageNo() {
  TppCustomBand* title = FBandLists[blTitle].empty() ? nullptr : FBandLists[blTitle].front();
  // A title on its own page is numbered 1, ahead of the group's numbering.
  if (FAbsolutePageNo == 1 && title && title->GetNewPage()) return 1;
  if (Busy() && FPageNoGroup) return FPageNoGroup->PageNo();
  return FAbsolutePageNo;
}

int32_t TppEngine::GetPageCount() {
  TppCustomBand* title = FBandLists[blTitle].empty() ? nullptr : FBandLists[blTitle].front();
  // With group numbering the title page is a set of its own and answers 1 of 1. Without it, the
  // title page of a ten-page report answers 10.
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
  // The count can equal the current page while generation is still going on, so FComplete is
  // needed as well.
  page->SetLastPage(FComplete && FAbsolutePageNo == FAbsolutePageCount);
  const TppPassSettingType pass = report->PassSetting();
  page->SetPassSetting(pass);
  // While a section state is set, number and count already on the page are left as they are.
  if (!HasState(ppesSectionWaiting | ppesSectionPrinting | ppesSectionLastPage)) {
    page->SetPageNo(GetPageNo());
    page->SetPageCount(GetPageCount());
  }
  page->SetPrintDateTime(FPrintDateTime);
  // One pass yields final pages at once. With two passes the first is for calculation, so a page
  // is final in the second pass and then only if it is drawn.
  page->SetFinal((pass == TppPassSettingType::psOnePass && HasState(ppesFirstPass)) ||
                 (pass == TppPassSettingType::psTwoPass && HasState(ppesSecondPass) && FDrawPage));
  page->SetCalculation(!FDrawPage);
  page->SetReport(report);
  // Comes last, so the OnSendPage handler finds the properties filled in.
  DoSendPage();
}

void TppEngine::EndFirstPass() {
  // Set before the event goes out, so that listeners to evReportEnd already find the count known.
  FPageCountKnown = true;
  SendEventNotify(this, TppEventID::evReportEnd, nullptr);
  if (!BelongsToChildReport() && FPipelinesOpened) Report()->UpdateLookAhead();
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
  // The dialog is suppressed once the flag is up; NewRun lowers it again.
  bool showDialog = !FNoDataDialogShown;
  bool addText = aWithText;
  report->DoOnNoData(dialog.get(), showDialog, FNoDataText.get(), addText);
  if (dialog) {
    if (showDialog) dialog->ShowModal();
    // Two passes can meet the empty data twice, and this keeps the second from showing the dialog
    // again. A one-pass report leaves the flag down.
    if (report->PassSetting() == TppPassSettingType::psTwoPass) FNoDataDialogShown = true;
  }
  if (!addText) FNoDataText.reset();
}

void TppEngine::NoDataAtStart() {
  const TppNoDataBehaviors behaviors = Report()->NoDataBehaviors();
  if (behaviors.Contains(TppNoDataBehaviorType::ndBlankPage)) {
    // With ndBlankPage the run is marked finished right here. Lowering FPipelinesOpened makes the
    // next NewRun send the open events again.
    FDonePrinting = true;
    FComplete = true;
    FPipelinesOpened = false;
  }
  FireNoData(false);
}

// Works for ndBlankReport alone; ndMessageOnPage additionally builds the message text. An earlier
// text is dropped first, so leaving early keeps none.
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
    // Height and width are preset from 18 and 110 screen pixels, converted to thousandths of a
    // millimetre, since the centring below needs a size.
    text->SetHeight(ppToMMThousandths(TppUnitType::utScreenPixels, ppVertical, nullptr, 18));
    text->SetWidth(ppToMMThousandths(TppUnitType::utScreenPixels, ppHorizontal, nullptr, 110));
    const int32_t printable = GetPage()->GetPageDef()->GetmmPrintableWidth();
    // Half of the free width goes to the left: 200000 printable and a text 30000 wide give 85000.
    // The top is centred in the same way within the space used on the page.
    text->SetLeft((printable - text->GetWidth()) / 2);
    text->SetTop((FPageSpaceUsed - text->GetHeight()) / 2);
  }
  FireNoData(withText);
}
