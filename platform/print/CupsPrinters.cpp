/*
 * Lists the CUPS printers, describes one of them and sends it PDF files. List and Describe take a
 * fresh set of destinations from the server. Describe then asks for the printer's details and
 * turns them into papers, bins, resolution and job features, using Windows-style numbers for
 * papers and bins. Submit goes the other way: it looks those numbers up in the description and
 * passes the CUPS names stored with them as job options.
 */
#include "platform/print/CupsPrinters.h"

#include <cstring>
#include <memory>

#include "platform/print/CupsLibrary.h"
#include "platform/print/PaperCodes.h"

namespace {

// Bins carry Windows bin numbers (DMBIN_*) so that stored setups keep meaning;
// sources without one are numbered from 257 on, as drivers number their own.
int BinNumberOfSource(const std::string& source, int index) {
  struct TKnown {
    const char* Source;
    int Number;
  };
  // Names are compared exactly, and several can mean the same slot: "top", "tray-1" and "main" all
  // give 1.
  static constexpr TKnown known[] = {
      {"top", 1},      {"tray-1", 1},   {"main", 1},           {"bottom", 2},
      {"tray-2", 2},   {"middle", 3},   {"tray-3", 3},         {"manual", 4},
      {"envelope", 5}, {"auto", 7},     {"large-capacity", 11}, {"by-pass-tray", 4},
  };
  for (const TKnown& k : known)
    if (source == k.Source) return k.Number;
  // The index is the place in the printer's own list, so an unlisted source at index 3 becomes
  // 260.
  return 257 + index;
}

// Owns the destination list for one call. Pointers to its destinations are valid only while this
// object lives, and it cannot be copied because the list would be freed twice.
struct TDests {
  const TCupsLibrary& cups = TCupsLibrary::Get();
  cups_dest_t* Items = nullptr;
  int Count = 0;
  TDests() {
    // The server may have changed since the last call (CUPS_SERVER, tests).
    cups.cupsSetServer(nullptr);
    Count = cups.cupsGetDests2(CUPS_HTTP_DEFAULT, &Items);
  }
  ~TDests() { cups.cupsFreeDests(Count, Items); }
  TDests(const TDests&) = delete;
  TDests& operator=(const TDests&) = delete;
};

// Owns the details of one printer. Info is null when CUPS cannot supply them, so it has to be
// checked before use.
struct TDestInfo {
  const TCupsLibrary& cups = TCupsLibrary::Get();
  cups_dinfo_t* Info;
  explicit TDestInfo(cups_dest_t* dest) : Info(cups.cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {}
  ~TDestInfo() { cups.cupsFreeDestInfo(Info); }
  TDestInfo(const TDestInfo&) = delete;
  TDestInfo& operator=(const TDestInfo&) = delete;
};

bool Supports(cups_dest_t* dest, cups_dinfo_t* info, const char* option, const char* value) {
  const TCupsLibrary& cups = TCupsLibrary::Get();
  return cups.cupsCheckDestSupported(CUPS_HTTP_DEFAULT, dest, info, option, value) != 0;
}

// Rounds to the nearest tenth of a millimetre, halves upward: 29704 gives 2970 and 29705 gives
// 2971.
int TenthMM(int hundredthsMM) { return (hundredthsMM + 5) / 10; }

// Fills the paper list with one portrait entry per size, then looks for the printer's default
// among them.
void ReadPapers(cups_dest_t* dest, cups_dinfo_t* info, TPrinterDescription& p) {
  const TCupsLibrary& cups = TCupsLibrary::Get();
  const unsigned flags = CUPS_MEDIA_FLAGS_DEFAULT;
  int count = cups.cupsGetDestMediaCount(CUPS_HTTP_DEFAULT, dest, info, flags);
  int ownCode = DMPAPER_USER;
  for (int i = 0; i < count; ++i) {
    cups_size_t size;
    if (!cups.cupsGetDestMediaByIndex(CUPS_HTTP_DEFAULT, dest, info, i, flags, &size)) continue;
    TPrinterPaper paper;
    paper.Media = size.media;
    paper.Width = TenthMM(size.width);
    paper.Height = TenthMM(size.length);
    // Papers are kept with the short side as width, so a landscape entry matches its portrait
    // twin.
    if (paper.Width > paper.Height) std::swap(paper.Width, paper.Height);
    const char* label = cups.cupsLocalizeDestMedia(CUPS_HTTP_DEFAULT, dest, info, flags, &size);
    paper.Name = label && *label ? label : size.media;
    // The code is looked up from the rounded size, and the size is then corrected from the code.
    // The duplicate check below compares the corrected sizes.
    paper.Code = PaperCodeForSize(paper.Width, paper.Height);
    // Point-sized media (A4 as 595 x 842 pt) take the paper code's exact size.
    if (paper.Code) PaperCodeSizeTenthMM(paper.Code, paper.Width, paper.Height);
    // Margins or borderless variants share a size: keep the first of each.
    bool seen = false;
    for (const TPrinterPaper& q : p.Papers)
      seen = seen || (q.Width == paper.Width && q.Height == paper.Height);
    if (seen) continue;
    // Sizes without a Windows code, or whose code an earlier paper already has, are numbered from
    // DMPAPER_USER + 1 in listing order.
    if (paper.Code == 0 || p.PaperOfCode(paper.Code)) paper.Code = ++ownCode;
    p.Papers.push_back(std::move(paper));
  }
  cups_size_t def;
  // The default is matched by media name. If no listed paper has that name, the paper fields stay
  // unmarked in Fields.
  if (cups.cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, dest, info, flags, &def)) {
    for (const TPrinterPaper& paper : p.Papers)
      if (paper.Media == def.media) {
        p.Defaults.PaperCode = paper.Code;
        p.Defaults.PaperWidth = paper.Width;
        p.Defaults.PaperLength = paper.Height;
        p.Defaults.Fields |= TPrintJobSettings::jfPaperCode | TPrintJobSettings::jfPaperSize;
        break;
      }
  }
}

// Each bin keeps its CUPS keyword beside the label and number, because Submit has to send the
// keyword back. A printer that reports no sources gets no bins.
void ReadBins(cups_dest_t* dest, cups_dinfo_t* info, TPrinterDescription& p) {
  const TCupsLibrary& cups = TCupsLibrary::Get();
  ipp_attribute_t* sources = cups.cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest, info, "media-source");
  for (int i = 0; sources && i < cups.ippGetCount(sources); ++i) {
    const char* source = cups.ippGetString(sources, i, nullptr);
    if (!source) continue;
    const char* label =
        cups.cupsLocalizeDestValue(CUPS_HTTP_DEFAULT, dest, info, "media-source", source);
    p.Bins.push_back({label && *label ? label : source, BinNumberOfSource(source, i), source});
  }
  ipp_attribute_t* def = cups.cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "media-source");
  const char* source = def ? cups.ippGetString(def, 0, nullptr) : nullptr;
  for (const TPrinterBin& bin : p.Bins)
    if (source && bin.Source == source) {
      p.Defaults.Bin = bin.Number;
      p.Defaults.Fields |= TPrintJobSettings::jfBin;
    }
}

