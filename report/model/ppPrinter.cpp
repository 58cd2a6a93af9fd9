/*
 * Drives one printer, chosen by name, through a device context that is made on demand and dropped
 * when the job settings change outside a job. TppPrinter turns a report setup into job settings in
 * ApplySetup and reads them back in GetPrinterSetup; GetDC validates them against the printer's
 * description when it makes the context. Printing runs BeginDoc, then NewPage and EndPage for each
 * sheet, then EndDoc or AbortDoc, and settings changed meanwhile wait for the next NewPage. The
 * canvas outlives the contexts and is bound anew as they come and go. The lock is recursive
 * because the methods call one another while holding it.
 */
#include "report/model/ppPrinter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/print/PaperCodes.h"
#include "report/model/ppExceptions.h"
#include "report/model/ppUnits.h"
#include "report/model/ppUtils.h"

IMPLEMENT_CLASSINFO(TppCustomPrinter, (TClassInfo::Define<TppCustomPrinter, TObject>("TppCustomPrinter")))
IMPLEMENT_CLASSINFO(TppPrinter, (TClassInfo::Define<TppPrinter, TppCustomPrinter>("TppPrinter")))

namespace {

// Names both the system's default printer and the bin that stands for the driver's own choice.
const char* kDefault = "Default";
const char* kCustom = "Custom";

int ToInt(const std::string& aText) { return std::atoi(aText.c_str()); }


// Keeps the printer's setup quiet while the printer writes it itself.
class TInactive {
public:
  // The earlier state is remembered, so a nested instance, as when ApplySetupUnlocked calls
  // GetPaperSizeTenthMM, leaves the setup inactive until the outer one ends.
  explicit TInactive(TppPrinterSetup& aSetup) : FSetup(aSetup), FWasActive(aSetup.IsActive()) {
    FSetup.SetActive(false);
  }
  ~TInactive() { FSetup.SetActive(FWasActive); }

private:
  TppPrinterSetup& FSetup;
  bool FWasActive;
};

// An inch is 254 tenths of a millimetre: 2100 tenths at 600 pixels per inch come to 4960.6 and
// round to 4961.
int Pixels(int aTenthMM, int aPixelsPerInch) {
  return static_cast<int>(std::lround(aTenthMM / 254.0 * aPixelsPerInch));
}

}  // namespace

bool ppPrinterResolution(const TObject* aPrinter, int& aX, int& aY) {
  auto* printer = dynamic_cast<const TppPrinter*>(aPrinter);
  if (!printer) return false;
  // The cast is needed because asking for the resolution may make the context.
  TppCustomPrinter::TPoint ppi = const_cast<TppPrinter*>(printer)->GetPixelsPerInch();
  aX = ppi.X;
  aY = ppi.Y;
  return true;
}

// TppCustomPrinter

TppCustomPrinter::TppCustomPrinter() = default;

TppCustomPrinter::~TppCustomPrinter() {
  std::lock_guard guard(FLock);
  ReleaseDC();
}

// The name is looked up on each call, so a refreshed list is followed; an unknown name yields the
// default printer's entry.
TppPrinterInfo* TppCustomPrinter::GetPrinterInfo() { return ppGetPrinterList()->FindPrinter(FPrinterName); }

TppPrinterCapabilities* TppCustomPrinter::GetCapabilities() {
  TppPrinterInfo* info = GetPrinterInfo();
  return info ? info->GetCapabilities() : nullptr;
}

std::string TppCustomPrinter::GetPrinterDescription() {
  std::lock_guard guard(FLock);
  // Until SetPrinterName stores an entry's name, FPrinterName is still "Default" and stands for
  // whatever the list holds as its default.
  return FPrinterName == kDefault ? ppGetPrinterList()->DefaultPrinterName() : FPrinterName;
}

