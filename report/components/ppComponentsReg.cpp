/*
 * Registers the text components first, then the graphic components and finally the subreports.
 */
#include "report/components/ppComponentsReg.h"

#include "report/components/ppGraphicsReg.h"
#include "report/components/ppSubRpt.h"
#include "report/components/ppTextsReg.h"

void ppRegisterComponents() {
  ppRegisterTextComponents();
  ppRegisterGraphicComponents();
  ppRegisterSubReports();
}
