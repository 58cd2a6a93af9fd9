/*
 * Enters the reflection adapters of the scriptable classes into the script runtime and takes them
 * out again. Each group of adapters is a list built on first use and then kept, and registration,
 * removal and raAdapterFamily all read the same lists, so an adapter added to a list is covered by
 * all three. Report adapters go in first, then the bands, then the platform classes, with a few
 * plain classes and enumerated types registered between the groups. Removal walks the groups in
 * the opposite order.
 */
#include "script/raAdapters.h"

#include "platform/core/Streams.h"

#include "script/raBandRTTI.h"
#include "script/raComponentRTTI.h"
#include "script/raDataRTTI.h"
#include "script/raEnumTypes.h"
#include "script/raLayoutRTTI.h"
#include "script/raPageRTTI.h"
#include "script/raPlatformRTTI.h"
#include "script/raReportRTTI.h"
#include "script/raRichTextRTTI.h"
#include "script/raTemplateRTTI.h"

namespace {

// Braced initialisation evaluates the pack from left to right, so the vector keeps the order of
// the template arguments. The pointers refer to the adapters' shared instances; the list owns
// nothing.
template <class... A>
std::vector<const TraRTTI*> ListOf() {
  return {&A::Instance()...};
}

// In the order the units of the adapted classes register them.
const std::vector<const TraRTTI*>& ReportAdapters() {
  static const auto adapters =
      ListOf<TraTppCommunicatorRTTI, TraTppRelativeRTTI, TraTppCacheableRTTI, TraTppProducerRTTI,
             TraTppCustomReportRTTI, TraTppBandedReportRTTI, TraTppReportRTTI, TraTppCustomTemplateRTTI,
             TraTppTemplateRTTI, TraTppReportTemplateRTTI, TraTppTemplateDBSettingsRTTI, TraTppParameterListRTTI,
             TraTppAutoSearchFieldRTTI, TraTppDataPipelineRTTI, TraTppFieldRTTI, TraTppDBPipelineRTTI,
             TraTppPrintableRTTI, TraTppComponentRTTI, TraTppBandRTTI, TraTppGroupRTTI, TraTppStretchableRTTI,
             TraTppCustomRegionRTTI, TraTppCustomMemoRTTI, TraTppDBMemoRTTI, TraTppSubReportRTTI,
             TraTppTreeNodeRTTI, TraTppCustomTextRTTI, TraTppCustomImageRTTI, TraTppDBImageRTTI,
             TraTppCustomGraphicRTTI, TraTppLineRTTI, TraTppShapeRTTI, TraTppDBTextRTTI, TraTppDBCalcRTTI,
             TraTppVariableRTTI, TraTppSystemVariableRTTI, TraTppCustomRichTextRTTI, TraTppDBRichTextRTTI,
             TraTppDrawRichTextRTTI, TraTppBarCodeRTTI, TraTppDrawCommandRTTI, TraTppPageRTTI, TraTppDrawTextRTTI,
             TraTppPrinterSetupRTTI>();
  return adapters;
}

const std::vector<const TraRTTI*>& BandAdapters() {
  static const auto adapters =
      ListOf<TraTppCustomBandRTTI, TraTppPageBandRTTI, TraTppReportBandRTTI, TraTppFooterBandRTTI,
             TraTppDetailBandRTTI, TraTppColumnFooterBandRTTI, TraTppGroupBandRTTI, TraTppGroupHeaderBandRTTI>();
  return adapters;
}

const std::vector<const TraRTTI*>& PlatformAdapters() {
  static const auto adapters = ListOf<TraTBitmapRTTI, TraTFontRTTI, TraTGraphicRTTI, TraTListRTTI, TraTPictureRTTI,
                                      TraTStringsRTTI, TraTStringListRTTI, TraTCustomFormRTTI,
                                      TraTParaAttributesRTTI>();
  return adapters;
}

const std::vector<const TClassInfo*>& ScriptStreams() {
  static const std::vector<const TClassInfo*> streams{&TMemoryStream::ClassInfo(), &TStringStream::ClassInfo()};
  return streams;
}

void RegisterAll(const std::vector<const TraRTTI*>& adapters) {
  for (const TraRTTI* adapter : adapters) raRegisterAdapterClass(*adapter);
}

void UnregisterAll(const std::vector<const TraRTTI*>& adapters) {
  for (const TraRTTI* adapter : adapters) raUnregisterAdapterClass(*adapter);
}

}  // namespace

const std::vector<const TraRTTI*>& raAdapterFamily() {
  // Built once from copies of the pointers, in the group order that raRegisterAdapters uses; a
  // group added there has to be appended here too.
  static const auto family = [] {
    std::vector<const TraRTTI*> all = ReportAdapters();
    // The loop runs over pointers to the two lists, so the lists themselves are not copied before
    // their entries are appended.
    for (const auto* list : {&BandAdapters(), &PlatformAdapters()}) all.insert(all.end(), list->begin(), list->end());
    return all;
  }();
  return family;
}

void raRegisterAdapters() {
  RegisterAll(ReportAdapters());
  // The name is looked up first, so a class that is already registered is not registered a second
  // time.
  if (!GetClass(TppTreeNode::ClassInfo().ClassName())) RegisterClass(TppTreeNode::ClassInfo());
  // The base of the band adapters, TraTppBandRTTI, is in the report list, so it is registered
  // before the adapters that derive from it.
  RegisterAll(BandAdapters());
  raAddEnumType("TppColumnTraversalType", EnumInfoOf(TppColumnTraversalType{}));
  raAddEnumType("TDuplicates", EnumInfoOf(TDuplicates{}));
  // Scripts name the streams they make.
  for (const TClassInfo* stream : ScriptStreams())
    if (!GetClass(stream->ClassName())) RegisterClass(*stream);
  RegisterAll(PlatformAdapters());
}

// TDuplicates stays registered.
void raUnregisterAdapters() {
  // The groups leave in reverse, so the band adapters go before the report adapters they derive
  // from. Within one group the order stays that of registration.
  UnregisterAll(PlatformAdapters());
  for (const TClassInfo* stream : ScriptStreams()) UnRegisterClass(*stream);
  raRemoveEnumType("TppColumnTraversalType");
  UnregisterAll(BandAdapters());
  UnRegisterClass(TppTreeNode::ClassInfo());
  UnregisterAll(ReportAdapters());
}
