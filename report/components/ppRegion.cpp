/*
 * Lays out a container's children on the page, grows to cover them and carries what does not fit
 * to the next page. InitForReport sorts the children into groups, CalcContent generates the groups
 * in order, and children that used space go on the draw list. The group and object indexes of the
 * first unfinished child are the point to resume from, and they are saved with the page cache.
 * When the children must stay together, their state and the page are copied first, and an overflow
 * rolls both back.
 */
#include "report/components/ppRegion.h"

#include <algorithm>

#include "report/page/ppDrawCommands.h"
#include "report/page/ppPage.h"
#include "report/model/ppClasUt.h"
#include "report/engine/ppCustomBand.h"
#include "report/engine/ppEngine.h"
#include "report/model/ppCustomReport.h"
#include "report/model/ppUnits.h"

IMPLEMENT_CLASSINFO(TppCustomRegion, (TClassInfo::Define<TppCustomRegion, TppStretchable>("TppCustomRegion")))

IMPLEMENT_CLASSINFO(TppRegion,
                    (TClassInfo::Define<TppRegion, TppCustomRegion>("TppRegion")
                         .Property("Anchors", &TppComponent::GetAnchors, &TppStretchable::SetAnchors)
                         .Default(TppAnchors{TppAnchorType::atLeft, TppAnchorType::atTop})
                         .Property("Brush", &TppCustomRegion::GetBrush, &TppCustomRegion::SetBrush)
                         .Property("Caption", &TppPrintable::CaptionValue, &TppPrintable::SetCaption)
                         .Property("KeepTogether", &TppStretchable::GetKeepTogether, &TppStretchable::SetKeepTogether)
                         .Default(false)
                         .Event("OnDrawCommandClick", &TppPrintable::OnDrawCommandClick)
                         .Event("OnDrawCommandCreate", &TppPrintable::OnDrawCommandCreate)
                         .Property("ParentHeight", &TppPrintable::GetParentHeight, &TppComponent::SetParentHeight)
                         .Default(false)
                         .Property("ParentWidth", &TppPrintable::GetParentWidth, &TppComponent::SetParentWidth)
                         .Default(false)
                         .Property("Pen", &TppCustomRegion::GetPen, &TppCustomRegion::SetPen)
                         .Property("ReprintOnOverFlow", &TppPrintable::GetReprintOnOverFlow,
                                   &TppStretchable::SetReprintOnOverFlow)
                         .Default(false)
                         .Property("ShiftRelativeTo", &TppStretchable::GetShiftRelativeTo,
                                   &TppStretchable::SetShiftRelativeTo)
                         .Property("Stretch", &TppStretchable::GetStretch, &TppStretchable::SetStretch)
                         .Default(false)
                         .Property("StretchWithParent", &TppPrintable::GetStretchWithParent,
                                   &TppStretchable::SetStretchWithParent)
                         .Default(false)
                         .Property("Transparent", &TppPrintable::GetTransparent, &TppCustomRegion::SetTransparent)
                         .Default(false)
                         .Property("UserName", &TppCommunicator::GetUserName, &TppStretchable::SetUserName)
                         .Property("Visible", &TppPrintable::GetVisible, &TppPrintable::SetVisible)
                         .Default(true)
                         .Event("OnPrint", &TppPrintable::OnPrint)))

namespace {

// 1 static, 2 Stretch, 3 StretchWithParent, 4 ShiftWithParent; 0 for shifters,
// which their targets generate.
int GroupOf(TppComponent* aChild) {
  // The order of the tests decides: a child with both Stretch and StretchWithParent lands in group
  // 2, and a stretching child that is also a shifter lands in 0.
  if (auto* s = dynamic_cast<TppStretchable*>(aChild)) {
    if (s->ShiftRelativeTo()) return 0;
    if (s->GetStretch()) return 2;
  }
  if (aChild->GetStretchWithParent()) return 3;
  if (aChild->GetShiftWithParent()) return 4;
  return 1;
}

}  // namespace

