#pragma once
#include "platform/core/Set.h"

#include <cstdint>
#include <string>
#include <string_view>

// String and number helpers with the class library's names and semantics.
// Positions are 1-based as there; every scan steps by characters of the
// active code page, so a trail byte never matches or changes case.

// Case: UpperCase/LowerCase change ASCII letters only; the Ansi forms also
// the letters of the active single-byte code page.
std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);
std::string AnsiUpperCase(std::string_view s);
std::string AnsiLowerCase(std::string_view s);

// Comparisons: negative, 0 or positive. CompareStr orders by bytes,
// CompareText by bytes with ASCII letters folded; the Ansi forms order as a
// user's locale does (case-insensitive first, then lower before upper case).
int CompareStr(std::string_view a, std::string_view b);
int CompareText(std::string_view a, std::string_view b);
bool SameText(std::string_view a, std::string_view b);
int AnsiCompareStr(std::string_view a, std::string_view b);
int AnsiCompareText(std::string_view a, std::string_view b);
bool AnsiSameText(std::string_view a, std::string_view b);
bool AnsiSameStr(std::string_view a, std::string_view b);

// Removes control characters and blanks (bytes up to ' ').
std::string Trim(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);

// 1-based position of sub in s, 0 when absent. AnsiPos matches only at character starts.
int Pos(std::string_view sub, std::string_view s);
int AnsiPos(std::string_view sub, std::string_view s);
// count bytes from the 1-based index, clamped to the text.
std::string Copy(std::string_view s, int index, int count);
std::string StringOfChar(char c, int count);

enum class TReplaceFlag { rfReplaceAll, rfIgnoreCase };
using TReplaceFlags = TSet<TReplaceFlag>;
std::string StringReplace(std::string_view s, std::string_view oldPattern, std::string_view newPattern,
                          TReplaceFlags flags);

// Quoting: the text between quote characters, embedded quotes doubled.
std::string QuotedStr(std::string_view s);
std::string AnsiQuotedStr(std::string_view s, char quote);
// Reads a quoted text from the start of src and advances src past it; a text
// that does not start with the quote gives an empty result and leaves src.
std::string AnsiExtractQuotedStr(std::string_view& src, char quote);
// The unquoted text when s is quoted, else s itself.
std::string AnsiDequotedStr(std::string_view s, char quote);

std::string IntToStr(int64_t value);
std::string IntToHex(int64_t value, int digits);
// Integer texts as the class library reads them: leading blanks, a sign, decimal
// or hexadecimal ("$1F", "0x1F") digits and nothing after. Errors raise EConvertError.
int32_t StrToInt(std::string_view s);
int32_t StrToIntDef(std::string_view s, int32_t defaultValue);
bool TryStrToInt(std::string_view s, int32_t& value);
int64_t StrToInt64(std::string_view s);
int64_t StrToInt64Def(std::string_view s, int64_t defaultValue);
bool TryStrToInt64(std::string_view s, int64_t& value);

// "True"/"False" with useBoolStrs, else "-1"/"0"; StrToBool takes either form.
std::string BoolToStr(bool value, bool useBoolStrs = false);
bool StrToBool(std::string_view s);
bool TryStrToBool(std::string_view s, bool& value);

// Rounding as the class library does: Round is ties-to-even, Trunc toward zero.
int64_t Round(double value);
int64_t Trunc(double value);
double Frac(double value);
double Int(double value);
