#pragma once
#include <array>
#include <string>

// The locale settings that formatting and parsing read, in place of the
// system locale: texts are bytes of the active code page. The process object
// starts with the suite's Traditional Chinese (Taiwan) settings.
struct TFormatSettings {
  char DecimalSeparator = '.';
  char ThousandSeparator = ',';
  char DateSeparator = '/';
  char TimeSeparator = ':';
  char ListSeparator = ',';
  std::string ShortDateFormat;
  std::string LongDateFormat;
  std::string ShortTimeFormat;
  std::string LongTimeFormat;
  std::string TimeAMString;
  std::string TimePMString;
  std::string CurrencyString;
  // Positive layout 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"; negative layouts 0 to 15 as the
  // class library numbers them (0 "($1)", 1 "-$1", ... 15 "(1 $)").
  int CurrencyFormat = 0;
  int NegCurrFormat = 1;
  int CurrencyDecimals = 2;
  std::array<std::string, 12> ShortMonthNames;
  std::array<std::string, 12> LongMonthNames;
  std::array<std::string, 7> ShortDayNames;  // Sunday first
  std::array<std::string, 7> LongDayNames;
  // Two-digit years read within this many years of the current year.
  int TwoDigitYearCenturyWindow = 50;

  // Taiwan: "yyyy/mm/dd", 12-hour time with the AM/PM text first, "NT$".
  static TFormatSettings ZhTW();
  // English names, "m/d/yyyy", "h:nn AMPM", "$": machine-neutral texts.
  static TFormatSettings EnUS();
};

// The process's settings (created as ZhTW() from the code page active at first use).
TFormatSettings& FormatSettings();
