/*
 * Describes to scripts the properties of the band classes. Each adapter names its parent adapter,
 * and its table holds just what its own class adds, such as the generation state in the custom
 * band's table or the record settings in the detail band's. An entry pairs a script name with a
 * getter and, where scripts may change the value, a setter. The tables are function-local statics:
 * built on the first call and then returned by reference for the rest of the program's run.
 */
#include "script/raBandRTTI.h"

#include "report/components/ppStrtch.h"
#include "report/data/ppDataPipeline.h"
#include "report/engine/ppDetailBandEngine.h"

// The second argument is the parent adapter and has to agree with the one given in
// DECLARE_ADAPTER. A footer band, for example, goes through the page band and the custom band to
// TraTppBandRTTI.
IMPLEMENT_ADAPTER(TraTppCustomBandRTTI, TraTppBandRTTI)
IMPLEMENT_ADAPTER(TraTppPageBandRTTI, TraTppCustomBandRTTI)
IMPLEMENT_ADAPTER(TraTppReportBandRTTI, TraTppCustomBandRTTI)
IMPLEMENT_ADAPTER(TraTppFooterBandRTTI, TraTppPageBandRTTI)
IMPLEMENT_ADAPTER(TraTppDetailBandRTTI, TraTppCustomBandRTTI)
IMPLEMENT_ADAPTER(TraTppColumnFooterBandRTTI, TraTppCustomBandRTTI)
IMPLEMENT_ADAPTER(TraTppGroupBandRTTI, TraTppCustomBandRTTI)
IMPLEMENT_ADAPTER(TraTppGroupHeaderBandRTTI, TraTppGroupBandRTTI)

namespace {

// A page band's height kind is fixed: described read-only, still written by the band adapter.
const TraAdapterTable& FixedPrintHeight() {
  // One table serves the page, footer and column footer adapters, so an entry added here shows up
  // in all three.
  static const TraAdapterTable table({raDescribedEnum("PrintHeight", "TppPrintHeightType", true)});
  return table;
}

}  // namespace

const TraAdapterTable& TraTppCustomBandRTTI::Table() {
  using C = TppCustomBand;
  // These entries have a getter and no setter: the values are the state of a running generation,
  // which scripts can look at but not set. Each name in the second list is also an entry of the
  // first, so renaming a property means changing both places.
  static const TraAdapterTable table(
      {
          raProp<C>("AllObjectsPrinted", &C::GetAllObjectsPrinted),
          raProp<C>("Count", &C::GetCount),
          raProp<C>("CurrentObject", &C::CurrentObject),
          raProp<C>("CurrentPosition", &C::GetCurrentPosition),
          raProp<C>("CumulativeCurrentPosition", &C::GetCumulativeCurrentPosition),
          raProp<C>("Generating", &C::GetGenerating),
          raProp<C>("GenerationComplete", &C::GetGenerationComplete),
          raProp<C>("MaxStretchable", &C::GetMaxStretchable),
          raProp<C>("OutOfSpace", &C::GetOutOfSpace),
          raProp<C>("OverFlow", &C::GetOverFlow),
          raProp<C>("PageBottom", &C::GetPageBottom),
          raProp<C>("PartialGeneration", &C::GetPartialGeneration),
          raProp<C>("PartialAdjustment", &C::GetPartialAdjustment),
          raProp<C>("PrintingSection", &C::GetPrintingSection),
          raProp<C>("PrintPositionBreak", &C::GetPrintPositionBreak),
          raProp<C>("SpaceUsed", &C::GetSpaceUsed),
          raProp<C>("StartingPosition", &C::GetStartingPosition),
      },
      {"Count", "OverFlow"});
  return table;
}

const TraAdapterTable& TraTppPageBandRTTI::Table() { return FixedPrintHeight(); }

const TraAdapterTable& TraTppReportBandRTTI::Table() {
  using C = TppReportBand;
  static const TraAdapterTable table({raProp<C>("NewPage", &C::NewPage, &C::SetNewPage)});
  return table;
}

// The footer adapter derives from the page band adapter and returns the very same table, not a
// second copy of it.
const TraAdapterTable& TraTppFooterBandRTTI::Table() { return FixedPrintHeight(); }

const TraAdapterTable& TraTppDetailBandRTTI::Table() {
  using C = TppDetailBand;
  // DataPipeline is read through OwnDataPipeline although it is written through SetDataPipeline.
  // BandsPerRecordCount has no setter, while the BandsPerRecord setting beside it has one.
  static const TraAdapterTable table(
      {
          raProp<C>("BandsPerRecord", &C::BandsPerRecord, &C::SetBandsPerRecord),
          raProp<C>("BandsPerRecordCount", &C::BandsPerRecordCount),
          raProp<C>("DataPipeline", &C::OwnDataPipeline, &C::SetDataPipeline),
          raProp<C>("PrintCount", &C::PrintCount, &C::SetPrintCount),
      },
      {"BandsPerRecordCount"});
  return table;
}

const TraAdapterTable& TraTppColumnFooterBandRTTI::Table() { return FixedPrintHeight(); }

const TraAdapterTable& TraTppGroupBandRTTI::Table() {
  using C = TppGroupBand;
  // Group is the one entry here with a setter; the description and both generation values can only
  // be read.
  static const TraAdapterTable table(
      {
          raProp<C>("Description", &C::Description),
          raProp<C>("Generation", &C::Generation),
          raProp<C>("Group", &C::GetGroup, &C::SetGroup),
          raProp<C>("SaveGeneration", &C::SaveGeneration),
      },
      {"Group"});
  return table;
}

const TraAdapterTable& TraTppGroupHeaderBandRTTI::Table() {
  using C = TppGroupHeaderBand;
  // AlreadyPageBreak has a getter alone, so scripts can test it but not set it.
  static const TraAdapterTable table({raProp<C>("AlreadyPageBreak", &C::AlreadyPageBreak)},
                                     {"AlreadyPageBreak"});
  return table;
}
