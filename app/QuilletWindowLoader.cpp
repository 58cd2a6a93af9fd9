/*
 * Loads the window module from the program's folder at run time and calls its entry point, so the
 * program itself starts and exports without the module.
 */
#include "app/QuilletWindowLoader.h"

#include <dlfcn.h>

#include <cstdio>
#include <string>

#include "platform/core/Application.h"

int OpenQuilletWindow(TFormQuillet& form) {
  const std::string module = (Application::ExeFolder() / "faxbill_window.so").string();
  // Never unloaded: Qt keeps state until the process ends.
  void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  using TRunWindow = int (*)(TFormQuillet&);
  // The cast checks nothing: the module must export exactly this unmangled name with TRunWindow's
  // signature.
  auto run = handle ? reinterpret_cast<TRunWindow>(dlsym(handle, "faxbill_RunQuilletWindow")) : nullptr;
  if (!run) {
    std::fprintf(stderr, "faxbill: this build has no window (%s); give a MODE (0, 1 or -1) to export without one.\n",
                 dlerror());
    return 1;
  }
  return run(form);
}
