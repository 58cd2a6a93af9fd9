/*
 * Checks script programs over their whole life: compiling source, reporting errors, running, and
 * dropping the compiled form when the source changes. A program calls its hooks when it compiles,
 * checks a declared name or gets new source, and it resolves system constants through the globally
 * set language library. Errors of a run arrive as ETraRunError with the line of the failing
 * statement. Step and call-depth limits are global, so the tests that lower them restore the saved
 * values.
 */
#include "script/raProgram.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"
#include "script/raLanguageLibrary.h"
#include "script/raRunContext.h"
#include "tests/script/raScriptFixture.h"

namespace {

// A library that knows one system constant, as the built-in library will.
class TTestLibrary : public TraLanguageLibrary {
public:
  // SameText ignores case, so any casing of clRed counts as the constant.
  bool IsSystemConstant(std::string_view name) const override { return SameText(name, "clRed"); }
  TraValue* CreateSystemConstant(std::string_view name) const override {
    return IsSystemConstant(name) ? new TraIntegerValue(255) : nullptr;
  }
};

class TLibraryScope {
public:
  TLibraryScope() { raSetLanguageLibrary(&FLibrary); }
  // Clears the global pointer while FLibrary still exists, since members are destroyed after the
  // destructor's body.
  ~TLibraryScope() { raSetLanguageLibrary(nullptr); }

private:
  TTestLibrary FLibrary;
};

// The module's answer for names the other declaration program holds.
class TDeclarationHooks : public TraProgramHooks {
public:
  // Counts real compilations, which shows when CompileProgram had nothing to do.
  int Compiles = 0;
  void AfterCompile(TraProgram&) override { ++Compiles; }
  // Null accepts the name. For "Taken", in any casing, the hook returns a new error that the
  // program puts among its own.
  TraSyntaxError* CheckDeclaration(TraProgram&, const TraToken& name) override {
    if (!SameText(name.Text, "Taken")) return nullptr;
    auto* error = new TraSyntaxError();
    error->ErrorCode = ceGlobalVariable;
    error->Msg = TraToken::ErrorMessage(&name, {}, ceGlobalVariable);
    return error;
  }
};

}  // namespace

TEST(raProgram, EachCompileErrorWithCodeLineAndColumn) {
  TLibraryScope library;
  struct TCase {
    const char* Source;
    // Line counts from 1 and Column from 0, so a name indented by two spaces is at column 2. An
    // empty source reports 0 for both. Code is -1 where the message lists the expected tokens.
    int Code, Line, Column;
    const char* Message;
  };
  const TCase cases[] = {
      {"", 12, 0, 0, "Unexpected end of source."},
      {"begin end;", 6, 1, 0, "Missing the reserved word 'procedure' or 'function'."},
      {"procedure ;", 7, 1, 10, "Missing the program name."},
      {"procedure P(a: integer);\r\nvar a: integer;\r\nbegin\r\nend;", 0, 2, 4, "Identifier redeclared: 'a'."},
      {"procedure P;\nvar b: boolean;\nbegin\n  b := 1 + 2;\nend;", 1, 4, 2, "Incompatible types."},
      {"procedure P(x: TObject);\nbegin\nend;", 2, 1, 15, "Invalid parameter."},
      {"procedure P;\nvar clRed: integer;\nbegin\nend;", 3, 2, 4,
       "'clRed' is a system constant, and cannot be used as an identifier."},
      {"procedure P(a: foo);\nbegin\nend;", 9, 1, 15, "'foo' is not type identifier."},
      {"procedure P;\nbegin\n  s := 'abc\nend;", 10, 3, 7, "Parser error."},
      {"procedure P;\nbegin\n  y := 1;\nend;", 11, 3, 2, "Undeclared identifier: 'y'."},
      {"procedure P;\nvar x: integer;\nbegin\n  case x of foo: x := 1; end;\nend;", 13, 4, 12,
       "Unexpected token: 'foo'"},
      {"procedure P begin end;", -1, 1, 12, "Expected: '(' or ';', but found 'begin' instead."},
      {"procedure P;\nbegin\nend.", -1, 3, 3, "Expected: ';', but found '.' instead."},
      {"procedure P;\r\nvar i: integer;\r\nbegin\r\n  if i = 1 then i := 2\r\nend;", -1, 5, 0,
       "Expected: '*', '-', '+', '=', ';', '<', '>', '/', '<=', '>=', '<>', 'and', 'div', 'else', 'is', 'mod', "
       "'not' or 'or', but found 'end' instead."},
  };
  for (const TCase& c : cases) {
    auto program = CompileSource(c.Source);
    EXPECT_FALSE(program->Compiled()) << c.Source;
    ASSERT_TRUE(program->HasErrors()) << c.Source;
    // Only the first error is compared, because one mistake can leave a second record.
    const TraSyntaxError& e = *program->Errors(0);
    EXPECT_EQ(e.ErrorCode, c.Code) << c.Source;
    EXPECT_EQ(e.LineNo, c.Line) << c.Source;
    EXPECT_EQ(e.CharPos, c.Column) << c.Source;
    EXPECT_EQ(e.Msg, c.Message) << c.Source;
    // The sum is 0 only if no statement, variable or parameter is left from the failed compile.
    EXPECT_EQ(program->StatementCount() + program->VariableCount() + program->ParamCount(), 0) << c.Source;
  }
}

