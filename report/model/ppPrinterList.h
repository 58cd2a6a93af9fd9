#pragma once
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/print/PrinterCatalog.h"

// What the system's printers offer: papers and bins of each printer, the list
// of printers with "Default" and the "Screen" pseudo-printer, and the tables
// of the Windows paper codes. Paper sizes here are portrait tenths of a
// millimetre, width first.

using TppStringList = std::vector<std::string>;

// The size of a Windows paper code (0 by 0 for codes without one, 256 included).
void ppPaperSize(int aCode, int& aWidth, int& aHeight);
// The name of a Windows paper code, "Unknown" for codes without one.
std::string ppPaperName(int aCode);
// "215 x 279 mm": the size in whole millimetres, truncated.
std::string ppPaperSizeText(int aWidth, int aHeight);
// Splits the first aLength characters of aText at commas into aList.
void ppSplitCommaList(const std::string& aText, int aLength, TppStringList& aList);

// Index of aName in aList, compared without regard to case; -1 when absent.
int ppIndexOfName(const TppStringList& aList, const std::string& aName);

class TppPrinterCapabilities : public TObject {
  DECLARE_CLASSINFO()
public:
  TppStringList BinNumbers;
  TppStringList BinNames;
  TppStringList PaperHeights;
  TppStringList PaperNames;
  TppStringList PaperCodes;
  TppStringList PaperWidths;
  std::string PrinterName;

  // Brings the lists read from a driver into shape: one entry per paper in the
  // four paper lists with "Custom" last, one per bin with a "Default" bin.
  void CleanUpPapers();
  void CleanUpBins();
};

class TppPrinterInfo : public TObject {
  DECLARE_CLASSINFO()
public:
  // Empty texts stand for none.
  TppPrinterInfo(const std::string& aListName, bool aLocalPrinter, const std::string& aPort,
                 const std::string& aDevice, const std::string& aDriver);
  ~TppPrinterInfo() override;

  const std::string& DriverText() const { return FDriverText; }
  const std::string& DeviceText() const { return FDeviceText; }
  const std::string& PortText() const { return FPortText; }
  const std::string& ListName() const { return FListName; }
  bool LocalPrinter() const { return FLocalPrinter; }
  bool Usable() const { return FUsable; }
  void SetUsable(bool aUsable) { FUsable = aUsable; }

  // Read from the driver and cleaned up on the first call.
  virtual TppPrinterCapabilities* GetCapabilities();
  // What the printer catalogue says of the device, asked once; none when it
  // does not know the device (any more).
  const TPrinterDescription* GetPrinterDescription();
  // "<device> on <port>", or empty without both.
  std::string GetDescription();

protected:
  std::recursive_mutex FLock;
  std::unique_ptr<TppPrinterCapabilities> FPrinterCaps;

private:
  void ReadCapabilities(TppPrinterCapabilities& aCaps);

  std::optional<std::optional<TPrinterDescription>> FDescription;
  std::string FDriverText;
  std::string FDeviceText;
  std::string FPortText;
  std::string FListName;
  bool FUsable = true;
  bool FLocalPrinter;
};

// The "Screen" pseudo-printer: fixed papers and the "Default" bin, no driver.
class TppScreenPrinterInfo : public TppPrinterInfo {
  DECLARE_CLASSINFO()
public:
  TppScreenPrinterInfo();
  TppPrinterCapabilities* GetCapabilities() override;
};

class TppPrinterList : public TObject {
  DECLARE_CLASSINFO()
public:
  TppPrinterList();
  ~TppPrinterList() override;

  // Enumerates the printers again. Entries of earlier enumerations stay alive
  // until the list is freed, so that nothing that still points at one points
  // at freed memory; Generation tells holders to look theirs up again.
  void Refresh();
  int Generation() const { return FGeneration.load(); }

  // Reads the system's default printer afresh, unless held.
  std::string GetDefaultPrinterName();
  // From now on GetDefaultPrinterName answers the default printer read last
  // instead of asking the system again (each asking lists the printing
  // system's printers).
  void HoldDefaultPrinter();
  const std::string& DefaultPrinterName() const { return FDefaultPrinterName; }
  // The entry for a printer name; an unknown name finds the default printer.
  TppPrinterInfo* FindPrinter(const std::string& aName);
  // The list name of the first entry whose device is aDevice; empty when none.
  std::string NameOfDevice(const std::string& aDevice);

  TppStringList PrinterNames();
  int Count();

private:
  // Refresh without freeing the shared printer; answers the system's default
  // printer named by the same listing.
  std::string Enumerate();
  // Takes the system's name of the default printer (empty for none) as the
  // list's default printer, "Screen" when the list has no such printer.
  std::string AdoptDefaultPrinter(std::string device);
  int IndexOf(const std::string& aName) const;

  std::recursive_mutex FLock;
  TppStringList FNames;
  std::vector<std::unique_ptr<TppPrinterInfo>> FEntries;
  std::vector<std::unique_ptr<TppPrinterInfo>> FRetired;
  std::string FDefaultPrinterName;
  bool FDefaultPrinterHeld = false;
  std::atomic<int> FGeneration{0};
};

// Process-wide objects, made on first use.
TppPrinterList* ppGetPrinterList();
TppPrinterInfo* ppGetNoPrinterInfo();
// The process's list holds its default printer (HoldDefaultPrinter) from its
// next use on, without waiting here for a list still being read.
void ppHoldDefaultPrinter();

// The printer unit's lock, under which the printer list, the shared printer
// and the "No Printer Installed" information are made.
std::recursive_mutex& ppPrinterUnitLock();
