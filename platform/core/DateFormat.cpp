/*
 * Writes TDateTime values as text by interpreting a format pattern, and reads dates and times back
 * from text. The ToStr functions end in FormatDateTime, where one TDateWriter walks the pattern
 * and calls Write again when a specifier stands for a pattern in the settings. For reading, a
 * TDateScanner moves one position through the text, and the TryStrTo functions accept only text
 * used up to its end. The StrTo functions go through Convert, which turns false into
 * EConvertError. Both classes refer to the caller's settings, which must outlive them.
 */
#include "platform/core/DateFormat.h"

#include "platform/core/CodePage.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/core/SysUtils.h"

namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// at must not be past the end of s, as the unsigned subtraction would wrap. An empty prefix never
// matches; otherwise an empty AM text in the settings would make TDateScanner take a time as AM.
bool StartsWithText(std::string_view s, std::size_t at, std::string_view prefix) {
  return !prefix.empty() && s.size() - at >= prefix.size() && SameText(s.substr(at, prefix.size()), prefix);
}

// Length of the AM/PM specifier at i, 0 when there is none.
std::size_t AmPmLength(std::string_view format, std::size_t i) {
  if (StartsWithText(format, i, "AM/PM")) return 5;
  if (StartsWithText(format, i, "AMPM")) return 4;
  if (StartsWithText(format, i, "A/P")) return 3;
  return 0;
}

// Write asks this before it writes anything, because an hour may come before the marker that
// changes it. Quoted text is passed over, so "hh 'AM/PM'" stays on 24 hours; an unclosed quote
// hides the rest.
bool HasAmPm(std::string_view format) {
  for (std::size_t i = 0; i < format.size();) {
    char c = format[i];
    if (c == '"' || c == '\'') {
      std::size_t close = format.find(c, i + 1);
      i = close == std::string_view::npos ? format.size() : close + 1;
      continue;
    }
    if (AmPmLength(format, i)) return true;
    i = NextCharIndex(format, i);
  }
  return false;
}

std::string Padded(int value, int width) {
  std::string digits = std::to_string(value);
  if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), '0');
  return digits;
}

class TDateWriter {
public:
  TDateWriter(TDateTime value, const TFormatSettings& fs) : FValue(value), FSettings(fs) {
    DecodeDateTime(value, FYear, FMonth, FDay, FHour, FMinute, FSecond, FMSec);
  }

