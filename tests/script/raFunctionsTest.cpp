/*
 * Runs the built-in script functions and constants through compiled scripts and compares the text
 * they return. The fixture installs the runtime library and fixed Taiwan settings, because dates,
 * times and day names depend on them, and undoes both afterwards. Most checks are rows of one
 * table; message boxes and failing conversions need their own tests, since they show up in a hook
 * or an exception rather than in the result.
 */
#include "script/raFunctions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Application.h"
#include "platform/core/FormatSettings.h"
#include "tests/script/raScriptFixture.h"

namespace {

// The runtime's library with the suite's Taiwan settings.
class raFunctionsTest : public ::testing::Test {
protected:
  // The settings are copied in the initializer list, before the body overwrites the global ones.
  raFunctionsTest() : FSaved(FormatSettings()) {
    raInstallRuntimeLibrary();
    FormatSettings() = TFormatSettings::ZhTW();
  }
  // Library and settings are global, so leaving them in place would change the outcome of tests
  // that run later in the same program.
  ~raFunctionsTest() override {
    raSetLanguageLibrary(nullptr);
    FormatSettings() = FSaved;
  }

private:
  TFormatSettings FSaved;
};

TEST_F(raFunctionsTest, EachBuiltInGivesItsResult) {
  // Each row becomes a String function. Some expected texts join several results: Round(2.5),
  // Round(3.5) and Trunc(-2.7) give 2, 4 and -2, hence "24-2", because halves round to the even
  // neighbour.
  const struct {
    // Placed ahead of begin, so a row with declarations moves its body further down the source.
    const char* Declarations;
    // Literals hold Big5 bytes. Length counts bytes, so two double-byte characters give 4, and
    // UpperCase must leave such pairs untouched. Chr and RGB keep the low byte: Chr(321) is 321 -
    // 256 = 65, "A", and RGB(256, 0, 0) is 0.
    const char* Body;
    // A script that does not compile yields its error instead of a result: code, then line:column.
    // In 3:16 the line counts from 1 and the column from 0, the undeclared name being preceded by
    // 16 characters.
    const char* Expected;
  } cases[] = {
      // String
      {"", "Result := Capitalize('hello world');", "Hello World"},
      {"", "Result := Copy('abcdef', 2, 3) + '|' + Copy('abc', 5, 2) + '|';", "bcd||"},
      {"var s: String;\r\n", "s := 'abcdef';\r\nDelete(s, 2, 3);\r\nResult := s;", "aef"},
      {"var s: String;\r\n", "s := 'ad';\r\nInsert('bc', s, 2);\r\nResult := s;", "abcd"},
      {"", "Result := IntToStr(Length('\xC2\xE6\xAA\x6F'));", "4"},
      {"", "Result := IntToStr(Pos('c', 'abc')) + IntToStr(Pos('x', 'abc'));", "30"},
      {"", "Result := IntToStr(CompareText('abc', 'ABC'));", "0"},
      {"", "Result := UpperCase('ab\xC2\xE6') + LowerCase('CD');", "AB\xC2\xE6" "cd"},
      {"", "Result := '[' + Trim('  a  ') + '][' + TrimLeft('  a ') + '][' + TrimRight(' a  ') + ']';",
       "[a][a ][ a]"},
      // Conversion
      {"", "Result := CurrToStr(StrToCurr('12.5'));", "12.5"},
      {"", "Result := DateToStr(StrToDate('2026/12/27'));", "2026/12/27"},
      {"", "Result := FormatDateTime('yyyy-mm-dd hh:nn', StrToDateTime('2026/12/27 13:30'));", "2026-12-27 13:30"},
      {"", "Result := FloatToStr(StrToFloat('1.5'));", "1.5"},
      {"", "Result := IntToStr(StrToInt('42') + StrToIntDef('x', 7));", "49"},
      {"", "Result := FormatDateTime('hh:nn', StrToTime('13:30'));", "13:30"},
      {"", "Result := DateTimeToStr(EncodeDate(2026, 12, 27) + EncodeTime(13, 5, 0, 0));",
       "2026/12/27 \xA4\x55\xA4\xC8 01:05:00"},
      {"", "Result := TimeToStr(EncodeTime(9, 5, 7, 0));", "\xA4\x57\xA4\xC8 09:05:07"},
      {"", "Result := IntToStr(-3) + FloatToStr(0.25);", "-30.25"},
      {"", "Result := IntToStr(RGB(255, 0, 0)) + ' ' + IntToStr(RGB(256, 0, 0)) + ' ' + IntToStr(RGB(0, 0, 1));",
       "255 0 65536"},
      {"", "Result := Chr(321);", "A"},
      // Format
      {"", "Result := FormatCurr('#,##0.00', 1234.5);", "1,234.50"},
      {"", "Result := FormatDateTime('yyyy/mm/dd dddd', EncodeDate(2026, 12, 27));",
       "2026/12/27 \xAC\x50\xB4\xC1\xA4\xE9"},
      {"", "Result := FormatFloat('0.0', 2.26);", "2.3"},
      {"", "Result := FormatMaskText('000-000;0;_', '123456') + FormatString('000-000;0;_', '123456');",
       "123-456123-456"},
      // DateTime
      {"", "Result := IntToStr(DayOfWeek(EncodeDate(2026, 12, 27)));", "1"},
      {"", "if (Frac(CurrentDate) = 0) and (CurrentDateTime >= CurrentDate) and (CurrentTime < 1) then Result := 'ok';",
       "ok"},
      {"var h, m, s, ms: Integer;\r\n",
       "DecodeTime(EncodeTime(13, 5, 7, 9), h, m, s, ms);\r\n"
       "Result := IntToStr(h) + ':' + IntToStr(m) + ':' + IntToStr(s) + '.' + IntToStr(ms);",
       "13:5:7.9"},
      {"var y, m, d: Integer;\r\n",
       "DecodeDate(EncodeDate(2026, 12, 27), y, m, d);\r\nResult := IntToStr(y) + '-' + IntToStr(m) + '-' + IntToStr(d);",
       "2026-12-27"},
      {"", "Result := DateToStr(EncodeDate(67562, 12, 27));", "2026/12/27"},  // 67562 = 2026 + 65536
      // Math
      {"", "Result := FormatFloat('0.0000', ArcTan(1) * 4);", "3.1416"},
      {"", "Result := FloatToStr(Cos(0) + Cosh(0) + Exp(0) + Sin(0) + Tan(0) + Tanh(0));", "3"},
      {"", "Result := FormatFloat('0.00', Cotan(ArcTan(1)));", "1.00"},
      {"", "Result := FloatToStr(Frac(2.75)) + ' ' + FloatToStr(Int(-2.75));", "0.75 -2"},
      {"", "Result := FloatToStr(IntPower(2, 10)) + ' ' + FormatFloat('0.0000', Power(2, 0.5));", "1024 1.4142"},
      {"", "Result := FormatFloat('0.00', Ln(Exp(2)));", "2.00"},
      {"", "Result := IntToStr(Round(2.5)) + IntToStr(Round(3.5)) + IntToStr(Trunc(-2.7));", "24-2"},
      {"", "Result := FloatToStr(Sqr(3)) + ' ' + FloatToStr(Sqrt(16));", "9 4"},
      // Utility
      {"", "MessageBeep;\r\nResult := 'beep';", "beep"},
      // System constants
      {"", "Result := IntToStr(CLRED) + ' ' + IntToStr(clHightlightText) + ' ' + IntToStr(clNone);",
       "255 -16777202 536870911"},
      {"", "Result := dtfile + ' ' + dtReportTextFile + ' ' + dtArchive;", "TextFile ReportTextFile ArchiveFile"},
      {"", "Result := 'x' + clHighlightText;", "compile error: 11 3:16 Undeclared identifier: 'clHighlightText'."},
  };
  for (const auto& c : cases) {
    // Adds the script body to a failure message, as the rows share one assertion.
    SCOPED_TRACE(c.Body);
    EXPECT_EQ(Evaluate("String", c.Declarations, c.Body), c.Expected);
  }
}

TEST_F(raFunctionsTest, ShowMessageGoesToTheApplicationsMessageSink) {
  std::vector<std::string> shown;
  // The hook answers in place of a real message box, which would wait for a user. It refers to the
  // local vector, so it has to be removed before the test returns.
  Application::SetMessageBoxHook([&shown](const std::string& text, const std::string&, int) {
    shown.push_back(text);
    return IDOK;
  });
  // EXPECT rather than ASSERT, so a mismatch still reaches the line that removes the hook.
  EXPECT_EQ(Evaluate("String", "", "ShowMessage('\xB6\xC7\xAF\x75');\r\nResult := 'shown';"), "shown");
  Application::SetMessageBoxHook(nullptr);
  EXPECT_EQ(shown, std::vector<std::string>{"\xB6\xC7\xAF\x75"});
}

TEST_F(raFunctionsTest, AConversionThatFailsLeavesTheRunWithItsLine) {
  auto program = CompileSource("function F: Integer;\r\nbegin\r\n  Result := StrToInt('x');\r\nend;\r\n");
  ASSERT_TRUE(program->Compiled()) << FirstError(*program);
  try {
    program->Execute();
    // Reached only if Execute returns normally.
    FAIL() << "ran";
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.Message()).find("at line 3"), std::string::npos) << e.Message();
  }
}

}  // namespace
