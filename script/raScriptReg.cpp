#include "script/raScriptReg.h"

#include "report/model/ppSettings.h"
#include "script/raCodMod.h"
#include "script/raCommunicatorRTTI.h"
#include "script/raEnumTypes.h"

void ppRegisterScript() {
  raRegisterAdapterClass(TraTppCommunicatorRTTI::Instance());
  raRegisterAdapterClass(TraTppRelativeRTTI::Instance());
  raAddEnumType("TppZoomSettingType", EnumInfoOf(TppZoomSettingType{}));
  raAddEnumType("TWindowState", EnumInfoOf(TWindowState{}));
  raRegisterCodeModule();
}
