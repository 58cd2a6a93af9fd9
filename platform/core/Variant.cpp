#include "platform/core/Variant.h"

#include "platform/core/DateFormat.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/core/SysUtils.h"

#include <cmath>
#include <limits>

namespace {

int64_t CheckedRound(double value) {
  if (!std::isfinite(value) || value >= 9223372036854775808.0 || value < -9223372036854775808.0)
    throw EVariantOverflowError(SVarOverflow);
  return static_cast<int64_t>(std::nearbyint(value));
}

int64_t CheckRange(int64_t value, int64_t low, int64_t high) {
  if (value < low || value > high) throw EVariantOverflowError(SVarOverflow);
  return value;
}

}  // namespace

Variant Variant::Null() {
  Variant v;
  v.FType = varNull;
  return v;
}

Variant Variant::FromDateTime(TDateTime value) {
  Variant v;
  v.FType = varDate;
  v.FFloat = value;
  return v;
}

void Variant::CastError(TVarType to) const {
  throw EVariantTypeCastError(Format(SVarTypeCouldNotConvert, {VarTypeAsText(FType), VarTypeAsText(to)}));
}

bool Variant::IsIntegerType() const {
  switch (FType) {
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
    case varBoolean: return true;
    default: return false;
  }
}

bool Variant::IsFloatType() const { return FType == varSingle || FType == varDouble || FType == varDate; }

bool Variant::AsBoolean() const {
  if (FType == varEmpty) return false;
  if (IsIntegerType() || FType == varCurrency) return FInt != 0;
  if (IsFloatType()) return FFloat != 0;
  if (FType == varString) {
    bool value;
    if (TryStrToBool(FString, value)) return value;
  }
  CastError(varBoolean);
}

int64_t Variant::AsInt64() const {
  if (FType == varEmpty) return 0;
  if (FType == varBoolean) return FInt ? -1 : 0;
  if (IsIntegerType()) return FInt;
  if (IsFloatType()) return CheckedRound(FFloat);
  if (FType == varCurrency) {
    // Ten-thousandths to units, ties to even.
    int64_t units = FInt / Currency::Scale, rest = FInt % Currency::Scale;
    if (rest * 2 > Currency::Scale || (rest * 2 == Currency::Scale && (units & 1))) ++units;
    if (rest * 2 < -Currency::Scale || (rest * 2 == -Currency::Scale && (units & 1))) --units;
    return units;
  }
  if (FType == varString) {
    int64_t value;
    if (TryStrToInt64(FString, value)) return value;
    double number;
    if (TryStrToFloat(FString, number)) return CheckedRound(number);
  }
  CastError(varInt64);
}

