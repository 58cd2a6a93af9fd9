#pragma once

// Registers every library of the runtime, bottom to top; a program calls it once at its start.
void ppRegisterAll();
