#include "script/raValueText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "platform/core/Persistent.h"

namespace {

using D = TraDataType;

template <class F>
std::string General(F value, int precision) {
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, precision);
  return std::string(buffer, end);
}

template <class N>
N Parse(const std::string& text) {
  N value{};
  const char* first = text.data();
  const char* last = first + text.size();
  if (first != last && *first == '+') ++first;
  auto [end, ec] = std::from_chars(first, last, value);
  if (ec != std::errc() || end != last || first == last) throw EConvertError("'" + text + "' is not a valid number");
  return value;
}

// Amount x 10000 with two decimals, ties to even.
std::string CurrencyText(int64_t amount) {
  bool negative = amount < 0;
  uint64_t a = negative ? 0 - static_cast<uint64_t>(amount) : static_cast<uint64_t>(amount);
  uint64_t cents = a / 100, rest = a % 100;
  if (rest > 50 || (rest == 50 && cents % 2 == 1)) ++cents;
  std::string fraction = std::to_string(cents % 100);
  if (fraction.size() < 2) fraction.insert(0, "0");
  return (negative && cents ? "-" : "") + std::to_string(cents / 100) + "." + fraction;
}

// A decimal text with at most four decimals, as amount x 10000.
int64_t ParseCurrency(const std::string& text) {
  long double value = Parse<long double>(text);
  long double scaled = value * 10000.0L;
  if (scaled > 9.2e18L || scaled < -9.2e18L) throw EConvertError("'" + text + "' is not a valid currency value");
  return static_cast<int64_t>(std::llroundl(scaled));
}

}  // namespace

std::string raValueToText(TraDataType d, const TraValueBuffer& value) {
  switch (d) {
    case D::daInteger: return std::to_string(value.Integer);
    case D::daChar: return std::to_string(static_cast<unsigned char>(value.Char));
    case D::daSingle: return General(value.Single, 8);
    case D::daDouble: return General(value.Double, 15);
    case D::daExtended: return General(value.Extended, 18);
    case D::daCurrency: return CurrencyText(value.Currency);
    case D::daString: return value.String;
    case D::daBoolean: return value.Boolean ? "True" : "False";
    default: return "";
  }
}

bool raTextToValue(TraDataType d, const std::string& text, TraValueBuffer& value) {
  switch (d) {
    case D::daInteger: value.Integer = Parse<int32_t>(text); return true;
    case D::daChar: value.Char = static_cast<char>(Parse<int32_t>(text) & 0xFF); return true;
    case D::daSingle: value.Single = Parse<float>(text); return true;
    case D::daDouble: value.Double = Parse<double>(text); return true;
    case D::daExtended: value.Extended = Parse<long double>(text); return true;
    case D::daCurrency: value.Currency = ParseCurrency(text); return true;
    case D::daString: value.String = text; return true;
    case D::daBoolean:
      if (text != "True" && text != "False") return false;
      value.Boolean = text == "True";
      return true;
    default: return false;
  }
}
