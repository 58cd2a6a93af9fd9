#pragma once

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
