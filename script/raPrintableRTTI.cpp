/*
 * Builds the member tables for printables, components, bands and groups, so that scripts can read
 * and set layout properties and reach events by name. Each Table() builds its static table once,
 * on the first call, and returns it by reference from then on. Getters and setters are member
 * pointers, or lambdas where the value is a public field or needs a check. A member without a
 * setter can be read but not written through its table; for Parent and Position, writing is left
 * to the relative adapter. Event members carry just a name and an event id.
 */
#include "script/raPrintableRTTI.h"

#include "report/model/ppCustomReport.h"
#include "report/data/ppDataPipeline.h"
#include "report/model/ppFonts.h"

// A component continues with the printable adapter, but bands and groups go straight to the
// cacheable one. Nothing in the printable table reaches them, which is why the band table has to
// list Caption, Height and Visible itself. A member added to the printable table is therefore not
// offered by bands or groups.
IMPLEMENT_ADAPTER(TraTppPrintableRTTI, TraTppCacheableRTTI)
IMPLEMENT_ADAPTER(TraTppComponentRTTI, TraTppPrintableRTTI)
IMPLEMENT_ADAPTER(TraTppBandRTTI, TraTppCacheableRTTI)
IMPLEMENT_ADAPTER(TraTppGroupRTTI, TraTppCacheableRTTI)

namespace {

using D = TraDataType;
using E = TppEventID;
using A = TppAnchorType;

// A Boolean that is true when the anchors are exactly `anchors`; any write
// sets them so, whatever value is written.
TraAdapterMember AnchorMember(std::string name, TppAnchors anchors) {
  // Equality is tested on the whole set, not on one side: with left and top anchored,
  // AnchorLeftTop reads True while AnchorLeft and AnchorTop both read False. The set is captured
  // by value, because the member lives on in a static table.
  return raProp<TppComponent>(
      std::move(name), [anchors](TppComponent* c) { return c->GetAnchors() == anchors; },
      [anchors](TppComponent* c, bool) { c->SetAnchors(anchors); });
}

// Band lists take their index as a 16-bit number.
int Index16(int32_t index) { return static_cast<int16_t>(index); }

}  // namespace

