#pragma once
#include "report/engine/ppBands.h"
#include "script/raPrintableRTTI.h"

// The adapters of the band classes the engine generates: generation state,
// the detail band's records and the group bands' group.
DECLARE_ADAPTER(TraTppCustomBandRTTI, TraTppBandRTTI, TppCustomBand)
DECLARE_ADAPTER(TraTppPageBandRTTI, TraTppCustomBandRTTI, TppPageBand)
DECLARE_ADAPTER(TraTppReportBandRTTI, TraTppCustomBandRTTI, TppReportBand)
DECLARE_ADAPTER(TraTppFooterBandRTTI, TraTppPageBandRTTI, TppFooterBand)
DECLARE_ADAPTER(TraTppDetailBandRTTI, TraTppCustomBandRTTI, TppDetailBand)
DECLARE_ADAPTER(TraTppColumnFooterBandRTTI, TraTppCustomBandRTTI, TppColumnFooterBand)
DECLARE_ADAPTER(TraTppGroupBandRTTI, TraTppCustomBandRTTI, TppGroupBand)
DECLARE_ADAPTER(TraTppGroupHeaderBandRTTI, TraTppGroupBandRTTI, TppGroupHeaderBand)
