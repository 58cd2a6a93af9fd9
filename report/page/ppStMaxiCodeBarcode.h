/*
 * Declares a MaxiCode barcode component together with the module table and the GF(64)
 * check-codeword function that go with it. GenerateCodewords fills the 144 codewords and
 * DrawSymbol renders them, both as overrides of hooks in the 2D barcode base. Property setters go
 * through Change or ChangeSize instead of assigning a field directly. The module size is kept in
 * two fields apart from the published pixels-per-millimetre values, and both have to suit the
 * device resolution before modules are drawn.
 */
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "platform/core/TypInfo.h"
#include "report/page/ppSt2DBarcode.h"

PUBLISHED_ENUM(TStMaxiCodeMode, cmMode2, cmMode3, cmMode4, cmMode5, cmMode6);

// Negative marker value, which is why the module table has a signed element type.
inline constexpr int16_t ppMaxiCodeDark = -1;
extern const int16_t ppMaxiCodeModules[33][30];

// The check codewords over GF(64) of aData, highest degree first.
std::vector<uint8_t> ppMaxiCodeErrorCorrection(const std::vector<uint8_t>& aData, int32_t aCount);

// A MaxiCode symbol: 33 rows of hexagonal modules around a bull's-eye; modes
// 2 and 3 carry the structured carrier message of the carrier properties.
class TppStMaxiCodeBarcode : public TppStCustom2DBarcode {
public:
  TppStMaxiCodeBarcode();

  void PaintToBitmap(TBitmap& aTarget, int32_t aResolutionX, int32_t aResolutionY) override;

  TStMaxiCodeMode GetMode() const { return FMode; }
  void SetMode(TStMaxiCodeMode aValue) { Change(FMode, aValue, true); }
  bool GetAutoScale() const { return FAutoScale; }
  void SetAutoScale(bool aValue);
  void SetBarHeight(int32_t aValue) override;
  void SetBarWidth(int32_t aValue) override;
  long double GetHorPixelsPerMM() const { return FHorPixelsPerMM; }
  void SetHorPixelsPerMM(long double aValue);
  long double GetVerPixelsPerMM() const { return FVerPixelsPerMM; }
  void SetVerPixelsPerMM(long double aValue);
  int32_t GetCarrierCountryCode() const { return FCarrierCountryCode; }
  // Passes IsCarrierMode() where SetMode passes true, because the carrier fields enter the symbol
  // only in modes 2 and 3. The two other carrier setters follow the same rule.
  void SetCarrierCountryCode(int32_t aValue) { Change(FCarrierCountryCode, aValue, IsCarrierMode()); }
  const std::string& GetCarrierPostalCode() const { return FCarrierPostalCode; }
  void SetCarrierPostalCode(const std::string& aValue) { Change(FCarrierPostalCode, aValue, IsCarrierMode()); }
  int32_t GetCarrierServiceClass() const { return FCarrierServiceClass; }
  void SetCarrierServiceClass(int32_t aValue) { Change(FCarrierServiceClass, aValue, IsCarrierMode()); }

  // The 144 symbol codewords.
  const std::array<uint8_t, 144>& Codewords() const { return FCodewords; }

protected:
  int32_t CalcBarCodeWidth(int32_t aAvailable) override;
  int32_t CalcBarCodeHeight(int32_t aAvailable) override;
  void DrawSymbol() override;
  void GenerateCodewords() override;

private:
  bool IsCarrierMode() const { return FMode == TStMaxiCodeMode::cmMode2 || FMode == TStMaxiCodeMode::cmMode3; }
  void CarrierMessage(int32_t aMode);
  // Module width and height for a device of the resolution.
  void ModuleSize(int32_t aResolutionX, int32_t aResolutionY);
  void DrawModule(double aX, double aY);
  // The setter frame, with the module size recomputed before rendering.
  template <class T>
  void ChangeSize(T& aField, const T& aValue);
  // Takes the candidate sizes as arguments and is const, so a combination can be checked before
  // any field changes.
  void CheckSizes(bool aAutoScale, int32_t aBarWidth, long double aHorizontal, int32_t aBarHeight,
                  long double aVertical) const;

  TStMaxiCodeMode FMode = TStMaxiCodeMode::cmMode4;
  bool FAutoScale = true;
  long double FHorPixelsPerMM = 4;
  long double FVerPixelsPerMM = 4;
  int32_t FCarrierCountryCode = 0;
  // Kept as text, so leading zeros survive.
  std::string FCarrierPostalCode = "000000000";
  int32_t FCarrierServiceClass = 0;

  // Starts as all zeros. Codewords() hands out a reference to this array, so a caller that needs
  // the values beyond the next generation must copy them.
  std::array<uint8_t, 144> FCodewords{};
  double FModuleWidth = 0;
  double FModuleHeight = 0;
};