TppPrinterDC* TppCustomPrinter::GetDC() {
  std::lock_guard guard(FLock);
  if (FDC) return FDC.get();
  TppPrinterInfo* info = ppGetPrinterList()->FindPrinter(FPrinterName);
  if (!info || !info->Usable()) return nullptr;
  bool screen = dynamic_cast<TppScreenPrinterInfo*>(info) != nullptr;
  // Reached through BeginDoc, whose handlers clear FPrinting again before the error goes on.
  if (screen && FPrinting) throw EPrintError("Screen printer does not support printing.");
  const TPrinterDescription* printer = info->GetPrinterDescription();
  if (!printer) {
    // A printer that cannot be described is marked, so later calls pass over it. Outside a job the
    // screen printer takes its place for measuring; a job gets null instead, and BeginDoc reports
    // that.
    info->SetUsable(false);
    if (FPrinting || screen) return nullptr;
    // The switch also drops the failed printer's job settings through FreeHandles, so GetDevMode
    // below starts from the screen printer's defaults.
    SetPrinterName(kScreenPrinterName);
    info = ppGetPrinterList()->FindPrinter(kScreenPrinterName);
    printer = info ? info->GetPrinterDescription() : nullptr;
    if (!printer) return nullptr;
    screen = true;
  }
  auto dc = std::make_unique<TppPrinterDC>();
  dc->Printer = *printer;
  // The screen's resolution is the process's, which a display may change.
  if (screen) dc->Printer.XResolution = dc->Printer.YResolution = ppGetScreenPixelsPerInch();
  const TPrintJobSettings* mode = GetDevMode();
  dc->Settings = TPrinterCatalog::Validate(dc->Printer, mode ? *mode : dc->Printer.Defaults);
  // The job exists only in a context made while FPrinting is set, which is why BeginDoc sets the
  // flag before it asks for one.
  if (FPrinting) dc->Job = std::make_unique<TPrintJob>(dc->Printer, dc->Settings);
  // The context must be in place first, since ReadDeviceCaps reads the settings from FDC.
  FDC = std::move(dc);
  ReadDeviceCaps();
  if (FCanvas) FCanvas->Bind(FDC.get());
  return FDC.get();
}

// The sheet as the job settings orient it; our pages have no unprintable border.
void TppCustomPrinter::ReadDeviceCaps() {
  // The job's settings take precedence because ResetDevice changes those and leaves FDC->Settings
  // as they were made.
  const TPrintJobSettings& s = FDC->Job ? FDC->Job->Settings() : FDC->Settings;
  FResolution = {s.XResolution, s.YResolution};
  bool landscape = s.Orientation == TPrinterOrientation::poLandscape;
  // Paper sizes are kept in portrait, so landscape swaps them: 2100 by 2970 becomes 2970 wide and
  // 2100 high.
  int w = landscape ? s.PaperLength : s.PaperWidth;
  int h = landscape ? s.PaperWidth : s.PaperLength;
  FPhysicalSize = {Pixels(w, s.XResolution), Pixels(h, s.YResolution)};
  FPrintableSize = FPhysicalSize;
  FPageOffsets = {0, 0, FPhysicalSize.X - FPrintableSize.X, FPhysicalSize.Y - FPrintableSize.Y};
}

void TppCustomPrinter::ReleaseDC() {
  // The canvas lets go first, as its surface may belong to the job that is destroyed with the
  // context.
  if (FCanvas) FCanvas->Bind(nullptr);
  FDC.reset();
}

TppPrinterCanvas* TppCustomPrinter::GetCanvas() {
  std::lock_guard guard(FLock);
  if (!FCanvas) {
    FCanvas = std::make_unique<TppPrinterCanvas>(this);
    // GetDC binds the canvas only when it makes a context; this call covers one that already
    // existed.
    FCanvas->Bind(GetDC());
  }
  return FCanvas.get();
}

TppCustomPrinter::TPoint TppCustomPrinter::GetPixelsPerInch() {
  std::lock_guard guard(FLock);
  // GetDC comes first because making the context is what fills FResolution.
  if (!GetDC() || FResolution.X <= 0 || FResolution.Y <= 0)
    return {ppGetScreenPixelsPerInch(), ppGetScreenPixelsPerInch()};
  return FResolution;
}

