#pragma once
#include <string>

// The Windows paper codes (DMPAPER_*): their sizes and names. Report templates
// and printer setups store these codes, so every printer source maps its papers
// onto them. Sizes of printer papers are portrait tenths of a millimetre.

constexpr int DMPAPER_LETTER = 1;
constexpr int DMPAPER_A4 = 9;
constexpr int DMPAPER_USER = 256;  // the custom paper, named "Custom"

// A paper code's size as Windows lists it: width first, in inches or millimetres.
struct TPaperCodeSize {
  double Width = 0;
  double Height = 0;
  bool Inches = false;
};

// The listed size of a code from 1 to 68; 0 by 0 for the reserved codes 48 and 49,
// for 256 and for every other code.
TPaperCodeSize PaperCodeSize(int code);

// The name of a code ("Unknown" for codes without one).
std::string PaperCodeName(int code);

// The listed size in tenths of a millimetre (rounded), 0 by 0 when none is listed.
void PaperCodeSizeTenthMM(int code, int& width, int& height);

// The lowest code whose listed size is within 1 mm of the portrait size (tenths
// of a millimetre) on both sides; 0 when none is.
int PaperCodeForSize(int width, int height);
