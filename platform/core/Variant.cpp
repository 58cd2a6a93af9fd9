/*
 * Stores a value with its type code and converts it on request to the other types. Integers,
 * Booleans and currency share the integer form, singles, doubles and dates the floating form, and
 * texts lie inside the variant when short or in an owned heap block when long. The As... methods
 * each try the stored forms in turn and end in CastError when none fits, while AsType builds a new
 * variant from their results. Comparison picks a common type for the two sides and uses the same
 * conversions, so it can raise their errors.
 */
#include "platform/core/Variant.h"

#include "platform/core/DateFormat.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/core/SysUtils.h"

#include <cmath>
#include <limits>

namespace {

// Rounds in the current floating-point mode, by default ties to even. The upper bound is tested
// with >= because 2^63 is exact as a double but one too large for int64_t, while -2^63 still fits.
// NaN and infinities raise the overflow error.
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

Variant::Variant(const Variant& other) {
  CopyBytes(other);
  // CopyBytes has also copied the pointer to the other's block; SetText replaces it with a block
  // of this variant's own, so that it is not freed twice.
  if (other.HoldsLongText()) SetText(other.Text());
}

Variant::Variant(Variant&& other) noexcept {
  CopyBytes(other);
  // The block now belongs to this variant. Length 0 turns the source into an empty short text that
  // no longer refers to it.
  if (other.HoldsText()) other.FLength = 0;
}

Variant& Variant::operator=(const Variant& other) {
  // The copy is made first, so a failed allocation leaves this variant as it was; the move then
  // takes the copy over.
  if (this != &other) *this = Variant(other);
  return *this;
}

Variant& Variant::operator=(Variant&& other) noexcept {
  if (this == &other) return *this;
  // Must come before CopyBytes, which overwrites the only pointer to the old block.
  FreeText();
  CopyBytes(other);
  if (other.HoldsText()) other.FLength = 0;
  return *this;
}

// The view points into the variant or its block, so it is valid only until the variant is changed
// or destroyed.
std::string_view Variant::Text() const {
  if (FLength != LongText) return std::string_view(FBytes, FLength);
  const char* block = Read<const char*>();
  size_t size;
  std::memcpy(&size, block, sizeof size);
  return std::string_view(block + sizeof size, size);
}

// Does not free an earlier block; callers must have released it or handed it on. A long text is
// laid out as its size_t length followed by the bytes, without a terminator, and FLength holds the
// marker LongText instead of a length.
void Variant::SetText(std::string_view text) {
  if (text.size() <= ShortText) {
    FLength = static_cast<unsigned char>(text.size());
    if (!text.empty()) std::memcpy(FBytes, text.data(), text.size());
    return;
  }
  const size_t size = text.size();
  char* block = new char[sizeof size + size];
  std::memcpy(block, &size, sizeof size);
  std::memcpy(block + sizeof size, text.data(), size);
  FLength = LongText;
  Write(static_cast<const char*>(block));
}

void Variant::FreeText() {
  if (HoldsLongText()) delete[] Read<const char*>();
}

Variant Variant::Null() {
  Variant v;
  v.FType = varNull;
  return v;
}

Variant Variant::FromDateTime(TDateTime value) {
  Variant v;
  v.FType = varDate;
  v.SetFloat(value);
  return v;
}

void Variant::CastError(TVarType to) const {
  throw EVariantTypeCastError(Format(SVarTypeCouldNotConvert, {VarTypeAsText(FType), VarTypeAsText(to)}));
}

// Includes varBoolean, so conversions in which True means -1 must test for Boolean before this.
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
  if (IsIntegerType() || FType == varCurrency) return Int() != 0;
  // Compares with zero without rounding, so 0.4 is true.
  if (IsFloatType()) return Float() != 0;
  if (HoldsText()) {
    bool value;
    if (TryStrToBool(Text(), value)) return value;
  }
  CastError(varBoolean);
}

int64_t Variant::AsInt64() const {
  if (FType == varEmpty) return 0;
  if (FType == varBoolean) return Int() ? -1 : 0;
  if (IsIntegerType()) return Int();
  if (IsFloatType()) return CheckedRound(Float());
  if (FType == varCurrency) {
    // Ten-thousandths to units, ties to even.
    int64_t units = Int() / Currency::Scale, rest = Int() % Currency::Scale;
    if (rest * 2 > Currency::Scale || (rest * 2 == Currency::Scale && (units & 1))) ++units;
    if (rest * 2 < -Currency::Scale || (rest * 2 == -Currency::Scale && (units & 1))) --units;
    return units;
  }
  if (HoldsText()) {
    int64_t value;
    // Tried before the floating form so that long integer texts keep every digit; a text such as
    // "1e3" then goes through the double and gives 1000.
    if (TryStrToInt64(Text(), value)) return value;
    double number;
    if (TryStrToFloat(Text(), number)) return CheckedRound(number);
  }
  CastError(varInt64);
}

