/*
 * Sends seven one-line function bodies from source text to result text, covering operator
 * precedence, string joining, the for, while and repeat loops, case and if. A body that fails to
 * compile shows its first error in the mismatch.
 */
#include "tests/script/raScriptFixture.h"

TEST(raSmoke, Basic) {
  EXPECT_EQ(Evaluate("integer", "", "Result := 1 + 2 * 3;"), "7");
  EXPECT_EQ(Evaluate("integer", "var i, s: integer;\r\n", "s := 0; for i := 1 to 10 do s := s + i; Result := s;"), "55");
  EXPECT_EQ(Evaluate("string", "", "Result := 'ab' + 'c';"), "abc");
  EXPECT_EQ(Evaluate("integer", "var x: integer;\r\n", "x := 0; while x < 5 do begin x := x + 1; end; Result := x;"), "5");
  EXPECT_EQ(Evaluate("integer", "var x: integer;\r\n", "x := 10; repeat x := x + 1; until x > 3; Result := x;"), "11");
  EXPECT_EQ(Evaluate("integer", "var x: integer;\r\n", "x := 5; case x of 1: Result := 1; 4..6: Result := 2; else Result := 3; end;"), "2");
  EXPECT_EQ(Evaluate("integer", "", "if 1 > 2 then Result := 1 else Result := 2;"), "2");
}
