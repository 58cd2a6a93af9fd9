#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/TypInfo.h"
#include "report/page/ppSt2DBarcode.h"

PUBLISHED_ENUM(TStPDF417ECCLevels, ecAuto, ecLevel0, ecLevel1, ecLevel2, ecLevel3, ecLevel4, ecLevel5, ecLevel6,
               ecLevel7, ecLevel8);

extern const uint16_t ppPDF417Patterns[3][929];

// The k error-correction codewords of PDF417 for aData, highest degree first.
std::vector<uint16_t> ppPDF417ErrorCorrection(const std::vector<uint16_t>& aData, int32_t aCount);

// A PDF417 symbol: compaction, error-correction level and size chosen by
// themselves unless set; the truncated form drops the right row indicator.
class TppStPDF417Barcode : public TppStCustom2DBarcode {
public:
  TppStPDF417Barcode();

  void PaintToBitmap(TBitmap& aTarget, int32_t aResolutionX, int32_t aResolutionY) override;

  TStPDF417ECCLevels GetECCLevel() const { return FECCLevel; }
  void SetECCLevel(TStPDF417ECCLevels aValue) { Change(FECCLevel, aValue, true); }
  int32_t GetNumColumns() const { return FNumColumns; }
  void SetNumColumns(int32_t aValue);
  int32_t GetNumRows() const { return FNumRows; }
  void SetNumRows(int32_t aValue);
  bool GetTruncated() const { return FTruncated; }
  void SetTruncated(bool aValue) { Change(FTruncated, aValue, false); }
  void SetBarHeight(int32_t aValue) override;
  void SetBarHeightToWidth(int32_t aValue) override;
  void SetBarWidth(int32_t aValue) override;
  void SetRelativeBarHeight(bool aValue) override;

  // The encoded codewords: descriptor, data, padding 900, error correction.
  std::vector<uint16_t> Codewords() const;
  int32_t Columns() const { return FColumns; }
  int32_t Rows() const { return FRows; }
  int32_t Level() const { return FLevel; }

protected:
  int32_t CalcBarCodeWidth(int32_t aAvailable) override;
  int32_t CalcBarCodeHeight(int32_t aAvailable) override;
  void DrawSymbol() override;
  void GenerateCodewords() override;

private:
  class TEncoder;
  void Layout();

  TStPDF417ECCLevels FECCLevel = TStPDF417ECCLevels::ecAuto;
  int32_t FNumColumns = 0;
  int32_t FNumRows = 0;
  bool FTruncated = false;

  std::vector<uint16_t> FCodewords;  // index 0 the descriptor's place
  int32_t FLevel = 0;
  int32_t FColumns = 1;
  int32_t FRows = 3;
};