TppCustomPrinter::TPageOffsets TppCustomPrinter::GetPageOffsets() {
  std::lock_guard guard(FLock);
  // Called for its effect: making the context fills the page measures. If none can be made, the
  // values last read, zeros at first, are returned, here and in the two getters below.
  GetDC();
  return FPageOffsets;
}

TppCustomPrinter::TPoint TppCustomPrinter::GetPhysicalSize() {
  std::lock_guard guard(FLock);
  GetDC();
  return FPhysicalSize;
}

TppCustomPrinter::TPoint TppCustomPrinter::GetPrintableSize() {
  std::lock_guard guard(FLock);
  GetDC();
  return FPrintableSize;
}

// The result points into this printer and lasts only until SetDevMode or FreeHandles replaces the
// settings, so callers copy it before changing anything.
const TPrintJobSettings* TppCustomPrinter::GetDevMode() {
  std::lock_guard guard(FLock);
  if (FDevMode) return FDevMode.get();
  TppPrinterInfo* info = ppGetPrinterList()->FindPrinter(FPrinterName);
  if (!info) return nullptr;
  // Remembered so that SetPrinterName can tell when the same printer is chosen again.
  FPrinterInfo = info;
  const TPrinterDescription* printer = info->GetPrinterDescription();
  if (!printer) return nullptr;
  FDevMode = std::make_unique<TPrintJobSettings>(printer->Defaults);
  FDriverDefaultBin = printer->Defaults.Bin;
  return FDevMode.get();
}

void TppCustomPrinter::SetDevMode(const TPrintJobSettings& aDevMode) {
  std::lock_guard guard(FLock);
  // The copy is complete before the old settings go, so passing in what GetDevMode returned works.
  FDevMode = std::make_unique<TPrintJobSettings>(aDevMode);
  // A running job keeps its context; NewPage applies the new settings before the next sheet.
  // Outside a job the context is dropped and GetDC makes a new one from them.
  if (FPrinting)
    FResetPending = true;
  else
    ReleaseDC();
}

void TppCustomPrinter::SetPrinterName(const std::string& aName) {
  std::lock_guard guard(FLock);
  if (FPrinting) return;
  TppPrinterList* list = ppGetPrinterList();
  std::string name = ppEqualText(aName, kDefault) ? list->GetDefaultPrinterName() : aName;
  TppPrinterInfo* info = list->FindPrinter(name);
  if (!info || !info->Usable()) info = list->FindPrinter(kScreenPrinterName);
  // Choosing the current printer again returns here and so keeps its changed job settings.
  if (!info || info == FPrinterInfo) return;
  // Must come before the assignments, because it sets FPrinterInfo to null.
  FreeHandles();
  FPrinterName = info->ListName();
  FPrinterInfo = info;
}

void TppCustomPrinter::FreeHandles() {
  std::lock_guard guard(FLock);
  if (FPrinting) return;
  ReleaseDC();
  FDevMode.reset();
  FPrinterInfo = nullptr;
}

void TppCustomPrinter::BeginDoc() {
  std::lock_guard guard(FLock);
  if (FPrinting) return;
  FPrinting = true;
  FPageNumber = 0;
  FPageOpen = false;
  // A context made for measuring has no job, so it goes and ResetDevice makes one that has.
  ReleaseDC();
  try {
    ResetDevice();
    if (!FDC) throw EPrintError("Printer " + GetPrinterDescription() + " is not available.");
    FDC->Job->StartDoc(DocumentName, OutputFileName);
  } catch (const EPrinterError& e) {
    // The printer is put back outside a job before the error is passed on as EPrintError, so
    // BeginDoc can be called again.
    FPrinting = false;
    ReleaseDC();
    throw EPrintError(e.Message());
  } catch (...) {
    FPrinting = false;
    ReleaseDC();
    throw;
  }
}

void TppCustomPrinter::ResetDevice() {
  std::lock_guard guard(FLock);
  if (!FPrinting) return;
  FResetPending = false;
  if (!FDC) {
    // A new context already takes the current settings, so there is nothing to reset.
    GetDC();
    return;
  }
  const TPrintJobSettings* mode = GetDevMode();
  if (mode) FDC->Job->Reset(*mode);
  // Paper, orientation and resolution may all have changed, so the measures are read again before
  // the canvas is bound.
  ReadDeviceCaps();
  if (FCanvas) FCanvas->Bind(FDC.get());
}

