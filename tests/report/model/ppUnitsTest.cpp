/*
 * Checks the conversions between lengths in whole thousandths of a millimetre, held as int32_t,
 * and float values in a display unit, in both directions, along with the variants for screen
 * pixels, tenths of a millimetre, streams and string lists. The expected values are literals that
 * follow from 25400 thousandths and 96 screen pixels to the inch. The printer resolution function,
 * the screen resolution and the format settings are shared by the whole process, so a test that
 * changes one of them sets it back before it ends.
 */
#include "report/model/ppUnits.h"

#include "platform/core/Filer.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/StringList.h"

#include <gtest/gtest.h>

namespace {

// Holds its own address, which makes it non-null and distinct from any real object. It may be
// compared but not dereferenced, since no TObject lives there.
const TObject* const FakePrinter = reinterpret_cast<const TObject*>(&FakePrinter);

// Refuses any printer but FakePrinter, and the conversion then uses the screen resolution instead.
// The axes differ, so swapping horizontal and vertical would change the results.
bool Resolution600x300(const TObject* aPrinter, int& aX, int& aY) {
  if (aPrinter != FakePrinter) return false;
  aX = 600;
  aY = 300;
  return true;
}

using enum TppUnitType;

}  // namespace

TEST(ppUnits, FromMMThousandths) {
  EXPECT_FLOAT_EQ(ppFromMMThousandths(25400, utInches, ppHorizontal, nullptr), 1.0f);
  // 12345 / 25400 is 0.48602, which inches round to four decimals.
  EXPECT_FLOAT_EQ(ppFromMMThousandths(12345, utInches, ppHorizontal, nullptr), 0.486f);
  EXPECT_FLOAT_EQ(ppFromMMThousandths(25400, utScreenPixels, ppHorizontal, nullptr), 96);
  // 1000 thousandths are 3.78 pixels, and pixels come out whole.
  EXPECT_FLOAT_EQ(ppFromMMThousandths(1000, utScreenPixels, ppHorizontal, nullptr), 4);
  EXPECT_FLOAT_EQ(ppFromMMThousandths(12345, utMillimeters, ppHorizontal, nullptr), 12.345f);
  EXPECT_FLOAT_EQ(ppFromMMThousandths(-7, utMMThousandths, ppHorizontal, nullptr), -7);
  // A unit outside the enumeration gives 0 rather than the length itself.
  EXPECT_FLOAT_EQ(ppFromMMThousandths(7, static_cast<TppUnitType>(9), ppHorizontal, nullptr), 0);
}

TEST(ppUnits, ToMMThousandths) {
  EXPECT_EQ(ppToMMThousandths(utInches, ppHorizontal, nullptr, 1.0f), 25400);
  EXPECT_EQ(ppToMMThousandths(utInches, ppHorizontal, nullptr, 0.25f), 6350);
  // utMMThousandths drops the fraction towards zero, for either sign. Millimetres round instead:
  // 0.0015 is 1.5 thousandths and becomes 2.
  EXPECT_EQ(ppToMMThousandths(utMMThousandths, ppHorizontal, nullptr, 12.9f), 12);
  EXPECT_EQ(ppToMMThousandths(utMMThousandths, ppHorizontal, nullptr, -12.9f), -12);
  EXPECT_EQ(ppToMMThousandths(utMillimeters, ppHorizontal, nullptr, 0.0015f), 2);
  EXPECT_EQ(ppToMMThousandths(utScreenPixels, ppHorizontal, nullptr, 96), 25400);
  // The product is far beyond int32_t, so the result is held at the largest value; a plain cast of
  // such a float would be undefined.
  EXPECT_EQ(ppToMMThousandths(utInches, ppHorizontal, nullptr, 1e30f), INT32_MAX);
}

