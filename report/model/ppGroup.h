#pragma once
#include "report/model/ppCache.h"
#include "report/model/ppUnits.h"

class TppBand;
class TppCustomReport;

// A group break of a report with its pair of bands: the header printed
// before each group of records, the footer after it. The group owns both;
// they sit in the report's band list, where their ranks put outer headers
// first and inner footers first. Streams carry the bands inside the group.
class TppGroup : public TppCacheable {
  DECLARE_CLASSINFO()
public:
  explicit TppGroup(TComponent* aOwner = nullptr);
  ~TppGroup() override;

  TppCustomReport* Report() const { return FReport; }
  virtual void SetReport(TppCustomReport* aReport);
  // The group's index in its report's group list, -1 without report.
  int GetGroupNo() const;

  TppBand* HeaderBand() const { return FHeaderBand; }
  TppBand* FooterBand() const { return FFooterBand; }
  // Called by the group bands when they attach to or leave the group; a band
  // joins the group's report.
  void SetHeaderBand(TppBand* aBand);
  void SetFooterBand(TppBand* aBand);

  // The bands refresh their captions (the group number is part of them).
  virtual void UpdateBands() {}
  // Start of a generation and reset of its data.
  virtual void StartOfReport() {}
  virtual void ResetData() {}
  virtual void SetUnits(TppUnitType aUnits) { FUnits = aUnits; }
  TppUnitType Units() const { return FUnits; }

  void ChangeOwner(TComponent* aNewOwner) override;
  void AddState(TppStateBits aBits) override;
  void RemoveState(TppStateBits aBits) override;
  void GetChildren(const TGetChildProc& aProc, TComponent* aRoot) override;
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* aParent) override;
  void Notify(TppCommunicator* aSender, TppOperationType aOperation) override;

private:
  void AttachBand(TppBand*& aSlot, TppBand* aBand);

  TppCustomReport* FReport = nullptr;
  TppBand* FHeaderBand = nullptr;
  TppBand* FFooterBand = nullptr;
  TppUnitType FUnits = TppUnitType::utInches;
};
