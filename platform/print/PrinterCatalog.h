#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Exception.h"
#include "platform/print/PrintJobSettings.h"

DECLARE_EXCEPTION(EPrinterError, Exception);

// The printers of this machine, from three sources: the "Screen" pseudo-printer
// (no driver, screen resolution, no printing), the destinations of the printing
// system (CUPS), and the printers described in a printers file, for machines
// without a printing system and for tests.
//
// A printers file holds one section per printer; keys may repeat:
//   [Printer Office]
//   Resolution=600x600
//   Paper=9,A4,2100,2970        code, name, portrait width and height in 0.1 mm
//   Bin=7,Automatically Select  number, name
//   Folder=/var/spool/office    where its jobs are written as PDF files
//   Default=1                   the default printer
// Sizes may be missing ("Paper=256,Custom") so that callers see a printer's
// lists as a driver would report them.

enum class TPrinterSource { psScreen, psCups, psFile };

constexpr const char* kScreenPrinterName = "Screen";

struct TPrinterPaper {
  std::string Name;
  int Code = 0;
  int Width = 0;   // portrait, tenths of a millimetre; 0 when unknown
  int Height = 0;  // portrait, tenths of a millimetre; 0 when unknown
  std::string Media;  // the printing system's media keyword
};

struct TPrinterBin {
  std::string Name;
  int Number = 0;
  std::string Source;  // the printing system's media-source keyword
};

struct TPrinterDescription {
  std::string Name;
  TPrinterSource Source = TPrinterSource::psFile;
  std::string Location;
  bool Local = true;
  int XResolution = 0;
  int YResolution = 0;
  std::vector<TPrinterPaper> Papers;
  std::vector<TPrinterBin> Bins;
  int MaxCopies = 1;
  bool CanCollate = false;
  bool CanDuplex = false;
  std::filesystem::path Folder;   // file printers: where jobs go
  TPrintJobSettings Defaults;     // the printer's own job settings

  bool CanPrint() const { return Source != TPrinterSource::psScreen; }
  const TPrinterPaper* PaperOfCode(int code) const;
  const TPrinterBin* BinOfNumber(int number) const;
};

struct TPrinterListing {
  std::string Name;
  bool Local = true;
};

class TPrinterCatalog {
public:
  // Process settings. The printers file defaults to $ORVANE_PRINTERS, else
  // "printers.ini" in the program's folder; the printing system is asked unless
  // switched off.
  static void SetPrintersFile(const std::filesystem::path& file);
  static std::filesystem::path PrintersFile();
  static void SetCupsEnabled(bool enabled);
  static bool CupsEnabled();

  // The printers, file printers first, without "Screen". A name listed by both
  // the file and the printing system is the file's.
  static std::vector<TPrinterListing> Printers();
  // The printers and, in defaultPrinter, the default printer's name as
  // DefaultPrinter gives it, from one reading of the file and the printing system.
  static std::vector<TPrinterListing> Printers(std::string& defaultPrinter);
  // The default printer's name; empty when there is none.
  static std::string DefaultPrinter();
  // Everything about one printer; "Screen" has the screen's standard resolution.
  // None when unknown.
  static std::optional<TPrinterDescription> Describe(const std::string& name);
  // Settings merged with what the printer can do, as the printer would take them.
  static TPrintJobSettings Validate(const TPrinterDescription& printer, TPrintJobSettings settings);
};
