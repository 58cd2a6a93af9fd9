/*
 * Keeps one static table that ties an event number to its name and parameter descriptions, and
 * answers lookups from it. A number is found by binary search, a name by a walk over the table
 * after a short alias list. Both ways end in one builder that turns the static descriptions into a
 * new parameter list owned by the caller. Class names are resolved only while a list is being
 * built, so a class needs to be in the registry by then, not at program start. Rows must stay in
 * ascending number order, because the binary search relies on it.
 */
#include "report/model/ppEvents.h"

#include <algorithm>
#include <string>

#include "report/model/ppUtils.h"

namespace {

using D = TraDataType;

// The last two values of a row are IsConst and IsVar, and no row sets both. This array serves
// OnSaveText and OnGetText, and OnGetRichText through its alias, so a change here alters all
// three.
constexpr TppEventParam kVarText[] = {{"Text", D::daString, nullptr, false, true}};
constexpr TppEventParam kVarBreakValue[] = {{"BreakValue", D::daString, nullptr, false, true}};
// OnCalc and OnReset share this description; the value is a variant because its type is not fixed
// here.
constexpr TppEventParam kVarValue[] = {{"Value", D::daVariant, nullptr, false, true}};
constexpr TppEventParam kAutoSearchField[] = {{"aAutoSearchField", D::daClass, "TppAutoSearchField", false, false}};
constexpr TppEventParam kLookAheadValue[] = {{"aLookAheadKey", D::daString, nullptr, false, false},
                                             {"aTraversalCount", D::daInteger, nullptr, false, false},
                                             {"aText", D::daString, nullptr, false, false}};
constexpr TppEventParam kPicture[] = {{"aPicture", D::daClass, "TPicture", false, false}};
constexpr TppEventParam kDrawCommand[] = {{"aDrawCommand", D::daClass, "TObject", false, false}};
constexpr TppEventParam kLines[] = {{"Lines", D::daClass, "TStrings", false, false}};
// Two pairs of an object and a var flag. The objects themselves are not var, so a handler can work
// on them but hands back only its two Boolean decisions.
constexpr TppEventParam kNoData[] = {{"aDialog", D::daClass, "TObject", false, false},
                                     {"aShowDialog", D::daBoolean, nullptr, false, true},
                                     {"aDrawCommand", D::daClass, "TObject", false, false},
                                     {"aAddDrawCommand", D::daBoolean, nullptr, false, true}};
constexpr TppEventParam kOutlineNodeCreate[] = {{"NodeCreator", D::daClass, "TObject", false, false},
                                                {"Node", D::daClass, "TppOutlineNode", false, false},
                                                {"Accept", D::daBoolean, nullptr, false, true}};
// The only description with daObject instead of daClass; it is const as well, and both
// page-received events (98 and 99) use it.
constexpr TppEventParam kPage[] = {{"Page", D::daObject, "TppPage", true, false}};
constexpr TppEventParam kVisible[] = {{"Visible", D::daBoolean, nullptr, true, false}};
// NewHeight only informs, while IsValid is var and carries the verdict back. The later
// BandHeightChanged event brings the old height instead of the new one.
constexpr TppEventParam kBandHeightChanging[] = {{"NewHeight", D::daInteger, nullptr, false, false},
                                                 {"IsValid", D::daBoolean, nullptr, false, true}};
constexpr TppEventParam kOldHeight[] = {{"OldHeight", D::daInteger, nullptr, false, false}};
// Differs from kIntValue only in the var flag: BandTopRequested can bring a value back in it,
// whereas BandTopChanged merely reports one.
constexpr TppEventParam kVarIntValue[] = {{"Value", D::daInteger, nullptr, false, true}};
constexpr TppEventParam kIntValue[] = {{"Value", D::daInteger, nullptr, false, false}};
constexpr TppEventParam kCancel[] = {{"aCancel", D::daBoolean, nullptr, false, true}};

// Sorted by number, with gaps (45 is followed by 48), so the position of a row is not its event
// number. A new event goes in at its numeric place; a row out of order could make the search miss
// it or its neighbours. The spans point into the static arrays above, which therefore must outlive
// the table, and {} means no parameters.
const TppEventInfo kEvents[] = {
    {TppEventID::evAfterPrint, "AfterPrint", {}},
    {TppEventID::evBeforePrint, "BeforePrint", {}},
    {TppEventID::evOnCancel, "OnCancel", {}},
    {TppEventID::evOnCancelDialogCreate, "OnCancelDialogCreate", {}},
    {TppEventID::evOnCancelDialogClose, "OnCancelDialogClose", {}},
    {TppEventID::evOnPreviewFormCreate, "OnPreviewFormCreate", {}},
    {TppEventID::evOnPreviewFormClose, "OnPreviewFormClose", {}},
    {TppEventID::evOnPrintDialogCreate, "OnPrintDialogCreate", {}},
    {TppEventID::evOnPrintDialogClose, "OnPrintDialogClose", {}},
    {TppEventID::evOnSaveText, "OnSaveText", kVarText},
    {TppEventID::evAfterAutoSearchDialogCreate, "AfterAutoSearchDialogCreate", {}},
    {TppEventID::evOnAutoSearchDialogClose, "OnAutoSearchDialogClose", {}},
    {TppEventID::evOnGetAutoSearchValues, "OnGetAutoSearchValues", {}},
    {TppEventID::evReportStart, "ReportStart", {}},
    {TppEventID::evReportEnd, "ReportEnd", {}},
    {TppEventID::evOnEndColumn, "OnEndColumn", {}},
    {TppEventID::evOnEndFirstPass, "OnEndFirstPass", {}},
    {TppEventID::evOnEndPage, "OnEndPage", {}},
    {TppEventID::evOnEndSecondPass, "OnEndSecondPass", {}},
    {TppEventID::evOnStartColumn, "OnStartColumn", {}},
    {TppEventID::evOnStartFirstPass, "OnStartFirstPass", {}},
    {TppEventID::evOnStartPage, "OnStartPage", {}},
    {TppEventID::evOnStartSecondPass, "OnStartSecondPass", {}},
    {TppEventID::evBandAfterPrint, "AfterPrint", {}},
    {TppEventID::evBandBeforePrint, "BeforePrint", {}},
    {TppEventID::evAfterGenerate, "AfterGenerate", {}},
    {TppEventID::evBeforeGenerate, "BeforeGenerate", {}},
    {TppEventID::evAfterGroupBreak, "AfterGroupBreak", {}},
    {TppEventID::evBeforeGroupBreak, "BeforeGroupBreak", {}},
    {TppEventID::evBeforeHeader, "BeforeHeader", {}},
    {TppEventID::evBeforeFooter, "BeforeFooter", {}},
    {TppEventID::evOnGetBreakValue, "OnGetBreakValue", kVarBreakValue},
    {TppEventID::evOnPrint, "OnPrint", {}},
    {TppEventID::evOnCalc, "OnCalc", kVarValue},
    {TppEventID::evOnReset, "OnReset", kVarValue},
    {TppEventID::evEngineTraversal, "EngineTraversal", {}},
    {TppEventID::evDataSetStateChange, "DataSetStateChange", {}},
    {TppEventID::evOnRecordPositionChange, "OnRecordPositionChange", {}},
    {TppEventID::evOnMasterRecordPositionChange, "OnMasterRecordPositionChange", {}},
    {TppEventID::evOnTraversal, "OnTraversal", {}},
    {TppEventID::evOnGotoBookmark, "OnGotoBookmark", {}},
    {TppEventID::evOnDataChange, "OnDataChange", {}},
    {TppEventID::evOnFirst, "OnFirst", {}},
    {TppEventID::evOnNext, "OnNext", {}},
    {TppEventID::evOnPrior, "OnPrior", {}},
    {TppEventID::evOnLast, "OnLast", {}},
    {TppEventID::evCacheWriteFailed, "CacheWriteFailed", {}},
    {TppEventID::evCacheDiskFull, "CacheDiskFull", {}},
    {TppEventID::evOnGetText, "OnGetText", kVarText},
    {TppEventID::evAutoSearchFieldCreated, "AutoSearchFieldCreated", kAutoSearchField},
    {TppEventID::evLookAheadValue, "LookAheadValue", kLookAheadValue},
    {TppEventID::evOnGroupBreak, "OnGroupBreak", {}},
    {TppEventID::evOnGetPicture, "OnGetPicture", kPicture},
    {TppEventID::evPrintStart, "PrintStart", {}},
    {TppEventID::evPrintEnd, "PrintEnd", {}},
    {TppEventID::evBeforeAutoSearchDialogCreate, "BeforeAutoSearchDialogCreate", {}},
    {TppEventID::evListViewChange, "ListViewChange", {}},
    {TppEventID::evOnDrawCommandCreate, "OnDrawCommandCreate", kDrawCommand},
    {TppEventID::evOnDrawCommandClick, "OnDrawCommandClick", kDrawCommand},
    {TppEventID::evOnGetMemo, "OnGetMemo", kLines},
    {TppEventID::evOnNoData, "OnNoData", kNoData},
    {TppEventID::evOnOutlineNodeCreate, "OnOutlineNodeCreate", kOutlineNodeCreate},
    {TppEventID::evJobFinished, "JobFinished", {}},
    {TppEventID::evPageClosed, "PageClosed", {}},
    {TppEventID::evGenerationStart, "GenerationStart", {}},
    {TppEventID::evBeforePageDraw, "BeforePageDraw", {}},
    {TppEventID::evAfterPageDraw, "AfterPageDraw", {}},
    {TppEventID::evViewerPageChange, "ViewerPageChange", {}},
    {TppEventID::evViewerPrintStateChange, "ViewerPrintStateChange", {}},
    {TppEventID::evViewerStatusChange, "ViewerStatusChange", {}},
    {TppEventID::evViewerReset, "ViewerReset", {}},
    {TppEventID::evDevicePageReceived, "DevicePageReceived", kPage},
    {TppEventID::evPublisherPageReceived, "PublisherPageReceived", kPage},
    {TppEventID::evPagesNeeded, "PagesNeeded", {}},
    {TppEventID::evOutlineVisibleChange, "OutlineVisibleChange", kVisible},
    {TppEventID::evSearchPanelShown, "SearchPanelShown", {}},
    {TppEventID::evSearchPanelToggled, "SearchPanelToggled", {}},
    {TppEventID::evSearchPageFound, "SearchPageFound", {}},
    {TppEventID::evOnAssignPreviewFormSettings, "OnAssignPreviewFormSettings", {}},
    {TppEventID::evPublisherReset, "PublisherReset", {}},
    {TppEventID::evNameChanged, "NameChanged", {}},
    {TppEventID::evBoundsChanged, "BoundsChanged", {}},
    {TppEventID::evComponentChanged, "ComponentChanged", {}},
    {TppEventID::evZOrderChanged, "ZOrderChanged", {}},
    {TppEventID::evSentToBack, "SentToBack", {}},
    {TppEventID::evParentWidthChanged, "ParentWidthChanged", {}},
    {TppEventID::evParentHeightChanged, "ParentHeightChanged", {}},
    {TppEventID::evBandHeightChanging, "BandHeightChanging", kBandHeightChanging},
    {TppEventID::evBandHeightChanged, "BandHeightChanged", kOldHeight},
    {TppEventID::evBandTopRequested, "BandTopRequested", kVarIntValue},
    {TppEventID::evBandTopChanged, "BandTopChanged", kIntValue},
    {TppEventID::evBandAdded, "BandAdded", {}},
    {TppEventID::evBandRemoved, "BandRemoved", {}},
    {TppEventID::evBandSizeChanged, "BandSizeChanged", {}},
    {TppEventID::evComponentAdded, "ComponentAdded", {}},
    {TppEventID::evComponentRemoved, "ComponentRemoved", {}},
    {TppEventID::evBandCaptionChanged, "BandCaptionChanged", {}},
    {TppEventID::evViewerMouseDown, "ViewerMouseDown", {}},
    {TppEventID::evBeforeOpen, "BeforeOpen", {}},
    {TppEventID::evAfterOpen, "AfterOpen", {}},
    {TppEventID::evBeforeClose, "BeforeClose", {}},
    {TppEventID::evAfterClose, "AfterClose", {}},
    {TppEventID::evBeforeOpenDataPipelines, "BeforeOpenDataPipelines", {}},
    {TppEventID::evAfterOpenDataPipelines, "AfterOpenDataPipelines", {}},
    {TppEventID::evOnInitializeParameters, "OnInitializeParameters", kCancel},
    {TppEventID::evDynamicBandRegenerated, "DynamicBandRegenerated", {}},
    {TppEventID::evOnPageRequest, "OnPageRequest", {}},
    {TppEventID::evPageRewind, "PageRewind", {}},
    {TppEventID::evOnMailMerge, "OnMailMerge", {}},
};

// Script event names whose parameters are those of a numbered event under
// another name.
struct TAlias {
  const char* Name;
  TppEventID ID;
};
// OnGetRichText has no row in the table, so without this entry the lookup by name would answer
// nullptr for it.
constexpr TAlias kAliases[] = {{"OnGetRichText", TppEventID::evOnGetText}};

const TClassInfo* ResolveClass(const char* name) {
  // Parameters of plain types carry no class name. This test has to come first, since a
  // string_view must not be built from a null pointer.
  if (!name) return nullptr;
  // TObject is answered directly, without asking the registry. The string_view makes this a
  // comparison of the text; comparing the bare pointers would not do that.
  if (std::string_view(name) == "TObject") return &TObject::ClassInfo();
  return GetClass(name);
}

// An empty description gives nullptr, not an empty list, so callers have to test the result before
// using it.
std::unique_ptr<TraParamList> MakeList(std::span<const TppEventParam> params) {
  if (params.empty()) return nullptr;
  auto list = std::make_unique<TraParamList>();
  // Parameters are added in array order, so the order within an array is the order in the list.
  // LookAheadValue, for example, gets aLookAheadKey, aTraversalCount and aText in turn. The {}
  // fills the argument between the class and the two flags.
  for (const TppEventParam& p : params) list->AddParam(p.Name, p.DataType, ResolveClass(p.ClassName), {}, p.IsConst, p.IsVar);
  return list;
}

}  // namespace

