/*
 * Builds the list of printers from a printers file and from CUPS, adds a built-in screen printer
 * that is found only by name, and fits job settings to a printer. Printers, DefaultPrinter and
 * Describe parse the file afresh, so an edit shows at the next call. In all three the file comes
 * before CUPS, which keeps a name from the list leading to the same printer in Describe. The only
 * state kept between calls is the file path and the CUPS switch, both guarded by one lock.
 * Validate works purely on its arguments.
 */
#include "platform/print/PrinterCatalog.h"

#include "platform/core/Application.h"
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <system_error>
#include <unistd.h>

#include "platform/graphics/Graphics.h"
#include "platform/print/CupsPrinters.h"
#include "platform/print/PaperCodes.h"

namespace {

struct TCatalogSettings {
  // Guards the two members below. It is not recursive, so code that holds it must not call
  // PrintersFile() or CupsEnabled(), which lock it themselves.
  std::mutex Lock;
  // Unset until SetPrintersFile is called; PrintersFile() then falls back to the environment and
  // the program's folder.
  std::optional<std::filesystem::path> PrintersFile;
  bool CupsEnabled = true;
};

TCatalogSettings& Settings() {
  static TCatalogSettings settings;
  return settings;
}

std::string Trim(const std::string& s) {
  // Dropping "\r" lets files with Windows line ends parse like any others.
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// Returns at least one field, even for an empty string, so callers may read the first without a
// check. Empty fields keep their place: "9, A4,,2970" gives "9", "A4", "" and "2970".
std::vector<std::string> SplitFields(const std::string& s) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t comma = s.find(',', start);
    out.push_back(Trim(s.substr(start, comma - start)));
    if (comma == std::string::npos) return out;
    start = comma + 1;
  }
}

// Parses the printers file in one pass. Read collects the default marks and the line count as it
// goes, so IsDefault has an answer only after Read, and a reader is meant for a single Read.
class TPrintersFileReader {
public:
  explicit TPrintersFileReader(std::filesystem::path file) : FFile(std::move(file)) {}

  std::vector<TPrinterDescription> Read() {
    std::vector<TPrinterDescription> printers;
    std::ifstream in(FFile);
    // A file that is absent or cannot be opened means no file printers, not an error.
    if (!in) return printers;
    std::string line;
    TPrinterDescription* current = nullptr;
    while (std::getline(in, line)) {
      ++FLine;
      line = Trim(line);
      if (line.empty() || line[0] == ';' || line[0] == '#') continue;
      if (line.front() == '[') {
        // Forgetting the current printer first makes the lines under any other section be skipped,
        // and not added to the printer above.
        current = nullptr;
        const std::string prefix = "[Printer ";
        if (line.back() != ']' || line.compare(0, prefix.size(), prefix) != 0) continue;
        printers.emplace_back();
        // Adding a printer may move the vector's elements, so this pointer is taken again after
        // each one.
        current = &printers.back();
        // Cuts off the prefix and the closing bracket: "[Printer Office]" has 16 characters and
        // the prefix 9, leaving 16 - 9 - 1 = 6, "Office".
        current->Name = Trim(line.substr(prefix.size(), line.size() - prefix.size() - 1));
        current->Source = TPrinterSource::psFile;
        // Stands when the section has no Resolution line.
        current->XResolution = current->YResolution = 300;
        continue;
      }
      size_t eq = line.find('=');
      if (!current || eq == std::string::npos) continue;
      Apply(*current, Trim(line.substr(0, eq)), Trim(line.substr(eq + 1)));
    }
    // Done after the whole file is read, because a section may give its papers, bins and abilities
    // in any order.
    for (TPrinterDescription& p : printers) SetDefaults(p);
    return printers;
  }

  bool IsDefault(const std::string& name) const {
    return std::find(FDefaults.begin(), FDefaults.end(), name) != FDefaults.end();
  }

private:
  // FLine is still the line being parsed, so the message points at the faulty entry.
  [[noreturn]] void Fail(const std::string& what) const {
    throw EPrinterError("Printers file " + FFile.string() + ", line " + std::to_string(FLine) +
                        ": " + what);
  }

  int Number(const std::string& text) const {
    if (text.empty()) return 0;
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    // The end test rejects trailing text such as "300dpi". A value too large for strtol comes back
    // as the limit of long and fails the range test, so the cast to int cannot overflow.
    if (*end != '\0' || v < 0 || v > 100000) Fail("\"" + text + "\" is not a number");
    return static_cast<int>(v);
  }

