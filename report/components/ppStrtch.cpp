/*
 * Places a printable on the page, decides how much of it fits and carries the rest over to the
 * next page. Generate drives each pass: CalcPosition gets the top and layout limit from CalcTop,
 * lets CalcContent measure the content, and then the shifters, the components placed below this
 * one, are generated in turn. OverFlow, FPartialGeneration, FShiftersStarted and FShifterIndex
 * carry unfinished work from page to page and are what the page checkpoints keep. BeforeBandPrint
 * has to run before Generate and AfterBandPrint after it, because they clear the per-pass state
 * and settle what resumes. The property setters keep stretching, shifting and reprinting from
 * contradicting one another.
 */
#include "report/components/ppStrtch.h"

#include <algorithm>

#include "platform/core/Filer.h"
#include "report/page/ppPage.h"
#include "report/model/ppClasUt.h"
#include "report/engine/ppCustomBand.h"
#include "report/engine/ppEngine.h"
#include "report/model/ppCustomReport.h"
#include "report/model/ppExceptions.h"
#include "report/model/ppResourceManager.h"
#include "report/model/ppUnits.h"

IMPLEMENT_CLASSINFO(TppStretchable, (TClassInfo::Define<TppStretchable, TppComponent>("TppStretchable")))

namespace {

// Where the parent (a shift target, the band or a region) lets the component start.
struct TParentPlace {
  // The parent's current print position, where a component that overflowed resumes.
  int32_t Anchor = 0;
  int32_t PageBottom = 0;
  // The parent is finishing a partial generation, so the design place moves up by Adjustment and
  // the other rules for the top are skipped.
  bool Partial = false;
  int32_t Adjustment = 0;
  int32_t Top = 0;
  // The printed top of the region or band. It stays 0 for a shifter, which starts where its target
  // ended.
  int32_t MinimumTop = 0;
  // Lowest stretching child of the parent once the parent has used space. It takes precedence over
  // Growth for a component that shifts with its parent.
  TppComponent* Lowest = nullptr;
  int32_t Growth = 0;
};

}  // namespace

TppStretchable::TppStretchable(TComponent* aOwner) : TppComponent(aOwner) {
  // 12 bytes, of which WriteStretchRecord fills the first 10. A subclass that stores more sets a
  // larger size in its own constructor.
  SetCacheRecordSize(CacheRecordBytes);
  InitAutoSize(false);
  SetmmBounds(0, 0, ppToMMThousandths(TppUnitType::utScreenPixels, ppHorizontal, nullptr, 185),
              ppToMMThousandths(TppUnitType::utScreenPixels, ppVertical, nullptr, 89));
}

TppStretchable::~TppStretchable() {
  if (FShiftRelativeTo) FShiftRelativeTo->RemoveShifter(this);
  // The shifters' pointers are cleared directly, so none of them calls RemoveShifter on this
  // object later.
  for (TppStretchable* s : std::vector<TppStretchable*>(FShifters)) s->FShiftRelativeTo = nullptr;
}

// The dynamic_cast gives null when there is no band or the band is of another kind, so callers
// test the result.
TppCustomBand* TppStretchable::ParentBand() const { return dynamic_cast<TppCustomBand*>(Band()); }

TppStretchable* TppStretchable::ParentRegion() const { return dynamic_cast<TppStretchable*>(Region()); }

void TppStretchable::ChangeAndReset() {
  PropertyChanged();
  ResetReport();
}

// --- properties ----------------------------------------------------------------

