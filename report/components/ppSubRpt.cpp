/*
 * Prints a child report inside a component of its parent report, as a box that grows over pages,
 * as a fixed box or as a section of whole pages. On each parent page the layout calls CalcContent,
 * which sets up the child engine's page, requests one child page and turns the child's progress
 * into OverFlow and SpaceUsed. A box's commands are then moved to the parent page by
 * AddDrawCommand, while a section's page replaces the main page at once. The child run's counters
 * go into the parent's page checkpoints, because the child keeps no page cache of its own.
 * Drill-down uses the number of finished runs to tell one printed instance from another.
 */
#include "report/components/ppSubRpt.h"

#include <cmath>
#include <cstdio>

#include "platform/core/Filer.h"
#include "report/data/ppDataPipeline.h"
#include "report/page/ppDrawCommands.h"
#include "report/page/ppPage.h"
#include "report/model/ppPageRequest.h"
#include "report/model/ppPrinterSetup.h"
#include "report/model/ppProducer.h"
#include "report/model/ppClasUt.h"
#include "report/engine/ppCustomBand.h"
#include "report/engine/ppEngine.h"
#include "report/model/ppCustomReportBinding.h"
#include "report/model/ppExceptions.h"
#include "report/model/ppGroup.h"
#include "report/model/ppRegComponent.h"
#include "report/model/ppReport.h"
#include "report/model/ppResourceManager.h"
#include "report/model/ppUnits.h"

// StopPosition is not stored because its integer form is written by DefineProperties. The pipeline
// is not stored either: ResolveDataPipeline takes it back from the child report.
IMPLEMENT_CLASSINFO(
    TppSubReport,
    (TClassInfo::Define<TppSubReport, TppStretchable>("TppSubReport")
         .Property("DataPipeline", &TppPrintable::DataPipeline, &TppSubReport::SetDataPipeline)
         .Stored(false)
         .Property("DrillDownComponent", &TppSubReport::GetDrillDownComponent, &TppSubReport::SetDrillDownComponent)
         .Property("ExpandAll", &TppSubReport::GetExpandAll, &TppSubReport::SetExpandAll)
         .Default(false)
         .Property("KeepTogether", &TppStretchable::GetKeepTogether, &TppStretchable::SetKeepTogether)
         .Default(false)
         .Property("NewPrintJob", &TppSubReport::GetNewPrintJob, &TppSubReport::SetNewPrintJob)
         .Default(false)
         .Property("OutlineSettings", &TppSubReport::GetOutlineSettings, &TppSubReport::SetOutlineSettings)
         .Property("ParentPrinterSetup", &TppSubReport::GetParentPrinterSetup, &TppSubReport::SetParentPrinterSetup)
         .Default(true)
         .Property("ParentWidth", &TppPrintable::GetParentWidth, &TppSubReport::SetParentWidth)
         .Default(true)
         .Property("PrintBehavior", &TppSubReport::GetPrintBehavior, &TppSubReport::SetPrintBehavior)
         .Default(TppPrintBehaviorType::pbChild)
         .Property("ResetPageNo", &TppSubReport::GetResetPageNo, &TppSubReport::SetResetPageNo)
         .Default(true)
         .Property("ShiftRelativeTo", &TppStretchable::GetShiftRelativeTo, &TppSubReport::SetShiftRelativeTo)
         .Property("StopPosition", &TppStretchable::GetStopPosition, &TppStretchable::SetStopPosition)
         .Stored(false)
         .Property("TraverseAllData", &TppSubReport::GetTraverseAllData, &TppSubReport::SetTraverseAllData)
         .Default(false)
         .Property("UserName", &TppCommunicator::GetUserName, &TppSubReport::SetUserName)
         .Property("Visible", &TppPrintable::GetVisible, &TppPrintable::SetVisible)
         .Default(true)
         .Event("OnPrint", &TppPrintable::OnPrint)))

namespace {

constexpr int kDesignEventGroup = 5050;
// Sent when the name or pipeline changes and, while designing, for the notifications that Notify
// passes on.
constexpr int kDesignSubReportChanged = 1145;


}  // namespace

// Bytes 10 to 40 of the 48-byte checkpoint.
struct TppSubReport::TChildRun {
  // The section has been entered, even if it still waits for a free page. Cleared when the child
  // finishes.
  bool SectionStarted = false;
  // Finished child runs since the data was last reset. It marks the checkpoints of one instance
  // and is part of the drill-down key.
  int32_t Count = 0;
  // For a box, true means the next call continues the run. For a section it is the reverse: true
  // makes the next call start the child run.
  bool RunInProgress = false;
  // What the child engine gets when it asks how many of its pages are cached.
  int32_t CachedPageCount = 0;
  bool Finished = false;
  // Number of the child page to request next, counted from 1.
  int32_t NextPage = 0;
  int32_t PageCount = 0;
  // The child has reached the end of its data and its engine is complete, so PageCount is final.
  bool Complete = false;

  void Write(TppCacheRecordWriter& aRecord) const {
    // Starting at byte 10, the skips put the integers at 12, 24, 32 and 36 and the last flag at
    // 40. Read has to mirror every skip, or all later values shift.
    aRecord.Flag(SectionStarted).Skip(1).Int32(Count).Flag(RunInProgress).Skip(7).Int32(CachedPageCount);
    aRecord.Flag(Finished).Skip(3).Int32(NextPage).Int32(PageCount).Flag(Complete);
  }

  static TChildRun Read(TppCacheRecordReader& aRecord) {
    TChildRun run;
    run.SectionStarted = aRecord.Flag();
    run.Count = aRecord.Skip(1).Int32();
    run.RunInProgress = aRecord.Flag();
    run.CachedPageCount = aRecord.Skip(7).Int32();
    run.Finished = aRecord.Flag();
    run.NextPage = aRecord.Skip(3).Int32();
    run.PageCount = aRecord.Int32();
    run.Complete = aRecord.Flag();
    return run;
  }
};

