#pragma once
#include <memory>
#include <mutex>
#include <string>

#include "platform/graphics/Canvas.h"
#include "platform/print/PrintJob.h"
#include "platform/print/PrinterCatalog.h"
#include "report/model/ppPrinterList.h"
#include "report/model/ppPrinterSetup.h"

// What stands for a printer's device context: the printer as the catalogue
// describes it and the job settings in force; while printing, the job that
// its pages are drawn into.
struct TppPrinterDC {
  TPrinterDescription Printer;
  TPrintJobSettings Settings;
  std::unique_ptr<TPrintJob> Job;
};

class TppCustomPrinter;

// The canvas of a printer: the page of the open job, or a measuring surface at
// the printer's resolution outside a job. Fonts follow the printer's resolution.
class TppPrinterCanvas : public TCanvas {
public:
  explicit TppPrinterCanvas(TppCustomPrinter* aPrinter) : FPrinter(aPrinter) {}
  TppCustomPrinter* Printer() const { return FPrinter; }
  // Takes the printer's context; none leaves the canvas without one.
  void Bind(TppPrinterDC* aDC);
  void UpdateFont();

protected:
  void Changing() override;

private:
  TppCustomPrinter* FPrinter;
};

// Access to one printer chosen by name: its context, its job settings (in
// place of a device mode) and the calls of a print job.
class TppCustomPrinter : public TObject {
  DECLARE_CLASSINFO()
public:
  TppCustomPrinter();
  ~TppCustomPrinter() override;
  TppCustomPrinter(const TppCustomPrinter&) = delete;
  TppCustomPrinter& operator=(const TppCustomPrinter&) = delete;

  struct TPoint {
    int X = 0;
    int Y = 0;
  };
  struct TPageOffsets {
    int X = 0, Y = 0, Right = 0, Bottom = 0;  // printer pixels
  };

  // Made on first use; none when no printer is available.
  TppPrinterDC* GetDC();
  TppPrinterCanvas* GetCanvas();
  // The resolution; the screen's on both axes when no context can be made.
  TPoint GetPixelsPerInch();
  TPageOffsets GetPageOffsets();
  TPoint GetPhysicalSize();
  TPoint GetPrintableSize();
  TppPrinterInfo* GetPrinterInfo();
  TppPrinterCapabilities* GetCapabilities();
  std::string GetPrinterDescription();

  // The printer's job settings, made from the printer's own on first use; none
  // without a printer.
  const TPrintJobSettings* GetDevMode();
  void SetDevMode(const TPrintJobSettings& aDevMode);

  const std::string& PrinterName() const { return FPrinterName; }
  void SetPrinterName(const std::string& aName);
  bool Printing() const { return FPrinting; }
  int PageNumber() const { return FPageNumber; }
  std::string DocumentName;
  std::string OutputFileName;
  bool PrintInColor = true;

  void BeginDoc();
  void NewPage();
  void EndPage();
  void EndDoc();
  // Drops the open document; nothing is printed.
  void AbortDoc();
  void ResetDevice();
  // Releases context and job settings while not printing.
  void FreeHandles();

protected:
  // The bin the printer's own settings named.
  int DriverDefaultBin() const { return FDriverDefaultBin; }
  std::recursive_mutex FLock;

private:
  void ReleaseDC();
  void ReadDeviceCaps();

  std::unique_ptr<TppPrinterCanvas> FCanvas;
  std::unique_ptr<TppPrinterDC> FDC;
  TppPrinterInfo* FPrinterInfo = nullptr;
  int FDriverDefaultBin = 0;
  int FPageNumber = 0;
  bool FPrinting = false;
  std::string FPrinterName = "Default";
  bool FResetPending = false;
  bool FPageOpen = false;
  std::unique_ptr<TPrintJobSettings> FDevMode;
  TPageOffsets FPageOffsets;
  TPoint FResolution;
  TPoint FPhysicalSize;
  TPoint FPrintableSize;
};

// A printer with a setup of its own that it turns into its job settings on
// every change.
class TppPrinter : public TppCustomPrinter {
  DECLARE_CLASSINFO()
public:
  TppPrinter();
  ~TppPrinter() override;

  void SetPrinterSetup(TppPrinterSetup& aSetup);
  // The setup, read back from the job settings.
  TppPrinterSetup& GetPrinterSetup();
  void ApplySetup();
  // The setup's portrait paper size in tenths of a millimetre.
  TppCustomPrinter::TPoint GetPaperSizeTenthMM();

private:
  void SetupChanged(TObject* aSender);
  void SetupGetPrinter(TObject* aSender, TppPrinter*& aPrinter);
  void ApplySetupUnlocked();

  std::unique_ptr<TppPrinterSetup> FPrinterSetup;
};

// The process-wide printer of the main thread, made on first use.
TppPrinter* ppGetSharedPrinter();
// Frees the shared printer; the next use makes a new one.
void ppFreeSharedPrinter();
// A TppPrinter's resolution for the unit conversions; false for any other object.
bool ppPrinterResolution(const TObject* aPrinter, int& aPixelsPerInchX, int& aPixelsPerInchY);
