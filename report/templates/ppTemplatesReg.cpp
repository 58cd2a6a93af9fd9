/*
 * Makes the template classes known to the rest of the program: it registers the module template's
 * class, installs both factory functions and hands over the template class list.
 */
#include "report/templates/ppTemplatesReg.h"

#include "report/model/ppCustomReport.h"
#include "report/model/ppReportModule.h"
#include "report/templates/ppReportModuleTemplate.h"
#include "report/templates/ppReportTemplate.h"

void ppRegisterTemplates() {
  RegisterClass(TppReportModuleTemplate::ClassInfo());
  ppSetTemplateFactory(&ppCreateReportTemplate);
  ppSetModuleTemplateFactory(&ppCreateReportModuleTemplate);
  ppSetTemplateClasses({&TppTemplateDBSettings::ClassInfo(), &TppCustomTemplate::ClassInfo(), &TppTemplate::ClassInfo(),
                        &TppReportTemplate::ClassInfo()});
}
