#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/TypInfo.h"

PUBLISHED_ENUM(TppBarCodeType, bcUPC_A, bcUPC_E, bcEAN_13, bcEAN_8, bcInt2of5, bcCode128, bcCode39, bcPostnet, bcFIM,
               bcCodabar, bcMSI);
PUBLISHED_ENUM(TppBarCodeOrientation, orLeftToRight, orRightToLeft, orTopToBottom, orBottomToTop);

// The Code 128 control characters of barcode data.
namespace ppCode128 {
inline constexpr char FNC3 = char(201), FNC2 = char(202), Shift = char(203), CodeC = char(204), CodeB = char(205),
                      CodeA = char(206), FNC1 = char(207), StartA = char(208), StartB = char(209), StartC = char(210);
}  // namespace ppCode128

// What the encoders read of a barcode, and what they rewrite: Data (check
// digits appended, the Code 128 control string) and CodeOK with its Message
// when the data cannot be encoded.
struct TppBarCodeSymbol {
  TppBarCodeType BarCodeType = TppBarCodeType::bcUPC_A;
  float BarWidth = 0;  // the narrow element, in inches
  float WideBarRatio = 0;
  bool CalcCheckDigit = true;
  bool AutoEncode = false;
  std::string Data;
  std::string AddOnCode;
  bool CodeOK = true;
  std::string Message;
};

bool ppIsUPCEAN(TppBarCodeType aType);
// The module width in pixels at aResolution pixels per inch.
int32_t ppModuleWidth(float aBarWidth, int32_t aResolution);

// One character per pixel column at aResolution: '1' bar, '0' space; POSTNET
// '2' full and '1' short bar. Empty for empty data, for CodeOK False, and
// when the encoding fails (CodeOK then False with its Message).
std::string ppEncodeModules(TppBarCodeSymbol& aSymbol, int32_t aResolution);
// The 2- or 5-digit supplement of the UPC/EAN types; a code that is not
// digits makes the symbol bad data.
std::string ppEncodeAddOn(TppBarCodeSymbol& aSymbol, int32_t aResolution);
// The Code 128 control string that picks start code, set switches and shifts.
std::string ppAutoEncodeCode128(const std::string& aData);

// Mod-10 check digit with weights 3, 1, 3, ... from the right (UPC, EAN,
// Interleaved 2 of 5); non-digits count as 0.
char ppMod10CheckDigit(std::string_view aDigits);
// The 11-digit UPC-A message of six UPC-E digits.
std::string ppExpandUPCE(std::string_view aDigits);
char ppMSICheckDigit(std::string_view aDigits);
char ppPostnetCheckDigit(std::string_view aData);