void TppStretchable::SetStretch(bool aValue) {
  // While loading the flag is just stored. The rules below would otherwise change properties and
  // parents that are still being read.
  if (IsReadingOrLoading()) {
    FStretch = aValue;
    return;
  }
  // A component with shifters has to keep stretching, so switching off is ignored until the last
  // one is removed.
  if (!aValue && !FShifters.empty()) return;
  FStretch = aValue;
  if (aValue) {
    TppAnchors anchors = GetAnchors();
    // A component anchored to the bottom cannot grow downwards, so that anchor becomes a top
    // anchor.
    if (anchors.Contains(TppAnchorType::atBottom)) {
      anchors.Exclude(TppAnchorType::atBottom);
      anchors.Include(TppAnchorType::atTop);
      TppComponent::SetAnchors(anchors);
    }
    // The qualified calls bypass this class's overrides, which call SetStretch(false) when given
    // true and drop the shift target.
    TppPrintable::SetReprintOnOverFlow(false);
    TppPrintable::SetStretchWithParent(false);
    // The parent has to be able to grow too. A region is made to stretch, which passes the demand
    // on to its own parent; a static band becomes dynamic.
    if (TppStretchable* region = ParentRegion()) {
      if (!region->GetStretch()) region->SetStretch(true);
    } else if (Band() && Band()->PrintHeight() == TppPrintHeightType::phStatic) {
      Band()->SetPrintHeight(TppPrintHeightType::phDynamic);
    }
  }
  ChangeAndReset();
}

void TppStretchable::SetAnchors(TppAnchors aValue) {
  if (FStretch && aValue.Contains(TppAnchorType::atBottom)) return;
  TppComponent::SetAnchors(aValue);
}

void TppStretchable::SetShiftWithParent(bool aValue) {
  TppComponent::SetShiftWithParent(aValue);
  if (!aValue || IsReadingOrLoading()) return;
  // Moving with the parent excludes following another component, so the target goes first.
  // SetStretch(false) then has no effect if this component has shifters of its own.
  SetShiftRelativeTo(nullptr);
  SetStretch(false);
}

void TppStretchable::SetStretchWithParent(bool aValue) {
  TppComponent::SetStretchWithParent(aValue);
  if (!aValue || IsReadingOrLoading()) return;
  SetShiftRelativeTo(nullptr);
  SetStretch(false);
}

void TppStretchable::SetReprintOnOverFlow(bool aValue) {
  TppComponent::SetReprintOnOverFlow(aValue);
  if (!aValue || IsReadingOrLoading()) return;
  SetShiftRelativeTo(nullptr);
  SetStretch(false);
}

void TppStretchable::SetShiftRelativeTo(TppStretchable* aTarget) {
  if (aTarget == FShiftRelativeTo) return;
  // Thrown before anything is changed, so a refused target leaves the old relation intact.
  if (!ppIsValidShiftRelativeTo(this, aTarget)) throw EInvalidPropertyError(ppLoadStr(342));
  if (FShiftRelativeTo) FShiftRelativeTo->RemoveShifter(this);
  FShiftRelativeTo = aTarget;
  ChangeAndReset();
  if (!aTarget) return;
  aTarget->AddShifter(this);
  if (IsReadingOrLoading()) return;
  // A shifter gets its top from its target, so the settings that tie it to the parent are cleared.
  // The qualified calls avoid the overrides of this class.
  TppPrintable::SetReprintOnOverFlow(false);
  TppComponent::SetShiftWithParent(false);
  TppPrintable::SetStretchWithParent(false);
}

TppStretchable* TppStretchable::GetShiftRelativeTo() const {
  if (FShiftRelativeTo && !InState(TComponentStateItem::csWriting) && FShiftRelativeTo->Band() != Band())
    return nullptr;
  return FShiftRelativeTo;
}

void TppStretchable::AddShifter(TppStretchable* aShifter) {
  // The list is filled before SetStretch runs, and from then on SetStretch refuses to switch
  // stretching off.
  FShifters.push_back(aShifter);
  if (!FStretch) SetStretch(true);
  AddReference(aShifter);
}

void TppStretchable::RemoveShifter(TppStretchable* aShifter) {
  auto it = std::find(FShifters.begin(), FShifters.end(), aShifter);
  if (it == FShifters.end()) return;
  FShifters.erase(it);
  RemoveReference(aShifter);
}

void TppStretchable::Notify(TppCommunicator* aSender, TppOperationType aOperation) {
  TppComponent::Notify(aSender, aOperation);
  // Just pointers are compared here, because the sender is being destroyed. An object in its own
  // destruction skips this, as its destructor undoes the links.
  if (aOperation != TppOperationType::opDestroyed || !aSender || InState(TComponentStateItem::csDestroying)) return;
  if (aSender == FShiftRelativeTo) FShiftRelativeTo = nullptr;
  auto it = std::find(FShifters.begin(), FShifters.end(), aSender);
  if (it != FShifters.end()) FShifters.erase(it);
}

