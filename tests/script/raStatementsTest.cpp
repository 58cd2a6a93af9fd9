/*
 * Checks how statements of the script language run and which forms the compiler takes. Most
 * samples go through Evaluate, which wraps a body into a function, compiles and runs it and hands
 * back text, so a compile error appears as a wrong result. The grammar test stops after compiling.
 * The last two tests keep the program object, because they look at its state after a run or change
 * something it refers to between runs.
 */
#include "script/raStatements.h"

#include <gtest/gtest.h>

#include "tests/script/raScriptFixture.h"

namespace {

// One integer function to run: Declarations and Body are pasted into its source, Result is the
// expected text, and Name appears only when the comparison fails.
struct TSample {
  const char* Name;
  const char* Declarations;
  const char* Body;
  const char* Result;
};

}  // namespace

TEST(raStatements, SamplePrograms) {
  // Many samples read n or x without setting it first, so they rely on integer variables starting
  // at 0. A loop that runs out leaves its variable one step past the bound: 1 to 3 ends with n = 3
  // and i = 4, giving 34, and 3 downto 1 ends with n = 321 and i = 0, giving 3210. In the sample
  // with labels and ranges, 1 adds 1, 2 and 3 add 20, 4 to 6 add 300, and 0 and 7 fall to else for
  // 2000, giving 2321.
  const TSample samples[] = {
      {"for runs three times and overshoots", "var i, n: integer;\r\n", "for i := 1 to 3 do n := n + 1;\r\nResult := n * 10 + i;", "34"},
      {"for that never runs", "var i, n: integer;\r\n", "for i := 3 to 1 do n := n + 1;\r\nResult := n * 10 + i;", "3"},
      {"downto", "var i, n: integer;\r\n", "for i := 3 downto 1 do n := n * 10 + i;\r\nResult := n * 10 + i;", "3210"},
      {"body changes the variable", "var i, n: integer;\r\n",
       "for i := 1 to 5 do begin n := n + 1; i := 100; end;\r\nResult := n;", "5"},
      {"nested loops", "var i, j, n: integer;\r\n",
       "for i := 1 to 4 do begin\r\n  for j := i to 4 do\r\n    n := n + 1;\r\nend;\r\nResult := n;", "10"},
      {"while", "var x: integer;\r\n", "x := 1; while x < 100 do x := x * 3; Result := x;", "243"},
      {"while false", "var x: integer;\r\n", "x := 7; while x < 0 do x := 0; Result := x;", "7"},
      {"repeat runs once", "var x: integer;\r\n", "x := 10; repeat x := x + 1; until x > 3; Result := x;", "11"},
      {"repeat list", "var x, y: integer;\r\n", "repeat x := x + 1; y := y + x; until x = 4; Result := y;", "10"},
      {"if else", "var x: integer;\r\n", "if 2 > 1 then x := 1 else x := 2; Result := x;", "1"},
      {"dangling else", "var x: integer;\r\n",
       "x := 5; if x > 0 then if x > 9 then x := 1 else x := 2; Result := x;", "2"},
      {"else if", "var x: integer;\r\n",
       "x := 5; if x = 1 then x := 10 else if x = 5 then x := 50 else x := 0; Result := x;", "50"},
      {"if with blocks", "var x, y: integer;\r\n",
       "if x = 0 then begin x := 1; y := 2; end else begin x := 3; end; Result := x + y;", "3"},
      {"case labels and ranges", "var i, n: integer;\r\n",
       "for i := 0 to 7 do begin\r\n  case i of\r\n    1: n := n + 1;\r\n    2, 3: n := n + 10;\r\n    4..6: n := n + 100;\r\n"
       "  else n := n + 1000;\r\n  end;\r\nend;\r\nResult := n;",
       "2321"},
      {"case without a match", "var x: integer;\r\n", "x := 9; case x of 1: x := 0; 2..3: x := 0; end; Result := x;", "9"},
      {"case with negative labels", "var x: integer;\r\n",
       "x := -2; case x of -3..-1: x := 1; 0: x := 2; end; Result := x;", "1"},
      {"case with constant labels", "const Low = 2; High = 4;\r\nvar x: integer;\r\n",
       "x := 3; case x of Low..High: x := 30; end; Result := x;", "30"},
      {"case on characters", "var c: char; x: integer;\r\n", "c := 'b'; case c of 97..98: x := 1; end; Result := x;", "1"},
      {"case with blocks", "var x: integer;\r\n",
       "case x of 0: begin x := 5; x := x * 2; end; else begin x := 1; end; end; Result := x;", "10"},
      {"nested statements in a case", "var i, x: integer;\r\n",
       "case x of 0: for i := 1 to 3 do x := x + i; end; Result := x;", "6"},
  };
  for (const TSample& s : samples)
    EXPECT_EQ(Evaluate("integer", s.Declarations, s.Body), s.Result) << s.Name;
}

