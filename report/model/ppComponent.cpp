/*
 * Ties a report object to the band that holds it and, when set, to a region, and fits its
 * position, size and data pipeline to them. The region counts as parent before the band, but
 * report, printer and language are still looked up through the band, with a fallback when there is
 * none. Setters announce a change before making it and report it afterwards, many also resetting
 * the report. When the parent changes size or is replaced, ApplyAnchors compares its present and
 * previous rectangles and moves the object through SetmmBounds. Band, region and reset group are
 * links, not owned objects; Notify clears the latter two when they are destroyed.
 */
#include "report/model/ppComponent.h"

#include <algorithm>
#include <charconv>

#include "platform/core/Filer.h"
#include "report/model/ppBand.h"
#include "report/model/ppCustomReport.h"
#include "report/model/ppPrinter.h"
#include "report/model/ppClasUt.h"
#include "report/model/ppGroup.h"

IMPLEMENT_CLASSINFO(TppComponent, (TClassInfo::Define<TppComponent, TppPrintable>("TppComponent")
                                       .Property("UserName", &TppCommunicator::GetUserName, &TppComponent::SetUserName)))

namespace {
constexpr int kDesignEventGroup = 5050;
constexpr int kDesignComponentDestroyed = 1128;
}  // namespace

TppComponent::TppComponent(TComponent* aOwner) : TppPrintable(aOwner) {}

TppComponent::~TppComponent() {
  // Must come first: SetBand below tests csDestroying and then stops before it notifies, resets
  // the report or reports a property change for a half-destroyed object.
  Destroying();
  // Sent while region and band are still linked.
  SendDesignEvent(kDesignComponentDestroyed, kDesignEventGroup, this);
  if (FRegion) FRegion->RegionRemoveObject(this);
  FRegion = nullptr;
  if (FResetGroup) RemoveEventNotify(FResetGroup);
  FResetGroup = nullptr;
  SetBand(nullptr);
}

// --- membership -------------------------------------------------------------

void TppComponent::SetBand(TppBand* aBand) {
  BeforePropertyChange("Band");
  if (FBand) FBand->RemoveObject(this);
  FBand = aBand;
  if (FBand) {
    SetUnits(FBand->Units());
    FBand->AddObject(this);
    // With a region set, the region is the parent, so a new band does not shift the object and
    // only the bounds notification goes out.
    if (GetParent() == FBand)
      ApplyAnchors();
    else
      NotifyBoundsChange();
    // The workspace bit follows the band in both directions, so moving to a band outside a
    // workspace clears it.
    if (FBand->HasState(ppstWorkspace))
      AddState(ppstWorkspace);
    else
      RemoveState(ppstWorkspace);
    const int code = FBand->GetBandTypeCode();
    // A negative code means the band has no type to offer, and the earlier one is kept.
    if (code >= 0) FBandType = code;
    TppGroup* group = FBand->GetGroup();
    FGroupNo = group ? group->GetGroupNo() : -1;
  }
  if (InState(TComponentStateItem::csDestroying)) return;
  NotifyChange();
  // Reaches the report through the new band, so it does nothing after a detach.
  ResetReport();
  PropertyChanged();
}

// A component that is not a region is refused silently, while null takes the object out of its
// region. The band is left as it is.
void TppComponent::SetRegion(TppComponent* aRegion) {
  if (aRegion && !aRegion->IsRegion()) return;
  BeforePropertyChange("Region");
  if (FRegion) FRegion->RegionRemoveObject(this);
  FRegion = aRegion;
  if (FRegion) FRegion->RegionAddObject(this);
  // Only a size taken from the parent has to be recomputed here; an object with plain anchors
  // keeps its position when it changes region.
  if (GetParentWidth() || GetParentHeight())
    ApplyAnchors();
  else
    NotifyBoundsChange();
  NotifyChange();
  ResetReport();
  PropertyChanged();
}

TppCommunicator* TppComponent::GetParent() const {
  if (FRegion) return FRegion;
  return FBand;
}

int TppComponent::GetIndex() const { return FBand ? FBand->IndexOfObject(this) : -1; }

int TppComponent::GetParentIndex() const {
  if (FRegion) return FRegion->RegionIndexOfObject(this);
  return GetIndex();
}

// Looks only at the next object in the band's list. If that one has another parent, such as a
// different region, the result is null and the search does not go on. An object without a place in
// the list has index -1, which makes next 0 and also gives null.
TppComponent* TppComponent::GetNextSibling() const {
  if (!FBand) return nullptr;
  const int next = GetIndex() + 1;
  if (next <= 0 || next >= FBand->ObjectCount()) return nullptr;
  TppComponent* sibling = FBand->Objects(next);
  return sibling->GetParent() == GetParent() ? sibling : nullptr;
}

TppCustomReport* TppComponent::GetReport() const { return FBand ? FBand->Report() : nullptr; }

