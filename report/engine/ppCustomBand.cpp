/*
 * Prints a band in rounds: place it, generate its components group by group, move the engine's
 * print position below it, then draw what used space. The group and object indexes, OverFlow,
 * PartialGeneration and PartialAdjustment outlive a call of RunBandPass, so a band cut off by the
 * page bottom resumes where it stopped. ResetPass clears that state and builds the groups, without
 * which no component is generated. The page cache stores the same state per page. The pass reads
 * and writes it through virtual accessors, because a derived class may keep it elsewhere.
 */
#include "report/engine/ppCustomBand.h"

#include <algorithm>
#include <cstdio>

#include "report/page/ppPage.h"
#include "report/model/ppClasUt.h"
#include "report/engine/ppEngine.h"
#include "report/model/ppComponent.h"
#include "report/model/ppCustomReport.h"
#include "report/model/ppGroup.h"
#include "report/model/ppResourceManager.h"
#include "report/model/ppExceptions.h"

IMPLEMENT_CLASSINFO(TppCustomBand, (TClassInfo::Define<TppCustomBand, TppBand>("TppCustomBand")))

namespace {

// The group number of a component: 1 static, 2 Stretch, 3 StretchWithParent,
// 4 ShiftWithParent; 0 for components another object generates.
int GroupOf(TppComponent* aComponent) {
  const bool stretchable = ppIsStretchable(aComponent);
  if (stretchable && ppShiftRelativeTo(aComponent)) return 0;
  if (aComponent->Region()) return 0;
  // The order of the tests sets the precedence: a component that stretches and also has
  // StretchWithParent lands in group 2, not 3.
  if (stretchable && ppStretches(aComponent)) return 2;
  if (aComponent->GetStretchWithParent()) return 3;
  if (aComponent->GetShiftWithParent()) return 4;
  return 1;
}

}  // namespace

TppCustomBand::TppCustomBand(TComponent* aOwner) : TppBand(aOwner) {
  SetCacheRecordSize(CacheRecordBytes);
  SetAliasComputed();
}

TppEngine* TppCustomBand::Engine() const { return PassEngine(); }

std::string TppCustomBand::GetUserName() const {
  std::string name = TppBand::GetUserName();
  return name.empty() ? GetDefaultUserName() : name;
}

// The cast gives null both for a band without a group and for a group that is no IppEngineGroup,
// so callers must test the result.
IppEngineGroup* TppCustomBand::GetEngineGroup() const { return dynamic_cast<IppEngineGroup*>(GetGroup()); }

void TppCustomBand::Generate() { RunBandPass(); }

void TppCustomBand::ResetObjects() {
  TppBand::ResetObjects();
  ResetPass();
}

void TppCustomBand::StartPage() {
  TppBand::StartPage();
  SetSpaceUsed(0);
}

void TppCustomBand::SaveToCache(int aPageNo) {
  std::vector<uint8_t> record(static_cast<size_t>(CacheRecordSize()));
  TppCacheRecordWriter writer(record);
  WriteBandRecord(writer);
  WriteCacheRecord(aPageNo, record.data());
}

void TppCustomBand::RestoreFromCache(int aPageNo) {
  std::vector<uint8_t> record(static_cast<size_t>(CacheRecordSize()));
  // A page never saved keeps the present state.
  TppCacheRecordWriter writer(record);
  WriteBandRecord(writer);
  ReadCacheRecord(aPageNo, record.data());
  TppCacheRecordReader reader(record);
  ReadBandRecord(reader);
}

// --- the pass ---------------------------------------------------------------------

TppEngine* TppBandPass::PassEngine() const {
  TppBand* band = PassBand();
  return ppEngineOf(band ? band->Report() : nullptr);
}

bool TppBandPass::IsStatic() const { return PassBand()->PrintHeight() == TppPrintHeightType::phStatic; }

TppComponent* TppBandPass::CurrentObject() const {
  TppBand* band = PassBand();
  if (!band || !band->GetMainReportPrinting() || FGroups.empty()) return nullptr;
  const int g = GetCurrentGroupIndex();
  const int o = GetCurrentObjectIndex();
  // The indexes may have been restored from the page cache, so both are checked against the
  // present groups before use.
  if (g < 0 || g >= GroupCount()) return nullptr;
  const auto& list = Group(g);
  return o >= 0 && o < static_cast<int>(list.size()) ? list[o] : nullptr;
}