  void Apply(TPrinterDescription& p, const std::string& key, const std::string& value) {
    if (key == "Resolution") {
      // "600x300" sets the two directions apart, while "600" alone serves for both.
      size_t x = value.find('x');
      p.XResolution = Number(value.substr(0, x));
      p.YResolution = x == std::string::npos ? p.XResolution : Number(value.substr(x + 1));
      // An empty value reads as 0 and is refused here; TPrintJob divides by the resolution when it
      // sizes a page.
      if (p.XResolution <= 0 || p.YResolution <= 0) Fail("bad resolution");
    } else if (key == "Paper") {
      std::vector<std::string> f = SplitFields(value);
      TPrinterPaper paper;
      paper.Code = Number(f[0]);
      if (f.size() > 1) paper.Name = f[1];
      if (f.size() > 2) paper.Width = Number(f[2]);
      if (f.size() > 3) paper.Height = Number(f[3]);
      p.Papers.push_back(paper);
    } else if (key == "Bin") {
      std::vector<std::string> f = SplitFields(value);
      p.Bins.push_back({f.size() > 1 ? f[1] : "", Number(f[0]), ""});
    } else if (key == "Folder") {
      p.Folder = value;
    } else if (key == "Location") {
      p.Location = value;
    } else if (key == "Copies") {
      // A count of 0 or an empty value is raised to 1.
      p.MaxCopies = std::max(1, Number(value));
    } else if (key == "Collate") {
      p.CanCollate = value == "1";
    } else if (key == "Duplex") {
      p.CanDuplex = value == "1";
    } else if (key == "Default") {
      if (value == "1") FDefaults.push_back(p.Name);
    } else {
      // The exception leaves Read, so one misspelt key under a printer fails the whole file,
      // whereas lines without "=" are passed over.
      Fail("unknown key \"" + key + "\"");
    }
  }

  // Fields tells Validate which defaults it may hand out, so a flag is set only for what the
  // printer has. Orientation and copies keep the initial values of the record, portrait and 1.
  static void SetDefaults(TPrinterDescription& p) {
    TPrintJobSettings& d = p.Defaults;
    d.Fields = TPrintJobSettings::jfOrientation | TPrintJobSettings::jfCopies |
               TPrintJobSettings::jfResolution;
    d.XResolution = p.XResolution;
    d.YResolution = p.YResolution;
    for (const TPrinterPaper& paper : p.Papers) {
      // The first paper with both sides given becomes the default. If there is none, the size
      // stays 0 and TPrintJob falls back to A4.
      if (paper.Width <= 0 || paper.Height <= 0) continue;
      d.PaperCode = paper.Code;
      d.PaperWidth = paper.Width;
      d.PaperLength = paper.Height;
      d.Fields |= TPrintJobSettings::jfPaperCode | TPrintJobSettings::jfPaperSize;
      break;
    }
    if (!p.Bins.empty()) {
      d.Bin = p.Bins.front().Number;
      d.Fields |= TPrintJobSettings::jfBin;
    }
    if (p.CanCollate) d.Fields |= TPrintJobSettings::jfCollate;
    if (p.CanDuplex) d.Fields |= TPrintJobSettings::jfDuplex;
  }

  std::filesystem::path FFile;
  int FLine = 0;
  std::vector<std::string> FDefaults;
};

TPrinterDescription ScreenPrinter() {
  TPrinterDescription p;
  p.Name = kScreenPrinterName;
  p.Source = TPrinterSource::psScreen;
  p.XResolution = p.YResolution = ScreenPixelsPerInch;
  // Only the resolution is on offer, so Validate fills in no paper, bin or copies for the screen.
  p.Defaults.Fields = TPrintJobSettings::jfResolution;
  p.Defaults.XResolution = p.XResolution;
  p.Defaults.YResolution = p.YResolution;
  return p;
}

}  // namespace

// With duplicate codes the first entry wins. The pointer leads into Papers and holds only as long
// as this description lives and its list is unchanged.
const TPrinterPaper* TPrinterDescription::PaperOfCode(int code) const {
  for (const TPrinterPaper& p : Papers)
    if (p.Code == code) return &p;
  return nullptr;
}

const TPrinterBin* TPrinterDescription::BinOfNumber(int number) const {
  for (const TPrinterBin& b : Bins)
    if (b.Number == number) return &b;
  return nullptr;
}

void TPrinterCatalog::SetPrintersFile(const std::filesystem::path& file) {
  std::lock_guard guard(Settings().Lock);
  Settings().PrintersFile = file;
}

std::filesystem::path TPrinterCatalog::PrintersFile() {
  {
    // The inner block ends the lock before the fallbacks run. The path is returned as a copy, so a
    // later SetPrintersFile does not affect the caller.
    std::lock_guard guard(Settings().Lock);
    if (Settings().PrintersFile) return *Settings().PrintersFile;
  }
  if (const char* env = std::getenv("ORVANE_PRINTERS")) return env;
  return TApplication::ExeFolder() / "printers.ini";
}

void TPrinterCatalog::SetCupsEnabled(bool enabled) {
  std::lock_guard guard(Settings().Lock);
  Settings().CupsEnabled = enabled;
}

bool TPrinterCatalog::CupsEnabled() {
  std::lock_guard guard(Settings().Lock);
  return Settings().CupsEnabled;
}

std::vector<TPrinterListing> TPrinterCatalog::Printers() {
  std::string defaultPrinter;
  return Printers(defaultPrinter);
}

