/*
 * Registers the component classes, the code module and the devices when constructed, and
 * unregisters them in exactly the reverse order when destroyed, so what was registered last goes
 * first and the object's lifetime bounds their use.
 */
#include "app/RuntimeRegistration.h"

#include "export/ExtraDevice.h"
#include "report/components/ppGraphicsReg.h"
#include "report/components/ppTextsReg.h"
#include "report/devices/ppFileDevice.h"
#include "report/engine/ppSubRpt.h"
#include "script/raCodMod.h"

TRuntimeRegistration::TRuntimeRegistration() {
  ppRegisterTextComponents();
  ppRegisterGraphicComponents();
  ppRegisterSubReports();
  raRegisterCodeModule();
  ppRegisterFileDevices();
  ppRegisterExportDevices();
}

TRuntimeRegistration::~TRuntimeRegistration() {
  ppUnregisterExportDevices();
  ppUnregisterFileDevices();
  raUnRegisterCodeModule();
  ppUnRegisterSubReports();
  ppUnRegisterGraphicComponents();
  ppUnRegisterTextComponents();
}