TppSubReport::TppSubReport(TComponent* aOwner)
    : TppStretchable(aOwner), FOutlineSettings(std::make_unique<TppOutlineSettings>(nullptr, this)) {
  // Without this event in the mask, SectionPageClosed could not follow the parent engine's pages.
  EventMask().Include(TppEventID::evPageClosed);
  SetCacheRecordSize(CacheRecordBytes);
  TppPrintable::SetParentWidth(true);
  SetmmHeight(ppToMMThousandths(TppUnitType::utScreenPixels, ppVertical, nullptr, 19));
  // Stretching goes with the default print behaviour, pbChild. SetPrintBehavior switches it when
  // the behaviour changes.
  SetStretch(true);
  SetDefaultProp("DataPipeline", 3);
}

TppSubReport::~TppSubReport() {
  // The parent engine is told first, since it would otherwise go on notifying a destroyed object.
  if (FListeningToParent)
    if (TppEngine* parent = ParentEngine()) parent->RemoveEventNotify(this);
  if (TppChildReport* child = FReport) {
    // The pointer is cleared before the delete, so nothing called back during the child's
    // destruction reaches it through FReport.
    FReport = nullptr;
    RemoveReference(child);
    delete child;
  }
}

// --- relations ---------------------------------------------------------------------

TppEngine* TppSubReport::ChildEngine() const { return ppEngineOf(FReport); }
TppEngine* TppSubReport::ParentEngine() const { return ppEngineOf(GetReport()); }
TppEngine* TppSubReport::MainEngine() const { return ppEngineOf(GetMainReport()); }
TppCustomReport* TppSubReport::GetChildReport() const { return FReport; }

void TppSubReport::ChangeAndReset() {
  PropertyChanged();
  ResetReport();
}

void TppSubReport::CreateReport(TppCustomReport* aMasterReport) {
  // A sub-report has one child report, so an existing one is kept.
  if (!aMasterReport || FReport) return;
  auto* child = dynamic_cast<TppChildReport*>(ppCreateReportComponent(aMasterReport, TppChildReport::ClassInfo()));
  if (!child) return;
  child->SetPrinterSetup(aMasterReport->GetPrinterSetup());
  child->SetReportDesigner(aMasterReport->ReportDesigner());
  child->SetUnits(Units());
  child->SetParent(this);
  child->SetDataPipeline(DataPipeline());
  // FReport is not assigned in this method, so the call has an effect only if SetParent has led to
  // SetReport.
  UpdateChildBands();
}

void TppSubReport::UpdateChildBands() {
  if (!FReport) return;
  const bool child = FPrintBehavior == TppPrintBehaviorType::pbChild;
  // A child box flows within a page and gets title, detail and summary bands. The other behaviours
  // print whole child pages, so they get header, detail and footer.
  const uint16_t bands = child ? (1u << ppbtTitle) | (1u << ppbtDetail) | (1u << ppbtSummary)
                               : (1u << ppbtHeader) | (1u << ppbtDetail) | (1u << ppbtFooter);
  FReport->SetDefaultBands(bands);
  // Bands are created just for a report that has none, and not during loading, when its own bands
  // may still be read.
  if (FReport->BandCount() == 0 && !IsReadingOrLoading()) FReport->CreateDefaultBands();
}

void TppSubReport::SetReport(TppChildReport* aReport) {
  if (aReport == FReport) return;
  if (TppChildReport* old = FReport) {
    if (TppCustomEngine* engine = old->Engine()) {
      // The old engine is released and reset before the link is cut, so a half-finished run is not
      // left behind. The old report itself is not deleted here.
      engine->SetBusy(false);
      engine->Reset();
    }
    FReport = nullptr;
    RemoveReference(old);
    old->SetParentReport(nullptr);
    old->SetPrintingAsSubReport(false);
  }
  if (!aReport) return;
  aReport->SetParentReport(GetReport());
  FReport = aReport;
  AddReference(aReport);
  if (!IsReadingOrLoading()) LanguageChanged();
}

void TppSubReport::SetBand(TppBand* aBand) {
  TppStretchable::SetBand(aBand);
  if (!FReport || InState(TComponentStateItem::csDestroying)) return;
  // A move to another band can change the parent report, and the child has to follow it.
  if (FReport->ParentReport() != GetReport()) FReport->SetParentReport(GetReport());
  if (TppCustomReport* main = GetMainReport()) FReport->SetReportDesigner(main->ReportDesigner());
}

void TppSubReport::SetRegion(TppComponent* aRegion) {
  TppStretchable::SetRegion(aRegion);
  // A section takes whole pages and cannot live in a region, so it becomes a fixed box.
  // SetPrintBehavior refuses the opposite change.
  if (Region() && FPrintBehavior == TppPrintBehaviorType::pbSection) SetPrintBehavior(TppPrintBehaviorType::pbFixed);
}

void TppSubReport::ChangeOwner(TComponent* aNewOwner) {
  TComponent* old = Owner();
  TppStretchable::ChangeOwner(aNewOwner);
  // The child moves along only if it had the same owner as this component; a child owned elsewhere
  // stays there.
  if (FReport && FReport->Owner() == old && old != aNewOwner) FReport->ChangeOwner(aNewOwner);
}

void TppSubReport::EnsureOwnedObjects() {
  if (!FReport) CreateReport(GetMainReport());
}

void TppSubReport::LanguageChanged() {
  TppStretchable::LanguageChanged();
  TppCustomReport* report = GetReport();
  if (!report || !FReport) return;
  FReport->SetLanguage(report->GetLanguage());
  FReport->LanguageChanged();
}

void TppSubReport::SetUserName(const std::string& aValue) {
  TppStretchable::SetUserName(aValue);
  SendDesignEvent(kDesignSubReportChanged, kDesignEventGroup, this);
}

std::string TppSubReport::GetCaption() {
  TppDataPipeline* pipeline = DataPipeline();
  // Gives the name, a colon and the pipeline's name, such as "SubReport1: Orders". Without a
  // pipeline a text resource takes the second place.
  return GetUserName() + ": " + (pipeline ? pipeline->GetUserName() : ppLoadStr(1134));
}

// --- data pipeline -----------------------------------------------------------------

