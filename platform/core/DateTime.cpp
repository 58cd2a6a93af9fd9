/*
 * Converts between calendar fields and TDateTime, and does arithmetic on such values. Decoding
 * goes through a whole number of milliseconds: DateTimeToMSecs rounds a value, Split cuts it into
 * a day and the milliseconds of that day, and MSecsToDateTime goes back. The Try functions check
 * ranges and report false, which the Encode functions turn into EConvertError. Before day 0 the
 * time part is subtracted from the day, so a date and a time cannot simply be summed there.
 */
#include "platform/core/DateTime.h"

#include "platform/core/Exceptions.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace {

// Days from 1970-01-01 of a proleptic Gregorian date, and back.
int64_t DaysFromCivil(int64_t y, int m, int d) {
  // The year is taken to start in March, so that the leap day comes last; January and February
  // belong to the year before.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // Counts from 0 on 1 March: 1 May gives (153 * 2 + 2) / 5 + 0 = 61, the days of March and April.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 400 years have 146097 days; 719468 moves day 0 from 0000-03-01 to 1970-01-01.
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // Takes the leap days out before dividing by 365; otherwise the last day of a long cycle would
  // fall into the next year.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

// Splits a moment into whole days and the milliseconds of the day.
void Split(TDateTime value, int64_t& days, int64_t& msecOfDay) {
  int64_t ms = DateTimeToMSecs(value);
  days = ms / MSecsPerDay;
  msecOfDay = ms % MSecsPerDay;
  // Division rounds towards zero, so a moment before day 0 is moved to the day below: -64800000 ms
  // becomes day -1 and 21600000 ms, which is 06:00.
  if (msecOfDay < 0) {
    --days;
    msecOfDay += MSecsPerDay;
  }
}

}  // namespace

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// Gives 0 for a month out of range, so no day passes a check against it.
int DaysInAMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDateTime& date) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInAMonth(year, month)) return false;
  date = static_cast<double>(DaysFromCivil(year, month, day) + UnixDateDelta);
  return true;
}

bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& time) {
  if (hour < 0 || hour >= 24 || minute < 0 || minute >= 60 || second < 0 || second >= 60 || msec < 0 || msec >= 1000)
    return false;
  time = ((hour * 3600000.0) + minute * 60000.0 + second * 1000.0 + msec) / MSecsPerDay;
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime date;
  if (!TryEncodeDate(year, month, day, date)) throw EConvertError(SDateEncodeError);
  return date;
}

TDateTime EncodeTime(int hour, int minute, int second, int msec) {
  TDateTime time;
  if (!TryEncodeTime(hour, minute, second, msec, time)) throw EConvertError(STimeEncodeError);
  return time;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec) {
  TDateTime date = EncodeDate(year, month, day);
  TDateTime time = EncodeTime(hour, minute, second, msec);
  return date >= 0 ? date + time : date - time;
}

void DecodeDate(TDateTime date, int& year, int& month, int& day) {
  int64_t days, msec;
  Split(date, days, msec);
  CivilFromDays(days - UnixDateDelta, year, month, day);
}

void DecodeTime(TDateTime time, int& hour, int& minute, int& second, int& msec) {
  int64_t days, ms;
  Split(time, days, ms);
  hour = static_cast<int>(ms / 3600000);
  minute = static_cast<int>(ms / 60000 % 60);
  second = static_cast<int>(ms / 1000 % 60);
  msec = static_cast<int>(ms % 1000);
}

void DecodeDateTime(TDateTime value, int& year, int& month, int& day, int& hour, int& minute, int& second,
                    int& msec) {
  // Both calls round in the same way, so date and time agree when rounding reaches the next
  // midnight.
  DecodeDate(value, year, month, day);
  DecodeTime(value, hour, minute, second, msec);
}

int DayOfWeek(TDateTime date) {
  int64_t days, msec;
  Split(date, days, msec);
  // 1899-12-30 was a Saturday.
  int64_t dow = (days + 6) % 7;
  // Needed before day 0: day -7 gives -1, then 6, and the result is 7 for Saturday.
  if (dow < 0) dow += 7;
  return static_cast<int>(dow) + 1;
}

TDateTime Now() {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t seconds = system_clock::to_time_t(now);
  int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  // A leap second comes as 60, which EncodeTime would reject.
  return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
         EncodeTime(local.tm_hour, local.tm_min, local.tm_sec < 60 ? local.tm_sec : 59, ms < 0 ? 0 : ms);
}

TDateTime Date() { return DateOf(Now()); }
TDateTime Time() { return TimeOf(Now()); }

TDateTime DateOf(TDateTime value) {
  int64_t days, msec;
  Split(value, days, msec);
  return static_cast<double>(days);
}

TDateTime TimeOf(TDateTime value) {
  int64_t days, msec;
  Split(value, days, msec);
  return static_cast<double>(msec) / MSecsPerDay;
}

TDateTime IncMonth(TDateTime value, int months) {
  int year, month, day;
  DecodeDate(value, year, month, day);
  // Counts months from year 0: January 2024 plus 13 is 24301, which divides into year 2025 and
  // remainder 1, February. The 31st then becomes the 28th.
  int total = year * 12 + (month - 1) + months;
  year = total / 12;
  month = total % 12 + 1;
  if (day > DaysInAMonth(year, month)) day = DaysInAMonth(year, month);
  TDateTime date = EncodeDate(year, month, day);
  TDateTime time = TimeOf(value);
  return date >= 0 ? date + time : date - time;
}

// Adding in milliseconds avoids the reversed fraction before day 0 and keeps rounding errors from
// building up.
TDateTime IncDay(TDateTime value, int days) { return MSecsToDateTime(DateTimeToMSecs(value) + int64_t{days} * MSecsPerDay); }
TDateTime IncHour(TDateTime value, int64_t hours) { return MSecsToDateTime(DateTimeToMSecs(value) + hours * 3600000); }
TDateTime IncMinute(TDateTime value, int64_t minutes) { return MSecsToDateTime(DateTimeToMSecs(value) + minutes * 60000); }
TDateTime IncSecond(TDateTime value, int64_t seconds) { return MSecsToDateTime(DateTimeToMSecs(value) + seconds * 1000); }

int DaysBetween(TDateTime a, TDateTime b) {
  int64_t diff = DateTimeToMSecs(a) - DateTimeToMSecs(b);
  if (diff < 0) diff = -diff;
  return static_cast<int>(diff / MSecsPerDay);
}

int64_t DateTimeToMSecs(TDateTime value) {
  // The fraction counts forward from the day's midnight on both sides of day 0.
  double day = std::trunc(value);
  // The sign of the fraction is dropped, so 0.75 and -0.75 are both 18:00 of day 0.
  int64_t msec = static_cast<int64_t>(std::nearbyint(std::fabs(value - day) * MSecsPerDay));
  return static_cast<int64_t>(day) * MSecsPerDay + msec;
}

TDateTime MSecsToDateTime(int64_t msecs) {
  int64_t days = msecs / MSecsPerDay, msec = msecs % MSecsPerDay;
  if (msec < 0) {
    --days;
    msec += MSecsPerDay;
  }
  double fraction = static_cast<double>(msec) / MSecsPerDay;
  // Inverse of DateTimeToMSecs: -64800000 gives day -1 and fraction 0.25, so -1.25.
  return days >= 0 ? days + fraction : days - fraction;
}
