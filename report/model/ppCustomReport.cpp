/*
 * Keeps the bands, groups and modules of one report in step with its columns, units, page size,
 * data pipeline and designer. A setter or a call from a child changes the lists or the measures,
 * which are held in thousandths of a millimetre; design events then tell the designer, and Reset
 * follows where generated output depends on the change. While a stream is being read, the column
 * and pipeline setters store their value and skip these effects. Child reports hang from
 * sub-report components inside the bands, so designer and printer set-up changes travel down
 * through those.
 */
#include "report/model/ppCustomReport.h"

#include "report/model/ppCustomReportBinding.h"

#include <algorithm>
#include <atomic>

#include "platform/core/CodePage.h"
#include "platform/core/Filer.h"
#include "platform/core/SysUtils.h"
#include "platform/core/TypInfo.h"
#include "report/data/ppDataPipeline.h"
#include "report/model/ppPrinter.h"
#include "report/model/ppClasUt.h"
#include "report/model/ppCustomEngine.h"
#include "report/model/ppComponent.h"
#include "report/model/ppGroup.h"
#include "report/model/ppHReaderUtils.h"
#include "report/model/ppReportTemplateIntf.h"
#include "report/model/ppResourceManager.h"
#include "report/model/ppUtils.h"

// ColumnWidth is not stored because it is a value converted to the current units; the exact width
// travels as mmColumnWidth, defined in DefineProperties.
IMPLEMENT_CLASSINFO(TppCustomReport,
                    (TClassInfo::Define<TppCustomReport, TppProducer>("TppCustomReport")
                         .Property("AutoStop", &TppCustomReport::AutoStop)
                         .Default(true)
                         .Property("Columns", &TppCustomReport::Columns, &TppCustomReport::SetColumns)
                         .Default(1)
                         .Property("ColumnPositions", &TppCustomReport::GetColumnPositions,
                                   &TppCustomReport::SetColumnPositions)
                         .Property("ColumnWidth", &TppCustomReport::GetColumnWidth, &TppCustomReport::SetColumnWidth)
                         .Stored(false)
                         .Property("DataPipeline", &TppCustomReport::DataPipeline, &TppCustomReport::SetDataPipeline)
                         .Property("NoDataBehaviors", &TppCustomReport::NoDataBehaviors,
                                   &TppCustomReport::SetNoDataBehaviors)
                         .Default(TppNoDataBehaviors{TppNoDataBehaviorType::ndBlankPage})
                         .Event("OnEndColumn", &TppCustomReport::OnEndColumn)
                         .Event("OnEndFirstPass", &TppCustomReport::OnEndFirstPass)
                         .Event("OnEndPage", &TppCustomReport::OnEndPage)
                         .Event("OnEndSecondPass", &TppCustomReport::OnEndSecondPass)
                         .Event("OnNoData", &TppCustomReport::OnNoData)
                         .Event("OnPrintingComplete", &TppCustomReport::OnPrintingComplete)
                         .Event("OnSaveText", &TppProducer::OnSaveText)
                         .Event("OnStartColumn", &TppCustomReport::OnStartColumn)
                         .Event("OnStartFirstPass", &TppCustomReport::OnStartFirstPass)
                         .Event("OnStartPage", &TppCustomReport::OnStartPage)
                         .Event("OnStartSecondPass", &TppCustomReport::OnStartSecondPass)
                         .Property("PageLimit", &TppCustomReport::PageLimit, &TppCustomReport::SetPageLimit)
                         .Default(0)
                         .Property("PassSetting", &TppCustomReport::PassSetting, &TppCustomReport::SetPassSetting)
                         .Default(TppPassSettingType::psOnePass)
                         .Property("PrinterSetup", &TppProducer::GetPrinterSetup, &TppProducer::SetPrinterSetup)
                         .Property("SaveAsTemplate", &TppCustomReport::SaveAsTemplate)
                         .Default(false)
                         .Property("Template", &TppCustomReport::GetTemplate, &TppCustomReport::SetTemplate)
                         .Stored(&TppCustomReport::HasTemplate)
                         .Property("Units", &TppCustomReport::Units, &TppCustomReport::SetUnits)
                         .Default(TppUnitType::utInches)))

namespace {

constexpr int kDesignEventGroup = 5050;
constexpr int kDesignNameChanged = 1124;
constexpr int kDesignReportDestroyed = 1126;
constexpr int kDesignLayoutChanged = 1127;
constexpr int kDesignUnitsChanged = 1129;
constexpr int kDesignLanguageChanged = 1134;
constexpr int kDesignDesignerAttached = 1142;
constexpr int kDesignDesignerDetached = 1143;
constexpr int kDesignUpdateBegins = 1148;
constexpr int kDesignUpdateEnds = 1149;
constexpr int kDesignBandsReordered = 1153;

// A report reads this once, in its constructor. One built while the slot is empty has no template,
// so the code below tests FTemplate or casts it before use.
std::atomic<TppTemplateFactory> TemplateFactory{nullptr};

// The classes of the band type codes; group bands come with their groups.
const char* BandClassName(int aBandType) {
  switch (aBandType) {
    case ppbtHeader: return "TppHeaderBand";
    case ppbtTitle: return "TppTitleBand";
    case ppbtColumnHeader: return "TppColumnHeaderBand";
    case ppbtGroupHeader: return "TppGroupHeaderBand";
    case ppbtDetail: return "TppDetailBand";
    case ppbtGroupFooter: return "TppGroupFooterBand";
    case ppbtColumnFooter: return "TppColumnFooterBand";
    case ppbtSummary: return "TppSummaryBand";
    case ppbtFooter: return "TppFooterBand";
    case ppbtPageStyle: return "TppPageStyle";
    default: return nullptr;
  }
}

// Goes depth first: each sub-report is listed before those of its child report, and one without a
// child is still listed.
void CollectSubReports(const TppCustomReport& aReport, std::vector<TppComponent*>& aList) {
  for (int i = 0; i < aReport.BandCount(); ++i) {
    std::vector<TppComponent*> own;
    aReport.Bands(i)->GetSubReports(own);
    for (TppComponent* sub : own) {
      aList.push_back(sub);
      if (TppCustomReport* child = sub->GetChildReport()) CollectSubReports(*child, aList);
    }
  }
}

}  // namespace

