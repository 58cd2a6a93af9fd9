#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/db/DB.h"
#include "platform/graphics/Canvas.h"
#include "report/model/ppFonts.h"
#include "report/page/ppBarCodeEncoders.h"
#include "report/page/ppPage.h"

// A 1-D barcode on the page: the settings and data of its component, encoded
// into pixel columns for the resolution of whatever draws or measures it.
class TppDrawBarCode : public TppDrawCommand {
  DECLARE_CLASSINFO()
public:
  explicit TppDrawBarCode(TComponent* aOwner = nullptr);
  ~TppDrawBarCode() override;

  using TPersistent::Assign;
  void Assign(const TPersistent* aSource) override;
  bool Draw(TppDevice& aDevice) const override;

  // Encodes Data and AddOnCode for aResolution pixels per inch along the
  // symbol: Data may get its check digit or the Code 128 control string; a
  // failure leaves CodeOK False with its message in GetMessage.
  void Encode(int32_t aResolution);
  // Measures the encoded symbol for the canvas at aResolution (horizontal and
  // vertical pixels per inch) and, with aDraw, paints it with its top-left
  // corner at (aX, aY).
  void DrawBarCode(TCanvas* aCanvas, int32_t aX, int32_t aY, TPoint aResolution, bool aDraw);
  // Encodes for the resolution and paints the symbol with its corner at (aX, aY).
  void DrawTo(TCanvas& aCanvas, int32_t aX, int32_t aY, TPoint aResolution);
  // Width and Height become the symbol's size on the printer (none: the screen).
  void CalcSize(const TObject* aPrinter);
  // Encodes and measures for the canvas's own resolution, without drawing.
  void CalcSizeForCanvas(TCanvas& aCanvas);
  // The pixels per inch along the symbol of a device of that resolution.
  int32_t EncodingResolution(TPoint aResolution) const;

  TAlignment GetAlignment() const { return FAlignment; }
  void SetAlignment(TAlignment aValue) { FAlignment = aValue; }
  const std::string& GetAddOnCode() const { return FAddOnCode; }
  void SetAddOnCode(const std::string& aValue) { FAddOnCode = aValue; }
  bool GetAutoEncode() const { return FAutoEncode; }
  void SetAutoEncode(bool aValue) { FAutoEncode = aValue; }
  bool GetAutoSize() const { return FAutoSize; }
  void SetAutoSize(bool aValue) { FAutoSize = aValue; }
  bool GetAutoSizeFont() const { return FAutoSizeFont; }
  void SetAutoSizeFont(bool aValue) { FAutoSizeFont = aValue; }
  TppBarCodeType GetBarCodeType() const { return FBarCodeType; }
  void SetBarCodeType(TppBarCodeType aValue) { FBarCodeType = aValue; }
  TColor GetBarColor() const { return FBarColor; }
  void SetBarColor(TColor aValue) { FBarColor = aValue; }
  int32_t GetBarWidth() const { return FBarWidth; }
  void SetBarWidth(int32_t aValue) { FBarWidth = aValue; }
  bool GetBearerBars() const { return FBearerBars; }
  void SetBearerBars(bool aValue) { FBearerBars = aValue; }
  bool GetCalcCheckDigit() const { return FCalcCheckDigit; }
  void SetCalcCheckDigit(bool aValue) { FCalcCheckDigit = aValue; }
  bool GetCodeOK() const { return FCodeOK; }
  void SetCodeOK(bool aValue) { FCodeOK = aValue; }
  TColor GetColor() const { return FColor; }
  void SetColor(TColor aValue) { FColor = aValue; }
  const std::string& GetData() const { return FData; }
  void SetData(const std::string& aValue) { FData = aValue; }
  TppFont* GetFont() const { return FFont.get(); }
  void SetFont(TFont* aValue);
  TppBarCodeOrientation GetOrientation() const { return FOrientation; }
  void SetOrientation(TppBarCodeOrientation aValue) { FOrientation = aValue; }
  bool GetPrintHumanReadable() const { return FPrintHumanReadable; }
  void SetPrintHumanReadable(bool aValue) { FPrintHumanReadable = aValue; }
  bool GetTransparent() const { return FTransparent; }
  void SetTransparent(bool aValue) { FTransparent = aValue; }
  float GetWideBarRatio() const { return FWideBarRatio; }
  void SetWideBarRatio(float aValue) { FWideBarRatio = aValue; }

  bool GetPrinting() const { return FPrinting; }
  void SetPrinting(bool aValue) { FPrinting = aValue; }
  // Why the last encoding failed; empty after one that succeeded.
  const std::string& GetMessage() const { return FMessage; }
  const std::string& GetModules() const { return FModules; }
  const std::string& GetAddOnModules() const { return FAddOnModules; }
  int32_t GetSymbolWidth() const { return FSymbolWidth; }
  int32_t GetSymbolHeight() const { return FSymbolHeight; }
  int32_t GetQuietZone() const { return FQuietZone; }
  bool IsTurned() const;

private:
  class TPainter;
  int32_t AutoBarHeight(int32_t aWidth, int32_t aModule, TPoint aResolution) const;
  void FitFont(TCanvas& aCanvas, int32_t aBarHeight, int32_t aModule, int32_t aWidth, TPoint aResolution);

  TAlignment FAlignment = TAlignment::taLeftJustify;
  std::string FAddOnCode;
  bool FAutoEncode = false;
  bool FAutoSize = true;
  bool FAutoSizeFont = true;
  TppBarCodeType FBarCodeType = TppBarCodeType::bcUPC_A;
  TColor FBarColor = 0;
  int32_t FBarWidth = 0;
  bool FBearerBars = false;
  bool FCalcCheckDigit = true;
  bool FCodeOK = true;
  TColor FColor = 0;
  std::string FData;
  std::unique_ptr<TppFont> FFont;
  TppBarCodeOrientation FOrientation = TppBarCodeOrientation::orLeftToRight;
  bool FPrintHumanReadable = true;
  bool FTransparent = false;
  float FWideBarRatio = 0;

  bool FPrinting = false;
  std::string FMessage;
  std::string FModules;
  std::string FAddOnModules;
  int32_t FSymbolWidth = 0;
  int32_t FSymbolHeight = 0;
  int32_t FQuietZone = 0;
};
