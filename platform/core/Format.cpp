/*
 * Turns doubles and Currency amounts into text, and text back into them, through fixed layouts,
 * digit patterns such as #,##0.00 or % specifiers. On the way out a value first becomes a
 * TFloatRec, whose Digits read as 0.Digits times ten to the power Exponent; rounding happens
 * there, and the layout code then places digits without looking at the value again. FloatSource
 * and CurrSource hide the two value types behind one function pointer, so FloatTextF and
 * FormatPattern serve both. On the way in, ScanNumber splits the text into digits and a decimal
 * exponent for the Try functions to convert. Parsed patterns are kept per thread between calls.
 */
#include "platform/core/Format.h"

#include "platform/core/CodePage.h"
#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace {

// FloatToDecimal caps its significant digits here. The cap keeps the scientific text well inside
// its 64-character buffer and the index computed in FixedRoundingCertain inside kPowersOf10, so
// raising it means revisiting both.
constexpr int kMaxPrecision = 18;
// Exponent values that mark infinity and NaN. A finite double has an Exponent of at most 309, so
// one test against kInfExponent catches both marks, provided the NaN mark stays the larger.
constexpr int kInfExponent = 0x7FFF;
constexpr int kNanExponent = 0x8000;

// ---------------------------------------------------------------- decimal digits

void StripTrailingZeros(TFloatRec& rec) {
  while (!rec.Digits.empty() && rec.Digits.back() == '0') rec.Digits.pop_back();
  // Zero gets one form, no digits and Exponent 0, so that layouts fill in zeros instead of placing
  // digits.
  if (rec.Digits.empty()) rec.Exponent = 0;
}

// Digits and exponent of a plain decimal text "123.4500" (no sign).
void ParseFixed(std::string_view text, TFloatRec& rec) {
  const std::size_t point = text.find('.');
  const std::size_t whole = point == std::string_view::npos ? text.size() : point;
  int lead = 0;
  rec.Digits.clear();
  for (char c : text) {
    if (c == '.') continue;
    if (rec.Digits.empty() && c == '0') ++lead;
    else rec.Digits.push_back(c);
  }
  // Leading zeros were counted instead of stored, on both sides of the point: "0.0012" has whole =
  // 1 and lead = 3, which gives Digits "12" and Exponent -2.
  rec.Exponent = static_cast<int>(whole) - lead;
  StripTrailingZeros(rec);
}

// A value's digits produced on demand with the rounding a pattern asks for.
using TDecimalSource = TFloatRec (*)(const void* value, int precision, int decimals);

// The value's type is lost in the void pointer, so this source must be paired with a double, and
// CurrSource with a Currency. The same goes for the general function handed to FormatPattern.
TFloatRec FloatSource(const void* value, int precision, int decimals) {
  return FloatToDecimal(*static_cast<const double*>(value), precision, decimals);
}

TFloatRec CurrSource(const void* value, int precision, int decimals) {
  const Currency& c = *static_cast<const Currency*>(value);
  // 19 digits hold any 64-bit tick count, so a request for 19 needs no narrowing. A smaller one
  // does: 12.3456 at precision 3 has Exponent 2, which leaves one decimal and yields 12.3.
  if (precision < 19) {
    // A pattern with an exponent rounds to significant digits; the currency's own digits show how many decimals that is.
    TFloatRec exact = CurrToDecimal(c, 4);
    decimals = std::min(decimals, precision - exact.Exponent);
  }
  return CurrToDecimal(c, decimals);
}

// Indexed from 0 to 16. FixedRoundingCertain reaches at most 18 - 0 - 2 = 16, and its k >= 0 test
// keeps the decimals passed on to ScaledRound within 16 as well.
constexpr uint64_t kPowersOf10[] = {1,
                                    10,
                                    100,
                                    1000,
                                    10000,
                                    100000,
                                    1000000,
                                    10000000,
                                    100000000,
                                    1000000000,
                                    10000000000,
                                    100000000000,
                                    1000000000000,
                                    10000000000000,
                                    100000000000000,
                                    1000000000000000,
                                    10000000000000000};

// Whether FloatToDecimal rounds the value at the decimal place without first
// making its digits to `precision` places: below 10^k, k = precision -
// decimals - 2, those digits have at most k + 1 places before the point.
bool FixedRoundingCertain(double magnitude, int precision, int decimals) {
  // With precision 18 and 2 decimals k is 14, so amounts below 10^14 take the exact integer route.
  // Both sign tests must come before the table lookup, since either number may be out of range for
  // it.
  const int k = precision - decimals - 2;
  return decimals >= 0 && k >= 0 && magnitude < static_cast<double>(kPowersOf10[k]);
}

// A finite non-negative value below 10^16 / 10^decimals rounded to `decimals`
// places, ties to even, in units of 10^-decimals. Exact: the double is m * 2^e,
// and m * 10^decimals stays below 2^107.
uint64_t ScaledRound(double magnitude, int decimals) {
  uint64_t bits;
  std::memcpy(&bits, &magnitude, sizeof bits);
  const int field = static_cast<int>(bits >> 52) & 0x7FF;
  uint64_t mantissa = bits & ((uint64_t(1) << 52) - 1);
  int exponent = -1074;  // subnormal
  // Normal doubles leave out their top mantissa bit, which is put back here. Subtracting 1075, the
  // bias 1023 plus 52 fraction bits, makes the mantissa a whole number: 2.5 has field 1024 and so
  // exponent -51.
  if (field != 0) {
    mantissa |= uint64_t(1) << 52;
    exponent = field - 1075;
  }
  using U128 = unsigned __int128;
  const U128 product = static_cast<U128>(mantissa) * kPowersOf10[decimals];
  // A non-negative exponent means a value of at least 2^52, which has no fraction. Under the 10^16
  // bound the shift is then at most 1, so the result fits 64 bits.
  if (exponent >= 0) return static_cast<uint64_t>(product << exponent);
  const int shift = -exponent;
  // Shifting a 128-bit integer by 128 or more is undefined, so this exit must precede the shifts
  // below.
  if (shift >= 128) return 0;  // below half a unit
  uint64_t units = static_cast<uint64_t>(product >> shift);
  const U128 rest = product - (static_cast<U128>(units) << shift);
  const U128 half = static_cast<U128>(1) << (shift - 1);
  // The comparison is on the exact remainder, so a tie is a true tie: with no decimals 2.5 leaves
  // rest equal to half and stays at the even 2, while 3.5 goes up to 4.
  if (rest > half || (rest == half && (units & 1))) ++units;
  return units;
}