void TppBandPass::ResetPass() {
  SetCurrentObjectIndex(0);
  SetCurrentGroupIndex(0);
  SetOverFlow(false);
  SetPartialGeneration(false);
  SetPartialAdjustment(PassBand()->mmHeight());
  ClearGroups();
  BuildGroups();
}

void TppBandPass::ClearGroups() { FGroups.clear(); }

// The groups hold plain pointers to the band's objects as they are now; a component added later is
// not generated until the groups are built again.
void TppBandPass::BuildGroups() {
  TppBand* band = PassBand();
  std::vector<TppComponent*> objects;
  for (int i = 0; i < band->ObjectCount(); ++i) objects.push_back(band->Objects(i));
  FGroups = ppBuildObjectGroups(objects, GroupOf);
}

// Runs before each round, so a band may print zero times: a PrintCount of 0 in mode 3 ends the
// pass at once. Modes other than 1 and 3 have no count limit and go on until space, section or
// engine ends them. A missing engine counts as done, which matters because the loop in RunBandPass
// uses the engine without a check.
bool TppBandPass::IsPassDone() {
  if (GetGenerationComplete()) return true;
  TppEngine* engine = PassEngine();
  if (engine && engine->Stop()) return true;
  if (GetOutOfSpace()) return true;
  TppBand* band = PassBand();
  const int mode = band->PrintTimes();
  if (mode == 1 && GetCount() == 1) return true;
  if (mode == 3 && GetCount() == band->PrintCount()) return true;
  return !engine || (band->GetKindFlags() & engine->PrintingSections()) == 0;
}

void TppBandPass::RunBandPass() {
  TppBand* band = PassBand();
  TppEngine* engine = PassEngine();
  SetGenerating(true);
  SetGenerationComplete(false);
  SetOutOfSpace(false);
  SetCount(0);
  StartGeneration();
  SetSpaceUsed(0);
  while (!IsPassDone()) {
    SetAllObjectsPrinted(true);
    SetMaxStretchable(nullptr);
    FUnfinishedObjectNoted = FUnfinishedGroupNoted = FContinuingStretches = false;
    FDrawList.clear();
    SetSpaceUsed(0);
    // Only a fresh print sets the draw flags again; a continuation keeps those of the earlier
    // page.
    if (!GetOverFlow() && !GetPartialGeneration())
      for (int i = 0; i < band->ObjectCount(); ++i) band->Objects(i)->DrawComponent = true;
    // Comes before placement so that a before-print handler can still change the band's visibility
    // or height for this round.
    DoBeforePrint();
    PlaceBand();
    if (band->GetVisible()) {
      if (!GetOutOfSpace()) {
        // A band spread over three pages makes this call once and the one below three times.
        if (!GetOverFlow() && !GetPartialGeneration()) engine->CountBandPrint(true);
        engine->CountBandPrint(false);
        SetCount(GetCount() + 1);
        DoBeforeGenerate();
        GenerateObjectGroups(GetCurrentGroupIndex(), GetCurrentObjectIndex());
        DoAfterGenerate();
        AdvanceEnginePosition();
      }
      // Drawing waits until the groups are generated, because only then are the space used and the
      // draw list known.
      DrawBandToPage(engine->GetPage());
    }
    // For a visible band this clears the true that HandlePrintingSection may have set to leave its
    // loop; such a band ends through OutOfSpace instead. An invisible band ends after this one
    // round with Count still 0.
    SetGenerationComplete(!band->GetVisible());
    DoAfterPrint();
    engine->ProcessMessages();
  }
  EndGeneration();
  SetGenerating(false);
}

void TppBandPass::ComponentsBeforeBandPrint() {
  TppBand* band = PassBand();
  for (int i = 0; i < band->ObjectCount(); ++i) band->Objects(i)->BeforeBandPrint();
}

