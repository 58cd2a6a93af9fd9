/*
 * Provides the string and number helpers the rest of the library builds on: case mapping,
 * comparison, searching, quoting, integer and boolean conversion, and rounding. Text is held as
 * bytes in the active code page, so most routines that inspect characters step with CharLength or
 * NextCharIndex and leave multi-byte characters whole. Case-insensitive comparisons share
 * CompareFolded and differ in the folding function, while the integer parsers share ParseInteger
 * and differ in range. Conversions come as a Try form that reports failure, a plain form that
 * throws and, for integers, a Def form with a fallback. Positions given to or returned to callers
 * are 1-based, with 0 for not found.
 */
#include "platform/core/SysUtils.h"

#include "platform/core/CodePage.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// Letters of the Western code page beyond ASCII.
char LatinUpper(char ch) {
  auto c = static_cast<unsigned char>(ch);
  // Capitals lie 0x20 below their small letters here, so 0xE9 becomes 0xC9. 0xF7 is the division
  // sign, not a letter, and must not turn into 0xD7, the multiplication sign.
  if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return static_cast<char>(c - 0x20);
  if (c == 0x9A || c == 0x9C || c == 0x9E) return static_cast<char>(c - 0x10);
  // This small letter has its capital outside the regular block, so neither offset above fits.
  // LatinLower holds the reverse.
  if (c == 0xFF) return static_cast<char>(0x9F);
  return AsciiUpper(ch);
}

char LatinLower(char ch) {
  auto c = static_cast<unsigned char>(ch);
  if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return static_cast<char>(c + 0x20);
  if (c == 0x8A || c == 0x8C || c == 0x8E) return static_cast<char>(c + 0x10);
  if (c == 0x9F) return static_cast<char>(0xFF);
  return AsciiLower(ch);
}

// Maps every single-byte character; the bytes of multi-byte characters stay.
template <typename F>
std::string MapSingleBytes(std::string_view s, F map) {
  std::string out(s);
  for (std::size_t i = 0; i < out.size();) {
    std::size_t len = CharLength(out, i);
    // One byte is replaced by one byte, so the length and the offsets of later characters stay
    // valid.
    if (len == 1) out[i] = map(out[i]);
    i += len;
  }
  return out;
}

// Compares by characters with single-byte characters mapped by fold.
template <typename F>
int CompareFolded(std::string_view a, std::string_view b, F fold) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    // ASCII is one character in every code page: no need to ask the code page.
    if (static_cast<unsigned char>(a[i]) < 0x80 && static_cast<unsigned char>(b[j]) < 0x80) {
      // Unsigned values decide the order after folding. With upper-case folding '_' (0x5F) sorts
      // after letters: "a_" is greater than "ab", whose 'b' folds to 0x42.
      const unsigned char ca = fold(a[i++]), cb = fold(b[j++]);
      if (ca != cb) return ca < cb ? -1 : 1;
      continue;
    }
    std::size_t la = CharLength(a, i), lb = CharLength(b, j);
    // Characters of different length compare byte by byte, and the shorter is less if its bytes
    // are a prefix. Folding applies to single-byte characters alone, so the bytes of a multi-byte
    // one are compared as they are.
    for (std::size_t k = 0; k < std::max(la, lb); ++k) {
      if (k >= la) return -1;
      if (k >= lb) return 1;
      unsigned char ca = la == 1 ? fold(a[i]) : a[i + k];
      unsigned char cb = lb == 1 ? fold(b[j]) : b[j + k];
      if (ca != cb) return ca < cb ? -1 : 1;
    }
    i += la;
    j += lb;
  }
  // One text is a prefix of the other, and the longer one is greater.
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Finds sub in s at a character start from byte `from`, npos when absent.
std::size_t FindAtChar(std::string_view s, std::string_view sub, std::size_t from, bool ignoreCase) {
  auto match = [&](std::size_t at) {
    if (s.size() - at < sub.size()) return false;
    if (!ignoreCase) return s.compare(at, sub.size(), sub) == 0;
    return CompareFolded(s.substr(at, sub.size()), sub, LatinUpper) == 0;
  };
  // Advancing by whole characters prevents a match that starts on the second byte of a multi-byte
  // character. The loop bound also keeps the subtraction in match from wrapping below zero.
  for (std::size_t i = from; i + sub.size() <= s.size(); i = NextCharIndex(s, i))
    if (match(i)) return i;
  return std::string_view::npos;
}