void TppSubReport::SetDataPipeline(TppDataPipeline* aValue) {
  if (aValue == DataPipeline()) return;
  TppStretchable::SetDataPipeline(aValue);
  SendDesignEvent(kDesignSubReportChanged, kDesignEventGroup, this);
  // The child reads from the same pipeline, so each change is passed on.
  if (FReport) FReport->SetDataPipeline(aValue);
}

void TppSubReport::RenameDataField(TppDataPipeline* aPipeline, const std::string& aOldName,
                                   const std::string& aNewName) {
  if (FReport) ppRenameDataField(*FReport, aPipeline, aOldName, aNewName);
}

void TppSubReport::RebindDataPipeline(TppDataPipeline* aPipeline, const std::string& aName) {
  if (FReport) ppRebindDataPipelines(*FReport, aPipeline, aName);
}

void TppSubReport::GetDataPipelines(std::vector<TppDataPipeline*>& aList) const {
  if (FReport) ppGetReportDataPipelines(*FReport, aList);
}

void TppSubReport::ResolveDataPipeline(const TppDataPipelineList& aList) {
  TppStretchable::ResolveDataPipeline(aList);
  if (!FReport) return;
  // The child's pipelines are resolved first, because the sub-report takes its own from the child.
  ppResolveReportPipelines(*FReport);
  // The template stores the pipeline with the child report only.
  if (!DataPipeline() && FReport->DataPipeline()) TppStretchable::SetDataPipeline(FReport->DataPipeline());
}

// --- properties ----------------------------------------------------------------------

void TppSubReport::SetPrintBehavior(TppPrintBehaviorType aValue) {
  // The early return also avoids switching stretching and resetting the report when nothing
  // changes.
  if (aValue == FPrintBehavior) return;
  if (Region() && aValue == TppPrintBehaviorType::pbSection) return;
  BeforePropertyChange("PrintBehavior");
  FPrintBehavior = aValue;
  // SetStretch(false) is ignored while other components shift relative to this one.
  SetStretch(aValue == TppPrintBehaviorType::pbChild);
  // A fixed box is printed at its design height and has nothing to keep together.
  if (aValue == TppPrintBehaviorType::pbFixed) SetKeepTogether(false);
  if (!IsReadingOrLoading()) {
    // A stop position would make UsesStopLimit true and give the box a growing height instead of
    // its fixed one.
    if (aValue == TppPrintBehaviorType::pbFixed) SetmmStopPosition(0);
    if (aValue == TppPrintBehaviorType::pbSection) {
      // A section has whole pages to itself, so drill-down, a width of its own and a shift target
      // are given up. The setters accept these values although the behaviour is already pbSection.
      SetDrillDownComponent(nullptr);
      SetParentWidth(true);
      SetShiftRelativeTo(nullptr);
    }
    UpdateChildBands();
  }
  ChangeAndReset();
}

void TppSubReport::SetNewPrintJob(bool aValue) {
  FNewPrintJob = aValue;
  // Only Section starts a print job of its own, so asking for one makes the sub-report a section.
  if (aValue) FPrintBehavior = TppPrintBehaviorType::pbSection;
  ChangeAndReset();
}

void TppSubReport::SetResetPageNo(bool aValue) {
  // Page numbers can restart for a section only. While loading, the value is taken whatever the
  // behaviour is at that moment.
  if (FPrintBehavior != TppPrintBehaviorType::pbSection && !IsReadingOrLoading()) return;
  FResetPageNo = aValue;
  ChangeAndReset();
}

void TppSubReport::SetTraverseAllData(bool aValue) {
  FTraverseAllData = aValue;
  if (!IsReadingOrLoading()) PropertyChanged();
  ResetReport();
}

void TppSubReport::SetParentPrinterSetup(bool aValue) {
  FParentPrinterSetup = aValue;
  PropertyChanged();
  TppCustomReport* main = GetMainReport();
  // Switching on copies the main report's setup at once; switching off leaves the child's present
  // setup in place.
  if (aValue && main && FReport && !IsReadingOrLoading()) FReport->SetPrinterSetup(main->GetPrinterSetup());
}

void TppSubReport::SetExpandAll(bool aValue) {
  FExpandAll = aValue;
  if (!IsReadingOrLoading()) {
    // Expansions clicked one by one lose their meaning when everything is opened or closed, so
    // they are forgotten. The click handlers are needed just while not everything is expanded.
    FExpansions.Clear();
    HookDrillDown(!aValue);
    PropertyChanged();
  }
  ResetReport();
}

TppComponent* TppSubReport::GetDrillDownComponent() const {
  // A component that has moved to another band no longer controls this sub-report, but it is still
  // answered while writing.
  if (FDrillDownComponent && !InState(TComponentStateItem::csWriting) && FDrillDownComponent->Band() != Band())
    return nullptr;
  return FDrillDownComponent;
}

void TppSubReport::SetDrillDownComponent(TppComponent* aValue) {
  if (aValue == FDrillDownComponent) return;
  // Choosing a drill-down component is possible for a child box only; clearing it is possible for
  // every behaviour.
  if (aValue && FPrintBehavior != TppPrintBehaviorType::pbChild) return;
  if (FDrillDownComponent) {
    // HookDrillDown works on FDrillDownComponent, so it has to run before the field changes.
    if (!aValue) HookDrillDown(false);
    RemoveReference(FDrillDownComponent);
  }
  FDrillDownComponent = aValue;
  if (aValue) {
    AddReference(aValue);
    // One drill-down component serves one sub-report of the band.
    std::vector<TppComponent*> others;
    if (Band()) Band()->GetSubReports(others);
    for (TppComponent* other : others)
      if (auto* sub = dynamic_cast<TppSubReport*>(other); sub && sub != this && sub->FDrillDownComponent == aValue)
        sub->SetDrillDownComponent(nullptr);
  }
  ChangeAndReset();
}

void TppSubReport::SetOutlineSettings(TppOutlineSettings* aValue) {
  // The settings are copied into the owned object, so the caller keeps its own; null is ignored.
  if (aValue) FOutlineSettings->Assign(aValue);
}