void TppBandPass::ComponentsAfterBandPrint() {
  TppBand* band = PassBand();
  for (int i = 0; i < band->ObjectCount(); ++i) band->Objects(i)->AfterBandPrint();
}

void TppBandPass::DoBeforePrint() {
  if (SyncRecordBeforePrint()) PassEngine()->AfterRecordStep();
  ComponentsBeforeBandPrint();
  FirePassBeforePrint();
}

void TppBandPass::DoAfterPrint() {
  ComponentsAfterBandPrint();
  // A band that ran out of space without OverFlow gets no after-print event in this round, though
  // its components have been notified.
  if (!GetOutOfSpace() || GetOverFlow()) FirePassAfterPrint();
}

void TppBandPass::DoBeforeGenerate() { FirePassBeforeGenerate(); }

void TppBandPass::DoAfterGenerate() { FirePassAfterGenerate(); }

void TppBandPass::PlaceBand() {
  TppBand* band = PassBand();
  TppEngine* engine = PassEngine();
  SetPageBottom(engine->GetPageBottom() - band->mmBottomOffset());
  SetStartingPosition(engine->PrintPosition().Top);
  ApplyPrintPosition();
  // A static band must fit whole: starting at 9000 with height 2000 and page bottom 10000 it would
  // reach 11000, so it is out of space. Other bands fail only when the start itself lies below the
  // page bottom, and their rect then reaches down to it, as the final height is not known yet.
  const int32_t h = IsStatic() ? band->mmHeight() : 0;
  if (band->GetVisible() && GetStartingPosition() + h > GetPageBottom()) {
    SetOutOfSpace(true);
    return;
  }
  const TppPrintPosition& pos = engine->PrintPosition();
  const int32_t top = GetStartingPosition();
  PlaceAt(TRect{pos.Left, top, pos.Right, IsStatic() ? top + band->mmHeight() : GetPageBottom()});
}

void TppBandPass::PlaceAt(const TRect& aRect) {
  SetPrintRect(aRect);
  SetCurrentPosition(aRect.Top);
  FLowestStretchableBottom = 0;
  FSmallestUnfinishedTop = GetPartialAdjustment();
}

void TppBandPass::ApplyPrintPosition() {
  TppBand* band = PassBand();
  const int32_t p = band->mmPrintPosition();
  if (p == 0) return;
  if (p >= GetPageBottom()) {
    PassEngine()->AbortOnError(EPrintError(ppLoadStr(415) + "."));
  }
  // A fixed position already passed asks for a new page once. With position 500 and start 800, the
  // first call sets the break flag and OutOfSpace; if the next call finds the same, it clears the
  // flag and the band prints at 800, which prevents endless page breaks.
  if (p < GetStartingPosition() || (IsStatic() && p + band->mmHeight() > GetPageBottom())) {
    if (GetPrintPositionBreak()) {
      SetPrintPositionBreak(false);
    } else {
      SetOutOfSpace(true);
      SetPrintPositionBreak(true);
    }
    return;
  }
  SetPrintPositionBreak(false);
  SetStartingPosition(p);
}

void TppBandPass::GenerateObjectGroups(int aGroupIndex, int aObjectIndex) {
  TppEngine* engine = PassEngine();
  // When a stretch continues on a new page, the static components are generated again beside it.
  // Groups are sorted by number and may lack the static one, hence the test of the key at index 0.
  if (GetOverFlow() && !FGroups.empty() && FGroups[0].first == "1" && !GetPrintingSection() && aGroupIndex != 0 &&
      !GetPartialGeneration())
    GenerateGroup(0, 0);
  int g = aGroupIndex;
  int o = aObjectIndex;
  while (g < GroupCount()) {
    GenerateGroup(g, o);
    if (!GetAllObjectsPrinted() && !FUnfinishedGroupNoted) {
      FUnfinishedGroupNoted = true;
      SetCurrentGroupIndex(g);
    }
    if (GetPrintingSection()) {
      g = GroupCount();
    } else {
      const bool stretchGroup = FGroups[g].first == "2";
      ++g;
      o = 0;
      // SpaceUsed counts from the top of the band, so zero means that no group so far has moved
      // it; the later groups are then passed over.
      if (stretchGroup && GetSpaceUsed() == 0) g = GroupCount();
    }
    engine->ProcessMessages();
  }
  // An unfinished print becomes either OverFlow, when its first unfinished component stretches and
  // something used space, or PartialGeneration, but not both.
  SetOverFlow(FContinuingStretches && !FDrawList.empty());
  SetPartialGeneration(!(GetAllObjectsPrinted() || GetOverFlow()));
  // With band height 3000 and unfinished components at tops 1200 and 800, a first partial print
  // stores 800. It stores 0 if nothing used space, and the full 3000 if the print finished or
  // overflowed.
  int32_t adjustment = FSmallestUnfinishedTop;
  if (GetPartialGeneration() && FDrawList.empty()) adjustment = 0;
  if (!GetPartialGeneration()) adjustment = PassBand()->mmHeight();
  SetPartialAdjustment(adjustment);
  if (GetAllObjectsPrinted()) {
    SetCurrentGroupIndex(0);
    SetCurrentObjectIndex(0);
  }
  if (GetPartialGeneration() || GetOverFlow()) SetOutOfSpace(true);
}

