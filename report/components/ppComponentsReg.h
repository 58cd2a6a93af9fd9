#pragma once

// Registers every printable with the designer's palette and with streams.
void ppRegisterComponents();
