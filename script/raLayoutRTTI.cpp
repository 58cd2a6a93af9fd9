/*
 * Describes to the script engine which properties, methods and events of stretchable report
 * components and tree nodes a script can reach. Each Table() builds a static table of named
 * members on its first call, binding every name to an accessor, a lambda or an event id, and
 * returns that same table afterwards. Adapters are chained to a parent adapter, so a table lists
 * just what its own class adds or treats differently. A few members need more than a direct
 * binding, such as the memo's stream and tab stops and the node's indexed children.
 */
#include "script/raLayoutRTTI.h"

#include <map>

#include "platform/core/StringList.h"
#include "platform/graphics/Graphics.h"
#include "report/model/ppReport.h"
#include "report/model/ppUnits.h"

// The second name is the parent adapter. For a data-aware memo the chain runs from
// TraTppDBMemoRTTI through the custom memo and stretchable adapters to the component adapter.
IMPLEMENT_ADAPTER(TraTppStretchableRTTI, TraTppComponentRTTI)
IMPLEMENT_ADAPTER(TraTppCustomRegionRTTI, TraTppStretchableRTTI)
IMPLEMENT_ADAPTER(TraTppCustomMemoRTTI, TraTppStretchableRTTI)
IMPLEMENT_ADAPTER(TraTppDBMemoRTTI, TraTppCustomMemoRTTI)
IMPLEMENT_ADAPTER(TraTppSubReportRTTI, TraTppStretchableRTTI)
IMPLEMENT_ADAPTER(TraTppTreeNodeRTTI, TraTppRelativeRTTI)

namespace {

using E = TppEventID;

// The memo keeps its text as a string: scripts get a copy of it in a stream of
// the memo's own on the running thread, refilled and rewound at each read.
TMemoryStream* MemoStreamOf(TppCustomMemo* aMemo) {
  // Entries of a std::map stay in place as it grows, so a pointer returned for one memo remains
  // valid when another memo gets its stream. The map owns the streams, and the receiver must not
  // delete them. A later read of the same memo refills the same stream, so a pointer obtained
  // earlier then shows the new text.
  thread_local std::map<const TppCustomMemo*, TMemoryStream> streams;
  TMemoryStream& stream = streams[aMemo];
  // Held in a local so that data() and size() below refer to one string that lives until the write
  // is done.
  const std::string text = aMemo->GetMemoStream();
  // Clearing first keeps the tail of a longer earlier text from remaining after a shorter one.
  stream.Clear();
  stream.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
  // Writing leaves the position at the end, where a script would read nothing.
  stream.SetPosition(0);
  return &stream;
}

}  // namespace

const TraAdapterTable& TraTppStretchableRTTI::Table() {
  using C = TppStretchable;
  // An entry with a single accessor can only be read through this adapter; KeepTogether,
  // ShiftRelativeTo and Stretch also have setters.
  static const TraAdapterTable table({
      raProp<C>("CurrentPosition", &C::CurrentPosition),
      raProp<C>("mmBottomOffset", &C::mmBottomOffset),
      raProp<C>("mmOverFlowOffset", &C::mmOverFlowOffset),
      raProp<C>("KeepTogether", &C::GetKeepTogether, &C::SetKeepTogether),
      raProp<C>("KeptTogether", &C::KeptTogether),
      raProp<C>("PageBottom", &C::PageBottom),
      raProp<C>("PartialAdjustment", &C::PartialAdjustment),
      raProp<C>("PartialGeneration", &C::PartialGeneration),
      raProp<C>("ShifterCount", &C::ShifterCount),
      raProp<C>("ShiftRelativeTo", &C::ShiftRelativeTo, &C::SetShiftRelativeTo),
      raProp<C>("mmStopPosition", &C::mmStopPosition),
      raProp<C>("Stretch", &C::GetStretch, &C::SetStretch),
  });
  return table;
}