void TppCustomPrinter::NewPage() {
  std::lock_guard guard(FLock);
  if (!FPrinting || FPageOpen || !FDC) return;
  FPageOpen = true;
  // Has to precede StartPage, so that the new sheet is the first one with the changed settings.
  if (FResetPending) ResetDevice();
  FDC->Job->StartPage();
  ++FPageNumber;
  // Only now is a page open, so this moves the canvas from the measuring surface to the sheet.
  if (FCanvas) FCanvas->Bind(FDC.get());
}

void TppCustomPrinter::EndPage() {
  std::lock_guard guard(FLock);
  if (!FPrinting || !FPageOpen) return;
  FPageOpen = false;
  FDC->Job->EndPage();
}

void TppCustomPrinter::EndDoc() {
  std::lock_guard guard(FLock);
  if (!FPrinting) return;
  // Runs after success and after a printer error alike, so a failed document does not block the
  // next.
  auto done = [this] {
    ReleaseDC();
    FPrinting = false;
    FPageOpen = false;
    FPageNumber = 0;
  };
  try {
    if (FDC) FDC->Job->EndDoc();
  } catch (const EPrinterError& e) {
    done();
    throw EPrintError(e.Message());
  }
  done();
}

void TppCustomPrinter::AbortDoc() {
  std::lock_guard guard(FLock);
  if (!FPrinting) return;
  // The context owns the job, so the job is aborted before the context is released.
  if (FDC) FDC->Job->Abort();
  ReleaseDC();
  FPrinting = false;
  FPageOpen = false;
  FPageNumber = 0;
}

// TppPrinterCanvas

void TppPrinterCanvas::Bind(TppPrinterDC* aDC) {
  if (!aDC) {
    ReleaseSurface();
    return;
  }
  const TPrintJobSettings& s = aDC->Job ? aDC->Job->Settings() : aDC->Settings;
  // With a page open, drawing goes to the sheet, scaled by 72.0 over the resolution, which is 0.12
  // at 600 pixels per inch. Otherwise the canvas only measures at that resolution.
  if (aDC->Job && aDC->Job->PageOpen())
    BindSurface(aDC->Job->Surface(), aDC->Job->PageWidthPixels(), aDC->Job->PageHeightPixels(), s.XResolution,
                s.YResolution, 24, 72.0 / s.XResolution, 72.0 / s.YResolution);
  else
    BindMeasuring(s.XResolution, s.YResolution);
  UpdateFont();
}

void TppPrinterCanvas::UpdateFont() {
  TFont& font = Font();
  if (font.GetPixelsPerInch() != PixelsPerInchY()) {
    // The size is read before the resolution changes and set again after it, so the text keeps its
    // size on paper.
    int32_t size = font.GetSize();
    font.SetPixelsPerInch(PixelsPerInchY());
    font.SetSize(size);
  }
  TColor color = ColorToRGB(font.GetColor());
  // Without colour printing a red font turns black, while white stays white and does not become
  // visible text.
  if (!FPrinter->PrintInColor && color != clBlack && color != clWhite) font.SetColor(clBlack);
}

void TppPrinterCanvas::Changing() {
  TCanvas::Changing();
  // Repeated on each change, so a font or colour set after Bind follows the same rules.
  UpdateFont();
}

// TppPrinter

TppPrinter::TppPrinter() : FPrinterSetup(std::make_unique<TppPrinterSetup>(nullptr)) {
  FPrinterSetup->OnPageDefChange = TNotifyEvent(this, &TppPrinter::SetupChanged);
  FPrinterSetup->OnPrinterChange = TNotifyEvent(this, &TppPrinter::SetupChanged);
  FPrinterSetup->OnGetPrinter = TppGetPrinterEvent(this, &TppPrinter::SetupGetPrinter);
}

