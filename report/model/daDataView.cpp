/*
 * Ties a data view to its report and to a master view. Each link is a plain pointer paired with an
 * event registration, so the setters unregister from the old object before registering with the
 * new one. Notify clears a pointer when its object is destroyed, and SetReport hands the view's
 * first pipeline to a report that has none.
 */
#include "report/model/daDataView.h"

#include "platform/core/Filer.h"
#include "report/data/ppDataPipeline.h"
#include "report/model/ppCustomReport.h"

IMPLEMENT_CLASSINFO(TdaDataView, (TClassInfo::Define<TdaDataView, TppRelative>("TdaDataView")))

namespace {

}  // namespace

TdaDataView::TdaDataView(TComponent* aOwner) : TppRelative(aOwner) {}

TdaDataView::~TdaDataView() {
  Destroying();
  // Clearing the links through the setters withdraws this view's event registrations, so neither
  // object keeps notifying a destroyed view.
  SetMasterDataView(nullptr);
  SetReport(nullptr);
}

bool TdaDataView::IsReadingOrLoading() const {
  return InState(TComponentStateItem::csReading) || InState(TComponentStateItem::csLoading);
}

void TdaDataView::AssignReportPipeline() {
  if (FReport && GetDataPipelineCount() > 0) FReport->SetDataPipeline(GetDataPipelines(0));
}

std::string TdaDataView::GetDescription() const {
  // Only an exact count of one uses the pipeline's name; with none or several, no single name
  // would fit the view.
  if (GetDataPipelineCount() == 1) return GetDataPipelines(0)->GetUserName();
  return GetClassDescription();
}

void TdaDataView::SetEditOptions(TdaOptions aValue) {
  FEditOptions = aValue;
  if (!IsReadingOrLoading() && OnEditOptionChanged) OnEditOptionChanged(this);
}

void TdaDataView::SetReport(TppCustomReport* aReport) {
  if (aReport == FReport) return;
  if (FReport) FReport->RemoveEventNotify(this);
  FReport = aReport;
  if (!FReport) return;
  FReport->AddEventNotify(this);
  // While the view or the report is loading, only the link is made and the report's pipeline is
  // left alone.
  if (IsReadingOrLoading() || FReport->HasState(ppstTemplateLoading)) return;
  if (FReport->InState(TComponentStateItem::csReading) || FReport->InState(TComponentStateItem::csLoading)) return;
  // A pipeline the report already has is kept.
  if (!FReport->DataPipeline()) AssignReportPipeline();
}

void TdaDataView::SetMasterDataView(TdaDataView* aView) {
  if (aView == FMasterDataView) return;
  if (FMasterDataView) FMasterDataView->RemoveEventNotify(this);
  FMasterDataView = aView;
  if (FMasterDataView) FMasterDataView->AddEventNotify(this);
}

void TdaDataView::Notify(TppCommunicator* aSender, TppOperationType aOperation) {
  TppRelative::Notify(aSender, aOperation);
  if (aOperation != TppOperationType::opDestroyed || !aSender) return;
  // The sender unlinks both sides itself.
  if (aSender == static_cast<TppCommunicator*>(FReport)) FReport = nullptr;
  if (aSender == FMasterDataView) FMasterDataView = nullptr;
}

// Old templates name the report here; the link is made by SetReport instead.
void TdaDataView::DefineProperties(TFiler& aFiler) {
  TppRelative::DefineProperties(aFiler);
  // The identifier is read and dropped so that the reader reaches the next property; nothing is
  // written back.
  aFiler.DefineProperty("Report", [](TReader& aReader) { aReader.ReadIdent(); }, {}, false);
}