void TppStretchable::SetRegion(TppComponent* aRegion) {
  // Refusing anything but a region is also what makes the static_cast below valid.
  if (aRegion && !aRegion->IsRegion()) return;
  TppComponent::SetRegion(aRegion);
  if (!aRegion) return;
  SetShiftRelativeTo(nullptr);
  auto* region = static_cast<TppStretchable*>(aRegion);
  // A region placed below one of its own children would make each wait for the other's position,
  // so that link is cut.
  if (region->ShiftRelativeTo() == this) region->SetShiftRelativeTo(nullptr);
}

void TppStretchable::SetKeepTogether(bool aValue) {
  FKeepTogether = aValue;
  ChangeAndReset();
}

void TppStretchable::SetmmBottomOffset(int32_t aValue) {
  FmmBottomOffset = aValue;
  ChangeAndReset();
}

void TppStretchable::SetmmOverFlowOffset(int32_t aValue) {
  FmmOverFlowOffset = aValue;
  ChangeAndReset();
}

void TppStretchable::SetmmStopPosition(int32_t aValue) {
  FmmStopPosition = aValue;
  ChangeAndReset();
}

float TppStretchable::GetBottomOffset() const { return MMThousandthsToUnits(FmmBottomOffset, Units(), ppVertical); }
void TppStretchable::SetBottomOffset(float aValue) { SetmmBottomOffset(UnitsToMMThousandths(aValue, Units(), ppVertical)); }
float TppStretchable::GetOverFlowOffset() const { return MMThousandthsToUnits(FmmOverFlowOffset, Units(), ppVertical); }
void TppStretchable::SetOverFlowOffset(float aValue) {
  SetmmOverFlowOffset(UnitsToMMThousandths(aValue, Units(), ppVertical));
}
float TppStretchable::GetStopPosition() const { return MMThousandthsToUnits(FmmStopPosition, Units(), ppVertical); }
void TppStretchable::SetStopPosition(float aValue) { SetmmStopPosition(UnitsToMMThousandths(aValue, Units(), ppVertical)); }

void TppStretchable::SetUserName(const std::string& aValue) {
  const std::string old = GetUserName();
  TppComponent::SetUserName(aValue);
  if (old == GetUserName() || InState(TComponentStateItem::csReading)) return;
  const std::string caption = CaptionValue();
  // The caption follows the name while it is empty or still equals the old name. With name and
  // caption "Box1", renaming to "Total" changes both; a caption "Sum" stays.
  if (caption.empty() || caption == old) SetCaption(GetUserName());
}

void TppStretchable::BoundsChanged() {
  TppComponent::BoundsChanged();
  if (Designing() && FStretch && Band()) ResetReport();
}

void TppStretchable::DefineProperties(TFiler& aFiler) {
  TppComponent::DefineProperties(aFiler);
  // The integers are stored rather than the unit-dependent floats. Reading fills the fields
  // directly, so loading triggers no report reset, and values written as floats are accepted too.
  aFiler.DefineProperty(
      "mmBottomOffset", [this](TReader& r) { FmmBottomOffset = ppReadIntegerOrFloat(r); },
      [this](TWriter& w) { w.WriteInteger(FmmBottomOffset); }, true);
  aFiler.DefineProperty(
      "mmOverFlowOffset", [this](TReader& r) { FmmOverFlowOffset = ppReadIntegerOrFloat(r); },
      [this](TWriter& w) { w.WriteInteger(FmmOverFlowOffset); }, true);
  aFiler.DefineProperty(
      "mmStopPosition", [this](TReader& r) { FmmStopPosition = ppReadIntegerOrFloat(r); },
      [this](TWriter& w) { w.WriteInteger(FmmStopPosition); }, true);
}

// --- queries ---------------------------------------------------------------------