// The digits and exponent of units * 10^-decimals.
void ScaledDigits(uint64_t units, int decimals, TFloatRec& rec) {
  rec.Digits.clear();
  rec.Exponent = 0;
  if (units == 0) return;
  char buffer[24];
  auto end = std::to_chars(buffer, buffer + sizeof buffer, units).ptr;
  rec.Digits.assign(buffer, end);
  // Units 12345 with 2 decimals have five digits, so Exponent is 5 - 2 = 3 and the record reads
  // 123.45. Stripping zeros afterwards leaves the exponent right, because it counts from the
  // front.
  rec.Exponent = static_cast<int>(end - buffer) - decimals;
  StripTrailingZeros(rec);
}

// Infinity and NaN carry no digits either, so the exponent has to be tested too.
bool IsZero(const TFloatRec& rec) { return rec.Digits.empty() && rec.Exponent < kInfExponent; }

// The digits before the point ("" when there are none) of digits whose point
// is `exponent` places from their start.
std::string IntegerDigits(std::string_view digits, int exponent) {
  // Digits "12" with exponent 4 give "1200": the record drops trailing zeros, so those before the
  // point are put back here.
  if (exponent <= 0) return {};
  std::string whole(digits.substr(0, std::min<std::size_t>(digits.size(), exponent)));
  whole.append(exponent - whole.size(), '0');
  return whole;
}

std::string IntegerDigits(const TFloatRec& rec) { return IntegerDigits(rec.Digits, rec.Exponent); }

// Exactly count digits after the point.
std::string FractionDigits(std::string_view digits, int exponent, int count) {
  // Starting from zeros covers the gaps on both sides of the digits: "12" with exponent -2 and
  // count 5 reads indexes -2 to 2 and gives "00120".
  std::string out(static_cast<std::size_t>(std::max(count, 0)), '0');
  for (int i = 0; i < count; ++i) {
    const int index = exponent + i;
    if (index >= 0 && index < static_cast<int>(digits.size())) out[i] = digits[index];
  }
  return out;
}

std::string FractionDigits(const TFloatRec& rec, int count) { return FractionDigits(rec.Digits, rec.Exponent, count); }

std::string GroupThousands(const std::string& digits, char separator) {
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    out.push_back(digits[i]);
    // Groups are counted from the right, so the text must hold whole digits only, without sign or
    // fraction. "1234567" gets a separator where 6 and 3 digits are left: 1,234,567.
    std::size_t left = digits.size() - 1 - i;
    if (left > 0 && left % 3 == 0) out.push_back(separator);
  }
  return out;
}

std::string ExponentText(int exponent, bool alwaysSign, int minDigits) {
  std::string out;
  if (exponent < 0) out.push_back('-');
  else if (alwaysSign) out.push_back('+');
  std::string digits = std::to_string(exponent < 0 ? -exponent : exponent);
  // minDigits only pads and never cuts: exponent 7 with a forced sign and two digits gives "+07",
  // while 123 stays "+123".
  if (static_cast<int>(digits.size()) < minDigits) digits.insert(0, minDigits - digits.size(), '0');
  return out + digits;
}

std::string SpecialText(const TFloatRec& rec) {
  // NaN is written without a sign even when the record is negative.
  if (rec.Exponent == kNanExponent) return "NAN";
  return rec.Negative ? "-INF" : "INF";
}

// ---------------------------------------------------------------- FloatToStrF

std::string NumberText(const TFloatRec& rec, int digits, bool thousands, const TFormatSettings& fs) {
  // Works on the magnitude only. The caller adds the sign, which for currency may end up as
  // brackets or behind the number.
  std::string whole = IntegerDigits(rec);
  if (whole.empty()) whole = "0";
  if (thousands) whole = GroupThousands(whole, fs.ThousandSeparator);
  if (digits > 0) whole += fs.DecimalSeparator + FractionDigits(rec, digits);
  return whole;
}

// The number arrives unsigned and the chosen layout alone shows the sign: with "$" and "1.50",
// NegCurrFormat 5 gives "-1.50$" and 0 gives "($1.50)". Values outside the listed cases fall back
// to layout 0.
std::string CurrencyLayout(const std::string& number, bool negative, const TFormatSettings& fs) {
  const std::string& c = fs.CurrencyString;
  if (!negative) {
    switch (fs.CurrencyFormat) {
      case 1: return number + c;
      case 2: return c + " " + number;
      case 3: return number + " " + c;
      default: return c + number;
    }
  }
  switch (fs.NegCurrFormat) {
    case 1: return "-" + c + number;
    case 2: return c + "-" + number;
    case 3: return c + number + "-";
    case 4: return "(" + number + c + ")";
    case 5: return "-" + number + c;
    case 6: return number + "-" + c;
    case 7: return number + c + "-";
    case 8: return "-" + number + " " + c;
    case 9: return "-" + c + " " + number;
    case 10: return number + " " + c + "-";
    case 11: return c + " " + number + "-";
    case 12: return c + " -" + number;
    case 13: return number + "- " + c;
    case 14: return "(" + c + " " + number + ")";
    case 15: return "(" + number + " " + c + ")";
    default: return "(" + c + number + ")";
  }
}

