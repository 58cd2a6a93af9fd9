/*
 * Declares a page command that stores the settings of a PDF417 or MaxiCode symbol, and the factory
 * that picks the matching encoder. The setters only store values; the settings meet an encoder
 * when CalcSize measures or PaintTo paints. A device reaches the command through Draw, which calls
 * the device's 2-D barcode hook.
 */
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "report/model/ppFonts.h"
#include "report/page/ppPage.h"
#include "report/page/ppStMaxiCodeBarcode.h"
#include "report/page/ppStPDF417Barcode.h"

PUBLISHED_ENUM(Tpp2DBarCodeType, bcPDF417, bcMaxicode);

class TppDraw2DBarCode;

// Makes the encoder of a barcode type.
class TppSysToolsBarCodeFactory {
public:
  // The caller owns the encoder. It comes with its own defaults, and CreateEncoder then applies
  // the command's options.
  static std::unique_ptr<TppStCustom2DBarcode> CreateBarCode(Tpp2DBarCodeType aType);
};

// A 2-D barcode on the page: the options of its component, handed to a new
// encoder whenever it is measured or drawn. Data the encoder refuses is bad
// data: the message is kept and nothing is drawn.
class TppDraw2DBarCode : public TppDrawCommand {
  DECLARE_CLASSINFO()
public:
  explicit TppDraw2DBarCode(TComponent* aOwner = nullptr);
  ~TppDraw2DBarCode() override;

  using TPersistent::Assign;
  // Copies the barcode options only from another TppDraw2DBarCode. The using declaration above
  // keeps the other Assign overloads visible, which this override would otherwise hide.
  void Assign(const TPersistent* aSource) override;
  bool Draw(TppDevice& aDevice) const override;

  // Width and Height become the symbol's size at screen resolution.
  void CalcSize();
  // Paints the symbol for a device of aResolution with its corner at aOrigin.
  void PaintTo(TCanvas& aCanvas, TPoint aOrigin, TPoint aResolution) const;
  // Why the last encoding failed; empty when it succeeded.
  const std::string& GetMessage() const { return FMessage; }