void TppBandPass::GenerateGroup(int aGroupIndex, int aStartIndex) {
  TppEngine* engine = PassEngine();
  const bool partialOnEntry = GetPartialGeneration();
  const bool allPrintedOnEntry = GetAllObjectsPrinted();
  SetCumulativeCurrentPosition(GetCurrentPosition());
  const std::vector<TppComponent*>& list = FGroups[aGroupIndex].second;
  for (int i = aStartIndex; i < static_cast<int>(list.size()) && !GetGenerationComplete(); ++i) {
    TppComponent* component = list[i];
    component->Generate();
    if (component->SpaceUsed() > 0) FDrawList.emplace_back(ppZOrderKey(component->ZOrder), component);
    NoteUnfinished(component, i);
    TrackStretch(component);
    if (GetPrintingSection()) HandlePrintingSection(component, i, list);
    engine->ProcessMessages();
  }
  // TrackStretch raises only the cumulative position, so the next group starts below the lowest
  // component of this one. With the rect top at 1000 and bottoms at 1800 and 2500, the position
  // becomes 2500 and SpaceUsed 1500.
  if (GetCumulativeCurrentPosition() != GetCurrentPosition()) {
    SetCurrentPosition(GetCumulativeCurrentPosition());
    SetSpaceUsed(GetCurrentPosition() - GetPrintRect().Top);
  }
  const int current = GetCurrentObjectIndex();
  // The minimum still contains the adjustment of the previous page. If that was 800 and the band
  // now stops at a component with top 2000, the minimum would stay 800, so it is replaced by 2000.
  if (partialOnEntry && allPrintedOnEntry && !GetAllObjectsPrinted() && current >= 0 &&
      current < static_cast<int>(list.size()))
    FSmallestUnfinishedTop = list[current]->mmTop();
}

void TppBandPass::NoteUnfinished(TppComponent* aComponent, int aIndex) {
  if (aComponent->GenerationComplete) return;
  // Only the first unfinished component sets the resume index; the next page starts its group
  // there and calls the components after it again, finished or not.
  if (!FUnfinishedObjectNoted) {
    FUnfinishedObjectNoted = true;
    SetCurrentObjectIndex(aIndex);
    FContinuingStretches = ppIsStretchable(aComponent) && ppStretches(aComponent);
    SetAllObjectsPrinted(false);
  }
  // Zero is left by a page on which nothing used space, and it would win every minimum, so the
  // search restarts from the band height.
  if (FSmallestUnfinishedTop == 0) FSmallestUnfinishedTop = PassBand()->mmHeight();
  FSmallestUnfinishedTop = std::min(FSmallestUnfinishedTop, aComponent->mmTop());
}