TppCustomRegion::TppCustomRegion(TComponent* aOwner)
    : TppStretchable(aOwner), FBrush(std::make_unique<TBrush>()), FPen(std::make_unique<TPen>()) {
  SetCacheRecordSize(CacheRecordBytes);
  SetDrawCommandClass(&TppDrawShape::ClassInfo());
  // Changes made directly on the brush or pen arrive here, so Transparent follows the brush style
  // even when SetBrush is not called.
  FBrush->OnChange = [this](TGraphicsObject*) { PenBrushChanged(); };
  FPen->OnChange = [this](TGraphicsObject*) { PenBrushChanged(); };
}

TppCustomRegion::~TppCustomRegion() {
  // The flag is set and the list emptied before the first delete, so a child that calls back into
  // RegionRemoveObject or Notify finds nothing to erase, and the loop runs over its own copy.
  FDestroying = true;
  const std::vector<TppComponent*> children = std::move(FChildren);
  FChildren.clear();
  for (TppComponent* child : children) delete child;
}

TppRegion::TppRegion(TComponent* aOwner) : TppCustomRegion(aOwner) { SetDefaultProp("Caption", 1); }

// --- children ----------------------------------------------------------------------

void TppCustomRegion::RegionAddObject(TppComponent* aComponent) {
  // Null and a child already in the list are ignored, so the list holds no duplicates.
  if (!aComponent || RegionIndexOfObject(aComponent) >= 0) return;
  if (aComponent->Band() != Band()) aComponent->SetBand(Band());
  FChildren.push_back(aComponent);
  AddReference(aComponent);
  if (IsReadingOrLoading()) return;
  // GenerateRegionGroup grows the region only with Stretch on, so a stretching child switches it
  // on. While a template loads, the stored Stretch value stands instead.
  if (auto* s = dynamic_cast<TppStretchable*>(aComponent); s && s->GetStretch() && !GetStretch()) SetStretch(true);
}

void TppCustomRegion::RegionRemoveObject(TppComponent* aComponent) {
  auto it = std::find(FChildren.begin(), FChildren.end(), aComponent);
  if (it == FChildren.end()) return;
  FChildren.erase(it);
  // The child is out of the list before its region is cleared, so a call back into this method
  // returns at the search above.
  if (!aComponent->InState(TComponentStateItem::csDestroying) && !FDestroying) aComponent->SetRegion(nullptr);
  RemoveReference(aComponent);
  ResetReport();
}

int TppCustomRegion::RegionIndexOfObject(const TppComponent* aComponent) const {
  auto it = std::find(FChildren.begin(), FChildren.end(), aComponent);
  return it == FChildren.end() ? -1 : static_cast<int>(it - FChildren.begin());
}

void TppCustomRegion::GetStreamedChildren(const TGetChildProc& aProc, TComponent*) {
  for (TppComponent* child : FChildren) aProc(child);
}

void TppCustomRegion::SetBand(TppBand* aBand) {
  TppStretchable::SetBand(aBand);
  if (FDestroying || InState(TComponentStateItem::csDestroying)) return;
  // Children share the region's band: RegionAddObject sets it for a new child, and this keeps it
  // so when the region moves.
  for (TppComponent* child : FChildren)
    if (child->Band() != aBand) child->SetBand(aBand);
}

void TppCustomRegion::Notify(TppCommunicator* aSender, TppOperationType aOperation) {
  TppStretchable::Notify(aSender, aOperation);
  if (aOperation != TppOperationType::opDestroyed) return;
  // Only the list entry goes. The sender is being destroyed, so its region is not set.
  auto it = std::find(FChildren.begin(), FChildren.end(), aSender);
  if (it != FChildren.end()) FChildren.erase(it);
}

// --- pen, brush and transparency ---------------------------------------------------

void TppCustomRegion::SetBrush(const TBrush* aValue) {
  // The settings are copied into the region's own brush, and the caller keeps aValue.
  if (aValue) FBrush->Assign(*aValue);
  PenBrushChanged();
}

void TppCustomRegion::SetPen(const TPen* aValue) {
  if (aValue) FPen->Assign(*aValue);
  PenBrushChanged();
}

void TppCustomRegion::PenBrushChanged() {
  const bool clear = FBrush->GetStyle() == TBrushStyle::bsClear;
  // This calls the base setter because the override would write a style back to the brush that has
  // just changed.
  if (clear != GetTransparent()) TppStretchable::SetTransparent(clear);
  NotifyChange();
  PropertyChanged();
}