TEST(ppUnits, PrinterPixelsUseThePrinterPerAxis) {
  ppSetPrinterResolutionFunc(Resolution600x300);
  EXPECT_FLOAT_EQ(ppFromMMThousandths(25400, utPrinterPixels, ppHorizontal, FakePrinter), 600);
  EXPECT_FLOAT_EQ(ppFromMMThousandths(25400, utPrinterPixels, ppVertical, FakePrinter), 300);
  // 150 pixels at the vertical 300 per inch are half an inch, 12700; the horizontal 600 would give
  // 6350.
  EXPECT_EQ(ppToMMThousandths(utPrinterPixels, ppVertical, FakePrinter, 150), 12700);
  // Another object, or none, converts like screen pixels.
  int other = 0;
  // The address of an int will do, because the resolution function compares the pointer without
  // reading through it.
  EXPECT_FLOAT_EQ(ppFromMMThousandths(25400, utPrinterPixels, ppVertical, reinterpret_cast<TObject*>(&other)), 96);
  EXPECT_FLOAT_EQ(ppFromMMThousandths(25400, utPrinterPixels, ppVertical, nullptr), 96);
  // Screen pixels never ask the printer.
  EXPECT_FLOAT_EQ(ppFromMMThousandths(25400, utScreenPixels, ppVertical, FakePrinter), 96);
  // Without a function even FakePrinter converts at 96, and later tests do not inherit the fake
  // resolution.
  ppSetPrinterResolutionFunc(nullptr);
  EXPECT_FLOAT_EQ(ppFromMMThousandths(25400, utPrinterPixels, ppVertical, FakePrinter), 96);
}

TEST(ppUnits, RoundTripsThroughEveryUnit) {
  for (TppUnitType unit : {utMillimeters, utMMThousandths}) {
    for (int32_t microns : {0, 1, 999, 6350, 25400, 210000, 297000, -4321}) {
      float view = ppFromMMThousandths(microns, unit, ppHorizontal, nullptr);
      EXPECT_EQ(ppToMMThousandths(unit, ppHorizontal, nullptr, view), microns) << static_cast<int>(unit);
    }
  }
  // Inches keep four decimals and the factor is not 1/25.4: small whole inches come back.
  for (int32_t microns : {0, 6350, 25400, 50800, -12700}) {
    float view = ppFromMMThousandths(microns, utInches, ppHorizontal, nullptr);
    EXPECT_EQ(ppToMMThousandths(utInches, ppHorizontal, nullptr, view), microns);
  }
  // This trip starts from pixels, because a pixel spans about 264.58 thousandths and many lengths
  // share one. 793 pixels are 209814.58 thousandths; rounding that to a whole number still leads
  // back to 793.
  for (int32_t pixels : {0, 1, 95, 96, 793}) {
    int32_t microns = ppToMMThousandths(utScreenPixels, ppHorizontal, nullptr, static_cast<float>(pixels));
    EXPECT_FLOAT_EQ(ppFromMMThousandths(microns, utScreenPixels, ppHorizontal, nullptr), pixels);
    EXPECT_EQ(ppToScreenPixels(utScreenPixels, ppHorizontal, nullptr, static_cast<float>(pixels)), pixels);
  }
}

TEST(ppUnits, ScreenPixels) {
  EXPECT_FLOAT_EQ(ppFromScreenPixels(96, utInches, ppHorizontal, nullptr), 1.0f);
  EXPECT_FLOAT_EQ(ppFromScreenPixels(96, utMMThousandths, ppHorizontal, nullptr), 25400);
  EXPECT_EQ(ppToScreenPixels(utMillimeters, ppHorizontal, nullptr, 25.4f), 96);
  EXPECT_EQ(ppToScreenPixels(utMMThousandths, ppHorizontal, nullptr, 1000), 4);
  // EXPECT macros do not leave the test on failure, so the reset to 96 below is reached even if
  // the check between fails.
  ppSetScreenPixelsPerInch(120);
  EXPECT_FLOAT_EQ(ppFromMMThousandths(25400, utScreenPixels, ppHorizontal, nullptr), 120);
  ppSetScreenPixelsPerInch(96);
}

