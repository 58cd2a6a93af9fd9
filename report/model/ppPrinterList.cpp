/*
 * Keeps the process-wide list of printers and, for each, its papers and bins as parallel text
 * lists. Enumerate fills the list from the catalogue, and FindPrinter turns a name into an entry,
 * falling back to the default printer. An entry asks the catalogue for its description on first
 * need and keeps the answer; its capabilities are read from that and then tidied so that the lists
 * match by index. Entries replaced by a refresh are retired instead of freed, because printers
 * hold plain pointers to them.
 */
#include "report/model/ppPrinterList.h"

#include <algorithm>
#include <cstdlib>

#include "platform/print/PaperCodes.h"
#include "report/model/ppPrinter.h"
#include "report/model/ppUnits.h"
#include "report/model/ppUtils.h"

IMPLEMENT_CLASSINFO(TppPrinterCapabilities, (TClassInfo::Define<TppPrinterCapabilities, TObject>("TppPrinterCapabilities")))
IMPLEMENT_CLASSINFO(TppPrinterInfo, (TClassInfo::Define<TppPrinterInfo, TObject>("TppPrinterInfo")))
IMPLEMENT_CLASSINFO(TppScreenPrinterInfo, (TClassInfo::Define<TppScreenPrinterInfo, TppPrinterInfo>("TppScreenPrinterInfo")))
IMPLEMENT_CLASSINFO(TppPrinterList, (TClassInfo::Define<TppPrinterList, TObject>("TppPrinterList")))

namespace {

const char* kCustom = "Custom";
const char* kDefault = "Default";
// Asked for by ppHoldDefaultPrinter, done at the process list's next use.
std::atomic<bool> gHoldDefaultPrinter{false};

// The number in a list entry; 0 for anything else, as the lists are read.
int ToInt(const std::string& aText) { return std::atoi(aText.c_str()); }

// Changes only a to z, so other bytes, such as those of accented letters, pass through whatever
// the locale.
std::string UpperAscii(std::string aText) {
  for (char& c : aText)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return aText;
}

// An index past the end does nothing, as the parallel lists may differ in length.
template <class List>
void Erase(List& aList, size_t aIndex) {
  if (aIndex < aList.size()) aList.erase(aList.begin() + aIndex);
}

// Moves one entry and keeps the order of the rest: index 1 of a, b, c, d gives a, c, d, b.
template <class List>
void MoveToEnd(List& aList, size_t aIndex) {
  if (aIndex < aList.size()) std::rotate(aList.begin() + aIndex, aList.begin() + aIndex + 1, aList.end());
}

}  // namespace

// Shared by the printer list, the shared printer and the entry for no printer. It is made on first
// call, so it is there for whichever of them is used first.
std::recursive_mutex& ppPrinterUnitLock() {
  static std::recursive_mutex lock;
  return lock;
}

// Gives tenths of a millimetre whichever unit the paper is defined in: 8.5 inches become 2159, and
// 210 mm become 2100.
void ppPaperSize(int aCode, int& aWidth, int& aHeight) {
  TPaperCodeSize size = PaperCodeSize(aCode);
  if (size.Inches) {
    aWidth = ppUnitsToTenthMM(TppUnitType::utInches, ppHorizontal, nullptr, static_cast<float>(size.Width));
    aHeight = ppUnitsToTenthMM(TppUnitType::utInches, ppVertical, nullptr, static_cast<float>(size.Height));
  } else {
    aWidth = static_cast<int>(size.Width * 10);
    aHeight = static_cast<int>(size.Height * 10);
  }
}

std::string ppPaperName(int aCode) { return PaperCodeName(aCode); }

// Takes tenths of a millimetre and drops the fraction: 2159 by 2794 reads "215 x 279 mm".
std::string ppPaperSizeText(int aWidth, int aHeight) {
  return std::to_string(aWidth / 10) + " x " + std::to_string(aHeight / 10) + " mm";
}

// Adds to aList without clearing it. Spaces before an item are skipped, those after it stay: "a,
// b,,c" gives a, b, an empty item and c, while a comma at the very end adds nothing.
void ppSplitCommaList(const std::string& aText, int aLength, TppStringList& aList) {
  int length = std::min<int>(aLength, static_cast<int>(aText.size()));
  int start = 0;
  while (start < length) {
    while (start < length && aText[start] == ' ') ++start;
    int end = start;
    while (end < length && aText[end] != ',') ++end;
    aList.push_back(aText.substr(start, end - start));
    start = end + 1;
  }
}

// Gives the first match, or -1 if there is none.
int ppIndexOfName(const TppStringList& aList, const std::string& aName) {
  for (size_t i = 0; i < aList.size(); ++i)
    if (ppEqualText(aList[i], aName)) return static_cast<int>(i);
  return -1;
}

