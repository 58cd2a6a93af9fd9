#pragma once
#include "report/model/ppReportTemplateIntf.h"
#include "script/raAdapterTable.h"

// A template class the adapters below adapt, as the template unit names it.
template <const TClassInfo* TppTemplateClasses::*Member>
struct TraTemplateClass {
  static const TClassInfo& ClassInfo() { return *(ppGetTemplateClasses().*Member); }
};

// The adapters of report templates and their database settings, over the
// interfaces the templates implement. They continue with the object adapter:
// templates offer no Assign to scripts.
DECLARE_ADAPTER(TraTppCustomTemplateRTTI, TraTObjectRTTI, TraTemplateClass<&TppTemplateClasses::CustomTemplate>)
DECLARE_ADAPTER(TraTppTemplateRTTI, TraTppCustomTemplateRTTI, TraTemplateClass<&TppTemplateClasses::Template>)
DECLARE_ADAPTER(TraTppReportTemplateRTTI, TraTppTemplateRTTI, TraTemplateClass<&TppTemplateClasses::ReportTemplate>)
DECLARE_ADAPTER(TraTppTemplateDBSettingsRTTI, TraTObjectRTTI, TraTemplateClass<&TppTemplateClasses::DBSettings>)
