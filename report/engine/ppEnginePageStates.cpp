// The engine's page state machine over the band lists.

#include "report/engine/ppEngine.h"

#include "report/page/ppDrawCommands.h"
#include "report/engine/ppBands.h"
#include "report/engine/ppCustomBand.h"
#include "report/model/ppComponent.h"
#include "report/model/ppCustomReport.h"
#include "report/model/ppExceptions.h"

TppBand* TppEngine::GetCurrentBand() { return FCurrentBand; }

// Gives the lowest edge that body bands may reach, holding back room for visible column footers
// and page footers. A height of 297000, a bottom margin of 6000 and one footer of 10000 give
// 281000.
int32_t TppEngine::GetPageBottom() {
  TppCustomReport* report = Report();
  if (!report) throw EPrintError("TppEngine.GetPageBottom: No Report assigned to this engine.");
  const TppPageDef* def = GetPage()->GetPageDef();
  // Summed wide: page and band heights each fit in 32 bits, their sums need not.
  int64_t bottom = int64_t{def->mmHeight} - def->mmMarginBottom;
  for (int list : {blColumnFooter, blFooter})
    for (TppCustomBand* band : FBandLists[list])
      if (band->GetVisible()) bottom -= band->mmHeight();
  // Clamping keeps an extreme sum at the 32-bit limit; a plain cast could wrap it to a wrong sign.
  return static_cast<int32_t>(std::clamp<int64_t>(bottom, INT32_MIN, INT32_MAX));
}

// In a child report, output by the parent's engine on the page counts too, and the question passes
// on up the chain of parents.
bool TppEngine::GetPageHasOutput() {
  if (FPageHasOutput) return true;
  TppCustomReport* parent = Report() ? Report()->ParentReport() : nullptr;
  auto* engine = parent ? dynamic_cast<TppCustomEngine*>(parent->Engine()) : nullptr;
  return engine && engine->GetPageHasOutput();
}

// False stays local, while true also travels up to the parent's engine. It stops where the parent
// is printing a header, title, column header or reprinted group header, the same bands that
// ProducedOutput does not count for themselves.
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

// A column outside the vector reads as not printed, and the setters ignore it, so callers need no
// range check.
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

// Opens the sections for the closing bands; ProcessBandLists then goes on from the group footers
// to the summary instead of back to the group headers.
void TppEngine::EndOfData() {
  FEndOfData = true;
  AddPrintSections(ppbkSummary | ppbkGroupFooter);
}

// The report counts as complete at once, whereas PrintBandList otherwise waits until the last data
// band has fitted after the end of data.
void TppEngine::PageLimitReached() {
  EndOfData();
  FComplete = true;
}

// Builds one page, resuming at the band list and index where the last page or a restored
// checkpoint stopped. Both restore calls come first because every later branch depends on that
// state.
void TppEngine::GeneratePage() {
  DoRestoreCache();
  RestorePipelinePositions();
  // A section resumes its lists directly, without the pass over page styles, title and headers
  // that StartNewPage makes.
  if (HasState(ppesSectionWaiting | ppesSectionPrinting)) {
    PageSetup();
    SetPageHasOutput(false);
    ProcessBandLists(static_cast<TppBandList>(FCurrentBandList), FCurrentBandIndex);
    return;
  }
  StartNewPage();
  // Footers held over from the last page still belong to the run that ended, so the step and the
  // new break values wait until ContinueGroupFooters has printed them.
  if (FCurrentBandList != blGroupFooter) {
    AfterRecordStep();
    InitBreakValues();
  }
  switch (FCurrentBandList) {
    case blHeader:
    case blTitle:
    case blColumnHeader:
    case blDetail:
      // StartNewPage has dealt with title and headers, so work goes on at the first group header
      // even if the last page stopped among the details.
      FCurrentBandList = blGroupHeader;
      FCurrentBandIndex = 0;
      break;
    case blGroupHeader:
      FCurrentBandIndex = 0;
      break;
    case blGroupFooter:
      // In column mode ProcessBandLists makes this call instead, once StartColumn has set the
      // print position.
      if (!FColumnMode) ContinueGroupFooters();
      break;
    default:
      break;
  }
  ProcessBandLists(static_cast<TppBandList>(FCurrentBandList), FCurrentBandIndex);
}