// Accepts leading spaces, one sign, then decimal digits or hexadecimal ones after $, x or 0x.
// value is written only on success, so callers keep their old value after a failure.
bool ParseInteger(std::string_view s, int64_t minValue, int64_t maxValue, int64_t& value) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  int base = 10;
  if (i < s.size() && (s[i] == '$' || s[i] == 'x' || s[i] == 'X')) {
    base = 16;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i >= s.size()) return false;
  uint64_t magnitude = 0;
  const char* first = s.data() + i;
  const char* last = s.data() + s.size();
  auto [ptr, ec] = std::from_chars(first, last, magnitude, base);
  // The digits must reach the end of the text, so "12 " and "12a" fail, as does a number beyond 64
  // bits. A second sign fails too, since from_chars takes none for an unsigned type.
  if (ec != std::errc() || ptr != last) return false;
  if (negative) {
    // Computes the size of minValue without negating it, which would overflow for the lowest
    // int64_t. For 32 bits: -(-2147483648 + 1) + 1 = 2147483648, so "-2147483648" is still
    // accepted.
    if (magnitude > static_cast<uint64_t>(-(minValue + 1)) + 1) return false;
    // Negating magnitude - 1 and then subtracting 1 reaches the lowest int64_t without an
    // intermediate overflow.
    value = magnitude == 0 ? 0 : -static_cast<int64_t>(magnitude - 1) - 1;
  } else {
    // Hexadecimal texts may give the bit pattern of a negative value, as "$FFFFFFFF" gives -1.
    if (base == 16 && maxValue == std::numeric_limits<int32_t>::max() && magnitude <= 0xFFFFFFFFull)
      magnitude = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(magnitude))));
    else if (base == 16 && maxValue == std::numeric_limits<int64_t>::max())
      ;  // any 64-bit pattern
    else if (magnitude > static_cast<uint64_t>(maxValue))
      return false;
    // For a 32-bit hexadecimal text the magnitude has been sign-extended by now, so "$80000000"
    // ends as -2147483648, while "$100000000" was refused as above maxValue.
    value = static_cast<int64_t>(magnitude);
  }
  return true;
}

}  // namespace

// Changes ASCII letters alone, whatever the code page; the Ansi versions below extend this to
// accented letters when the Latin code page is active.
std::string UpperCase(std::string_view s) { return MapSingleBytes(s, AsciiUpper); }
std::string LowerCase(std::string_view s) { return MapSingleBytes(s, AsciiLower); }

std::string AnsiUpperCase(std::string_view s) {
  return ActiveCodePage() == CP_LATIN1 ? MapSingleBytes(s, LatinUpper) : UpperCase(s);
}

std::string AnsiLowerCase(std::string_view s) {
  return ActiveCodePage() == CP_LATIN1 ? MapSingleBytes(s, LatinLower) : LowerCase(s);
}

