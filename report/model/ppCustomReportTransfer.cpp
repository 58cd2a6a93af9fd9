/*
 * Fills a live report with the contents of another by moving bands, groups and modules instead of
 * cloning them, so the source ends up without them. Settings and event handlers are copied first,
 * then the receiver's old contents are freed, then the objects change hands. A guard object spans
 * these steps and restores the receiver's designer. Binding pipelines by name is a separate call,
 * meant for references that are still empty once the objects are in place.
 */
#include "report/model/ppCustomReportTransfer.h"

#include "report/data/ppCustomDataPipeline.h"
#include "report/model/ppCustomReport.h"
#include "report/model/ppGroup.h"

namespace {

// Puts the designer back and resets the report when the transfer ends.
class TDesignerDetach {
public:
  explicit TDesignerDetach(TppCustomReport& aReport) : FReport(aReport), FDesigner(aReport.ReportDesigner()) {
    if (FDesigner) FReport.SetReportDesigner(nullptr);
  }
  // The designer is attached again before the reset, so it is present when Reset runs.
  ~TDesignerDetach() {
    if (FDesigner) FReport.SetReportDesigner(FDesigner);
    FReport.Reset();
  }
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
  // The number is in thousandths of a millimetre and must be set while those units are active:
  // 50800 means 2 inches here, but would be read as 50800 inches in a report measured in inches.
  aReport.SetColumnWidth(static_cast<float>(aSource.mmColumnWidth()));
  aReport.SetDataPipeline(aSource.DataPipeline());
  aReport.AutoStop = aSource.AutoStop;
  aReport.SetModified(aSource.Modified());
  aReport.SetNoDataBehaviors(aSource.NoDataBehaviors());
  aReport.SetPageLimit(aSource.PageLimit());
  aReport.SetPassSetting(aSource.PassSetting());
  aReport.SaveAsTemplate = aSource.SaveAsTemplate;
  // The source's units come back only after the raw width has been stored.
  aReport.SetUnits(aSource.Units());
  // A source without a template leaves the receiver's own in place.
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
  TDesignerDetach detach(aReport);
  CopySettings(aReport, aSource);
  // The old contents must go before the new ones arrive, or the moved bands and groups would be
  // freed with them.
  aReport.FreeBandsAndGroups();
  aReport.FreeModules();
  // Group bands travel with their groups.
  for (int i = aSource.BandCount() - 1; i >= 0; --i) {
    // Counting down keeps the remaining indexes valid while bands leave the source.
    TppBand* band = aSource.Bands(i);
    if (band->GetGroup())
      aSource.RemoveBand(band);
    else
      band->SetReport(&aReport);
  }
  while (aSource.GroupCount() > 0) aSource.Groups(0)->SetReport(&aReport);
  for (int i = aSource.ModuleCount() - 1; i >= 0; --i) {
    TppCommunicator* module = aSource.Modules(i);
    aSource.RemoveModule(module);
    // An owner frees its components, so a module left with the source's owner would go down with
    // it.
    if (module->Owner() != aReport.Owner()) module->ChangeOwner(aReport.Owner());
    // A report module attaches itself as a child; any other is added here.
    module->SetParentComponent(&aReport);
    if (!IsModuleOf(aReport, module)) aReport.AddModule(module);
  }
}

void ppResolveReportPipelines(TppCustomReport& aReport) {
  TppDataPipelineList list(&aReport);
  // One list serves all the lookups below. A pipeline the report already has is kept; its stored
  // name counts only when none is set.
  for (TppDataPipeline* pipeline : list.Pipelines()) pipeline->ResolveMasterDataPipeline(list);
  if (!aReport.DataPipeline() && !aReport.DataPipelineName().empty())
    aReport.SetDataPipeline(list.GetDataPipelineForName(aReport.DataPipelineName()));
  for (int i = 0; i < aReport.BandCount(); ++i) aReport.Bands(i)->ResolveDataPipelines(list);
}
