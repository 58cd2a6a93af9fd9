/*
 * Checks the value classes from two sides. Operators, conversions and string handling are run as
 * small scripts through Evaluate, where the declared result type takes part, since the final
 * assignment to Result converts once more. Failed assignments, change notices and enumeration
 * values are tested on value objects directly, because a script's result text would not show a
 * return code or a notification.
 */
#include "script/raValues.h"

#include <gtest/gtest.h>

#include "platform/core/Exceptions.h"
#include "tests/script/raScriptFixture.h"

namespace {

// ResultType is the type declared for the function, so it decides the last conversion before the
// result is turned into text.
struct TCase {
  const char* ResultType;
  const char* Expression;
  const char* Result;
};

// Shared by the tests below so that an expression can use any of these variables without declaring
// it.
const char* kVars =
    "var i: integer; d: double; e: extended; c: currency; s: string; ch: char; b: boolean; v: variant;"
    " dt: date; sg: single;\r\n";

}  // namespace

TEST(raValues, OperatorsAcrossTheNumberClasses) {
  // Some results differ from what other languages give. Dividing by zero yields 0 instead of
  // failing, and 5 and 3 is 0 where a bitwise and would give 1. Division of whole numbers cuts
  // toward zero: -7 div 2 is -3, and the remainder -1 makes up -7 again. Strings compare by
  // character code, so 'a' (97) is not below 'B' (66).
  for (TCase c : {TCase{"variant", "1 + 2", "3"}, TCase{"variant", "1.5 + 1.5", "3"}, TCase{"variant", "7 / 2", "3.5"},
                  TCase{"variant", "6 / 2", "3"}, TCase{"variant", "5 div 0", "0"}, TCase{"variant", "5 / 0", "0"},
                  TCase{"variant", "-7 div 2", "-3"}, TCase{"variant", "-7 mod 2", "-1"},
                  TCase{"variant", "5 and 3", "0"}, TCase{"variant", "2147483647 + 0.0", "2147483647"},
                  TCase{"boolean", "1 = 1.0", "True"},
                  TCase{"boolean", "'abc' < 'abd'", "True"}, TCase{"boolean", "'a' < 'B'", "False"},
                  TCase{"boolean", "'A' = 'a'", "False"}, TCase{"boolean", "'ab' < 'abc'", "True"},
                  TCase{"string", "'x' - 'y'", ""}, TCase{"boolean", "False < True", "True"},
                  TCase{"boolean", "True and False", "False"}, TCase{"boolean", "3 is 3", "False"}}) {
    EXPECT_EQ(Evaluate(c.ResultType, "", std::string("Result := ") + c.Expression + ";"), c.Result) << c.Expression;
  }
  // The class of a result, not only its text.
  auto program = CompileSource("function F: variant;\r\nvar e: extended;\r\nbegin\r\n  e := 0.1 + 0.2;\r\n"
                               "  Result := 7 / 2;\r\nend;");
  ASSERT_TRUE(program->Compiled());
  program->Execute();
  EXPECT_EQ(program->Variables(0)->Value()->GetDataType(), TraDataType::daExtended);
}

TEST(raValues, MixingIntegerDoubleAndCurrency) {
  // Currency keeps four decimals and rounds, so 1.23456 becomes 1.2346, while an integer cuts the
  // fraction and takes 12 from 12.99. In the third case 3 * 0.25 is 0.75 and 3 div 2 is 1, which
  // together make 1.75.
  for (TCase c : {TCase{"currency", "c := 1.23456; Result := c", "1.2346"},
                  TCase{"currency", "c := 2; Result := c * 1.5 + 1", "4"},
                  TCase{"double", "i := 3; d := 0.25; Result := i * d + i div 2", "1.75"},
                  TCase{"integer", "c := 12.99; Result := c", "12"},
                  TCase{"extended", "c := 0.5; i := 2; Result := c / i + 0.5", "0.75"},
                  TCase{"single", "sg := 1; Result := sg / 3", "0.33333334"},
                  TCase{"double", "dt := 1.5; Result := dt", "0"},  // a double takes no date
                  TCase{"extended", "dt := 1.5; Result := dt + 1", "2.5"},
                  TCase{"integer", "v := 5; i := v * 2; Result := i", "10"}}) {
    EXPECT_EQ(Evaluate(c.ResultType, kVars, std::string(c.Expression) + ";"), c.Result) << c.Expression;
  }
}

