/*
 * Adds two enumerated types under their script names, then has the code module registered.
 */
#include "script/raScriptReg.h"

#include "report/model/ppSettings.h"
#include "script/raCodMod.h"
#include "script/raEnumTypes.h"

void ppRegisterScript() {
  raAddEnumType("TppZoomSettingType", EnumInfoOf(TppZoomSettingType{}));
  raAddEnumType("TWindowState", EnumInfoOf(TWindowState{}));
  raRegisterCodeModule();
}