const std::vector<TObject*>& TppSubReport::GetOutlineChildren() {
  // The list is rebuilt at each call, so a reference from an earlier call sees the new contents.
  FOutlineChildren.clear();
  if (FReport) FReport->GetSubReportOrder(FOutlineChildren);
  return FOutlineChildren;
}

IppOutlineParticipant* TppSubReport::GetOutlineParent() { return ppFindContainerOf(GetMainReport(), this); }

const TClassInfo* TppSubReport::GetNodeCreatorClass() const {
  return ppNodeCreatorClass(TppNodeCreatorKind::nckReport);
}

void TppSubReport::OutlineSettingsChanged() {
  if (FReport) FReport->Reset();
}

void TppSubReport::SetShiftRelativeTo(TppStretchable* aTarget) {
  // A section starts on a page of its own and cannot follow another component. Clearing the target
  // is still allowed.
  if (aTarget && FPrintBehavior == TppPrintBehaviorType::pbSection && !IsReadingOrLoading()) return;
  TppStretchable::SetShiftRelativeTo(aTarget);
}

void TppSubReport::SetParentWidth(bool aValue) {
  if (!aValue && FPrintBehavior == TppPrintBehaviorType::pbSection && !IsReadingOrLoading()) return;
  TppStretchable::SetParentWidth(aValue);
}

void TppSubReport::DefineProperties(TFiler& aFiler) {
  TppStretchable::DefineProperties(aFiler);
  // A "Caption" found in a stream is read and dropped, so that reading can go on. Nothing is
  // written, as GetCaption builds the text.
  aFiler.DefineProperty("Caption", [](TReader& r) { r.ReadString(); }, nullptr, false);
}

// --- notifications -------------------------------------------------------------------

void TppSubReport::Notify(TppCommunicator* aSender, TppOperationType aOperation) {
  TppStretchable::Notify(aSender, aOperation);
  if (aOperation == TppOperationType::opDestroyed) {
    // A destroyed object is forgotten before anything below could use it.
    if (aSender == FDrillDownComponent) FDrillDownComponent = nullptr;
    if (aSender == FReport) FReport = nullptr;
  }
  if (!Designing() || NotificationsSuppressed()) return;
  const bool pipeline = aSender && aSender == static_cast<TppCommunicator*>(DataPipeline());
  if ((pipeline && aOperation == TppOperationType::opDestroyed) ||
      aOperation == TppOperationType::opDataChanged || aOperation == TppOperationType::opUserNameChanged) {
    PropertyChanged();
    SendDesignEvent(kDesignSubReportChanged, kDesignEventGroup, this);
  }
}

void TppSubReport::EventNotify(TppCommunicator* aSender, TppEventID aEventID, TraParamList* aParams) {
  TppStretchable::EventNotify(aSender, aEventID, aParams);
  // Only the parent's engine counts here, since it is the one whose closed page may hold a section
  // page.
  if (aEventID == TppEventID::evPageClosed && aSender == ParentEngine()) SectionPageClosed();
}

void TppSubReport::SectionPageClosed() {
  TppEngine* parent = ParentEngine();
  if (!parent) return;
  // The mark stays on until the page is closed, so that the parent still sees it while finishing
  // the section's last page.
  if (FChildFinished) parent->RemoveStateBits(ppesSectionLastPage);
  FSectionPagesProduced = false;
  TppEngine* engine = MainEngine();
  // The job ends after the section's last page is closed, or when the main engine is complete
  // although the child has not finished.
  if (FChildFinished || (engine && engine->Complete())) EndOwnPrintJob();
  if (!FSectionInMainReport) return;
  TppCustomReport* main = GetMainReport();
  TppEngine* mainEngine = MainEngine();
  if (!main || !mainEngine) return;
  // Section assigns the child page, with its setup and report, to the main page. The main report's
  // own are put back before the next page. Nested sub-reports leave by the return above.
  mainEngine->GetPage()->SetPrinterSetup(main->GetPrinterSetup());
  mainEngine->GetPage()->SetReport(main);
}

// The device joins the main report's publisher on top of the printer devices'
// stack, so that the section's pages print in its job and in no other.
void TppSubReport::StartOwnPrintJob() {
  TppCustomReport* main = GetMainReport();
  // An existing device is kept, so a section of several pages prints in a single job.
  if (FPrinterDevice || !main || !main->Publisher()) return;
  FPrinterDevice = std::make_unique<TppPrinterDevice>(this);
  FPrinterDevice->SetActive(true);
  // The child's setup has to reach the printer before StartJob opens the job with it.
  FPrinterDevice->GetPrinter()->SetPrinterSetup(*FReport->GetPrinterSetup());
  FPrinterDevice->SetPublisher(main->Publisher());
  FPrinterDevice->StartJob();
}

void TppSubReport::EndOwnPrintJob() {
  if (!FPrinterDevice) return;
  // Moving the device out first leaves the member empty while EndJob runs; the device is destroyed
  // on return.
  const std::unique_ptr<TppPrinterDevice> device = std::move(FPrinterDevice);
  device->EndJob();
}

// --- report start ------------------------------------------------------------------

void TppSubReport::ResetData() {
  TppStretchable::ResetData();
  FCount = 0;
}

void TppSubReport::StartOfReport() {
  TppStretchable::StartOfReport();
  if (!FReport) return;
  FChildCachedPageCount = 0;
  FReport->SetPrintingAsSubReport(true);
  // The child is generated page by page within its parent's passes, so a second pass of its own is
  // turned off.
  if (FReport->PassSetting() == TppPassSettingType::psTwoPass) FReport->SetPassSetting(TppPassSettingType::psOnePass);
  if (FPrintBehavior == TppPrintBehaviorType::pbChild)
    for (int type : {ppbtHeader, ppbtFooter})
      if (TppBand* band = FReport->GetBand(type)) band->SetVisible(false);
  if (DrillDownActive() && !FExpandAll) HookDrillDown(true);
  if (FPrintBehavior == TppPrintBehaviorType::pbFixed && FTraverseAllData && Band()) {
    const TppPrintHeightType height = Band()->PrintHeight();
    // Traversing all data needs the stretching logic to continue on later pages. SetStretch turns
    // a static band dynamic, so the band's print height is saved and put back.
    SetStretch(true);
    if (Band()->PrintHeight() != height) Band()->SetPrintHeight(height);
  }
  // SectionPageClosed uses this to decide whether the main page's setup and report have to be
  // restored.
  if (FPrintBehavior == TppPrintBehaviorType::pbSection) FSectionInMainReport = GetReport() == GetMainReport();
  if (TppEngine* child = ChildEngine()) {
    // Clears the low sixteen state bits, so no section mark from an earlier run remains.
    child->RemoveStateBits(0xFFFF);
    child->StartOfReport();
  }
  FReport->StartOfReport();
}

