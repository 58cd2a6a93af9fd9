/*
 * Runs the ten registration functions one after another, from the model and data up to scripting,
 * so a new library's call belongs after those of the libraries it builds on.
 */
#include "report/ppRegisterAll.h"

#include "export/ExtraDevice.h"
#include "report/components/ppComponentsReg.h"
#include "report/data/ppDataReg.h"
#include "report/devices/pdf/ppPDFDevice.h"
#include "report/devices/ppFileDevice.h"
#include "report/engine/ppEngineReg.h"
#include "report/model/ppModelReg.h"
#include "report/page/ppPageReg.h"
#include "report/templates/ppTemplatesReg.h"
#include "script/raScriptReg.h"

void ppRegisterAll() {
  ppRegisterModel();
  ppRegisterData();
  ppRegisterPage();
  ppRegisterEngine();
  ppRegisterFileDevices();
  ppRegisterPDFDevice();
  ppRegisterComponents();
  ppRegisterTemplates();
  ppRegisterExportDevices();
  ppRegisterScript();
}
