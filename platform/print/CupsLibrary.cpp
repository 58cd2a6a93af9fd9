/*
 * Loads the CUPS client library on demand and fills a table of pointers to its functions. The
 * first Get opens the library and binds each symbol; later calls return the same table, and a
 * mutex keeps two threads from loading it at once.
 */
#include "platform/print/CupsLibrary.h"

#include <memory>
#include <mutex>
#include <string>

#include "platform/core/SharedLibrary.h"
#include "platform/print/PrinterCatalog.h"

namespace {

constexpr const char* kLibrary = "libcups.so.2";
constexpr const char* kWhat = "The printing system's library";

}  // namespace

// The name serves both as the member and as the symbol looked up, so a member must be spelled
// exactly like the library's function.
#define CUPS_BIND(name) BindSharedSymbol<EPrinterError>(handle, name, #name, kWhat)

TCupsLibrary::TCupsLibrary(void* handle) {
  CUPS_BIND(cupsAddIntegerOption);
  CUPS_BIND(cupsAddOption);
  CUPS_BIND(cupsCheckDestSupported);
  CUPS_BIND(cupsCopyDestInfo);
  CUPS_BIND(cupsFindDestDefault);
  CUPS_BIND(cupsFindDestSupported);
  CUPS_BIND(cupsFreeDestInfo);
  CUPS_BIND(cupsFreeDests);
  CUPS_BIND(cupsFreeOptions);
  CUPS_BIND(cupsGetDest);
  CUPS_BIND(cupsGetDestMediaByIndex);
  CUPS_BIND(cupsGetDestMediaCount);
  CUPS_BIND(cupsGetDestMediaDefault);
  CUPS_BIND(cupsGetDests2);
  CUPS_BIND(cupsGetOption);
  CUPS_BIND(cupsLastErrorString);
  CUPS_BIND(cupsLocalizeDestMedia);
  CUPS_BIND(cupsLocalizeDestValue);
  CUPS_BIND(cupsPrintFile2);
  CUPS_BIND(cupsSetServer);
  CUPS_BIND(ippGetCount);
  CUPS_BIND(ippGetRange);
  CUPS_BIND(ippGetResolution);
  CUPS_BIND(ippGetString);
  CUPS_BIND(ippGetValueTag);
}

#undef CUPS_BIND

const TCupsLibrary& TCupsLibrary::Get() {
  static std::mutex lock;
  static std::unique_ptr<TCupsLibrary> library;
  std::lock_guard guard(lock);
  if (library) return *library;
  // The pointer is set only after binding succeeds, so after an exception the next call tries
  // again.
  library.reset(new TCupsLibrary(OpenSharedLibrary<EPrinterError>(kLibrary, kWhat)));
  return *library;
}
