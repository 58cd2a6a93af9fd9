/*
 * Converts lengths between the integer thousandths of a millimetre that layouts use and screen
 * pixels, printer pixels, inches and millimetres, for single values and for lists of text.
 * Conversions that start or end in screen pixels pass through whole thousandths, so they round at
 * more than one step. Pixel results depend on two process-wide settings, the screen density and
 * the printer resolution function, which are atomic and are read anew at each conversion.
 */
#include "report/model/ppUnits.h"

#include "platform/core/Filer.h"
#include "platform/core/Format.h"
#include "platform/core/StringList.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/Graphics.h"

#include <atomic>
#include <climits>
#include <cmath>

namespace {

// Inches per millimetre as the stored layouts were made with: the single
// precision value nearest 0.03937, deliberately not 1/25.4.
constexpr long double MMToInches = 0.03937f;

std::atomic<TppPrinterResolutionFunc> PrinterResolution{nullptr};
std::atomic<int> ScreenPixels{ScreenPixelsPerInch};

// Halves go to the even neighbour (the default floating-point rounding mode).
long double Round(long double aValue) { return std::nearbyintl(aValue); }

// Printer pixels fall back to the screen density when there is no printer, no function is set or
// the function returns false. Any direction other than ppVertical takes the horizontal resolution.
long double PixelsPerInch(TppUnitType aUnits, int aDirection, const TObject* aPrinter) {
  if (aUnits == TppUnitType::utPrinterPixels && aPrinter) {
    int x = 0;
    int y = 0;
    TppPrinterResolutionFunc func = PrinterResolution.load();
    if (func && func(aPrinter, x, y)) return aDirection == ppVertical ? y : x;
  }
  return ScreenPixels.load();
}

// Values beyond the integer range stop at its ends instead of wrapping.
int32_t ToInt(long double aValue) {
  // The negated comparison also catches NaN, which fails every ordered comparison and becomes 0.
  if (!(aValue > INT32_MIN)) return aValue != aValue ? 0 : INT32_MIN;
  if (aValue > INT32_MAX) return INT32_MAX;
  return static_cast<int32_t>(aValue);
}

}  // namespace

void ppSetPrinterResolutionFunc(TppPrinterResolutionFunc aFunc) { PrinterResolution = aFunc; }

int ppGetScreenPixelsPerInch() { return ScreenPixels; }

void ppSetScreenPixelsPerInch(int aPixelsPerInch) { ScreenPixels = aPixelsPerInch; }

float ppFromMMThousandths(int32_t aValue, TppUnitType aUnits, int aDirection, const TObject* aPrinter) {
  long double mm = aValue / 1000.0L;
  switch (aUnits) {
    case TppUnitType::utScreenPixels:
    case TppUnitType::utPrinterPixels:
      return static_cast<float>(Round(mm * MMToInches * PixelsPerInch(aUnits, aDirection, aPrinter)));
    case TppUnitType::utInches:
      // Rounding to four decimals hides the inexact factor: 25400 gives 0.999998 before rounding
      // and 1 after it.
      return static_cast<float>(Round(mm * MMToInches * 10000) / 10000);
    case TppUnitType::utMillimeters:
      return static_cast<float>(mm);
    case TppUnitType::utMMThousandths:
      return static_cast<float>(aValue);
  }
  return 0;
}

int32_t ppToMMThousandths(TppUnitType aUnits, int aDirection, const TObject* aPrinter, float aValue) {
  long double x = aValue;
  switch (aUnits) {
    case TppUnitType::utScreenPixels:
    case TppUnitType::utPrinterPixels:
      return ToInt(Round(x / PixelsPerInch(aUnits, aDirection, aPrinter) / MMToInches * 1000));
    case TppUnitType::utInches:
      // One inch comes to about 25400.05 and is rounded to 25400.
      return ToInt(Round(x / MMToInches * 1000));
    case TppUnitType::utMillimeters:
      return ToInt(Round(x * 1000));
    case TppUnitType::utMMThousandths:
      // Already in the target unit, so a fraction is cut, not rounded: 12.7 gives 12.
      return ToInt(std::trunc(x));
  }
  return 0;
}

