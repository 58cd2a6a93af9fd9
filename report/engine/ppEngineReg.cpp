#include "report/engine/ppEngineReg.h"

#include "report/engine/ppBands.h"
#include "report/engine/ppCustomBand.h"
#include "report/engine/ppEngine.h"

void ppRegisterEngine() {
  for (const TClassInfo* cls :
       {&TppHeaderBand::ClassInfo(), &TppFooterBand::ClassInfo(), &TppTitleBand::ClassInfo(),
        &TppSummaryBand::ClassInfo(), &TppColumnHeaderBand::ClassInfo(), &TppColumnFooterBand::ClassInfo(),
        &TppDetailBand::ClassInfo(), &TppPageStyle::ClassInfo(), &TppGroupHeaderBand::ClassInfo(),
        &TppGroupFooterBand::ClassInfo()})
    RegisterClass(*cls);
  ppSetEngineFactory([](TppCustomReport* aReport) -> std::unique_ptr<TppCustomEngine> {
    return std::make_unique<TppEngine>(aReport);
  });
}