// Resets the state that belongs to one page before any band prints. Both StartNewPage and a
// resumed section go through here.
void TppEngine::PageSetup() {
  TppCustomReport* report = Report();
  if (TppCustomBand* detail = DetailBand()) detail->ResetPagePrintCount();
  if (FAbsolutePageNo == 1) SendEventNotify(this, TppEventID::evReportStart, nullptr);
  report->DoOnStartPage();
  if (FAbsolutePageNo == 1) AddPrintSections(ppbkDetail);
  const TppPageDef* def = GetPage()->GetPageDef();
  SetPrintPosition(def->mmMarginLeft, def->mmMarginTop, def->GetmmPrintableWidth(), def->mmMarginTop);
  FLastColumnStarted = false;
  // Column 0 makes ProcessBandLists call StartColumn before the first band when columns are in
  // use.
  FCurrentColumn = 0;
  FColumnTop = 0;
  FPageEnded = false;
  FPageBandCount = 1;
  // The total grows only while it is still being counted: page 4 raises a count of 3 to 4, but
  // generating page 2 again changes nothing.
  if (!FPageCountKnown && FAbsolutePageNo > FAbsolutePageCount) {
    FAbsolutePageCount = FAbsolutePageNo;
    UpdateGroupPageNumbers();
  }
  GetPage()->FreeDrawCommands();
  FDrawPage = false;
  SetPageProperties();
  MakeDrawDecision();
  // Two loops, so that each band has the draw decision before the first StartPage runs.
  for (int i = 0; i < report->BandCount(); ++i) report->Bands(i)->DrawPage = FDrawPage;
  for (int i = 0; i < report->BandCount(); ++i) report->Bands(i)->StartPage();
}

// Keeps the first and last page of the groups that restart page numbering. No first page is set
// while group footers or the summary are due, since the groups closing there began earlier.
void TppEngine::UpdateGroupPageNumbers() {
  if (!FPageNoGroup) return;
  if (FCurrentBandList != blGroupFooter && FCurrentBandList != blSummary)
    for (IppEngineGroup* g : FGroups)
      if (g->ResetPageNo() && (InSet(FPrintingSections, ppbkTitle) || g->HeaderStartsGroup()))
        g->SetFirstPageNo(FAbsolutePageNo);
  if (FCurrentBandList == blSummary) return;
  // Within a section the last page is updated only if the current object is a subreport that does
  // not reset page numbers.
  if (HasState(ppesSectionWaiting | ppesSectionPrinting)) {
    TppComponent* object = FCurrentBand ? FCurrentBand->CurrentObject() : nullptr;
    if (!object || !object->IsSubReport() || ppSubReportResetsPageNo(object)) return;
  }
  for (IppEngineGroup* g : FGroups)
    if (g->ResetPageNo()) g->UpdateLastPageNo();
}

// Prints page styles, title and headers, then puts back the list and index at which the body
// resumes.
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
  // If the title fills the page, ppbkTitle stays set and the list stays at blTitle, so the next
  // page takes up the title again before its headers.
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
  // With left-to-right columns the printed marks hold for one page, so they are cleared for all
  // columns here.
  if (detail && detail->GetColumnTraversal() == TppColumnTraversalType::ctLeftToRight) {
    std::fill(FColumnHeaderPrinted.begin(), FColumnHeaderPrinted.end(), 0);
    std::fill(FColumnFooterPrinted.begin(), FColumnFooterPrinted.end(), 0);
  }
}

