#pragma once
#include <cstdint>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"

class TObject;

// The printer unit installs this: the canvas of aPrinter when it is one of its printers
// with a device context, nullptr for any other object. Text measured for a printer and
// border offsets use that canvas and its resolution; everything else uses the screen's.
using TppPrinterCanvasFunc = TCanvas* (*)(const TObject* aPrinter);
void ppSetPrinterCanvasFunc(TppPrinterCanvasFunc aFunc);
TCanvas* ppGetPrinterCanvas(const TObject* aPrinter);

#include "platform/graphics/Metafile.h"

namespace ppDeviceCanvasDetail {
// Holds the off-screen bitmap so that it exists before the canvas that draws on it.
struct TBitmapHolder {
  TBitmap FBitmap;
};
}  // namespace ppDeviceCanvasDetail

// An off-screen canvas at a device's resolution: text drawn on it has its printed size.
// Starts white; RenderToDevice copies it onto the device.
class TppDeviceCompatibleCanvas : private ppDeviceCanvasDetail::TBitmapHolder, public TBitmapCanvas {
public:
  TppDeviceCompatibleCanvas(TCanvas& aDevice, const TPalette* aPalette, int32_t aHeight, int32_t aWidth);
  void RenderToDevice(const TRect& aRect, const TPalette* aPalette, TCopyMode aRasterOperation);
  TBitmap& Bitmap() { return FBitmap; }

protected:
  void Changing() override;

private:
  TCanvas& FDevice;
};

// Records into a metafile for a reference device: fonts keep their size in points at
// the reference's resolution.
class TppMetaFileCanvas : public TMetafileCanvas {
public:
  TppMetaFileCanvas(TMetafile& aMetafile, TCanvas& aReference);

protected:
  void Changing() override;
};

// The scale that fits a picture into an area keeping its aspect: 0 for a picture without size.
float ppGetFitScale(int32_t aAreaWidth, int32_t aAreaHeight, int32_t aPictureWidth, int32_t aPictureHeight);

// Draws a graphic so that its white parts leave the page untouched.
void ppDrawGraphicTransparent(TCanvas& aCanvas, const TRect& aRect, TGraphic& aGraphic, TCopyMode aRasterOperation);

// Draws a graphic as a device-independent bitmap stretched onto the rectangle.
void ppDrawDIB(TCanvas& aCanvas, const TRect& aRect, TGraphic& aGraphic, TCopyMode aRasterOperation);

// Bits per pixel of the device-independent bitmap made of a bitmap (16 and 32 become 24).
int32_t ppDIBBitsPerPixel(const TBitmap& aBitmap);
