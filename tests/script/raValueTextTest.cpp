/*
 * Turns one value of each type into text, parses that text into a fresh buffer and prints it
 * again. Texts are compared rather than values, so a type whose text drops digits still passes
 * when its text is stable.
 */
#include "script/raValueText.h"

#include <gtest/gtest.h>

#include "platform/core/DateTime.h"

// Every data type's text parses back to the value it came from.
TEST(raValueText, TextsRoundTripByDataType) {
  using D = TraDataType;
  TraValueBuffer v;
  v.Integer = -42;
  v.Char = 'Z';
  v.Single = 0.1f;
  v.Double = 1234.5678901234;
  v.Extended = 2.5L;
  v.Curr = Currency::FromRaw(123456);  // 12.3456
  v.String = "\xA5\x5C\xB6\x7D";      // Big5 with trail bytes 0x5C and 0x7D
  v.Boolean = true;
  v.Var = Variant(int32_t{7});
  struct TCase {
    D Type;
    const char* Text;  // "" when the exact text is not the point
  };
  // The character is written as its number, 90 for 'Z', and the currency 12.3456 is rounded to two
  // decimals, so parsing gives back 12.35 and not the original amount.
  for (TCase c : {TCase{D::daInteger, "-42"}, TCase{D::daChar, "90"}, TCase{D::daSingle, "0.1"},
                  TCase{D::daDouble, "1234.5678901234"}, TCase{D::daExtended, "2.5"}, TCase{D::daCurrency, "12.35"},
                  TCase{D::daString, "\xA5\x5C\xB6\x7D"}, TCase{D::daBoolean, "True"}, TCase{D::daVariant, "7"}}) {
    std::string text = raValueToText(c.Type, v);
    EXPECT_EQ(text, c.Text) << static_cast<int>(c.Type);
    TraValueBuffer back;
    ASSERT_TRUE(raTextToValue(c.Type, text, back)) << text;
    EXPECT_EQ(raValueToText(c.Type, back), text);
  }
  for (D d : {D::daDateTime, D::daDate, D::daTime}) {
    TraValueBuffer when;
    when.Double = EncodeDateTime(2026, 12, 26, 13, 45, 10, 0);
    std::string text = raValueToText(d, when);
    TraValueBuffer back;
    ASSERT_TRUE(raTextToValue(d, text, back)) << text;
    EXPECT_EQ(raValueToText(d, back), text);
  }
  EXPECT_EQ(raValueToText(D::daObject, v), "");
  EXPECT_FALSE(raTextToValue(D::daMethod, "x", v));
  // Case matters: "True" parses above, "true" does not. A bad integer throws instead of returning
  // false.
  EXPECT_FALSE(raTextToValue(D::daBoolean, "true", v));
  EXPECT_ANY_THROW(raTextToValue(D::daInteger, "12x", v));
}
