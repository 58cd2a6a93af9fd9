#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "report/model/ppComponent.h"

class TppCustomBand;

// A printable whose height is decided while the report generates: it finds
// its top below its band's (or region's) print position or below the
// component it shifts relative to, measures its content down to its layout
// limit, continues on the next page where it stopped, and generates and
// draws the components that shift relative to it right after itself.
class TppStretchable : public TppComponent {
  DECLARE_CLASSINFO()
public:
  explicit TppStretchable(TComponent* aOwner = nullptr);
  ~TppStretchable() override;

  static constexpr int CacheRecordBytes = 12;
  // The part of every stretchable's checkpoint that WriteStretchRecord writes.
  static constexpr size_t StretchRecordBytes = 10;

  virtual void CalcPosition();
  virtual int32_t CalcTop();
  // Measures the content into SpaceUsed and OverFlow; the base has none.
  virtual void CalcContent() {}
  virtual void SetShiftRelativeTo(TppStretchable* aTarget);
  virtual void AddShifter(TppStretchable* aShifter);
  virtual void RemoveShifter(TppStretchable* aShifter);
  // The lowest stretching child of a region that used space; none elsewhere.
  virtual TppStretchable* LowestStretchable() const { return nullptr; }

  bool IsStretchable() const override { return true; }
  void Generate() override;
  void DrawToPage(IppPage* aPage) override;
  void InitForReport() override;
  void BeforeBandPrint() override;
  void AfterBandPrint() override;
  void SaveToCache(int aPageNo) override;
  void RestoreFromCache(int aPageNo) override;
  void Notify(TppCommunicator* aSender, TppOperationType aOperation) override;
  void BoundsChanged() override;
  void SetUserName(const std::string& aValue) override;
  void SetAnchors(TppAnchors aValue) override;
  void SetShiftWithParent(bool aValue) override;
  void SetRegion(TppComponent* aRegion) override;
  void SetReprintOnOverFlow(bool aValue) override;
  void SetStretchWithParent(bool aValue) override;
  void DefineProperties(TFiler& aFiler) override;

  // Published through the subclasses.
  bool GetStretch() const { return FStretch; }
  void SetStretch(bool aValue);
  bool GetKeepTogether() const { return FKeepTogether; }
  void SetKeepTogether(bool aValue);
  // A target that left the component's band no longer counts, except while writing.
  TppStretchable* GetShiftRelativeTo() const;
  TppComponent* ShiftTarget() const override { return GetShiftRelativeTo(); }
  TppStretchable* ShiftRelativeTo() const { return FShiftRelativeTo; }
  int32_t mmBottomOffset() const { return FmmBottomOffset; }
  int32_t mmOverFlowOffset() const { return FmmOverFlowOffset; }
  int32_t mmStopPosition() const { return FmmStopPosition; }
  void SetmmBottomOffset(int32_t aValue);
  void SetmmOverFlowOffset(int32_t aValue);
  void SetmmStopPosition(int32_t aValue);
  float GetBottomOffset() const;
  void SetBottomOffset(float aValue);
  float GetOverFlowOffset() const;
  void SetOverFlowOffset(float aValue);
  float GetStopPosition() const;
  void SetStopPosition(float aValue);

  bool KeptTogether() const { return FKeptTogether; }
  int32_t CurrentPosition() const { return FCurrentPosition; }
  int32_t PageBottom() const { return FPageBottom; }
  int32_t PartialAdjustment() const { return FPartialAdjustment; }
  bool PartialGeneration() const { return FPartialGeneration; }
  int ShifterCount() const { return static_cast<int>(FShifters.size()); }
  TppStretchable* Shifter(int aIndex) const { return FShifters.at(aIndex); }

  // The parent is a dynamic band, or a stretching region in one.
  bool IsParentDynamic() const;
  bool UsesStopLimit() const;
  bool ParentOverFlow() const;
  bool MustKeepTogether() const;

protected:
  // The parent band as the band pass knows it; none outside one.
  TppCustomBand* ParentBand() const;
  TppStretchable* ParentRegion() const;
  void SetKeptTogether(bool aValue) { FKeptTogether = aValue; }
  void SetPageBottom(int32_t aValue) { FPageBottom = aValue; }
  void SetCurrentPosition(int32_t aValue) { FCurrentPosition = aValue; }
  void SetPartialGeneration(bool aValue) { FPartialGeneration = aValue; }
  void SetPartialAdjustment(int32_t aValue) { FPartialAdjustment = aValue; }
  bool ShiftersStarted() const { return FShiftersStarted; }
  // Bytes 0-9 of the stretchables' checkpoints; subclasses go on from byte 10.
  // Byte 2 is KeptTogether for the classes that keep together; offset 4 the
  // index generation resumes at: the shifter index, a region's object index.
  void WriteStretchRecord(TppCacheRecordWriter& aRecord, bool aKeptTogether, int32_t aResumeIndex) const;
  // Reads bytes 0-9, the resume index into the shifter index; answers byte 2.
  bool ReadStretchRecord(TppCacheRecordReader& aRecord);
  int32_t ShifterIndex() const { return FShifterIndex; }
  bool Designing() const { return InState(TComponentStateItem::csDesigning); }
  // Shifters (and a region's children) that used space, drawn after the component.
  std::vector<std::pair<std::string, TppComponent*>>& DrawList() { return FShifterDrawList; }

private:
  int32_t CalcHeight(int32_t aTop) const;
  void GenerateShifters(int aIndex);
  void ChangeAndReset();

  int32_t FmmBottomOffset = 0;
  bool FKeepTogether = false;
  bool FKeptTogether = false;
  int32_t FmmOverFlowOffset = 0;
  std::vector<TppStretchable*> FShifters;
  TppStretchable* FShiftRelativeTo = nullptr;
  int32_t FmmStopPosition = 0;
  bool FStretch = false;
  bool FAllShiftersPrinted = false;
  int32_t FCurrentPosition = 0;
  bool FShiftersStarted = false;
  int32_t FShifterIndex = 0;
  bool FShifterOverFlow = false;
  bool FFirstUnfinishedShifterNoted = false;
  int32_t FPageBottom = 0;
  int32_t FPartialAdjustment = 0;
  bool FPartialGeneration = false;
  std::vector<std::pair<std::string, TppComponent*>> FShifterDrawList;
};