std::string GeneralText(const TFloatRec& rec, int precision, int digits, const TFormatSettings& fs) {
  if (IsZero(rec)) return "0";
  std::string out = rec.Negative ? "-" : "";
  // Plain notation covers Exponent -3 up to precision. 0.0001 has Exponent -3 and stays as it is,
  // 0.00001 has -4 and becomes 1E-5; at precision 15, 1E15 has Exponent 16 and also switches.
  if (rec.Exponent > precision || rec.Exponent < -3) {
    out.push_back(rec.Digits[0]);
    if (rec.Digits.size() > 1) out += fs.DecimalSeparator + rec.Digits.substr(1);
    return out + "E" + ExponentText(rec.Exponent - 1, false, std::clamp(digits, 0, 4));
  }
  std::string whole = IntegerDigits(rec);
  out += whole.empty() ? "0" : whole;
  // Just as many decimals as the record has digits beyond the point, so the general layout shows
  // no padding zeros.
  int decimals = static_cast<int>(rec.Digits.size()) - rec.Exponent;
  if (decimals > 0) out += fs.DecimalSeparator + FractionDigits(rec, decimals);
  return out;
}

// The meaning of digits depends on the format: the minimum number of exponent digits for ffGeneral
// and ffExponent, the number of decimals for the others.
std::string FloatTextF(TDecimalSource source, const void* value, TFloatFormat format, int precision, int digits,
                       const TFormatSettings& fs) {
  precision = std::clamp(precision, 1, format == TFloatFormat::ffGeneral ? 19 : kMaxPrecision);
  digits = std::clamp(digits, 0, 18);
  if (format == TFloatFormat::ffGeneral || format == TFloatFormat::ffExponent) {
    // The 9999 decimals never limit anything, so precision alone decides the rounding.
    TFloatRec rec = source(value, precision, 9999);
    if (rec.Exponent >= kInfExponent) return SpecialText(rec);
    if (format == TFloatFormat::ffGeneral) return GeneralText(rec, precision, digits, fs);
    std::string mantissa = rec.Digits;
    // Restores the stripped zeros and guarantees a first character even for zero, whose Digits are
    // empty. 1234.5 at precision 3 with two exponent digits gives 1.23E+03.
    mantissa.resize(precision, '0');
    std::string out = rec.Negative && !IsZero(rec) ? "-" : "";
    out.push_back(mantissa[0]);
    if (precision > 1) out += fs.DecimalSeparator + mantissa.substr(1);
    return out + "E" + ExponentText(IsZero(rec) ? 0 : rec.Exponent - 1, true, std::min(digits, 4));
  }
  TFloatRec rec = source(value, precision, digits);
  if (rec.Exponent >= kInfExponent) return SpecialText(rec);
  // More whole digits than the precision covers cannot be laid out in full, so the general layout
  // takes over: 12345 at precision 3 has Exponent 5 and becomes 1.23E4. The value is fetched again
  // so that the decimals play no part.
  if (rec.Exponent > precision) return GeneralText(source(value, precision, 9999), precision, 0, fs);
  // The sign is judged after rounding, so -0.001 with two decimals shows as 0.00 and not as -0.00.
  bool negative = rec.Negative && !IsZero(rec);
  std::string number = NumberText(rec, digits, format != TFloatFormat::ffFixed, fs);
  if (format == TFloatFormat::ffCurrency) return CurrencyLayout(number, negative, fs);
  return negative ? "-" + number : number;
}

// ---------------------------------------------------------------- numeric patterns

// The first three ";" sections of a pattern (the positive, negative and zero
// ones; what follows a third ";" is never read), leaving quoted texts and
// double-byte characters whole.
struct TPatternSections {
  std::string_view Part[3];
  std::size_t Count = 0;
  // An empty section counts as absent, so in "0.00;;" negative and zero values both fall back to
  // the first section.
  bool Has(std::size_t n) const { return Count > n && !Part[n].empty(); }
};

// The views returned point into the caller's text, which must outlive them. Count is at least 1,
// since the rest after the last ";" is stored even when it is empty.
TPatternSections PatternSections(std::string_view format) {
  TPatternSections sections;
  std::size_t start = 0, i = 0;
  while (i < format.size()) {
    char c = format[i];
    if (c == '"' || c == '\'') {
      std::size_t close = format.find(c, i + 1);
      // An unclosed quote runs to the end of the pattern, so any ";" after it is literal text.
      // AnalysePattern and the writer treat such a quote the same way, and the three must stay in
      // step.
      i = close == std::string_view::npos ? format.size() : close + 1;
      continue;
    }
    if (c == ';') {
      sections.Part[sections.Count++] = format.substr(start, i - start);
      if (sections.Count == 3) return sections;
      start = i + 1;
    }
    i = NextCharIndex(format, i);
  }
  sections.Part[sections.Count++] = format.substr(start);
  return sections;
}

struct TPatternInfo {
  int IntPlaces = 0;     // digit placeholders before the point
  int MinInt = 0;        // placeholders from the first "0" before the point
  int DecPlaces = 0;     // placeholders after the point
  int MinDec = 0;        // decimals up to the last "0" after the point
  bool Thousands = false;
  bool Scientific = false;
};

// Gathers what the writer must know before its first character, such as the rounding place and the
// padding. "#,##0.00" gives IntPlaces 4, MinInt 1, DecPlaces 2, MinDec 2 and Thousands.
TPatternInfo AnalysePattern(std::string_view section) {
  TPatternInfo info;
  bool afterPoint = false;
  int firstZero = -1;
  for (std::size_t i = 0; i < section.size();) {
    char c = section[i];
    if (c == '"' || c == '\'') {
      std::size_t close = section.find(c, i + 1);
      i = close == std::string_view::npos ? section.size() : close + 1;
      continue;
    }
    // An E without a sign after it is plain text. TPatternWriter::Write repeats this test, so
    // change both together or the digits will be laid out for the wrong notation.
    if ((c == 'E' || c == 'e') && i + 1 < section.size() && (section[i + 1] == '+' || section[i + 1] == '-')) {
      info.Scientific = true;
      break;  // what follows is the exponent's digits and literals
    }
    if (c == '0' || c == '#') {
      if (afterPoint) {
        ++info.DecPlaces;
        // Overwritten at each "0", so the last one counts: "0.0#" has two places but keeps only
        // one in any case.
        if (c == '0') info.MinDec = info.DecPlaces;
      } else {
        if (c == '0' && firstZero < 0) firstZero = info.IntPlaces;
        ++info.IntPlaces;
      }
    } else if (c == '.') {
      afterPoint = true;
    } else if (c == ',') {
      info.Thousands = true;
    }
    i = NextCharIndex(section, i);
  }
  // From the first "0" on every place is filled: "#0##" has its first zero at place 1, so three of
  // its four places are always shown.
  if (firstZero >= 0) info.MinInt = info.IntPlaces - firstZero;
  return info;
}

