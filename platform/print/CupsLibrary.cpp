#include "platform/print/CupsLibrary.h"

#include <dlfcn.h>

#include <memory>
#include <mutex>
#include <string>

#include "platform/print/PrinterCatalog.h"

namespace {

constexpr const char* kLibrary = "libcups.so.2";

template <class F>
void Bind(void* handle, F& entry, const char* name) {
  entry = reinterpret_cast<F>(dlsym(handle, name));
  if (!entry) throw EPrinterError(std::string("The printing system's library has no ") + name + ".");
}

}  // namespace

#define CUPS_BIND(name) Bind(handle, name, #name)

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
  // Never unloaded: the library keeps its connections and settings until the process ends.
  void* handle = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
  if (!handle)
    throw EPrinterError(std::string("The printing system's library could not be loaded: ") + dlerror());
  library.reset(new TCupsLibrary(handle));
  return *library;
}