void ppSetTemplateFactory(TppTemplateFactory aFactory) { TemplateFactory = aFactory; }

// Counts characters and not bytes, so a multi-byte character is not cut in half. With aCount 2 and
// a text that starts with a three-byte and a one-byte character, end moves from 0 to 3 to 4. A
// count of zero or less gives an empty string, and one beyond the text gives all of it.
std::string TppStrUtils::LeftStr(const std::string& aText, int aCount) {
  size_t end = 0;
  for (int i = 0; i < aCount && end < aText.size(); ++i) end = NextCharIndex(aText, end);
  return aText.substr(0, end);
}

// The template factory receives a report that is still under construction, so it may keep the
// reference but can't rely on the engine, which is created after it.
TppCustomReport::TppCustomReport(TComponent* aOwner) : TppProducer(aOwner) {
  SetAliasComputed();
  EventMask().Include(TppEventID::evBeforeClose);
  FColumnPositions.OnChange = TNotifyEvent(this, &TppCustomReport::ColumnPositionsChangedHandler);
  if (TppTemplateFactory factory = TemplateFactory.load()) FTemplate.reset(factory(*this));
  FEngine = ppCreateEngine(this);
  if (FEngine) {
    // Bound to the virtual operations, so the report's actual class answers.
    FEngine->OnEndPage = TNotifyEvent(this, &TppCustomReport::EndPage);
    FEngine->OnSendPage = TNotifyEvent(this, &TppCustomReport::SendPage);
  }
  GetPrinterSetup()->SetDocumentName(GetUserName());
}

// Destroying comes first because SendDesignEvent no longer asks for the main report once that
// state is set. Generation is stopped before the bands it works on are freed, and the engine
// outlives bands, groups and modules, so a call from one of them during its deletion still finds
// it.
TppCustomReport::~TppCustomReport() {
  Destroying();
  ResetCaches();
  if (FDataPipeline) RemoveEventNotify(FDataPipeline);
  SendDesignEvent(kDesignReportDestroyed, kDesignEventGroup, this);
  StopGeneration();
  FreeBandsAndGroups();
  FreeModules();
  FColumnPositions.OnChange = TNotifyEvent();
  FEngine.reset();
  FTemplate.reset();
}

// Reading covers the time the properties come in from the stream, loading lasts until Loaded has
// run. In both, other properties may still be missing, so the setters must not convert, delete or
// create anything.
bool TppCustomReport::IsReadingOrLoading() const {
  return InState(TComponentStateItem::csReading) || InState(TComponentStateItem::csLoading);
}

// Only printer pixels depend on a device resolution; for the other units the conversions get no
// printer.
TppPrinter* TppCustomReport::PrinterForUnits() const {
  return FUnits == TppUnitType::utPrinterPixels ? const_cast<TppCustomReport*>(this)->GetPrinter() : nullptr;
}

int32_t TppCustomReport::GetPrintableWidth() const { return GetPrinterSetup()->PageDef()->GetmmPrintableWidth(); }

// --- bands and groups -------------------------------------------------------

int TppCustomReport::IndexOfBand(const TppBand* aBand) const {
  auto it = std::find(FBands.begin(), FBands.end(), aBand);
  return it == FBands.end() ? -1 : static_cast<int>(it - FBands.begin());
}

int TppCustomReport::IndexOfGroup(const TppGroup* aGroup) const {
  auto it = std::find(FGroups.begin(), FGroups.end(), aGroup);
  return it == FGroups.end() ? -1 : static_cast<int>(it - FGroups.begin());
}

// The names of the components already on the band are entered here because ObjectJoined skips
// components whose band is not yet in the list. Sorting comes before the event, so listeners see
// the band in its final place. There is no test for duplicates: the caller adds a band once.
void TppCustomReport::AddBand(TppBand* aBand) {
  FBands.push_back(aBand);
  for (int i = 0; i < aBand->ObjectCount(); ++i) FObjectNames.Add(aBand->Objects(i));
  if (aBand->Owner() != Owner()) aBand->ChangeOwner(Owner());
  SortBands();
  SendEventNotify(aBand, TppEventID::evBandAdded, nullptr);
  Reset();
}

// Takes the band off the list without deleting it. An unknown band is ignored, and that is also
// what happens during FreeBandsAndGroups, where the band has left the list before its destructor
// runs.
void TppCustomReport::RemoveBand(TppBand* aBand) {
  auto it = std::find(FBands.begin(), FBands.end(), aBand);
  if (it == FBands.end()) return;
  FBands.erase(it);
  for (int i = 0; i < aBand->ObjectCount(); ++i) FObjectNames.Remove(aBand->Objects(i));
  SortBands();
  SendEventNotify(aBand, TppEventID::evBandRemoved, nullptr);
  Reset();
}

// The ranks are read once per band before sorting, so the comparison works on fixed values. The
// sort is stable: bands of equal rank keep the order they had.
void TppCustomReport::SortBands() {
  Reset();
  std::vector<std::pair<TppBandRank, TppBand*>> ranked;
  ranked.reserve(FBands.size());
  for (TppBand* band : FBands) ranked.emplace_back(band->GetRank(), band);
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const auto& a, const auto& b) { return ppBandRankLess(a.first, b.first); });
  for (size_t i = 0; i < ranked.size(); ++i) FBands[i] = ranked[i].second;
}

void TppCustomReport::AddGroup(TppGroup* aGroup) {
  FGroups.push_back(aGroup);
  if (aGroup->Owner() != Owner()) aGroup->ChangeOwner(Owner());
  Reset();
}