void TppCustomRegion::SetTransparent(bool aValue) {
  TppStretchable::SetTransparent(aValue);
  // The template stores the brush as well, so its style is left alone while loading. Afterwards
  // bsSolid replaces only bsClear, and a hatched brush keeps its pattern.
  if (IsReadingOrLoading()) return;
  if (aValue && FBrush->GetStyle() != TBrushStyle::bsClear)
    FBrush->SetStyle(TBrushStyle::bsClear);
  else if (!aValue && FBrush->GetStyle() == TBrushStyle::bsClear)
    FBrush->SetStyle(TBrushStyle::bsSolid);
}

void TppCustomRegion::SetFillColor(TColor aColor, bool aTransparent) {
  // A transparent fill keeps the old colour in the brush and changes only the style. Colour and
  // style are announced as two separate property changes, and a value that is already set is not
  // announced.
  if (!aTransparent && FBrush->GetColor() != aColor) {
    BeforePropertyChange("Brush.Color");
    FBrush->SetColor(aColor);
    PropertyChanged();
  }
  const TBrushStyle style = aTransparent ? TBrushStyle::bsClear : TBrushStyle::bsSolid;
  if (FBrush->GetStyle() != style) {
    BeforePropertyChange("Brush.Style");
    FBrush->SetStyle(style);
    PropertyChanged();
  }
}

void TppCustomRegion::SetLineColor(TColor aColor) {
  if (FPen->GetColor() == aColor) return;
  BeforePropertyChange("Pen.Color");
  FPen->SetColor(aColor);
  PropertyChanged();
}

// The fraction is cut off, so 1.9 gives a pen width of 1.
void TppCustomRegion::SetLineWidth(float aWidth) { FPen->SetWidth(static_cast<int32_t>(aWidth)); }

// --- layout -----------------------------------------------------------------------

void TppCustomRegion::BuildGroups() { FGroups = ppBuildObjectGroups(FChildren, GroupOf); }

void TppCustomRegion::InitForReport() {
  TppStretchable::InitForReport();
  for (TppComponent* child : FChildren) child->InitForReport();
  // The full height is the neutral starting value, since GenerateRegionGroup lowers it by taking
  // the minimum with the offsets of unfinished children.
  SetPartialAdjustment(mmHeight());
  FCurrentGroupIndex = FCurrentObjectIndex = 0;
  BuildGroups();
}

void TppCustomRegion::ResetDrawComponent() {
  TppStretchable::ResetDrawComponent();
  for (TppComponent* child : FChildren) child->DrawComponent = true;
}

void TppCustomRegion::DumpCache(int aPageNo) {
  TppStretchable::DumpCache(aPageNo);
  // The mark refers to a page that has just been rolled back, so it must not outlive the cached
  // pages.
  SetKeptTogether(false);
}

bool TppCustomRegion::SectionPrinting() const {
  // Without an engine the answer is false, and generation runs through the groups normally.
  TppEngine* engine = ppEngineOf(GetReport());
  return engine && engine->HasState(ppesSectionWaiting | ppesSectionPrinting | ppesSectionLastPage);
}

// The checkpoint must be taken before any child generates, because RollBack can only return to
// what it holds. After a rollback OverFlow stays true. KeptTogether, which RollBack sets, is
// cleared once a pass ends without overflow.
void TppCustomRegion::CalcContent() {
  const bool keep = MustKeepTogether();
  if (keep) TakeCheckpoint();
  GenerateRegionGroups(FCurrentGroupIndex, FCurrentObjectIndex);
  if (keep && OverFlow) {
    RollBack();
    return;
  }
  if (KeptTogether() && !OverFlow) SetKeptTogether(false);
}

// Stream i belongs to child i, so a restore is valid only while the child list is the same as at
// the save. The streams are kept and reused by later checkpoints.
void TppCustomRegion::ChildCheckpoint(bool aSave) {
  while (FCheckpoint.size() < FChildren.size()) FCheckpoint.push_back(std::make_unique<TMemoryStream>());
  for (size_t i = 0; i < FChildren.size(); ++i) {
    // The child writes its record as page 0 of its own stream in the region,
    // then goes back to the report's cache.
    TppComponent* child = FChildren[i];
    // SaveToCache and RestoreFromCache work on whatever cache the child points to, so its real
    // stream, count and position are put aside and must be set back afterwards.
    TStream* stream = child->CacheStream();
    const int32_t count = child->CacheCount();
    const int32_t position = child->CachePosition();
    child->SetCacheStream(FCheckpoint[i].get());
    child->SetCacheCount(1);
    child->SetCachePosition(0);
    if (aSave)
      child->SaveToCache(0);
    else
      child->RestoreFromCache(0);
    child->SetCacheStream(stream);
    child->SetCacheCount(count);
    child->SetCachePosition(position);
  }
}