// The span views the static table itself, so the rows stay valid for the whole run and nothing is
// copied.
std::span<const TppEventInfo> ppEventTable() { return kEvents; }

const TppEventInfo* ppFindEventInfo(int number) {
  // Finds the first row whose number is not below the wanted one, which need not be an exact
  // match.
  auto it = std::lower_bound(std::begin(kEvents), std::end(kEvents), number,
                             [](const TppEventInfo& e, int n) { return ppEventNo(e.ID) < n; });
  // The second test rejects numbers that fall into a gap: 46 lands on the row of 48 and gives
  // nullptr, while 53 lands on its own row. A number above the last one, such as 200, ends at the
  // end of the table, which must be ruled out before the row is read.
  return it != std::end(kEvents) && ppEventNo(it->ID) == number ? &*it : nullptr;
}

// The view refers to a string literal or to the empty text, so it needs no owner and may be kept.
// Different numbers can give the same name: 0 and 23 both answer "AfterPrint", so a name does not
// lead back to one number.
std::string_view ppEventName(int number) {
  const TppEventInfo* e = ppFindEventInfo(number);
  return e ? e->Name : "";
}

// Each call builds a separate list for the caller to own; the number overload and the alias path
// share this route.
std::unique_ptr<TraParamList> ppCreateEventParamList(TppEventID id) {
  const TppEventInfo* e = ppFindEventInfo(ppEventNo(id));
  return e ? MakeList(e->Params) : nullptr;
}

// Aliases are tried first and continue by event number: "ongetrichtext" matches the alias, goes on
// to event 53 and returns a list with the var parameter Text.
std::unique_ptr<TraParamList> ppCreateEventParamList(std::string_view eventName) {
  for (const TAlias& a : kAliases)
    if (ppEqualText(a.Name, eventName)) return ppCreateEventParamList(a.ID);
  // Rows without parameters are passed over before their names are compared. AfterPrint therefore
  // gives the same nullptr as an unknown name, and callers cannot tell the two apart. Among rows
  // with parameters the first matching name wins, so such names should stay unique.
  for (const TppEventInfo& e : kEvents)
    if (!e.Params.empty() && ppEqualText(e.Name, eventName)) return MakeList(e.Params);
  return nullptr;
}