// Writes one value into one pattern section. The constructor settles all digits and how many
// decimals show; Write then walks the section and places them. It is meant for a single use, as
// Write moves the result out and the counters are not reset.
class TPatternWriter {
public:
  TPatternWriter(const TPatternInfo& info, const TFloatRec& rec, const TFormatSettings& fs)
      : FInfo(info), FSettings(fs) {
    // An exponent moves the point to just after the integer placeholders.
    const bool shifted = info.Scientific && !IsZero(rec);
    // With "0.00E+00" and 1234 the record is "123" with Exponent 4; one integer placeholder leaves
    // "1" before the point, "23" after it and an exponent of 3. Zero is not shifted and keeps
    // exponent 0.
    if (shifted) FExponent = rec.Exponent - info.IntPlaces;
    const int point = shifted ? info.IntPlaces : rec.Exponent;
    FWhole = IntegerDigits(rec.Digits, point);
    if (static_cast<int>(FWhole.size()) < info.MinInt) FWhole.insert(0, info.MinInt - FWhole.size(), '0');
    FFraction = FractionDigits(rec.Digits, point, info.DecPlaces);
    // Trailing zeros in "#" places are dropped, but never below the last "0": 1.50 shows as 1.5 in
    // "0.0#", and 1.00 shows as 1.0.
    FShownDec = info.DecPlaces;
    while (FShownDec > info.MinDec && FFraction[FShownDec - 1] == '0') --FShownDec;
  }

  // The section must be the one FInfo was made from, because the placeholders met here are counted
  // against its totals.
  std::string Write(std::string_view section) {
    for (std::size_t i = 0; i < section.size();) {
      char c = section[i];
      if (c == '"' || c == '\'') {
        std::size_t close = section.find(c, i + 1);
        std::size_t end = close == std::string_view::npos ? section.size() : close;
        FOut.append(section.substr(i + 1, end - i - 1));
        i = end == section.size() ? end : end + 1;
        continue;
      }
      if (FInfo.Scientific && (c == 'E' || c == 'e') && i + 1 < section.size() &&
          (section[i + 1] == '+' || section[i + 1] == '-')) {
        i = WriteExponent(section, i);
        continue;
      }
      if (c == '0' || c == '#') {
        if (FAfterPoint) WriteDecimalPlace();
        else WriteIntegerPlace();
      } else if (c == '.') {
        if (!FAfterPoint) {
          // No integer placeholder stands before the point, so the whole digits have to come out
          // here: ".00" shows 12.5 as 12.50.
          if (FInfo.IntPlaces == 0) WriteDigits(0, FWhole.size());
          // The separator depends on the decimals that remain, so "0.##" shows 5 without a
          // dangling point.
          if (FShownDec > 0) FOut.push_back(FSettings.DecimalSeparator);
        }
        FAfterPoint = true;
      } else if (c != ',') {
        std::size_t len = CharLength(section, i);
        FOut.append(section.substr(i, len));
        i += len;
        continue;
      }
      ++i;
    }
    return std::move(FOut);
  }

private:
  void WriteDigits(std::size_t from, std::size_t to) {
    for (std::size_t d = from; d < to; ++d) {
      FOut.push_back(FWhole[d]);
      std::size_t left = FWhole.size() - 1 - d;
      // Grouping counts the digits still to come in FWhole, not the commas in the pattern, so a
      // single comma anywhere in the section before an exponent groups the whole number.
      if (FInfo.Thousands && left > 0 && left % 3 == 0) FOut.push_back(FSettings.ThousandSeparator);
    }
  }

  // The k-th integer placeholder shows the digit at its place from the right; the first also the surplus digits.
  void WriteIntegerPlace() {
    int m = static_cast<int>(FWhole.size());
    int fromRight = FInfo.IntPlaces - 1 - FIntSeen;
    // With "#,##0" and 1234567 the first place has three places to its right and index 3, so it
    // writes "1,234,"; the other three add 567. For 5 the first three indexes are negative and
    // write nothing.
    int index = m - 1 - fromRight;
    if (FIntSeen == 0 && index > 0) WriteDigits(0, index + 1);
    else if (index >= 0) WriteDigits(index, index + 1);
    ++FIntSeen;
  }

  void WriteDecimalPlace() {
    if (FDecSeen < FShownDec) FOut.push_back(FFraction[FDecSeen]);
    // Counted even when nothing is written, so that each placeholder keeps its own decimal place.
    ++FDecSeen;
  }

  std::size_t WriteExponent(std::string_view section, std::size_t i) {
    FOut.push_back(section[i]);
    bool alwaysSign = section[i + 1] == '+';
    i += 2;
    int zeros = 0;
    while (i < section.size() && section[i] == '0') ++zeros, ++i;
    // The zeros after the sign give the minimum width, at most four: "E+00" shows 3 as E+03, and
    // "E-00" shows it as E03.
    FOut += ExponentText(FExponent, alwaysSign, std::min(zeros, 4));
    return i;
  }

