/*
 * Answers questions about paper codes from two constant tables, one of sizes and one of names,
 * each searched from the top. The tables are independent: codes 118 and 256 have a name but no
 * size. Sizes stay in the unit of their row until PaperCodeSizeTenthMM converts them, and
 * PaperCodeForSize reuses that conversion to get from a measured size back to a code. Nothing here
 * changes at run time, so calls may come in any order.
 */
#include "platform/print/PaperCodes.h"

#include <cmath>
#include <cstdlib>

namespace {

// Width and height stand as listed, not sorted by length, so some rows are wider than tall, such
// as 4 (17 x 11 in) and 35 (176 x 125 mm).
struct TPaperCode {
  int Code;
  double Width;
  double Height;
  bool Inches;
};

// These fill the Inches column of kSizes; the wrong one would make its row 25.4 times too large or
// too small.
constexpr bool IN = true;
constexpr bool MM = false;

// Sizes as the Windows SDK lists them for DMPAPER_LETTER (1) to
// DMPAPER_A3_EXTRA_TRANSVERSE (68); 48 and 49 are reserved.
constexpr TPaperCode kSizes[] = {
    {1, 8.5, 11, IN},        {2, 8.5, 11, IN},        {3, 11, 17, IN},
    {4, 17, 11, IN},         {5, 8.5, 14, IN},        {6, 5.5, 8.5, IN},
    {7, 7.25, 10.5, IN},     {8, 297, 420, MM},       {9, 210, 297, MM},
    {10, 210, 297, MM},      {11, 148, 210, MM},      {12, 250, 354, MM},
    {13, 182, 257, MM},      {14, 8.5, 13, IN},       {15, 215, 275, MM},
    {16, 10, 14, IN},        {17, 11, 17, IN},        {18, 8.5, 11, IN},
    {19, 3.875, 8.875, IN},  {20, 4.125, 9.5, IN},    {21, 4.5, 10.375, IN},
    {22, 4.75, 11, IN},      {23, 5, 11.5, IN},       {24, 17, 22, IN},
    {25, 22, 34, IN},        {26, 34, 44, IN},        {27, 110, 220, MM},
    {28, 162, 229, MM},      {29, 324, 458, MM},      {30, 229, 324, MM},
    {31, 114, 162, MM},      {32, 114, 229, MM},      {33, 250, 353, MM},
    {34, 176, 250, MM},      {35, 176, 125, MM},      {36, 110, 230, MM},
    {37, 3.875, 7.5, IN},    {38, 3.625, 6.5, IN},    {39, 14.875, 11, IN},
    {40, 8.5, 12, IN},       {41, 8.5, 13, IN},       {42, 250, 353, MM},
    {43, 100, 148, MM},      {44, 9, 11, IN},         {45, 10, 11, IN},
    {46, 15, 11, IN},        {47, 220, 220, MM},      {50, 9.5, 12, IN},
    {51, 9.5, 15, IN},       {52, 11.69, 18, IN},     {53, 9.27, 12.69, IN},
    {54, 8.5, 11, IN},       {55, 210, 297, MM},      {56, 9.5, 12, IN},
    {57, 227, 356, MM},      {58, 305, 487, MM},      {59, 8.5, 12.69, IN},
    {60, 210, 330, MM},      {61, 148, 210, MM},      {62, 182, 257, MM},
    {63, 322, 445, MM},      {64, 174, 235, MM},      {65, 201, 276, MM},
    {66, 420, 594, MM},      {67, 297, 420, MM},      {68, 322, 445, MM},
};

struct TPaperCodeName {
  int Code;
  const char* Name;
};

// The names as users have always seen them, odd spellings included.
constexpr TPaperCodeName kNames[] = {
    {1, "Letter 8 1/2 x 11 in"},
    {2, "Letter 8 1/2 x 11 in"},
    {3, "Tabloid 11 x 17 in"},
    {4, "Ledger 17 x 11 in"},
    {5, "Legal 8 1/2 x 14 in"},
    {6, "Statement 5 1/2 x 8 12 in"},
    {7, "Executive 7 14 x 10 1/2 in"},
    {8, "A3 297 x 420 mm"},
    {9, "A4 210 x 297 mm"},
    {10, "A4 Small 210 x 297 mm"},
    {11, "A5 148 x 210 mm"},
    {12, "B4 (JIS) 250 x 354"},
    {13, "B5 (JIS) 182 x 257 mm"},
    {14, "Folio 8 1/2 x 13 in"},
    {15, "Quarto 215 x 275 mm"},
    {16, "10 x 14 in"},
    {17, "11 x 17 in"},
    {18, "Note 8 1/2 x 11 in"},
    {19, "Envelope #9 3 7/8 x 8 7/8"},
    {20, "Envelope #10 4 18 x 9 1/2"},
    {21, "Envelope #11 4 12 x 10 3/8"},
    {22, "Envelope #12 4 276 x 11"},
    {23, "Envelope #14 5 x 11 1/2"},
    {24, "C size sheet"},
    {25, "D size sheet"},
    {26, "E size sheet"},
    {27, "Envelope DL 110 x 220mm"},
    {28, "Envelope C5 162 x 229 mm"},
    {29, " Envelope C3  324 x 458 mm"},
    {30, "Envelope C4  229 x 324 mm"},
    {31, "Envelope C6  114 x 162 mm"},
    {32, "Envelope C65 114 x 229 mm"},
    {33, "Envelope B4  250 x 353 mm"},
    {34, "Envelope B5  176 x 250 mm"},
    {35, "Envelope B6  176 x 125 mm"},
    {36, "Envelope 110 x 230 mm"},
    {37, "Envelope Monarch 3.875 x 7.5 in"},
    {38, "6 34 Envelope 3 5/8 x 6 1/2 in"},
    {39, "US Std Fanfold 14 7/8 x 11 in"},
    {40, "German Std Fanfold 8 1/2 x 12 in"},
    {41, "German Legal Fanfold 8 1/2 x 13 in"},
    {42, "B4 (ISO) 250 x 353 mm"},
    {43, "Japanese Postcard 100 x 148 mm"},
    {44, "9 x 11 in"},
    {45, "10 x 11 in"},
    {46, "15 x 11 in"},
    {47, "Envelope Invite 220 x 220 mm"},
    {50, "Letter Extra 9 \\275 x 12 in"},
    {51, "Legal Extra 9 \\275 x 15 in"},
    {52, "Tabloid Extra 11.69 x 18 in"},
    {53, "A4 Extra 9.27 x 12.69 in"},
    {54, "Letter Transverse 8 \\275 x 11 in"},
    {55, "A4 Transverse 210 x 297 mm"},
    {56, "Letter Extra Transverse 9\\275 x 12 in"},
    {57, "SuperASuperAA4 227 x 356 mm"},
    {58, "SuperBSuperBA3 305 x 487 mm"},
    {59, "Letter Plus 8.5 x 12.69 in"},
    {60, "A4 Plus 210 x 330 mm"},
    {61, "A5 Transverse 148 x 210 mm"},
    {62, "B5 (JIS) Transverse 182 x 257 mm"},
    {63, "A3 Extra 322 x 445 mm"},
    {64, "A5 Extra 174 x 235 mm"},
    {65, "B5 (ISO) Extra 201 x 276 mm"},
    {66, "A2 420 x 594 mm"},
    {67, "A3 Transverse 297 x 420 mm"},
    {68, "A3 Extra Transverse 322 x 445 mm"},
    {118, "DMPAPER_A3_EXTRA_TRANSVERSE"},
    {256, "Custom"},
};

}  // namespace