TppCustomReport* TppComponent::GetMainReport() const {
  TppCustomReport* report = GetReport();
  return report ? report->GetMainReport() : nullptr;
}

void TppComponent::ProcessMessages() const {
  if (TppCustomReport* report = GetReport()) report->ProcessMessages();
}

bool TppComponent::IsPageOutputNeeded() const { return !FBand || FBand->IsPageOutputNeeded(); }

// Returns the report itself, not its designer; the designer only decides whether the answer is
// null.
TppCommunicator* TppComponent::GetReportDesigner() const {
  TppCustomReport* report = GetReport();
  if (!report || !report->ReportDesigner()) return nullptr;
  return report;
}

int TppComponent::GetLanguageIndex() const { return FBand ? FBand->GetLanguageIndex() : 0; }

const TObject* TppComponent::GetPrinter() const {
  if (FBand) return FBand->GetPrinter();
  return ppGetSharedPrinter();
}

bool TppComponent::NotificationsSuppressed() const { return FBand && FBand->GetMainReportPrinting(); }

void TppComponent::ResetReport() {
  if (FBand) FBand->ResetReport();
}

// --- z-order ----------------------------------------------------------------

void TppComponent::BringToFront() {
  BeforePropertyChange("BringToFront");
  if (FRegion)
    FRegion->RegionBringObjectToFront(this);
  else if (FBand)
    FBand->BringObjectToFront(this);
  PropertyChanged();
}

void TppComponent::SendToBack() {
  BeforePropertyChange("SendToBack");
  if (FRegion)
    FRegion->RegionSendObjectToBack(this);
  else if (FBand)
    FBand->SendObjectToBack(this);
  PropertyChanged();
}

// --- anchors ----------------------------------------------------------------

void TppComponent::SetAnchors(TppAnchors aValue) {
  using A = TppAnchorType;
  // Opposite anchors exclude each other. Such a set is dropped whole and the old anchors stay.
  if (aValue.Contains(A::atTop) && aValue.Contains(A::atBottom)) return;
  if (aValue.Contains(A::atLeft) && aValue.Contains(A::atRight)) return;
  BeforePropertyChange("Anchors");
  FAnchors = aValue;
  PropertyChanged();
  ResetReport();
}

void TppComponent::SetShiftWithParent(bool aValue) {
  // Works on a copy and swaps both anchors before the single SetAnchors call, which would refuse a
  // set holding top and bottom together.
  TppAnchors anchors = FAnchors;
  if (aValue) {
    anchors.Include(TppAnchorType::atBottom);
    anchors.Exclude(TppAnchorType::atTop);
  } else {
    anchors.Exclude(TppAnchorType::atBottom);
    anchors.Include(TppAnchorType::atTop);
  }
  SetAnchors(anchors);
}

void TppComponent::SetParentWidth(bool aValue) {
  BeforePropertyChange("ParentWidth");
  // The flag has to be stored before ApplyAnchors, which reads it to decide whether to take the
  // parent's width.
  TppPrintable::SetParentWidth(aValue);
  if (aValue) ApplyAnchors();
  SendEventNotify(this, TppEventID::evParentWidthChanged, nullptr);
  PropertyChanged();
}

void TppComponent::SetParentHeight(bool aValue) {
  BeforePropertyChange("ParentHeight");
  TppPrintable::SetParentHeight(aValue);
  if (aValue) ApplyAnchors();
  SendEventNotify(this, TppEventID::evParentHeightChanged, nullptr);
  PropertyChanged();
}

// Right and Bottom are edges here, whereas the previous rectangle carries width and height in
// those fields. Without a parent the object's own rectangle is returned.
TRect TppComponent::GetParentRect() const {
  if (FRegion)
    return TRect{FRegion->mmLeft(), FRegion->mmTop(), FRegion->mmLeft() + FRegion->mmWidth(),
                 FRegion->mmTop() + FRegion->mmHeight()};
  if (FBand) return TRect{0, 0, FBand->GetPrintWidth(), FBand->mmHeight()};
  return TRect{mmLeft(), mmTop(), mmLeft() + mmWidth(), mmTop() + mmHeight()};
}

TRect TppComponent::GetParentPrevRect() const {
  if (FRegion) return FRegion->RegionPrevBounds();
  return FBand ? FBand->PrevRect() : TRect{};
}

