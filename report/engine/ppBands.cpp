#include "report/engine/ppBands.h"

#include <algorithm>

#include "report/data/ppDataPipeline.h"
#include "report/model/ppCustomReport.h"
#include "report/model/ppGroup.h"
#include "report/model/ppResourceManager.h"
#include "report/model/ppUtils.h"

namespace {

constexpr int kNoCustomField = 300;  // "No CustomField Assigned."
constexpr int kNoDataField = 301;    // "No DataField Assigned."
constexpr int32_t kFooterKeyBase = 99999998;

}  // namespace

IMPLEMENT_CLASSINFO(TppBasicBand, (TClassInfo::Define<TppBasicBand, TppBand>("TppBasicBand")))

IMPLEMENT_CLASSINFO(TppPageBand,
                    (TClassInfo::Define<TppPageBand, TppBasicBand>("TppPageBand")
                         .Property("PrintHeight", &TppBand::PrintHeight, &TppBand::SetPrintHeight)
                         .Default(TppPrintHeightType::phStatic)
                         .Property("PrintOnFirstPage", &TppPageBand::PrintOnFirstPage, &TppPageBand::SetPrintOnFirstPage)
                         .Default(true)
                         .Property("PrintOnLastPage", &TppPageBand::PrintOnLastPage, &TppPageBand::SetPrintOnLastPage)
                         .Default(true)))

IMPLEMENT_CLASSINFO(TppHeaderBand, (TClassInfo::Define<TppHeaderBand, TppPageBand>("TppHeaderBand")
                                        .Property("BottomOffset", &TppBand::GetBottomOffset, &TppBand::SetBottomOffset)
                                        .Stored(false)
                                        .Property("PrintPosition", &TppBand::GetPrintPosition,
                                                  &TppBand::SetPrintPosition)
                                        .Stored(false)))

IMPLEMENT_CLASSINFO(TppFooterBand, (TClassInfo::Define<TppFooterBand, TppPageBand>("TppFooterBand")))

IMPLEMENT_CLASSINFO(TppReportBand,
                    (TClassInfo::Define<TppReportBand, TppBasicBand>("TppReportBand")
                         .Property("BottomOffset", &TppBand::GetBottomOffset, &TppBand::SetBottomOffset)
                         .Stored(false)
                         .Property("NewPage", &TppReportBand::NewPage, &TppReportBand::SetNewPage)
                         .Default(false)
                         .Property("PrintHeight", &TppBand::PrintHeight, &TppBand::SetPrintHeight)
                         .Default(TppPrintHeightType::phStatic)
                         .Property("PrintPosition", &TppBand::GetPrintPosition, &TppBand::SetPrintPosition)
                         .Stored(false)))

IMPLEMENT_CLASSINFO(TppTitleBand, (TClassInfo::Define<TppTitleBand, TppReportBand>("TppTitleBand")))
IMPLEMENT_CLASSINFO(TppSummaryBand, (TClassInfo::Define<TppSummaryBand, TppReportBand>("TppSummaryBand")))

IMPLEMENT_CLASSINFO(TppColumnHeaderBand,
                    (TClassInfo::Define<TppColumnHeaderBand, TppBasicBand>("TppColumnHeaderBand")
                         .Property("BottomOffset", &TppBand::GetBottomOffset, &TppBand::SetBottomOffset)
                         .Stored(false)
                         .Property("PrintHeight", &TppBand::PrintHeight, &TppBand::SetPrintHeight)
                         .Default(TppPrintHeightType::phStatic)
                         .Property("PrintPosition", &TppBand::GetPrintPosition, &TppBand::SetPrintPosition)
                         .Stored(false)))

IMPLEMENT_CLASSINFO(TppColumnFooterBand,
                    (TClassInfo::Define<TppColumnFooterBand, TppBasicBand>("TppColumnFooterBand")
                         .Property("PrintHeight", &TppBand::PrintHeight, &TppBand::SetPrintHeight)
                         .Default(TppPrintHeightType::phStatic)))