void TppCustomRegion::TakeCheckpoint() {
  TppEngine* engine = ppEngineOf(GetReport());
  // Without a page only the children are saved. The saved page object is allocated once and
  // overwritten by each later checkpoint.
  if (engine && engine->GetPage()) {
    if (!FSavedPage) FSavedPage = std::make_unique<TppPage>();
    FSavedPage->Assign(engine->GetPage());
  }
  ChildCheckpoint(true);
}

void TppCustomRegion::RollBack() {
  ChildCheckpoint(false);
  TppEngine* engine = ppEngineOf(GetReport());
  if (engine) {
    // Generating the children may have moved the data on. The positions to return to are held by
    // the engine and are not part of TakeCheckpoint.
    engine->RestorePipelinePositions();
    if (engine->GetPage() && FSavedPage) engine->GetPage()->Assign(FSavedPage.get());
  }
  // The children drew nothing that stays on the page: forget what they would draw.
  DrawList().clear();
  SetSpaceUsed(0);
  SetKeptTogether(true);
  for (TppComponent* child : FChildren) {
    child->DrawComponent = true;
    child->GenerationComplete = false;
  }
  // The next pass has to lay out the whole region, so the resume point goes back to the first
  // child and no partial state may remain.
  FCurrentGroupIndex = FCurrentObjectIndex = 0;
  SetPartialGeneration(false);
  SetPartialAdjustment(mmHeight());
}

void TppCustomRegion::GenerateRegionGroups(int aGroupIndex, int aObjectIndex) {
  FLowest = nullptr;
  FAllPrinted = true;
  FUnfinishedObjectNoted = FUnfinishedGroupNoted = FContinuingStretches = false;
  const int count = static_cast<int>(FGroups.size());
  // A stretch that continues resumes past the static group, so the static children are generated
  // again on the continuation page. After a partial generation they are not repeated.
  if (OverFlow && !PartialGeneration() && count > 0 && FGroups[0].first == "1" && aGroupIndex != 0)
    GenerateRegionGroup(0, 0);
  int g = aGroupIndex;
  int o = aObjectIndex;
  while (g < count) {
    GenerateRegionGroup(g, o);
    // The first unfinished group is the resume point, and later unfinished groups must not
    // overwrite it. FUnfinishedObjectNoted does the same for the object index.
    if (!FAllPrinted && !FUnfinishedGroupNoted) {
      FUnfinishedGroupNoted = true;
      FCurrentGroupIndex = g;
    }
    if (SectionPrinting()) {
      g = count;
    } else {
      const bool stretchGroup = FGroups[g].first == "2";
      ++g;
      o = 0;
      // If the region still has no space used after the stretching group, the groups that follow
      // its growth are not generated in this pass.
      if (stretchGroup && SpaceUsed() == 0) g = count;
    }
    ProcessMessages();
  }
  // If the first unfinished child stretches, the result is OverFlow alone; if it does not, the
  // result is PartialGeneration and OverFlow. PartialGeneration is worked out while OverFlow still
  // means only the first case, so the line that sets OverFlow for the second must come last.
  OverFlow = FContinuingStretches;
  SetPartialGeneration(!(FAllPrinted || OverFlow));
  if (PartialGeneration() && DrawList().empty()) SetPartialAdjustment(0);
  if (!PartialGeneration()) SetPartialAdjustment(mmHeight());
  if (FAllPrinted) FCurrentGroupIndex = FCurrentObjectIndex = 0;
  if (PartialGeneration()) OverFlow = true;
}