// Groups update their bands before the sort, since the sort reads the ranks of those bands. The
// events go out in a second loop, when the whole order is settled. Run this after any change to
// the order of FGroups.
void TppCustomReport::GroupBandsChanged() {
  for (TppGroup* group : FGroups) group->UpdateBands();
  SortBands();
  for (TppGroup* group : FGroups) {
    for (TppBand* band : {group->HeaderBand(), group->FooterBand()})
      if (band) group->SendDesignEvent(kDesignBandsReordered, kDesignEventGroup, band);
  }
}

void TppCustomReport::RemoveGroup(TppGroup* aGroup) {
  auto it = std::find(FGroups.begin(), FGroups.end(), aGroup);
  if (it == FGroups.end()) return;
  FGroups.erase(it);
  GroupBandsChanged();
  Reset();
}

// aNewIndex is the place the group has afterwards, with no correction for the removal. Moving A to
// 2 in A, B, C erases index 0, leaving B, C, and then inserts at 2, giving B, C, A. An unknown
// group, the same index or one out of range changes nothing.
void TppCustomReport::SetGroupIndex(TppGroup* aGroup, int aNewIndex) {
  const int old = IndexOfGroup(aGroup);
  if (old < 0 || old == aNewIndex || aNewIndex < 0 || aNewIndex >= GroupCount()) return;
  FGroups.erase(FGroups.begin() + old);
  FGroups.insert(FGroups.begin() + aNewIndex, aGroup);
  GroupBandsChanged();
}

// Group bands are found through their group, since several can share one type code, and
// aGroupIndex counts for them alone. The other codes give the first band of that type that belongs
// to no group, or none.
TppBand* TppCustomReport::GetBand(int aBandType, int aGroupIndex) const {
  if (aBandType == ppbtGroupHeader || aBandType == ppbtGroupFooter) {
    if (aGroupIndex < 0 || aGroupIndex >= GroupCount()) return nullptr;
    TppGroup* group = Groups(aGroupIndex);
    return aBandType == ppbtGroupHeader ? group->HeaderBand() : group->FooterBand();
  }
  if (aBandType < 0 || aBandType > ppbtPageStyle) return nullptr;
  for (TppBand* band : FBands)
    if (!band->GetGroup() && band->GetBandTypeCode() == aBandType) return band;
  return nullptr;
}

const TClassInfo* TppCustomReport::GetBandClass(int aBandType) const {
  const char* name = BandClassName(aBandType);
  return name ? GetClass(name) : nullptr;
}

// Gives none when the code has no class, the class is not registered or the object made is not a
// band; in that last case the object is deleted here. The name is chosen before the owner takes
// the band in. Without an owner, the report itself owns it.
TppBand* TppCustomReport::CreateBand(int aBandType) {
  const TClassInfo* cls = GetBandClass(aBandType);
  if (!cls) return nullptr;
  TObject* created = cls->Create(nullptr);
  auto* band = dynamic_cast<TppBand*>(created);
  if (!band) {
    delete created;
    return nullptr;
  }
  std::string childName;
  GetUniqueChildName(band, childName);
  band->SetName(childName);
  (Owner() ? Owner() : this)->InsertComponent(band);
  band->SetReport(this);
  return band;
}

// Does nothing once the report has a band. The column bands follow the number of columns: their
// two bits are cleared below two columns and set from two on. Group bands are left out even if
// their bits are set, because they come into being with a group.
void TppCustomReport::CreateDefaultBands() {
  if (!FBands.empty()) return;
  BeginUpdate();
  try {
    constexpr uint16_t columnBands = (1u << ppbtColumnHeader) | (1u << ppbtColumnFooter);
    if (FColumns < 2)
      FDefaultBands &= static_cast<uint16_t>(~columnBands);
    else
      FDefaultBands |= columnBands;
    for (int code = 0; code <= ppbtPageStyle; ++code)
      if (code != ppbtGroupHeader && code != ppbtGroupFooter && (FDefaultBands & (1u << code)) && !GetBand(code))
        CreateBand(code);
  } catch (...) {
    // SetModified is ignored while the updating state is set, so it has to follow EndUpdate, here
    // as well as on the normal way out.
    EndUpdate();
    SetModified(true);
    throw;
  }
  EndUpdate();
  SetModified(true);
}

// Each entry leaves its list before the delete, so a destructor that calls RemoveBand or
// RemoveGroup finds nothing and sets off no sorting or events. A band that belongs to a group is
// merely dropped from the list here and left to its group; deleting it too would free it twice.
void TppCustomReport::FreeBandsAndGroups() {
  while (!FBands.empty()) {
    TppBand* band = FBands.back();
    FBands.pop_back();
    if (!band->GetGroup()) delete band;
  }
  while (!FGroups.empty()) {
    TppGroup* group = FGroups.back();
    FGroups.pop_back();
    delete group;
  }
}

// Both indices are 0 when nothing is found. As 0 is also a valid place, callers have to look at
// the result.
bool TppCustomReport::FindObjectByName(const std::string& aName, int& aBandIndex, int& aObjectIndex) const {
  for (int b = 0; b < BandCount(); ++b) {
    int index = -1;
    if (Bands(b)->FindObjectByName(aName, index)) {
      aBandIndex = b;
      aObjectIndex = index;
      return true;
    }
  }
  aBandIndex = aObjectIndex = 0;
  return false;
}

// --- columns ----------------------------------------------------------------

bool TppCustomReport::ConfirmDeleteBeyond(int32_t aWidth, const std::string& aMessage) {
  // Without a designer nothing is checked or deleted and the answer is yes. With one, a dry run
  // looks for components beyond the width, the user is asked if there are any, and they are
  // deleted after consent. On false nothing has been deleted, and the caller has to put its old
  // values back.
  if (!FReportDesigner) return true;
  if (!DeleteObjectsBeyond(false, aWidth)) return true;
  if (!FReportDesigner->ConfirmWarning(aMessage)) return false;
  DeleteObjectsBeyond(true, aWidth);
  return true;
}

