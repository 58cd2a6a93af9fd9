#pragma once
#include "report/data/ppDataReg.h"
#include "report/engine/ppEngineReg.h"
#include "report/model/ppModelReg.h"
#include "report/page/ppPageReg.h"
#include "report/templates/ppTemplatesReg.h"
#include "script/raScriptReg.h"

// The libraries that every test and benchmark takes for granted, registered as a program does at its start;
// the component palette and the devices each test registers itself, so that it sees only its own.
inline void RegisterRuntimeLibraries() {
  ppRegisterModel();
  ppRegisterData();
  ppRegisterPage();
  ppRegisterEngine();
  ppRegisterTemplates();
  ppRegisterScript();
}
