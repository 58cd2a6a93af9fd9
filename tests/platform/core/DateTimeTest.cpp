/*
 * Tests the TDateTime number, whose whole part counts days and whose fraction is the time of day.
 * Encoding, decoding and arithmetic are checked on both sides of day 0, because below it the
 * fraction still runs forward and plain addition gives wrong times.
 */
#include "platform/core/DateTime.h"

#include "platform/core/Exceptions.h"

#include <gtest/gtest.h>

namespace {

TEST(DateTime, EncodesDaysSince18991230) {
  EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
  EXPECT_EQ(EncodeDate(1900, 1, 1), 2);
  EXPECT_EQ(EncodeDate(2000, 1, 1), 36526);
  // Adding DateDelta to a day number thus gives a count in which 1 January of year 1 is day 1.
  EXPECT_EQ(EncodeDate(1, 1, 1), -DateDelta + 1);
  EXPECT_DOUBLE_EQ(EncodeTime(6, 0, 0, 0), 0.25);
  EXPECT_DOUBLE_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), -1.25);  // the fraction counts forward
  try {
    EncodeDate(2025, 2, 29);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "Invalid argument to date encode");
  }
  EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
}

TEST(DateTime, DecodesWithMillisecondRounding) {
  int y, m, d, h, n, s, ms;
  DecodeDateTime(EncodeDateTime(2024, 2, 29, 23, 59, 59, 999), y, m, d, h, n, s, ms);
  EXPECT_EQ((std::vector<int>{y, m, d, h, n, s, ms}), (std::vector<int>{2024, 2, 29, 23, 59, 59, 999}));
  // This is about 86 microseconds before midnight, less than half a millisecond, so rounding must
  // carry through the time into the day and month.
  DecodeDateTime(EncodeDate(2024, 2, 29) + 0.999999999, y, m, d, h, n, s, ms);  // rounds up into the next day
  EXPECT_EQ((std::vector<int>{y, m, d, h, n, s, ms}), (std::vector<int>{2024, 3, 1, 0, 0, 0, 0}));
  DecodeDateTime(-1.25, y, m, d, h, n, s, ms);
  EXPECT_EQ((std::vector<int>{y, m, d, h}), (std::vector<int>{1899, 12, 29, 6}));
  EXPECT_EQ(DayOfWeek(EncodeDate(2026, 12, 26)), 7);  // a Saturday
  EXPECT_EQ(DayOfWeek(EncodeDate(1899, 12, 24)), 1);  // a Sunday before day 0
}

TEST(DateTime, Arithmetic) {
  // The day is cut to the length of the target month, here 31 to 29.
  EXPECT_EQ(IncMonth(EncodeDate(2024, 1, 31)), EncodeDate(2024, 2, 29));
  EXPECT_EQ(IncMonth(EncodeDate(2024, 3, 15), -3), EncodeDate(2023, 12, 15));
  EXPECT_DOUBLE_EQ(IncMonth(EncodeDate(2024, 1, 31) + 0.5, 13), EncodeDate(2025, 2, 28) + 0.5);
  EXPECT_DOUBLE_EQ(IncHour(EncodeDate(2024, 1, 1), -6), EncodeDate(2023, 12, 31) + 0.75);
  // -1.25 is 06:00 on day -1, and two days later is 06:00 on day 1, or 1.25. Plain addition would
  // give 0.75, which is 18:00 on day 0.
  EXPECT_DOUBLE_EQ(IncDay(-1.25, 2), 1.25);  // crossing day 0 keeps the time of day
  EXPECT_DOUBLE_EQ(IncHour(0.25, -12), -1.75);
  EXPECT_EQ(DaysBetween(EncodeDate(2024, 1, 1), EncodeDate(2024, 3, 1) + 0.5), 60);
  EXPECT_DOUBLE_EQ(TimeOf(EncodeDate(2024, 1, 1) + 0.75), 0.75);
  EXPECT_EQ(DateOf(-1.25), -1);
}

TEST(DateTime, NowIsTheLocalClock) {
  TDateTime before = Now();
  EXPECT_GT(before, EncodeDate(2020, 1, 1));
  // The extra day keeps this true if midnight passes between the two calls.
  EXPECT_LE(Date(), before + 1);
  EXPECT_GE(Time(), 0);
  EXPECT_LT(Time(), 1);
}

}  // namespace
