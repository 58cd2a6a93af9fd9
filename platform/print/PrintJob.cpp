/*
 * Draws a document into a PDF through cairo and then delivers it to CUPS, to a printer's folder or
 * to a file the caller chose. The calls run StartDoc, then StartPage and EndPage for each sheet,
 * then EndDoc or Abort; a call that does not fit the current state returns without effect.
 * FSurface marks an open document and FContext an open page. FTemporary records whether the PDF is
 * the job's own, which decides both the delivery and the clean-up in EndDoc.
 */
#include "platform/print/PrintJob.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <system_error>
#include <unistd.h>

#include "platform/graphics/CairoLibrary.h"
#include "platform/print/CupsPrinters.h"

namespace {

// Tenths of a millimetre, portrait, like the sizes in the settings.
constexpr int kFallbackWidth = 2100;  // A4, for a printer that names no paper
constexpr int kFallbackLength = 2970;

std::filesystem::path MakeTempPdf() {
  std::string pattern = (std::filesystem::temp_directory_path() / "orvane-job-XXXXXX.pdf").string();
  // The 4 is the length of ".pdf", which mkstemps leaves alone while it replaces the X's in place.
  // The file now exists under that name, so the descriptor can be closed and cairo can open it by
  // path.
  int fd = mkstemps(pattern.data(), 4);
  if (fd < 0) throw EPrinterError("Cannot create a print file in " + pattern);
  close(fd);
  return pattern;
}

// A file name of the printer's folder that no earlier job took.
std::filesystem::path NextFolderFile(const std::filesystem::path& folder) {
  // Shared by all jobs of the process; the atomic increment gives each thread its own number. The
  // exists test skips files left by an earlier process with the same id.
  static std::atomic<int> counter{0};
  for (;;) {
    std::filesystem::path file = folder / ("job-" + std::to_string(getpid()) + "-" +
                                           std::to_string(++counter) + ".pdf");
    if (!std::filesystem::exists(file)) return file;
  }
}

}  // namespace

// The settings are checked against FPrinter because the parameter has been moved from by then.
// FPrinter must stay declared before FSettings, as members are initialised in that order.
TPrintJob::TPrintJob(TPrinterDescription printer, const TPrintJobSettings& settings)
    : FPrinter(std::move(printer)), FSettings(TPrinterCatalog::Validate(FPrinter, settings)) {}

TPrintJob::~TPrintJob() { Discard(); }

void TPrintJob::Reset(const TPrintJobSettings& settings) {
  FSettings = TPrinterCatalog::Validate(FPrinter, settings);
}

int TPrintJob::PageWidthPixels() const {
  bool landscape = FSettings.Orientation == TPrinterOrientation::poLandscape;
  // Paper sizes are stored portrait, so landscape takes the long side as the width. A4 at 300 dpi
  // is 2100 / 254 * 300 = 2480 pixels wide in portrait, and 2970 / 254 * 300 = 3508 in landscape.
  int tenths = landscape ? FSettings.PaperLength : FSettings.PaperWidth;
  if (tenths <= 0) tenths = landscape ? kFallbackLength : kFallbackWidth;
  return static_cast<int>(std::lround(tenths / 254.0 * FSettings.XResolution));
}

int TPrintJob::PageHeightPixels() const {
  bool landscape = FSettings.Orientation == TPrinterOrientation::poLandscape;
  int tenths = landscape ? FSettings.PaperWidth : FSettings.PaperLength;
  if (tenths <= 0) tenths = landscape ? kFallbackWidth : kFallbackLength;
  return static_cast<int>(std::lround(tenths / 254.0 * FSettings.YResolution));
}

void TPrintJob::StartDoc(const std::string& documentName, const std::filesystem::path& outputFile) {
  if (Printing()) return;
  if (!FPrinter.CanPrint()) throw EPrinterError("Printer " + FPrinter.Name + " cannot print.");
  FDocumentName = documentName;
  FOutputFile = outputFile;
  FTemporary = outputFile.empty();
  FFile = FTemporary ? MakeTempPdf() : outputFile;
  FJobId = 0;
  FDelivered.clear();
  // The size here is provisional, since StartPage sets the real one for each sheet. Cairo reports
  // failure through the surface's status and not by a null pointer, so even a failed surface has
  // to be destroyed.
  cairo_surface_t* surface = Cairo().cairo_pdf_surface_create(FFile.c_str(), 612, 792);
  if (Cairo().cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    Cairo().cairo_surface_destroy(surface);
    if (FTemporary) std::filesystem::remove(FFile);
    throw EPrinterError("Cannot create " + FFile.string());
  }
  if (!documentName.empty())
    Cairo().cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, documentName.c_str());
  // Set last, so Printing() turns true only once nothing more can throw.
  FSurface = surface;
  FPageNumber = 0;
  FPageOpen = false;
}