  // A reference, so the TPatternInfo must outlive the writer; the same holds for the settings.
  const TPatternInfo& FInfo;
  const TFormatSettings& FSettings;
  std::string FWhole, FFraction, FOut;
  int FShownDec = 0, FIntSeen = 0, FDecSeen = 0, FExponent = 0;
  bool FAfterPoint = false;
};

// A pattern split into its sections, each analysed, in the code page that
// decided where its characters begin.
struct TParsedPattern {
  std::string Format;
  int CodePage = 0;
  // Copying or moving the struct would leave these views pointing at the old string, so entries
  // are filled in place and handed out by reference.
  TPatternSections Sections;  // views into Format
  TPatternInfo Info[3];
};

// A bill formats thousands of values with the same few patterns: each thread
// keeps the last few it parsed. The answer stays valid until the thread's
// next call.
const TParsedPattern& ParsedPattern(std::string_view format) {
  thread_local std::array<TParsedPattern, 4> recent;
  thread_local std::size_t next = 0;
  const int codePage = ActiveCodePage();
  for (const TParsedPattern& parsed : recent)
    if (parsed.Sections.Count > 0 && parsed.CodePage == codePage && parsed.Format == format) return parsed;
  // Entries are replaced in turn, whether or not they were used lately. Sections.Count is 0 only
  // in an entry that was never filled, which is how the search skips those.
  TParsedPattern& parsed = recent[next];
  next = (next + 1) % recent.size();
  parsed.Format.assign(format);
  parsed.CodePage = codePage;
  // Must parse the stored copy and not the argument, whose text may be gone by the next call.
  // Storing it first matters because the sections point into it.
  parsed.Sections = PatternSections(parsed.Format);
  for (std::size_t i = 0; i < parsed.Sections.Count; ++i) parsed.Info[i] = AnalysePattern(parsed.Sections.Part[i]);
  return parsed;
}

std::string FormatPattern(std::string_view format, TDecimalSource source, const void* value, int sign,
                          std::string (*general)(const void*, const TFormatSettings&), const TFormatSettings& fs) {
  const TParsedPattern& pattern = ParsedPattern(format);
  const TPatternSections& sections = pattern.Sections;
  // A missing zero or negative section falls back to the first one, and an empty first section
  // means the general layout.
  std::size_t chosen = 0;
  if (sign == 0 && sections.Has(2)) chosen = 2;
  else if (sign < 0 && sections.Has(1)) chosen = 1;
  if (sections.Part[chosen].empty()) return general(value, fs);

  TPatternInfo info = pattern.Info[chosen];
  // A scientific pattern rounds to as many significant digits as it has placeholders, at least
  // one; any other pattern rounds at its last decimal place.
  TFloatRec rec = info.Scientific ? source(value, std::max(1, info.IntPlaces + info.DecPlaces), 9999)
                                  : source(value, kMaxPrecision, info.DecPlaces);
  if (rec.Exponent >= kInfExponent) return general(value, fs);
  if (IsZero(rec) && sign != 0 && sections.Has(2)) {
    // A value that rounds to zero shows as zero.
    chosen = 2;
    // The record can stay as it is, since zero has no digits that depend on the section. With
    // "0.00;(0.00);nil", -0.001 thus shows nil instead of (0.00).
    info = pattern.Info[2];
  }
  // The negative section expresses the sign by its own text, so a minus is added only when the
  // first section stands in for it, and not to a value that rounded to zero.
  bool minus = chosen == 0 && sign < 0 && !IsZero(rec);
  std::string out = TPatternWriter(info, rec, fs).Write(sections.Part[chosen]);
  if (minus) out.insert(out.begin(), '-');
  return out;
}

std::string GeneralFloat(const void* value, const TFormatSettings& fs) {
  return FloatToStr(*static_cast<const double*>(value), fs);
}

std::string GeneralCurr(const void* value, const TFormatSettings& fs) {
  return CurrToStrF(*static_cast<const Currency*>(value), TFloatFormat::ffGeneral, 0, fs);
}

// ---------------------------------------------------------------- Format

class TFormatter {
public:
  // Keeps a view of the format, a pointer to the arguments and a reference to the settings without
  // copying them, so all three must outlive Run.
  TFormatter(std::string_view format, std::span<const TVarRec> args, const TFormatSettings& fs)
      : FFormat(format), FArgs(args.data()), FCount(args.size()), FSettings(fs) {}

  std::string Run() {
    for (std::size_t i = 0; i < FFormat.size();) {
      if (FFormat[i] != '%') {
        std::size_t len = CharLength(FFormat, i);
        FOut.append(FFormat.substr(i, len));
        i += len;
        continue;
      }
      i = Specifier(i + 1);
    }
    return FOut;
  }

private:
  [[noreturn]] void Invalid() const { throw EConvertError(Format(SInvalidFormat, {FFormat})); }

  // Takes the arguments in order from FNext, which an index such as "1:" can move. Every read goes
  // through this bounds check, including those for "*".
  const TVarRec& NextArg() {
    if (FNext >= FCount) throw EConvertError(Format(SArgumentMissing, {FFormat}));
    return FArgs[FNext++];
  }

  // Reads a number or "*" at i; -1 when there is none.
  int Number(std::size_t& i) {
    if (i < FFormat.size() && FFormat[i] == '*') {
      ++i;
      const TVarRec& arg = NextArg();
      // A "*" accepts only a vkInteger argument; a vkInt64 one is refused.
      if (arg.Kind() != TVarRec::TKind::vkInteger) Invalid();
      return static_cast<int>(arg.AsInt());
    }
    if (i >= FFormat.size() || FFormat[i] < '0' || FFormat[i] > '9') return -1;
    int n = 0;
    while (i < FFormat.size() && FFormat[i] >= '0' && FFormat[i] <= '9') n = n * 10 + (FFormat[i++] - '0');
    return n;
  }