TppPrinter::~TppPrinter() = default;

void TppPrinter::SetupChanged(TObject*) { ApplySetup(); }

void TppPrinter::SetupGetPrinter(TObject*, TppPrinter*& aPrinter) { aPrinter = this; }

void TppPrinter::SetPrinterSetup(TppPrinterSetup& aSetup) {
  std::lock_guard guard(FLock);
  TppPrinterInfo* info = GetPrinterInfo();
  // Nothing is done only if the setup is equal and the chosen entry is the printer it describes.
  if ((!info || info->ListName() == aSetup.GetPrinterDescription()) && FPrinterSetup->IsEqual(aSetup)) return;
  // The name goes first, while the setup is still active; the rest is copied quietly and applied
  // once. During a job the printer cannot change, so this step is left out.
  if (!Printing() && FPrinterSetup->GetPrinterName() != aSetup.GetPrinterName())
    FPrinterSetup->SetPrinterName(aSetup.GetPrinterName());
  TInactive quiet(*FPrinterSetup);
  FPrinterSetup->Assign(&aSetup);
  ApplySetupUnlocked();
}

void TppPrinter::ApplySetup() {
  std::lock_guard guard(FLock);
  TInactive quiet(*FPrinterSetup);
  ApplySetupUnlocked();
}

// Callers hold FLock and keep the setup inactive.
void TppPrinter::ApplySetupUnlocked() {
  TppPrinterSetup& setup = *FPrinterSetup;
  // The printer comes first: a change of printer discards the old job settings, and GetDevMode
  // below then starts from the new one's defaults.
  SetPrinterName(setup.GetPrinterName());
  DocumentName = setup.GetDocumentName();
  OutputFileName = setup.GetOutputFileName();
  PrintInColor = setup.GetPrintInColor();
  const TPrintJobSettings* current = GetDevMode();
  if (!current) return;
  TPrintJobSettings mode = *current;
  using S = TPrintJobSettings;
  mode.Fields |= S::jfOrientation | S::jfPaperCode | S::jfCopies | S::jfDuplex;
  // Three uncollated copies left to the printer give 3; with collation, or without delegation, the
  // job itself is set to 1.
  mode.Copies = setup.GetDelegateCopies() && !setup.GetCollation() ? setup.GetCopies() : 1;
  mode.Duplex = static_cast<TPrintDuplex>(setup.GetDuplex());
  mode.Orientation = setup.GetOrientation();
  mode.PaperCode = setup.GetPaperSize();
  if (setup.GetPaperName() == kCustom || mode.PaperCode == DMPAPER_USER) {
    TPoint size = GetPaperSizeTenthMM();
    mode.Fields |= S::jfPaperSize;
    mode.PaperWidth = size.X;
    mode.PaperLength = size.Y;
  }
  if (TppPrinterCapabilities* caps = GetCapabilities()) {
    int index = ppIndexOfName(caps->BinNames, setup.GetBinName());
    if (index >= 0 && index < static_cast<int>(caps->BinNumbers.size())) {
      // "Default" takes the bin from the printer's own settings, not the number listed beside that
      // name.
      mode.Bin = ppEqualText(setup.GetBinName(), kDefault) ? DriverDefaultBin() : ToInt(caps->BinNumbers[index]);
      mode.Fields |= S::jfBin;
    }
  }
  // The context serves here for its printer description; outside a job SetDevMode then releases
  // it, so the next one is made with the new settings.
  if (TppPrinterDC* dc = GetDC()) mode = TPrinterCatalog::Validate(dc->Printer, mode);
  SetDevMode(mode);
}

TppCustomPrinter::TPoint TppPrinter::GetPaperSizeTenthMM() {
  TppPrinterSetup& setup = *FPrinterSetup;
  TInactive quiet(setup);
  TppUnitType units = setup.GetUnits();
  bool landscape = setup.GetOrientation() == TPrinterOrientation::poLandscape;
  // A landscape setup 297 mm wide and 210 mm high gives 2100 by 2970, the portrait form that job
  // settings use.
  float width = landscape ? setup.GetPaperHeight() : setup.GetPaperWidth();
  float height = landscape ? setup.GetPaperWidth() : setup.GetPaperHeight();
  return {ppUnitsToTenthMM(units, ppHorizontal, this, width), ppUnitsToTenthMM(units, ppVertical, this, height)};
}

