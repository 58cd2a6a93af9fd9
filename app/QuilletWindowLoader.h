#pragma once

class TFormQuillet;

// Opens the main form's window (RunQuilletWindow) from the window module beside
// the program, so that Qt and the window code are loaded only when a window
// opens. Returns the window's exit code; 1 when the module cannot be loaded.
int OpenQuilletWindow(TFormQuillet& form);
