#pragma once

class TFormQuillet;

// Shows the main form's window and runs the message loop until it closes; the
// export starts at once when the command line asked for one. Returns the exit
// code; without a display the window cannot open and the code is 1.
int RunQuilletWindow(TFormQuillet& form);
