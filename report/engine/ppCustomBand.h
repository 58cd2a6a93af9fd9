#pragma once
#include "report/model/ppClasUt.h"
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/graphics/Graphics.h"
#include "report/model/ppBand.h"

struct TppContainerLayout;

class IppEngineGroup;
class TppComponent;
class TppEngine;
class TppPage;

PUBLISHED_ENUM(TppColumnTraversalType, ctTopToBottom, ctLeftToRight);

// The band pass over one set of runtime fields: it places a band at the
// engine's print position, generates the band's components in four object
// groups (static, Stretch, StretchWithParent, ShiftWithParent), draws those
// that used space by z-order, and moves the print position below the band. A
// band that does not finish on the page keeps where it stopped and goes on
// from there on the next page. Plain bands run it on their own fields, the
// detail band through its band engine on the engine's.
class TppBandPass {
public:
  virtual ~TppBandPass() = default;

  // The component at the continuation indexes while the main report prints.
  virtual TppComponent* CurrentObject() const;

  // Hooks of the band classes and band engines; the bases as the plain pass.
  virtual void ApplyPrintPosition();
  virtual void EndGeneration() {}
  virtual void DoAfterPrint();
  virtual void DoAfterGenerate();
  virtual void StartGeneration() {}
  virtual void DoBeforeGenerate();
  virtual void DoBeforePrint();
  virtual void PlaceBand();
  virtual void DrawBand(TppPage*) {}
  virtual bool SyncRecordBeforePrint() { return false; }
  virtual void AdvanceEnginePosition();

  // Runtime properties; the detail band reaches its band engine's copy.
  virtual bool GetAllObjectsPrinted() const { return FAllObjectsPrinted; }
  virtual int32_t GetCount() const { return FCount; }
  virtual int32_t GetCurrentPosition() const { return FCurrentPosition; }
  virtual int32_t GetCumulativeCurrentPosition() const { return FCumulativeCurrentPosition; }
  virtual bool GetGenerating() const { return FGenerating; }
  virtual bool GetGenerationComplete() const { return FGenerationComplete; }
  virtual TppComponent* GetMaxStretchable() const { return FMaxStretchable; }
  virtual int32_t GetCurrentGroupIndex() const { return FCurrentGroupIndex; }
  virtual int32_t GetCurrentObjectIndex() const { return FCurrentObjectIndex; }
  virtual bool GetOutOfSpace() const { return FOutOfSpace; }
  virtual bool GetOverFlow() const { return FOverFlow; }
  virtual int32_t GetPageBottom() const { return FPageBottom; }
  virtual bool GetPartialGeneration() const { return FPartialGeneration; }
  virtual int32_t GetPartialAdjustment() const { return FPartialAdjustment; }
  virtual bool GetPrintingSection() const { return FPrintingSection; }
  virtual bool GetPrintPositionBreak() const { return FPrintPositionBreak; }
  virtual TRect GetPrintRect() const { return FPrintRect; }
  virtual int32_t GetSpaceUsed() const { return FSpaceUsed; }
  virtual int32_t GetStartingPosition() const { return FStartingPosition; }
  virtual void SetAllObjectsPrinted(bool aValue) { FAllObjectsPrinted = aValue; }
  virtual void SetCount(int32_t aValue) { FCount = aValue; }
  virtual void SetCurrentPosition(int32_t aValue) { FCurrentPosition = aValue; }
  virtual void SetCumulativeCurrentPosition(int32_t aValue) { FCumulativeCurrentPosition = aValue; }
  virtual void SetGenerating(bool aValue) { FGenerating = aValue; }
  virtual void SetGenerationComplete(bool aValue) { FGenerationComplete = aValue; }
  virtual void SetMaxStretchable(TppComponent* aValue) { FMaxStretchable = aValue; }
  virtual void SetCurrentGroupIndex(int32_t aValue) { FCurrentGroupIndex = aValue; }
  virtual void SetCurrentObjectIndex(int32_t aValue) { FCurrentObjectIndex = aValue; }
  virtual void SetOutOfSpace(bool aValue) { FOutOfSpace = aValue; }
  virtual void SetOverFlow(bool aValue) { FOverFlow = aValue; }
  virtual void SetPageBottom(int32_t aValue) { FPageBottom = aValue; }
  virtual void SetPartialGeneration(bool aValue) { FPartialGeneration = aValue; }
  virtual void SetPartialAdjustment(int32_t aValue) { FPartialAdjustment = aValue; }
  virtual void SetPrintingSection(bool aValue) { FPrintingSection = aValue; }
  virtual void SetPrintPositionBreak(bool aValue) { FPrintPositionBreak = aValue; }
  virtual void SetPrintRect(const TRect& aValue) { FPrintRect = aValue; }
  virtual void SetSpaceUsed(int32_t aValue) { FSpaceUsed = aValue; }
  virtual void SetStartingPosition(int32_t aValue) { FStartingPosition = aValue; }

