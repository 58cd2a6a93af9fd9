#include "app/QuilletWindow.h"

#include <cstdio>

#include "app/FrmQuillet.h"

#ifndef HAVE_PLATFORM_UI
int RunQuilletWindow(TFormQuillet&) {
  std::fprintf(stderr, "faxbill: this build has no window; give a MODE (0, 1 or -1) to export without one.\n");
  return 1;
}
#endif