  std::size_t Specifier(std::size_t i) {
    if (i < FFormat.size() && FFormat[i] == '%') {
      FOut.push_back('%');
      return i + 1;
    }
    // The first number may be an index or a width; only a following ":" tells. In "%1:-8.2f" it is
    // index 1, then "-" sets left, 8 becomes the width and 2 the precision.
    int width = Number(i);
    if (i < FFormat.size() && FFormat[i] == ':') {
      // Later specifiers carry on from here: after "%1:s" a plain "%s" takes argument 2.
      FNext = static_cast<std::size_t>(std::max(width, 0));
      ++i;
      width = -1;
    }
    bool left = false;
    if (width < 0 && i < FFormat.size() && FFormat[i] == '-') {
      left = true;
      ++i;
    }
    if (width < 0) width = Number(i);
    int precision = -1;
    if (i < FFormat.size() && FFormat[i] == '.') {
      ++i;
      precision = Number(i);
      if (precision < 0) precision = 0;
    }
    if (i >= FFormat.size()) Invalid();
    // Setting this bit lowers a letter, so "%D" works like "%d".
    char type = static_cast<char>(FFormat[i] | 0x20);
    std::string text = Convert(type, precision);
    // A width only pads. Longer text is kept whole, and the length is counted in bytes.
    if (width > static_cast<int>(text.size())) {
      std::string pad(width - text.size(), ' ');
      text = left ? text + pad : pad + text;
    }
    FOut += text;
    return i + 1;
  }

  // Takes its argument after any "*" width and precision have taken theirs, so those must come
  // first in the argument list. A type letter that does not fit the argument's kind throws.
  std::string Convert(char type, int precision) {
    using K = TVarRec::TKind;
    const TVarRec& arg = NextArg();
    bool integer = arg.Kind() == K::vkInteger || arg.Kind() == K::vkInt64;
    switch (type) {
      case 'd':
      case 'u': {
        if (!integer) Invalid();
        int64_t v = arg.AsInt();
        // The sign is held apart so that zero padding goes between it and the digits: "%.5d" with
        // -42 gives -00042. Negating as unsigned also handles the smallest int64_t, whose
        // magnitude does not fit the signed type.
        bool negative = v < 0 && type == 'd';
        std::string digits;
        if (type == 'u' && v < 0 && arg.Kind() == K::vkInteger)
          digits = std::to_string(static_cast<uint32_t>(v));
        else if (type == 'u' && v < 0)
          digits = std::to_string(static_cast<uint64_t>(v));
        else
          digits = std::to_string(negative ? -static_cast<uint64_t>(v) : static_cast<uint64_t>(v));
        if (precision > static_cast<int>(digits.size())) digits.insert(0, precision - digits.size(), '0');
        return negative ? "-" + digits : digits;
      }
      case 'x': {
        if (!integer) Invalid();
        int64_t v = arg.AsInt();
        // Cuts a 32-bit argument back to its own width, so that -1 becomes 4294967295 and does not
        // drag sign bits along.
        if (arg.Kind() == K::vkInteger) v = static_cast<uint32_t>(v);
        return IntToHex(v, precision);
      }
      case 'p':
        if (arg.Kind() != K::vkPointer) Invalid();
        return IntToHex(static_cast<int64_t>(reinterpret_cast<uintptr_t>(arg.AsPointer())), 2 * sizeof(void*));
      case 's': {
        if (arg.Kind() != K::vkString && arg.Kind() != K::vkChar) Invalid();
        std::string_view s = arg.AsString();
        if (precision >= 0) s = TruncateChars(s, precision);
        return std::string(s);
      }
      case 'e': return FloatArg(arg, TFloatFormat::ffExponent, precision < 0 ? 15 : precision, 3);
      case 'f': return FloatArg(arg, TFloatFormat::ffFixed, kMaxPrecision, precision < 0 ? 2 : precision);
      case 'g': return FloatArg(arg, TFloatFormat::ffGeneral, precision < 0 ? 15 : precision, 3);
      case 'n': return FloatArg(arg, TFloatFormat::ffNumber, kMaxPrecision, precision < 0 ? 2 : precision);
      case 'm':
        return FloatArg(arg, TFloatFormat::ffCurrency, kMaxPrecision,
                        precision < 0 ? FSettings.CurrencyDecimals : precision);
      default: Invalid();
    }
  }

  std::string FloatArg(const TVarRec& arg, TFloatFormat format, int precision, int digits) {
    if (arg.Kind() == TVarRec::TKind::vkCurrency) {
      Currency c = arg.AsCurrency();
      // These formats round to significant digits, and CurrToStrF takes no precision, so the
      // amount goes through double. The other formats stay on the exact currency value.
      if (format == TFloatFormat::ffExponent || format == TFloatFormat::ffGeneral)
        return FloatToStrF(c.ToDouble(), format, precision, digits, FSettings);
      return CurrToStrF(c, format, digits, FSettings);
    }
    // Integers are not converted: "%f" with an integer argument throws.
    if (arg.Kind() != TVarRec::TKind::vkExtended) Invalid();
    return FloatToStrF(arg.AsFloat(), format, precision, digits, FSettings);
  }

  std::string_view FFormat;
  const TVarRec* FArgs;
  std::size_t FCount;
  std::size_t FNext = 0;
  const TFormatSettings& FSettings;
  std::string FOut;
};

// ---------------------------------------------------------------- reading numbers