std::vector<TPrinterListing> TPrinterCatalog::Printers(std::string& defaultPrinter) {
  defaultPrinter.clear();
  TPrintersFileReader reader(PrintersFile());
  std::vector<TPrinterListing> list;
  for (const TPrinterDescription& p : reader.Read()) {
    list.push_back({p.Name, p.Local});
    // When several sections are marked as default, the first in the file is taken.
    if (defaultPrinter.empty() && reader.IsDefault(p.Name)) defaultPrinter = p.Name;
  }
  if (!CupsEnabled()) return list;
  std::string cupsDefault;
  for (TPrinterListing& dest : CupsPrinters::List(cupsDefault)) {
    // A CUPS destination with the name of a file printer is left out, since Describe would find
    // the file's printer under that name anyway.
    bool taken = std::any_of(list.begin(), list.end(),
                             [&](const TPrinterListing& l) { return l.Name == dest.Name; });
    if (!taken) list.push_back(std::move(dest));
  }
  if (defaultPrinter.empty()) defaultPrinter = cupsDefault;
  return list;
}

std::string TPrinterCatalog::DefaultPrinter() {
  TPrintersFileReader reader(PrintersFile());
  for (const TPrinterDescription& p : reader.Read())
    if (reader.IsDefault(p.Name)) return p.Name;
  std::string cupsDefault;
  // Only the default name is wanted here and the list is dropped. CUPS is not asked at all when
  // the file marks a default.
  if (CupsEnabled()) CupsPrinters::List(cupsDefault);
  return cupsDefault;
}

std::optional<TPrinterDescription> TPrinterCatalog::Describe(const std::string& name) {
  // Tested first, so a file or CUPS printer of the same name cannot be reached through Describe.
  if (name == kScreenPrinterName) return ScreenPrinter();
  for (TPrinterDescription& p : TPrintersFileReader(PrintersFile()).Read())
    if (p.Name == name) return std::move(p);
  if (!CupsEnabled()) return std::nullopt;
  return CupsPrinters::Describe(name);
}

// Fills the gaps in the settings from the printer's defaults, then forces the rest into what the
// printer can do. The settings come by value, so the caller's record is untouched. TPrintJob
// passes all its settings through here.
TPrintJobSettings TPrinterCatalog::Validate(const TPrinterDescription& printer,
                                            TPrintJobSettings s) {
  const TPrintJobSettings& d = printer.Defaults;
  // Copies one member, named by a member pointer, when the caller left it out and the printer has
  // a default. The flag is set with it, so the result carries the value.
  auto take = [&](uint32_t field, auto member) {
    if (!s.Has(field) && d.Has(field)) {
      s.*member = d.*member;
      s.Fields |= field;
    }
  };
  take(TPrintJobSettings::jfOrientation, &TPrintJobSettings::Orientation);
  take(TPrintJobSettings::jfCopies, &TPrintJobSettings::Copies);
  take(TPrintJobSettings::jfCollate, &TPrintJobSettings::Collate);
  take(TPrintJobSettings::jfDuplex, &TPrintJobSettings::Duplex);
  take(TPrintJobSettings::jfBin, &TPrintJobSettings::Bin);

  // A paper is the code's when the printer knows the code; a custom paper keeps its size.
  const TPrinterPaper* paper = s.Has(TPrintJobSettings::jfPaperCode) && s.PaperCode != DMPAPER_USER
                                   ? printer.PaperOfCode(s.PaperCode)
                                   : nullptr;
  // A known code with a listed size overrides any size the caller sent along, so code and size
  // cannot disagree.
  if (paper && paper->Width > 0 && paper->Height > 0) {
    s.PaperWidth = paper->Width;
    s.PaperLength = paper->Height;
    s.Fields |= TPrintJobSettings::jfPaperSize;
  } else if (!(s.Has(TPrintJobSettings::jfPaperSize) && s.PaperWidth > 0 && s.PaperLength > 0)) {
    s.PaperCode = d.PaperCode;
    s.PaperWidth = d.PaperWidth;
    s.PaperLength = d.PaperLength;
    s.Fields = (s.Fields & ~(TPrintJobSettings::jfPaperCode | TPrintJobSettings::jfPaperSize)) |
               (d.Fields & (TPrintJobSettings::jfPaperCode | TPrintJobSettings::jfPaperSize));
  } else if (!paper) {
    s.PaperCode = DMPAPER_USER;
    s.Fields |= TPrintJobSettings::jfPaperCode;
  }
  // An unknown bin becomes the printer's default bin, or 0 when the printer has none.
  if (s.Has(TPrintJobSettings::jfBin) && !printer.BinOfNumber(s.Bin)) s.Bin = d.Bin;
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
  // not allow. Five copies with a limit of 3 become 3.
  s.Copies = std::clamp(s.Copies, 1, std::max(1, printer.MaxCopies));
  // Only the values are reset here and on the next line; the flags in Fields stay as they were.
  if (!printer.CanCollate) s.Collate = false;
  if (!printer.CanDuplex) s.Duplex = TPrintDuplex::pdSimplex;
  // The resolution is not negotiable: whatever the caller asked for is replaced by the printer's
  // own.
  s.XResolution = printer.XResolution;
  s.YResolution = printer.YResolution;
  s.Fields |= TPrintJobSettings::jfResolution;
  return s;
}