  TAlignment GetAlignment() const { return FAlignment; }
  // Like the other plain setters, this neither checks the value nor measures again: after a change
  // that affects the size, CalcSize must run before Width and Height agree with the symbol.
  void SetAlignment(TAlignment aValue) { FAlignment = aValue; }
  bool GetAutoScale() const { return FAutoScale; }
  void SetAutoScale(bool aValue) { FAutoScale = aValue; }
  bool GetAutoSize() const { return FAutoSize; }
  void SetAutoSize(bool aValue) { FAutoSize = aValue; }
  TColor GetBackgroundColor() const { return FBackgroundColor; }
  void SetBackgroundColor(TColor aValue) { FBackgroundColor = aValue; }
  Tpp2DBarCodeType GetBarCodeType() const { return FBarCodeType; }
  // Changing the type keeps the options of the other type, so switching back restores the earlier
  // settings.
  void SetBarCodeType(Tpp2DBarCodeType aValue) { FBarCodeType = aValue; }
  int32_t GetBarHeight() const { return FBarHeight; }
  void SetBarHeight(int32_t aValue) { FBarHeight = aValue; }
  int32_t GetBarHeightToWidth() const { return FBarHeightToWidth; }
  void SetBarHeightToWidth(int32_t aValue) { FBarHeightToWidth = aValue; }
  int32_t GetBarWidth() const { return FBarWidth; }
  void SetBarWidth(int32_t aValue) { FBarWidth = aValue; }
  const std::string& GetCaption() const { return FCaption; }
  void SetCaption(const std::string& aValue) { FCaption = aValue; }
  TTextLayout GetCaptionLayout() const { return FCaptionLayout; }
  void SetCaptionLayout(TTextLayout aValue) { FCaptionLayout = aValue; }
  int32_t GetCarrierCountryCode() const { return FCarrierCountryCode; }
  // The three carrier values reach the encoder only for a MaxiCode symbol.
  void SetCarrierCountryCode(int32_t aValue) { FCarrierCountryCode = aValue; }
  const std::string& GetCarrierPostalCode() const { return FCarrierPostalCode; }
  void SetCarrierPostalCode(const std::string& aValue) { FCarrierPostalCode = aValue; }
  int32_t GetCarrierServiceClass() const { return FCarrierServiceClass; }
  void SetCarrierServiceClass(int32_t aValue) { FCarrierServiceClass = aValue; }
  TColor GetColor() const { return FColor; }
  void SetColor(TColor aValue) { FColor = aValue; }
  const std::string& GetData() const { return FData; }
  void SetData(const std::string& aValue) { FData = aValue; }
  TStPDF417ECCLevels GetECCLevel() const { return FECCLevel; }
  // Handed over only for a PDF417 symbol, as are the numbers of columns and rows and the truncated
  // flag.
  void SetECCLevel(TStPDF417ECCLevels aValue) { FECCLevel = aValue; }
  bool GetExtendedSyntax() const { return FExtendedSyntax; }
  void SetExtendedSyntax(bool aValue) { FExtendedSyntax = aValue; }
  // The command keeps ownership: the pointer is valid as long as the command lives, and changes
  // made through it affect the next measuring or painting.
  TppFont* GetFont() const { return FFont.get(); }
  void SetFont(TFont* aValue);
  long double GetHorPixelsPerMM() const { return FHorPixelsPerMM; }
  void SetHorPixelsPerMM(long double aValue) { FHorPixelsPerMM = aValue; }
  TStMaxiCodeMode GetMode() const { return FMode; }
  void SetMode(TStMaxiCodeMode aValue) { FMode = aValue; }
  int32_t GetNumColumns() const { return FNumColumns; }
  void SetNumColumns(int32_t aValue) { FNumColumns = aValue; }
  int32_t GetNumRows() const { return FNumRows; }
  void SetNumRows(int32_t aValue) { FNumRows = aValue; }
  int32_t GetQuietZone() const { return FQuietZone; }
  void SetQuietZone(int32_t aValue) { FQuietZone = aValue; }
  bool GetRelativeBarHeight() const { return FRelativeBarHeight; }
  void SetRelativeBarHeight(bool aValue) { FRelativeBarHeight = aValue; }
  bool GetTransparent() const { return FTransparent; }
  void SetTransparent(bool aValue) { FTransparent = aValue; }
  bool GetTruncated() const { return FTruncated; }
  void SetTruncated(bool aValue) { FTruncated = aValue; }
  long double GetVerPixelsPerMM() const { return FVerPixelsPerMM; }
  void SetVerPixelsPerMM(long double aValue) { FVerPixelsPerMM = aValue; }

private:
  // A new encoder holding the options; control size aWidth x aHeight pixels.
  std::unique_ptr<TppStCustom2DBarcode> CreateEncoder(int32_t aWidth, int32_t aHeight) const;

  TAlignment FAlignment = TAlignment::taLeftJustify;
  // Applied after the other MaxiCode options, because switching it off relies on the two pixel
  // densities below being set already.
  bool FAutoScale = true;
  bool FAutoSize = true;
  // White: all three color bytes are full. The bars default to 0, which is black.
  TColor FBackgroundColor = 0xFFFFFF;
  Tpp2DBarCodeType FBarCodeType = Tpp2DBarCodeType::bcPDF417;
  int32_t FBarHeight = 8;
  int32_t FBarHeightToWidth = 0;
  int32_t FBarWidth = 2;
  std::string FCaption;
  TTextLayout FCaptionLayout = TTextLayout::tlBottom;
  int32_t FCarrierCountryCode = 0;
  std::string FCarrierPostalCode;
  int32_t FCarrierServiceClass = 0;
  TColor FColor = 0;
  std::string FData;
  TStPDF417ECCLevels FECCLevel = TStPDF417ECCLevels::ecAuto;
  bool FExtendedSyntax = true;
  // Made in the constructor and only ever assigned into, so it can be used without a null test.
  std::unique_ptr<TppFont> FFont;
  long double FHorPixelsPerMM = 0;
  TStMaxiCodeMode FMode = TStMaxiCodeMode::cmMode4;
  int32_t FNumColumns = 0;
  int32_t FNumRows = 0;
  // In pixels, and counted on both sides: the default widens a PDF417 box by 16. It also takes the
  // place of the caption line when there is no caption.
  int32_t FQuietZone = 8;
  bool FRelativeBarHeight = false;
  bool FTransparent = false;
  bool FTruncated = false;
  long double FVerPixelsPerMM = 0;
  // Mutable because PaintTo is const and still has to record why an encoding failed.
  mutable std::string FMessage;
};