void TppSubReport::InitForReport() {
  TppStretchable::InitForReport();
  FSectionStarted = FChildComplete = FSectionPagesProduced = FChildFinished = FChildRunInProgress = false;
  FNextChildPage = 1;
  FChildPageCount = 0;
  if (FPrintBehavior == TppPrintBehaviorType::pbSection) {
    // True if the band holds nothing but section sub-reports. StartSection needs this, because any
    // other object would share the page with the section.
    FAllSectionSubReports = Band() != nullptr;
    if (Band())
      for (int i = 0; i < Band()->ObjectCount(); ++i) FAllSectionSubReports &= ppIsSectionSubReport(Band()->Objects(i));
  }
  if (TppEngine* child = ChildEngine()) child->StartOfReport();
}

// --- band print --------------------------------------------------------------------

void TppSubReport::BeforeBandPrint() {
  TppStretchable::BeforeBandPrint();
  FCalculatedInPrint = false;
}

void TppSubReport::AfterBandPrint() {
  TppStretchable::AfterBandPrint();
  // A box is counted once per band in which its child finished. Sections count in Section itself,
  // so they are left out here.
  if (FPrintBehavior != TppPrintBehaviorType::pbSection && FCalculatedInPrint && FChildFinished) ++FCount;
}

int32_t TppSubReport::CalcTop() {
  if (FPrintBehavior != TppPrintBehaviorType::pbFixed || !FTraverseAllData) return TppStretchable::CalcTop();
  // Each parent page shows one box of the design height at the design place.
  OverFlow = false;
  // With OverFlow cleared, the inherited method does not take the continuation position and keeps
  // the design place.
  const int32_t top = TppStretchable::CalcTop();
  // The box ends at its design height or at the page limit, whichever comes first: top 30000 and
  // height 20000 with no offset give 50000 on a page that reaches to 250000.
  SetPageBottom(std::min(PageBottom(), top + mmHeight() - mmBottomOffset()));
  return top;
}

void TppSubReport::CalcContent() {
  // Tells AfterBandPrint that this band pass really calculated the sub-report, so a skipped one is
  // not counted.
  FCalculatedInPrint = true;
  if (!FReport || !ChildEngine()) {
    // Without a child there is nothing to continue, and a remaining overflow would keep Generate
    // from completing.
    OverFlow = false;
    return;
  }
  auto* main = dynamic_cast<TppReport*>(GetMainReport());
  TppCustomReport* active = main ? main->ActiveChildReport() : nullptr;
  // The main report knows which child is being generated. The restorer puts the previous one back
  // on every way out, exceptions included, so nested sub-reports unwind properly.
  if (main) main->SetActiveChildReport(FReport);
  struct TRestoreActive {
    TppReport* Main;
    TppCustomReport* Active;
    ~TRestoreActive() {
      if (Main) Main->SetActiveChildReport(Active);
    }
  } restore{main, active};
  switch (FPrintBehavior) {
    case TppPrintBehaviorType::pbChild: ChildBox(); break;
    case TppPrintBehaviorType::pbSection: Section(); break;
    case TppPrintBehaviorType::pbFixed:
      if (FTraverseAllData)
        ChildBox();
      else
        FixedBox();
      break;
  }
}

void TppSubReport::SetChildPageDef(int32_t aWidth, int32_t aHeight) {
  // The child's page becomes exactly the box, without margins, so the child breaks its pages where
  // the box ends. The callers set the parent's printer setup on the page first.
  TppPageDef* def = ChildEngine()->GetPage()->GetPrinterSetup()->PageDef();
  def->mmHeight = aHeight;
  def->mmWidth = aWidth;
  def->mmMarginLeft = def->mmMarginRight = def->mmMarginTop = def->mmMarginBottom = 0;
}

void TppSubReport::RestartChildEngine() {
  TppEngine* child = ChildEngine();
  // RequestChildPage leaves the engine busy between pages, so that has to be lifted before the
  // reset.
  child->SetBusy(false);
  child->Reset();
}

// Begins again at the child's first page with no totals kept. Boxes pass a page count of 1,
// sections 0.
void TppSubReport::StartChildRun(int32_t aPageCount) {
  FNextChildPage = 1;
  FChildPageCount = aPageCount;
  FChildCachedPageCount = 0;
  FChildComplete = false;
  RestartChildEngine();
}

void TppSubReport::ContinueChildRun() {
  TppEngine* child = ChildEngine();
  // Hands the engine the totals from the last request or from a restored checkpoint, so a
  // regenerated page shows the same page count.
  child->SetPageCountKnown(FChildComplete);
  child->SetAbsolutePageCount(FChildPageCount);
}

void TppSubReport::FixedBox() {
  TppEngine* child = ChildEngine();
  child->GetPage()->SetPrinterSetup(GetReport()->GetPrinterSetup());
  // Too little room for the whole box: nothing is printed and the box waits for the next page.
  if (PrintRect.Bottom - PrintRect.Top < mmHeight()) {
    OverFlow = true;
    return;
  }
  SetChildPageDef(mmWidth(), mmHeight());
  StartChildRun(1);
  RequestChildPage();
  // One page is all a fixed box shows. A child with data for three pages prints the first, and the
  // next band starts it again.
  FChildFinished = true;
  OverFlow = false;
  SetSpaceUsed(mmHeight());
  FChildComplete = child->EndOfDataReached() && child->Complete();
}