// Position and size come in three forms. Left, Top, Width and Height can be written, and so can
// their sp forms, while the mm forms have a getter only. A script that moves or resizes an object
// has to go through one of the first two.
const TraAdapterTable& TraTppPrintableRTTI::Table() {
  using C = TppPrintable;
  // DrawComponent, GenerationComplete, LookupPipeline, OutOfSpace, OverFlow and ZOrder are public
  // fields, so lambdas read them, and no setter lets a script change them. Font is a class
  // property: its class is given along with it, and the lambda fixes the getter's return type to a
  // TFont pointer. Unlike the three tables below, this one is built without a name list.
  static const TraAdapterTable table({
      raProp<C>("Alignment", &C::GetAlignment, &C::SetAlignment),
      raProp<C>("AutoSize", &C::GetAutoSize, &C::SetAutoSize),
      raProp<C>("Caption", &C::GetCaption, &C::SetCaption),
      raProp<C>("DataField", &C::GetDataField, &C::SetDataField),
      raProp<C>("DataPipeline", &C::GetDataPipeline, &C::SetDataPipeline),
      raProp<C>("DefaultPropHint", &C::GetDefaultPropHint),
      raProp<C>("DefaultPropName", &C::DefaultPropName),
      raOrdinal<C>("DefaultPropEditType", "TppPropEditType", &C::DefaultPropEditType),
      raProp<C>("Description", &C::GetDescription),
      raProp<C>("DrawComponent", [](C* p) { return p->DrawComponent; }),
      raClassProp<C>("Font", TFont::ClassInfo(), [](C* p) -> TFont* { return p->GetFont(); },
                     [](C* p, TFont* f) { p->SetFont(f); }),
      raProp<C>("GenerationComplete", [](C* p) { return p->GenerationComplete; }),
      raProp<C>("Height", &C::GetHeight, &C::SetHeight),
      raProp<C>("Left", &C::GetLeft, &C::SetLeft),
      raProp<C>("LookupPipeline", [](C* p) { return p->LookupPipeline; }),
      raProp<C>("mmLeft", &C::mmLeft),
      raProp<C>("mmHeight", &C::mmHeight),
      raProp<C>("mmTop", &C::mmTop),
      raProp<C>("mmWidth", &C::mmWidth),
      raProp<C>("OutOfSpace", [](C* p) { return p->OutOfSpace; }),
      raProp<C>("OverFlow", [](C* p) { return p->OverFlow; }),
      raProp<C>("ParentHeight", &C::GetParentHeight, &C::SetParentHeight),
      raProp<C>("ParentWidth", &C::GetParentWidth, &C::SetParentWidth),
      raProp<C>("ReprintOnOverFlow", &C::GetReprintOnOverFlow, &C::SetReprintOnOverFlow),
      raProp<C>("ResetOnCompute", &C::ResetOnCompute),
      raProp<C>("ShiftWithParent", &C::GetShiftWithParent, &C::SetShiftWithParent),
      raProp<C>("SpaceUsed", &C::SpaceUsed),
      raProp<C>("spLeft", &C::GetspLeft, &C::SetspLeft),
      raProp<C>("spHeight", &C::GetspHeight, &C::SetspHeight),
      raProp<C>("spTop", &C::GetspTop, &C::SetspTop),
      raProp<C>("spWidth", &C::GetspWidth, &C::SetspWidth),
      raProp<C>("StretchWithParent", &C::GetStretchWithParent, &C::SetStretchWithParent),
      raProp<C>("Text", &C::GetText, &C::SetText),
      raProp<C>("Top", &C::GetTop, &C::SetTop),
      raProp<C>("Units", &C::Units, &C::SetUnits),
      raProp<C>("Visible", &C::GetVisible, &C::SetVisible),
      raProp<C>("Width", &C::GetWidth, &C::SetWidth),
      raProp<C>("WordWrap", &C::GetWordWrap, &C::SetWordWrap),
      raProp<C>("ZOrder", [](C* p) { return p->ZOrder; }),
      raEvent("OnPrint", E::evOnPrint),
      raEvent("OnDrawCommandCreate", E::evOnDrawCommandCreate),
      raEvent("OnDrawCommandClick", E::evOnDrawCommandClick),
  });
  return table;
}

// The nine anchor members are views of one set and not independent switches: a write to one
// replaces what another has set. Writing AnchorLeft and then AnchorTop leaves top alone; to anchor
// both, a script writes AnchorLeftTop. For a set that has no member, such as left with right, all
// nine read False.
const TraAdapterTable& TraTppComponentRTTI::Table() {
  using C = TppComponent;
  // A member can be in the table without being in the name list, as BandType, Index and Region
  // are. ResetGroup is missing from the list too, but is marked with Described(true). A name added
  // to the list needs its member in the table above.
  static const TraAdapterTable table(
      {
          raProp<C>("Band", &C::Band, &C::SetBand),
          raOrdinal<C>("BandType", "TppBandType", &C::BandType),
          raProp<C>("Index", &C::GetIndex),
          raProp<C>("NextSibling", &C::GetNextSibling),
          raProp<C>("ParentIndex", &C::GetParentIndex),
          raProp<C>("GroupNo", &C::GroupNo),
          // Written by the relative adapter.
          raClassProp<C>("Parent", TComponent::ClassInfo(), &C::GetParent),
          raProp<C>("ParentDataPipeline", &C::ParentDataPipeline, &C::SetParentDataPipeline),
          raProp<C>("Region", &C::Region, &C::SetRegion),
          raProp<C>("ResetGroup", &C::ResetGroup, &C::SetResetGroup).Described(true),
          AnchorMember("AnchorNone", {}),
          AnchorMember("AnchorLeft", {A::atLeft}),
          AnchorMember("AnchorTop", {A::atTop}),
          AnchorMember("AnchorRight", {A::atRight}),
          AnchorMember("AnchorBottom", {A::atBottom}),
          AnchorMember("AnchorLeftTop", {A::atLeft, A::atTop}),
          AnchorMember("AnchorRightTop", {A::atRight, A::atTop}),
          AnchorMember("AnchorLeftBottom", {A::atLeft, A::atBottom}),
          AnchorMember("AnchorRightBottom", {A::atRight, A::atBottom}),
          raMethod<C>("BringToFront", {}, [](C* c) { c->BringToFront(); }),
          raMethod<C>("SendToBack", {}, [](C* c) { c->SendToBack(); }),
      },
      {"Band", "AnchorNone", "AnchorLeft", "AnchorTop", "AnchorRight", "AnchorBottom", "AnchorLeftTop",
       "AnchorRightTop", "AnchorLeftBottom", "AnchorRightBottom", "BringToFront", "SendToBack"});
  return table;
}

