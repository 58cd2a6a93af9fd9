/*
 * Checks Currency as a fixed-point amount counted in ten-thousandths, where Raw() exposes the
 * count and FromRaw sets it. The first test covers rounding on the way in from a double, the
 * second the rounding and errors of arithmetic on such counts.
 */
#include "platform/core/Currency.h"

#include "platform/core/Exceptions.h"

#include <gtest/gtest.h>

namespace {

TEST(Currency, RoundsToTenThousandthsTiesToEven) {
  EXPECT_EQ(Currency::FromDouble(1.23455).Raw(), 12346);  // the double lies above the tie
  EXPECT_EQ(Currency::FromDouble(0.00005).Raw(), 0);      // below the tie
  EXPECT_EQ(Currency::FromDouble(0.03125).Raw(), 312);    // an exact tie goes to even
  EXPECT_EQ(Currency::FromDouble(0.09375).Raw(), 938);
  EXPECT_EQ(Currency::FromDouble(-2.5).Raw(), -25000);
  EXPECT_THROW(Currency::FromDouble(1e20), EOverflow);
}

TEST(Currency, ArithmeticStaysExact) {
  Currency sum;
  // Each 0.1 becomes a raw count of 1000, so ten additions give exactly 10000. Ten additions of
  // the double 0.1 would end just below 1.
  for (int i = 0; i < 10; ++i) sum += Currency::FromDouble(0.1);
  EXPECT_EQ(sum, Currency::FromInt(1));
  EXPECT_EQ((Currency::FromRaw(15000) * Currency::FromRaw(15000)).Raw(), 22500);       // 1.5 * 1.5
  EXPECT_EQ((Currency::FromRaw(1) * Currency::FromRaw(5000)).Raw(), 0);                // 0.00005: tie to even
  EXPECT_EQ((Currency::FromRaw(3) * Currency::FromRaw(5000)).Raw(), 2);                // 0.00015
  EXPECT_EQ((Currency::FromRaw(-3) * Currency::FromRaw(5000)).Raw(), -2);
  EXPECT_EQ((Currency::FromInt(10) / Currency::FromInt(4)).Raw(), 25000);
  EXPECT_THROW(Currency::FromInt(1) / Currency(), EZeroDivide);
  EXPECT_LT(Currency::FromRaw(-1), Currency());
}

}  // namespace