TEST(ppUnits, TenthsOfAMillimetre) {
  EXPECT_FLOAT_EQ(ppTenthMMToUnits(2100, utMillimeters, ppHorizontal, nullptr), 210);
  // Millimetres come out whole, with halves going to the even neighbour: 210.5 gives 210 and 211.5
  // gives 212.
  EXPECT_FLOAT_EQ(ppTenthMMToUnits(2105, utMillimeters, ppHorizontal, nullptr), 210);
  EXPECT_FLOAT_EQ(ppTenthMMToUnits(2115, utMillimeters, ppHorizontal, nullptr), 212);
  EXPECT_FLOAT_EQ(ppTenthMMToUnits(2100, utMMThousandths, ppHorizontal, nullptr), 210000);
  EXPECT_FLOAT_EQ(ppTenthMMToUnits(254, utScreenPixels, ppHorizontal, nullptr), 96);
  // A4 width: 2100 tenths snap to 794 whole screen pixels, 8.2708 inches, and back.
  EXPECT_FLOAT_EQ(ppTenthMMToUnits(2100, utInches, ppHorizontal, nullptr), 8.2708f);
  // 8.2708 inches are 2100.78 tenths, yet 2100 is expected, so this is not rounding to the nearest
  // tenth.
  EXPECT_EQ(ppUnitsToTenthMM(utInches, ppHorizontal, nullptr, 8.2708f), 2100);
  EXPECT_EQ(ppUnitsToTenthMM(utInches, ppHorizontal, nullptr, 8.5f), 2159);
  EXPECT_EQ(ppUnitsToTenthMM(utMillimeters, ppHorizontal, nullptr, 210.04f), 2100);
  EXPECT_EQ(ppUnitsToTenthMM(utMMThousandths, ppHorizontal, nullptr, 210050), 2100);
  EXPECT_EQ(ppUnitsToTenthMM(utScreenPixels, ppHorizontal, nullptr, 96), 254);
  EXPECT_FLOAT_EQ(ppTenthMMToUnits(1, static_cast<TppUnitType>(9), ppHorizontal, nullptr), 0);
}

TEST(ppUnits, ReadIntegerOrFloat) {
  TMemoryStream stream;
  {
    TWriter writer(stream);
    writer.WriteInteger(25400);
    writer.WriteFloat(-12.9L);
    writer.WriteFloat(6350.99L);
    writer.WriteInteger(-3);
  }
  // Writing left the position at the end, so the stream is rewound before reading. The values then
  // come back in the order written, with floats cut towards zero.
  stream.Seek(0, TSeekOrigin::soBeginning);
  TReader reader(stream);
  EXPECT_EQ(ppReadIntegerOrFloat(reader), 25400);
  EXPECT_EQ(ppReadIntegerOrFloat(reader), -12);
  EXPECT_EQ(ppReadIntegerOrFloat(reader), 6350);
  EXPECT_EQ(ppReadIntegerOrFloat(reader), -3);
}

TEST(ppUnits, ListsOfLengths) {
  TStringList list;
  list.SetText("25400\r\nabc\r\n12345\r\n-6350\r\n");
  ppListFromMMThousandths(list, utInches, ppHorizontal, nullptr);
  EXPECT_EQ(list.Text(), "1\r\n0\r\n0.486\r\n-0.25\r\n");
  // The list is converted in place, so the rounding to 0.486 inches costs a thousandth: 0.486 x
  // 25400 is 12344.4, hence 12344. The 0 that replaced the text line stays 0.
  ppListToMMThousandths(list, utInches, ppHorizontal, nullptr);
  EXPECT_EQ(list.Text(), "25400\r\n0\r\n12344\r\n-6350\r\n");

  // The process's decimal separator, both ways; a line that is no number is 0.
  TFormatSettings saved = FormatSettings();
  FormatSettings().DecimalSeparator = ',';
  list.SetText("12345\r\n1.5\r\n");
  ppListFromMMThousandths(list, utMillimeters, ppHorizontal, nullptr);
  EXPECT_EQ(list[0], "12,345");
  list.Put(1, "1,5");
  list.Add("x");
  ppListToMMThousandths(list, utMillimeters, ppHorizontal, nullptr);
  EXPECT_EQ(list.Text(), "12345\r\n1500\r\n0\r\n");
  FormatSettings() = saved;
}
