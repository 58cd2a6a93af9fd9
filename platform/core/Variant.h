#pragma once
#include "platform/core/Currency.h"
#include "platform/core/DateTime.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

class TObject;

// Type codes of a Variant, numbered as the class library numbers them.
using TVarType = uint16_t;
inline constexpr TVarType varEmpty = 0x0000;
inline constexpr TVarType varNull = 0x0001;
inline constexpr TVarType varSmallint = 0x0002;
inline constexpr TVarType varInteger = 0x0003;
inline constexpr TVarType varSingle = 0x0004;
inline constexpr TVarType varDouble = 0x0005;
inline constexpr TVarType varCurrency = 0x0006;
inline constexpr TVarType varDate = 0x0007;
inline constexpr TVarType varOleStr = 0x0008;
inline constexpr TVarType varBoolean = 0x000B;
inline constexpr TVarType varVariant = 0x000C;
inline constexpr TVarType varUnknown = 0x000D;
inline constexpr TVarType varShortInt = 0x0010;
inline constexpr TVarType varByte = 0x0011;
inline constexpr TVarType varWord = 0x0012;
inline constexpr TVarType varLongWord = 0x0013;
inline constexpr TVarType varInt64 = 0x0014;
inline constexpr TVarType varObject = 0x0049;  // ours: an object reference
inline constexpr TVarType varString = 0x0100;

enum class TVariantRelationship { vrEqual, vrLessThan, vrGreaterThan, vrNotEqual };

// A tagged value with the class library's conversion rules: Empty reads as 0,
// "" or False; Null converts to nothing (EVariantTypeCastError); strings read as
// numbers and dates through the process's format settings; floating values
// become integers by rounding ties-to-even; True is -1 as a number.
class Variant {
public:
  Variant() = default;
  Variant(bool value) : FType(varBoolean), FInt(value ? 1 : 0) {}
  Variant(int32_t value) : FType(varInteger), FInt(value) {}
  Variant(uint32_t value) : FType(varLongWord), FInt(value) {}
  Variant(int64_t value) : FType(varInt64), FInt(value) {}
  // Other integer types (long long, size_t, ...) as 64-bit integers.
  template <typename T, std::enable_if_t<std::is_integral_v<T> && (sizeof(T) > 4), int> = 0>
  Variant(T value) : FType(varInt64), FInt(static_cast<int64_t>(value)) {}
  Variant(double value) : FType(varDouble), FFloat(value) {}
  Variant(float value) : FType(varSingle), FFloat(value) {}
  Variant(Currency value) : FType(varCurrency), FInt(value.Raw()) {}
  Variant(std::string value) : FType(varString), FString(std::move(value)) {}
  Variant(std::string_view value) : FType(varString), FString(value) {}
  Variant(const char* value) : FType(varString), FString(value ? value : "") {}
  Variant(TObject* value) : FType(varObject), FObject(value) {}

  static Variant Null();
  static Variant FromDateTime(TDateTime value);

  TVarType VarType() const { return FType; }
  bool IsEmpty() const { return FType == varEmpty; }
  bool IsNull() const { return FType == varNull; }

  bool AsBoolean() const;
  int32_t AsInteger() const;
  int64_t AsInt64() const;
  double AsDouble() const;
  Currency AsCurrency() const;
  TDateTime AsDateTime() const;
  std::string AsString() const;
  TObject* AsObject() const;
  // The value converted to another type code (varEmpty and varNull give those values).
  Variant AsType(TVarType type) const;

  // Equal by VarCompareValue.
  bool operator==(const Variant& other) const;

private:
  [[noreturn]] void CastError(TVarType to) const;
  bool IsIntegerType() const;
  bool IsFloatType() const;

  TVarType FType = varEmpty;
  // Only the member of FType's kind is read: records hold many values, so they share one place.
  union {
    int64_t FInt = 0;
    double FFloat;
    TObject* FObject;
  };
  std::string FString;
};

inline Variant Null() { return Variant::Null(); }
inline Variant Unassigned() { return Variant(); }
inline TVarType VarType(const Variant& v) { return v.VarType(); }
inline bool VarIsNull(const Variant& v) { return v.IsNull(); }
inline bool VarIsEmpty(const Variant& v) { return v.IsEmpty(); }
inline Variant VarAsType(const Variant& v, TVarType type) { return v.AsType(type); }
inline Variant VarFromDateTime(TDateTime value) { return Variant::FromDateTime(value); }
inline TDateTime VarToDateTime(const Variant& v) { return v.AsDateTime(); }
// The text of a value; Null gives an empty text.
std::string VarToStr(const Variant& v);
// Empty and Null equal only themselves and are not ordered against values;
// numbers compare as numbers, texts as texts, a text with a number as a number.
TVariantRelationship VarCompareValue(const Variant& a, const Variant& b);
// "Integer", "String", ...: the name a conversion error shows.
std::string VarTypeAsText(TVarType type);