bool TppStretchable::IsParentDynamic() const {
  if (TppStretchable* region = ParentRegion())
    return region->GetStretch() && region->Band() && region->Band()->PrintHeight() == TppPrintHeightType::phDynamic;
  return Band() && Band()->PrintHeight() == TppPrintHeightType::phDynamic;
}

// When true, the content may grow down to FPageBottom and the design height is ignored. A nonzero
// stop position is enough, even for a component that does not stretch.
bool TppStretchable::UsesStopLimit() const { return (IsParentDynamic() && FStretch) || FmmStopPosition != 0; }

bool TppStretchable::ParentOverFlow() const {
  if (TppStretchable* region = ParentRegion()) return region->OverFlow;
  TppCustomBand* band = ParentBand();
  return band && band->GetOverFlow();
}

bool TppStretchable::MustKeepTogether() const {
  // FKeptTogether means the component has already moved once. Without this test, content taller
  // than a page would move on at every page.
  if (!FKeepTogether || FKeptTogether) return false;
  if (FShiftRelativeTo) {
    int32_t used = 0;
    // Any space used along the chain of targets shows that something stands above on this page, so
    // moving on would gain room.
    for (const TppStretchable* t = FShiftRelativeTo; t; t = t->ShiftRelativeTo()) used += t->SpaceUsed();
    return used != 0;
  }
  TppEngine* engine = ppEngineOf(GetReport());
  if (engine && engine->GetPageHasOutput()) return true;
  TppCustomBand* band = ParentBand();
  return band && band->GetSpaceUsed() != 0;
}

// --- layout ----------------------------------------------------------------------

void TppStretchable::Generate() {
  // A component set to reprint is made drawable again on each page its parent continues on.
  if (GetReprintOnOverFlow() && ParentOverFlow()) ResetDrawComponent();
  DoOnPrint();
  CalcPosition();
  if (OutOfSpace) return;
  // The shifters wait until the component's own content is complete, since they start below its
  // end. The flag keeps them from being restarted on later pages.
  if (DrawComponent && !OverFlow && !FShiftersStarted) {
    FShiftersStarted = true;
    for (TppStretchable* s : FShifters) s->DrawComponent = true;
  }
  if (FShiftersStarted) GenerateShifters(FShifterIndex);
  // Complete means that neither the content nor a shifter has anything left for the next page.
  if (!OverFlow && !FPartialGeneration) GenerationComplete = true;
}

void TppStretchable::CalcPosition() {
  const bool drawn = DrawComponent && GetVisible();
  TppCustomBand* band = ParentBand();
  int32_t left = band ? band->GetPrintRect().Left : 0;
  if (drawn) left += mmLeft();
  const int32_t top = CalcTop();
  const int32_t height = CalcHeight(top);
  const bool stopLimit = UsesStopLimit();
  // CalcContent reads this rectangle. With a stop limit its bottom is the lowest place the content
  // may reach, otherwise the end of the calculated height.
  PrintRect = TRect{left, top, left + mmWidth(), stopLimit ? FPageBottom : top + height};
  // One unit of rounding is tolerated: with top 10000 and height 5000, a limit of 14999 still fits
  // and 14998 does not.
  if (drawn && top + height > FPageBottom + 1) {
    OutOfSpace = true;
    return;
  }
  if (drawn) {
    if (!stopLimit) SetSpaceUsed(height);
    CalcContent();
  }
  PrintRect.Bottom = PrintRect.Top + SpaceUsed();
  // The offset is added after PrintRect.Bottom is set, so it takes space without enlarging the
  // drawn box. Top 10000, 4000 used and offset 500 give bottom 14000 and shifters starting at
  // 14500.
  if (drawn && SpaceUsed() > 0) SetSpaceUsed(SpaceUsed() + FmmBottomOffset);
}