TEST(raValues, StringsCharactersAndBig5Text) {
  // 中文 許功蓋 (0x5C trail bytes) and 共世 (0x40 trail bytes).
  const std::string big5 = "\xa4\xa4\xa4\xe5\xb3\\\xa5\\\xbb\\";
  EXPECT_EQ(Evaluate("string", kVars, "s := '" + big5 + "'; Result := s + '\xa6@\xa5@';"), big5 + "\xa6@\xa5@");
  // Both characters share the lead byte A4, so the second bytes decide: A4 comes before E5.
  EXPECT_EQ(Evaluate("boolean", kVars, "Result := '\xa4\xa4' < '\xa4\xe5';"), "True");
  // A char variable keeps the first character of a longer string.
  EXPECT_EQ(Evaluate("string", kVars, "ch := 'ab'; Result := ch + 'z';"), "az");
  EXPECT_EQ(Evaluate("string", kVars, "ch := 'q'; s := ch; Result := s + ch;"), "qq");
  EXPECT_EQ(Evaluate("boolean", kVars, "ch := 'b'; Result := ch > 'a';"), "True");
  EXPECT_EQ(Evaluate("string", kVars, "v := 'it''s'; Result := v + '!';"), "it's!");
}

TEST(raValues, AssignmentsThatFailLeaveTheTargetAlone) {
  TraIntegerValue target(7);
  TraStringValue text("9");
  EXPECT_FALSE(target.AssignValue(&text));
  EXPECT_EQ(target.Value(), 7);
  TraBooleanValue flag(true);
  TraVariantValue holdsText(Variant("True"));
  // The variant holds the text "True", not a Boolean, and is refused; the one holding false is
  // accepted.
  EXPECT_FALSE(flag.AssignValue(&holdsText));
  TraVariantValue holdsBoolean(Variant(false));
  EXPECT_TRUE(flag.AssignValue(&holdsBoolean));
  EXPECT_FALSE(flag.Value());
  TraDateValue date(0);
  TraTimeValue time(0.25);
  EXPECT_FALSE(date.AssignValue(&time));
  TraCharValue ch('x');
  TraVariantValue empty{Variant()};
  // An empty variant is treated differently by each target: a char becomes a space, a variant
  // becomes empty as well, and an integer throws instead of returning false.
  EXPECT_TRUE(ch.AssignValue(&empty));
  EXPECT_EQ(ch.Value(), ' ');
  TraVariantValue copy;
  EXPECT_TRUE(copy.AssignValue(&empty));
  EXPECT_TRUE(copy.Value().IsNull());
  EXPECT_THROW(target.AssignValue(&empty), EVariantTypeCastError);

  int notified = 0;
  TraCommunicator listener;
  // Other operations add 0, so only value changes are counted. The listener joins late, which
  // leaves the assignments above out of the count.
  listener.SetOnNotify([&](TraCommunicator*, TraCommunicator*, int op) { notified += op == raopValueChanged; });
  target.AddNotify(&listener);
  target.AssignValue(&text);
  target.SetValue(1);
  EXPECT_EQ(notified, 2);  // failed or not, the links hear of it
}

TEST(raValues, EnumerationsAndSubranges) {
  TraEnumValue unit("TppUnitType", 4);
  EXPECT_EQ(unit.GetAsText(), "utMMThousandths");
  TraBooleanValue t(true);
  // A Boolean is taken by its ordinal, so True moves the enumeration from 4 to 1.
  EXPECT_TRUE(unit.AssignValue(&t));
  EXPECT_EQ(unit.Ord(), 1);
  EXPECT_EQ(Evaluate("boolean", "", "Result := utInches = utInches;"), "True");
  EXPECT_EQ(Evaluate("boolean", "", "Result := utInches < utMillimeters;"), "True");
  EXPECT_EQ(Evaluate("integer", "var u: TppUnitType;\r\n", "u := utMillimeters; case u of utInches: Result := 1;"
                                                          " utMillimeters: Result := 2; end;"),
            "2");
  EXPECT_EQ(TraDateValue(0).GetAsText(), "");
  EXPECT_EQ(TraTimeValue(0).GetAsText(), "");
  // The factory has no object for these two types and returns null; for a variant it returns a new
  // one that the caller must free.
  EXPECT_EQ(raCreateValue(TraDataType::daUnknown), nullptr);
  EXPECT_EQ(raCreateValue(TraDataType::daMethod), nullptr);
  std::unique_ptr<TraValue> variant(raCreateValue(TraDataType::daVariant));
  EXPECT_EQ(variant->GetAsText(), "0");
}
