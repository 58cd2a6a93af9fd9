#pragma once
#include <filesystem>
#include <string>

#include "platform/print/PrinterCatalog.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

// One print job on one printer, in place of a printing device context: the
// document is drawn page by page into a PDF in printer pixels and, at its end,
// handed to the printer (or written to the output file when one is given).
class TPrintJob {
public:
  TPrintJob(TPrinterDescription printer, const TPrintJobSettings& settings);
  ~TPrintJob();  // aborts an open document
  TPrintJob(const TPrintJob&) = delete;
  TPrintJob& operator=(const TPrintJob&) = delete;

  const TPrinterDescription& Printer() const { return FPrinter; }
  const TPrintJobSettings& Settings() const { return FSettings; }
  // New settings take effect at the next page.
  void Reset(const TPrintJobSettings& settings);

  // Opens the document; "Screen" and printers that cannot print refuse.
  void StartDoc(const std::string& documentName, const std::filesystem::path& outputFile = {});
  void StartPage();
  void EndPage();
  // Ends an open page, closes the document and delivers it.
  void EndDoc();
  // Drops the document; nothing is delivered.
  void Abort();

  bool Printing() const { return FSurface != nullptr; }
  bool PageOpen() const { return FPageOpen; }
  int PageNumber() const { return FPageNumber; }
  // The page being drawn, in printer pixels from the sheet's top-left corner.
  cairo_t* Context() const { return FContext; }
  cairo_surface_t* Surface() const { return FSurface; }
  // The job id the printing system gave the last document, 0 when none.
  int JobId() const { return FJobId; }
  // Where the last document went.
  const std::filesystem::path& Delivered() const { return FDelivered; }

  // The sheet as oriented, in printer pixels.
  int PageWidthPixels() const;
  int PageHeightPixels() const;

private:
  void Discard();
  void Deliver();

  TPrinterDescription FPrinter;
  TPrintJobSettings FSettings;
  std::string FDocumentName;
  std::filesystem::path FOutputFile;
  std::filesystem::path FFile;  // the PDF being written
  bool FTemporary = false;
  cairo_surface_t* FSurface = nullptr;
  cairo_t* FContext = nullptr;
  bool FPageOpen = false;
  int FPageNumber = 0;
  int FJobId = 0;
  std::filesystem::path FDelivered;
};