int32_t TppStretchable::CalcTop() {
  TParentPlace place;
  if (FShiftRelativeTo) {
    place.Anchor = place.Top = FShiftRelativeTo->CurrentPosition();
    if (TppCustomBand* band = ParentBand()) place.PageBottom = band->GetPageBottom();
  } else if (TppStretchable* region = ParentRegion()) {
    place.Anchor = region->CurrentPosition();
    place.PageBottom = region->PageBottom();
    place.Partial = region->PartialGeneration();
    place.Adjustment = region->PartialAdjustment();
    place.Top = region->PrintRect.Top + (mmTop() - region->mmTop());
    place.MinimumTop = region->PrintRect.Top;
    if (region->SpaceUsed() > 0) {
      place.Lowest = region->LowestStretchable();
      place.Growth = region->SpaceUsed() - region->mmHeight();
    }
  } else if (TppCustomBand* band = ParentBand()) {
    place.Anchor = band->GetCurrentPosition();
    place.PageBottom = band->GetPageBottom();
    place.Partial = band->GetPartialGeneration();
    place.Adjustment = band->GetPartialAdjustment();
    place.Top = band->GetPrintRect().Top + mmTop();
    place.MinimumTop = band->GetPrintRect().Top;
    if (band->GetSpaceUsed() > 0) {
      place.Lowest = band->GetMaxStretchable();
      place.Growth = band->GetSpaceUsed() - band->mmHeight();
    }
  }
  int32_t top = place.Top;
  if (place.Partial) {
    top -= place.Adjustment;
  } else if (OverFlow && FmmStopPosition == 0) {
    top = place.Anchor + (FShiftRelativeTo ? 0 : FmmOverFlowOffset);
  } else if (GetShiftWithParent() && !FShiftRelativeTo) {
    // Keeps the designed gap below the lowest stretching child. If that child was designed to end
    // at 3000 and this starts at 3500, a child printed at 21000 using 6000 gives a top of 27500.
    if (TppComponent* m = place.Lowest)
      top = m->PrintRect.Top + m->SpaceUsed() + (mmTop() - (m->mmTop() + m->mmHeight()));
    else
      top += place.Growth;
  }
  top = std::max(top, place.MinimumTop);
  FCurrentPosition = top;
  // A stop position counts only when it lies above the parent's page bottom. Stop 200000, page
  // bottom 250000 and bottom offset 2000 give a limit of 198000.
  const int32_t limit =
      FmmStopPosition != 0 && FmmStopPosition < place.PageBottom ? FmmStopPosition : place.PageBottom;
  FPageBottom = limit - FmmBottomOffset;
  return top;
}

int32_t TppStretchable::CalcHeight(int32_t aTop) const {
  if (!DrawComponent || !GetVisible()) return 0;
  // Content that grows to the limit has no height yet, so CalcPosition reports it out of space
  // only if its top is beyond the limit, unless StretchWithParent sets a height here.
  int32_t h = UsesStopLimit() ? 0 : mmHeight();
  if (GetStretchWithParent()) {
    int32_t p = 0;
    if (TppStretchable* region = ParentRegion())
      p = region->CurrentPosition();
    else if (TppCustomBand* band = ParentBand())
      p = band->GetCurrentPosition();
    // Reaches down to the parent's print position, cut at the limit: top 12000 and position 20000
    // give 8000, or 6000 when the limit is 18000.
    if (aTop < p) h = p - aTop;
    if (aTop < FPageBottom && FPageBottom < aTop + h) h = FPageBottom - aTop;
  }
  return h;
}

void TppStretchable::GenerateShifters(int aIndex) {
  FCurrentPosition = PrintRect.Top + SpaceUsed();
  // Gives back the offset CalcTop took off. SpaceUsed includes it by now, so counting it in the
  // limit again would take it twice.
  FPageBottom += FmmBottomOffset;
  int32_t lowest = FCurrentPosition;
  for (int i = aIndex; i < ShifterCount(); ++i) {
    TppStretchable* shifter = FShifters[i];
    shifter->Generate();
    if (shifter->SpaceUsed() > 0) FShifterDrawList.emplace_back(ppZOrderKey(shifter->ZOrder), shifter);
    if (!shifter->GenerationComplete) {
      // The first unfinished shifter is where the next page resumes. It also decides whether this
      // counts as overflow, for a stretching shifter, or as partial generation.
      if (!FFirstUnfinishedShifterNoted) {
        FFirstUnfinishedShifterNoted = true;
        FShifterIndex = i;
        FShifterOverFlow = shifter->GetStretch();
      }
      FPartialAdjustment = std::min(FPartialAdjustment, shifter->mmTop());
      FAllShiftersPrinted = false;
    }
    if (shifter->SpaceUsed() > 0) lowest = std::max(lowest, shifter->PrintRect.Top + shifter->SpaceUsed());
    ProcessMessages();
  }
  // The space used grows to cover the lowest shifter, so whatever follows starts below the whole
  // group.
  if (lowest > FCurrentPosition) {
    FCurrentPosition = lowest;
    SetSpaceUsed(lowest - PrintRect.Top);
  }
  OverFlow = FShifterOverFlow;
  FPartialGeneration = !(FAllShiftersPrinted || FShifterOverFlow);
}