  // The caller's pattern has depth 0, and patterns from the settings may nest to depth 2; deeper
  // calls write nothing. The 12-hour choice belongs to one call, so a nested time pattern without
  // a marker prints 24 hours even if the outer pattern has one.
  void Write(std::string_view format, int depth) {
    if (depth > 2) return;  // settings that name each other must not loop
    bool twelveHour = HasAmPm(format);
    // Letter of the last specifier; it makes M mean minutes after H. Separators and quoted text
    // leave it alone, so "hh:mm" gives minutes, while "hh:nn mm" gives the month.
    char lastToken = 0;
    for (std::size_t i = 0; i < format.size();) {
      char c = format[i];
      std::size_t len = CharLength(format, i);
      // Multibyte characters are copied whole, since a trail byte may have the value of a letter
      // or a quote.
      if (len > 1) {
        FOut.append(format.substr(i, len));
        i += len;
        continue;
      }
      if (c == '"' || c == '\'') {
        std::size_t close = format.find(c, i + 1);
        std::size_t end = close == std::string_view::npos ? format.size() : close;
        FOut.append(format.substr(i + 1, end - i - 1));
        i = end == format.size() ? end : end + 1;
        continue;
      }
      char token = Upper(c);
      std::size_t count = 1;
      while (i + count < format.size() && Upper(format[i + count]) == token && token >= 'A' && token <= 'Z') ++count;
      std::size_t consumed = count;
      switch (token) {
        case 'C':
          consumed = 1;
          Write(FSettings.ShortDateFormat, depth + 1);
          // Milliseconds do not count here: 00:00:00.500 prints the date alone.
          if (FHour || FMinute || FSecond) {
            FOut.push_back(' ');
            Write(FSettings.LongTimeFormat, depth + 1);
          }
          break;
        case 'D': WriteDay(count, depth); break;
        // For 2005, y and yy give "05", three or more letters give "2005".
        case 'Y': FOut += count <= 2 ? Padded(FYear % 100, 2) : Padded(FYear, 4); break;
        case 'M':
          if (lastToken == 'H') WriteNumber(FMinute, count);
          else WriteMonth(count);
          break;
        case 'H': {
          int hour = FHour;
          if (twelveHour) {
            hour %= 12;
            if (hour == 0) hour = 12;
          }
          WriteNumber(hour, count);
          break;
        }
        case 'N': WriteNumber(FMinute, count); break;
        case 'S': WriteNumber(FSecond, count); break;
        // 7 ms is "7" for z and zz, "007" for zzz.
        case 'Z': FOut += count >= 3 ? Padded(FMSec, 3) : std::to_string(FMSec); break;
        case 'T': Write(count == 1 ? FSettings.ShortTimeFormat : FSettings.LongTimeFormat, depth + 1); break;
        case 'A': consumed = WriteAmPm(format, i); break;
        case '/': consumed = 1; FOut.push_back(FSettings.DateSeparator); break;
        case ':': consumed = 1; FOut.push_back(FSettings.TimeSeparator); break;
        default: consumed = count; FOut.append(format.substr(i, count)); break;
      }
      if (token >= 'A' && token <= 'Z') lastToken = token;
      i += consumed;
    }
  }

  const std::string& Text() const { return FOut; }

private:
  void WriteNumber(int value, std::size_t count) { FOut += Padded(value, count >= 2 ? 2 : 1); }

  void WriteDay(std::size_t count, int depth) {
    int dow = DayOfWeek(FValue) - 1;
    switch (count) {
      case 1:
      case 2: WriteNumber(FDay, count); break;
      case 3: FOut += FSettings.ShortDayNames[dow]; break;
      case 4: FOut += FSettings.LongDayNames[dow]; break;
      case 5: Write(FSettings.ShortDateFormat, depth + 1); break;
      default: Write(FSettings.LongDateFormat, depth + 1); break;
    }
  }

  void WriteMonth(std::size_t count) {
    if (count <= 2) WriteNumber(FMonth, count);
    else if (count == 3) FOut += FSettings.ShortMonthNames[FMonth - 1];
    else FOut += FSettings.LongMonthNames[FMonth - 1];
  }

  // Returns the number of pattern characters used. Noon and later is PM: at 15:00 "am/pm" copies
  // the two characters at offset 3, and "a/p" the one at offset 2. An A that starts no specifier
  // is copied as a literal.
  std::size_t WriteAmPm(std::string_view format, std::size_t i) {
    bool pm = FHour >= 12;
    std::size_t len = AmPmLength(format, i);
    if (len == 5) FOut.append(format.substr(i + (pm ? 3 : 0), 2));  // the specifier's own letters and case
    else if (len == 4) FOut += pm ? FSettings.TimePMString : FSettings.TimeAMString;
    else if (len == 3) FOut.push_back(format[i + (pm ? 2 : 0)]);
    else {
      FOut.push_back(format[i]);
      return 1;
    }
    return len;
  }

  TDateTime FValue;
  const TFormatSettings& FSettings;
  int FYear, FMonth, FDay, FHour, FMinute, FSecond, FMSec;
  std::string FOut;
};

// ---------------------------------------------------------------- scanning

class TDateScanner {
public:
  TDateScanner(std::string_view s, const TFormatSettings& fs) : FText(s), FSettings(fs) {}

  bool AtEnd() const { return FPos >= FText.size(); }
  void Reset() { FPos = 0; }

  void Blanks() {
    while (FPos < FText.size() && FText[FPos] == ' ') ++FPos;
  }

