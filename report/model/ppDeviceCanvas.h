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
