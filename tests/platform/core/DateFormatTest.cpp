/*
 * Pins down how date and time patterns become text and how text is read back. Formatting runs one
 * fixed moment through patterns, while reading covers a date alone, a time alone and both
 * together. Both directions take a TFormatSettings, and several tests alter a copy of it to show
 * which separators and field orders come from there. Results are compared byte for byte, with
 * Chinese text written as Big5 escapes.
 */
#include "platform/core/DateFormat.h"

#include "platform/core/CodePage.h"
#include "platform/core/Exceptions.h"

#include <gtest/gtest.h>

namespace {

// 2026-03-04 13:05:09.007, a Wednesday.
const TDateTime kMoment = EncodeDateTime(2026, 3, 4, 13, 5, 9, 7);

struct TCase {
  const char* Pattern;
  const char* Expected;
};

TEST(FormatDateTime, PatternTable) {
  const TFormatSettings fs = TFormatSettings::EnUS();
  // The meaning of m depends on what stands before it: in yyyymmdd no hour precedes mm, so it
  // gives the month 03, while in hh:mm:ss it gives the minutes 05. nn means minutes wherever it
  // stands.
  const TCase cases[] = {
      {"m/d/yy", "3/4/26"},
      {"mm/dd/yyyy", "03/04/2026"},
      {"d-mmm-yy", "4-Mar-26"},
      {"mmmm d, yyyy", "March 4, 2026"},
      {"ddd dddd", "Wed Wednesday"},
      {"h:nn AM/PM", "1:05 PM"},
      {"h:nn am/pm", "1:05 pm"},
      {"h:nn a/p", "1:05 p"},
      {"hh:mm:ss", "13:05:09"},     // m after h is minutes
      {"h:nn:ss.zzz", "13:05:09.007"},
      {"h:nn:ss.z", "13:05:09.7"},
      {"ampm h", "PM 1"},           // an AM/PM before the hour also makes it 12-hour
      {"h am/pm m", "1 pm 3"},      // m after the AM/PM is the month again
      {"yyyy'mm'dd", "2026mm04"},
      {"\"Day\" d", "Day 4"},
      {"ddddd", "3/4/2026"},
      {"c", "3/4/2026 1:05:09 PM"},
      {"", "3/4/2026 1:05:09 PM"},
      {"t", "1:05 PM"},
      {"yyyymmdd", "20260304"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatDateTime(c.Pattern, kMoment, fs), c.Expected) << c.Pattern;
  EXPECT_EQ(FormatDateTime("c", EncodeDate(2026, 3, 4), fs), "3/4/2026");  // midnight: no time
  // On a 12-hour clock both hour 0 and hour 12 are written as 12, so only the marker tells them
  // apart.
  EXPECT_EQ(FormatDateTime("h:nn AM/PM", EncodeTime(0, 30, 0, 0), fs), "12:30 AM");
  EXPECT_EQ(FormatDateTime("h:nn AM/PM", EncodeTime(12, 0, 0, 0), fs), "12:00 PM");
}

TEST(FormatDateTime, SeparatorsComeFromTheSettings) {
  TFormatSettings fs = TFormatSettings::EnUS();
  // In a pattern '/' and ':' are placeholders for the separators in the settings, not literal
  // characters.
  fs.DateSeparator = '-';
  fs.TimeSeparator = '.';
  EXPECT_EQ(FormatDateTime("yyyy/mm/dd hh:nn", kMoment, fs), "2026-03-04 13.05");
}

TEST(FormatDateTime, TaiwanDefaultsInBig5) {
  const TFormatSettings fs = TFormatSettings::ZhTW();
  EXPECT_EQ(DateToStr(kMoment, fs), "2026/03/04");
  EXPECT_EQ(TimeToStr(kMoment, fs), "\xA4\x55\xA4\xC8 01:05:09");                  // 下午
  EXPECT_EQ(DateTimeToStr(kMoment, fs), "2026/03/04 \xA4\x55\xA4\xC8 01:05:09");
  // The literal is split before 3 and 4 because a hex escape takes in as many hex digits as
  // follow: \x7E3 would be one oversized escape.
  EXPECT_EQ(FormatDateTime("dddddd", kMoment, fs), "2026\xA6\x7E" "3\xA4\xEB" "4\xA4\xE9");  // 年 月 日
  EXPECT_EQ(FormatDateTime("mmm dddd", kMoment, fs), "\xA4\x54\xA4\xEB \xAC\x50\xB4\xC1\xA4\x54");  // 三月 星期三
}

TEST(FormatDateTime, Big5TrailBytesAreNotPatternLetters) {
  const TFormatSettings fs = TFormatSettings::EnUS();
  // 千 (A4 64 = 'd'), 造 (B3 79 = 'y'), 多 (A6 68 = 'h'), 山 (A4 73 = 's'), 孑 (A4 6D = 'm'), 許 (B3 5C = '\').
  const std::string literal = "\xA4\x64\xB3\x79\xA6\x68\xA4\x73\xA4\x6D\xB3\x5C";
  // A scan by single bytes would take 0x64 for a day and 0x79 for a year. The literal comes back
  // unchanged only if the pattern is walked by whole characters, so the active code page must pair
  // these bytes.
  EXPECT_EQ(FormatDateTime("yyyy" + literal + "dd", kMoment, fs), "2026" + literal + "04");
}

TEST(StrToDate, ReadsInTheShortDateOrder) {
  TFormatSettings ymd = TFormatSettings::ZhTW();
  TFormatSettings mdy = TFormatSettings::EnUS();
  TFormatSettings dmy = TFormatSettings::EnUS();
  dmy.ShortDateFormat = "dd.mm.yyyy";
  dmy.DateSeparator = '.';
  int thisYear, m, d;
  // A date with two fields takes the current year, so the expected year is read from the clock
  // instead of being fixed.
  DecodeDate(Date(), thisYear, m, d);
  struct {
    const char* Text;
    const TFormatSettings* Settings;
    int Year, Month, Day;
  } cases[] = {
      {"2026/03/04", &ymd, 2026, 3, 4},
      {" 2026 / 3 / 4 ", &ymd, 2026, 3, 4},
      {"3/4", &ymd, thisYear, 3, 4},
      {"3/4/2026", &mdy, 2026, 3, 4},
      {"4.3.2026", &dmy, 2026, 3, 4},
      {"4.3", &dmy, thisYear, 3, 4},
      {"2/29/2024", &mdy, 2024, 2, 29},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StrToDate(c.Text, *c.Settings), EncodeDate(c.Year, c.Month, c.Day)) << c.Text;
  }
  // These fail for different reasons: no text, a single field, month 13, a day February lacks, a
  // separator other than the '/' in ymd, text left over after the date, and letters for numbers.
  for (const char* bad : {"", "2026", "2026/13/01", "2026/02/30", "2026-03-04", "2026/03/04x", "a/b/c"}) {
    TDateTime v;
    EXPECT_FALSE(TryStrToDate(bad, v, ymd)) << bad;
  }
  try {
    StrToDate("2026-03-04", ymd);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "'2026-03-04' is not a valid date");
  }
}