int CompareStr(std::string_view a, std::string_view b) {
  int c = a.compare(b);
  // Reduces the result to -1, 0 or 1, which AnsiCompareStr can negate without overflow.
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Names are mostly compared with themselves, spelt alike: equal bytes need no folding.
int CompareText(std::string_view a, std::string_view b) { return a == b ? 0 : CompareFolded(a, b, AsciiUpper); }
// Folding keeps byte lengths, so texts of different size cannot be equal and the comparison is
// skipped.
bool SameText(std::string_view a, std::string_view b) { return a.size() == b.size() && CompareText(a, b) == 0; }

int AnsiCompareText(std::string_view a, std::string_view b) {
  return ActiveCodePage() == CP_LATIN1 ? CompareFolded(a, b, LatinUpper) : CompareText(a, b);
}

// Case matters only as a tie-break: "a" < "A" < "b". Zero therefore means equal bytes.
int AnsiCompareStr(std::string_view a, std::string_view b) {
  if (int c = AnsiCompareText(a, b)) return c;
  // Equal but for case: lower case sorts first, as in a user's locale.
  int c = CompareStr(a, b);
  return -c;
}

bool AnsiSameText(std::string_view a, std::string_view b) { return AnsiCompareText(a, b) == 0; }
bool AnsiSameStr(std::string_view a, std::string_view b) { return a == b; }

std::string Trim(std::string_view s) { return TrimRight(TrimLeft(s)); }

std::string TrimLeft(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) ++i;
  return std::string(s.substr(i));
}

std::string TrimRight(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && IsBlank(s[n - 1])) --n;
  return std::string(s.substr(0, n));
}

// Searches bytes, so in a multi-byte code page it can hit the inside of a character; AnsiPos
// matches at character starts only.
int Pos(std::string_view sub, std::string_view s) {
  if (sub.empty()) return 0;
  std::size_t at = s.find(sub);
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

int AnsiPos(std::string_view sub, std::string_view s) {
  if (sub.empty()) return 0;
  std::size_t at = FindAtChar(s, sub, 0, false);
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

std::string Copy(std::string_view s, int index, int count) {
  // The start is moved to 1 without reducing count: Copy("abcdef", -1, 3) gives "abc". A count
  // past the end is cut off by substr.
  if (index < 1) index = 1;
  if (count <= 0 || static_cast<std::size_t>(index) > s.size()) return {};
  return std::string(s.substr(index - 1, count));
}

std::string StringOfChar(char c, int count) { return count > 0 ? std::string(count, c) : std::string(); }

std::string StringReplace(std::string_view s, std::string_view oldPattern, std::string_view newPattern,
                          TReplaceFlags flags) {
  // An empty pattern would match at from without advancing it, and replacing all would never end.
  if (oldPattern.empty()) return std::string(s);
  bool ignoreCase = flags.Contains(TReplaceFlag::rfIgnoreCase);
  std::string out;
  std::size_t from = 0;
  while (true) {
    std::size_t at = FindAtChar(s, oldPattern, from, ignoreCase);
    if (at == std::string_view::npos) break;
    out.append(s.substr(from, at - from));
    out.append(newPattern);
    // Continues in the source after the match, so inserted text is not searched again: replacing
    // "aa" by "b" in "aaa" gives "ba".
    from = at + oldPattern.size();
    if (!flags.Contains(TReplaceFlag::rfReplaceAll)) break;
  }
  out.append(s.substr(from));
  return out;
}

std::string QuotedStr(std::string_view s) { return AnsiQuotedStr(s, '\''); }

std::string AnsiQuotedStr(std::string_view s, char quote) {
  std::string out(1, quote);
  for (std::size_t i = 0; i < s.size();) {
    std::size_t len = CharLength(s, i);
    // A quote inside the text is doubled, so it's becomes 'it''s'; AnsiExtractQuotedStr undoes
    // this.
    if (len == 1 && s[i] == quote) out.push_back(quote);
    out.append(s.substr(i, len));
    i += len;
  }
  out.push_back(quote);
  return out;
}

// Returns the unquoted text and moves src past the closing quote: from "a""b",c it takes a"b and
// leaves ,c. Without an opening quote src stays untouched; without a closing one the rest of the
// text is consumed.
std::string AnsiExtractQuotedStr(std::string_view& src, char quote) {
  if (src.empty() || src[0] != quote) return {};
  std::string out;
  std::size_t i = 1;
  while (i < src.size()) {
    std::size_t len = CharLength(src, i);
    if (len == 1 && src[i] == quote) {
      if (i + 1 < src.size() && src[i + 1] == quote) {
        out.push_back(quote);
        i += 2;
        continue;
      }
      ++i;
      break;
    }
    out.append(src.substr(i, len));
    i += len;
  }
  src.remove_prefix(i);
  return out;
}

std::string AnsiDequotedStr(std::string_view s, char quote) {
  if (s.size() < 2 || s.front() != quote || s.back() != quote) return std::string(s);
  std::string_view rest = s;
  return AnsiExtractQuotedStr(rest, quote);
}

std::string IntToStr(int64_t value) {
  // The longest value, the lowest int64_t, takes 20 characters with its sign, so to_chars cannot
  // run out of room.
  char buffer[24];
  auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, ptr);
}

// digits is a minimum, not a limit: 255 with 4 gives "00FF". A negative value shows its full
// 64-bit pattern, so -1 gives sixteen F's even with digits 8.
std::string IntToHex(int64_t value, int digits) {
  char buffer[24];
  auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, static_cast<uint64_t>(value), 16);
  std::string hex = UpperCase(std::string_view(buffer, ptr - buffer));
  if (static_cast<int>(hex.size()) < digits) hex.insert(0, digits - hex.size(), '0');
  return hex;
}