// With aDelete false it stops at the first component it would remove, so the dry run and the
// deletion share one rule. It walks a copy of the band list and goes backwards through each band,
// because a deleted component leaves the band and shifts those behind it.
bool TppCustomReport::DeleteObjectsBeyond(bool aDelete, int32_t aWidth) {
  bool found = false;
  for (TppBand* band : std::vector<TppBand*>(FBands)) {
    // Column bands are measured against the width of one column, so FmmColumnWidth must hold the
    // new value before this runs.
    const int32_t limit = band->IsColumnBand() && FColumns > 1 ? FmmColumnWidth : aWidth;
    for (int i = band->ObjectCount() - 1; i >= 0; --i) {
      TppComponent* c = band->Objects(i);
      // The left edge decides: with a limit of 100000 a component at 100000 stays, even if it
      // reaches further, and one at 100001 goes. Components anchored to the right are spared.
      if (c->mmLeft() <= limit || c->GetAnchors().Contains(TppAnchorType::atRight)) continue;
      found = true;
      if (!aDelete) return true;
      delete c;
    }
  }
  return found;
}

// Zero and negative counts become 1. While loading, just the count is taken, as the width comes
// from the stream. Otherwise count and width change first, because the check for components
// outside needs the new values, and both are restored if the user declines.
void TppCustomReport::SetColumns(int aValue) {
  const int oldColumns = FColumns;
  const int32_t oldWidth = FmmColumnWidth;
  FColumns = aValue <= 0 ? 1 : aValue;
  if (IsReadingOrLoading()) return;
  const int32_t printable = GetPrintableWidth();
  bool proceed = true;
  if (FColumns >= 2) {
    // The paper is shared out evenly: a printable width of 190500 and three columns give 63500
    // each. A remainder of the division stays unused at the right.
    FmmColumnWidth = printable / FColumns;
    proceed = ConfirmDeleteBeyond(printable, ppLoadStr(292));
    // Column bands are added on the step from one column to several, not on later changes, or
    // there would be duplicates. A report without any bands is skipped; CreateDefaultBands adds
    // them there.
    if (proceed && !HasState(ppstDesignShown) && oldColumns == 1 && !FBands.empty()) {
      CreateBand(ppbtColumnHeader);
      CreateBand(ppbtColumnFooter);
    }
  } else if (FReportDesigner) {
    FmmColumnWidth = printable;
    RemoveColumnBands(oldColumns, proceed);
  }
  if (proceed) {
    LayoutChanged();
  } else {
    FColumns = oldColumns;
    FmmColumnWidth = oldWidth;
  }
}

void TppCustomReport::RemoveColumnBands(int aOldColumns, bool& aProceed) {
  TppBand* header = GetBand(ppbtColumnHeader);
  TppBand* footer = GetBand(ppbtColumnFooter);
  // Acts when both column bands are present and there was more than one column before.
  // FReportDesigner must be set, since it is used below without a test; SetColumns calls this with
  // a designer only.
  if (aOldColumns <= 1 || !header || !footer) return;
  const bool inHeader = header->ObjectCount() > 0;
  const bool inFooter = footer->ObjectCount() > 0;
  if (inHeader || inFooter) {
    // A warning is needed when a band holds components: 293 when both do, 294 for the header
    // alone, 295 for the footer alone. Two empty bands go without a question.
    const int message = inHeader && inFooter ? 293 : inHeader ? 294 : 295;
    aProceed = FReportDesigner->ConfirmWarning(ppLoadStr(message));
  }
  if (aProceed && !HasState(ppstDesignShown)) {
    delete header;
    delete footer;
  }
}

float TppCustomReport::GetColumnWidth() const {
  return ppFromMMThousandths(FmmColumnWidth, FUnits, ppHorizontal, PrinterForUnits());
}

// During reading the number is kept raw, because it can't be converted before the units are known.
// During loading it is converted but not checked. After that it is limited to the printable width,
// and a refused change brings the old width back.
void TppCustomReport::SetColumnWidth(float aValue) {
  if (InState(TComponentStateItem::csReading)) {
    FRawColumnWidth = aValue;
    return;
  }
  const int32_t oldWidth = FmmColumnWidth;
  FmmColumnWidth = ppToMMThousandths(FUnits, ppHorizontal, PrinterForUnits(), aValue);
  if (InState(TComponentStateItem::csLoading)) return;
  const int32_t printable = GetPrintableWidth();
  FmmColumnWidth = std::min(FmmColumnWidth, printable);
  bool ok = true;
  if (FmmColumnWidth <= 0 && FColumns >= 2) {
    FmmColumnWidth = 0;
    // A width of zero means a single column. If the user declines, SetColumns restores the values
    // it met on entry, which include the width 0 set just above, so the count tells whether it
    // went through and the earlier width is restored at the end of this method.
    SetColumns(1);
    ok = FColumns == 1;
  }
  bool proceed = ok;
  if (FColumns > 1 && ok) {
    proceed = ConfirmDeleteBeyond(printable, ppLoadStr(292));
    // Drops the columns that no longer fit: with 190000 printable, a width of 60000 and four
    // columns, 190000 / 60000 gives 3. The width has been limited to the printable width, so the
    // result is at least 1 for a usable page; the test for zero guards the division.
    if (proceed && FmmColumnWidth > 0 && printable / FmmColumnWidth < FColumns) FColumns = printable / FmmColumnWidth;
  }
  if (proceed)
    LayoutChanged();
  else
    FmmColumnWidth = oldWidth;
}

int32_t TppCustomReport::GetspColumnWidth() const {
  return static_cast<int32_t>(ppFromMMThousandths(FmmColumnWidth, TppUnitType::utScreenPixels, ppHorizontal, nullptr));
}

