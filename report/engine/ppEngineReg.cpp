/*
 * Connects the engine to the report model, which reaches it only through registered classes and
 * factories. One call makes the band classes known, installs the functions that build an engine or
 * an outline, and names the node creator classes for reports and groups. The factories hand each
 * new object to the caller, who owns it.
 */
#include "report/engine/ppEngineReg.h"

#include "report/engine/ppBands.h"
#include "report/engine/ppCustomBand.h"
#include "report/engine/ppEngine.h"
#include "report/engine/ppOutline.h"
#include "report/engine/ppOutlineGroupNodeCreator.h"
#include "report/engine/ppOutlineReportNodeCreator.h"
#include "report/model/ppSettings.h"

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
  ppSetOutlineFactory([](TppOutlineCreateNodeEvent aOnCreateNode) -> std::unique_ptr<IppReportOutline> {
    auto outline = std::make_unique<TppOutline>();
    // Set while the concrete type is still at hand, because the caller receives only the
    // interface.
    outline->OnCreateNode = std::move(aOnCreateNode);
    return outline;
  });
  ppRegisterNodeCreatorClass(TppNodeCreatorKind::nckReport, TppOutlineReportNodeCreator::ClassInfo());
  ppRegisterNodeCreatorClass(TppNodeCreatorKind::nckGroup, TppOutlineGroupNodeCreator::ClassInfo());
}