void TppBandPass::TrackStretch(TppComponent* aComponent) {
  if (IsStatic() || GetPrintingSection()) return;
  TppComponent* stretchable = aComponent->IsStretchable() ? aComponent : nullptr;
  // The first stretchable component is noted even if it used no space. Later a lower bottom
  // replaces it, while an equal one does not.
  if (stretchable && !GetMaxStretchable()) SetMaxStretchable(stretchable);
  if (aComponent->SpaceUsed() <= 0) return;
  const int32_t bottom = aComponent->PrintRect.Top + aComponent->SpaceUsed();
  SetCumulativeCurrentPosition(std::max(GetCumulativeCurrentPosition(), bottom));
  if (stretchable && bottom > FLowestStretchableBottom) {
    FLowestStretchableBottom = bottom;
    SetMaxStretchable(stretchable);
  }
}

void TppBandPass::HandlePrintingSection(TppComponent* aComponent, int aIndex,
                                        const std::vector<TppComponent*>& aList) {
  if (!aComponent->GenerationComplete) {
    // Ends the loop in GenerateGroup, so that no further component is generated before this
    // section has finished.
    SetGenerationComplete(true);
    return;
  }
  const bool nextIsSection = aIndex + 1 < static_cast<int>(aList.size()) && ppIsSectionSubReport(aList[aIndex + 1]);
  if (nextIsSection) {
    if (aComponent->GetVisible()) SetSpaceUsed(aComponent->SpaceUsed());
    return;
  }
  // The last section in a row is done, so the rest of the page is marked as used. SpaceUsed must
  // be taken before the rect shrinks to zero height at the page bottom, or it would come out as 0.
  SetCurrentPosition(GetPageBottom());
  SetCumulativeCurrentPosition(GetPageBottom());
  SetSpaceUsed(GetCurrentPosition() - GetPrintRect().Top);
  TRect rect = GetPrintRect();
  SetPrintRect(TRect{rect.Left, GetPageBottom(), rect.Right, GetPageBottom()});
  SetPrintingSection(false);
  SetPartialGeneration(false);
  if (!IsStatic()) SetPartialAdjustment(-1);
}

void TppBandPass::AdvanceEnginePosition() {
  TppBand* band = PassBand();
  // A static band takes its full height whatever its components used. With top 1000, height 500
  // and bottom offset 50, the print position moves to 1550 and the page is charged 550.
  if (IsStatic()) SetSpaceUsed(band->mmHeight());
  SetSpaceUsed(GetSpaceUsed() + band->mmBottomOffset());
  TppEngine* engine = PassEngine();
  const TRect rect = GetPrintRect();
  const int32_t top = rect.Top + GetSpaceUsed();
  engine->SetPrintPosition(rect.Left, top, rect.Right, top);
  engine->AddPageSpaceUsed(GetSpaceUsed());
}

void TppBandPass::DrawBandToPage(TppPage* aPage) {
  if (!PassBand()->DrawPage) return;
  DrawBand(aPage);
  // The keys are ZOrder numbers padded to equal width, so 9 sorts before 10 even as text. The sort
  // is stable, which keeps components of equal ZOrder in generating order.
  std::stable_sort(FDrawList.begin(), FDrawList.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  TppEngine* engine = PassEngine();
  for (const auto& [key, component] : FDrawList) {
    component->DrawToPage(aPage);
    engine->ProcessMessages();
  }
}

// The fields take 4+4+1+1+2+4+1+1 = 18 bytes. ReadBandRecord has to follow the same order and the
// same two skipped bytes, so change both together.
void TppBandPass::WriteBandRecord(TppCacheRecordWriter& aRecord) const {
  aRecord.Int32(GetCurrentGroupIndex()).Int32(GetCurrentObjectIndex());
  aRecord.Flag(GetOverFlow()).Flag(GetPartialGeneration()).Skip(2);
  aRecord.Int32(GetPartialAdjustment());
  aRecord.Flag(GetPrintPositionBreak()).Flag(GetPrintingSection());
}

void TppBandPass::ReadBandRecord(TppCacheRecordReader& aRecord) {
  SetCurrentGroupIndex(aRecord.Int32());
  SetCurrentObjectIndex(aRecord.Int32());
  SetOverFlow(aRecord.Flag());
  SetPartialGeneration(aRecord.Flag());
  aRecord.Skip(2);
  SetPartialAdjustment(aRecord.Int32());
  SetPrintPositionBreak(aRecord.Flag());
  SetPrintingSection(aRecord.Flag());
}