// Streaming works on the stored list itself, without conversion. Otherwise the visible list is
// rebuilt from the stored one in the current units at each call. The list returned is live: a
// change made to it goes through the change handler into the stored list.
TStrings* TppCustomReport::GetColumnPositions() const {
  auto* self = const_cast<TppCustomReport*>(this);
  if (IsReadingOrLoading() || InState(TComponentStateItem::csWriting)) return &self->FStoredColumnPositions;
  // The handler is taken off during the rebuild. Otherwise each assignment would write the values
  // back, first unconverted and later rounded, and reset the report on a mere read.
  TNotifyEvent handler = FColumnPositions.OnChange;
  FColumnPositions.OnChange = TNotifyEvent();
  FColumnPositions.Assign(&FStoredColumnPositions);
  ppListFromMMThousandths(FColumnPositions, FUnits, ppHorizontal, PrinterForUnits());
  FColumnPositions.OnChange = handler;
  return &FColumnPositions;
}

void TppCustomReport::SetColumnPositions(TStrings* aValue) { FColumnPositions.Assign(aValue); }

void TppCustomReport::ColumnPositionsChangedHandler(TObject*) {
  // The stored list first takes the raw text. While loading it stays like that; afterwards it is
  // converted to thousandths of a millimetre in place.
  FStoredColumnPositions.Assign(&FColumnPositions);
  if (IsReadingOrLoading()) return;
  ppListToMMThousandths(FStoredColumnPositions, FUnits, ppHorizontal, PrinterForUnits());
  Reset();
}

// --- no data, limits, passes and units ----------------------------------------

void TppCustomReport::SetNoDataBehaviors(TppNoDataBehaviors aValue) {
  using N = TppNoDataBehaviorType;
  // A blank page and a blank report exclude each other, and the one that is new wins. If
  // ndBlankPage was set and both arrive, ndBlankPage is removed and ndBlankReport stays; the next
  // line does the same the other way round.
  if (FNoDataBehaviors.Contains(N::ndBlankPage) && aValue.Contains(N::ndBlankReport)) aValue.Exclude(N::ndBlankPage);
  if (FNoDataBehaviors.Contains(N::ndBlankReport) && aValue.Contains(N::ndBlankPage)) aValue.Exclude(N::ndBlankReport);
  // One of the two has to be present. A set with just ndMessageOnPage gains ndBlankPage here and
  // then loses ndMessageOnPage on the next line, so the result is ndBlankPage alone.
  if (!aValue.Contains(N::ndBlankPage) && !aValue.Contains(N::ndBlankReport)) aValue.Include(N::ndBlankPage);
  if (aValue.Contains(N::ndBlankPage) && aValue.Contains(N::ndMessageOnPage)) aValue.Exclude(N::ndMessageOnPage);
  FNoDataBehaviors = aValue;
  Reset();
}

void TppCustomReport::SetPageLimit(int32_t aValue) {
  FPageLimit = aValue;
  Reset();
}

void TppCustomReport::SetPassSetting(TppPassSettingType aValue) {
  FPassSetting = aValue;
  SetModified(true);
  Reset();
}

// Positions and widths need no conversion, as they are held in thousandths of a millimetre; the
// new unit matters when they are read or entered. Groups, bands and printer set-up keep a unit of
// their own and must be told.
void TppCustomReport::SetUnits(TppUnitType aValue) {
  FUnits = aValue;
  GetPrinterSetup()->SetUnits(aValue);
  for (TppGroup* group : FGroups) group->SetUnits(aValue);
  for (TppBand* band : FBands) band->SetUnits(aValue);
  if (!IsReadingOrLoading()) SendDesignEvent(kDesignUnitsChanged, kDesignEventGroup, this);
  SetModified(true);
}

// --- data pipeline ----------------------------------------------------------

void TppCustomReport::SetDataPipeline(TppDataPipeline* aValue) {
  // The old pipeline is unsubscribed before the new one is subscribed, so the report listens to
  // one at a time. Setting the same pipeline again has no effect.
  if (aValue == FDataPipeline) return;
  TppDataPipeline* old = FDataPipeline;
  if (FDataPipeline) RemoveEventNotify(FDataPipeline);
  FDataPipeline = aValue;
  if (FDataPipeline) {
    AddEventNotify(FDataPipeline);
    FDataPipelineName = FDataPipeline->Name();
  }
  // Loading ends here, so that the stream's own AutoStop and the pipelines of the components are
  // not overwritten.
  if (IsReadingOrLoading() || HasState(ppstTemplateLoading)) return;
  ppReassignDataPipeline(*this, aValue, old);
  // Without data there is no last record to end the report, so it has to stop by itself; with a
  // pipeline the data decides.
  AutoStop = FDataPipeline == nullptr;
  Reset();
}

void TppCustomReport::Notify(TppCommunicator* aSender, TppOperationType aOperation) {
  TppProducer::Notify(aSender, aOperation);
  // Both pointers refer to objects the report does not own. They are cleared when the object
  // reports its destruction, since the destructor and GetMainReport-style walks up the parents
  // would otherwise follow a dangling pointer.
  if (aOperation != TppOperationType::opDestroyed || !aSender) return;
  if (aSender == FDataPipeline) {
    FDataPipeline = nullptr;
    Reset();
  } else if (aSender == FParentReport) {
    FParentReport = nullptr;
  }
}

// --- generation hand-offs -----------------------------------------------------

void TppCustomReport::UpdateLookAhead() {
  for (TppBand* band : FBands) band->UpdateLookAhead();
}

void TppCustomReport::StartOfReport() {
  for (TppBand* band : FBands) band->StartOfReport();
  for (TppGroup* group : FGroups) group->StartOfReport();
}

void TppCustomReport::ResetData() {
  for (TppBand* band : FBands) band->ResetData();
  for (TppGroup* group : FGroups) group->ResetData();
}

// --- designer link and modification -----------------------------------------

