/*
 * Checks the text, number and rounding helpers on fixed inputs, mostly with Big5 text, where the
 * second byte of a character can equal an ASCII letter or a backslash. The cases expect Big5 to be
 * the active code page when they start. The one case that switches to Latin-1 must switch back,
 * because the setting stays in force for the assertions after it. Text positions are counted in
 * bytes from 1, and 0 means not found.
 */
#include "platform/core/SysUtils.h"

#include "platform/core/CodePage.h"
#include "platform/core/Exceptions.h"

#include <gtest/gtest.h>

namespace {

// 地 (A6 61) and 再 (A6 41) differ only in a trail byte that looks like "a"/"A".
const std::string kDi = "\xA6\x61";
const std::string kZai = "\xA6\x41";

TEST(SysUtils, CaseChangesLeaveTrailBytesAlone) {
  EXPECT_EQ(UpperCase("ab" + kDi + "c"), "AB" + kDi + "C");
  EXPECT_EQ(LowerCase("AB" + kZai + "C"), "ab" + kZai + "c");
  EXPECT_EQ(AnsiUpperCase("x\xE9t"), "X\xE9t");  // Big5: E9 74 is one character
  // Now E9 is a letter by itself, so it folds to C9, and the t behind it is no longer a trail byte
  // and folds too.
  SetActiveCodePage(CP_LATIN1);
  EXPECT_EQ(AnsiUpperCase("x\xE9t"), "X\xC9T");
  // 8A and 9A are a letter pair in Windows-1252; ISO 8859-1 has control codes there.
  EXPECT_EQ(AnsiLowerCase("\xC9\x8A"), "\xE9\x9A");
  EXPECT_EQ(UpperCase("\xE9"), "\xE9");
  SetActiveCodePage(CP_BIG5);
  EXPECT_NE(CompareText(kDi, kZai), 0);
  EXPECT_FALSE(SameText(kDi, kZai));
  EXPECT_TRUE(SameText("Label1", "LABEL1"));
  EXPECT_LT(CompareText("abc", "ABD"), 0);
  // Bytes decide here: "a" (61) is above "A" (41). CompareText folds these two and lets c against
  // D decide, so its sign is the opposite.
  EXPECT_GT(CompareStr("abc", "ABD"), 0);
  EXPECT_LT(CompareText("ab", "abc"), 0);
  // ASCII next to a double-byte character: the lead byte sorts above any ASCII.
  EXPECT_GT(CompareText(kDi + "a", "zz"), 0);
  EXPECT_GT(CompareText("x" + kDi, "X" + kZai + "a"), 0);
  EXPECT_TRUE(SameText("a" + kDi + "b", "A" + kDi + "B"));
}

TEST(SysUtils, LocaleOrderPutsLowerCaseFirst) {
  EXPECT_LT(AnsiCompareStr("a", "A"), 0);
  EXPECT_LT(AnsiCompareStr("A", "b"), 0);
  EXPECT_EQ(AnsiCompareText("Straße", "STRASSE") != 0, true);
  EXPECT_EQ(AnsiCompareText("abc", "ABC"), 0);
}

TEST(SysUtils, Trimming) {
  EXPECT_EQ(Trim(" \t x y \r\n"), "x y");
  EXPECT_EQ(TrimLeft("  x "), "x ");
  EXPECT_EQ(TrimRight("  x "), "  x");
  EXPECT_EQ(Trim(" " + kDi + " "), kDi);
}

TEST(SysUtils, SearchingMatchesWholeCharacters) {
  const std::string path = "C:\\" "\xA5\x5C" "\\x";  // C:\功\x, 功's trail byte is "\"
  EXPECT_EQ(Pos("\\", path), 3);
  EXPECT_EQ(AnsiPos("\\x", path), 6);
  EXPECT_EQ(Pos("\\x", "\xA5\x5Cx"), 2);  // the byte search finds the trail byte
  EXPECT_EQ(AnsiPos("\\x", "\xA5\x5Cx"), 0);
  EXPECT_EQ(StringReplace(path, "\\", "/", {TReplaceFlag::rfReplaceAll}), "C:/\xA5\x5C/x");
  EXPECT_EQ(StringReplace("aXbxc", "x", "-", {TReplaceFlag::rfReplaceAll, TReplaceFlag::rfIgnoreCase}), "a-b-c");
  EXPECT_EQ(StringReplace("aXbxc", "x", "-", {}), "aXb-c");
  EXPECT_EQ(StringReplace("aXbxc", "x", "-", {TReplaceFlag::rfIgnoreCase}), "a-bxc");
  EXPECT_EQ(Copy("abcdef", 2, 3), "bcd");
  // A count past the end is cut to what is left, a start past the end gives an empty text, and a
  // start of 0 acts as 1.
  EXPECT_EQ(Copy("abc", 3, 10), "c");
  EXPECT_EQ(Copy("abc", 4, 1), "");
  EXPECT_EQ(Copy("abc", 0, 2), "ab");
}

TEST(SysUtils, Quoting) {
  EXPECT_EQ(QuotedStr("it's"), "'it''s'");
  EXPECT_EQ(AnsiQuotedStr("a\"b", '"'), "\"a\"\"b\"");
  std::string_view src = "'it''s' rest";
  EXPECT_EQ(AnsiExtractQuotedStr(src, '\''), "it's");
  // The call moves the caller's view past the closing quote; the doubled quote inside does not end
  // the text.
  EXPECT_EQ(src, " rest");
  EXPECT_EQ(AnsiDequotedStr("'x'", '\''), "x");
  EXPECT_EQ(AnsiDequotedStr("x'", '\''), "x'");
}

TEST(SysUtils, IntegerTexts) {
  // Hexadecimal texts fill all 32 bits, so $FFFFFFFF is -1, while decimal 2147483648 is one too
  // many and fails. Leading spaces are accepted, trailing ones are not.
  struct {
    const char* Text;
    bool Ok;
    int32_t Value;
  } cases[] = {
      {"42", true, 42},         {"  -7", true, -7},     {"+3", true, 3},
      {"$1F", true, 31},        {"0x1f", true, 31},     {"$FFFFFFFF", true, -1},
      {"2147483647", true, 2147483647}, {"-2147483648", true, INT32_MIN},
      {"2147483648", false, 0}, {"", false, 0},         {"12 ", false, 0},
      {"1.5", false, 0},        {"--1", false, 0},      {"-", false, 0},
  };
  for (const auto& c : cases) {
    int32_t v = 0;
    EXPECT_EQ(TryStrToInt(c.Text, v), c.Ok) << c.Text;
    if (c.Ok) {
      EXPECT_EQ(v, c.Value) << c.Text;
    }
  }
  EXPECT_EQ(StrToIntDef("x", 9), 9);
  EXPECT_EQ(StrToInt64("-9223372036854775808"), INT64_MIN);
  EXPECT_THROW(StrToInt64("9223372036854775808"), EConvertError);
  try {
    StrToInt("abc");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "'abc' is not a valid integer value");
  }
  EXPECT_EQ(IntToStr(-123), "-123");
  EXPECT_EQ(IntToHex(255, 4), "00FF");
  EXPECT_EQ(BoolToStr(true, true), "True");
  EXPECT_TRUE(StrToBool("true"));
  EXPECT_FALSE(StrToBool("0"));
}

TEST(SysUtils, RoundIsTiesToEven) {
  EXPECT_EQ(Round(0.5), 0);
  EXPECT_EQ(Round(1.5), 2);
  EXPECT_EQ(Round(2.5), 2);
  EXPECT_EQ(Round(-2.5), -2);
  EXPECT_EQ(Round(2.500001), 3);
  EXPECT_EQ(Trunc(-2.7), -2);
  // The fraction keeps the sign: -2.75 is -2 plus -0.75.
  EXPECT_DOUBLE_EQ(Frac(-2.75), -0.75);
  EXPECT_THROW(Round(1e300), EInvalidOp);
}

}  // namespace