void TppComponent::ApplyAnchors() {
  using A = TppAnchorType;
  // While streaming, the bounds being read already are the final ones, so shifting them would move
  // the object twice; objects the UI re-creates are the exception.
  if ((InState(TComponentStateItem::csReading) || InState(TComponentStateItem::csLoading)) && !HasState(ppstRestoring))
    return;
  if (!GetParent()) return;
  const TRect now = GetParentRect();
  const TRect old = GetParentPrevRect();  // left, top, width, height
  const int32_t dx = now.Left - old.Left;
  const int32_t dy = now.Top - old.Top;
  const int32_t dright = now.Right - (old.Left + old.Right);
  // Example: a band growing from height 10000 to 15000 gives dbottom 5000, so a bottom-anchored
  // object at top 2000 moves to 7000. With a top anchor dy is 0 and it stays.
  const int32_t dbottom = now.Bottom - (old.Top + old.Bottom);
  int32_t left = mmLeft(), top = mmTop(), width = mmWidth(), height = mmHeight();
  if (FAnchors.Contains(A::atLeft)) left = mmLeft() + dx;
  if (FAnchors.Contains(A::atTop)) top = mmTop() + dy;
  if (FAnchors.Contains(A::atRight)) left = mmLeft() + dright;
  if (FAnchors.Contains(A::atBottom)) top = mmTop() + dbottom;
  // Overrides the left computed from anchors, as the object then fills the parent's width.
  if (GetParentWidth()) {
    left = now.Left;
    width = now.Right - now.Left;
  }
  if (GetParentHeight()) {
    top = now.Top;
    height = now.Bottom - now.Top;
  }
  // SetmmBounds is used because SetmmLeft, SetmmWidth and their vertical counterparts return at
  // once when the parent dictates that dimension.
  if (!FAnchors.Empty() || GetParentWidth() || GetParentHeight()) SetmmBounds(left, top, width, height);
}

// --- geometry clamping ------------------------------------------------------

void TppComponent::SetmmLeft(int32_t aValue) {
  if (GetParentWidth()) return;
  aValue = std::max(aValue, 0);
  // Left may equal the print width but not exceed it; the object's own width is not considered.
  if (FBand) aValue = std::min(aValue, FBand->GetPrintWidth());
  if (aValue != mmLeft()) TppPrintable::SetmmLeft(aValue);
}

void TppComponent::SetmmTop(int32_t aValue) {
  if (GetParentHeight()) return;
  aValue = std::max(aValue, 0);
  // The band height limits top only in live design; otherwise just the lower bound of 0 applies.
  if (IsDesignedLive() && FBand) aValue = std::min(aValue, FBand->mmHeight());
  if (aValue != mmTop()) TppPrintable::SetmmTop(aValue);
}

void TppComponent::SetmmWidth(int32_t aValue) {
  if (GetParentWidth()) return;
  aValue = std::max(aValue, 0);
  if (aValue != mmWidth()) TppPrintable::SetmmWidth(aValue);
}

void TppComponent::SetmmHeight(int32_t aValue) {
  if (GetParentHeight()) return;
  aValue = std::max(aValue, 0);
  if (aValue != mmHeight()) TppPrintable::SetmmHeight(aValue);
}

void TppComponent::SetmmBounds(int32_t aLeft, int32_t aTop, int32_t aWidth, int32_t aHeight) {
  if (IsDesignedLive()) {
    aTop = std::max(aTop, 0);
    aLeft = std::max(aLeft, 0);
    if (FBand) {
      aTop = std::min(aTop, FBand->mmHeight());
      aLeft = std::min(aLeft, FBand->GetPrintWidth());
    }
  }
  TppPrintable::SetmmBounds(aLeft, aTop, aWidth, aHeight);
}

void TppComponent::NotifyBoundsChange() {
  if (!IsDesignedLive() || !FBand) return;
  const bool streaming = InState(TComponentStateItem::csReading) || InState(TComponentStateItem::csLoading);
  if (streaming && !HasState(ppstRestoring)) return;
  TppPrintable::NotifyBoundsChange();
}

TRect TppComponent::GetspClientRect() const {
  if (!FRegion) return TppPrintable::GetspClientRect();
  auto sp = [](int32_t v, int dir) {
    return static_cast<int32_t>(ppFromMMThousandths(v, TppUnitType::utScreenPixels, dir, nullptr));
  };
  // Cuts off what sticks out past the region's right edge. Region left 1000 and width 5000, object
  // left 4000 and width 3000: min(6000, 7000) - 4000 leaves 2000.
  const int32_t right = std::min(FRegion->mmLeft() + FRegion->mmWidth(), mmLeft() + mmWidth()) - mmLeft();
  const int32_t bottom = std::min(FRegion->mmTop() + FRegion->mmHeight(), mmTop() + mmHeight()) - mmTop();
  return TRect{0, 0, sp(right, ppHorizontal), sp(bottom, ppVertical)};
}

// --- data pipeline and reset group -------------------------------------------

void TppComponent::SetParentDataPipeline(bool aValue) {
  FParentDataPipeline = aValue;
  // The flag is already set when SetDataPipeline runs, and it survives because the pipeline passed
  // is the band's own.
  if (aValue && FBand && FBand->GetDataPipeline() != DataPipeline()) SetDataPipeline(FBand->GetDataPipeline());
}