void TppCustomRegion::GenerateRegionGroup(int aGroupIndex, int aStartIndex) {
  // Starting from the current position means the region can grow but not shrink. With
  // PrintRect.Top at 20000, the position at 30000 and a child ending at 45000, the position
  // becomes 45000 and the space used 25000.
  int32_t lowest = CurrentPosition();
  int32_t lowestStretchBottom = 0;
  const bool grows = IsParentDynamic() && GetStretch();
  const std::vector<TppComponent*>& list = FGroups[aGroupIndex].second;
  for (int i = aStartIndex; i < static_cast<int>(list.size()); ++i) {
    TppComponent* child = list[i];
    child->Generate();
    // The key puts the child at its z-order, because generation order follows the groups instead.
    if (child->SpaceUsed() > 0) DrawList().emplace_back(ppZOrderKey(child->ZOrder), child);
    auto* stretchable = dynamic_cast<TppStretchable*>(child);
    if (!child->GenerationComplete) {
      if (!FUnfinishedObjectNoted) {
        FUnfinishedObjectNoted = true;
        FCurrentObjectIndex = i;
        FContinuingStretches = stretchable && stretchable->GetStretch();
      }
      // This keeps the distance from the region's top to its highest unfinished child. With a
      // region top of 10000 and a child top of 14000, a value of 9000 drops to 4000.
      SetPartialAdjustment(std::min(PartialAdjustment(), child->mmTop() - mmTop()));
      FAllPrinted = false;
    }
    // The first stretchable stands in as the lowest until one that used space is found to reach
    // further down.
    if (stretchable && !FLowest) FLowest = stretchable;
    if (grows && child->SpaceUsed() > 0) {
      const int32_t bottom = child->PrintRect.Top + child->SpaceUsed();
      lowest = std::max(lowest, bottom);
      if (stretchable && bottom > lowestStretchBottom) {
        lowestStretchBottom = bottom;
        FLowest = stretchable;
      }
    }
    if (SectionPrinting() && !child->GenerationComplete && i + 1 < static_cast<int>(list.size())) {
      GenerationComplete = true;
      break;
    }
    ProcessMessages();
  }
  if (lowest > CurrentPosition()) {
    SetCurrentPosition(lowest);
    SetSpaceUsed(lowest - PrintRect.Top);
  }
}

// --- output and checkpoints ----------------------------------------------------------

void TppCustomRegion::PropertiesToDrawCommand(TppCustomDrawCommand* aDrawCommand) {
  TppStretchable::PropertiesToDrawCommand(aDrawCommand);
  auto* shape = dynamic_cast<TppDrawShape*>(aDrawCommand);
  if (!shape) return;
  const int32_t w = ppToMMThousandths(TppUnitType::utScreenPixels, ppHorizontal, nullptr,
                                      static_cast<float>(FPen->GetWidth()));
  const int32_t h = w / 2;
  const TRect& r = PrintRect;
  shape->SetLeft(r.Left + h);
  shape->SetTop(r.Top + h);
  shape->SetWidth(r.Right - r.Left + h);
  shape->SetHeight(r.Bottom - r.Top + h);
  shape->SetBrush(FBrush.get());
  shape->SetPen(FPen.get());
  shape->SetShapeType(TShapeType::stRectangle);
  // The rounding is a quarter of the shorter side, so 8000 by 4000 gives 1000.
  const int32_t round = std::min(r.Right - r.Left, r.Bottom - r.Top) / 4;
  shape->SetXCornerRound(round);
  shape->SetYCornerRound(round);
}

void TppCustomRegion::SaveToCache(int aPageNo) {
  uint8_t record[CacheRecordBytes] = {};
  TppCacheRecordWriter writer(record);
  // The current object index travels in the slot that TppCustomRichText fills with its shifter
  // index.
  WriteStretchRecord(writer, KeptTogether(), FCurrentObjectIndex);
  writer.Skip(2).Int32(FCurrentGroupIndex).Int32(PartialAdjustment());
  WriteCacheRecord(aPageNo, record);
}

void TppCustomRegion::RestoreFromCache(int aPageNo) {
  uint8_t record[CacheRecordBytes] = {};
  ReadCacheRecord(aPageNo, record);
  TppCacheRecordReader reader(record);
  // The fields are read in the order SaveToCache wrote them. ReadStretchRecord has to run before
  // ShifterIndex, which returns the object index it has just read.
  SetKeptTogether(ReadStretchRecord(reader));
  FCurrentObjectIndex = ShifterIndex();
  FCurrentGroupIndex = reader.Skip(2).Int32();
  SetPartialAdjustment(reader.Int32());
}