void TppCustomReport::BeginUpdate() {
  // Calls nest: the outermost pair alone sets the state and sends the events. An EndUpdate without
  // a matching BeginUpdate is ignored, which keeps the count from going negative.
  if (FUpdateCount++ > 0) return;
  AddState(ppstReportUpdating);
  SendDesignEvent(kDesignUpdateBegins, kDesignEventGroup, this);
}

void TppCustomReport::EndUpdate() {
  if (FUpdateCount == 0) return;
  if (--FUpdateCount > 0) return;
  RemoveState(ppstReportUpdating);
  SendDesignEvent(kDesignUpdateEnds, kDesignEventGroup, this);
}

// Ignored during loading and between BeginUpdate and EndUpdate, so code that makes changes in such
// a block has to call it afterwards. The designer is told for false as well as for true.
void TppCustomReport::SetModified(bool aValue) {
  if (IsReadingOrLoading() || HasState(ppstReportUpdating)) return;
  FModified = aValue;
  if (FReportDesigner) FReportDesigner->ReportChanged(this);
}

void TppCustomReport::LayoutChanged() {
  // A copy is walked, so a band may join or leave the list while the sizes change.
  for (TppBand* band : std::vector<TppBand*>(FBands)) band->SizeChanged();
  SendDesignEvent(kDesignLayoutChanged, kDesignEventGroup, this);
  SetModified(true);
  Reset();
}

// The detach event goes out while the old designer is still set and the attach event once the new
// one is. Whether to load the layout is decided before the switch. Child reports get the designer
// by the same method and so pass it on to their own children, but they send no such events unless
// they are the main report.
void TppCustomReport::SetReportDesigner(TppReportDesigner* aDesigner) {
  if (aDesigner == FReportDesigner) return;
  const bool isMain = GetMainReport() == this;
  const bool loadTemplate = InState(TComponentStateItem::csDesigning) && SaveAsTemplate &&
                            !HasState(ppstTemplateLoading) && isMain;
  if (isMain) SendDesignEvent(kDesignDesignerDetached, kDesignEventGroup, this);
  FReportDesigner = aDesigner;
  if (loadTemplate && aDesigner) {
    if (auto* layout = dynamic_cast<IppReportTemplate*>(FTemplate.get())) layout->Load();
  }
  SetDesigner(aDesigner ? aDesigner->GetFormDesigner() : nullptr);
  if (isMain) SendDesignEvent(kDesignDesignerAttached, kDesignEventGroup, this);
  std::vector<TppComponent*> subReports;
  // Gathered after the layout may have been loaded, so the list comes from the bands the report
  // has now.
  for (TppBand* band : FBands) band->GetSubReports(subReports);
  for (TppComponent* sub : subReports)
    if (TppCustomReport* child = sub->GetChildReport()) child->SetReportDesigner(aDesigner);
}

void TppCustomReport::SetParentReport(TppCustomReport* aReport) {
  // The old parent is still linked while the detach event is sent, and the reference is dropped
  // after that. The designer comes along with a new parent; setting none leaves the current
  // designer in place.
  if (FParentReport) {
    SendDesignEvent(kDesignDesignerDetached, kDesignEventGroup, this);
    RemoveReference(FParentReport);
  }
  FParentReport = aReport;
  if (FParentReport) {
    SendDesignEvent(kDesignDesignerAttached, kDesignEventGroup, this);
    AddReference(FParentReport);
    SetReportDesigner(FParentReport->ReportDesigner());
  }
}

void TppCustomReport::SendDesignEvent(int aCode, int aGroup, TObject* aSender) {
  // Design events are held back while the main report prints, which spares the designer the
  // changes made during generation. A report being destroyed skips that question, and its events
  // go through.
  TppCustomReport* main = InState(TComponentStateItem::csDestroying) ? nullptr : GetMainReport();
  if (!main || !main->Printing()) TppProducer::SendDesignEvent(aCode, aGroup, aSender);
}

void TppCustomReport::SetName(const std::string& aName) {
  const std::string oldName = Name();
  TppProducer::SetName(aName);
  // At design time the names that begin with the old report name follow it: when Report1 becomes
  // Sales, Report1Label2 becomes SalesLabel2. Bands themselves are not renamed here. An empty old
  // name would match every component, hence the test.
  if (HasState(ppstDesignShown) && !oldName.empty()) {
    auto rename = [&](TComponent* c) {
      if (c->Name().compare(0, oldName.size(), oldName) == 0) c->SetName(aName + c->Name().substr(oldName.size()));
    };
    for (TppGroup* group : FGroups) rename(group);
    for (TppBand* band : FBands)
      for (int i = 0; i < band->ObjectCount(); ++i) rename(band->Objects(i));
  }
  SendDesignEvent(kDesignNameChanged, kDesignEventGroup, this);
}

void TppCustomReport::SetTemplate(TPersistent* aValue) {
  // Copies the settings into the report's own template object; aValue is not kept and stays with
  // the caller. None is ignored.
  if (FTemplate && aValue) FTemplate->Assign(aValue);
}

void TppCustomReport::ClearNotify() { SendNotify(this, TppOperationType::opReportCleared); }

// --- naming -----------------------------------------------------------------

TppCommunicator* TppCustomReport::FindUserName(const std::string& aName) const {
  // The report's own name wins, then bands in their sorted order, then groups, then the inherited
  // search. The component is looked up in the name index once, before the loop, instead of
  // searching each band. When none matches, objectBand equals the number of bands and the loop
  // never meets it.
  auto* self = const_cast<TppCustomReport*>(this);
  if (ppEqualText(GetUserName(), aName)) return self;
  // Each band before its components.
  auto [object, objectBand] = FirstObjectNamed(aName);
  for (size_t i = 0; i < FBands.size(); ++i) {
    if (ppEqualText(FBands[i]->GetUserName(), aName)) return FBands[i];
    if (i == objectBand) return object;
  }
  for (TppGroup* group : FGroups)
    if (ppEqualText(group->GetUserName(), aName)) return group;
  TppCommunicator* found = TppProducer::FindUserName(aName);
  // Bands, components and groups of other reports never count.
  if (dynamic_cast<TppBand*>(found) || dynamic_cast<TppComponent*>(found) || dynamic_cast<TppGroup*>(found))
    return nullptr;
  return found;
}

