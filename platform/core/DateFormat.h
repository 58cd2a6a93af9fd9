#pragma once
#include "platform/core/DateTime.h"
#include "platform/core/FormatSettings.h"

#include <string>
#include <string_view>

// Date and time texts with the class library's format language and the
// process's FormatSettings() (or the settings given), never the C locale.

// Patterns: c, d dd ddd dddd ddddd dddddd, m mm mmm mmmm (minutes after h),
// yy yyyy, h hh, n nn, s ss, z zzz, t tt, am/pm a/p ampm, "/" and ":" as the
// settings' separators, quoted literals. Any AM/PM specifier in the pattern
// makes hours 12-hour, also when it comes before the hours ("AMPM hh:nn").
std::string FormatDateTime(std::string_view format, TDateTime value);
std::string FormatDateTime(std::string_view format, TDateTime value, const TFormatSettings& settings);
std::string DateToStr(TDateTime value);
std::string DateToStr(TDateTime value, const TFormatSettings& settings);
std::string TimeToStr(TDateTime value);
std::string TimeToStr(TDateTime value, const TFormatSettings& settings);
std::string DateTimeToStr(TDateTime value);
std::string DateTimeToStr(TDateTime value, const TFormatSettings& settings);

// Reading: two or three numbers in the order of the short date format, joined
// by the date separator (two numbers: the current year; a year of one or two
// digits falls in the century window); a time of hours[:minutes[:seconds[.msec]]]
// with the AM/PM texts before or after. Errors raise EConvertError with
// "'%s' is not a valid date" / "... time" / "... date and time".
TDateTime StrToDate(std::string_view s);
TDateTime StrToDate(std::string_view s, const TFormatSettings& settings);
TDateTime StrToTime(std::string_view s);
TDateTime StrToTime(std::string_view s, const TFormatSettings& settings);
TDateTime StrToDateTime(std::string_view s);
TDateTime StrToDateTime(std::string_view s, const TFormatSettings& settings);
bool TryStrToDate(std::string_view s, TDateTime& value, const TFormatSettings& settings);
bool TryStrToTime(std::string_view s, TDateTime& value, const TFormatSettings& settings);
bool TryStrToDateTime(std::string_view s, TDateTime& value, const TFormatSettings& settings);
