// What a custom report offers its engine while pages are generated: event
// firers, page end, page numbers and pass state, the page caches, and the
// start, reset and end of a generation passed down to bands, groups and the
// child reports of sub-reports.
#include <algorithm>
#include <cstdio>
#include <functional>

#include "platform/core/Exception.h"
#include "report/model/ppCustomEngine.h"
#include "report/model/ppComponent.h"
#include "report/model/ppCustomReport.h"
#include "report/model/ppExceptions.h"
#include "report/model/ppGroup.h"

namespace {

// Runs the published handler first and then sends the notification. The notification goes out even
// when no handler is assigned, so listeners don't depend on the published event.
void FireReportEvent(TppCustomReport& aReport, const TNotifyEvent& aHandler, TppEventID aEventID) {
  if (aHandler) aHandler(&aReport);
  aReport.SendEventNotify(&aReport, aEventID, nullptr);
}

}  // namespace

namespace {

// Every sub-report with a child report, band by band; with all levels each
// is followed by those below it.
void ForEachSubReport(const TppCustomReport& aReport, bool aAllLevels,
                      const std::function<void(TppComponent*, TppCustomReport*)>& aProc) {
  // Walks depth first. If sub-report A holds B and the same band also holds C, all levels give A,
  // B, C, while one level gives A, C. A sub-report without a child report is skipped together with
  // its callback.
  for (int b = 0; b < aReport.BandCount(); ++b) {
    std::vector<TppComponent*> subReports;
    aReport.Bands(b)->GetSubReports(subReports);
    for (TppComponent* sub : subReports) {
      TppCustomReport* child = sub->GetChildReport();
      if (!child) continue;
      aProc(sub, child);
      if (aAllLevels) ForEachSubReport(*child, true, aProc);
    }
  }
}

// Each entry pairs the caption of the sub-report component with the child report as its object, so
// callers read the report from the object and not from the text.
void ListSubReports(const TppCustomReport& aReport, bool aAllLevels, TStrings& aList) {
  ForEachSubReport(aReport, aAllLevels,
                   [&aList](TppComponent* sub, TppCustomReport* child) { aList.AddObject(sub->GetCaption(), child); });
}

}  // namespace

// The result is a snapshot of borrowed pointers, in the order of the walk. Start, printing and end
// are passed down over such a list.
std::vector<TppCustomReport*> TppCustomReport::GetChildReports(bool aAllLevels) const {
  std::vector<TppCustomReport*> result;
  ForEachSubReport(*this, aAllLevels, [&result](TppComponent*, TppCustomReport* child) { result.push_back(child); });
  return result;
}

void TppCustomReport::GetSubReports(TStrings& aList) const { ListSubReports(*this, false, aList); }

void TppCustomReport::GetAllSubReports(TStrings& aList) const { ListSubReports(*this, true, aList); }

// Appends one field per nesting level, innermost first: the print count of the holding sub-report,
// right-aligned to 8 characters, then "|". A report in its sub-report's 3rd printing, inside one
// printed 12 times, adds "       3|      12|". A report that no sub-report holds adds nothing,
// which ends the recursion. The key is appended to, so the caller passes it in empty unless it
// wants a prefix.
void TppCustomReport::GetNestingKey(std::string& aKey) const {
  const TppComponent* sub = ppAsSubReport(Parent());
  if (!sub) return;
  char number[16];
  std::snprintf(number, sizeof number, "%8d", sub->PrintCount());
  aKey += std::string(number) + "|";
  if (TppCustomReport* holder = sub->GetReport()) holder->GetNestingKey(aKey);
}

// Outline participant.

void TppCustomReport::GetSubReportOrder(std::vector<TObject*>& aList) const {
  // A negative index stands for a report without a detail band. The list follows the layout:
  // sub-reports of the bands before the detail band, then the detail part, then those of the bands
  // after it.
  const int detail = IndexOfBand(GetBand(ppbtDetail));
  auto addSubReports = [&aList](const TppBand* aBand) {
    std::vector<TppComponent*> subReports;
    aBand->GetSubReports(subReports);
    aList.insert(aList.end(), subReports.begin(), subReports.end());
  };
  for (int i = 0; i < detail; ++i) addSubReports(FBands[static_cast<size_t>(i)]);
  // The first group takes the place of the detail band's sub-reports, which are then not listed
  // here. Only the outermost entry is added; further groups are not.
  if (!FGroups.empty())
    aList.push_back(FGroups.front());
  else if (detail >= 0)
    addSubReports(FBands[static_cast<size_t>(detail)]);
  // Without a detail band the first loop ran over nothing, so this one starts at 0 and covers all
  // bands.
  for (int i = detail < 0 ? 0 : detail + 1; i < BandCount(); ++i) addSubReports(FBands[static_cast<size_t>(i)]);
}

// The list is a member rebuilt on each call, and the caller gets a reference to it. A later call
// on the same report changes what an earlier caller still holds.
const std::vector<TObject*>& TppCustomReport::GetOutlineChildren() {
  FOutlineChildren.clear();
  GetSubReportOrder(FOutlineChildren);
  return FOutlineChildren;
}

