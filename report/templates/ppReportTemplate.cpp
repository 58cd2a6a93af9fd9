/*
 * Loads, saves and empties a live report through its template. A load runs BeforeLoad, which moves
 * the layout into FSavedReport, then the reader callbacks, which collect FNewReport and settle
 * clashing names, then AfterLoad, which transfers one of the two layouts back into the live
 * report. State flags on the report mark the span of a load or save, and design events announce
 * their stages. TppTemplate drives this order, and the overrides here rely on it.
 */
#include "report/templates/ppReportTemplate.h"

#include "platform/core/Filer.h"
#include "platform/core/SysUtils.h"
#include "report/data/ppDataPipeline.h"
#include "report/model/ppCustomReport.h"
#include "report/model/ppCustomReportBinding.h"
#include "report/model/ppExceptions.h"

IMPLEMENT_CLASSINFO(TppReportTemplate, (TClassInfo::Define<TppReportTemplate, TppTemplate>("TppReportTemplate")))

namespace {

constexpr int kDesignEventGroup = 5050;
constexpr int kDesignDescriptionChanged = 1124;
constexpr int kDesignLoadStarts = 1146;
constexpr int kDesignLoadEnds = 1147;
constexpr int kDesignNewStarts = 1154;
constexpr int kDesignNewEnds = 1155;
constexpr int kDesignSaveStarts = 1156;

}  // namespace

TPersistent* ppCreateReportTemplate(TppCustomReport& aReport) { return new TppReportTemplate(&aReport); }

TppReportTemplate::TppReportTemplate(TppCustomReport* aReport) : TppTemplate(aReport), FReport(aReport) {
  SetRoot(aReport ? aReport->Owner() : nullptr);
  FileExtension = "rtm";
  FileFilter = "Report file (*.rtm)|*.rtm";
}

TppReportTemplate::~TppReportTemplate() { FreeLoadReports(); }

void TppReportTemplate::SendDesignEvent(int aCode) {
  if (FReport) FReport->SendDesignEvent(aCode, kDesignEventGroup, FReport);
}

void TppReportTemplate::DescriptionChanged() { SendDesignEvent(kDesignDescriptionChanged); }

void TppReportTemplate::DataPipelineChanging(TppDataPipeline* aNewPipeline) {
  if (!FReport) return;
  TppDataPipeline* old = DatabaseSettings()->DataPipeline();
  // The report's own pipeline stays referenced even when the database settings drop it.
  if (old && old != FReport->DataPipeline()) FReport->RemoveReference(old);
  if (aNewPipeline) FReport->AddReference(aNewPipeline);
}

// --- loading

bool TppReportTemplate::BeforeLoad() {
  // Tested before anything is saved or marked, so that the throw leaves nothing to undo:
  // LoadFromStream calls BeforeLoad outside its try.
  if (FReport && FReport->Printing()) throw ETemplateLoadError(ppSLoadWhilePrinting);
  TppTemplate::BeforeLoad();
  if (!FReport) return false;
  // With no owner to read into, the report itself becomes the root.
  if (!Root()) SetRoot(FReport->Owner() ? FReport->Owner() : FReport);
  FSavedReport.reset(static_cast<TppCustomReport*>(FReport->ClassType().Create(nullptr)));
  FSavedReport->AddState(ppstTemplateLoading);
  ppTransferReportLayout(*FSavedReport, *FReport);
  FSavedReport->FreeModules();
  FReport->AddState(ppstTemplateLoading);
  SendDesignEvent(kDesignLoadStarts);
  return true;
}

// The read objects are owned like the live report's; a name the owner holds
// already gets a new one, and references in the stream follow it.
void TppReportTemplate::ReaderSetName(TReader& aReader, TComponent* aComponent, std::string& aName) {
  TppTemplate::ReaderSetName(aReader, aComponent, aName);
  TComponent* owner = FReport ? FReport->Owner() : nullptr;
  // Objects read under another owner or root keep their names, as does a name still free.
  if (!owner || aComponent->Owner() != owner || aReader.Root() != owner || !owner->FindComponent(aName)) return;
  // Recorded before the rename, while aName still holds the name that references in the stream
  // use.
  if (NameChanges()) NameChanges()->emplace_back(aName, aComponent);
  FReport->GetUniqueChildName(aComponent, aName);
}

