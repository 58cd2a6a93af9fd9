#pragma once
#include "report/model/ppCustomReport.h"
#include "report/model/ppProducer.h"
#include "report/model/ppReport.h"
#include "script/raCommunicatorRTTI.h"

// The adapters of the producer and the three report classes: printing
// state, the engine's page counters, bands and groups by index, search
// fields and parameters, and their events.
DECLARE_ADAPTER(TraTppProducerRTTI, TraTppRelativeRTTI, TppProducer)
DECLARE_ADAPTER(TraTppCustomReportRTTI, TraTppProducerRTTI, TppCustomReport)
DECLARE_ADAPTER(TraTppBandedReportRTTI, TraTppCustomReportRTTI, TppBandedReport)
DECLARE_ADAPTER(TraTppReportRTTI, TraTppBandedReportRTTI, TppReport)