const TClassInfo* TppCustomReport::GetNodeCreatorClass() const {
  return ppNodeCreatorClass(TppNodeCreatorKind::nckReport);
}

// Returns the participant whose own child list holds aObject, or nullptr when it is nowhere below
// aStart. The start object itself is not matched.
IppOutlineParticipant* ppFindContainerOf(IppOutlineParticipant* aStart, const TObject* aObject) {
  if (!aStart) return nullptr;
  // A copy: the search below asks the children for their own lists.
  const std::vector<TObject*> children = aStart->GetOutlineChildren();
  // All direct children are compared before any is searched, so the nearest container on this
  // branch wins over a deeper one.
  for (const TObject* child : children)
    if (child == aObject) return aStart;
  // Children that are no outline participants become nullptr in the cast, and the test at the top
  // ends their branch.
  for (TObject* child : children)
    if (IppOutlineParticipant* found = ppFindContainerOf(dynamic_cast<IppOutlineParticipant*>(child), aObject))
      return found;
  return nullptr;
}

// Engine hooks.

void TppCustomReport::EndPage(TObject*) {
  // The end-of-page handlers run before the limit is tested, so they also run for the last allowed
  // page. With a limit of 5 the engine is told at the end of page 5; a limit of 0 or less means no
  // limit.
  DoOnEndPage();
  if (FPageLimit > 0 && FEngine && FEngine->AbsolutePageNo() >= FPageLimit) FEngine->PageLimitReached();
}

// Report events.

void TppCustomReport::DoOnStartFirstPass() { FireReportEvent(*this, OnStartFirstPass, TppEventID::evOnStartFirstPass); }
void TppCustomReport::DoOnEndFirstPass() { FireReportEvent(*this, OnEndFirstPass, TppEventID::evOnEndFirstPass); }
void TppCustomReport::DoOnStartSecondPass() {
  FireReportEvent(*this, OnStartSecondPass, TppEventID::evOnStartSecondPass);
}
void TppCustomReport::DoOnEndSecondPass() { FireReportEvent(*this, OnEndSecondPass, TppEventID::evOnEndSecondPass); }
void TppCustomReport::DoOnStartPage() { FireReportEvent(*this, OnStartPage, TppEventID::evOnStartPage); }
void TppCustomReport::DoOnEndPage() { FireReportEvent(*this, OnEndPage, TppEventID::evOnEndPage); }
void TppCustomReport::DoOnStartColumn() { FireReportEvent(*this, OnStartColumn, TppEventID::evOnStartColumn); }
void TppCustomReport::DoOnEndColumn() { FireReportEvent(*this, OnEndColumn, TppEventID::evOnEndColumn); }
// Only a notification: no published handler belongs to this step.
void TppCustomReport::NotifyGenerationStart() { SendEventNotify(this, TppEventID::evGenerationStart, nullptr); }

void TppCustomReport::DoOnNoData(TObject* aDialog, bool& aShowDialog, TObject* aDrawCommand, bool& aAddDrawCommand) {
  if (OnNoData) OnNoData(this, aDialog, aShowDialog, aDrawCommand, aAddDrawCommand);
  // Script handlers run second: they see what the published handler decided
  // and their changes reach the caller's flags.
  SendEventNotifyWith(TppEventID::evOnNoData, aDialog, aShowDialog, aDrawCommand, aAddDrawCommand);
}

void TppCustomReport::NotifyBandsEndOfPage() {
  for (TppBand* band : FBands) band->EndOfPage();
}

// Engine control and state.

void TppCustomReport::Stop() {
  // Ends the report as if its data had run out, unlike StopGeneration, which sets the stop flag of
  // a busy engine.
  if (FEngine) FEngine->EndOfData();
}

void TppCustomReport::PageLimitReached() {
  if (FEngine) FEngine->PageLimitReached();
}

// Without an engine the numbers below read as 0 and the states as false, so they can be asked
// before or outside a generation.
int32_t TppCustomReport::AbsolutePageNo() const { return FEngine ? FEngine->AbsolutePageNo() : 0; }
int32_t TppCustomReport::AbsolutePageCount() const { return FEngine ? FEngine->AbsolutePageCount() : 0; }
int32_t TppCustomReport::PageNo() const { return FEngine ? FEngine->GetPageNo() : 0; }
int32_t TppCustomReport::PageCount() const { return FEngine ? FEngine->GetPageCount() : 0; }
int32_t TppCustomReport::CurrentColumn() const { return FEngine ? FEngine->CurrentColumn() : 0; }
bool TppCustomReport::DonePrinting() const { return FEngine && FEngine->DonePrinting(); }
bool TppCustomReport::FirstPass() const { return FEngine && FEngine->HasState(ppesFirstPass); }
bool TppCustomReport::SecondPass() const { return FEngine && FEngine->HasState(ppesSecondPass); }
int32_t TppCustomReport::PageBandCount() const { return FEngine ? FEngine->PageBandCount() : 0; }
int32_t TppCustomReport::ReportBandCount() const { return FEngine ? FEngine->ReportBandCount() : 0; }
TDateTime TppCustomReport::PrintDateTime() const { return FEngine ? FEngine->PrintDateTime() : 0; }