// Digits and decimal exponent of a number text; false when it is not one.
bool ScanNumber(std::string_view s, char decimalSeparator, bool& negative, std::string& digits, int& exponent) {
  std::size_t i = 0, n = s.size();
  while (i < n && s[i] == ' ') ++i;
  while (n > i && s[n - 1] == ' ') --n;
  negative = false;
  if (i < n && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  digits.clear();
  exponent = 0;
  bool any = false;
  while (i < n && s[i] >= '0' && s[i] <= '9') digits.push_back(s[i++]), any = true;
  // Decimals are appended to the same digits while the exponent counts them off, so "1.50e3" ends
  // as digits "150" and exponent -2 + 3 = 1. Thousand separators are not skipped and make the text
  // fail.
  if (i < n && s[i] == decimalSeparator) {
    ++i;
    while (i < n && s[i] >= '0' && s[i] <= '9') digits.push_back(s[i++]), --exponent, any = true;
  }
  // One digit on either side of the point is enough: ".5" and "5." pass, a lone sign or point does
  // not.
  if (!any) return false;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool expNegative = false;
    if (i < n && (s[i] == '+' || s[i] == '-')) expNegative = s[i++] == '-';
    if (i >= n || s[i] < '0' || s[i] > '9') return false;
    int e = 0;
    while (i < n && s[i] >= '0' && s[i] <= '9') {
      // The cap keeps a long exponent from overflowing int; 100000 is already far outside both
      // double and Currency.
      e = std::min(e * 10 + (s[i++] - '0'), 100000);
    }
    exponent += expNegative ? -e : e;
  }
  return i == n;
}

}  // namespace

// ---------------------------------------------------------------- public

TFloatRec FloatToDecimal(double value, int precision, int decimals) {
  TFloatRec rec;
  // Negative zero sets this too, and so does a value that later rounds to zero, so callers check
  // for zero before writing a minus.
  rec.Negative = std::signbit(value);
  if (std::isnan(value)) {
    rec.Exponent = kNanExponent;
    return rec;
  }
  if (std::isinf(value)) {
    rec.Exponent = kInfExponent;
    return rec;
  }
  if (value == 0) return rec;
  double magnitude = std::fabs(value);
  precision = std::clamp(precision, 1, kMaxPrecision);
  if (FixedRoundingCertain(magnitude, precision, decimals)) {
    ScaledDigits(ScaledRound(magnitude, decimals), decimals, rec);
    return rec;
  }
  char buffer[64];
  auto sci = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, precision - 1);
  std::string_view text(buffer, sci.ptr - buffer);
  std::size_t e = text.find('e');
  int exponent10 = 0;
  // std::from_chars does not accept a leading "+", so it is stepped over. The exponent is read
  // from the rounded text: 999.9 at three digits becomes 1.00e+03 and gets Exponent 4.
  std::from_chars(text.data() + e + 1 + (text[e + 1] == '+'), text.data() + text.size(), exponent10);
  rec.Exponent = exponent10 + 1;
  // The asked decimal place lies at or beyond the last significant digit, so the digits already
  // made are final. Callers passing 9999 decimals always end here, as the smallest double has
  // Exponent -323.
  if (rec.Exponent + decimals >= precision) {
    for (char c : text.substr(0, e))
      if (c != '.') rec.Digits.push_back(c);
    StripTrailingZeros(rec);
    return rec;
  }
  // Fewer decimals than significant digits: round once, at the decimal place.
  std::string fixed(static_cast<std::size_t>(std::max(rec.Exponent, 1) + std::max(decimals, 0) + 8), '\0');
  // Rounding can carry into a new digit, so the spare characters are needed: 99.5 at precision 3
  // with no decimals has Exponent 2 but is written as "100". ParseFixed then sets the exponent
  // afresh.
  auto fx = std::to_chars(fixed.data(), fixed.data() + fixed.size(), magnitude, std::chars_format::fixed,
                          std::max(decimals, 0));
  ParseFixed(std::string_view(fixed.data(), fx.ptr - fixed.data()), rec);
  return rec;
}

TFloatRec CurrToDecimal(Currency value, int decimals) {
  TFloatRec rec;
  int64_t raw = value.Raw();
  rec.Negative = raw < 0;
  // Negating after the cast to unsigned also handles the smallest int64_t, which has no positive
  // counterpart.
  uint64_t ticks = raw < 0 ? 0 - static_cast<uint64_t>(raw) : static_cast<uint64_t>(raw);
  int scale = 4;
  if (decimals < scale) {
    // Drop the extra digits at once, ties to even.
    uint64_t divisor = 1;
    for (int i = std::max(decimals, 0); i < scale; ++i) divisor *= 10;
    uint64_t quotient = ticks / divisor, remainder = ticks % divisor;
    // To two decimals the divisor is 100: 1.2350 is 12350 ticks, quotient 123 with remainder 50, a
    // tie that goes up to the even 124. 1.2250 stays at 122.
    if (remainder * 2 > divisor || (remainder * 2 == divisor && (quotient & 1))) ++quotient;
    ticks = quotient;
    scale = std::max(decimals, 0);
  }
  if (ticks == 0) return rec;
  rec.Digits = std::to_string(ticks);
  rec.Exponent = static_cast<int>(rec.Digits.size()) - scale;
  StripTrailingZeros(rec);
  return rec;
}

std::string Format(std::string_view format, std::initializer_list<TVarRec> args) {
  return Format(format, args, FormatSettings());
}

std::string Format(std::string_view format, std::initializer_list<TVarRec> args, const TFormatSettings& settings) {
  return Format(format, std::span<const TVarRec>(args.begin(), args.size()), settings);
}

std::string Format(std::string_view format, std::span<const TVarRec> args, const TFormatSettings& settings) {
  return TFormatter(format, args, settings).Run();
}

std::string FloatToStr(double value) { return FloatToStr(value, FormatSettings()); }

std::string FloatToStr(double value, const TFormatSettings& settings) {
  return FloatToStrF(value, TFloatFormat::ffGeneral, 15, 0, settings);
}

std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits) {
  return FloatToStrF(value, format, precision, digits, FormatSettings());
}

std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                        const TFormatSettings& settings) {
  // The address of the parameter is enough, because the source reads the value before this call
  // returns.
  return FloatTextF(FloatSource, &value, format, precision, digits, settings);
}

std::string CurrToStr(Currency value) { return CurrToStrF(value, TFloatFormat::ffGeneral, 0); }

std::string CurrToStrF(Currency value, TFloatFormat format, int digits) {
  return CurrToStrF(value, format, digits, FormatSettings());
}