// The steps build on each other: names are matched to codes, a Custom entry is ensured, missing
// sizes are filled in, papers without a size are dropped, and Custom goes last. An index must mean
// the same paper in all four lists afterwards.
void TppPrinterCapabilities::CleanUpPapers() {
  if (PaperCodes.size() < PaperNames.size()) {
    PaperNames.resize(PaperCodes.size());
  } else if (PaperNames.size() < PaperCodes.size()) {
    // ReadCapabilities stops the names at the first unnamed paper, so a short list is rebuilt from
    // the codes as a whole, replacing the names already read.
    PaperNames.clear();
    for (size_t i = 0; i < PaperCodes.size(); ++i) {
      std::string name = ppPaperName(ToInt(PaperCodes[i]));
      // A paper with an unknown code is named by its size, so 1000 by 1500 becomes "100 x 150 mm".
      if (name == "Unknown")
        name = i < PaperWidths.size() && i < PaperHeights.size()
                   ? ppPaperSizeText(ToInt(PaperWidths[i]), ToInt(PaperHeights[i]))
                   : "Unknown: " + PaperCodes[i];
      PaperNames.push_back(name);
    }
  }

  auto custom = std::find(PaperCodes.begin(), PaperCodes.end(), "256");
  size_t index = custom - PaperCodes.begin();
  // Code 256 decides first; failing that, a name such as "User defined" marks the custom paper,
  // which then keeps its own code. If neither is found, the index equals the number of names and
  // an entry is added below.
  if (custom == PaperCodes.end()) {
    auto byName = std::find_if(PaperNames.begin(), PaperNames.end(), [](const std::string& n) {
      std::string upper = UpperAscii(n);
      return upper.find("CUSTOM") != std::string::npos || upper.find("USER") != std::string::npos;
    });
    index = byName - PaperNames.begin();
  }
  if (index < PaperNames.size()) {
    PaperNames[index] = kCustom;
  } else {
    PaperNames.push_back(kCustom);
    PaperCodes.push_back("256");
  }

  for (size_t i = 0; i < PaperCodes.size(); ++i) {
    // Only entries without a reported size are looked up by code, such as a Custom entry just
    // added.
    if (i < PaperWidths.size() && i < PaperHeights.size()) continue;
    int w, h;
    ppPaperSize(ToInt(PaperCodes[i]), w, h);
    PaperWidths.resize(std::max(PaperWidths.size(), i + 1));
    PaperHeights.resize(std::max(PaperHeights.size(), i + 1));
    PaperWidths[i] = std::to_string(w);
    PaperHeights[i] = std::to_string(h);
  }

  // Runs backwards, so erasing an entry does not shift those still to be checked. Custom stays
  // even with a size of 0, as its size comes from the setup.
  for (size_t i = PaperNames.size(); i-- > 0;) {
    if (PaperNames[i] == kCustom || (PaperWidths[i] != "0" && PaperHeights[i] != "0")) continue;
    Erase(PaperNames, i);
    Erase(PaperCodes, i);
    Erase(PaperWidths, i);
    Erase(PaperHeights, i);
  }

  // One index serves all four lists, which keeps them in step.
  size_t last = std::find(PaperNames.begin(), PaperNames.end(), kCustom) - PaperNames.begin();
  MoveToEnd(PaperNames, last);
  MoveToEnd(PaperCodes, last);
  MoveToEnd(PaperWidths, last);
  MoveToEnd(PaperHeights, last);
}

void TppPrinterCapabilities::CleanUpBins() {
  // Names and numbers belong together by index, so what has no partner is cut off.
  size_t count = std::min(BinNames.size(), BinNumbers.size());
  BinNames.resize(count);
  BinNumbers.resize(count);
  if (ppIndexOfName(BinNames, kDefault) < 0) {
    // A setup can then find "Default" by name on every printer, even one that reports no bins.
    BinNames.insert(BinNames.begin(), kDefault);
    BinNumbers.insert(BinNumbers.begin(), "7");
  }
}

// An empty device text means there is nothing to ask the catalogue for: GetPrinterDescription
// returns null and NameOfDevice passes over the entry.
TppPrinterInfo::TppPrinterInfo(const std::string& aListName, bool aLocalPrinter,
                               const std::string& aPort, const std::string& aDevice,
                               const std::string& aDriver)
    : FDriverText(aDriver),
      FDeviceText(aDevice),
      FPortText(aPort),
      FListName(aListName),
      FLocalPrinter(aLocalPrinter) {}

TppPrinterInfo::~TppPrinterInfo() { std::lock_guard guard(FLock); }

