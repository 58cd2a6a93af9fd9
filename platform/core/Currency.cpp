/*
 * Converts, multiplies and divides four-decimal fixed-point amounts; multiplication stays in
 * integers, while division goes through double and FromDouble.
 */
#include "platform/core/Currency.h"

#include "platform/core/Exceptions.h"

#include <cmath>

Currency Currency::FromDouble(double value) {
  double ticks = std::nearbyint(value * Scale);
  // The bound is 2^63, the first double too large for int64_t; NaN fails isfinite.
  if (!std::isfinite(ticks) || std::fabs(ticks) >= 9.2233720368547758e18) throw EOverflow("Floating point overflow");
  return Currency(static_cast<int64_t>(ticks));
}

Currency Currency::operator*(Currency other) const {
  // The product of two scaled values carries the scale twice; round it back once.
  __int128 product = static_cast<__int128>(FTicks) * other.FTicks;
  __int128 quotient = product / Scale, remainder = product % Scale;
  __int128 twice = remainder * 2;
  // An exact half goes to the even neighbour: 15000 * 1 ticks leaves quotient 1, remainder 5000,
  // and becomes 2.
  if (twice > Scale || (twice == Scale && (quotient & 1))) ++quotient;
  if (twice < -Scale || (twice == -Scale && (quotient & 1))) --quotient;
  return Currency(static_cast<int64_t>(quotient));
}

Currency Currency::operator/(Currency other) const {
  if (other.FTicks == 0) throw EZeroDivide("Floating point division by zero");
  return FromDouble(static_cast<double>(FTicks) / static_cast<double>(other.FTicks));
}