TPaperCodeSize PaperCodeSize(int code) {
  for (const TPaperCode& p : kSizes)
    if (p.Code == code) return {p.Width, p.Height, p.Inches};
  // A code without a row gives 0 by 0 and no error, so callers have to test the size.
  return {};
}

std::string PaperCodeName(int code) {
  for (const TPaperCodeName& n : kNames)
    if (n.Code == code) return n.Name;
  return "Unknown";
}

void PaperCodeSizeTenthMM(int code, int& width, int& height) {
  TPaperCodeSize s = PaperCodeSize(code);
  // An inch is 254 tenths of a millimetre. Letter becomes 8.5 * 254 = 2159 by 11 * 254 = 2794, and
  // A4 becomes 210 * 10 = 2100 by 2970.
  double factor = s.Inches ? 254.0 : 10.0;
  // Inch sizes need not come out whole: code 19 is 3.875 * 254 = 984.25 wide and is stored as 984.
  width = static_cast<int>(std::lround(s.Width * factor));
  height = static_cast<int>(std::lround(s.Height * factor));
}

int PaperCodeForSize(int width, int height) {
  // Several codes share a size, so the order of kSizes decides: 2100 by 2970 gives 9, although 10
  // and 55 match too. Moving rows would change the codes that callers get.
  for (const TPaperCode& p : kSizes) {
    int w, h;
    PaperCodeSizeTenthMM(p.Code, w, h);
    // The limit is inclusive. 2500 by 3530 therefore gives 12, whose height of 3540 is exactly 10
    // away, before the exact match at 33 is reached. The sides are not swapped, so 2970 by 2100
    // does not find A4.
    if (std::abs(w - width) <= 10 && std::abs(h - height) <= 10) return p.Code;
  }
  // No row has code 0, so this result cannot be mistaken for a paper.
  return 0;
}
