#pragma once
#include <cstdint>

#include "platform/core/TypInfo.h"

class TObject;
class TReader;
class TStrings;

// The unit in which a report shows its lengths; inside, lengths are integer
// thousandths of a millimetre.
PUBLISHED_ENUM(TppUnitType, utScreenPixels, utInches, utMillimeters, utPrinterPixels, utMMThousandths);

// Direction arguments; they matter only for printer pixels.
inline constexpr int ppHorizontal = 0;
inline constexpr int ppVertical = 1;

// The printer unit installs this: it answers the horizontal and vertical
// pixels per inch of aPrinter and True when aPrinter is one of its printers,
// False for any other object.
using TppPrinterResolutionFunc = bool (*)(const TObject* aPrinter, int& aPixelsPerInchX, int& aPixelsPerInchY);
void ppSetPrinterResolutionFunc(TppPrinterResolutionFunc aFunc);

// The screen's logical pixels per inch, the same on both axes (96 unless a
// display sets another).
int ppGetScreenPixelsPerInch();
void ppSetScreenPixelsPerInch(int aPixelsPerInch);

float ppFromMMThousandths(int32_t aValue, TppUnitType aUnits, int aDirection, const TObject* aPrinter);
int32_t ppToMMThousandths(TppUnitType aUnits, int aDirection, const TObject* aPrinter, float aValue);
float ppFromScreenPixels(int32_t aValue, TppUnitType aUnits, int aDirection, const TObject* aPrinter);
int32_t ppToScreenPixels(TppUnitType aUnits, int aDirection, const TObject* aPrinter, float aValue);
// Paper sizes as printer drivers give them, in tenths of a millimetre.
float ppTenthMMToUnits(int32_t aValue, TppUnitType aUnits, int aDirection, const TObject* aPrinter);
int32_t ppUnitsToTenthMM(TppUnitType aUnits, int aDirection, const TObject* aPrinter, float aValue);
// Lists of lengths kept as text lines of mm-thousandths (column positions,
// tab stops), converted in place. From: a line that is no integer counts as
// 0; the results are written with up to 7 significant digits and the
// process's decimal separator. To: a line that is no number counts as 0.
void ppListFromMMThousandths(TStrings& aList, TppUnitType aUnits, int aDirection, const TObject* aPrinter);
void ppListToMMThousandths(TStrings& aList, TppUnitType aUnits, int aDirection, const TObject* aPrinter);

// A length as a template stores it: an integer, or from templates of old
// versions a float, which is truncated toward zero.
int32_t ppReadIntegerOrFloat(TReader& aReader);
