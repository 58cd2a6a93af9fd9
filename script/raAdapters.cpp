#include "script/raAdapters.h"

#include "script/raBandRTTI.h"
#include "script/raComponentRTTI.h"
#include "script/raDataRTTI.h"
#include "script/raLayoutRTTI.h"
#include "script/raPageRTTI.h"
#include "script/raPlatformRTTI.h"
#include "script/raPrintableRTTI.h"
#include "script/raReportRTTI.h"
#include "script/raTemplateRTTI.h"

namespace {

// In the order the units of the adapted classes register them.
const std::vector<const TraRTTI*>& Adapters() {
  static const std::vector<const TraRTTI*> adapters = {
      &TraTppCommunicatorRTTI::Instance(), &TraTppRelativeRTTI::Instance(),
      &TraTppCacheableRTTI::Instance(),    &TraTppProducerRTTI::Instance(),
      &TraTppCustomReportRTTI::Instance(), &TraTppBandedReportRTTI::Instance(),
      &TraTppReportRTTI::Instance(),       &TraTppParameterListRTTI::Instance(),
      &TraTppAutoSearchFieldRTTI::Instance(), &TraTppDataPipelineRTTI::Instance(),
      &TraTppFieldRTTI::Instance(),        &TraTppDBPipelineRTTI::Instance(),
      &TraTppPrintableRTTI::Instance(),    &TraTppComponentRTTI::Instance(),
      &TraTppBandRTTI::Instance(),         &TraTppGroupRTTI::Instance(),
      &TraTppCustomTextRTTI::Instance(),   &TraTppCustomImageRTTI::Instance(),
      &TraTppDBImageRTTI::Instance(),      &TraTppCustomGraphicRTTI::Instance(),
      &TraTppLineRTTI::Instance(),         &TraTppShapeRTTI::Instance(),
      &TraTppDBTextRTTI::Instance(),       &TraTppDBCalcRTTI::Instance(),
      &TraTppVariableRTTI::Instance(),     &TraTppSystemVariableRTTI::Instance(),
      &TraTppBarCodeRTTI::Instance(),      &TraTppCustomTemplateRTTI::Instance(),
      &TraTppTemplateRTTI::Instance(),     &TraTppReportTemplateRTTI::Instance(),
      &TraTppTemplateDBSettingsRTTI::Instance(), &TraTppStretchableRTTI::Instance(),
      &TraTppCustomRegionRTTI::Instance(), &TraTppCustomMemoRTTI::Instance(),
      &TraTppDBMemoRTTI::Instance(),       &TraTppSubReportRTTI::Instance(),
      &TraTppTreeNodeRTTI::Instance(),     &TraTppDrawCommandRTTI::Instance(),
      &TraTppPageRTTI::Instance(),         &TraTppDrawTextRTTI::Instance(),
      &TraTppPrinterSetupRTTI::Instance(),
  };
  return adapters;
}

}  // namespace

void raRegisterAdapters() {
  for (const TraRTTI* adapter : Adapters()) raRegisterAdapterClass(*adapter);
  raRegisterBandAdapters();
  if (!GetClass(TppTreeNode::ClassInfo().ClassName())) RegisterClass(TppTreeNode::ClassInfo());
  raRegisterPlatformAdapters();
}

void raUnregisterAdapters() {
  raUnregisterPlatformAdapters();
  UnRegisterClass(TppTreeNode::ClassInfo());
  raUnregisterBandAdapters();
  for (const TraRTTI* adapter : Adapters()) raUnregisterAdapterClass(*adapter);
}
