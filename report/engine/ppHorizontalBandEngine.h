#pragma once
#include <cstdint>

#include "report/engine/ppDetailBandEngine.h"

// Left to right: prints side by side in the report's columns, rows below each
// other, each column with its column header before its first print on the
// page and its column footer when no further row fits or the page ends.
// Columns are 0-based here and kept in the engine's CurrentColumn.
class TppHorizontalBandEngine : public TppDetailBandEngine {
  DECLARE_CLASSINFO()
public:
  explicit TppHorizontalBandEngine(TComponent* aOwner = nullptr) : TppDetailBandEngine(aOwner) {}

  void StartGeneration() override;
  void EndGeneration() override;
  void DoBeforePrint() override;
  void PlaceBand() override;
  void AdvanceEnginePosition() override;
  void DoAfterGenerate() override;
  void EndOfPage() override;

private:
  int32_t ColumnLeft(int aColumn) const;
  // Prints the report's column header or footer band in the current column.
  void PrintColumnBand(bool aHeader);

  int32_t FLeft = 0;
};
