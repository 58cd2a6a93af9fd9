#pragma once
#include <compare>
#include <cstdint>

// The class library's Currency: a fixed-point number with four decimals,
// held as an integer count of ten-thousandths so sums stay exact.
class Currency {
public:
  static constexpr int64_t Scale = 10000;

  constexpr Currency() = default;
  // From a floating value, rounded to four decimals ties-to-even; out of range raises EOverflow.
  static Currency FromDouble(double value);
  static constexpr Currency FromRaw(int64_t ticks) { return Currency(ticks); }
  static constexpr Currency FromInt(int64_t units) { return Currency(units * Scale); }

  constexpr int64_t Raw() const { return FTicks; }
  double ToDouble() const { return static_cast<double>(FTicks) / Scale; }

  constexpr Currency operator-() const { return Currency(-FTicks); }
  constexpr Currency operator+(Currency other) const { return Currency(FTicks + other.FTicks); }
  constexpr Currency operator-(Currency other) const { return Currency(FTicks - other.FTicks); }
  Currency operator*(Currency other) const;
  Currency operator/(Currency other) const;
  Currency& operator+=(Currency other) { FTicks += other.FTicks; return *this; }
  Currency& operator-=(Currency other) { FTicks -= other.FTicks; return *this; }
  constexpr auto operator<=>(const Currency&) const = default;

private:
  constexpr explicit Currency(int64_t ticks) : FTicks(ticks) {}
  int64_t FTicks = 0;
};