  // Stops once the value has reached 1000, so it cannot overflow and a fifth significant digit
  // stays unread: "20245" gives 2024 and leaves the 5. length counts leading zeros but no blanks,
  // which lets Date tell "05" from "0005".
  bool Number(int& value, int& length) {
    Blanks();
    std::size_t start = FPos;
    value = 0;
    while (FPos < FText.size() && FText[FPos] >= '0' && FText[FPos] <= '9' && value < 1000)
      value = value * 10 + (FText[FPos++] - '0');
    length = static_cast<int>(FPos - start);
    return length > 0;
  }

  bool Char(char c) {
    Blanks();
    if (FPos < FText.size() && FText[FPos] == c) {
      ++FPos;
      return true;
    }
    return false;
  }

  bool Text(std::string_view text) {
    Blanks();
    if (!StartsWithText(FText, FPos, text)) return false;
    FPos += text.size();
    return true;
  }

  // The first Y, E, M or D in the short date format fixes the order: "dd.mm.yyyy" reads day,
  // month, year. With none of them it is month, day, year.
  bool Date(TDateTime& date) {
    enum { doMDY, doDMY, doYMD } order = doMDY;
    for (char c : FSettings.ShortDateFormat) {
      char u = Upper(c);
      if (u == 'Y' || u == 'E') { order = doYMD; break; }
      if (u == 'M') { order = doMDY; break; }
      if (u == 'D') { order = doDMY; break; }
    }
    int n1, n2, n3, l1, l2, l3;
    if (!(Number(n1, l1) && Char(FSettings.DateSeparator) && Number(n2, l2))) return false;
    int year, month, day;
    int currentYear, m, d;
    DecodeDate(::Date(), currentYear, m, d);
    if (Char(FSettings.DateSeparator)) {
      if (!Number(n3, l3)) return false;
      int yearLength;
      switch (order) {
        case doMDY: year = n3, yearLength = l3, month = n1, day = n2; break;
        case doDMY: year = n3, yearLength = l3, month = n2, day = n1; break;
        default: year = n1, yearLength = l1, month = n2, day = n3; break;
      }
      // With the current year 2024 and a window of 50, windowStart is 1974: 74 becomes 1974, while
      // 73 becomes 1973, falls before the start and moves to 2073. A window of 0 keeps the year in
      // the current century.
      if (yearLength <= 2) {
        int windowStart = currentYear - FSettings.TwoDigitYearCenturyWindow;
        year += windowStart / 100 * 100;
        if (FSettings.TwoDigitYearCenturyWindow > 0 && year < windowStart) year += 100;
      }
    } else {
      year = currentYear;
      // A year-first order reads two numbers as month and day.
      if (order == doDMY) day = n1, month = n2;
      else month = n1, day = n2;
    }
    // Allows one closing separator, as in "1.2.2024."; trailing blanks go too, so that AtEnd can
    // hold.
    Char(FSettings.DateSeparator);
    Blanks();
    return TryEncodeDate(year, month, day, date);
  }

  bool Time(TDateTime& time) {
    int baseHour = AmPm();
    int hour, minute = 0, second = 0, msec = 0, length;
    if (!Number(hour, length)) return false;
    if (Char(FSettings.TimeSeparator)) {
      if (!Number(minute, length)) return false;
      if (Char(FSettings.TimeSeparator)) {
        if (!Number(second, length)) return false;
        // These digits count milliseconds and are not a fraction: .5 means 5 ms.
        if (Char(FSettings.DecimalSeparator) && !Number(msec, length)) return false;
      }
    }
    // A marker after the time is looked for only when none came first, so "AM 5 PM" leaves text
    // over and fails.
    if (baseHour < 0) baseHour = AmPm();
    if (baseHour >= 0) {
      // With a marker the hour must be 1 to 12: 12:30 AM becomes 0:30, 12:30 PM stays 12:30 and 1
      // PM becomes 13.
      if (hour == 0 || hour > 12) return false;
      if (hour == 12) hour = 0;
      hour += baseHour;
    }
    Blanks();
    return TryEncodeTime(hour, minute, second, msec, time);
  }

private:
  // 0 after an AM text, 12 after a PM text, -1 when there is none.
  int AmPm() {
    if (Text(FSettings.TimeAMString) || Text("AM")) return 0;
    if (Text(FSettings.TimePMString) || Text("PM")) return 12;
    return -1;
  }