TEST(raStatements, GrammarThePartsAccept) {
  struct TCase {
    const char* Body;
    bool Compiles;
  };
  for (TCase c : {TCase{"if x = 1 then x := 2", false},                      // a branch ends only at ';' or else
                  TCase{"case x of else x := 1; end;", false},                // only an else branch
                  TCase{"case x of 1: x := 1; else x := 2; x := 3; end;", false},  // else takes one statement
                  TCase{"for x := -1 to 2 do x := x;", false},                // a bound starts with a name or number
                  TCase{"for x := 1 to 2 do begin end;", true},
                  TCase{"for x := 1 to 2 do while x < 1 do x := 1;", false},  // a loop body starts with a name
                  TCase{"repeat until x = 1;", false},
                  TCase{"while x < 1 do begin x := x + 1; end else;", false},
                  TCase{"begin x := 1; end;", false},  // a block is not a statement of its own
                  TCase{"x := 1;; x := 2;", false}}) {
    // x is declared for every body, so a rejection comes from the statement's form and not from an
    // unknown name. The first error is printed too, which tells why a body expected to compile did
    // not.
    auto program = CompileSource(std::string("procedure P;\r\nvar x: integer;\r\nbegin\r\n  ") + c.Body + "\r\nend;");
    EXPECT_EQ(program->Compiled(), c.Compiles) << c.Body << " " << FirstError(*program);
  }
}

TEST(raStatements, ConditionsWithoutABooleanCountAsFalse) {
  // The variant holds the integer 1, which is no Boolean, so neither the while body nor the if
  // branch runs. Were it taken as true, the while loop would never end, since nothing in it
  // changes v.
  EXPECT_EQ(Evaluate("integer", "var x: integer; v: variant;\r\n",
                     "v := 1; while v do x := x + 1; if v then x := 5; Result := x;"),
            "0");
  EXPECT_EQ(Evaluate("integer", "var x: integer; v: variant;\r\n",
                     "v := True; if v then x := 5; Result := x;"),
            "5");
}

TEST(raStatements, LoopsFreeTheirTemporariesEachRound) {
  auto program = CompileSource(
      "procedure P;\r\nvar i: integer; s: string;\r\nbegin\r\n  for i := 1 to 1000 do s := 'a' + 'b' + s;\r\nend;");
  ASSERT_TRUE(program->Compiled());
  program->Execute();
  // The two joins in each round need intermediate values; an empty bin after 1000 rounds shows
  // that none of them is left waiting. The length confirms that every round ran, as each puts two
  // characters in front of s.
  EXPECT_EQ(program->ThrowAwayBin().Count(), 0);
  EXPECT_EQ(program->Variables(1)->Value()->GetAsText().size(), 2000u);
}

TEST(raStatements, ACaseForgetsAGlobalLabelThatGoesFirst) {
  struct TModule : TraProgramHooks {
    // The test owns this value and deletes it by hand, because the moment of its deletion is what
    // is being tested.
    TraVariableValue* Limit = new TraVariableValue("Limit", new TraIntegerValue(3));
    TraValue* FindGlobalConstant(std::string_view name) override { return name == "Limit" ? Limit : nullptr; }
  } module;
  // Starting from an empty program lets the hooks be set before the real source is compiled, when
  // the name Limit has to be found.
  auto program = CompileSource("");
  program->SetHooks(&module);
  program->SetSource("function F: integer;\r\nvar x: integer;\r\nbegin\r\n  x := 3;\r\n"
                     "  case x of Limit: Result := 1; end;\r\nend;");
  program->CompileProgram();
  ASSERT_TRUE(program->Compiled()) << FirstError(*program);
  EXPECT_EQ(ResultText(*program), "1");
  // The compiled case still has Limit as its label here. Both the next run and the program's own
  // destruction must cope with the value being gone.
  delete module.Limit;
  EXPECT_EQ(ResultText(*program), "1");  // Result keeps its value; the label is gone
  EXPECT_NO_THROW(program.reset());
}