IMPLEMENT_CLASSINFO(TppDetailBand,
                    (TClassInfo::Define<TppDetailBand, TppBasicBand>("TppDetailBand")
                         .Property("BandsPerRecord", &TppDetailBand::BandsPerRecord, &TppDetailBand::SetBandsPerRecord)
                         .Default(1)
                         .Property("BottomOffset", &TppBand::GetBottomOffset, &TppBand::SetBottomOffset)
                         .Stored(false)
                         .Property("ColumnTraversal", &TppDetailBand::ColumnTraversal,
                                   &TppDetailBand::SetColumnTraversal)
                         .Default(TppColumnTraversalType::ctTopToBottom)
                         .Property("PrintCount", &TppBand::PrintCount, &TppBand::SetPrintCount)
                         .Default(0)
                         .Property("PrintHeight", &TppBand::PrintHeight, &TppBand::SetPrintHeight)
                         .Default(TppPrintHeightType::phStatic)
                         .Property("PrintPosition", &TppBand::GetPrintPosition, &TppBand::SetPrintPosition)
                         .Stored(false)))

IMPLEMENT_CLASSINFO(TppPageStyle,
                    (TClassInfo::Define<TppPageStyle, TppBasicBand>("TppPageStyle")
                         .Property("EndPage", &TppPageStyle::EndPage, &TppPageStyle::SetEndPage)
                         .Property("PageList", &TppPageStyle::GetPageList, &TppPageStyle::SetPageList)
                         .Property("PageSetting", &TppPageStyle::PageSetting, &TppPageStyle::SetPageSetting)
                         .Default(TppPageSettingType::psAll)
                         .Property("SinglePage", &TppPageStyle::SinglePage, &TppPageStyle::SetSinglePage)
                         .Property("StartPage", &TppPageStyle::StartPage, &TppPageStyle::SetStartPage)
                         .Property("ValidPages", &TppPageStyle::ValidPages, &TppPageStyle::SetValidPages)))

IMPLEMENT_CLASSINFO(TppGroupBand,
                    (TClassInfo::Define<TppGroupBand, TppBand>("TppGroupBand")
                         .Property("BottomOffset", &TppBand::GetBottomOffset, &TppBand::SetBottomOffset)
                         .Stored(false)
                         .Property("PrintHeight", &TppBand::PrintHeight, &TppBand::SetPrintHeight)
                         .Default(TppPrintHeightType::phStatic)
                         .Property("PrintPosition", &TppBand::GetPrintPosition, &TppBand::SetPrintPosition)
                         .Stored(false)))

IMPLEMENT_CLASSINFO(TppGroupHeaderBand, (TClassInfo::Define<TppGroupHeaderBand, TppGroupBand>("TppGroupHeaderBand")))
IMPLEMENT_CLASSINFO(TppGroupFooterBand, (TClassInfo::Define<TppGroupFooterBand, TppGroupBand>("TppGroupFooterBand")))

namespace {

// Reports and templates create bands by class name.
const TClassInfo* const kBandClasses[] = {
    &TppHeaderBand::ClassInfo(),       &TppFooterBand::ClassInfo(),       &TppTitleBand::ClassInfo(),
    &TppSummaryBand::ClassInfo(),      &TppColumnHeaderBand::ClassInfo(), &TppColumnFooterBand::ClassInfo(),
    &TppDetailBand::ClassInfo(),       &TppPageStyle::ClassInfo(),        &TppGroupHeaderBand::ClassInfo(),
    &TppGroupFooterBand::ClassInfo()};

struct TBandsUnit {
  TBandsUnit() {
    for (const TClassInfo* info : kBandClasses) RegisterClass(*info);
  }
  ~TBandsUnit() {
    for (const TClassInfo* info : kBandClasses) UnRegisterClass(*info);
  }
};
const TBandsUnit BandsUnit;

}  // namespace

// --- basic bands ---------------------------------------------------------------

TppBasicBand::~TppBasicBand() {
  if (Report()) SetReport(nullptr);
}