int32_t Variant::AsInteger() const {
  // Rejected here so that the error names Integer as the target, not Int64.
  if (FType == varNull || FType == varObject) CastError(varInteger);
  return static_cast<int32_t>(
      CheckRange(AsInt64(), std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

double Variant::AsDouble() const {
  if (FType == varEmpty) return 0;
  if (FType == varBoolean) return Int() ? -1 : 0;
  if (IsIntegerType()) return static_cast<double>(Int());
  if (IsFloatType()) return Float();
  if (FType == varCurrency) return Currency::FromRaw(Int()).ToDouble();
  if (HoldsText()) {
    double value;
    if (TryStrToFloat(Text(), value)) return value;
  }
  CastError(varDouble);
}

Currency Variant::AsCurrency() const {
  if (FType == varCurrency) return Currency::FromRaw(Int());
  if (HoldsText()) {
    Currency value;
    if (TryStrToCurr(Text(), value, FormatSettings())) return value;
    CastError(varCurrency);
  }
  if (FType == varNull || FType == varObject) CastError(varCurrency);
  // The limit is divided instead of the value multiplied, so the test itself cannot overflow: with
  // a scale of 10000, the largest whole amount is 922337203685477. Booleans go on to AsDouble,
  // where True becomes -1.
  if (IsIntegerType() && FType != varBoolean) {
    if (Int() > std::numeric_limits<int64_t>::max() / Currency::Scale ||
        Int() < std::numeric_limits<int64_t>::min() / Currency::Scale)
      throw EVariantOverflowError(SVarOverflow);
    return Currency::FromInt(Int());
  }
  try {
    return Currency::FromDouble(AsDouble());
  } catch (const EOverflow&) {
    throw EVariantOverflowError(SVarOverflow);
  }
}

TDateTime Variant::AsDateTime() const {
  if (HoldsText()) {
    TDateTime value;
    if (TryStrToDateTime(Text(), value, FormatSettings())) return value;
    CastError(varDate);
  }
  if (FType == varNull || FType == varObject) CastError(varDate);
  // A number is taken directly as the date value, and an empty variant gives 0.
  return AsDouble();
}

std::string Variant::AsString() const {
  switch (FType) {
    case varEmpty: return {};
    case varString:
    case varOleStr: return std::string(Text());
    case varBoolean: return Int() ? "True" : "False";
    // Seven digits, because a single holds no more reliably: 0.1 widened to double is
    // 0.10000000149, and the extra digits would show.
    case varSingle: return FloatToStrF(Float(), TFloatFormat::ffGeneral, 7, 0);
    case varDouble: return FloatToStr(Float());
    case varDate: return DateTimeToStr(Float());
    case varCurrency: return CurrToStr(Currency::FromRaw(Int()));
    default:
      if (IsIntegerType()) return IntToStr(Int());
      CastError(varString);
  }
}

TObject* Variant::AsObject() const {
  if (FType == varObject) return Read<TObject*>();
  if (FType == varEmpty) return nullptr;
  CastError(varObject);
}

// Narrow integer types go through AsInteger and then their own range, so 300 to varByte raises the
// overflow error instead of wrapping. Target codes without a case raise a cast error, unless the
// variant already has that type and is returned unchanged.
Variant Variant::AsType(TVarType type) const {
  if (type == FType) return *this;
  Variant v;
  v.FType = type;
  switch (type) {
    case varEmpty: return Variant();
    case varNull: return Null();
    case varBoolean: v.SetInt(AsBoolean()); break;
    case varShortInt: v.SetInt(CheckRange(AsInteger(), INT8_MIN, INT8_MAX)); break;
    case varByte: v.SetInt(CheckRange(AsInteger(), 0, UINT8_MAX)); break;
    case varSmallint: v.SetInt(CheckRange(AsInteger(), INT16_MIN, INT16_MAX)); break;
    case varWord: v.SetInt(CheckRange(AsInteger(), 0, UINT16_MAX)); break;
    case varInteger: v.SetInt(AsInteger()); break;
    case varLongWord: v.SetInt(CheckRange(AsInt64(), 0, UINT32_MAX)); break;
    case varInt64: v.SetInt(AsInt64()); break;
    case varSingle: v.SetFloat(static_cast<float>(AsDouble())); break;
    case varDouble: v.SetFloat(AsDouble()); break;
    case varDate: v.SetFloat(AsDateTime()); break;
    case varCurrency: v.SetInt(AsCurrency().Raw()); break;
    case varString:
    case varOleStr: v.SetText(AsString()); break;
    case varObject: v.SetObject(AsObject()); break;
    default: CastError(type);
  }
  return v;
}

bool Variant::operator==(const Variant& other) const {
  return VarCompareValue(*this, other) == TVariantRelationship::vrEqual;
}

// Null gives an empty text here, whereas AsString raises a cast error for it.
std::string VarToStr(const Variant& v) { return v.IsNull() ? std::string() : v.AsString(); }

// The order of the tests decides the common type. Empty and Null equal only their own kind and
// objects only the same pointer, without any ordering; then come two texts, dates, currency, and
// plain numbers. A text against a number is compared as a number, so "10" is greater than 9, and a
// text that cannot be converted raises a cast error.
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
    // Against a floating value currency is compared as a double; with integers and texts it stays
    // in exact currency form.
    if (ta == varDouble || tb == varDouble || ta == varSingle || tb == varSingle) return order(a.AsDouble(), b.AsDouble());
    return order(a.AsCurrency(), b.AsCurrency());
  }
  auto integral = [](TVarType t) {
    return t != varSingle && t != varDouble && t != varString && t != varOleStr;
  };
  // Comparing as int64_t keeps integers beyond 2^53 distinct, which doubles could not. A Boolean
  // True counts as -1 here.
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
    // A code without a name appears in hexadecimal with at least four digits, so that error
    // messages can still identify it.
    default: return "$" + IntToHex(type, 4);
  }
}
