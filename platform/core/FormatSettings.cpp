/*
 * Builds two ready-made locale records, Taiwanese and US English, and holds the one record that
 * the process shares. Each builder fills a fresh record and returns it by value; fields it leaves
 * alone, such as the separators, keep the defaults given in the struct. FormatSettings() hands out
 * a mutable reference, so a change made through it reaches all later readers of the shared record.
 */
#include "platform/core/FormatSettings.h"

#include "platform/core/CodePage.h"

namespace {

const std::array<std::string, 12> kEnglishShortMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const std::array<std::string, 12> kEnglishLongMonths = {"January", "February", "March",     "April",
                                                         "May",     "June",     "July",      "August",
                                                         "September", "October", "November", "December"};
const std::array<std::string, 7> kEnglishShortDays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const std::array<std::string, 7> kEnglishLongDays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                      "Thursday", "Friday", "Saturday"};

}  // namespace

TFormatSettings TFormatSettings::ZhTW() {
  TFormatSettings s;
  s.ShortDateFormat = "yyyy/mm/dd";
  // The single quotes make the three characters literal text in the date pattern; FromUTF8
  // converts them for the active code page.
  s.LongDateFormat = FromUTF8("yyyy'年'm'月'd'日'");
  s.ShortTimeFormat = "AMPM hh:nn";
  s.LongTimeFormat = "AMPM hh:nn:ss";
  s.TimeAMString = FromUTF8("上午");
  s.TimePMString = FromUTF8("下午");
  s.CurrencyString = "NT$";
  s.CurrencyFormat = 0;
  // Layout 1 puts the minus first, as in "-NT$1"; EnUS() takes layout 0, "($1)".
  s.NegCurrFormat = 1;
  s.CurrencyDecimals = 2;
  static const char* const kMonths[] = {"一", "二", "三", "四", "五", "六", "七", "八", "九", "十", "十一", "十二"};
  for (int i = 0; i < 12; ++i) {
    s.ShortMonthNames[i] = FromUTF8(std::string(kMonths[i]) + "月");
    s.LongMonthNames[i] = s.ShortMonthNames[i];
  }
  static const char* const kDays[] = {"日", "一", "二", "三", "四", "五", "六"};
  for (int i = 0; i < 7; ++i) {
    // Index 0 is Sunday, so it yields "週日" here and "星期日" below.
    s.ShortDayNames[i] = FromUTF8(std::string("週") + kDays[i]);
    s.LongDayNames[i] = FromUTF8(std::string("星期") + kDays[i]);
  }
  return s;
}

TFormatSettings TFormatSettings::EnUS() {
  TFormatSettings s;
  s.ShortDateFormat = "m/d/yyyy";
  s.LongDateFormat = "dddd, mmmm dd, yyyy";
  s.ShortTimeFormat = "h:nn AMPM";
  s.LongTimeFormat = "h:nn:ss AMPM";
  s.TimeAMString = "AM";
  s.TimePMString = "PM";
  s.CurrencyString = std::string(1, '$');  // a one-letter literal trips a false warning of GCC 12
  s.CurrencyFormat = 0;
  s.NegCurrFormat = 0;
  s.ShortMonthNames = kEnglishShortMonths;
  s.LongMonthNames = kEnglishLongMonths;
  s.ShortDayNames = kEnglishShortDays;
  s.LongDayNames = kEnglishLongDays;
  return s;
}

TFormatSettings& FormatSettings() {
  // Built on the first call only, so a later code page change does not convert the texts already
  // stored.
  static TFormatSettings settings = TFormatSettings::ZhTW();
  return settings;
}
