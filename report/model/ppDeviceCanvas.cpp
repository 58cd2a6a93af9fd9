#include "report/model/ppDeviceCanvas.h"

#include <atomic>

namespace {

std::atomic<TppPrinterCanvasFunc> PrinterCanvasFunc{nullptr};

}  // namespace

void ppSetPrinterCanvasFunc(TppPrinterCanvasFunc aFunc) { PrinterCanvasFunc = aFunc; }

TCanvas* ppGetPrinterCanvas(const TObject* aPrinter) {
  TppPrinterCanvasFunc func = PrinterCanvasFunc.load();
  return func && aPrinter ? func(aPrinter) : nullptr;
}