// Picks the first match in layout order from the candidates of the name index, which come in no
// order this code relies on. With matches in bands 3, 1 and 1, band 3 is replaced by band 1, and
// the place within band 1 decides between the other two. Candidates whose band is not in this
// report are passed over.
std::pair<TppComponent*, size_t> TppCustomReport::FirstObjectNamed(const std::string& aName) const {
  TppComponent* first = nullptr;
  size_t firstBand = FBands.size();
  for (TppComponent* c : FObjectNames.Find(aName)) {
    if (!ppEqualText(c->GetUserName(), aName)) continue;
    int index = IndexOfBand(c->Band());
    if (index < 0) continue;
    size_t band = static_cast<size_t>(index);
    if (band > firstBand) continue;
    // Places within a band are looked up only when two of it carry the name.
    if (band == firstBand && c->Band()->IndexOfObject(c) > c->Band()->IndexOfObject(first)) continue;
    first = c;
    firstBand = band;
  }
  return {first, firstBand};
}

void TppCustomReport::ChildUserNameChanged(TppCommunicator* aChild, const std::string& aOld) {
  // The old name is handed on so that the index can find the entry to move. Other children are not
  // kept in this index.
  if (auto* component = dynamic_cast<TppComponent*>(aChild)) FObjectNames.Renamed(component, aOld);
}

void TppCustomReport::ObjectJoined(TppComponent* aComponent) {
  // A component on a band that has not joined the report is left out; AddBand enters it when the
  // band does.
  if (IndexOfBand(aComponent->Band()) >= 0) FObjectNames.Add(aComponent);
}

void TppCustomReport::ObjectLeft(TppComponent* aComponent) { FObjectNames.Remove(aComponent); }

void TppCustomReport::CollectUserNameNumbers(const TppCommunicator* aObject, const std::string& aBase,
                                             std::vector<int>& aNumbers) const {
  std::vector<TppComponent*> candidates;
  if (ppIsSubReport(aObject)) {
    // Sub-reports are numbered across the main report and all its child reports, other components
    // just within this report. Without a main report the search starts here.
    const TppCustomReport* main = GetMainReport() ? GetMainReport() : this;
    CollectSubReports(*main, candidates);
  } else {
    for (TppBand* band : FBands)
      for (int i = 0; i < band->ObjectCount(); ++i)
        if (band->Objects(i)->InheritsFrom(aObject->ClassType())) candidates.push_back(band->Objects(i));
  }
  for (TppComponent* c : candidates) {
    // The object's own number does not count, so it can be given the number it already has.
    if (c == aObject) continue;
    if (int n = 0; ppUserNameNumber(aBase, c, n)) aNumbers.push_back(n);
  }
}

void TppCustomReport::GenerateUserName(const TppCommunicator* aObject, std::string& aName) const {
  if (dynamic_cast<const TppBand*>(aObject)) {
    aName = aObject->GetUserName();
    return;
  }
  const std::string base = ppClassNameWithoutTpp(aObject);
  std::vector<int> numbers;
  CollectUserNameNumbers(aObject, base, numbers);
  // The search for a gap needs ascending numbers. With 1, 2, 2, 4 next goes to 2 and 3, the second
  // 2 changes nothing, and 4 ends the loop, leaving 3. With no numbers in use the result is 1.
  std::sort(numbers.begin(), numbers.end());
  int next = 1;
  for (int n : numbers) {
    if (n == next) ++next;
    else if (n > next) break;
  }
  aName = base + std::to_string(next);
}

// --- other ------------------------------------------------------------------

void TppCustomReport::ChangeOwner(TComponent* aNewOwner) {
  // The whole content moves along, so that it is freed and streamed with the same owner as the
  // report. The template learns the new owner as its root.
  if (aNewOwner == Owner()) return;
  TppProducer::ChangeOwner(aNewOwner);
  for (TppGroup* group : FGroups) group->ChangeOwner(aNewOwner);
  for (TppBand* band : FBands) band->ChangeOwner(aNewOwner);
  for (TppCommunicator* module : FModules) module->ChangeOwner(aNewOwner);
  if (auto* layout = dynamic_cast<IppReportTemplate*>(FTemplate.get())) layout->SetRoot(aNewOwner);
}

// States are handed to the engine and all parts, which can then test their own bits without asking
// the report. They are plain bits and not counted, which is why BeginUpdate keeps a count of its
// own.
void TppCustomReport::AddState(TppStateBits aBits) {
  TppProducer::AddState(aBits);
  for (TppBand* band : FBands) band->AddState(aBits);
  for (TppGroup* group : FGroups) group->AddState(aBits);
  if (FEngine) FEngine->AddState(aBits);
  for (TppCommunicator* module : FModules) module->AddState(aBits);
}

void TppCustomReport::RemoveState(TppStateBits aBits) {
  TppProducer::RemoveState(aBits);
  for (TppBand* band : FBands) band->RemoveState(aBits);
  for (TppGroup* group : FGroups) group->RemoveState(aBits);
  if (FEngine) FEngine->RemoveState(aBits);
  for (TppCommunicator* module : FModules) module->RemoveState(aBits);
}

void TppCustomReport::LanguageChanged() {
  TppProducer::LanguageChanged();
  for (TppBand* band : FBands) band->LanguageChanged();
  if (auto* layout = dynamic_cast<IppReportTemplate*>(FTemplate.get())) layout->SetLanguageIndex(LanguageIndex());
  SendDesignEvent(kDesignLanguageChanged, kDesignEventGroup, this);
  SendNotify(this, TppOperationType::opLanguageChanged);
}

