/*
 * Checks script expressions from source text to result. Evaluate compiles a fragment inside a
 * function and gives the result as text, while CompileSource stops after compiling, so type errors
 * can be told apart from run-time conversion. The last test builds a node directly and asks for
 * its text and for type compatibility.
 */
#include "script/raExpression.h"

#include <gtest/gtest.h>

#include "tests/script/raScriptFixture.h"

namespace {

const char* kVars = "var a, b, c: integer; t: boolean; d: double; s: string; v: variant;\r\n";

}  // namespace

// Operators of one level group from the left: 10 - 4 - 3 is (10 - 4) - 3 = 3, and 7 mod 4 * 2 is 3
// * 2 = 6. An open parenthesis that is never closed still gives a value.
TEST(raExpression, TwoPrecedenceLevelsLeftToRight) {
  struct TCase {
    const char* Expression;
    const char* Result;
  };
  for (TCase c : {TCase{"1 + 2 * 3", "7"}, TCase{"(1 + 2) * 3", "9"}, TCase{"10 - 4 - 3", "3"},
                  TCase{"8 div 2 div 2", "2"}, TCase{"2 * (1 + 3 * 4 - 5)", "16"}, TCase{"2 * (1 + 3 * 4) + 5", "31"},
                  TCase{"-2 * 3", "-6"}, TCase{"3 * -2", "-6"}, TCase{"- -4", "4"}, TCase{"+5 - -5", "10"},
                  TCase{"7 mod 4 * 2", "6"}, TCase{"(((2)))", "2"}, TCase{"(1 + 2", "3"}}) {
    EXPECT_EQ(Evaluate("integer", "", std::string("Result := ") + c.Expression + ";"), c.Result) << c.Expression;
  }
  EXPECT_EQ(Evaluate("boolean", kVars, "a := 1; b := 2; t := True;\r\nResult := not (a > b) and t;"), "True");
  EXPECT_EQ(Evaluate("boolean", kVars, "a := 1; b := 2; Result := (a > 0) or (b > 5);"), "True");
  EXPECT_EQ(Evaluate("boolean", "", "Result := not not True;"), "True");
}

TEST(raExpression, TypeChecksWhileCompiling) {
  struct TCase {
    const char* Body;
    bool Compiles;
  };
  // Comparisons share a level with + and or, so a = b + c groups as (a = b) + c and mixes boolean
  // with integer. Variants compare with anything here because their type is known only at run
  // time.
  for (TCase c : {TCase{"a := b + c;", true}, TCase{"t := a = b + c;", false}, TCase{"t := (a = b) and t;", true},
                  TCase{"t := a > 0 or b > 0;", false}, TCase{"t := 1;", false}, TCase{"a := d * 2.5;", true},
                  TCase{"t := s = 1;", false}, TCase{"t := v = 1;", true}, TCase{"t := v = 'x';", true},
                  TCase{"s := 'a' + 1;", false}, TCase{"a := s;", false}, TCase{"if a then a := 1;", false}}) {
    auto program = CompileSource(std::string("procedure P;\r\n") + kVars + "begin\r\n  " + c.Body + "\r\nend;");
    EXPECT_EQ(program->Compiled(), c.Compiles) << c.Body << " " << FirstError(*program);
    if (!c.Compiles && program->HasErrors() && program->Errors(0)->ErrorCode == ceIncompatibleTypes)
      EXPECT_EQ(program->Errors(0)->LineNo, 4) << c.Body;
  }
}

TEST(raExpression, AssignmentsConvertAtRunTime) {
  // A double loses its fraction towards zero: -3.9 becomes -3, not -4.
  EXPECT_EQ(Evaluate("integer", kVars, "d := 3.9; Result := d;"), "3");
  EXPECT_EQ(Evaluate("integer", kVars, "d := -3.9; Result := d;"), "-3");
  EXPECT_EQ(Evaluate("string", kVars, "s := 'x'; s := (s + 'y'; Result := s;"), "xy");
}

TEST(raExpression, OperatorsWithoutOperandsDoNotCompile) {
  // Unlike a missing closing parenthesis, a surplus one is an error.
  for (const char* body : {"a := 1 + ;", "a := ;", "if then a := 1;", "a := 1 2;", "a := (1))"}) {
    auto program = CompileSource(std::string("procedure P;\r\n") + kVars + "begin\r\n  " + body + "\r\nend;");
    EXPECT_FALSE(program->Compiled()) << body;
  }
}

TEST(raExpression, TextOfNodes) {
  TraExpression e;
  e.ReturnDataType = TraDataType::daBoolean;
  EXPECT_EQ(e.GetAsText(), "Assignment: daBoolean");
  e.AllowAssignment = false;
  EXPECT_EQ(e.GetAsText(), "daBoolean");
  EXPECT_TRUE(raTypesCompatible(TraDataType::daEnum, TraDataType::daInteger));
  EXPECT_FALSE(raTypesCompatible(TraDataType::daBoolean, TraDataType::daInteger));
  EXPECT_FALSE(raTypesCompatible(TraDataType::daMethod, TraDataType::daVariant));
  EXPECT_TRUE(raTypesCompatible(TraDataType::daCurrency, TraDataType::daInteger));
}