void TppReportTemplate::ReaderReferenceName(TReader&, std::string& aName) {
  if (!NameChanges()) return;
  for (const auto& [oldName, component] : *NameChanges()) {
    // The match ignores case. With Label1 renamed to Label7, a reference to Label1 becomes Label7,
    // the name the component has by then.
    if (SameText(oldName, aName)) {
      aName = component->Name();
      return;
    }
  }
}

void TppReportTemplate::ReadComponentsProc(TComponent* aComponent) {
  auto* report = dynamic_cast<TppCustomReport*>(aComponent);
  if (!report) return;
  FNewReport = report;
  FNewReport->AddState(ppstTemplateLoading);
}

void TppReportTemplate::FreeLoadReports() {
  delete FNewReport;
  FNewReport = nullptr;
  FSavedReport.reset();
}

// A failed load puts the saved content back and leaves the report marked as
// it was; only a load that succeeded makes the report unmodified.
void TppReportTemplate::AfterLoad(bool aSuccess) {
  if (!FReport) {
    TppTemplate::AfterLoad(aSuccess);
    return;
  }
  bool restored = true;
  try {
    if (aSuccess && FNewReport) {
      ppTransferReportLayout(*FReport, *FNewReport);
      ppResolveReportPipelines(*FReport);
    } else if (FSavedReport) {
      // What was read goes first, so that the saved objects get their names back.
      delete FNewReport;
      FNewReport = nullptr;
      const bool modified = FSavedReport->Modified();
      ppTransferReportLayout(*FReport, *FSavedReport);
      FReport->SetModified(modified);
    }
  } catch (...) {
    restored = false;
    FreeLoadReports();
    // The state flag and the template settings are put back here too, since the rethrow skips the
    // lines after the try.
    FReport->RemoveState(ppstTemplateLoading);
    TppTemplate::AfterLoad(false);
    throw;
  }
  FreeLoadReports();
  FReport->RemoveState(ppstTemplateLoading);
  SendDesignEvent(kDesignLoadEnds);
  TppTemplate::AfterLoad(aSuccess);
  FReport->Reset();
  // Comes last, so that a change marked by the steps above is cleared again.
  if (aSuccess && restored) FReport->SetModified(false);
}

// --- saving

bool TppReportTemplate::BeforeSave() {
  if (!FReport) return true;
  FReport->AddState(ppstTemplateSaving);
  SendDesignEvent(kDesignSaveStarts);
  return true;
}

void TppReportTemplate::AfterSave(bool aSuccess) {
  if (!FReport) return;
  // A failed save leaves the modified flag alone, so the report still counts as unsaved.
  if (aSuccess) FReport->SetModified(false);
  FReport->RemoveState(ppstTemplateSaving);
}

// --- emptying

void TppReportTemplate::New() {
  if (FReport) {
    SendDesignEvent(kDesignNewStarts);
    FReport->ClearNotify();
    TppBand* detail = FReport->GetBand(ppbtDetail);
    if (!detail) {
      FReport->CreateDefaultBands();
      detail = FReport->GetBand(ppbtDetail);
    }
    // Kept across the freeing of the bands: the new detail band gets the pipeline the old one had.
    TppDataPipeline* pipeline = detail ? ppBandOwnDataPipeline(*detail) : nullptr;
    FReport->FreeBandsAndGroups();
    FReport->CreateDefaultBands();
    if (TppBand* fresh = FReport->GetBand(ppbtDetail); fresh && pipeline) ppSetBandOwnDataPipeline(*fresh, pipeline);
    // Clears the file name or the database name, whichever SaveTo selects.
    SetDescription("");
  }
  TppTemplate::New();
  SendDesignEvent(kDesignNewEnds);
}
