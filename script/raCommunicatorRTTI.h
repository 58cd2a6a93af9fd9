#pragma once
#include "report/model/ppCache.h"
#include "report/model/ppRelative.h"
#include "script/raAdapterTable.h"

// The adapters of the report object bases: the communicator's UserName, the
// relative's place in the object tree and the cacheable's page-cache state.
DECLARE_ADAPTER(TraTppCommunicatorRTTI, TraTComponentRTTI, TppCommunicator)
DECLARE_ADAPTER(TraTppRelativeRTTI, TraTppCommunicatorRTTI, TppRelative)
DECLARE_ADAPTER(TraTppCacheableRTTI, TraTppRelativeRTTI, TppCacheable)
