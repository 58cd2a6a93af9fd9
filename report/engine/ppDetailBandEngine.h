#pragma once
#include <cstdint>

#include "report/engine/ppBandEngine.h"

class TppDetailBand;

// The detail band's pass: steps to the next record after each complete print
// (BandsPerRecord prints per record), ends at a group break, at the end of
// the data, after PrintCount prints or, with AutoStop, after one print.
class TppDetailBandEngine : public TppBandEngine {
  DECLARE_CLASSINFO()
public:
  explicit TppDetailBandEngine(TComponent* aOwner = nullptr) : TppBandEngine(aOwner) {}

  TppDetailBand* DetailBand() const;
  void SetBand(TppBand* aBand) override;
  void Initialize() override;

  // Prints made for the current record so far (kept in the page checkpoint).
  int32_t BandsPerRecordCount() const { return FBandsPerRecordCount; }
  void SetBandsPerRecordCount(int32_t aValue) { FBandsPerRecordCount = aValue; }
  // Detail prints on the current page; the engine clears it at page setup.
  int PagePrintCount() const { return FPagePrintCount; }
  void ResetPagePrintCount() { FPagePrintCount = 0; }

  // The print position counts only for the first print of a page.
  void ApplyPrintPosition() override;
  void DoAfterPrint() override;
  void DoAfterGenerate() override;
  // A visible band takes the pending record step here, once placed, so a
  // print that does not fit leaves the step for the next page.
  void DoBeforeGenerate() override;
  void DoBeforePrint() override;

private:
  int32_t FBandsPerRecordCount = 1;
  int FPagePrintCount = 0;
};