TEST(raProgram, FailedChecksLeaveTwoRecords) {
  TLibraryScope library;
  auto program = CompileSource("procedure P;\nvar clRed: integer;\nbegin\nend;");
  ASSERT_EQ(program->ErrorCount(), 2);
  // The specific error comes first, then the general redeclared one for the same name.
  EXPECT_EQ(program->Errors(1)->ErrorCode, ceIdentifierRedeclared);

  program = CompileSource("procedure P;\nbegin");  // the source ends: the step's error, then "end of source"
  ASSERT_EQ(program->ErrorCount(), 2);
  EXPECT_EQ(program->Errors(1)->ErrorCode, ceUnexpectedEnd);

  // Declared before the program that points to it, and so destroyed after it.
  TDeclarationHooks hooks;
  TraVarProgram globals;
  globals.SetHooks(&hooks);
  globals.SetSource("procedure Globals;\nvar Taken: integer;\nbegin\nend;");
  globals.CompileProgram();
  ASSERT_EQ(globals.ErrorCount(), 2);
  EXPECT_EQ(globals.Errors(0)->Msg, "'Taken' is already declared as a global variable.");
  EXPECT_EQ(globals.Errors(1)->ErrorCode, ceIdentifierRedeclared);
  // AfterCompile is called even though this compile failed.
  EXPECT_EQ(hooks.Compiles, 1);
}

TEST(raProgram, BodiesAndDeclarations) {
  // The sources cover an empty body, a last statement without a semicolon, text after the final
  // end, parameter groups, and constants ahead of variables.
  for (const char* source : {"procedure P;\nbegin\nend;", "procedure P;\nvar x: integer;\nbegin\n  x := 1\nend;",
                             "procedure P;\nbegin\nend; anything after the end is ignored",
                             "procedure P(a, b: integer; var c: string; const d: double);\nbegin\nend;",
                             "function F: integer;\nconst A = 1; B = -2.5; C = 'x';\nvar x, y: double;\nbegin\nend;"}) {
    auto program = CompileSource(source);
    EXPECT_TRUE(program->Compiled()) << source << " " << FirstError(*program);
  }
  auto program = CompileSource("procedure P(a, b: integer; var c: string);\nbegin\nend;");
  ASSERT_EQ(program->ParamCount(), 3);
  // A plain parameter refuses assignment in the script; one declared var accepts it.
  EXPECT_TRUE(program->Params(0)->IsReadOnly);
  EXPECT_FALSE(program->Params(2)->IsReadOnly);
  EXPECT_EQ(program->ProgramName, "P");
  EXPECT_EQ(program->GetProgramType(), TraTokenType::ttProcedure);
  // A procedure has no result to return.
  EXPECT_EQ(program->Execute(), nullptr);
}

TEST(raProgram, ResultsLocalsAndParametersAcrossRuns) {
  // With a = 7, the first run makes n 1 and skips the assignment. The second makes n 2 and gives 2
  // * 10 + 7 = 27, the third 3 * 10 + 7 = 37. Had a := 100 taken effect, the second run would give
  // 120.
  auto program = CompileSource(
      "function Count(a: integer): integer;\nvar n: integer;\nbegin\n  n := n + 1;\n  a := 100;\n"
      "  if n > 1 then Result := n * 10 + a;\nend;");
  ASSERT_TRUE(program->Compiled()) << FirstError(*program);
  EXPECT_EQ(program->ResultVariable()->GetDataType(), TraDataType::daInteger);
  TraIntegerValue seven(7);
  program->SetParamValue(0, &seven);
  EXPECT_EQ(ResultText(*program), "0");   // Result's default
  EXPECT_EQ(ResultText(*program), "27");  // n kept its value; the parameter refused the assignment
  EXPECT_EQ(ResultText(*program), "37");
}