void TppSubReport::ChildBox() {
  TppEngine* child = ChildEngine();
  // Overflow without a run to continue starts the child again in one case only: after a
  // keep-together move, which leaves exactly this state.
  if (!FChildRunInProgress && OverFlow && !KeptTogether()) return;
  if (DrillDownActive() && !DrillDownExpanded()) {
    // A collapsed sub-report prints nothing.
    RestartChildEngine();
    // Finished and without overflow, the band can complete and AfterBandPrint still counts this
    // instance, so later instances keep their drill-down keys.
    FChildFinished = true;
    OverFlow = false;
    SetSpaceUsed(0);
    return;
  }
  TppPrinterSetup* setup = GetReport()->GetPrinterSetup();
  if (!FReport->GetPrinterSetup()->IsEqual(*setup)) FReport->SetPrinterSetup(setup);
  child->GetPage()->SetPrinterSetup(setup);
  // With a stop limit PrintRect reaches down to the layout limit: a box starting at 60000 with a
  // limit of 250000 gives a child page 190000 high.
  SetChildPageDef(PrintRect.Right - PrintRect.Left, PrintRect.Bottom - PrintRect.Top);
  if (!FChildRunInProgress) {
    FChildRunInProgress = true;
    FChildFinished = false;
    StartChildRun(1);
  } else {
    ContinueChildRun();
  }
  // True only if something already stands above on this page and the sub-report has not moved
  // before, so a child longer than a page moves once and then splits.
  const bool restart = MustKeepTogether() && FPrintBehavior != TppPrintBehaviorType::pbFixed;
  RequestChildPage();
  if (UsesStopLimit()) {
    // The child engine is complete once its last page is done; until then the box overflows and
    // asks for the next child page on the next parent page.
    FChildFinished = child->Complete();
    OverFlow = !FChildFinished;
    SetSpaceUsed(child->PageSpaceUsed());
  } else {
    // Without a limit the box has its design height and prints a single child page, whatever data
    // remains.
    FChildFinished = true;
    OverFlow = false;
    SetSpaceUsed(mmHeight());
  }
  if (SpaceUsed() > 0) {
    if (OverFlow) {
      if (restart) {
        // Moves whole to the next page and starts its child run again there.
        SetKeptTogether(true);
        SetSpaceUsed(0);
        // With OverFlow still set and no space used, this page shows nothing. Clearing the flag
        // makes the next page start from child page 1 again.
        FChildRunInProgress = false;
        return;
      }
      // The page number advances only if something was printed; otherwise the next parent page
      // requests the same child page.
      ++FNextChildPage;
      FChildCachedPageCount = child->AbsolutePageNo();
    }
    FChildPageCount = child->AbsolutePageCount();
  } else {
    FChildCachedPageCount = 0;
  }
  FChildComplete = child->EndOfDataReached() && child->Complete();
  if (FChildFinished) FChildRunInProgress = false;
  // The sub-report has ended, so its next instance may be kept together again.
  if (!OverFlow && GetKeepTogether() && KeptTogether()) SetKeptTogether(false);
}

// False when the section waits for the next page.
bool TppSubReport::StartSection() {
  TppEngine* parent = ParentEngine();
  TppEngine* main = MainEngine();
  auto* band = dynamic_cast<TppCustomBand*>(Band());
  FSectionStarted = true;
  // Set before the possible wait below, so that the section is called again on the next page.
  OverFlow = true;
  // The section's first page is not broken again by a new-page group.
  for (int i = 0; i < FReport->GroupCount(); ++i)
    if (FReport->Groups(i)->NewPage()) FReport->Groups(i)->SetHeaderAlreadyPageBreak(true);
  // In a section this flag asks for a fresh child run, which is needed when the main page does not
  // come from the cache.
  FChildRunInProgress = main->PageNotCached();
  FChildFinished = false;
  parent->AddStateBits(ppesSectionWaiting);
  if (band) band->SetPrintingSection(true);
  // A section needs an empty page: it waits if the band or the parent page has used space, or if
  // the band holds anything besides sections.
  if ((band && band->GetSpaceUsed() > 0) || parent->PageSpaceUsed() > 0 || !FAllSectionSubReports) return false;
  // Back on the first page of a report with more pages counted, the child continues with its known
  // totals and is not started anew.
  if (main->AbsolutePageNo() == 1 && main->AbsolutePageCount() > 1) FChildRunInProgress = false;
  return true;
}