  std::string_view FText;
  const TFormatSettings& FSettings;
  std::size_t FPos = 0;
};

}  // namespace

std::string FormatDateTime(std::string_view format, TDateTime value) {
  return FormatDateTime(format, value, FormatSettings());
}

std::string FormatDateTime(std::string_view format, TDateTime value, const TFormatSettings& settings) {
  TDateWriter writer(value, settings);
  writer.Write(format.empty() ? std::string_view("c") : format, 0);
  return writer.Text();
}

std::string DateToStr(TDateTime value) { return DateToStr(value, FormatSettings()); }
std::string DateToStr(TDateTime value, const TFormatSettings& settings) {
  return FormatDateTime("ddddd", value, settings);
}
std::string TimeToStr(TDateTime value) { return TimeToStr(value, FormatSettings()); }
std::string TimeToStr(TDateTime value, const TFormatSettings& settings) {
  return FormatDateTime("tt", value, settings);
}
std::string DateTimeToStr(TDateTime value) { return DateTimeToStr(value, FormatSettings()); }
std::string DateTimeToStr(TDateTime value, const TFormatSettings& settings) {
  return FormatDateTime("c", value, settings);
}

// value may already be changed when the result is false, since text left over is noticed only
// after the date is stored.
bool TryStrToDate(std::string_view s, TDateTime& value, const TFormatSettings& settings) {
  TDateScanner scanner(s, settings);
  return scanner.Date(value) && scanner.AtEnd();
}

bool TryStrToTime(std::string_view s, TDateTime& value, const TFormatSettings& settings) {
  TDateScanner scanner(s, settings);
  return scanner.Time(value) && scanner.AtEnd();
}

bool TryStrToDateTime(std::string_view s, TDateTime& value, const TFormatSettings& settings) {
  TDateScanner scanner(s, settings);
  TDateTime date, time = 0;
  // After the date the text must end or go on with a time. If this fails, the text is read again
  // from its start as a time alone.
  if (scanner.Date(date) && (scanner.AtEnd() || (scanner.Time(time) && scanner.AtEnd()))) {
    // Before day 0 the time is subtracted: day -1 at 06:00 is -1.25.
    value = date >= 0 ? date + time : date - time;
    return true;
  }
  return TryStrToTime(s, value, settings);
}

namespace {
// message needs one %s for the text. A failed conversion throws before the unset value could be
// returned.
template <typename F>
TDateTime Convert(std::string_view s, const TFormatSettings& settings, F tryConvert, const char* message) {
  TDateTime value;
  if (!tryConvert(s, value, settings)) throw EConvertError(Format(message, {s}, settings));
  return value;
}
}  // namespace

TDateTime StrToDate(std::string_view s) { return StrToDate(s, FormatSettings()); }
TDateTime StrToDate(std::string_view s, const TFormatSettings& settings) {
  return Convert(s, settings, TryStrToDate, SInvalidDate);
}
TDateTime StrToTime(std::string_view s) { return StrToTime(s, FormatSettings()); }
TDateTime StrToTime(std::string_view s, const TFormatSettings& settings) {
  return Convert(s, settings, TryStrToTime, SInvalidTime);
}
TDateTime StrToDateTime(std::string_view s) { return StrToDateTime(s, FormatSettings()); }
TDateTime StrToDateTime(std::string_view s, const TFormatSettings& settings) {
  return Convert(s, settings, TryStrToDateTime, SInvalidDateTime);
}