TppPrinterSetup& TppPrinter::GetPrinterSetup() {
  std::lock_guard guard(FLock);
  TppPrinterSetup& setup = *FPrinterSetup;
  // Without this, the setters below could trigger ApplySetup and write a half-read setup back into
  // the job settings.
  TInactive quiet(setup);
  const TPrintJobSettings* current = GetDevMode();
  if (!current) return setup;
  TPrintJobSettings mode = *current;
  using S = TPrintJobSettings;
  if (setup.GetPrinterName() != PrinterName()) setup.SetPrinterName(PrinterName());
  if (mode.Has(S::jfDuplex)) setup.SetDuplex(static_cast<TppDuplexType>(mode.Duplex));
  if (mode.Has(S::jfOrientation)) setup.SetOrientation(mode.Orientation);
  // Read after the orientation was taken over, since it decides which way the portrait sizes are
  // swapped below.
  bool landscape = setup.GetOrientation() == TPrinterOrientation::poLandscape;
  TppPrinterCapabilities* caps = GetCapabilities();
  if (mode.Has(S::jfPaperCode) && caps) {
    auto it = std::find(caps->PaperCodes.begin(), caps->PaperCodes.end(), std::to_string(mode.PaperCode));
    size_t index = it - caps->PaperCodes.begin();
    if (it != caps->PaperCodes.end() && index < caps->PaperNames.size()) {
      const std::string& name = caps->PaperNames[index];
      setup.SetPaperName(name);
      float width = ppTenthMMToUnits(landscape ? mode.PaperLength : mode.PaperWidth, setup.GetUnits(), ppHorizontal, this);
      float height = ppTenthMMToUnits(landscape ? mode.PaperWidth : mode.PaperLength, setup.GetUnits(), ppVertical, this);
      setup.GetPaperDimensions(name, width, height);
      setup.SetPaperWidth(width);
      setup.SetPaperHeight(height);
    }
  }
  // A user-defined paper carries its size in the job settings, which replaces what a listed paper
  // gave and needs no capabilities.
  if (mode.Has(S::jfPaperCode) && mode.PaperCode == DMPAPER_USER) {
    setup.SetPaperWidth(ppTenthMMToUnits(landscape ? mode.PaperLength : mode.PaperWidth, setup.GetUnits(), ppHorizontal, this));
    setup.SetPaperHeight(ppTenthMMToUnits(landscape ? mode.PaperWidth : mode.PaperLength, setup.GetUnits(), ppVertical, this));
  }
  if (mode.Has(S::jfBin) && caps) {
    // Reverses the choice in ApplySetupUnlocked: the printer's own bin reads back as "Default"
    // even if the list has another name for it.
    if (mode.Bin == DriverDefaultBin()) {
      setup.SetBinName(kDefault);
    } else {
      auto it = std::find(caps->BinNumbers.begin(), caps->BinNumbers.end(), std::to_string(mode.Bin));
      size_t index = it - caps->BinNumbers.begin();
      if (it != caps->BinNumbers.end() && index < caps->BinNames.size()) setup.SetBinName(caps->BinNames[index]);
    }
  }
  return setup;
}

// The shared printer

namespace {
std::unique_ptr<TppPrinter>& SharedPrinter() {
  static std::unique_ptr<TppPrinter> printer;
  return printer;
}
}  // namespace

TppPrinter* ppGetSharedPrinter() {
  std::lock_guard guard(ppPrinterUnitLock());
  if (!SharedPrinter()) SharedPrinter() = std::make_unique<TppPrinter>();
  return SharedPrinter().get();
}

void ppFreeSharedPrinter() {
  std::lock_guard guard(ppPrinterUnitLock());
  // Pointers handed out by ppGetSharedPrinter end here.
  SharedPrinter().reset();
}