bool TryStrToInt(std::string_view s, int32_t& value) {
  int64_t v;
  if (!ParseInteger(s, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), v)) return false;
  value = static_cast<int32_t>(v);
  return true;
}

int32_t StrToInt(std::string_view s) {
  int32_t value;
  if (!TryStrToInt(s, value)) throw EConvertError(Format(SInvalidInteger, {s}));
  return value;
}

int32_t StrToIntDef(std::string_view s, int32_t defaultValue) {
  int32_t value;
  return TryStrToInt(s, value) ? value : defaultValue;
}

bool TryStrToInt64(std::string_view s, int64_t& value) {
  return ParseInteger(s, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), value);
}

int64_t StrToInt64(std::string_view s) {
  int64_t value;
  if (!TryStrToInt64(s, value)) throw EConvertError(Format(SInvalidInteger, {s}));
  return value;
}

int64_t StrToInt64Def(std::string_view s, int64_t defaultValue) {
  int64_t value;
  return TryStrToInt64(s, value) ? value : defaultValue;
}

std::string BoolToStr(bool value, bool useBoolStrs) {
  if (useBoolStrs) return value ? "True" : "False";
  return value ? "-1" : "0";
}

bool TryStrToBool(std::string_view s, bool& value) {
  if (SameText(s, "True")) {
    value = true;
    return true;
  }
  if (SameText(s, "False")) {
    value = false;
    return true;
  }
  // Text other than the two words is read as a number and any nonzero value is true, which also
  // accepts the "-1" and "0" that BoolToStr writes.
  double number;
  if (!TryStrToFloat(s, number)) return false;
  value = number != 0;
  return true;
}

bool StrToBool(std::string_view s) {
  bool value;
  if (!TryStrToBool(s, value)) throw EConvertError(Format("'%s' is not a valid boolean value", {s}));
  return value;
}

namespace {
void CheckIntRange(double value) {
  // The upper bound is excluded and the lower one allowed because int64_t reaches -2^63 but stops
  // one short of 2^63. Callers check before casting, as converting a double outside the range is
  // undefined behavior.
  if (!std::isfinite(value) || value >= 9223372036854775808.0 || value < -9223372036854775808.0)
    throw EInvalidOp(SInvalidOp);
}
}  // namespace

int64_t Round(double value) {
  // The default rounding mode is to nearest, ties to even; rint, unlike nearbyint, leaves the
  // floating-point environment alone, which makes it several times cheaper.
  double rounded = std::rint(value);
  CheckIntRange(rounded);
  return static_cast<int64_t>(rounded);
}

int64_t Trunc(double value) {
  // Cuts toward zero, so -2.7 gives -2, where Round gives -3.
  double t = std::trunc(value);
  CheckIntRange(t);
  return static_cast<int64_t>(t);
}

// Keeps the sign of the value: -2.5 gives -0.5, so Int and Frac add up to the original. Infinity
// gives NaN.
double Frac(double value) { return value - std::trunc(value); }
double Int(double value) { return std::trunc(value); }
