/*
 * Holds one process-wide copy of the registered template classes; the getter takes a missing
 * Template as nothing registered yet.
 */
#include "report/model/ppReportTemplateIntf.h"

#include <stdexcept>

namespace {

TppTemplateClasses TemplateClasses;

}  // namespace

const TppTemplateClasses& ppGetTemplateClasses() {
  if (!TemplateClasses.Template) throw std::logic_error("the template classes are registered before their users");
  return TemplateClasses;
}

void ppSetTemplateClasses(const TppTemplateClasses& aClasses) { TemplateClasses = aClasses; }