TppPrinterCapabilities* TppPrinterInfo::GetCapabilities() {
  std::lock_guard guard(FLock);
  if (!FPrinterCaps) {
    // Built aside and stored only when complete, so an exception on the way leaves nothing half
    // filled and the next call starts again.
    auto caps = std::make_unique<TppPrinterCapabilities>();
    caps->PrinterName = FListName;
    ReadCapabilities(*caps);
    caps->CleanUpPapers();
    caps->CleanUpBins();
    FPrinterCaps = std::move(caps);
  }
  return FPrinterCaps.get();
}

const TPrinterDescription* TppPrinterInfo::GetPrinterDescription() {
  std::lock_guard guard(FLock);
  if (!FDescription) {
    // The outer level records that the catalogue was asked, the inner one holds its answer.
    // Setting the outer first means a failed query is remembered and not repeated.
    FDescription.emplace();
    try {
      if (!FDeviceText.empty()) *FDescription = TPrinterCatalog::Describe(FDeviceText);
    } catch (const EPrinterError&) {
      // a failing driver query counts as no printer
    }
  }
  return *FDescription ? &**FDescription : nullptr;
}

// The driver's lists as it reports them: names end at the first paper without
// one, sizes of 0 stand as they are.
void TppPrinterInfo::ReadCapabilities(TppPrinterCapabilities& aCaps) {
  const TPrinterDescription* printer = GetPrinterDescription();
  // The lists stay empty here, and the clean-up then adds the Custom paper and the Default bin.
  if (!printer) return;
  bool named = true;
  for (const TPrinterPaper& paper : printer->Papers) {
    named = named && !paper.Name.empty();
    if (named) aCaps.PaperNames.push_back(paper.Name);
    aCaps.PaperCodes.push_back(std::to_string(paper.Code));
    aCaps.PaperWidths.push_back(std::to_string(paper.Width));
    aCaps.PaperHeights.push_back(std::to_string(paper.Height));
  }
  for (const TPrinterBin& bin : printer->Bins) {
    aCaps.BinNames.push_back(bin.Name);
    aCaps.BinNumbers.push_back(std::to_string(bin.Number));
  }
}

std::string TppPrinterInfo::GetDescription() {
  std::lock_guard guard(FLock);
  if (FDeviceText.empty() || FPortText.empty()) return "";
  return FDeviceText + " on " + FPortText;
}

// The device text repeats the list name so that NameOfDevice can find the screen printer, which
// AdoptDefaultPrinter relies on.
TppScreenPrinterInfo::TppScreenPrinterInfo() : TppPrinterInfo(kScreenPrinterName, true, "", kScreenPrinterName, "") {}

TppPrinterCapabilities* TppScreenPrinterInfo::GetCapabilities() {
  if (!FPrinterCaps) {
    auto caps = std::make_unique<TppPrinterCapabilities>();
    caps->PrinterName = ListName();
    caps->BinNames = {kDefault};
    caps->BinNumbers = {"7"};
    // These lists do not go through the clean-up, so 256 stays first and the names are those
    // ppPaperName gives.
    for (int code : {256, 1, 5, 8, 9, 17, 39, 40, 19, 20, 21, 22, 23}) {
      int w, h;
      ppPaperSize(code, w, h);
      caps->PaperNames.push_back(ppPaperName(code));
      caps->PaperCodes.push_back(std::to_string(code));
      caps->PaperWidths.push_back(std::to_string(w));
      caps->PaperHeights.push_back(std::to_string(h));
    }
    FPrinterCaps = std::move(caps);
  }
  return FPrinterCaps.get();
}

TppPrinterList::TppPrinterList() {
  // A shared printer made before the first list holds none of its entries.
  // The printers' listing names the default printer too: one look at the system.
  AdoptDefaultPrinter(Enumerate());
}

TppPrinterList::~TppPrinterList() = default;

void TppPrinterList::Refresh() {
  std::lock_guard guard(FLock);
  // The shared printer may point to an entry about to be replaced; its next use makes a new one
  // from the new list.
  ppFreeSharedPrinter();
  Enumerate();
}

std::string TppPrinterList::Enumerate() {
  std::lock_guard guard(FLock);
  // Other printers may still hold pointers to these entries, so they live on until the list itself
  // goes.
  for (auto& entry : FEntries) FRetired.push_back(std::move(entry));
  FEntries.clear();
  FNames.clear();
  // These two do not depend on the catalogue, so they are listed even when it cannot be read.
  FEntries.push_back(std::make_unique<TppPrinterInfo>(kDefault, true, "", "", ""));
  FEntries.push_back(std::make_unique<TppScreenPrinterInfo>());
  std::vector<TPrinterListing> printers;
  std::string defaultPrinter;
  try {
    printers = TPrinterCatalog::Printers(defaultPrinter);
  } catch (const EPrinterError&) {
    // an unreadable printers file lists nothing, as a failing enumeration
  }
  for (const TPrinterListing& p : printers)
    FEntries.push_back(std::make_unique<TppPrinterInfo>(p.Name, p.Local, "", p.Name, ""));
  // FNames follows FEntries index for index; FindPrinter uses a position in one to reach into the
  // other.
  for (const auto& entry : FEntries) FNames.push_back(entry->ListName());
  ++FGeneration;
  return defaultPrinter;
}

