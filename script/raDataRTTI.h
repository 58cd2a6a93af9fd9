#pragma once
#include "report/data/ppASField.h"
#include "report/data/ppDBPipe.h"
#include "report/data/ppDataPipeline.h"
#include "report/data/ppField.h"
#include "report/data/ppParameter.h"
#include "script/raCommunicatorRTTI.h"

// The adapters of the data side: pipelines (FieldValues is their default
// indexed property), fields, the database pipeline, report parameters
// (Values) and search fields.
DECLARE_ADAPTER(TraTppDataPipelineRTTI, TraTppRelativeRTTI, TppDataPipeline)
DECLARE_ADAPTER(TraTppFieldRTTI, TraTppRelativeRTTI, TppField)
DECLARE_ADAPTER(TraTppDBPipelineRTTI, TraTppDataPipelineRTTI, TppDBPipeline)
DECLARE_ADAPTER(TraTppParameterListRTTI, TraTppRelativeRTTI, TppParameterList)
DECLARE_ADAPTER(TraTppAutoSearchFieldRTTI, TraTppRelativeRTTI, TppAutoSearchField)
