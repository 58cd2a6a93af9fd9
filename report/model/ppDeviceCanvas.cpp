/*
 * Supplies canvases that measure and draw at a target device's resolution, with helpers that scale
 * and draw pictures. The off-screen canvas draws into its own bitmap and is then copied to the
 * device, while the metafile canvas records instead. Both correct the font size in Changing.
 * Printer canvases come through an installed function, so nothing here depends on the printer
 * code.
 */
#include "report/model/ppDeviceCanvas.h"

#include <algorithm>
#include <atomic>

namespace {

std::atomic<TppPrinterCanvasFunc> PrinterCanvasFunc{nullptr};

}  // namespace

void ppSetPrinterCanvasFunc(TppPrinterCanvasFunc aFunc) { PrinterCanvasFunc = aFunc; }

TCanvas* ppGetPrinterCanvas(const TObject* aPrinter) {
  TppPrinterCanvasFunc func = PrinterCanvasFunc.load();
  // Gives nullptr when no function is installed or no printer is passed.
  return func && aPrinter ? func(aPrinter) : nullptr;
}

TppDeviceCompatibleCanvas::TppDeviceCompatibleCanvas(TCanvas& aDevice, const TPalette*, int32_t aHeight,
                                                     int32_t aWidth)
    : TBitmapCanvas(FBitmap), FDevice(aDevice) {
  // True colour throughout: the palette matters only where the device quantizes.
  FBitmap.SetPixelsPerInch(aDevice.PixelsPerInchX(), aDevice.PixelsPerInchY());
  // An empty size is raised to 1 by 1 so that a surface always exists to draw on.
  FBitmap.SetSize(std::max(aWidth, 1), std::max(aHeight, 1));
}

void TppDeviceCompatibleCanvas::Changing() {
  TBitmapCanvas::Changing();
  KeepFontSizeAt(FDevice.PixelsPerInchY());
}

void TppDeviceCompatibleCanvas::RenderToDevice(const TRect& aRect, const TPalette*, TCopyMode aRasterOperation) {
  // Source and target have the same size, so pixels are copied one to one without stretching.
  FDevice.PaintSurface(FBitmap.CairoSurface(), Rect(0, 0, aRect.Width(), aRect.Height()), aRect, aRasterOperation);
}

TppMetaFileCanvas::TppMetaFileCanvas(TMetafile& aMetafile, TCanvas& aReference)
    : TMetafileCanvas(aMetafile, aReference.PixelsPerInchX(), aReference.PixelsPerInchY()) {}

void TppMetaFileCanvas::Changing() { KeepFontSizeAt(PixelsPerInchY()); }

float ppGetFitScale(int32_t aAreaWidth, int32_t aAreaHeight, int32_t aPictureWidth, int32_t aPictureHeight) {
  if (aPictureWidth <= 0 || aPictureHeight <= 0) return 0;
  // The smaller ratio wins so that both sides fit: a 400 by 100 picture in a 200 by 100 area gives
  // 1 by height and 0.5 by width, hence 0.5.
  float byHeight = static_cast<float>(aAreaHeight) / aPictureHeight;
  float byWidth = static_cast<float>(aAreaWidth) / aPictureWidth;
  return std::min(byHeight, byWidth);
}

int32_t ppDIBBitsPerPixel(const TBitmap& aBitmap) {
  int32_t bits = aBitmap.BitsPerPixel();
  return bits == 16 || bits == 32 ? 24 : bits;
}

void ppDrawDIB(TCanvas& aCanvas, const TRect& aRect, TGraphic& aGraphic, TCopyMode aRasterOperation) {
  TBitmap dib;
  dib.Assign(aGraphic);
  // Only 16 and 32 bit bitmaps are converted; other depths keep their format.
  if (dib.BitsPerPixel() != ppDIBBitsPerPixel(dib)) dib.SetPixelFormat(TPixelFormat::pf24bit);
  TCopyMode previous = aCanvas.GetCopyMode();
  aCanvas.SetCopyMode(aRasterOperation);
  aCanvas.StretchDraw(aRect, dib);
  aCanvas.SetCopyMode(previous);
}

void ppDrawGraphicTransparent(TCanvas& aCanvas, const TRect& aRect, TGraphic& aGraphic, TCopyMode) {
  // A monochrome device takes the picture at the rectangle's size, others at its own.
  bool mono = aCanvas.BitsPerPixel() == 1;
  int32_t width = mono ? aRect.Width() : aGraphic.GetWidth();
  int32_t height = mono ? aRect.Height() : aGraphic.GetHeight();
  if (width <= 0 || height <= 0) return;
  TBitmap image(width, height);
  image.Canvas().StretchDraw(Rect(0, 0, width, height), aGraphic);
  // Only white becomes transparent, so near-white shades are still painted.
  image.SetTransparentColor(clWhite);
  image.SetTransparent(true);
  TBrushStyle brush = aCanvas.Brush().GetStyle();
  // A clear brush keeps the canvas from filling the background; the former style is put back
  // afterwards.
  aCanvas.Brush().SetStyle(TBrushStyle::bsClear);
  aCanvas.StretchDraw(aRect, image);
  aCanvas.Brush().SetStyle(brush);
}