std::string TppPrinterList::GetDefaultPrinterName() {
  std::lock_guard guard(FLock);
  // Once held, the name stays fixed and the system is no longer asked.
  if (FDefaultPrinterHeld) return FDefaultPrinterName;
  std::string device;
  try {
    device = TPrinterCatalog::DefaultPrinter();
  } catch (const EPrinterError&) {
  }
  // A failed query leaves the device empty, which selects the screen printer.
  return AdoptDefaultPrinter(device);
}

void TppPrinterList::HoldDefaultPrinter() {
  std::lock_guard guard(FLock);
  FDefaultPrinterHeld = true;
}

std::string TppPrinterList::AdoptDefaultPrinter(std::string device) {
  std::lock_guard guard(FLock);
  TppStringList items;
  ppSplitCommaList(device, static_cast<int>(device.size()), items);
  // Only the part before the first comma names the device: "Office,driver,port" gives "Office".
  device = items.empty() || items[0].empty() ? kScreenPrinterName : items[0];
  FDefaultPrinterName = NameOfDevice(device);
  // A device that is not listed gives way to the screen printer, and the last step keeps the name
  // from ever being empty.
  if (FDefaultPrinterName.empty()) FDefaultPrinterName = NameOfDevice(kScreenPrinterName);
  if (FDefaultPrinterName.empty()) FDefaultPrinterName = kScreenPrinterName;
  return FDefaultPrinterName;
}

int TppPrinterList::IndexOf(const std::string& aName) const { return ppIndexOfName(FNames, aName); }

TppPrinterInfo* TppPrinterList::FindPrinter(const std::string& aName) {
  std::lock_guard guard(FLock);
  // "Default" is looked up under the adopted name, so it leads to the real printer and not to the
  // placeholder entry of that name.
  int index = IndexOf(ppEqualText(aName, kDefault) ? FDefaultPrinterName : aName);
  if (index >= 0) return FEntries[index].get();
  size_t on = aName.find(" on");
  if (aName.find("on") != std::string::npos && on != std::string::npos) {
    // Accepts the form GetDescription produces: "Office on LPT1:" is cut to "Office" and matched
    // by device.
    index = IndexOf(NameOfDevice(aName.substr(0, on)));
    if (index >= 0) return FEntries[index].get();
  }
  // An unknown name ends at the default printer, so callers get null only when that is not listed
  // either.
  index = IndexOf(FDefaultPrinterName);
  return index >= 0 ? FEntries[index].get() : nullptr;
}

std::string TppPrinterList::NameOfDevice(const std::string& aDevice) {
  std::lock_guard guard(FLock);
  for (const auto& entry : FEntries)
    if (!entry->DeviceText().empty() && ppEqualText(entry->DeviceText(), aDevice)) return entry->ListName();
  return "";
}

TppStringList TppPrinterList::PrinterNames() {
  std::lock_guard guard(FLock);
  // Returns a copy, so the caller's names stay as they are when the list is refreshed.
  return FNames;
}

int TppPrinterList::Count() {
  std::lock_guard guard(FLock);
  return static_cast<int>(FNames.size());
}

// Only leaves a request, so it can be called early without building the list.
void ppHoldDefaultPrinter() { gHoldDefaultPrinter = true; }

TppPrinterList* ppGetPrinterList() {
  static std::unique_ptr<TppPrinterList> list;
  std::lock_guard guard(ppPrinterUnitLock());
  if (!list) list = std::make_unique<TppPrinterList>();
  // The exchange clears the request as it reads it, so it is carried out once, after the
  // constructor has adopted a default to hold.
  if (gHoldDefaultPrinter.exchange(false)) list->HoldDefaultPrinter();
  return list.get();
}

// This entry is kept apart from the list, so FindPrinter never returns it.
TppPrinterInfo* ppGetNoPrinterInfo() {
  static std::unique_ptr<TppPrinterInfo> info;
  std::lock_guard guard(ppPrinterUnitLock());
  if (!info) {
    info = std::make_unique<TppPrinterInfo>("No Printer Installed", true, "", "None", "None");
    info->GetCapabilities();
  }
  return info.get();
}
