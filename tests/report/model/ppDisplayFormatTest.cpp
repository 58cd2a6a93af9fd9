/*
 * Checks how values become text from a format string, a data type and a variant, and which
 * predefined formats each type offers. Most tests run in a fixture that swaps the process-wide
 * format settings for US English, since separators, currency symbol and date order come from
 * there. An empty format selects the default for the type, while a given format is split into
 * sections or used as a date picture or mask. The last test replaces the formatter behind ppFormat
 * and then restores it.
 */
#include "report/model/ppDisplayFormat.h"

#include "platform/core/CodePage.h"
#include "platform/core/DateTime.h"
#include "platform/core/FormatSettings.h"

#include <gtest/gtest.h>

namespace {

using enum TppDataType;

// Runs the tests with one locale and puts the process's settings back.
class ppDisplayFormatTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Saved by value before the overwrite, so TearDown can restore it even after a test has
    // switched to another locale.
    FSaved = FormatSettings();
    FormatSettings() = TFormatSettings::EnUS();
  }
  void TearDown() override { FormatSettings() = FSaved; }

private:
  TFormatSettings FSaved;
};

// The afternoon time matters: hour 13 tells the 12-hour formats from the 24-hour ones.
const TDateTime Mar4 = EncodeDateTime(1995, 3, 4, 13, 30, 55, 0);

}  // namespace

TEST_F(ppDisplayFormatTest, Booleans) {
  struct Case {
    const char* Format;
    bool Value;
    const char* Expected;
  };
  // Only the first semicolon separates the true text from the false text, so "a;b;c" gives "b;c"
  // for false. Without a semicolon the false text is empty.
  for (const Case& c : std::vector<Case>{{"Yes;No", true, "Yes"},
                                         {"Yes;No", false, "No"},
                                         {"OK;", false, ""},
                                         {"OK", true, "OK"},
                                         {"OK", false, ""},
                                         {";Not OK", true, ""},
                                         {";Not OK", false, "Not OK"},
                                         {"a;b;c", false, "b;c"}}) {
    EXPECT_EQ(ppFormat(c.Format, dtBoolean, Variant(c.Value)), c.Expected) << c.Format << " " << c.Value;
  }
  // A value that is no Boolean is shown as its text.
  EXPECT_EQ(ppFormat("Yes;No", dtBoolean, Variant("maybe")), "maybe");
  EXPECT_EQ(ppFormat("", dtBoolean, Variant(true)), VarToStr(Variant(true)));
}

TEST_F(ppDisplayFormatTest, NullIsEmptyWhateverTheFormat) {
  for (TppDataType type : {dtBoolean, dtDate, dtDouble, dtCurrency, dtString}) {
    EXPECT_EQ(ppFormat("", type, Null()), "");
    EXPECT_EQ(ppFormat("#,0.00", type, Null()), "");
  }
}

TEST_F(ppDisplayFormatTest, Numbers) {
  EXPECT_EQ(ppFormat("", dtDouble, Variant(1234.4)), "1234.4");
  EXPECT_EQ(ppFormat("", dtInteger, Variant(int32_t{-17})), "-17");
  EXPECT_EQ(ppFormat("", dtDouble, Variant(0.1 + 0.2)), "0.3");  // 15 significant digits
  // The second section formats negative values and brings its own sign or parentheses.
  EXPECT_EQ(ppFormat("#,0.00;-#,0.00", dtDouble, Variant(-1234.4)), "-1,234.40");
  EXPECT_EQ(ppFormat("#,0.00;(#,0.00)", dtExtended, Variant(-1234.4)), "(1,234.40)");
  // With one section a negative number gets a plain minus sign. The percent sign is literal text
  // here, so the value is not multiplied by 100.
  EXPECT_EQ(ppFormat("0.00 %", dtSingle, Variant(-1234.4)), "-1234.40 %");
  // Currency formats follow the locale's layout; only the decimals come from the format.
  EXPECT_EQ(ppFormat("$#,0.00;($#,0.00)", dtDouble, Variant(1234.4)), "$1,234.40");
  EXPECT_EQ(ppFormat("$#,0.00;($#,0.00)", dtDouble, Variant(-1234.4)), "($1,234.40)");
  // The decimals are taken from the first section, which has none, so 1234.4 becomes 1,234 even
  // though the second section has two.
  EXPECT_EQ(ppFormat("$#,0;($#,0.00)", dtDouble, Variant(1234.4)), "$1,234");
  EXPECT_EQ(ppFormat("", dtCurrency, Variant(Currency::FromDouble(1234.4))), "$1,234.40");
  // The raw value counts ten-thousandths: 123456789 stands for 12345.6789.
  EXPECT_EQ(ppFormat("#,0.0000", dtCurrency, Variant(Currency::FromRaw(123456789))), "12,345.6789");
  // Too large for 32 bits, so it shows that the value is not narrowed on the way.
  EXPECT_EQ(ppFormat("0", dtLargeInt, Variant(int64_t{123456789012})), "123456789012");
}