// Decides whether the page now holds body output. Space used by headers, titles, column headers
// and reprinted group headers does not count, or pages filled with nothing but repeated bands
// would look like progress.
bool TppEngine::ProducedOutput(TppCustomBand* aBand) const {
  if (FPageHasOutput) return true;
  if (ppIs<TppGroupHeaderBand>(aBand)) {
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
  // The first failure is only remembered, because the band gets another page. If band A fails on
  // pages 4 and 5 it aborts; if B fails on page 5 instead, B takes A's place. PrintBandList clears
  // the memory when a body band produces output.
  if (FStalledBand != aBand) {
    FStalledBand = aBand;
    return;
  }
  FStalledBand = nullptr;
  AbortOnError(EPrintError("Band " + aBand->GetUserName() + " does not fit on an empty page."));
}

// Rolls back the group being kept together when one of its bands runs out of space. A detail band
// always triggers this, a group header or footer only if its index is at least that of the kept
// group: for group 1, bands of groups 1 and 2 do, those of group 0 do not.
void TppEngine::CheckKeepTogether(TppCustomBand* aBand) {
  if (!FKeepTogetherGroup) return;
  bool restore = ppIs<TppDetailBand>(aBand);
  if (!restore && (ppIs<TppGroupFooterBand>(aBand) || ppIs<TppGroupHeaderBand>(aBand))) {
    IppEngineGroup* group = aBand->GetEngineGroup();
    restore = group && group->GroupIndex() >= FKeepTogetherGroup->GroupIndex();
  }
  if (restore) FKeepTogetherGroup->RestoreKeepTogether();
}

// Generates the bands of one list in order from aStart until one runs out of space, and then ends
// the column or page itself. Callers must therefore check FPageEnded or FColumnEnded afterwards.
// Pass aTrack as false where the index of the interrupted list has to survive.
void TppEngine::PrintBandList(TppBandList aList, int aStart, bool aTrack) {
  const std::vector<TppCustomBand*>& bands = FBandLists[aList];
  bool outOfSpace = false;
  int index = aStart;
  for (; index < static_cast<int>(bands.size()) && !outOfSpace && !Stop(); ++index) {
    TppCustomBand* band = bands[index];
    FCurrentBand = band;
    const bool columnCase = FColumnMode && ppIs<TppDetailBand>(band) && FCurrentColumn > 1;
    const int32_t rememberedPosition = FPrintPosition.Top;
    const int32_t rememberedSpace = FPageSpaceUsed;
    // Later columns start higher up again, so the greatest height reached would miss their
    // details. The distance printed is added instead: from 20000 to 35000 with 50000 already used
    // gives 65000.
    if (columnCase) FPageSpaceUsed = 0;
    band->Generate();
    if (Stop()) return;
    if (ProducedOutput(band)) {
      SetPageHasOutput(true);
      // Only lists from group header to summary prove progress; page headers can print on each new
      // page while the body stays stuck.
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
  // This is where the next page resumes. In a list of three, an overflow in the second band leaves
  // 1 and a full pass leaves 2; an empty list gives 0, not -1.
  if (aTrack) FCurrentBandIndex = outOfSpace ? index : std::max(static_cast<int>(bands.size()) - 1, 0);
  // EndPage prints the footers with ppbkFooter set, so a footer that overflows must not call
  // EndPage again from here.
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

// Runs the lists in their numeric order and goes from the group footers back to the group headers
// until the page ends, the data runs out or the engine is stopped. The summary prints after the
// loop.
void TppEngine::ProcessBandLists(TppBandList aList, int aIndex) {
  FCurrentBandList = aList;
  FCurrentBandIndex = aIndex;
  bool firstRound = true;
  // The first round runs even while a section is waiting; without that exception a resumed section
  // could never get on.
  while (FCurrentBandList <= blGroupFooter && !FPageEnded && !Stop() &&
         (firstRound || !HasState(ppesSectionWaiting))) {
    firstRound = false;
    if (FColumnMode && (FColumnEnded || FCurrentColumn == 0)) {
      FColumnEnded = false;
      StartColumn();
      if (FCurrentBandList == blGroupFooter) {
        ContinueGroupFooters();
      } else if (FCurrentBandList == blGroupHeader || FCurrentBandList == blDetail) {
        // The group headers print at the top of the new column and the list then moves to the
        // details, so the pass below does not print them a second time.
        FCurrentBandList = blGroupHeader;
        PrintBandList(blGroupHeader, 0, true);
        FCurrentBandList = blDetail;
        FCurrentBandIndex = 0;
      }
    }
    // The headers alone may have filled the column; the loop then comes round to start another
    // one.
    if (!(FColumnMode && FColumnEnded)) {
      PrintBandList(static_cast<TppBandList>(FCurrentBandList), FCurrentBandIndex, true);
      if ((!FColumnMode && !FPageEnded) || (FColumnMode && !FColumnEnded)) {
        // After the end of data the list becomes blSummary, which lies past blGroupFooter and so
        // ends the loop.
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
  // Reached when everything fitted; on an overflow PrintBandList has already ended the page.
  if (!FPageEnded && !Stop()) {
    if (FColumnMode)
      EndColumn();
    else
      EndPage();
  }
}

// Finishes group footers that a break cut off: it first prints the headers of the groups
// concerned, then the footers from the saved index. Suspend and Resume must enclose the header
// pass and reach the same headers.
void TppEngine::ContinueGroupFooters() {
  std::vector<TppCustomBand*>& headers = FBandLists[blGroupHeader];
  std::vector<TppCustomBand*>& footers = FBandLists[blGroupFooter];
  for (TppCustomBand* h : headers)
    if (IppEngineGroup* g = h->GetEngineGroup()) g->SuspendHeaderGeneration();
  IppEngineGroup* footerGroup = FCurrentBandIndex < static_cast<int>(footers.size())
                                    ? footers[FCurrentBandIndex]->GetEngineGroup()
                                    : nullptr;
  // Headers 0 to n are printed. A waiting footer of group 2 brings headers 0, 1 and 2, or just 0
  // and 1 if that group wants no header over an orphaned footer. Without a footer group n is -1
  // and none print.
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
  // PrintBandList has moved the index to the footer that overflowed, or to the last one if all
  // fitted, so earlier footers are not looked at again.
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
  // If the group starts a new page, the step is left to GeneratePage, which takes it when the next
  // page begins outside the group footers.
  if (!(lastGroup && lastGroup->NewPage())) AfterRecordStep();
}

// Closes the page: checkpoint, step back, footers, then the closing events. FPageEnded is set
// first so that the loops over the body bands stop once control returns to them.
void TppEngine::EndPage() {
  TppCustomReport* report = Report();
  FPageEnded = true;
  // In column mode EndColumn has already saved the checkpoint and stepped back before it calls
  // this.
  if (!FColumnMode) SaveCheckpoint();
  if (FRecordStepPending && !FColumnMode) StepBack();
  report->NotifyBandsEndOfPage();
  // The ppbkFooter section is open while the footers print, which keeps a nested call from
  // printing them twice.
  if (!InSet(FPrintingSections, ppbkFooter) && !HasState(ppesSectionPrinting | ppesSectionLastPage)) {
    AddPrintSections(ppbkFooter);
    const int32_t list = FCurrentBandList;
    FCurrentBandList = blFooter;
    PrintBandList(blFooter, 0, false);
    FCurrentBandList = list;
  }
  DoEndPage();
  if (!report->PrintingAsSubReport()) report->AddOutlineDrawCommand();
  // The end of data alone is not enough: bands may still be waiting for another page, and
  // FComplete tells that the last one has fitted.
  if (HasState(ppesFirstPass) && FEndOfData && FComplete) EndFirstPass();
  if (FPageCountKnown && FAbsolutePageNo == FAbsolutePageCount && FDrawPage) RemoveLastPageBands();
  if (HasState(ppesNoData) && FPageSpaceUsed != 0) {
    NoDataAtPageEnd();
    // The member is empty after release(), so a later page does not add the same text again.
    if (FNoDataText) GetPage()->AddDrawCommand(FNoDataText.release());
  }
  DoPageClosing();
  SetPageProperties();
  FDonePrinting = FDonePrinting || RequestSatisfied();
  DoPageClosed();
  RemovePrintSections(ppbkFooter);
  RemoveStateBits(ppesSectionLastPage);
}

// Takes header and footer bands that are not wanted on the last page off it again and closes the
// gaps. EndPage can do this only after the page is printed and if the page count is known.
void TppEngine::RemoveLastPageBands() {
  TppPage* page = GetPage();
  // Commands are collected before any is deleted, so the page's list is not walked by index while
  // it may shrink.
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
      // Title, page footer and column footer commands stay where they are. The others move up by
      // the header space: with 12000 used, a top of 40000 becomes 28000.
      if (from && (ppIs<TppTitleBand>(from) || ppIs<TppFooterBand>(from) || ppIs<TppColumnFooterBand>(from)))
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
      // Column footers move down into the room that the removed page footer leaves.
      if (c->GetBand() && ppIs<TppColumnFooterBand>(c->GetBand())) c->SetTop(c->GetTop() + f);
    }
  }
}