void TppSubReport::Section() {
  TppEngine* parent = ParentEngine();
  TppEngine* child = ChildEngine();
  TppEngine* main = MainEngine();
  auto* band = dynamic_cast<TppCustomBand*>(Band());
  // A section that has to wait must leave no space behind from an earlier pass.
  SetSpaceUsed(0);
  if (!FSectionStarted && !StartSection()) return;
  if (FChildRunInProgress) {
    FChildRunInProgress = false;
    FChildFinished = false;
    StartChildRun(0);
  } else {
    ContinueChildRun();
  }
  // The parent engine is moved from waiting to printing before the child page is requested.
  parent->RemoveStateBits(ppesSectionWaiting);
  parent->AddStateBits(ppesSectionPrinting);
  if (band) band->SetPrintingSection(true);
  TppPage* childPage = child->GetPage();
  // Unlike a box, a section page keeps the child report's own paper and margins.
  if (!childPage->GetPrinterSetup()->IsEqual(*FReport->GetPrinterSetup()))
    childPage->SetPrinterSetup(FReport->GetPrinterSetup());
  childPage->SetReport(FReport);
  RequestChildPage();
  // A page without draw commands does not replace the main page and starts no print job.
  FSectionPagesProduced = childPage->DrawCommandCount() > 0;
  OverFlow = !child->Complete();
  SetSpaceUsed(child->PageSpaceUsed());
  FChildFinished = !OverFlow;
  if (FChildFinished) {
    parent->RemoveStateBits(ppesSectionPrinting);
    parent->AddStateBits(ppesSectionLastPage);
  }
  if (SpaceUsed() > 0) {
    if (OverFlow) ++FNextChildPage;
    // In contrast to a child box, the cached page count is also taken on the last page.
    FChildCachedPageCount = child->AbsolutePageNo();
    FChildPageCount = child->AbsolutePageCount();
  } else {
    FChildCachedPageCount = 0;
  }
  FChildComplete = child->EndOfDataReached() && child->Complete();
  // Has to run before FCount is raised below, because it finds this instance's checkpoints by
  // their count.
  UpdateCachedCheckpoints();
  // Registered once and kept until destruction. SectionPageClosed needs the parent's page events
  // to tidy up after each section page.
  if (!FListeningToParent) {
    parent->AddEventNotify(this);
    FListeningToParent = true;
  }
  TppPage* mainPage = main->GetPage();
  // The child page becomes the main page as a whole, which is why AddDrawCommand leaves sections
  // out.
  if (FSectionPagesProduced) mainPage->Assign(childPage);
  TppCustomReport* mainReport = GetMainReport();
  // The job is opened when a page is really drawn for the printer device, not while pages are just
  // being counted.
  if (FSectionPagesProduced && FNewPrintJob && main->DrawPage() && mainReport &&
      SameText(mainReport->GetDeviceType(), ppPrinterDeviceName))
    StartOwnPrintJob();
  if (!FResetPageNo) {
    // Assign brought the child's numbering along, so the parent's is written over it before the
    // pending values are filled in.
    mainPage->SetPageNo(parent->GetPageNo());
    mainPage->SetPageCount(parent->GetPageCount());
    mainPage->UpdatePendingValues(nullptr);
  }
  if (!FChildFinished) return;
  // Prepares the next instance: a new count, an unstarted section and a child back at page 1.
  // FChildFinished stays true, since SectionPageClosed reads it to end the print job.
  ++FCount;
  FSectionStarted = false;
  StartChildRun(0);
  child->StartOfReport();
}

// --- child page requests -------------------------------------------------------------

void TppSubReport::ChildCachedPageCount(TObject*, int& aCount) { aCount = FChildCachedPageCount; }

void TppSubReport::RequestChildPage() {
  TppEngine* child = ChildEngine();
  // A child report keeps no page cache of its own: the parent's checkpoints
  // hold its state.
  struct THooks {
    TppEngine* Engine;
    TppCachedPageCountEvent CachedPageCount;
    TNotifyEvent RestoreCache, SaveCache, ResetCache;
    ~THooks() {
      // Runs on every way out. A stopped engine is reset; otherwise it stays busy, so its place in
      // the data is held for the next page.
      if (Engine->Stop())
        Engine->Reset();
      else
        Engine->SetBusy(true);
      Engine->OnGetCachedPageCount = CachedPageCount;
      Engine->OnRestoreCache = RestoreCache;
      Engine->OnSaveCache = SaveCache;
      Engine->OnResetCache = ResetCache;
    }
  } hooks{child, child->OnGetCachedPageCount, child->OnRestoreCache, child->OnSaveCache, child->OnResetCache};
  // The child learns its cached page count from this component. The three cache hooks are emptied
  // for the request, and the originals return when it ends.
  child->OnGetCachedPageCount = TppCachedPageCountEvent(this, &TppSubReport::ChildCachedPageCount);
  child->OnRestoreCache = {};
  child->OnSaveCache = {};
  child->OnResetCache = {};
  TppPageRequest request;
  request.SetPageSetting(TppPageSettingType::psSinglePage);
  request.SetPageRequested(FNextChildPage);
  // The engine was left busy by the previous request and is released just before the new one.
  child->SetBusy(false);
  child->ProcessPageRequest(&request);
}

// --- page checkpoint ----------------------------------------------------------------

TppSubReport::TChildRun TppSubReport::ChildRun() const {
  // The values are matched by position to the fields of TChildRun. A new field has to be added
  // here, in SetChildRun, in Write and in Read, within the record's 48 bytes.
  return {FSectionStarted, FCount,          FChildRunInProgress, FChildCachedPageCount,
          FChildFinished,  FNextChildPage, FChildPageCount,     FChildComplete};
}

void TppSubReport::SetChildRun(const TChildRun& aRun) {
  FSectionStarted = aRun.SectionStarted;
  FCount = aRun.Count;
  FChildRunInProgress = aRun.RunInProgress;
  FChildCachedPageCount = aRun.CachedPageCount;
  FChildFinished = aRun.Finished;
  FNextChildPage = aRun.NextPage;
  FChildPageCount = aRun.PageCount;
  FChildComplete = aRun.Complete;
}

void TppSubReport::SaveToCache(int aPageNo) {
  uint8_t record[CacheRecordBytes] = {};
  TppCacheRecordWriter writer(record);
  // The inherited ten bytes go first, as the child run continues at byte 10 with the same writer.
  // The array starts zeroed.
  WriteStretchRecord(writer, KeptTogether(), ShifterIndex());
  ChildRun().Write(writer);
  WriteCacheRecord(aPageNo, record);
}

void TppSubReport::RestoreFromCache(int aPageNo) {
  uint8_t record[CacheRecordBytes] = {};
  ReadCacheRecord(aPageNo, record);
  TppCacheRecordReader reader(record);
  // The single reader moves on through the record, so this call has to come before the child run
  // is read.
  SetKeptTogether(ReadStretchRecord(reader));
  SetChildRun(TChildRun::Read(reader));
}

