#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Exception.h"
#include "platform/core/Method.h"
#include "platform/core/Variant.h"

class TObject;
class TClassInfo;

DECLARE_EXCEPTION(EPropertyError, Exception);
DECLARE_EXCEPTION(EPropertyConvertError, Exception);

// Names of properties, classes, components and methods are identifiers: ASCII,
// compared without regard to case (and much faster than a code-page comparison).
bool SameIdent(std::string_view a, std::string_view b);

// Kinds of published properties, as the stream and the script bridge see them.
enum class TTypeKind {
  tkUnknown, tkInteger, tkChar, tkEnumeration, tkFloat, tkString, tkSet, tkClass,
  tkMethod, tkWChar, tkLString, tkWString, tkVariant, tkInt64
};

// Names of an enumeration's values in declaration order (values are 0..n-1).
class TEnumInfo {
public:
  TEnumInfo(std::string name, std::string_view commaList);
  const std::string& Name() const { return FName; }
  int Count() const { return static_cast<int>(FNames.size()); }
  // The value's name, or "" when out of range.
  const std::string& NameOf(int value) const;
  // The value of a name (case-insensitive), or -1 when there is none.
  int ValueOf(std::string_view name) const;
  const std::vector<std::string>& Names() const { return FNames; }

private:
  std::string FName;
  std::vector<std::string> FNames;
};

// Declares an enumeration whose value names are known at run time:
//   PUBLISHED_ENUM(TppDataType, dtBoolean, dtString, ...);
// EnumInfoOf(TppDataType{}) then answers its names for streams and scripts.
#define PUBLISHED_ENUM(Name, ...)                                      \
  enum class Name { __VA_ARGS__ };                                     \
  inline const TEnumInfo& EnumInfoOf(Name) {                           \
    static const TEnumInfo info(#Name, #__VA_ARGS__);                  \
    return info;                                                       \
  }

// Boolean properties are enumerations False/True in streams.
const TEnumInfo& BooleanEnumInfo();

// Names for some values of an integer type (colours such as clWhite, character
// sets), by which streams write and read those values.
using TIntToIdent = bool (*)(int32_t value, std::string& ident);
using TIdentToInt = bool (*)(const std::string& ident, int32_t& value);
struct TIdentMapEntry {
  int32_t Value;
  const char* Name;
};
// Table lookups for writing TIntToIdent/TIdentToInt functions; names match without regard to case.
bool IntToIdent(int32_t value, std::string& ident, const TIdentMapEntry* map, size_t count);
bool IdentToInt(const std::string& ident, int32_t& value, const TIdentMapEntry* map, size_t count);

// One published property: its name, kind and type, its accessors in the
// canonical form of its kind, and its default and stored rules.
struct TPropInfo {
  std::string Name;
  TTypeKind Kind = TTypeKind::tkUnknown;
  const TEnumInfo* EnumType = nullptr;   // enumerations, Booleans, and the element of sets
  // Class of class-typed properties; a function, since a class may publish a
  // property of its own type while its metadata is being made.
  const TClassInfo& (*PropClassOf)() = nullptr;
  const std::type_info* MethodSignature = nullptr;  // events
  TIntToIdent IntToIdentFn = nullptr;    // integer types with named values
  TIdentToInt IdentToIntFn = nullptr;
  std::optional<int64_t> Default;        // ordinal default: not stored when equal
  bool NoDefault = false;

  std::function<int64_t(const TObject*)> GetOrd;  // integers, chars, enums, Booleans, sets (bits)
  std::function<void(TObject*, int64_t)> SetOrd;
  std::function<long double(const TObject*)> GetFloat;
  std::function<void(TObject*, long double)> SetFloat;
  std::function<std::string(const TObject*)> GetStr;
  std::function<void(TObject*, const std::string&)> SetStr;
  std::function<TObject*(const TObject*)> GetObj;
  std::function<void(TObject*, TObject*)> SetObj;
  std::function<TMethod(const TObject*)> GetMethod;
  std::function<void(TObject*, const TMethod&)> SetMethod;
  std::function<Variant(const TObject*)> GetVariant;
  std::function<void(TObject*, const Variant&)> SetVariant;
  std::function<bool(const TObject*)> StoredFn;  // none: always stored (subject to Default)

  const TClassInfo* PropClass() const { return PropClassOf ? &PropClassOf() : nullptr; }
  bool IsOrdinal() const;
  bool IsWritable() const;
  // Whether a writer stores the property's present value of `obj`.
  bool IsStored(const TObject* obj) const;
};

// By-name property access on any object, as the class library's TypInfo unit.
const TPropInfo* GetPropInfo(const TObject* obj, std::string_view name);
bool IsPublishedProp(const TObject* obj, std::string_view name);
TTypeKind PropType(const TObject* obj, std::string_view name);
int64_t GetOrdProp(const TObject* obj, std::string_view name);
void SetOrdProp(TObject* obj, std::string_view name, int64_t value);
long double GetFloatProp(const TObject* obj, std::string_view name);
void SetFloatProp(TObject* obj, std::string_view name, long double value);
std::string GetStrProp(const TObject* obj, std::string_view name);
void SetStrProp(TObject* obj, std::string_view name, const std::string& value);
std::string GetEnumProp(const TObject* obj, std::string_view name);
void SetEnumProp(TObject* obj, std::string_view name, std::string_view value);
TObject* GetObjectProp(const TObject* obj, std::string_view name);
void SetObjectProp(TObject* obj, std::string_view name, TObject* value);
TMethod GetMethodProp(const TObject* obj, std::string_view name);
void SetMethodProp(TObject* obj, std::string_view name, const TMethod& value);