void TppComponent::SetDataPipeline(TppDataPipeline* aValue) {
  TppPrintable::SetDataPipeline(aValue);
  // During loading a differing pipeline must not clear the flag, since the band may not have its
  // own pipeline yet.
  if (IsReadingOrLoading() || HasState(ppstTemplateLoading) || !FBand || !FParentDataPipeline) return;
  // Choosing a pipeline other than the band's ends the following of the band.
  if (aValue != FBand->GetDataPipeline()) FParentDataPipeline = false;
}

void TppComponent::SetResetGroup(TppGroup* aGroup) {
  if (FResetGroup) {
    FResetGroup->RemoveEventNotify(this);
    EventMask().Exclude(TppEventID::evAfterGroupBreak);
  }
  FResetGroup = aGroup;
  if (FResetGroup) {
    // Subscribing also makes the two reference each other, which is how Notify learns of the
    // group's destruction. The mask bit is needed as well, or the event would be filtered out.
    FResetGroup->AddEventNotify(this);
    EventMask().Include(TppEventID::evAfterGroupBreak);
  }
  PropertyChanged();
  ResetReport();
}

void TppComponent::Notify(TppCommunicator* aSender, TppOperationType aOperation) {
  TppPrintable::Notify(aSender, aOperation);
  if (aOperation != TppOperationType::opDestroyed || !aSender) return;
  if (aSender == FRegion) FRegion = nullptr;
  if (aSender == FResetGroup) FResetGroup = nullptr;
}

// --- output -----------------------------------------------------------------

void TppComponent::PropertiesToDrawCommand(TppCustomDrawCommand* aDrawCommand) {
  TppPrintable::PropertiesToDrawCommand(aDrawCommand);
  aDrawCommand->SetBand(FBand);
}

// --- streaming --------------------------------------------------------------

void TppComponent::ReadState(TReader& aReader) {
  // The parent is attached before the inherited reading, so property setters that consult the band
  // find it.
  if (auto* band = dynamic_cast<TppBand*>(aReader.Parent()))
    SetBand(band);
  else if (ppIsRegion(aReader.Parent()))
    SetRegion(static_cast<TppComponent*>(aReader.Parent()));
  TppPrintable::ReadState(aReader);
}

void TppComponent::DefineProperties(TFiler& aFiler) {
  TppPrintable::DefineProperties(aFiler);
  aFiler.DefineProperty(
      "BandType",
      [this](TReader& r) {
        // The integer is read even when it is discarded, to keep the stream in position; a band
        // already attached has precedence over the stored type.
        int value = r.ReadInteger();
        if (!FBand) FBandType = value;
      },
      [this](TWriter& w) { w.WriteInteger(FBandType); }, true);
  aFiler.DefineProperty(
      "GroupNo", [this](TReader& r) { FGroupNo = r.ReadInteger(); }, [this](TWriter& w) { w.WriteInteger(FGroupNo); },
      FGroupNo >= 0);
  aFiler.DefineProperty(
      "ShiftWithParent",
      [this](TReader& r) {
        // Accepted on reading only, with no writer. True is turned into a bottom anchor, and false
        // leaves the anchors alone.
        if (!r.ReadBoolean()) return;
        TppAnchors anchors = FAnchors;
        anchors.Exclude(TppAnchorType::atTop);
        anchors.Include(TppAnchorType::atBottom);
        SetAnchors(anchors);
      },
      nullptr, false);
}

std::string ppZOrderKey(int32_t aZOrder) {
  // As "%8d" gives it, without the format parser: asked for every component of every record.
  char digits[12];
  const char* end = std::to_chars(digits, digits + sizeof digits, aZOrder).ptr;
  const size_t length = static_cast<size_t>(end - digits);
  // Padding on the left makes text order equal number order for 0 to 99999999: 9 and 10 become
  // seven spaces with "9" and six spaces with "10", and the space sorts before "1". Longer numbers
  // are not cut.
  std::string key(length < 8 ? 8 - length : 0, ' ');
  key.append(digits, length);
  return key;
}

bool ppIsRegion(const TObject* aObject) {
  const auto* component = dynamic_cast<const TppComponent*>(aObject);
  return component && component->IsRegion();
}

bool ppIsSubReport(const TObject* aObject) { return ppAsSubReport(aObject) != nullptr; }

TppComponent* ppAsSubReport(TObject* aObject) {
  // The const_cast only gives back the write access the caller's pointer already had.
  return const_cast<TppComponent*>(ppAsSubReport(static_cast<const TObject*>(aObject)));
}

const TppComponent* ppAsSubReport(const TObject* aObject) {
  const auto* component = dynamic_cast<const TppComponent*>(aObject);
  return component && component->IsSubReport() ? component : nullptr;
}