void TPrintJob::StartPage() {
  if (!Printing() || FPageOpen) return;
  double wpt = PageWidthPixels() * 72.0 / FSettings.XResolution;
  double hpt = PageHeightPixels() * 72.0 / FSettings.YResolution;
  // Cairo wants the size before anything is drawn on the page. It is in points: 2480 pixels at 300
  // dpi are 2480 * 72 / 300 = 595.2.
  Cairo().cairo_pdf_surface_set_size(FSurface, wpt, hpt);
  FContext = Cairo().cairo_create(FSurface);
  // Makes one drawing unit one printer pixel. Each page gets a new context, so the scale does not
  // build up.
  Cairo().cairo_scale(FContext, 72.0 / FSettings.XResolution, 72.0 / FSettings.YResolution);
  FPageOpen = true;
  ++FPageNumber;
}

void TPrintJob::EndPage() {
  if (!Printing() || !FPageOpen) return;
  Cairo().cairo_show_page(FContext);
  Cairo().cairo_destroy(FContext);
  FContext = nullptr;
  FPageOpen = false;
}

void TPrintJob::EndDoc() {
  if (!Printing()) return;
  EndPage();
  Cairo().cairo_surface_finish(FSurface);
  // Finishing writes out the rest of the PDF, so the status is read after it, and before the
  // surface is destroyed.
  cairo_status_t status = Cairo().cairo_surface_status(FSurface);
  Cairo().cairo_surface_destroy(FSurface);
  // Cleared before delivery, so the job is closed and can start another document even when Deliver
  // throws.
  FSurface = nullptr;
  FPageNumber = 0;
  try {
    if (status != CAIRO_STATUS_SUCCESS)
      throw EPrinterError("Cannot write " + FFile.string() + ": " + Cairo().cairo_status_to_string(status));
    Deliver();
  } catch (...) {
    if (FTemporary) std::filesystem::remove(FFile);
    throw;
  }
  // The temporary PDF goes as soon as Deliver returns, so Submit must be done with the file by
  // then.
  if (FTemporary) std::filesystem::remove(FFile);
}

void TPrintJob::Deliver() {
  if (!FTemporary) {
    FDelivered = FFile;
  } else if (FPrinter.Source == TPrinterSource::psCups) {
    FJobId = CupsPrinters::Submit(FPrinter, FSettings, FFile,
                                  FDocumentName.empty() ? "Document" : FDocumentName);
  } else {
    if (FPrinter.Folder.empty())
      throw EPrinterError("Printer " + FPrinter.Name + " has no folder for its jobs.");
    std::filesystem::path target = NextFolderFile(FPrinter.Folder);
    std::error_code ec;
    // Without an overwrite option, a target that appeared since the name was chosen is reported as
    // an error and not replaced.
    std::filesystem::copy_file(FFile, target, ec);
    if (ec) throw EPrinterError("Cannot write " + target.string() + ": " + ec.message());
    FDelivered = target;
  }
}

void TPrintJob::Abort() { Discard(); }

// Shared by Abort and the destructor; after EndDoc it finds no document and does nothing.
void TPrintJob::Discard() {
  if (!Printing()) return;
  if (FContext) Cairo().cairo_destroy(FContext);
  FContext = nullptr;
  Cairo().cairo_surface_finish(FSurface);
  Cairo().cairo_surface_destroy(FSurface);
  FSurface = nullptr;
  FPageOpen = false;
  FPageNumber = 0;
  std::error_code ec;
  // Removes the caller's output file as well as a temporary one. The error code form keeps a
  // failed removal from throwing out of the destructor.
  std::filesystem::remove(FFile, ec);
}