TEST(StrToDate, TwoDigitYearsFallInTheCenturyWindow) {
  TFormatSettings fs = TFormatSettings::EnUS();
  int thisYear, m, d;
  DecodeDate(Date(), thisYear, m, d);
  // If thisYear is 2026, yy is 36 and must read as 2036.
  int yy = (thisYear + 10) % 100;  // ten years ahead: still inside a 50-year window
  int y, mo, da;
  DecodeDate(StrToDate("1/2/" + std::to_string(yy), fs), y, mo, da);
  EXPECT_EQ(y, thisYear + 10);
  // With the same year yy is 66, which must read as 2066, forty years ahead, and not as 1966.
  yy = (thisYear - 60) % 100;  // sixty years back: outside the window, so the next century
  DecodeDate(StrToDate("1/2/" + std::to_string(yy), fs), y, mo, da);
  EXPECT_EQ(y, thisYear + 40);
}

TEST(StrToDateTime, ReadsWhatDateTimeToStrWrites) {
  for (const TFormatSettings& fs : {TFormatSettings::ZhTW(), TFormatSettings::EnUS()}) {
    // DateTimeToStr writes no milliseconds, so the 7 ms of kMoment are lost and the comparison
    // stops at seconds. In the ZhTW text the marker stands before the hour, and the reader must
    // honour it there or 01:05:09 would come back as early morning.
    TDateTime back = StrToDateTime(DateTimeToStr(kMoment, fs), fs);
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", back, fs), "2026-03-04 13:05:09");
  }
  const TFormatSettings fs = TFormatSettings::EnUS();
  EXPECT_DOUBLE_EQ(StrToTime("1:30 PM", fs), EncodeTime(13, 30, 0, 0));
  EXPECT_DOUBLE_EQ(StrToTime("12:15 am", fs), EncodeTime(0, 15, 0, 0));
  // The digits after the point are a count of milliseconds, not a decimal fraction: .5 means 5 ms,
  // not 500.
  EXPECT_DOUBLE_EQ(StrToTime("23:59:58.5", fs), EncodeTime(23, 59, 58, 5));
  EXPECT_DOUBLE_EQ(StrToTime("7", fs), EncodeTime(7, 0, 0, 0));
  // Without a date part the result is a bare time of day, which falls on day 0.
  EXPECT_DOUBLE_EQ(StrToDateTime("10:20", fs), EncodeTime(10, 20, 0, 0));
  EXPECT_THROW(StrToTime("13:00 PM", fs), EConvertError);
  EXPECT_THROW(StrToTime("10:61", fs), EConvertError);
  try {
    StrToDateTime("3/4/2026 25:00", fs);
    FAIL();
  } catch (const EConvertError& e) {
    // The message quotes the whole input, although only the time part is out of range.
    EXPECT_EQ(e.Message(), "'3/4/2026 25:00' is not a valid date and time");
  }
}

}  // namespace