void TppCustomReport::PrinterSetupChanged() {
  TppProducer::PrinterSetupChanged();
  GetPrinterSetup()->SetUnits(FUnits);
  // Child reports of sub-reports that follow this report's paper take it.
  std::vector<TppComponent*> subReports;
  for (TppBand* band : FBands) band->GetSubReports(subReports);
  for (TppComponent* sub : subReports) {
    TppCustomReport* child = sub->GetChildReport();
    // The property is looked up by name, so its presence is tested before its value is read. A
    // child that takes the set-up runs through its own change handling.
    if (child && IsPublishedProp(sub, "ParentPrinterSetup") && GetOrdProp(sub, "ParentPrinterSetup") != 0)
      child->SetPrinterSetup(GetPrinterSetup());
  }
}

void TppCustomReport::PageDefChanged() {
  TppProducer::PageDefChanged();
  LayoutChanged();
}

void TppCustomReport::CanChangePageDef(TObject* aSender, TppPageDef* aPageDef, bool& aAllow) {
  TppProducer::CanChangePageDef(aSender, aPageDef, aAllow);
  if (!aAllow || !aPageDef) return;
  // Runs before the change, so GetPrintableWidth still gives the old width. Height and other
  // changes that keep the width pass without a question. On consent the components beyond the new
  // width are already deleted here.
  const int32_t width = aPageDef->GetmmPrintableWidth();
  if (width != GetPrintableWidth()) aAllow = ConfirmDeleteBeyond(width, ppLoadStr(328));
}

// Bands of groups are left out, since the groups are passed on separately and listing both would
// stream such a band twice. Empty modules are dropped only from a stand-alone report outside
// design time.
void TppCustomReport::GetChildren(const TGetChildProc& aProc, TComponent*) {
  for (TppBand* band : FBands)
    if (!band->GetGroup()) aProc(band);
  for (TppGroup* group : FGroups) aProc(group);
  const bool streamAll = InState(TComponentStateItem::csDesigning) || !IsStandAloneReport();
  for (TppCommunicator* module : FModules)
    if (streamAll || !module->HasState(ppstModuleEmpty)) aProc(module);
}

void TppCustomReport::DefineProperties(TFiler& aFiler) {
  TppProducer::DefineProperties(aFiler);
  aFiler.DefineProperty(
      "mmColumnWidth", [this](TReader& r) { FmmColumnWidth = ppReadIntegerOrFloat(r); },
      [this](TWriter& w) { w.WriteInteger(FmmColumnWidth); }, true);
  // The name is written when a pipeline is set; that condition is also what allows the writer to
  // use FDataPipeline without a test.
  aFiler.DefineProperty(
      "DataPipelineName", [this](TReader& r) { FDataPipelineName = r.ReadString(); },
      [this](TWriter& w) { w.WriteString(FDataPipeline->Name()); }, FDataPipeline != nullptr);
  // Properties of old templates, read and never written again.
  aFiler.DefineProperty("UserName", [](TReader& r) { r.ReadString(); }, nullptr, false);
  aFiler.DefineProperty("RulerUnits", [this](TReader& r) { ReadRulerUnits(r.ReadIdent()); }, nullptr, false);
}

void TppCustomReport::ReadRulerUnits(const std::string& aIdent) {
  if (aIdent == "utPixels") SetUnits(TppUnitType::utScreenPixels);
  else if (aIdent == "utInches") SetUnits(TppUnitType::utInches);
  else if (aIdent == "utMillimeters") SetUnits(TppUnitType::utMillimeters);
}

void TppCustomReport::ReadState(TReader& aReader) {
  // The name is taken before the inherited reading because the reference itself may not resolve
  // while the stream is read. An absent property leaves the current name alone.
  const std::string pipeline = TppHReaderUtils::ReadIdentProperty(aReader, "DataPipeline");
  if (!pipeline.empty()) FDataPipelineName = pipeline;
  TppProducer::ReadState(aReader);
}

void TppCustomReport::Loaded() {
  // Comes before the inherited Loaded, while the loading state is still set, so a pipeline
  // assigned here leaves AutoStop as it was read.
  ppResolveReportPipelines(*this);
  TppProducer::Loaded();
  // The bands follow the report's own properties in the stream, so they were not there yet when
  // SetUnits went through the list.
  for (TppBand* band : FBands) band->SetUnits(FUnits);
}

// --- modules ----------------------------------------------------------------

void TppCustomReport::AddModule(TppCommunicator* aModule) {
  FModules.push_back(aModule);
  AddReference(aModule);
}

void TppCustomReport::RemoveModule(TppCommunicator* aModule) {
  auto it = std::find(FModules.begin(), FModules.end(), aModule);
  if (it == FModules.end()) return;
  FModules.erase(it);
  RemoveReference(aModule);
}

void TppCustomReport::FreeModules() {
  while (!FModules.empty()) {
    TppCommunicator* module = FModules.back();
    // Shortens the list, which is what ends the loop, and drops the reference before the module is
    // deleted.
    RemoveModule(module);
    delete module;
  }
}

TppCommunicator* TppCustomReport::GetModuleOfClass(const TClassInfo& aClass) const {
  // Accepts descendants of the class and gives the first in the order of adding, while
  // GetCodeModule compares the exact class name.
  for (TppCommunicator* module : FModules)
    if (module->InheritsFrom(aClass)) return module;
  return nullptr;
}

TppCommunicator* TppCustomReport::GetCodeModule() const {
  for (TppCommunicator* module : FModules)
    if (module->ClassName() == "TraCodeModule") return module;
  return nullptr;
}

bool TppCustomReport::ParentHasCodeModule() const {
  // Starts at the parent, so a code module of this report itself does not count.
  for (TppCustomReport* r = FParentReport; r; r = r->ParentReport())
    if (r->GetCodeModule()) return true;
  return false;
}