const TraAdapterTable& TraTppCustomRegionRTTI::Table() {
  using C = TppCustomRegion;
  // Script names need not match the methods behind them: MaxStretchable reads LowestStretchable.
  // Objects hands the script's index on unchanged.
  static const TraAdapterTable table({
      raProp<C>("Brush", &C::GetBrush, [](C* r, TBrush* b) { r->SetBrush(b); }),
      raProp<C>("ObjectCount", &C::ObjectCount),
      raProp<C>("MaxStretchable", &C::LowestStretchable),
      // Written by the printable adapter.
      raProp<C>("ParentWidth", &C::GetParentWidth),
      raProp<C>("Pen", &C::GetPen, [](C* r, TPen* p) { r->SetPen(p); }),
      raIndexed<C>("Objects", "Index", [](C* r, int32_t i) { return r->Objects(i); }),
  });
  return table;
}

const TraAdapterTable& TraTppCustomMemoRTTI::Table() {
  using C = TppCustomMemo;
  static const TraAdapterTable table(
      {
          raProp<C>("CharWrap", &C::GetCharWrap, &C::SetCharWrap),
          raColor<C>("Color", &C::GetColor, &C::SetColor),
          raProp<C>("Leading", &C::GetLeading, &C::SetLeading),
          raClassProp<C>("Lines", TStrings::ClassInfo(), &C::GetLines, [](C* m, TStrings* l) { m->SetLines(l); }),
          raProp<C>("MemoStream", &MemoStreamOf),
          raProp<C>("mmLeading", &C::mmLeading),
          raLines<C>("PrintLines", &C::GetPrintLines),
          raProp<C>("spLeading",
                    [](C* m) {
                      // Converts the leading from thousandths of a millimetre to screen pixels
                      // along the vertical axis; the cast drops any fraction. There is no setter,
                      // so scripts change the leading through Leading.
                      return static_cast<int32_t>(
                          ppFromMMThousandths(m->mmLeading(), TppUnitType::utScreenPixels, ppVertical, nullptr));
                    }),
          raClassProp<C>("TabStopPositions", TStrings::ClassInfo(), &C::GetTabStopPositions,
                         [](C* m, TStrings* l) {
                           // The memo is handed a local TStringList, whatever kind of TStrings the
                           // script supplied. A null list becomes an empty one, which the setter
                           // receives in place of a null pointer. The copy is destroyed on return,
                           // so the setter must take over the contents and not the pointer.
                           TStringList copy;
                           if (l) copy.Assign(l);
                           m->SetTabStopPositions(&copy);
                         }),
      },
      {"Text"});
  return table;
}

const TraAdapterTable& TraTppDBMemoRTTI::Table() {
  using C = TppDBMemo;
  static const TraAdapterTable table({
      raProp<C>("AutoDisplay", &C::GetAutoDisplay, &C::SetAutoDisplay),
      raEvent("OnGetMemo", E::evOnGetMemo),
  });
  return table;
}

