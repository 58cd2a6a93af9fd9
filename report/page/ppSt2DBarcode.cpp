/*
 * Lays out a two-dimensional symbol and its caption in an own bitmap, leaving encoding, measuring
 * and drawing of the symbol to virtual methods. RenderBitmap reserves space for caption and quiet
 * zone, asks for the symbol size, stores the resulting rectangle and has DrawSymbol fill it.
 * Painting on a canvas goes through a temporary bitmap that PaintToBitmap fills at the wanted
 * resolution.
 */
#include "report/page/ppSt2DBarcode.h"

// Sizes the bitmap without rendering, since the virtual methods that rendering needs are still
// pure at this point. The derived constructor has to render.
TppStCustom2DBarcode::TppStCustom2DBarcode() { FBitmap.SetSize(FWidth, FHeight); }

TppStCustom2DBarcode::~TppStCustom2DBarcode() = default;

void TppStCustom2DBarcode::Refresh(bool aEncode) {
  if (aEncode) GenerateCodewords();
  RenderBitmap(FWidth, FHeight);
}

void TppStCustom2DBarcode::SetBarHeightToWidth(int32_t aValue) {
  if (aValue < 0) throw E2DBarcodeError("BarHeightToWidth cannot be less than one");
  Change(FBarHeightToWidth, aValue, false);
}

void TppStCustom2DBarcode::SetQuietZone(int32_t aValue) {
  if (aValue < 0) throw E2DBarcodeError("Invalid Quiet Zone");
  Change(FQuietZone, aValue, false);
}

// Renders without comparing values and without the rollback that Change provides.
void TppStCustom2DBarcode::SetFont(const TFont& aValue) {
  FFont.Assign(aValue);
  RenderBitmap(FWidth, FHeight);
}

void TppStCustom2DBarcode::SetSize(int32_t aWidth, int32_t aHeight) {
  FWidth = aWidth;
  FHeight = aHeight;
  RenderBitmap(FWidth, FHeight);
}

void TppStCustom2DBarcode::RenderBitmap(int32_t aWidth, int32_t aHeight) {
  const int32_t a = aWidth, b = aHeight;
  FBitmap.SetSize(a, b);
  TCanvas& canvas = Canvas();
  canvas.Pen().SetColor(FColor);
  canvas.Brush().SetStyle(TBrushStyle::bsSolid);
  canvas.Brush().SetColor(FBackgroundColor);
  canvas.FillRect(TRect{0, 0, a, b});
  canvas.Brush().SetColor(FColor);
  TFont font;
  font.Assign(FFont);
  font.SetPixelsPerInch(FBitmap.PixelsPerInchY());
  canvas.Font().Assign(font);

  // A fixed sample gives the line height, so it does not depend on the letters of the caption.
  const int32_t th = canvas.TextHeight("Yg0");
  const int32_t tw = canvas.TextWidth(FCaption);
  int32_t x = 0;
  // A caption as wide as the bitmap or wider starts at 0 whatever the alignment.
  if (FAlignment == TAlignment::taRightJustify && a - tw >= 1) x = a - tw;
  if (FAlignment == TAlignment::taCenter && a - tw >= 1) x = a / 2 - tw / 2;
  int32_t y = 0, top = 0, bottom = 0;
  const int32_t band = FCaption.empty() ? 0 : th + 4;
  switch (FCaptionLayout) {
    case TTextLayout::tlTop: top = band; break;
    // A centred caption reserves no band and is written over the symbol.
    case TTextLayout::tlCenter: y = b - th < 1 ? 0 : b / 2 - th / 2; break;
    case TTextLayout::tlBottom:
      y = b - th < 3 ? 0 : b - th - 2;
      bottom = band;
      break;
  }
  const int32_t c = b - 2 * FQuietZone - top - bottom;
  // Both calls must come before DrawSymbol, because an encoder may work out its module size in
  // them.
  const int32_t h = CalcBarCodeHeight(c);
  const int32_t w = CalcBarCodeWidth(a);
  if (h < c) {
    top += (c - h) / 2;
    bottom += (c - h) / 2;
  }
  int32_t left = FQuietZone, right = FQuietZone;
  if (w < a - 2 * FQuietZone) {
    // With a = 329, w = 121 and a quiet zone of 8, d is 208. Right alignment gives left = 200 and
    // a right edge of 321, which is again 121 wide.
    const int32_t d = a - w;
    switch (FAlignment) {
      case TAlignment::taLeftJustify: right = d - FQuietZone; break;
      case TAlignment::taRightJustify: left = d - FQuietZone; break;
      case TAlignment::taCenter: left = right = d / 2; break;
    }
  }
  FSymbolRect = TRect{left, FQuietZone + top, a - right, b - FQuietZone - bottom};
  DrawSymbol();
  canvas.Brush().SetColor(FBackgroundColor);
  if (!FCaption.empty()) canvas.TextOut(x, y, FCaption);
}

void TppStCustom2DBarcode::CopyTo(TBitmap& aTarget, int32_t aResolutionY) {
  const int32_t own = FBitmap.PixelsPerInchY();
  FBitmap.SetPixelsPerInch(FBitmap.PixelsPerInchX(), aResolutionY);
  try {
    RenderBitmap(FBitmap.GetWidth(), FBitmap.GetHeight());
  } catch (...) {
    FBitmap.SetPixelsPerInch(FBitmap.PixelsPerInchX(), own);
    throw;
  }
  FBitmap.SetPixelsPerInch(FBitmap.PixelsPerInchX(), own);
  // The target takes over the pixel size, so the copy is made one to one.
  aTarget.SetSize(FBitmap.GetWidth(), FBitmap.GetHeight());
  aTarget.Canvas().CopyRect(TRect{0, 0, FBitmap.GetWidth(), FBitmap.GetHeight()}, FBitmap.Canvas(),
                            TRect{0, 0, FBitmap.GetWidth(), FBitmap.GetHeight()});
}

void TppStCustom2DBarcode::PaintToCanvas(TCanvas& aCanvas, TPoint aPoint) {
  PaintToCanvasAtResolution(aCanvas, aPoint, aCanvas.PixelsPerInchX(), aCanvas.PixelsPerInchY());
}

void TppStCustom2DBarcode::PaintToCanvasAtResolution(TCanvas& aCanvas, TPoint aPoint, int32_t aResolutionX,
                                                     int32_t aResolutionY) {
  TBitmap bitmap;
  bitmap.SetPixelsPerInch(aResolutionX, aResolutionY);
  PaintToBitmap(bitmap, aResolutionX, aResolutionY);
  aCanvas.Draw(aPoint.X, aPoint.Y, bitmap);
}
