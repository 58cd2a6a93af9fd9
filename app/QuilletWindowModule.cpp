// The entry of the window module that the program loads when a window opens.
#include "app/QuilletWindow.h"

extern "C" int faxbill_RunQuilletWindow(TFormQuillet& form) { return RunQuilletWindow(form); }
