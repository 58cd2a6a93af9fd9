#pragma once
#include "platform/core/Currency.h"
#include "platform/core/FormatSettings.h"

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

// Number texts and Format with the class library's format languages. They read
// the process's FormatSettings() (or the settings given), never the C locale.

// One argument of Format, as the class library's array-of-const element. It
// refers to the text it was made from, which must live for the call.
class TVarRec {
public:
  enum class TKind { vkInteger, vkInt64, vkExtended, vkCurrency, vkString, vkChar, vkPointer, vkBoolean };

  template <typename T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool> &&
                                             !std::is_same_v<T, char>, int> = 0>
  TVarRec(T value)
      : FKind(sizeof(T) <= 4 && (std::is_signed_v<T> || sizeof(T) < 4) ? TKind::vkInteger : TKind::vkInt64),
        FInt(static_cast<int64_t>(value)) {}
  TVarRec(bool value) : FKind(TKind::vkBoolean), FInt(value) {}
  TVarRec(char value) : FKind(TKind::vkChar), FChar(value) {}
  TVarRec(double value) : FKind(TKind::vkExtended), FFloat(value) {}
  TVarRec(float value) : FKind(TKind::vkExtended), FFloat(value) {}
  TVarRec(long double value) : FKind(TKind::vkExtended), FFloat(static_cast<double>(value)) {}
  TVarRec(Currency value) : FKind(TKind::vkCurrency), FCurrency(value) {}
  TVarRec(std::string_view value) : FKind(TKind::vkString), FString(value) {}
  TVarRec(const std::string& value) : FKind(TKind::vkString), FString(value) {}
  TVarRec(const char* value) : FKind(TKind::vkString), FString(value ? value : "") {}
  TVarRec(const void* value) : FKind(TKind::vkPointer), FPointer(value) {}

  TKind Kind() const { return FKind; }
  int64_t AsInt() const { return FInt; }
  double AsFloat() const { return FFloat; }
  Currency AsCurrency() const { return FCurrency; }
  std::string_view AsString() const { return FKind == TKind::vkChar ? std::string_view(&FChar, 1) : FString; }
  const void* AsPointer() const { return FPointer; }

private:
  TKind FKind;
  int64_t FInt = 0;
  double FFloat = 0;
  Currency FCurrency;
  std::string_view FString;
  char FChar = 0;
  const void* FPointer = nullptr;
};

// Format(fmt, {args...}): "%" [index ":"] ["-"] [width] ["." precision] type, with
// the types d u e f g n m p s x and "*" for width or precision taken from the
// arguments. A mismatch raises EConvertError "Format '%s' invalid or incompatible with argument".
std::string Format(std::string_view format, std::initializer_list<TVarRec> args);
std::string Format(std::string_view format, std::initializer_list<TVarRec> args, const TFormatSettings& settings);
// For arguments gathered at run time (the script's Format).
std::string Format(std::string_view format, std::span<const TVarRec> args, const TFormatSettings& settings);

enum class TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// The decimal digits of a value, as the class library's FloatToDecimal: the value is
// 0.Digits × 10^Exponent, rounded ties-to-even to at most `precision` significant digits
// and `decimals` digits after the point. Digits is empty for zero; the Exponent of an
// infinity is 0x7FFF and of a NaN 0x8000.
struct TFloatRec {
  int Exponent = 0;
  bool Negative = false;
  std::string Digits;
};
TFloatRec FloatToDecimal(double value, int precision, int decimals);
TFloatRec CurrToDecimal(Currency value, int decimals);

std::string FloatToStr(double value);
std::string FloatToStr(double value, const TFormatSettings& settings);
std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits);
std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits, const TFormatSettings& settings);
std::string CurrToStr(Currency value);
std::string CurrToStrF(Currency value, TFloatFormat format, int digits);
std::string CurrToStrF(Currency value, TFloatFormat format, int digits, const TFormatSettings& settings);

// Numeric patterns: "0" digit, "#" optional digit, "." decimal point, "," thousands,
// "E+" "E-" "e+" "e-" exponent, quoted literals, up to three ";" sections
// (positive; negative; zero). An empty pattern gives FloatToStr.
std::string FormatFloat(std::string_view format, double value);
std::string FormatFloat(std::string_view format, double value, const TFormatSettings& settings);
std::string FormatCurr(std::string_view format, Currency value);
std::string FormatCurr(std::string_view format, Currency value, const TFormatSettings& settings);

// Reading numbers: blanks around, a sign, digits with the decimal separator, an
// exponent; anything else raises EConvertError "'%s' is not a valid floating point value".
double StrToFloat(std::string_view s);
double StrToFloat(std::string_view s, const TFormatSettings& settings);
double StrToFloatDef(std::string_view s, double defaultValue);
bool TryStrToFloat(std::string_view s, double& value);
bool TryStrToFloat(std::string_view s, double& value, const TFormatSettings& settings);
Currency StrToCurr(std::string_view s);
Currency StrToCurr(std::string_view s, const TFormatSettings& settings);
bool TryStrToCurr(std::string_view s, Currency& value, const TFormatSettings& settings);
