#pragma once
#include "report/components/ppSubRpt.h"
#include "report/components/ppTextsReg.h"
#include "report/devices/ppFileDevice.h"
#include "report/model/ppCustomReport.h"
#include "report/templates/ppReportTemplate.h"
#include "script/raCodMod.h"

// What a scripted report needs registered while a test runs: templates, the
// text components and sub-reports, the code module (with the adapters) and
// the file devices.
struct TScriptedReportLibraries {
  TScriptedReportLibraries() {
    ppSetTemplateFactory(&ppCreateReportTemplate);
    ppRegisterTextComponents();
    ppRegisterSubReports();
    raRegisterCodeModule();
    ppRegisterFileDevices();
  }
  ~TScriptedReportLibraries() {
    ppUnregisterFileDevices();
    raUnRegisterCodeModule();
    ppUnRegisterSubReports();
    ppUnRegisterTextComponents();
  }
  TScriptedReportLibraries(const TScriptedReportLibraries&) = delete;
  TScriptedReportLibraries& operator=(const TScriptedReportLibraries&) = delete;
};