void ReadResolution(cups_dest_t* dest, cups_dinfo_t* info, TPrinterDescription& p) {
  const TCupsLibrary& cups = TCupsLibrary::Get();
  // Stands unless the printer reports a usable resolution. Its default is asked for first, then
  // the first of its supported values.
  p.XResolution = p.YResolution = 300;
  ipp_attribute_t* res = cups.cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "printer-resolution");
  if (!res) res = cups.cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest, info, "printer-resolution");
  if (!res || cups.ippGetValueTag(res) != IPP_TAG_RESOLUTION) return;
  ipp_res_t units;
  int y = 0;
  int x = cups.ippGetResolution(res, 0, &y, &units);
  if (units == IPP_RES_PER_CM) {
    // An inch is 2.54 cm, and integer division drops the rest: 118 dots per cm give 118 * 254 /
    // 100 = 299 per inch.
    x = x * 254 / 100;
    y = y * 254 / 100;
  }
  if (x > 0 && y > 0) {
    p.XResolution = x;
    p.YResolution = y;
  }
}

// Copies XResolution and YResolution into the defaults, so ReadResolution must have run before.
void ReadJobFeatures(cups_dest_t* dest, cups_dinfo_t* info, TPrinterDescription& p) {
  const TCupsLibrary& cups = TCupsLibrary::Get();
  ipp_attribute_t* copies = cups.cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest, info, "copies");
  if (copies && cups.ippGetValueTag(copies) == IPP_TAG_RANGE) {
    int upper = 1;
    cups.ippGetRange(copies, 0, &upper);
    // Guards against a reported upper limit below one copy. Without a range, MaxCopies keeps the
    // value it had.
    p.MaxCopies = std::max(1, upper);
  }
  p.CanCollate = Supports(dest, info, "multiple-document-handling",
                          "separate-documents-collated-copies");
  p.CanDuplex = Supports(dest, info, "sides", "two-sided-long-edge");

  TPrintJobSettings& d = p.Defaults;
  d.Fields |= TPrintJobSettings::jfOrientation | TPrintJobSettings::jfCopies |
              TPrintJobSettings::jfResolution;
  d.XResolution = p.XResolution;
  d.YResolution = p.YResolution;
  if (p.CanCollate) {
    d.Fields |= TPrintJobSettings::jfCollate;
    d.Collate = true;
  }
  if (p.CanDuplex) {
    d.Fields |= TPrintJobSettings::jfDuplex;
    // Taken from the options stored for this destination. Long-edge binding maps to vertical
    // duplex and short-edge to horizontal; other values leave Duplex unchanged.
    const char* sides = cups.cupsGetOption("sides", dest->num_options, dest->options);
    if (sides && std::strcmp(sides, "two-sided-long-edge") == 0) d.Duplex = TPrintDuplex::pdVertical;
    if (sides && std::strcmp(sides, "two-sided-short-edge") == 0)
      d.Duplex = TPrintDuplex::pdHorizontal;
  }
}

}  // namespace