TEST(raProgram, SourceChangesDropTheCompiledForm) {
  TDeclarationHooks hooks;
  auto program = CompileSource("procedure P;\nvar x: integer;\nbegin\n  x := 1;\nend;");
  program->SetHooks(&hooks);
  ASSERT_TRUE(program->Compiled());
  // The program is already compiled and its source unchanged, so this call does nothing and the
  // count stays 0.
  program->CompileProgram(true);
  EXPECT_EQ(hooks.Compiles, 0);
  // New source drops the variables and statements at once, before any compile.
  program->SetSource("procedure P;\nbegin\nend;");
  EXPECT_FALSE(program->Compiled());
  EXPECT_EQ(program->VariableCount(), 0);
  EXPECT_EQ(program->StatementCount(), 0);
  EXPECT_TRUE(program->SourceModified);
  program->CompileProgram(true);
  // The second call finds the program up to date, hence one compile in total.
  program->CompileProgram(true);
  EXPECT_EQ(hooks.Compiles, 1);
}

TEST(raProgram, ALinkedProgramHearsOfASourceChange) {
  struct TModuleHooks : TraProgramHooks {
    bool SourceChanged(TraProgram&) override { return true; }
  } hooks;
  auto caller = CompileSource("procedure Caller;\nvar x: integer;\nbegin\n  x := 1;\nend;");
  TraProgram callee;
  callee.SetHooks(&hooks);
  // The link lets the callee's change reach the caller, whose own source is never touched.
  callee.AddNotify(caller.get());
  ASSERT_TRUE(caller->Compiled());
  callee.SetSource("procedure Callee;\nbegin\nend;");
  // The caller was compiled against the callee's old source, so it loses its statements as well.
  EXPECT_FALSE(caller->Compiled());
  EXPECT_EQ(caller->StatementCount(), 0);
}

TEST(raProgram, SourceOperations) {
  TraProgram function;
  function.ProgramName = "Total";
  function.SetProgramType(TraTokenType::ttFunction);
  function.GenerateDefaultSource();
  EXPECT_EQ(function.GetSource(), "function Total: Variant;\r\nbegin\r\n\r\n  Result := \r\n\r\nend;\r\n");
  EXPECT_EQ(function.GetHeaderLine(), "function Total: Variant;");
  // Line indexes count from 0: the header is 0, begin is 1, the body runs from 2 to 4, and end is
  // 5.
  EXPECT_EQ(function.FirstBodyLine(), 2);
  EXPECT_EQ(function.LastBodyLine(), 4);
  // Replaces only the lines between begin and end, whereas GetBodyText returns begin and end as
  // well.
  function.SetBodyText("  Result := 1;");
  EXPECT_EQ(function.GetSource(), "function Total: Variant;\r\nbegin\r\n  Result := 1;\r\nend;\r\n");
  EXPECT_EQ(function.GetBodyText(), "begin\r\n  Result := 1;\r\nend;\r\n");
  function.CompileProgram();
  EXPECT_TRUE(function.Compiled()) << FirstError(function);

  TraVarProgram globals;
  globals.ProgramName = "Globals";
  globals.GenerateDefaultSource();
  EXPECT_EQ(globals.GetSource(), "procedure Globals;\r\nvar\r\n   \r\nbegin\r\n\r\nend;\r\n");
  // A variable program's header keeps its line break, unlike the function's header above.
  EXPECT_EQ(globals.GetHeaderLine(), "procedure Globals;\r\n");
  EXPECT_EQ(globals.GetChildType(), rack::VarProgram);
}