int32_t Variant::AsInteger() const {
  if (FType == varNull || FType == varObject) CastError(varInteger);
  return static_cast<int32_t>(
      CheckRange(AsInt64(), std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

double Variant::AsDouble() const {
  if (FType == varEmpty) return 0;
  if (FType == varBoolean) return FInt ? -1 : 0;
  if (IsIntegerType()) return static_cast<double>(FInt);
  if (IsFloatType()) return FFloat;
  if (FType == varCurrency) return Currency::FromRaw(FInt).ToDouble();
  if (FType == varString) {
    double value;
    if (TryStrToFloat(FString, value)) return value;
  }
  CastError(varDouble);
}

Currency Variant::AsCurrency() const {
  if (FType == varCurrency) return Currency::FromRaw(FInt);
  if (FType == varString) {
    Currency value;
    if (TryStrToCurr(FString, value, FormatSettings())) return value;
    CastError(varCurrency);
  }
  if (FType == varNull || FType == varObject) CastError(varCurrency);
  if (IsIntegerType() && FType != varBoolean) {
    if (FInt > std::numeric_limits<int64_t>::max() / Currency::Scale ||
        FInt < std::numeric_limits<int64_t>::min() / Currency::Scale)
      throw EVariantOverflowError(SVarOverflow);
    return Currency::FromInt(FInt);
  }
  try {
    return Currency::FromDouble(AsDouble());
  } catch (const EOverflow&) {
    throw EVariantOverflowError(SVarOverflow);
  }
}

TDateTime Variant::AsDateTime() const {
  if (FType == varString) {
    TDateTime value;
    if (TryStrToDateTime(FString, value, FormatSettings())) return value;
    CastError(varDate);
  }
  if (FType == varNull || FType == varObject) CastError(varDate);
  return AsDouble();
}

std::string Variant::AsString() const {
  switch (FType) {
    case varEmpty: return {};
    case varString: return FString;
    case varBoolean: return FInt ? "True" : "False";
    case varSingle: return FloatToStrF(FFloat, TFloatFormat::ffGeneral, 7, 0);
    case varDouble: return FloatToStr(FFloat);
    case varDate: return DateTimeToStr(FFloat);
    case varCurrency: return CurrToStr(Currency::FromRaw(FInt));
    default:
      if (IsIntegerType()) return IntToStr(FInt);
      CastError(varString);
  }
}

TObject* Variant::AsObject() const {
  if (FType == varObject) return FObject;
  if (FType == varEmpty) return nullptr;
  CastError(varObject);
}

Variant Variant::AsType(TVarType type) const {
  if (type == FType) return *this;
  Variant v;
  v.FType = type;
  switch (type) {
    case varEmpty: return Variant();
    case varNull: return Null();
    case varBoolean: v.FInt = AsBoolean(); break;
    case varShortInt: v.FInt = CheckRange(AsInteger(), INT8_MIN, INT8_MAX); break;
    case varByte: v.FInt = CheckRange(AsInteger(), 0, UINT8_MAX); break;
    case varSmallint: v.FInt = CheckRange(AsInteger(), INT16_MIN, INT16_MAX); break;
    case varWord: v.FInt = CheckRange(AsInteger(), 0, UINT16_MAX); break;
    case varInteger: v.FInt = AsInteger(); break;
    case varLongWord: v.FInt = CheckRange(AsInt64(), 0, UINT32_MAX); break;
    case varInt64: v.FInt = AsInt64(); break;
    case varSingle: v.FFloat = static_cast<float>(AsDouble()); break;
    case varDouble: v.FFloat = AsDouble(); break;
    case varDate: v.FFloat = AsDateTime(); break;
    case varCurrency: v.FInt = AsCurrency().Raw(); break;
    case varString:
    case varOleStr: v.FString = AsString(); break;
    case varObject: v.FObject = AsObject(); break;
    default: CastError(type);
  }
  return v;
}

bool Variant::operator==(const Variant& other) const {
  return VarCompareValue(*this, other) == TVariantRelationship::vrEqual;
}

std::string VarToStr(const Variant& v) { return v.IsNull() ? std::string() : v.AsString(); }

TVariantRelationship VarCompareValue(const Variant& a, const Variant& b) {
  using R = TVariantRelationship;
  auto truth = [](bool equal) { return equal ? R::vrEqual : R::vrNotEqual; };
  auto order = [](auto x, auto y) { return x == y ? R::vrEqual : x < y ? R::vrLessThan : R::vrGreaterThan; };
  TVarType ta = a.VarType(), tb = b.VarType();
  if (ta == varEmpty) return truth(tb == varEmpty);
  if (ta == varNull) return truth(tb == varNull);
  if (tb == varEmpty || tb == varNull) return R::vrNotEqual;
  if (ta == varObject || tb == varObject) return truth(ta == tb && a.AsObject() == b.AsObject());
  bool textA = ta == varString || ta == varOleStr, textB = tb == varString || tb == varOleStr;
  if (textA && textB) {
    int c = AnsiCompareStr(a.AsString(), b.AsString());
    return c == 0 ? R::vrEqual : c < 0 ? R::vrLessThan : R::vrGreaterThan;
  }
  if (ta == varDate || tb == varDate) return order(a.AsDateTime(), b.AsDateTime());
  if (ta == varCurrency || tb == varCurrency) {
    if (ta == varDouble || tb == varDouble || ta == varSingle || tb == varSingle) return order(a.AsDouble(), b.AsDouble());
    return order(a.AsCurrency(), b.AsCurrency());
  }
  auto integral = [](TVarType t) {
    return t != varSingle && t != varDouble && t != varString && t != varOleStr;
  };
  if (integral(ta) && integral(tb)) return order(a.AsInt64(), b.AsInt64());
  return order(a.AsDouble(), b.AsDouble());
}

std::string VarTypeAsText(TVarType type) {
  switch (type) {
    case varEmpty: return "Empty";
    case varNull: return "Null";
    case varSmallint: return "Smallint";
    case varInteger: return "Integer";
    case varSingle: return "Single";
    case varDouble: return "Double";
    case varCurrency: return "Currency";
    case varDate: return "Date";
    case varOleStr: return "OleStr";
    case varBoolean: return "Boolean";
    case varVariant: return "Variant";
    case varUnknown: return "Unknown";
    case varShortInt: return "ShortInt";
    case varByte: return "Byte";
    case varWord: return "Word";
    case varLongWord: return "LongWord";
    case varInt64: return "Int64";
    case varObject: return "Object";
    case varString: return "String";
    default: return "$" + IntToHex(type, 4);
  }
}