// The main report's engine decides for its child reports too, so a child never consults its own
// engine here. Without a main report or engine the answer is no.
bool TppCustomReport::IsPageOutputNeeded() const {
  const TppCustomReport* main = GetMainReport();
  TppCustomEngine* engine = main ? main->Engine() : nullptr;
  return engine && engine->IsPageOutputNeeded();
}

void TppCustomReport::AddEngineState(uint16_t aBits) {
  if (FEngine) FEngine->AddStateBits(aBits);
}

void TppCustomReport::RemoveEngineState(uint16_t aBits) {
  if (FEngine) FEngine->RemoveStateBits(aBits);
}

// Start, reset and end passed down.

void TppCustomReport::NotifyReportStart() {
  // The report starts before its children. Only direct children are called because each passes the
  // call on itself; a list of all levels would notify a report two levels down twice.
  TppProducer::NotifyReportStart();
  for (TppCustomReport* child : GetChildReports(false)) child->NotifyReportStart();
}

void TppCustomReport::EnterPrinting() {
  TppProducer::EnterPrinting();
  for (TppCustomReport* child : GetChildReports(false)) child->EnterPrinting();
}

void TppCustomReport::NotifyReportEnd() {
  // The reverse of the start: children end before the report that holds them. A child gets
  // LeavePrinting here and again inside its own NotifyReportEnd, so that method must bear a
  // repeated call.
  for (TppCustomReport* child : GetChildReports(false)) {
    child->LeavePrinting();
    child->NotifyReportEnd();
  }
  LeavePrinting();
  TppProducer::NotifyReportEnd();
}

void TppCustomReport::Reset() {
  TppProducer::Reset();
  // The engine is left alone while the report is loading or producing, so a reset requested in the
  // middle of a run doesn't disturb the engine doing it.
  if (FEngine && !IsReadingOrLoading() && !Producing()) FEngine->Reset();
}

// Page caches.

// The manager holds the reference to the report that unlinks the two.
void TppCustomReport::AddCacheManager(TppCacheManager* aManager) {
  // A manager is listed once. A second entry would have its pages truncated twice and would
  // survive RemoveCacheManager, which erases a single entry.
  if (std::find(FCacheManagers.begin(), FCacheManagers.end(), aManager) != FCacheManagers.end()) return;
  FCacheManagers.push_back(aManager);
}

void TppCustomReport::RemoveCacheManager(TppCacheManager* aManager) {
  auto it = std::find(FCacheManagers.begin(), FCacheManagers.end(), aManager);
  if (it == FCacheManagers.end()) return;
  FCacheManagers.erase(it);
}

void TppCustomReport::ResetCaches() {
  // Goes up to the outermost report first, so a reset asked of a child report also drops the pages
  // cached for the reports around it.
  if (FParentReport) FParentReport->ResetCaches();
  // Dropping pages may make a manager leave the list.
  const std::vector<TppCacheManager*> managers = FCacheManagers;
  for (TppCacheManager* manager : managers) {
    // The flag is set before the truncation so that it already holds while the pages are dropped.
    manager->SetDumpNotification(true);
    manager->TruncatePages(0);
  }
}

// Appends to aList without clearing it: the engine, the groups, then each band followed by its
// components. Child reports are gathered on the way and visited last, so the objects of one report
// stay together and aren't interrupted by those of a nested one.
void TppCustomReport::CollectCacheables(std::vector<TppCacheable*>& aList) {
  std::vector<TppCustomReport*> children;
  if (FEngine) aList.push_back(FEngine.get());
  for (TppGroup* group : FGroups) aList.push_back(group);
  for (TppBand* band : FBands) {
    aList.push_back(band);
    for (int i = 0; i < band->ObjectCount(); ++i) {
      TppComponent* component = band->Objects(i);
      aList.push_back(component);
      if (TppCustomReport* child = component->GetChildReport()) children.push_back(child);
    }
  }
  for (TppCustomReport* child : children) child->CollectCacheables(aList);
}

void TppCustomReport::StopGeneration() {
  // An idle engine gets no stop flag.
  if (FEngine && FEngine->Busy()) FEngine->SetStop(true);
}

// Failure path and job end.

void TppCustomReport::AbortOnError(const Exception& aCause) {
  // Never returns normally. The producer's abort and the engine's stop come before the throw,
  // since nothing after it would run. Callers catch a ppGenerationError that carries only the
  // message of the cause, not its type.
  TppProducer::AbortOnError();
  StopGeneration();
  throw ppGenerationError(aCause.Message());
}

// A child report answers for the whole job through the main report's publisher. Without a main
// report the answer is false.
bool TppCustomReport::FinishesOnEndJob() const {
  const TppCustomReport* main = GetMainReport();
  return main && !main->PublisherIntf()->HasOnlyScreenDevices();
}