void TppStretchable::DrawToPage(IppPage* aPage) {
  TppComponent::DrawToPage(aPage);
  // Equal keys keep their generation order because the sort is stable. A shifter draws its own
  // shifters in the same way.
  std::stable_sort(FShifterDrawList.begin(), FShifterDrawList.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [key, shifter] : FShifterDrawList) {
    shifter->DrawToPage(aPage);
    ProcessMessages();
  }
}

// --- lifecycle ---------------------------------------------------------------------

void TppStretchable::BeforeBandPrint() {
  TppComponent::BeforeBandPrint();
  // The resume state (shifter index, started flag and partial generation) is left alone here,
  // since it has to survive from one page to the next.
  FAllShiftersPrinted = true;
  FCurrentPosition = 0;
  FFirstUnfinishedShifterNoted = false;
  FShifterOverFlow = false;
  FPageBottom = 0;
  FShifterDrawList.clear();
}

void TppStretchable::AfterBandPrint() {
  TppComponent::AfterBandPrint();
  if (FShiftersStarted) {
    // The component's own content is done once its shifters have started, so further pages print
    // just the remaining shifters.
    DrawComponent = false;
    if (!OverFlow && !FPartialGeneration) FShiftersStarted = false;
  }
  if (FAllShiftersPrinted) FShifterIndex = 0;
}

void TppStretchable::InitForReport() {
  TppComponent::InitForReport();
  FShiftersStarted = false;
  FKeptTogether = false;
  FShifterIndex = 0;
  FPartialAdjustment = 0;
  FPartialGeneration = false;
}

void TppStretchable::WriteStretchRecord(TppCacheRecordWriter& aRecord, bool aKeptTogether,
                                        int32_t aResumeIndex) const {
  // Three flags and a filler byte put the resume index at offset 4; two flags follow at 8 and 9.
  // ReadStretchRecord has to read in exactly this order.
  aRecord.Flag(DrawComponent).Flag(FShiftersStarted).Flag(aKeptTogether).Skip(1);
  aRecord.Int32(aResumeIndex).Flag(OverFlow).Flag(FPartialGeneration);
}

bool TppStretchable::ReadStretchRecord(TppCacheRecordReader& aRecord) {
  DrawComponent = aRecord.Flag();
  FShiftersStarted = aRecord.Flag();
  const bool keptTogether = aRecord.Flag();
  FShifterIndex = aRecord.Skip(1).Int32();
  OverFlow = aRecord.Flag();
  FPartialGeneration = aRecord.Flag();
  return keptTogether;
}

void TppStretchable::SaveToCache(int aPageNo) {
  std::vector<uint8_t> record(static_cast<size_t>(CacheRecordSize()));
  TppCacheRecordWriter writer(record);
  // This class records no kept-together state: byte 2 is written as false and the value read back
  // is dropped.
  WriteStretchRecord(writer, false, FShifterIndex);
  WriteCacheRecord(aPageNo, record.data());
}

void TppStretchable::RestoreFromCache(int aPageNo) {
  std::vector<uint8_t> record(static_cast<size_t>(CacheRecordSize()));
  ReadCacheRecord(aPageNo, record.data());
  TppCacheRecordReader reader(record);
  ReadStretchRecord(reader);
}