std::string CurrToStrF(Currency value, TFloatFormat format, int digits, const TFormatSettings& settings) {
  // Asks for 19 digits so that the general format can show all digits of any amount; FloatTextF
  // lowers this to 18 for the other formats.
  return FloatTextF(CurrSource, &value, format, 19, digits, settings);
}

std::string FormatFloat(std::string_view format, double value) {
  return FormatFloat(format, value, FormatSettings());
}

std::string FormatFloat(std::string_view format, double value, const TFormatSettings& settings) {
  // Infinity and NaN have no digits to place in a pattern, so they leave before a section is
  // chosen.
  if (format.empty() || !std::isfinite(value)) return FloatToStr(value, settings);
  int sign = value > 0 ? 1 : value < 0 ? -1 : 0;
  return FormatPattern(format, FloatSource, &value, sign, GeneralFloat, settings);
}

std::string FormatCurr(std::string_view format, Currency value) { return FormatCurr(format, value, FormatSettings()); }

std::string FormatCurr(std::string_view format, Currency value, const TFormatSettings& settings) {
  if (format.empty()) return CurrToStrF(value, TFloatFormat::ffGeneral, 0, settings);
  // The sign comes from the exact raw value; FormatPattern deals with amounts that become zero
  // only through rounding.
  int sign = value.Raw() > 0 ? 1 : value.Raw() < 0 ? -1 : 0;
  return FormatPattern(format, CurrSource, &value, sign, GeneralCurr, settings);
}

bool TryStrToFloat(std::string_view s, double& value) { return TryStrToFloat(s, value, FormatSettings()); }

bool TryStrToFloat(std::string_view s, double& value, const TFormatSettings& settings) {
  bool negative;
  std::string digits;
  int exponent;
  if (!ScanNumber(s, settings.DecimalSeparator, negative, digits, exponent)) return false;
  // Rebuilds the number without any decimal point, so that the separator in the settings does not
  // matter to std::from_chars: "3,14" becomes "314e-2". The conversion then rounds just once.
  std::string text(negative ? "-" : "");
  text.append(digits.empty() ? std::string_view("0") : std::string_view(digits));
  text.push_back('e');
  text.append(std::to_string(exponent));
  double result;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), result);
  // std::from_chars reports both directions with this one code, so the decimal size decides:
  // "1e-400" gives -400 + 1 < 0 and reads as zero, "1e400" gives 401 and fails.
  if (ec == std::errc::result_out_of_range) {
    // Underflow reads as zero; overflow is not a value.
    bool tiny = exponent + static_cast<int>(digits.size()) < 0;
    if (!tiny) return false;
    result = negative ? -0.0 : 0.0;
  } else if (ec != std::errc()) {
    return false;
  }
  // Written only on success, so a failed call leaves the caller's value untouched.
  value = result;
  return true;
}

double StrToFloat(std::string_view s) { return StrToFloat(s, FormatSettings()); }

double StrToFloat(std::string_view s, const TFormatSettings& settings) {
  double value;
  if (!TryStrToFloat(s, value, settings)) throw EConvertError(Format(SInvalidFloat, {s}, settings));
  return value;
}

// Takes the separator from the global FormatSettings and answers with the default for empty or
// malformed text as well as for overflow.
double StrToFloatDef(std::string_view s, double defaultValue) {
  double value;
  return TryStrToFloat(s, value) ? value : defaultValue;
}

// Works on the decimal digits and never goes through double, so amounts with up to four decimals
// are read exactly. The caller's value is set only on success.
bool TryStrToCurr(std::string_view s, Currency& value, const TFormatSettings& settings) {
  bool negative;
  std::string digits;
  int exponent;
  if (!ScanNumber(s, settings.DecimalSeparator, negative, digits, exponent)) return false;
  std::size_t lead = 0;
  while (lead < digits.size() && digits[lead] == '0') ++lead;
  digits.erase(0, lead);
  int shift = exponent + 4;  // to ten-thousandths
  // Must come before the size checks, so that a zero with a huge exponent such as "0e99" still
  // reads as zero.
  if (digits.empty()) {
    value = Currency();
    return true;
  }
  if (shift > 0) {
    // Checked before the zeros are appended, because the exponent may ask for up to 100000 of
    // them. "1.5" has shift 3 and becomes 15000 ticks.
    if (digits.size() + shift > 19) return false;
    digits.append(shift, '0');
    shift = 0;
  }
  // Drop the digits below a ten-thousandth, ties to even.
  std::size_t keep = shift < 0 ? (static_cast<int>(digits.size()) + shift > 0 ? digits.size() + shift : 0)
                               : digits.size();
  std::string dropped = digits.substr(keep);
  digits.resize(keep);
  if (digits.size() > 19) return false;
  unsigned __int128 ticks = 0;
  for (char c : digits) ticks = ticks * 10 + (c - '0');
  if (!dropped.empty()) {
    bool moreThanHalf = dropped[0] > '5' || (dropped[0] == '5' && dropped.find_first_not_of('0', 1) != std::string::npos);
    bool half = dropped[0] == '5' && !moreThanHalf;
    if (moreThanHalf || (half && (ticks & 1))) ++ticks;
  }
  // The negative side reaches one tick further than the positive one, as in any 64-bit two's
  // complement number.
  unsigned __int128 limit = static_cast<unsigned __int128>(std::numeric_limits<int64_t>::max()) + (negative ? 1 : 0);
  if (ticks > limit) return false;
  // Negates as unsigned, because the magnitude of the lowest amount does not fit int64_t.
  int64_t raw = negative ? static_cast<int64_t>(0 - static_cast<uint64_t>(ticks)) : static_cast<int64_t>(ticks);
  value = Currency::FromRaw(raw);
  return true;
}

Currency StrToCurr(std::string_view s) { return StrToCurr(s, FormatSettings()); }

Currency StrToCurr(std::string_view s, const TFormatSettings& settings) {
  Currency value;
  if (!TryStrToCurr(s, value, settings)) throw EConvertError(Format(SInvalidFloat, {s}, settings));
  return value;
}