TEST(raProgram, RunErrorsCarryTheLineOfTheFailingStatement) {
  struct TCase {
    const char* Body;
    int Line;
    // Empty where the wording is not compared.
    const char* Message;
    const char* Class;
  };
  // The while loop fails on its second pass: x goes from 1 to 65536, and 65536 * 65536 exceeds 32
  // bits. Negating -2147483648 overflows because the largest integer is 2147483647.
  for (TCase c : {TCase{"x := 1;\n  x := 5 mod (x - 1);", 5, "Division by zero at line 5", "EDivByZero"},
                  TCase{"x := 2147483647;\n  x := x + 1;", 5, "Integer overflow at line 5", "EIntOverflow"},
                  TCase{"x := 1;\n  while x > 0 do\n  begin\n    x := x * 65536;\n  end;", 7,
                        "Integer overflow at line 7", "EIntOverflow"},
                  TCase{"d := 1e20;\n  x := d;", 5, "Integer overflow at line 5", "EIntOverflow"},
                  TCase{"x := -2147483647 - 1;\n  x := -x;", 5, "Integer overflow at line 5", "EIntOverflow"},
                  TCase{"v := 'abc';\n  x := v;", 5, "", "EVariantTypeCastError"}}) {
    // The added x := 0 gives a later line that would be reported if the error carried the last
    // statement's line.
    auto program = CompileSource(std::string("procedure P;\nvar x: integer; d: double; v: variant;\nbegin\n  ") + c.Body +
                                 "\n  x := 0;\nend;");
    ASSERT_TRUE(program->Compiled()) << c.Body << FirstError(*program);
    try {
      program->Execute();
      // Records the failure and goes on with the next case, where FAIL would leave the test.
      ADD_FAILURE() << c.Body;
    } catch (const ETraRunError& e) {
      if (*c.Message) EXPECT_EQ(e.Message(), c.Message) << c.Body;
      EXPECT_EQ(e.LineNo(), c.Line) << c.Body;
      // Run errors reach the caller as ETraRunError, so the class first raised is kept by name.
      EXPECT_EQ(e.OriginalClassName(), c.Class) << c.Body;
    }
  }
}

TEST(raProgram, TheStepBudgetEndsEveryLoop) {
  const TraRunLimits saved = raGetRunLimits();
  // Lowers only the step budget, to 1000, and keeps the call depth as it was.
  raSetRunLimits({1000, saved.MaxCallDepth});
  // The first loop has an empty body, so testing the condition has to use up steps too.
  for (const char* loop : {"while 1 = 1 do begin end;", "repeat x := 1; until x = 2;", "x := 0; while x = 0 do x := 0;"}) {
    auto program = CompileSource(std::string("procedure P;\nvar x: integer;\nbegin\n  ") + loop + "\nend;");
    ASSERT_TRUE(program->Compiled()) << loop << FirstError(*program);
    EXPECT_THROW(program->Execute(), ETraRunError) << loop;
  }
  auto program = CompileSource("procedure P;\nvar i: integer;\nbegin\n  for i := 1 to 400 do i := i;\nend;");
  EXPECT_NO_THROW(program->Execute());  // 801 steps stay inside
  raSetRunLimits(saved);
}

TEST(raProgram, CallDepthIsBounded) {
  const TraRunLimits saved = raGetRunLimits();
  raSetRunLimits({saved.MaxSteps, 3});
  TraThrowAwayBin bin;
  // Each scope counts as one call level while it lives. These three fill the limit of 3, so the
  // temporary below is the fourth and its constructor throws.
  TraRunScope outer(1, bin), second(1, bin), third(1, bin);
  EXPECT_THROW(TraRunScope(9, bin), ETraRunError);
  raSetRunLimits(saved);
}

TEST(raProgram, DeepNestingIsRefusedNotOverflowed) {
  // Thousands of nested parentheses and if statements would exhaust the native stack of a
  // recursive parser, so the compiler has to stop with an ordinary error.
  std::string deep = "procedure P;\nvar x: integer;\nbegin\n  x := ";
  for (int i = 0; i < 5000; ++i) deep += "(";
  deep += "1;\n  ";
  for (int i = 0; i < 3000; ++i) deep += "if x = 1 then ";
  deep += "x := 2;\nend;";
  auto program = CompileSource(deep);
  ASSERT_TRUE(program->HasErrors());
  EXPECT_EQ(program->Errors(0)->ErrorCode, ceParserError);

  // No parentheses here: a long chain of additions alone must also be refused with a parser error.
  std::string chain = "function F: integer;\nbegin\n  Result := 0";
  for (int i = 0; i < 5000; ++i) chain += " + 1";
  program = CompileSource(chain + ";\nend;");
  EXPECT_EQ(program->Errors(0)->ErrorCode, ceParserError);
}
