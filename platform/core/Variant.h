#pragma once
#include "platform/core/Currency.h"
#include "platform/core/DateTime.h"

#include <cstdint>
#include <cstring>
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
  Variant(bool value) : FType(varBoolean) { SetInt(value ? 1 : 0); }
  Variant(int32_t value) : FType(varInteger) { SetInt(value); }
  Variant(uint32_t value) : FType(varLongWord) { SetInt(value); }
  Variant(int64_t value) : FType(varInt64) { SetInt(value); }
  // Other integer types (long long, size_t, ...) as 64-bit integers.
  template <typename T, std::enable_if_t<std::is_integral_v<T> && (sizeof(T) > 4), int> = 0>
  Variant(T value) : FType(varInt64) {
    SetInt(static_cast<int64_t>(value));
  }
  Variant(double value) : FType(varDouble) { SetFloat(value); }
  Variant(float value) : FType(varSingle) { SetFloat(value); }
  Variant(Currency value) : FType(varCurrency) { SetInt(value.Raw()); }
  Variant(const std::string& value) : Variant(std::string_view(value)) {}
  Variant(std::string_view value) : FType(varString) { SetText(value); }
  Variant(const char* value) : Variant(std::string_view(value ? value : "")) {}
  Variant(TObject* value) : FType(varObject) { SetObject(value); }
  Variant(const Variant& other);
  // The source keeps its type; a text is left empty.
  Variant(Variant&& other) noexcept;
  Variant& operator=(const Variant& other);
  Variant& operator=(Variant&& other) noexcept;
  ~Variant() { FreeText(); }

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

  // Records hold many values: a value takes 16 bytes. A number, date or object
  // lies in the last 8; a text of up to ShortText bytes after its length
  // byte, a longer one in a block of its own (its size, then its bytes).
  static constexpr size_t ShortText = 13;
  static constexpr unsigned char LongText = 0xFF;
  static constexpr size_t ValueAt = 5;  // in FBytes, so 8 in the whole
  bool HoldsText() const { return FType == varString || FType == varOleStr; }
  bool HoldsLongText() const { return HoldsText() && FLength == LongText; }
  std::string_view Text() const;
  // Only on a value that holds no block.
  void SetText(std::string_view text);
  void FreeText();
  void CopyBytes(const Variant& other) {
    FType = other.FType;
    FLength = other.FLength;
    std::memcpy(FBytes, other.FBytes, sizeof FBytes);
  }
  template <class T>
  T Read() const {
    T value;
    std::memcpy(&value, FBytes + ValueAt, sizeof value);
    return value;
  }
  template <class T>
  void Write(T value) {
    std::memcpy(FBytes + ValueAt, &value, sizeof value);
  }
  int64_t Int() const { return Read<int64_t>(); }
  double Float() const { return Read<double>(); }
  void SetInt(int64_t value) { Write(value); }
  void SetFloat(double value) { Write(value); }
  void SetObject(TObject* value) { Write(value); }

  TVarType FType = varEmpty;
  unsigned char FLength = 0;
  char FBytes[ShortText] = {};
};
static_assert(sizeof(Variant) == 16);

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
