#pragma once
#include <cstdint>
#include <string>

#include "platform/db/DB.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "report/model/ppExceptions.h"


PUBLISHED_ENUM(TTextLayout, tlTop, tlCenter, tlBottom);

// The common part of the 2-D symbol encoders: the data, the caption and the
// visual settings, and an own bitmap in which caption and symbol are laid
// out. Every setter that changes the symbol encodes and renders again; when
// that fails the old value comes back and the error reaches the caller.
class TppStCustom2DBarcode {
public:
  TppStCustom2DBarcode();
  virtual ~TppStCustom2DBarcode();
  TppStCustom2DBarcode(const TppStCustom2DBarcode&) = delete;
  TppStCustom2DBarcode& operator=(const TppStCustom2DBarcode&) = delete;

  // Lays out and draws caption and symbol into the own bitmap at a x b pixels.
  void RenderBitmap(int32_t aWidth, int32_t aHeight);
  // Paints the symbol at the canvas's resolution with its corner at aPoint.
  void PaintToCanvas(TCanvas& aCanvas, TPoint aPoint);
  void PaintToCanvasAtResolution(TCanvas& aCanvas, TPoint aPoint, int32_t aResolutionX, int32_t aResolutionY);
  // Renders for a device of the given resolution into aTarget, which takes the out size.
  virtual void PaintToBitmap(TBitmap& aTarget, int32_t aResolutionX, int32_t aResolutionY) = 0;

  int32_t GetBarCodeWidth() { return CalcBarCodeWidth(FWidth); }
  int32_t GetBarCodeHeight() { return CalcBarCodeHeight(FHeight); }
  TBitmap& GetBitmap() { return FBitmap; }
  static std::string GetVersion() { return "4.03"; }

  TAlignment GetAlignment() const { return FAlignment; }
  void SetAlignment(TAlignment aValue) { Change(FAlignment, aValue, false); }
  TColor GetBackgroundColor() const { return FBackgroundColor; }
  void SetBackgroundColor(TColor aValue) { Change(FBackgroundColor, aValue, false); }
  int32_t GetBarHeight() const { return FBarHeight; }
  virtual void SetBarHeight(int32_t aValue) { Change(FBarHeight, aValue, false); }
  int32_t GetBarHeightToWidth() const { return FBarHeightToWidth; }
  virtual void SetBarHeightToWidth(int32_t aValue);
  int32_t GetBarWidth() const { return FBarWidth; }
  virtual void SetBarWidth(int32_t aValue) { Change(FBarWidth, aValue, false); }
  const std::string& GetCaption() const { return FCaption; }
  void SetCaption(const std::string& aValue) { Change(FCaption, aValue, false); }
  TTextLayout GetCaptionLayout() const { return FCaptionLayout; }
  void SetCaptionLayout(TTextLayout aValue) { Change(FCaptionLayout, aValue, false); }
  const std::string& GetCode() const { return FCode; }
  void SetCode(const std::string& aValue) { Change(FCode, aValue, true); }
  TColor GetColor() const { return FColor; }
  void SetColor(TColor aValue) { Change(FColor, aValue, false); }
  bool GetExtendedSyntax() const { return FExtendedSyntax; }
  void SetExtendedSyntax(bool aValue) { Change(FExtendedSyntax, aValue, true); }
  TFont& GetFont() { return FFont; }
  void SetFont(const TFont& aValue);
  int32_t GetQuietZone() const { return FQuietZone; }
  void SetQuietZone(int32_t aValue);
  bool GetRelativeBarHeight() const { return FRelativeBarHeight; }
  virtual void SetRelativeBarHeight(bool aValue) { Change(FRelativeBarHeight, aValue, false); }
  int32_t GetWidth() const { return FWidth; }
  int32_t GetHeight() const { return FHeight; }
  void SetSize(int32_t aWidth, int32_t aHeight);

protected:
  virtual int32_t CalcBarCodeWidth(int32_t aAvailable) = 0;
  virtual int32_t CalcBarCodeHeight(int32_t aAvailable) = 0;
  virtual void DrawSymbol() = 0;
  virtual void GenerateCodewords() = 0;

  // The setter frame: store, encode when the data changes, render; on an
  // encoder error the old value returns and the error is raised again.
  template <class T>
  void Change(T& aField, const T& aValue, bool aEncode) {
    if (aField == aValue) return;
    T old = aField;
    aField = aValue;
    try {
      Refresh(aEncode);
    } catch (const E2DBarcodeError&) {
      aField = old;
      try {
        Refresh(aEncode);
      } catch (const E2DBarcodeError&) {
      }
      throw;
    }
  }
  void Refresh(bool aEncode);

  TCanvas& Canvas() { return FBitmap.Canvas(); }
  const TRect& SymbolRect() const { return FSymbolRect; }
  // Renders at the own bitmap's size and hands a copy to aTarget.
  void CopyTo(TBitmap& aTarget, int32_t aResolutionY);

  int32_t FBarHeight = 8;
  int32_t FBarWidth = 2;
  int32_t FWidth = 329;
  int32_t FHeight = 50;

private:
  TAlignment FAlignment = TAlignment::taCenter;
  TColor FBackgroundColor = 0xFFFFFF;
  int32_t FBarHeightToWidth = 0;
  std::string FCaption;
  TTextLayout FCaptionLayout = TTextLayout::tlBottom;
  std::string FCode;
  TColor FColor = 0;
  bool FExtendedSyntax = true;
  TFont FFont;
  int32_t FQuietZone = 8;
  bool FRelativeBarHeight = false;
  TBitmap FBitmap;
  TRect FSymbolRect{};
};