// Pages already cached for the same print learn the child's final totals.
void TppSubReport::UpdateCachedCheckpoints() {
  TppCustomReport* main = GetMainReport();
  TStream* stream = CacheStream();
  if (!FCalculatedInPrint || !main || !stream || CacheCount() <= 0) return;
  // The totals are final once the main report is at its last page; before that there is nothing to
  // write back.
  if (main->AbsolutePageNo() < main->AbsolutePageCount()) return;
  // Gives the records per cache: 4800 bytes with records of 48 and a cache count of 2 give 50, so
  // the last index is 49.
  const double records = static_cast<double>(stream->Size()) / CacheRecordSize() / CacheCount();
  const int last = static_cast<int>(std::lround(records)) - 1;
  TppEngine* child = ChildEngine();
  for (int page = last; page >= 0; --page) {
    uint8_t record[CacheRecordBytes] = {};
    ReadCacheRecord(page, record);
    TppCacheRecordReader reader(record);
    reader.Skip(StretchRecordBytes);
    TChildRun run = TChildRun::Read(reader);
    // Walking backwards, the first record with another count belongs to a different instance, and
    // everything before it is left alone.
    if (run.Count != FCount) break;
    run.RunInProgress = FChildRunInProgress;
    run.Complete = FChildComplete;
    run.CachedPageCount = FChildCachedPageCount;
    run.PageCount = child->AbsolutePageCount();
    TppCacheRecordWriter writer(record);
    // Bytes 0 to 9 remain as read, and so do the page's own section, finished and next-page
    // values. Only the totals and the run flag change.
    run.Write(writer.Skip(StretchRecordBytes));
    WriteCacheRecord(page, record);
  }
}

// --- drawing -------------------------------------------------------------------------

void TppSubReport::AddDrawCommand(IppPage* aPage) {
  if (DrillDownActive() && !DrillDownExpanded()) return;
  // Section already put its whole page on the main page.
  if (FPrintBehavior == TppPrintBehaviorType::pbSection) return;
  TppEngine* child = ChildEngine();
  if (!child) return;
  TppPage* childPage = child->GetPage();
  const TppPageDef* def = childPage->GetPageDef();
  const int32_t left = PrintRect.Left;
  const int32_t top = PrintRect.Top;
  TRect rect{left + def->mmMarginLeft, top + def->mmMarginTop, PrintRect.Right - def->mmMarginRight,
             PrintRect.Bottom - def->mmMarginBottom};
  // Commands may print inside the box as designed, even where PrintRect came out smaller.
  if (FPrintBehavior == TppPrintBehaviorType::pbFixed)
    rect = TRect{left + def->mmMarginLeft, top + def->mmMarginTop, left + mmWidth() - def->mmMarginRight,
                 top + mmHeight() - def->mmMarginBottom};
  // The loop takes command 0 each time, so it relies on AddDrawCommand moving the command off the
  // child page.
  while (childPage->DrawCommandCount() > 0) {
    TppDrawCommand* command = childPage->DrawCommands(0);
    // Positions change from the child's page to the parent's: a command at 5000 in a box at 12000
    // goes to 17000.
    command->SetLeft(command->GetLeft() + left);
    command->SetTop(command->GetTop() + top);
    command->SetPrintableRect(rect);
    aPage->AddDrawCommand(*command);
  }
}

// --- drill-down ----------------------------------------------------------------------

bool TppSubReport::DrillDownActive() const {
  return GetDrillDownComponent() && FPrintBehavior != TppPrintBehaviorType::pbSection;
}

std::string TppSubReport::CurrentReportKey() const {
  TppCustomReport* report = GetReport();
  std::string key;
  // Inside a nested child report the key starts with that report's nesting key, so equal counts in
  // different parent instances stay apart.
  if (report && report != GetMainReport()) report->GetNestingKey(key);
  return key;
}

std::string TppSubReport::CurrentExpansionKey() const {
  char count[16];
  // The count is padded to eight characters: count 3 becomes seven blanks and a 3. A fixed width
  // keeps the key's parts from running together.
  std::snprintf(count, sizeof count, "%8d", FCount);
  return CurrentReportKey() + count;
}

bool TppSubReport::DrillDownExpanded() const {
  return DrillDownActive() && (FExpandAll || FExpansions.IndexOf(CurrentExpansionKey()) >= 0);
}

void TppSubReport::HookDrillDown(bool aHook) {
  TppComponent* component = FDrillDownComponent;
  if (!component) return;
  const TppDrawCommandEvent create(this, &TppSubReport::DrillDownCommandCreate);
  const TppDrawCommandEvent click(this, &TppSubReport::DrillDownCommandClick);
  if (aHook) {
    component->OnDrawCommandCreate = create;
    component->OnDrawCommandClick = click;
    return;
  }
  // Handlers are removed only if they are still this sub-report's own, so those another object has
  // set since remain.
  if (component->OnDrawCommandCreate == create) component->OnDrawCommandCreate = {};
  if (component->OnDrawCommandClick == click) component->OnDrawCommandClick = {};
}

void TppSubReport::DrillDownCommandCreate(TObject*, TObject* aDrawCommand) {
  // The command remembers the instance it was created for, so a later click finds the right one
  // although FCount has moved on.
  if (auto* command = dynamic_cast<TppDrawCommand*>(aDrawCommand)) command->SetExpansionKey(CurrentExpansionKey());
}

void TppSubReport::DrillDownCommandClick(TObject*, TObject* aDrawCommand) {
  auto* command = dynamic_cast<TppDrawCommand*>(aDrawCommand);
  if (!command || NotificationsSuppressed()) return;
  const std::string& key = command->GetExpansionKey();
  const int index = FExpansions.IndexOf(key);
  // A click toggles: an unknown key is added, which opens the instance, and a known one is
  // removed, which closes it.
  if (index < 0)
    FExpansions.Add(key);
  else
    FExpansions.Delete(index);
  command->SetRedrawPage(true);
  // The pages from the clicked one on are generated again.
  if (auto* main = dynamic_cast<TppReport*>(GetMainReport())) {
    // With two passes the totals from the first pass no longer hold, so all pages go. With one
    // pass, those before the clicked page stay valid.
    if (main->PassSetting() == TppPassSettingType::psTwoPass) {
      main->ResetCaches();
      if (main->Engine()) main->Engine()->Reset();
    } else if (TppPage* page = command->GetPage()) {
      main->TruncatePages(page->GetAbsolutePageNo());
    }
  }
}

// --- registration --------------------------------------------------------------------

void ppRegisterSubReports() { ppRegisterStandardComponent(TppSubReport::ClassInfo()); }

void ppUnRegisterSubReports() { ppUnRegisterComponent(&TppSubReport::ClassInfo()); }
