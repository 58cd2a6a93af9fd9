#pragma once
#include "report/templates/ppReportTemplate.h"
#include "report/templates/ppTemplate.h"
#include "script/raAdapterTable.h"

// The adapters of report templates and their database settings. They
// continue with the object adapter: templates offer no Assign to scripts.
DECLARE_ADAPTER(TraTppCustomTemplateRTTI, TraTObjectRTTI, TppCustomTemplate)
DECLARE_ADAPTER(TraTppTemplateRTTI, TraTppCustomTemplateRTTI, TppTemplate)
DECLARE_ADAPTER(TraTppReportTemplateRTTI, TraTppTemplateRTTI, TppReportTemplate)
DECLARE_ADAPTER(TraTppTemplateDBSettingsRTTI, TraTObjectRTTI, TppTemplateDBSettings)
