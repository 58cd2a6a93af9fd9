/*
 * Moves a whole layout from one report into another and keeps reports, bands, groups and
 * components bound to their data pipelines. The transfer copies settings first, empties the
 * target, then hands over bands, groups and modules themselves rather than copies, so the source
 * is left without them. The remaining functions walk a report's bands, and where needed its
 * groups, to resolve stored pipeline names, swap one pipeline for another, rename fields or gather
 * the pipelines in use. They keep no state of their own; everything is read from and written to
 * the report passed in.
 */
#include "report/model/ppCustomReportBinding.h"

#include <algorithm>

#include "report/data/ppCustomDataPipeline.h"
#include "report/model/ppComponent.h"
#include "report/model/ppCustomReport.h"
#include "report/model/ppGroup.h"

namespace {

// Puts the designer back and resets the report when the transfer ends.
class TDesignerDetach {
public:
  explicit TDesignerDetach(TppCustomReport& aReport) : FReport(aReport), FDesigner(aReport.ReportDesigner()) {
    // Without a designer there is nothing to detach or put back, but the destructor still resets
    // the report.
    if (FDesigner) FReport.SetReportDesigner(nullptr);
  }
  ~TDesignerDetach() {
    if (FDesigner) FReport.SetReportDesigner(FDesigner);
    FReport.Reset();
  }
  // A copy would run the destructor twice, attaching the designer and resetting the report before
  // the transfer is over.
  TDesignerDetach(const TDesignerDetach&) = delete;
  TDesignerDetach& operator=(const TDesignerDetach&) = delete;

private:
  TppCustomReport& FReport;
  TppReportDesigner* FDesigner;
};

void CopySettings(TppCustomReport& aReport, TppCustomReport& aSource) {
  aReport.SetColumns(aSource.Columns());
  aReport.SetColumnPositions(aSource.GetColumnPositions());
  // The width in its own unit, so that no conversion rounds it.
  aReport.SetUnits(TppUnitType::utMMThousandths);
  // A float holds whole numbers exactly up to 16,777,216, so a width such as 50,800 arrives
  // unchanged.
  aReport.SetColumnWidth(static_cast<float>(aSource.mmColumnWidth()));
  aReport.SetDataPipeline(aSource.DataPipeline());
  aReport.AutoStop = aSource.AutoStop;
  aReport.SetModified(aSource.Modified());
  aReport.SetNoDataBehaviors(aSource.NoDataBehaviors());
  aReport.SetPageLimit(aSource.PageLimit());
  aReport.SetPassSetting(aSource.PassSetting());
  aReport.SaveAsTemplate = aSource.SaveAsTemplate;
  // Must follow the width: set earlier, the source's unit would be applied to a number given in
  // thousandths.
  aReport.SetUnits(aSource.Units());
  // The target assigns into its own template object, so the source keeps its own; a source without
  // one leaves the target's as it was.
  if (aSource.GetTemplate()) aReport.SetTemplate(aSource.GetTemplate());
  aReport.OnEndColumn = aSource.OnEndColumn;
  aReport.OnEndFirstPass = aSource.OnEndFirstPass;
  aReport.OnEndPage = aSource.OnEndPage;
  aReport.OnEndSecondPass = aSource.OnEndSecondPass;
  aReport.OnNoData = aSource.OnNoData;
  aReport.OnStartColumn = aSource.OnStartColumn;
  aReport.OnStartFirstPass = aSource.OnStartFirstPass;
  aReport.OnStartPage = aSource.OnStartPage;
  aReport.OnStartSecondPass = aSource.OnStartSecondPass;
}

bool IsModuleOf(const TppCustomReport& aReport, const TppCommunicator* aModule) {
  for (int i = 0; i < aReport.ModuleCount(); ++i)
    if (aReport.Modules(i) == aModule) return true;
  return false;
}

}  // namespace

void ppTransferReportLayout(TppCustomReport& aReport, TppCustomReport& aSource) {
  aReport.Transfer(&aSource);
  // Lives until the function returns or throws, so the designer comes back only after bands,
  // groups and modules have moved.
  TDesignerDetach detach(aReport);
  CopySettings(aReport, aSource);
  // The target is emptied before anything arrives; done later, this would free the bands and
  // modules just taken over.
  aReport.FreeBandsAndGroups();
  aReport.FreeModules();
  // Group bands travel with their groups.
  for (int i = aSource.BandCount() - 1; i >= 0; --i) {
    // Counting down keeps the remaining indexes valid as bands leave the source: once band 2 of 0
    // to 2 is gone, 0 and 1 are still in place.
    TppBand* band = aSource.Bands(i);
    if (band->GetGroup()) {
      aSource.RemoveBand(band);
      continue;
    }
    band->SetReport(&aReport);
    // The source report goes away: child reports answer to this one from now on.
    for (int c = 0; c < band->ObjectCount(); ++c)
      if (TppCustomReport* child = band->Objects(c)->GetChildReport()) child->SetParentReport(&aReport);
  }
  while (aSource.GroupCount() > 0) aSource.Groups(0)->SetReport(&aReport);
  for (int i = aSource.ModuleCount() - 1; i >= 0; --i) {
    TppCommunicator* module = aSource.Modules(i);
    aSource.RemoveModule(module);
    if (module->Owner() != aReport.Owner()) module->ChangeOwner(aReport.Owner());
    // A report module attaches itself as a child; any other is added here.
    module->SetParentComponent(&aReport);
    // Looked up after the attachment, so a module that has already listed itself is not added
    // twice.
    if (!IsModuleOf(aReport, module)) aReport.AddModule(module);
  }
}