// Objects takes its index as it comes, while Saves and Variables pass it through Index16, which
// keeps the low 16 bits as a signed number: 5 stays 5, 65537 becomes 1 and 32768 becomes -32768.
// All three have a getter only, so a script can fetch an entry but not put another in its place.
const TraAdapterTable& TraTppBandRTTI::Table() {
  using C = TppBand;
  // The mm values, spWidth and Units have a getter only and are marked NotWritten; a script
  // changes the height through Height or spHeight. DrawPage is a public field, so it needs a
  // lambda for each direction, and LastBand is a field that is only read. Rank is the name under
  // which scripts get the result of GetSortKey.
  static const TraAdapterTable table(
      {
          raProp<C>("Caption", &C::Caption, &C::SetCaption),
          raProp<C>("CaptionIndex", &C::CaptionIndex, &C::SetCaptionIndex).Described(true),
          raProp<C>("DrawPage", [](C* b) { return b->DrawPage; }, [](C* b, bool v) { b->DrawPage = v; })
              .Described(true),
          raProp<C>("Height", &C::GetHeight, &C::SetHeight),
          raProp<C>("Index", &C::GetIndex),
          raProp<C>("LastBand", [](C* b) { return b->LastBand; }),
          raProp<C>("mmBottomOffset", &C::mmBottomOffset).NotWritten(),
          raProp<C>("mmHeight", &C::mmHeight).NotWritten(),
          raProp<C>("mmPrintPosition", &C::mmPrintPosition).NotWritten(),
          raProp<C>("mmTop", &C::GetmmTop).NotWritten(),
          raProp<C>("mmWidth", &C::GetmmWidth).NotWritten(),
          raProp<C>("ObjectCount", &C::ObjectCount),
          raProp<C>("PrintHeight", &C::PrintHeight, &C::SetPrintHeight),
          raProp<C>("Report", &C::Report, &C::SetReport),
          raProp<C>("Save", &C::GetSave, &C::SetSave),
          raProp<C>("SaveCount", &C::SaveCount),
          raProp<C>("spHeight", &C::GetspHeight, &C::SetspHeight),
          raProp<C>("spTop", &C::GetspTop, &C::SetspTop),
          raProp<C>("spWidth", &C::GetspWidth).NotWritten(),
          raProp<C>("Rank", &C::GetSortKey),
          raProp<C>("Units", &C::Units).NotWritten(),
          raProp<C>("VariableCount", &C::VariableCount),
          raProp<C>("Visible", &C::GetVisible, &C::SetVisible),
          raIndexed<C>("Objects", "Index", [](C* b, int32_t i) { return b->Objects(i); }),
          raIndexed<C>("Saves", "Index", [](C* b, int32_t i) { return b->Saves(Index16(i)); }),
          raIndexed<C>("Variables", "Index", [](C* b, int32_t i) { return b->Variables(Index16(i)); }),
          raEvent("AfterPrint", E::evBandAfterPrint),
          raEvent("BeforePrint", E::evBandBeforePrint),
          raEvent("AfterGenerate", E::evAfterGenerate),
          raEvent("BeforeGenerate", E::evBeforeGenerate),
      },
      {"Objects", "ObjectCount", "Report", "Variables", "VariableCount"});
  return table;
}