const TraAdapterTable& TraTppSubReportRTTI::Table() {
  using C = TppSubReport;
  // Count is bound to PrintCount. Report can be read but not assigned here; its lambda returns the
  // base type TppCustomReport to match the class declared beside it.
  static const TraAdapterTable table(
      {
          raProp<C>("Count", &C::PrintCount),
          raProp<C>("CurrentExpansionKey", &C::CurrentExpansionKey),
          raProp<C>("CurrentReportKey", &C::CurrentReportKey),
          raProp<C>("DrillDownExpanded", &C::DrillDownExpanded),
          raProp<C>("DrillDownComponent", &C::GetDrillDownComponent, &C::SetDrillDownComponent),
          raProp<C>("ExpandAll", &C::GetExpandAll, &C::SetExpandAll),
          raProp<C>("ExpansionCount", &C::ExpansionCount),
          raProp<C>("NewPrintJob", &C::GetNewPrintJob, &C::SetNewPrintJob),
          raProp<C>("ParentPrinterSetup", &C::GetParentPrinterSetup, &C::SetParentPrinterSetup),
          raProp<C>("PrintBehavior", &C::GetPrintBehavior, &C::SetPrintBehavior),
          raClassProp<C>("Report", TppCustomReport::ClassInfo(), [](C* s) -> TppCustomReport* { return s->Report(); }),
          raProp<C>("ResetPageNo", &C::GetResetPageNo, &C::SetResetPageNo),
          raProp<C>("TraverseAllData", &C::GetTraverseAllData, &C::SetTraverseAllData),
          raIndexed<C>("Expansions", "Index", [](C* s, int32_t i) { return s->Expansions(i); }),
          raMethod<C>("CreateReport", {"MasterReport"},
                      [](C* s, TppReport* master) {
                        // Does nothing without a master report or when a report already exists, so
                        // a repeated call cannot replace the first report.
                        if (master && !s->Report()) s->CreateReport(master);
                      }),
      },
      {"Report", "CreateReport", "DrillDownExpanded"});
  return table;
}

const TraAdapterTable& TraTppTreeNodeRTTI::Table() {
  using C = TppTreeNode;
  using N = TppTreeNode*;
  // Made apart from the list so that its handler can be exchanged before it goes into the table.
  // This runs on every call, but the move happens just once, when the static table is initialised.
  TraAdapterMember childNodes = raIndexed<C>("ChildNodes", "Index", [](C* n, int32_t i) { return n->ChildNodes(i); });
  childNodes.Invoke = [](TObject* o, bool isGet, TraParamList& p) {
    // A store goes to the parent adapter, which answers false.
    if (!isGet) return false;
    // The index arrives in slot 0 and the node leaves in the last slot. Returning true reports the
    // read as handled.
    p.Set<TObject*>(p.Count() - 1, static_cast<C*>(o)->ChildNodes(p.Get<int32_t>(0)));
    return true;
  };
  // The parameter names given for a method follow the order of its lambda's arguments after the
  // node: for CloneNode, aNewParent is parent and aRecurse is recurse.
  static const TraAdapterTable table(
      {
          raProp<C>("AbsoluteChildNodeCount", &C::AbsoluteChildNodeCount),
          raProp<C>("ChildNodeCount", &C::ChildNodeCount),
          std::move(childNodes),
          raProp<C>("Level", &C::Level),
          raProp<C>("ParentNode", &C::ParentNode, &C::SetParentNode),
          raMethod<C>("Add", {}, [](C* n) { return n->Add(); }),
          raMethod<C>("Assign", {"Source"}, [](C* n, TPersistent* source) { n->Assign(source); }),
          raMethod<C>("CloneNode", {"aNewParent", "aRecurse"},
                      [](C* n, N parent, bool recurse) { return n->CloneNode(parent, recurse); }),
          raMethod<C>("GetFirstChild", {}, [](C* n) { return n->GetFirstChild(); }),
          raMethod<C>("GetLastChild", {}, [](C* n) { return n->GetLastChild(); }),
          raMethod<C>("GetLastChildDescendent", {}, [](C* n) { return n->GetLastChildDescendent(); }),
          raMethod<C>("GetNext", {}, [](C* n) { return n->GetNext(); }),
          raMethod<C>("GetNextSibling", {}, [](C* n) { return n->GetNextSibling(); }),
          raMethod<C>("GetPrevious", {}, [](C* n) { return n->GetPrevious(); }),
          raMethod<C>("GetPreviousSibling", {}, [](C* n) { return n->GetPreviousSibling(); }),
      },
      {"AbsoluteChildNodeCount", "ChildNodeCount", "ChildNodes", "Level", "ParentNode", "Add", "Assign", "CloneNode",
       "GetFirstChild", "GetLastChild", "GetLastChildDescendent", "GetNext", "GetNextSibling", "GetPrevious",
       "GetPreviousSibling"});
  return table;
}
