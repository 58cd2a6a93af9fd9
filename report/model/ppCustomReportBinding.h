#pragma once
#include <string>
#include <vector>

class TppCustomReport;

// Moves the whole layout of aSource into aReport: the producer settings, the
// column layout, the main pipeline, the report's settings and events, then the
// bands, groups and modules (aReport's own are freed first). The template
// loader swaps a freshly read report into the live one with it. The designer
// is detached meanwhile and the report reset at the end, also after a failure.
void ppTransferReportLayout(TppCustomReport& aReport, TppCustomReport& aSource);

// Binds by name what a load or a transfer left unbound: the master pipelines
// of the reachable pipelines, the report's own pipeline (from its stored
// pipeline name) and the pipelines of the bands' components.
void ppResolveReportPipelines(TppCustomReport& aReport);

class TppBand;
class TppDataPipeline;

// The pipeline a band keeps of its own (a detail band's published
// DataPipeline), or nullptr.
TppDataPipeline* ppBandOwnDataPipeline(const TppBand& aBand);
void ppSetBandOwnDataPipeline(TppBand& aBand, TppDataPipeline* aPipeline);

// Moves the data-aware components that follow their band's pipeline from the
// report's old main pipeline to the new one; a detail band with a pipeline of
// its own keeps its components. A component without pipeline takes the new
// one when it names no field or a field the new pipeline has.
void ppReassignDataPipeline(TppCustomReport& aReport, TppDataPipeline* aNew, TppDataPipeline* aOld);
// The report's pipeline when it has the user name aName, then every band's components.
void ppRebindDataPipelines(TppCustomReport& aReport, TppDataPipeline* aPipeline, const std::string& aName);
void ppRenameDataField(TppCustomReport& aReport, TppDataPipeline* aPipeline, const std::string& aOldName,
                       const std::string& aNewName);
// The report's pipeline, the detail band's own, then those of every component; no duplicates.
void ppGetReportDataPipelines(const TppCustomReport& aReport, std::vector<TppDataPipeline*>& aList);