// BreakComponent depends on BreakType: the component is handed out when the group breaks on a
// custom field, and null in the other cases, so a script has to test the result before using it.
const TraAdapterTable& TraTppGroupRTTI::Table() {
  using C = TppGroup;
  // Breaking, BreakNo, CurrentValue, PriorValue, PageNo and FirstPage have no setter, while
  // settings such as KeepTogether, NewPage and ResetPageNo do. The thresholds are written through
  // NewColumnThreshold and NewPageThreshold; their mm forms can only be read. HeaderBand and
  // FooterBand give access to the bands but cannot be exchanged from a script.
  static const TraAdapterTable table(
      {
          raProp<C>("BreakComponent",
                    [](C* g) { return g->BreakType() == TppBreakType::btCustomField ? g->GetBreakComponent() : nullptr; })
              .NotWritten(),
          raProp<C>("Breaking", &C::Breaking),
          raProp<C>("BreakName", &C::BreakName, &C::SetBreakName),
          raProp<C>("BreakNo", &C::BreakNo),
          raProp<C>("BreakType", &C::BreakType, &C::SetBreakType),
          raProp<C>("BreakValue", &C::BreakValue),
          raProp<C>("CurrentValue", &C::GetCurrentValue),
          raProp<C>("DataPipeline", &C::DataPipeline, &C::SetDataPipeline),
          raProp<C>("Description", &C::Description),
          raProp<C>("FirstColumn", &C::FirstColumn),
          raProp<C>("FirstPage", &C::FirstPage),
          raProp<C>("FirstPageNo", &C::FirstPageNo),
          raProp<C>("FooterBand", &C::FooterBand),
          raProp<C>("GroupNo", &C::GetGroupNo),
          raProp<C>("HeaderBand", &C::HeaderBand),
          raProp<C>("HeaderForOrphanedFooter", &C::HeaderForOrphanedFooter, &C::SetHeaderForOrphanedFooter),
          raProp<C>("Index", &C::GetIndex),
          raProp<C>("KeepTogether", &C::KeepTogether, &C::SetKeepTogether),
          raProp<C>("KeptTogether", &C::KeptTogether),
          raProp<C>("LastPageNo", &C::LastPageNo),
          raProp<C>("mmNewColumnThreshold", &C::mmNewColumnThreshold),
          raProp<C>("mmNewPageThreshold", &C::mmNewPageThreshold),
          raProp<C>("NewColumn", &C::NewColumn, &C::SetNewColumn).Described(true),
          raProp<C>("NewColumnThreshold", &C::GetNewColumnThreshold, &C::SetNewColumnThreshold),
          raProp<C>("NewPage", &C::NewPage, &C::SetNewPage),
          raProp<C>("NewPageThreshold", &C::GetNewPageThreshold, &C::SetNewPageThreshold),
          // Written by the relative adapter.
          raProp<C>("Position", &C::Position),
          raProp<C>("PageNo", &C::PageNo),
          raProp<C>("PageCount", &C::PageCount),
          raProp<C>("PriorValue", &C::PriorValue),
          raProp<C>("Report", &C::Report, &C::SetReport),
          raProp<C>("ReprintOnSubsequentColumn", &C::ReprintOnSubsequentColumn, &C::SetReprintOnSubsequentColumn),
          raProp<C>("ReprintOnSubsequentPage", &C::ReprintOnSubsequentPage, &C::SetReprintOnSubsequentPage),
          raProp<C>("ResetPageNo", &C::ResetPageNo, &C::SetResetPageNo),
          raProp<C>("Units", &C::Units).NotWritten(),
          raEvent("AfterGroupBreak", E::evAfterGroupBreak),
          raEvent("BeforeGroupBreak", E::evBeforeGroupBreak),
          raEvent("BeforeHeader", E::evBeforeHeader),
          raEvent("BeforeFooter", E::evBeforeFooter),
          raEvent("OnGetBreakValue", E::evOnGetBreakValue),
      },
      {"BreakNo", "FirstPage", "FooterBand", "HeaderBand", "Report"});
  return table;
}