TEST_F(ppDisplayFormatTest, CurrencyUsesTheProcessLocale) {
  FormatSettings() = TFormatSettings::ZhTW();
  EXPECT_EQ(ppFormat("", dtCurrency, Variant(Currency::FromInt(-5))), "-NT$5.00");
  // The dollar sign in the format only marks it as currency. The symbol printed is the locale's,
  // for an integer value too.
  EXPECT_EQ(ppFormat("$#,0.0;-$#,0.0", dtInteger, Variant(int32_t{1500})), "NT$1,500.0");
}

TEST_F(ppDisplayFormatTest, DatesAndTimes) {
  Variant when = VarFromDateTime(Mar4);
  EXPECT_EQ(ppFormat("", dtDate, when), "3/4/1995");
  EXPECT_EQ(ppFormat("", dtTime, when), "1:30:55 PM");
  EXPECT_EQ(ppFormat("", dtDateTime, when), "3/4/1995 1:30:55 PM");
  // A time of exactly midnight is dropped from the default date and time text.
  EXPECT_EQ(ppFormat("", dtDateTime, VarFromDateTime(EncodeDate(1995, 3, 4))), "3/4/1995");
  EXPECT_EQ(ppFormat("mmmm d, yyyy", dtDate, when), "March 4, 1995");
  EXPECT_EQ(ppFormat("dd-mmm-yy", dtDateTime, when), "04-Mar-95");
  EXPECT_EQ(ppFormat("h:nn AM/PM", dtTime, when), "1:30 PM");
  // Without an AM/PM marker the hours run to 23, so 1 PM is shown as 13.
  EXPECT_EQ(ppFormat("m/d/yy h:nn:ss", dtDateTime, when), "3/4/95 13:30:55");
}

TEST_F(ppDisplayFormatTest, TextsAndOtherTypes) {
  EXPECT_EQ(ppFormat("", dtMemo, Variant("line 1\r\nline 2 100 %")), "line 1\r\nline 2 100 %");
  // Backslashes mark literal characters, and the ten digits fill the remaining places. The next
  // case passes an integer, which is turned into text before its mask is applied.
  EXPECT_EQ(ppFormat("!\\(999\\)\\ 000\\-0000;0; ", dtString, Variant("8005551212")), "(800) 555-1212");
  EXPECT_EQ(ppFormat("000\\-00\\-0000;0; ", dtChar, Variant(int32_t{123456789})), "123-45-6789");
  for (TppDataType type : {dtVariant, dtBLOB, dtGraphic, dtNotKnown}) {
    EXPECT_EQ(ppFormat("", type, Variant("x")), "");
    EXPECT_EQ(ppFormat("0", type, Variant(1.0)), "");
  }
}

TEST(ppGetDisplayFormats, PredefinedFormatsPerType) {
  TStringList list;
  // This leftover entry must vanish, because the call replaces the list's contents instead of
  // appending to them.
  list.Add("stale");
  ppGetDisplayFormats(dtBoolean, list);
  ASSERT_EQ(list.Count(), 8);
  // Each entry holds a sample, the character \x01 and then the format itself. The sample may be
  // empty, as in the last Boolean entry.
  EXPECT_EQ(list[0], "Yes\x01Yes;No");
  EXPECT_EQ(list[7], "\x01;Not Done");
  ppGetDisplayFormats(dtDateTime, list);
  ASSERT_EQ(list.Count(), 11);
  EXPECT_EQ(list[0], "3/4/95 1:30:55 PM\x01m/d/yy h:nn:ss AM/PM");
  // The literal is split after \x01 because a hex escape takes in every hex digit that follows,
  // and the d's of "dd" would become part of it.
  EXPECT_EQ(list[6], "04-Mar-95 \x01" "dd-mmm-yy");
  ppGetDisplayFormats(dtCurrency, list);
  ASSERT_EQ(list.Count(), 9);
  EXPECT_EQ(list[1], "-1,234.40\x01#,0.00;-#,0.00");
  ppGetDisplayFormats(dtString, list);
  ASSERT_EQ(list.Count(), 8);
  EXPECT_EQ(list[0], "Phone\x01!\\(999\\)\\ 000\\-0000;0; ");
  ppGetDisplayFormats(dtMemo, list);
  EXPECT_EQ(list.Count(), 0);
  ppGetDisplayFormats(dtTime, list);
  EXPECT_EQ(list.Count(), 4);
}

namespace {

// Wraps the inherited result in brackets, which shows both that the override is reached and that
// it can still call the standard formatting.
class TUpperDisplayFormat : public TppDisplayFormat {
public:
  std::string Format(const std::string& aDisplayFormat, TppDataType aDataType, const Variant& aValue) const override {
    std::string text = "[";
    text += TppDisplayFormat::Format(aDisplayFormat, aDataType, aValue);
    return text += "]";
  }
};

}  // namespace

TEST(ppDisplayFormat, ARegisteredDescendantTakesOver) {
  TUpperDisplayFormat replacement;
  ppRegisterDisplayFormat(&replacement);
  EXPECT_EQ(ppFormat("", dtString, Variant("a")), "[a]");
  // Passing null brings the standard formatter back. It has to happen before the test ends,
  // because the replacement lives on this stack frame.
  ppRegisterDisplayFormat(nullptr);
  EXPECT_EQ(ppFormat("", dtString, Variant("a")), "a");
}