// The default name is cleared first, so it comes back empty when no listed printer is the default.
std::vector<TPrinterListing> CupsPrinters::List(std::string& defaultName) {
  const TCupsLibrary& cups = TCupsLibrary::Get();
  TDests dests;
  std::vector<TPrinterListing> list;
  defaultName.clear();
  for (int i = 0; i < dests.Count; ++i) {
    const cups_dest_t& d = dests.Items[i];
    // An instance is a named set of options for a queue, not another printer, so only the plain
    // entry is listed.
    if (d.instance) continue;
    const char* type = cups.cupsGetOption("printer-type", d.num_options, d.options);
    // The printer type arrives as a decimal string of flag bits; a printer without it counts as
    // local.
    bool remote = type && (std::strtoul(type, nullptr, 10) & CUPS_PRINTER_REMOTE);
    list.push_back({d.name, !remote});
    if (d.is_default) defaultName = d.name;
  }
  return list;
}

std::optional<TPrinterDescription> CupsPrinters::Describe(const std::string& name) {
  const TCupsLibrary& cups = TCupsLibrary::Get();
  TDests dests;
  // The result points into the list held by dests, which is declared earlier and so outlives both
  // this pointer and the TDestInfo below.
  cups_dest_t* dest = cups.cupsGetDest(name.c_str(), nullptr, dests.Count, dests.Items);
  if (!dest) return std::nullopt;
  TPrinterDescription p;
  p.Name = dest->name;
  p.Source = TPrinterSource::psCups;
  if (const char* loc = cups.cupsGetOption("printer-location", dest->num_options, dest->options))
    p.Location = loc;
  TDestInfo info(dest);
  if (info.Info) {
    ReadResolution(dest, info.Info, p);
    ReadPapers(dest, info.Info, p);
    ReadBins(dest, info.Info, p);
    ReadJobFeatures(dest, info.Info, p);
  } else {
    // Without details the printer is still described, with its name, location and an assumed 300
    // dpi but no papers or bins from CUPS.
    p.XResolution = p.YResolution = 300;
  }
  return p;
}

// Sends the PDF as one job and returns its number. Collating and duplex options are added only if
// the description says that the printer supports them.
int CupsPrinters::Submit(const TPrinterDescription& printer, const TPrintJobSettings& s,
                         const std::filesystem::path& pdf, const std::string& title) {
  const TCupsLibrary& cups = TCupsLibrary::Get();
  cups_option_t* options = nullptr;
  int n = 0;
  // Each call may move the option array and returns the new count, so both must be carried on to
  // the next call.
  n = cups.cupsAddIntegerOption("copies", std::max(1, s.Copies), n, &options);
  if (printer.CanCollate)
    n = cups.cupsAddOption("multiple-document-handling",
                      s.Collate ? "separate-documents-collated-copies"
                                : "separate-documents-uncollated-copies",
                      n, &options);
  if (printer.CanDuplex)
    n = cups.cupsAddOption("sides",
                      s.Duplex == TPrintDuplex::pdVertical     ? "two-sided-long-edge"
                      : s.Duplex == TPrintDuplex::pdHorizontal ? "two-sided-short-edge"
                                                               : "one-sided",
                      n, &options);
  // A paper the printer lists is sent by its media name. Otherwise the width and length are used
  // if both are positive; failing that, no media option is sent.
  const TPrinterPaper* paper = printer.PaperOfCode(s.PaperCode);
  if (paper && !paper->Media.empty()) {
    n = cups.cupsAddOption("media", paper->Media.c_str(), n, &options);
  } else if (s.PaperWidth > 0 && s.PaperLength > 0) {
    // A size of its own, portrait: "Custom.100x150.5mm".
    auto mm = [](int tenths) {
      // Works in tenths and omits a zero decimal: 1505 gives "150.5" and 1000 gives "100".
      return std::to_string(tenths / 10) + (tenths % 10 ? "." + std::to_string(tenths % 10) : "");
    };
    std::string media = "Custom." + mm(s.PaperWidth) + "x" + mm(s.PaperLength) + "mm";
    n = cups.cupsAddOption("media", media.c_str(), n, &options);
  }
  const TPrinterBin* bin = printer.BinOfNumber(s.Bin);
  if (bin && !bin->Source.empty()) n = cups.cupsAddOption("media-source", bin->Source.c_str(), n, &options);
  cups.cupsSetServer(nullptr);
  int job = cups.cupsPrintFile2(CUPS_HTTP_DEFAULT, printer.Name.c_str(), pdf.c_str(), title.c_str(), n,
                           options);
  // Done before the result is checked, so a refused job does not leak the options.
  cups.cupsFreeOptions(n, options);
  if (job <= 0)
    throw EPrinterError("Printer " + printer.Name + " did not take the job: " +
                        cups.cupsLastErrorString());
  return job;
}