float ppFromScreenPixels(int32_t aValue, TppUnitType aUnits, int aDirection, const TObject* aPrinter) {
  int32_t microns = ppToMMThousandths(TppUnitType::utScreenPixels, aDirection, aPrinter, static_cast<float>(aValue));
  return ppFromMMThousandths(microns, aUnits, aDirection, aPrinter);
}

int32_t ppToScreenPixels(TppUnitType aUnits, int aDirection, const TObject* aPrinter, float aValue) {
  int32_t microns = ppToMMThousandths(aUnits, aDirection, aPrinter, aValue);
  // The pixel value is already whole; trunc and ToInt only change its type.
  return ToInt(std::trunc(ppFromMMThousandths(microns, TppUnitType::utScreenPixels, aDirection, aPrinter)));
}

float ppTenthMMToUnits(int32_t aValue, TppUnitType aUnits, int aDirection, const TObject* aPrinter) {
  switch (aUnits) {
    case TppUnitType::utInches: {
      // Through whole screen pixels, so that paper sizes in inches match the ruler.
      int32_t pixels = ppToScreenPixels(TppUnitType::utMMThousandths, aDirection, aPrinter,
                                        static_cast<float>(aValue * 100));
      // At 96 pixels per inch, 2100 tenths become 794 pixels and then 8.2708 inches, where a
      // direct conversion would give 8.2677.
      return ppFromScreenPixels(pixels, TppUnitType::utInches, aDirection, aPrinter);
    }
    case TppUnitType::utMillimeters:
      return static_cast<float>(Round(aValue / 10.0L));
    case TppUnitType::utMMThousandths:
      return static_cast<float>(aValue * 100);
    case TppUnitType::utScreenPixels:
    case TppUnitType::utPrinterPixels:
      return ppFromMMThousandths(aValue * 100, aUnits, aDirection, aPrinter);
  }
  return 0;
}

int32_t ppUnitsToTenthMM(TppUnitType aUnits, int aDirection, const TObject* aPrinter, float aValue) {
  long double x = aValue;
  switch (aUnits) {
    case TppUnitType::utInches: {
      int32_t pixels = ppToScreenPixels(TppUnitType::utInches, aDirection, aPrinter, aValue);
      float microns = ppFromScreenPixels(pixels, TppUnitType::utMMThousandths, aDirection, aPrinter);
      // Cutting undoes the pixel rounding of ppTenthMMToUnits: 8.2708 inches give 794 pixels,
      // 210080 thousandths and 2100.8, hence 2100 again. Rounding would return 2101.
      return ToInt(std::trunc(microns / 100.0L));
    }
    case TppUnitType::utMillimeters:
      return ToInt(Round(x * 10));
    case TppUnitType::utMMThousandths:
      return ToInt(Round(x / 100));
    case TppUnitType::utScreenPixels:
    case TppUnitType::utPrinterPixels:
      // Integer division drops the remainder towards zero.
      return ppToMMThousandths(aUnits, aDirection, aPrinter, aValue) / 100;
  }
  return 0;
}

// Peeks at the type of the next value, so an integer property can also be read where a float was
// stored; its fraction is cut.
int32_t ppReadIntegerOrFloat(TReader& aReader) {
  if (aReader.NextValue() == TValueType::vaExtended) return ToInt(std::trunc(aReader.ReadFloat()));
  return aReader.ReadInteger();
}

// Works in place, so a second call would convert converted values. An entry that is not an integer
// counts as 0, which keeps the positions of the others.
void ppListFromMMThousandths(TStrings& aList, TppUnitType aUnits, int aDirection, const TObject* aPrinter) {
  for (int i = 0; i < aList.Count(); ++i) {
    float value = ppFromMMThousandths(StrToIntDef(aList[i], 0), aUnits, aDirection, aPrinter);
    // Seven significant digits are about what a float holds.
    aList.Put(i, FloatToStrF(value, TFloatFormat::ffGeneral, 7, 0));
  }
}

// The reverse of ppListFromMMThousandths; the units, direction and printer must be the same for
// the values to come back, apart from rounding.
void ppListToMMThousandths(TStrings& aList, TppUnitType aUnits, int aDirection, const TObject* aPrinter) {
  for (int i = 0; i < aList.Count(); ++i) {
    double value = 0;
    if (!TryStrToFloat(aList[i], value)) value = 0;
    aList.Put(i, IntToStr(ppToMMThousandths(aUnits, aDirection, aPrinter, static_cast<float>(value))));
  }
}