std::string TppBasicBand::GetDefaultCaption() const { return ppLoadStr(CaptionNumber()); }

void TppBasicBand::StoreFlag(bool& aField, bool aValue) {
  if (!Report() || aField == aValue) return;
  aField = aValue;
  PropertyChanged();
  ResetReport();
}

void TppReportBand::ResetObjects() {
  TppBasicBand::ResetObjects();
  FNewPageDone = false;
}

TppColumnHeaderBand::TppColumnHeaderBand(TComponent* aOwner) : TppBasicBand(aOwner) { SetmmHeight(0); }

TppColumnFooterBand::TppColumnFooterBand(TComponent* aOwner) : TppBasicBand(aOwner) { SetmmHeight(0); }

// --- detail band ---------------------------------------------------------------

void TppDetailBand::SetBandsPerRecord(int32_t aValue) { FBandsPerRecord = std::max(aValue, 1); }

void TppDetailBand::SetColumnTraversal(TppColumnTraversalType aValue) {
  FColumnTraversal = aValue;
  ResetReport();
  // Prints side by side share one row height.
  if (aValue == TppColumnTraversalType::ctLeftToRight && PrintHeight() == TppPrintHeightType::phDynamic)
    StorePrintHeight(TppPrintHeightType::phStatic);
}

TppColumnTraversalType TppDetailBand::EffectiveColumnTraversal() const {
  if (FColumnTraversal == TppColumnTraversalType::ctLeftToRight && (!Report() || Report()->Columns() < 2))
    return TppColumnTraversalType::ctTopToBottom;
  return FColumnTraversal;
}

void TppDetailBand::SetPrintHeight(TppPrintHeightType aValue) {
  if (aValue == TppPrintHeightType::phDynamic && FColumnTraversal == TppColumnTraversalType::ctLeftToRight) return;
  TppBasicBand::SetPrintHeight(aValue);
}

// --- page style ----------------------------------------------------------------

bool TppPageStyle::SelectsPage(int32_t aPageNo, bool aPageCountKnown, int32_t aPageCount) const {
  switch (FPageSetting) {
    case TppPageSettingType::psAll: return GetVisible();
    case TppPageSettingType::psPageList:
      return FPageList && FPageList->IndexOf(std::to_string(aPageNo)) >= 0;
    case TppPageSettingType::psSinglePage: return aPageNo == FSinglePage;
    case TppPageSettingType::psFirstPage: return aPageNo == 1;
    case TppPageSettingType::psLastPage: return aPageCountKnown && aPageNo == aPageCount;
    // StartPage to EndPage inclusive; an EndPage below StartPage leaves the
    // range open at the top.
    case TppPageSettingType::psPageRange:
      return aPageNo >= FStartPage && (FEndPage < FStartPage || aPageNo <= FEndPage);
  }
  return false;
}

bool TppPageStyle::SelectionLocked() const { return Report() && Report()->Printing(); }

void TppPageStyle::SelectionChanged() {
  PropertyChanged();
  ResetReport();
}

void TppPageStyle::StoreSelection(int32_t& aField, int32_t aValue) {
  if (SelectionLocked() || aField == aValue) return;
  aField = aValue;
  SelectionChanged();
}

void TppPageStyle::SetPageSetting(TppPageSettingType aValue) {
  if (SelectionLocked() || aValue == FPageSetting) return;
  FPageSetting = aValue;
  // The last page is known only after a first pass.
  if (aValue == TppPageSettingType::psLastPage && Report() &&
      Report()->PassSetting() != TppPassSettingType::psTwoPass)
    Report()->SetPassSetting(TppPassSettingType::psTwoPass);
  SelectionChanged();
}

TStrings* TppPageStyle::GetPageList() const {
  if (!FPageList) FPageList = std::make_unique<TStringList>();
  return FPageList.get();
}

void TppPageStyle::SetPageList(TStrings* aValue) {
  if (SelectionLocked()) return;
  GetPageList()->Assign(aValue);
  SelectionChanged();
}