void ppResolveReportPipelines(TppCustomReport& aReport) {
  TppDataPipelineList list(&aReport);
  for (TppDataPipeline* pipeline : list.Pipelines()) pipeline->ResolveMasterDataPipeline(list);
  // A pipeline already bound wins; the stored name is used only when there is none.
  if (!aReport.DataPipeline() && !aReport.DataPipelineName().empty())
    aReport.SetDataPipeline(list.GetDataPipelineForName(aReport.DataPipelineName()));
  for (int i = 0; i < aReport.BandCount(); ++i) aReport.Bands(i)->ResolveDataPipelines(list);
  for (int i = 0; i < aReport.GroupCount(); ++i) aReport.Groups(i)->ResolveDataPipeline(list);
}

TppDataPipeline* ppBandOwnDataPipeline(const TppBand& aBand) { return aBand.OwnDataPipeline(); }

void ppSetBandOwnDataPipeline(TppBand& aBand, TppDataPipeline* aPipeline) { aBand.SetOwnDataPipeline(aPipeline); }

void ppReassignDataPipeline(TppCustomReport& aReport, TppDataPipeline* aNew, TppDataPipeline* aOld) {
  for (int b = 0; b < aReport.BandCount(); ++b) {
    TppBand& band = *aReport.Bands(b);
    // Components of a detail band with its own pipeline follow that one, so a change of the
    // report's pipeline passes them by.
    if (band.GetBandTypeCode() == ppbtDetail && ppBandOwnDataPipeline(band)) continue;
    for (int i = 0; i < band.ObjectCount(); ++i) {
      TppComponent& component = *band.Objects(i);
      if (!component.IsDataAware() || !component.ParentDataPipeline()) continue;
      if (component.DataPipeline()) {
        // A component bound to some other pipeline keeps it. With a null aNew, those bound to aOld
        // are unbound and the unbound stay so.
        if (component.DataPipeline() == aOld) component.SetDataPipeline(aNew);
      } else if (aNew &&
                 (component.GetDataField().empty() || aNew->IndexOfFieldName(component.GetDataField()) >= 0)) {
        // An unbound component joins only if it names no field or the new pipeline has that field:
        // one showing "City" stays unbound when aNew lacks "City".
        component.SetDataPipeline(aNew);
      }
    }
  }
}

// Matches by user name, not by pointer, so a different pipeline object can take the place of the
// one carrying that name.
void ppRebindDataPipelines(TppCustomReport& aReport, TppDataPipeline* aPipeline, const std::string& aName) {
  if (aReport.DataPipeline() && aReport.DataPipeline()->GetUserName() == aName) aReport.SetDataPipeline(aPipeline);
  for (int b = 0; b < aReport.BandCount(); ++b) aReport.Bands(b)->RebindDataPipelines(aPipeline, aName);
  for (int i = 0; i < aReport.GroupCount(); ++i) aReport.Groups(i)->RebindDataPipeline(aPipeline, aName);
}

void ppRenameDataField(TppCustomReport& aReport, TppDataPipeline* aPipeline, const std::string& aOldName,
                       const std::string& aNewName) {
  for (int b = 0; b < aReport.BandCount(); ++b) aReport.Bands(b)->RenameDataField(aPipeline, aOldName, aNewName);
}

void ppGetReportDataPipelines(const TppCustomReport& aReport, std::vector<TppDataPipeline*>& aList) {
  // Skips null and whatever the list already holds, the caller's entries included: a pipeline
  // shared by report and detail band is added once.
  const auto add = [&aList](TppDataPipeline* aPipeline) {
    if (aPipeline && std::find(aList.begin(), aList.end(), aPipeline) == aList.end()) aList.push_back(aPipeline);
  };
  add(aReport.DataPipeline());
  if (TppBand* detail = aReport.GetBand(ppbtDetail)) add(ppBandOwnDataPipeline(*detail));
  for (int b = 0; b < aReport.BandCount(); ++b) {
    const TppBand& band = *aReport.Bands(b);
    for (int i = 0; i < band.ObjectCount(); ++i) band.Objects(i)->GetDataPipelines(aList);
  }
}
