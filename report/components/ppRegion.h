#pragma once
#include "report/model/ppClasUt.h"
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Streams.h"
#include "platform/graphics/Graphics.h"
#include "report/components/ppStrtch.h"

class TppPage;

// A stretchable that holds components of its band and lays them out the way
// a band does: four object groups in order, growing to cover the stretching
// children, continuing the unfinished ones on the next page, drawn as a
// rectangle behind them. With KeepTogether it rolls its children and the page
// back when they overflow, and starts again whole on the next page.
class TppCustomRegion : public TppStretchable {
  DECLARE_CLASSINFO()
public:
  explicit TppCustomRegion(TComponent* aOwner = nullptr);
  ~TppCustomRegion() override;

  static constexpr int CacheRecordBytes = 20;

  virtual void SetBrush(const TBrush* aValue);
  virtual void SetPen(const TPen* aValue);
  virtual void PenBrushChanged();

  void CalcContent() override;
  void PropertiesToDrawCommand(TppCustomDrawCommand* aDrawCommand) override;
  void InitForReport() override;
  void ResetDrawComponent() override;
  void DumpCache(int aPageNo) override;
  void SaveToCache(int aPageNo) override;
  void RestoreFromCache(int aPageNo) override;
  void Notify(TppCommunicator* aSender, TppOperationType aOperation) override;
  void SetTransparent(bool aValue) override;
  void SetFillColor(TColor aColor, bool aTransparent) override;
  void SetLineColor(TColor aColor) override;
  void SetLineWidth(float aWidth) override;
  bool HasFont() const override { return false; }
  void SetBand(TppBand* aBand) override;
  void SetRegion(TppComponent*) override {}
  TppStretchable* LowestStretchable() const override { return FLowest; }
  // Templates hold the children inside the region.
  void GetStreamedChildren(const TGetChildProc& aProc, TComponent* aRoot) override;

  void RegionAddObject(TppComponent* aComponent) override;
  void RegionRemoveObject(TppComponent* aComponent) override;
  int RegionIndexOfObject(const TppComponent* aComponent) const override;

  TppComponent* Objects(int aIndex) const { return FChildren.at(aIndex); }
  int ObjectCount() const { return static_cast<int>(FChildren.size()); }
  int IndexOfObject(const TppComponent* aComponent) const { return RegionIndexOfObject(aComponent); }

  TBrush* GetBrush() const { return FBrush.get(); }
  TPen* GetPen() const { return FPen.get(); }

private:
  void BuildGroups();
  void GenerateRegionGroups(int aGroupIndex, int aObjectIndex);
  void GenerateRegionGroup(int aGroupIndex, int aStartIndex);
  bool SectionPrinting() const;
  void TakeCheckpoint();
  void RollBack();
  // Saves or restores every child's state in the region's own checkpoint.
  void ChildCheckpoint(bool aSave);

  std::unique_ptr<TBrush> FBrush;
  std::unique_ptr<TPen> FPen;
  std::vector<TppComponent*> FChildren;
  TppObjectGroups FGroups;
  TppStretchable* FLowest = nullptr;
  std::vector<std::unique_ptr<TMemoryStream>> FCheckpoint;
  std::unique_ptr<TppPage> FSavedPage;
  int32_t FCurrentGroupIndex = 0;
  int32_t FCurrentObjectIndex = 0;
  bool FAllPrinted = true;
  bool FUnfinishedObjectNoted = false;
  bool FUnfinishedGroupNoted = false;
  bool FContinuingStretches = false;
  bool FDestroying = false;
};

class TppRegion : public TppCustomRegion {
  DECLARE_CLASSINFO()
public:
  explicit TppRegion(TComponent* aOwner = nullptr);
  bool IsStretching() const override { return GetStretch(); }
  bool IsRegion() const override { return true; }
};
