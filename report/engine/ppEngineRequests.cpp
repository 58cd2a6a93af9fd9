// The engine's page requests: moving to a page and generating until the request is met.

#include "report/engine/ppEngine.h"

#include "report/page/ppPublisher.h"
#include "report/engine/ppCustomBand.h"
#include "report/model/ppCustomReport.h"
#include "report/model/ppReport.h"
#include "report/model/ppExceptions.h"

// A request that arrives while another is being served is dropped, not queued. The request is
// copied into FPageRequest because the loop rewrites its page setting and requested page as it
// goes, and the caller's object must stay as it was. Both pipeline positions are saved first and
// put back at the end, so a request that ends normally leaves the data where it found it.
void TppEngine::ProcessPageRequest(TppPageRequest* aPageRequest) {
  if (Busy()) return;
  FBusy = true;
  FPageRequest->Assign(aPageRequest);
  TppCustomReport* report = Report();
  FRequestStartMain = TppPipelinePosition::Save(report->DataPipeline());
  FRequestStartSecond = TppPipelinePosition::Save(DetailPipeline());
  // A sub-report asked again picks up where its last request left the data. The saved pair is used
  // up here and taken anew after the loop.
  if (report->PrintingAsSubReport() && FPageEndSaved) {
    FPageEndMain.Restore(FMainPipeline, true);
    FPageEndSecond.Restore(FSecondPipeline, true);
    FPageEndSaved = false;
  }
  // Two loops are needed only while the page count is still open. A started engine that knows its
  // count goes straight to the single loop, and a child report does not run a pass of its own.
  const bool twoPass = report->PassSetting() == TppPassSettingType::psTwoPass &&
                       !ppIs<TppChildReport>(report) && !(HasState(ppesStarted) && FPageCountKnown);
  try {
    if (twoPass) {
      const TppPageSettingType setting = FPageRequest->GetPageSetting();
      // The first loop runs over all pages whatever was asked for, since it has to reach the end
      // of the report. The caller's setting then returns for the second loop, which is left out
      // when the first was stopped.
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

// FirstPageOfRequest may already set FDonePrinting, for example for a list without a valid page,
// and then no page is generated. Within a turn EndPass has to run before NextPageOfRequest: it
// compares the number of the page just made with the page count, and NextPageOfRequest changes
// that number.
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
  // Handlers are tried in order, so the two that rethrow must stay ahead of the general one.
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

// The pass is worked out again for each page. A one-pass report is in the first pass throughout; a
// two-pass report is in it until the page count is known, and in the second from then on. The
// fired flags keep each start event to one call however many pages follow.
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

// Acts only after the last page of a report whose page count is known. The pass bit is taken away
// after the event, so the handler still sees the pass it is told about.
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

// With 8 pages known, a request for page 12 becomes 8 and one for page 0 becomes 1. While the
// count is unknown, 12 stays 12 and the loop works its way there.
int32_t TppEngine::ClampedRequestedPage() const {
  int32_t page = FPageRequest->GetPageRequested();
  if (FPageCountKnown && page > FAbsolutePageCount) return FAbsolutePageCount;
  return std::max(page, 1);
}

// Moves to a page, never past the first page not yet in the cache.
void TppEngine::GoToPage(int32_t aPageNo) {
  // With 3 pages cached, page 10 leads to page 4 and page 2 leads to page 2.
  const int32_t cached = CachedPageCount();
  FAbsolutePageNo = cached + 1 < aPageNo ? cached + 1 : aPageNo;
}

// Writes the entry into the request even when it turns out invalid. A caller that only wants to
// look ahead must put the old page back, as RequestSatisfied does.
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
    // Invalid entries are skipped at once, but a valid one is left behind only when it is at most
    // one page ahead. With 2 pages cached and the engine on page 2, entry 5 is not used up yet:
    // GoToPage leads to 3, then to 4 as the cache grows, and only the next call moves the index on
    // and goes to 5.
    if (!valid || FPageRequest->GetPageRequested() <= FAbsolutePageCount + 1) ++FPageListIndex;
  }
  if (!valid) return false;
  GoToPage(FPageRequest->GetPageRequested());
  return true;
}

void TppEngine::FirstPageOfRequest() {
  const int32_t cached = CachedPageCount();
  // Compared before GoToPage overwrites the current page number, which is the only trace of where
  // the engine stood.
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
      // A known count allows a direct move to the last page. Otherwise generation goes on after
      // the cache until the end is found.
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
      // Only a look at the next entry: the requested page is put back, because MakeDrawDecision
      // compares it with the current page.
      const bool valid = ReadListEntry(FPageListIndex);
      FPageRequest->SetPageRequested(requested);
      return !valid;
    }
    case TppPageSettingType::psSinglePage:
      return FPageRequest->GetPageRequested() <= FAbsolutePageNo && FDrawPage;
    case TppPageSettingType::psFirstPage:
      return FAbsolutePageNo >= 1 && FDrawPage;
    default:
      // Reaching the end is not enough: the last page must also have been drawn, which the first
      // pass of a two-pass report need not do.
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
      // Reaching the page ends the request only if it was drawn. If not, the page is aimed at
      // again, with a rewind event when the engine has already gone past it.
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
      // When the report is complete but its last page was not drawn, the page number is not
      // raised, so the loop can generate that page again, this time with the count known.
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
  // With 3 pages cached and the engine on page 6, it returns to 3 when the page count is known and
  // to 4 when it is not.
  if (cached + 1 < FAbsolutePageNo) FAbsolutePageNo = FPageCountKnown ? cached : cached + 1;
}

// Decides in two steps, first by pass and then by request. The pass settings come from the main
// report, so a sub-report follows the report it is printed in.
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
  // A publisher that caches pages gets what the pass allows, even pages the request did not name.
  if (FDrawPage && publisher && publisher->GetCachePages()) return;
  switch (FPageRequest->GetPageSetting()) {
    case TppPageSettingType::psPageList:
    case TppPageSettingType::psSinglePage:
      // The request's answer replaces the one from the pass and does not just narrow it. With
      // psFirstPage, page 1 is drawn even in the first pass of a two-pass report, while psAll
      // keeps the decision made above.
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
