#pragma once
#include "report/model/ppBand.h"
#include "report/model/ppComponent.h"
#include "report/model/ppGroup.h"
#include "report/model/ppPrintable.h"
#include "script/raCommunicatorRTTI.h"

// The adapters of the layout bases: the printable, the component base that
// every printable component's adapter continues, bands and groups.
DECLARE_ADAPTER(TraTppPrintableRTTI, TraTppCacheableRTTI, TppPrintable)
DECLARE_ADAPTER(TraTppComponentRTTI, TraTppPrintableRTTI, TppComponent)
DECLARE_ADAPTER(TraTppBandRTTI, TraTppCacheableRTTI, TppBand)
DECLARE_ADAPTER(TraTppGroupRTTI, TraTppCacheableRTTI, TppGroup)