void TppPageStyle::SetValidPages(const std::string& aValue) {
  if (SelectionLocked() || aValue == FValidPages) return;
  FValidPages = aValue;
  ppTextToPageList(aValue, *GetPageList(), true);
  FPageSetting = TppPageSettingType::psPageList;
  SelectionChanged();
}

// --- group bands ---------------------------------------------------------------

TppGroupBand::TppGroupBand(TComponent* aOwner) : TppBand(aOwner) { SetmmHeight(0); }

// The group holds the link between the two: it tells the band when it goes.
TppGroupBand::~TppGroupBand() {
  if (!FGroup) return;
  if (FGroup->HeaderBand() == this) FGroup->SetHeaderBand(nullptr);
  if (FGroup->FooterBand() == this) FGroup->SetFooterBand(nullptr);
  FGroup = nullptr;
}

void TppGroupBand::SetGroup(TppGroup* aGroup) {
  if (aGroup == FGroup) return;
  if (FGroup) AttachTo(FGroup, nullptr);
  FGroup = aGroup;
  if (!FGroup) return;
  AttachTo(FGroup, this);
  SetCaption(ppLoadStr(CaptionNumber()));
  UpdateCaption();
}

void TppGroupBand::UpdateCaption() {
  if (FGroup) SetCaption(Description());
}

std::string TppGroupBand::Description() const {
  if (!FGroup || !Report()) return "";
  std::string what = FGroup->BreakName();
  if (what.empty())
    what = ppLoadStr(FGroup->BreakType() == TppBreakType::btCustomField ? kNoCustomField : kNoDataField);
  else if (FGroup->DataPipeline() && FGroup->BreakType() == TppBreakType::btDataField)
    what = FGroup->DataPipeline()->GetFieldAliasForName(what);
  return ppLoadStr(CaptionNumber()) + "[" + std::to_string(FGroup->GetGroupNo()) + "]: " + what;
}

void TppGroupBand::ResetObjects() {
  TppBand::ResetObjects();
  FGeneration = false;
  FSaveGeneration = false;
}

void TppGroupBand::SetParentComponent(TComponent* aParent) {
  if (auto* group = dynamic_cast<TppGroup*>(aParent)) SetGroup(group);
}

TComponent* TppGroupBand::GetParentComponent() const { return FGroup; }

void TppGroupBand::Notify(TppCommunicator* aSender, TppOperationType aOperation) {
  TppBand::Notify(aSender, aOperation);
  if (aOperation == TppOperationType::opDestroyed && aSender && aSender == FGroup) FGroup = nullptr;
}

TppBandRank TppGroupHeaderBand::GetRank() const {
  if (!GetGroup()) return {};
  return {4, GetGroup()->GetGroupNo()};
}

uint16_t TppGroupHeaderBand::GetKindFlags() const {
  uint16_t kind = ppbkGroupHeader;
  TppGroup* group = GetGroup();
  if (!group) return kind;
  if (group->ReprintOnSubsequentPage()) kind |= ppbkHeader;
  if (Report() && Report()->Columns() > 1 && group->ReprintOnSubsequentColumn()) kind |= ppbkColumnHeader;
  return kind;
}

void TppGroupHeaderBand::ResetObjects() {
  TppGroupBand::ResetObjects();
  TppCustomEngine* engine = Report() ? Report()->Engine() : nullptr;
  FAlreadyPageBreak = !(engine && engine->GetPageHasOutput());
  FAlreadyColumnBreak = true;
  SetGeneration(true);
  SetSaveGeneration(true);
}

void TppGroupHeaderBand::AttachTo(TppGroup* aGroup, TppBand* aBand) { aGroup->SetHeaderBand(aBand); }

TppBandRank TppGroupFooterBand::GetRank() const {
  if (!GetGroup()) return {};
  return {6, kFooterKeyBase - GetGroup()->GetGroupNo()};
}

void TppGroupFooterBand::AttachTo(TppGroup* aGroup, TppBand* aBand) { aGroup->SetFooterBand(aBand); }