  // The object groups in generating order ("1" to "4").
  int GroupCount() const { return static_cast<int>(FGroups.size()); }
  const std::vector<TppComponent*>& Group(int aIndex) const { return FGroups.at(aIndex).second; }

protected:
  // The band whose properties and components the pass reads; none unbound.
  virtual TppBand* PassBand() const = 0;
  // The band's four events (band handlers, or the band engine's hooks).
  virtual void FirePassBeforePrint() = 0;
  virtual void FirePassAfterPrint() = 0;
  virtual void FirePassBeforeGenerate() = 0;
  virtual void FirePassAfterGenerate() = 0;

  TppEngine* PassEngine() const;
  // The whole pass: prints until IsPassDone.
  void RunBandPass();
  // Report start: continuation state cleared, object groups rebuilt.
  void ResetPass();
  bool IsPassDone();
  void GenerateObjectGroups(int aGroupIndex, int aObjectIndex);
  void GenerateGroup(int aGroupIndex, int aStartIndex);
  void DrawBandToPage(TppPage* aPage);
  void ClearGroups();
  void BuildGroups();
  // The first 18 bytes of the band record; band classes add theirs after them.
  void WriteBandRecord(TppCacheRecordWriter& aRecord) const;
  void ReadBandRecord(TppCacheRecordReader& aRecord);
  bool IsStatic() const;
  void ComponentsBeforeBandPrint();
  void ComponentsAfterBandPrint();
  // The band's print rect for this print, with the placement state reset;
  // passes that place the band themselves end their placement with it.
  void PlaceAt(const TRect& aRect);

private:
  void NoteUnfinished(TppComponent* aComponent, int aIndex);
  void TrackStretch(TppComponent* aComponent);
  void HandlePrintingSection(TppComponent* aComponent, int aIndex, const std::vector<TppComponent*>& aList);

  bool FAllObjectsPrinted = false;
  int32_t FCount = 0;
  int32_t FCurrentPosition = 0;
  int32_t FCumulativeCurrentPosition = 0;
  bool FGenerating = false;
  bool FGenerationComplete = false;
  TppComponent* FMaxStretchable = nullptr;
  int32_t FCurrentGroupIndex = 0;
  int32_t FCurrentObjectIndex = 0;
  bool FOutOfSpace = false;
  bool FOverFlow = false;
  int32_t FPageBottom = 0;
  bool FPartialGeneration = false;
  int32_t FPartialAdjustment = 0;
  bool FPrintingSection = false;
  bool FPrintPositionBreak = false;
  TRect FPrintRect;
  int32_t FSpaceUsed = 0;
  int32_t FStartingPosition = 0;

  // Groups by their number as text, sorted.
  TppObjectGroups FGroups;
  // Components that used space in this print, keyed by "%8d" of their ZOrder.
  std::vector<std::pair<std::string, TppComponent*>> FDrawList;
  bool FUnfinishedObjectNoted = false;
  bool FUnfinishedGroupNoted = false;
  bool FContinuingStretches = false;
  int32_t FSmallestUnfinishedTop = 0;
  int32_t FLowestStretchableBottom = 0;
};

// The base of the concrete bands: a band that runs the band pass itself. Its
// continuation state is saved per page in the page cache.
class TppCustomBand : public TppBand, public TppBandPass {
  DECLARE_CLASSINFO()
public:
  explicit TppCustomBand(TComponent* aOwner = nullptr);

  static constexpr int CacheRecordBytes = 20;

  void Generate() override;
  void ResetObjects() override;
  void StartPage() override;
  void SaveToCache(int aPageNo) override;
  void RestoreFromCache(int aPageNo) override;
  std::string GetUserName() const override;

  // What the engine asks of the band classes; the answers of a plain band.
  virtual bool GetNewPage() const { return false; }
  virtual bool GetPrintOnLastPage() const { return true; }
  virtual TppColumnTraversalType GetColumnTraversal() const { return TppColumnTraversalType::ctTopToBottom; }
  // Bands the detail band printed on this page, and its reset at page setup.
  virtual int GetPagePrintCount() const { return 0; }
  virtual void ResetPagePrintCount() {}

  // The band ends the report by itself when it never fits on a page.
  virtual bool StopsWhenItNeverFits() const { return false; }

  // The band's group when it takes part in group breaks.
  IppEngineGroup* GetEngineGroup() const;

protected:
  TppEngine* Engine() const;
  TppBand* PassBand() const override { return const_cast<TppCustomBand*>(this); }
  void FirePassBeforePrint() override { FireBeforePrint(); }
  void FirePassAfterPrint() override { FireAfterPrint(); }
  void FirePassBeforeGenerate() override { FireBeforeGenerate(); }
  void FirePassAfterGenerate() override { FireAfterGenerate(); }
};

