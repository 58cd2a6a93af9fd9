#pragma once
#include <cstdint>

// TDateTime: days since 1899-12-30 with the time of day as the fraction, as
// the class library keeps dates. For a date before that day the fraction still
// counts forward from midnight (-1.25 is 1899-12-29 06:00).
using TDateTime = double;

inline constexpr int HoursPerDay = 24;
inline constexpr int MinsPerDay = 24 * 60;
inline constexpr int SecsPerDay = 24 * 60 * 60;
inline constexpr int MSecsPerDay = SecsPerDay * 1000;
// Days between 0001-01-01 and 1899-12-30, for time-stamp arithmetic.
inline constexpr int DateDelta = 693594;
// Days between 1899-12-30 and 1970-01-01.
inline constexpr int UnixDateDelta = 25569;

bool IsLeapYear(int year);
int DaysInAMonth(int year, int month);

// Encoding raises EConvertError ("Invalid argument to date encode" / "... time encode").
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int msec);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec);
bool TryEncodeDate(int year, int month, int day, TDateTime& date);
bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& time);

// Decoding rounds to the nearest millisecond (23:59:59.9999 is the next day's midnight).
void DecodeDate(TDateTime date, int& year, int& month, int& day);
void DecodeTime(TDateTime time, int& hour, int& minute, int& second, int& msec);
void DecodeDateTime(TDateTime value, int& year, int& month, int& day, int& hour, int& minute, int& second,
                    int& msec);
// 1 for Sunday to 7 for Saturday.
int DayOfWeek(TDateTime date);

// The local date and time of the clock.
TDateTime Now();
TDateTime Date();
TDateTime Time();

TDateTime DateOf(TDateTime value);
TDateTime TimeOf(TDateTime value);
// Adds months, keeping the time; a day beyond the new month's end becomes its last day.
TDateTime IncMonth(TDateTime value, int months = 1);
TDateTime IncDay(TDateTime value, int days = 1);
TDateTime IncHour(TDateTime value, int64_t hours = 1);
TDateTime IncMinute(TDateTime value, int64_t minutes = 1);
TDateTime IncSecond(TDateTime value, int64_t seconds = 1);
// Whole days between two moments, ignoring their order.
int DaysBetween(TDateTime a, TDateTime b);

// Milliseconds since 1899-12-30 00:00, rounded; the exact form for comparisons and sums.
int64_t DateTimeToMSecs(TDateTime value);
TDateTime MSecsToDateTime(int64_t msecs);
