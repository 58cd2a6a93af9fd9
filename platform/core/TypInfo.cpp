/*
 * Reads and writes published properties of an object by name, and translates between enumeration
 * or integer values and their names. The by-name functions look the property up in the object's
 * class through Require, check that the accessor for the wanted form is present, and then call it.
 * A missing property, a missing accessor or an unsuitable value raises an exception before a
 * setter runs. Identifier matching goes through SameIdent, which ignores ASCII case.
 */
#include "platform/core/TypInfo.h"

#include "platform/core/Object.h"

namespace {

std::string_view TrimSpaces(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n')) s.remove_suffix(1);
  return s;
}

// Turns a failed lookup into EPropertyError. A null obj ends here too, since GetPropInfo answers
// nullptr for it.
const TPropInfo& Require(const TObject* obj, std::string_view name) {
  const TPropInfo* p = GetPropInfo(obj, name);
  if (!p) throw EPropertyError("Property " + std::string(name) + " does not exist");
  return *p;
}

// Does not return, so a setter that calls it needs no else branch before using the accessor.
[[noreturn]] void ReadOnly(std::string_view name) {
  throw EPropertyError("Property " + std::string(name) + " is read-only");
}

}  // namespace

// An entry's position becomes its value, so the enumerators must not have explicit initialisers.
// "False, True" is cut at index 5 into "False" and " True", which trims to "True", giving values 0
// and 1. An empty list gives no names.
TEnumInfo::TEnumInfo(std::string name, std::string_view commaList) : FName(std::move(name)) {
  while (!commaList.empty()) {
    size_t comma = commaList.find(',');
    FNames.emplace_back(TrimSpaces(commaList.substr(0, comma)));
    if (comma == std::string_view::npos) break;
    commaList.remove_prefix(comma + 1);
  }
}

const std::string& TEnumInfo::NameOf(int value) const {
  // Static because the function returns a reference, which must outlive the call.
  static const std::string empty;
  return value >= 0 && value < Count() ? FNames[value] : empty;
}

int TEnumInfo::ValueOf(std::string_view name) const {
  for (int i = 0; i < Count(); ++i)
    if (SameIdent(FNames[i], name)) return i;
  return -1;
}

const TEnumInfo& BooleanEnumInfo() {
  static const TEnumInfo info("Boolean", "False, True");
  return info;
}

bool SameIdent(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = a[i], y = b[i];
    // Setting bit 0x20 folds ASCII case, but it also maps '@' (0x40) onto '`' (0x60); the range
    // test accepts the folded match only for letters, so such pairs stay different.
    if (x != y && ((x | 0x20) != (y | 0x20) || (x | 0x20) < 'a' || (x | 0x20) > 'z')) return false;
  }
  return true;
}

// The first entry with the value wins, so its name is the one given when several share a value.
// ident is left unchanged when none matches.
bool IntToIdent(int32_t value, std::string& ident, const TIdentMapEntry* map, size_t count) {
  for (size_t i = 0; i < count; ++i)
    if (map[i].Value == value) {
      ident = map[i].Name;
      return true;
    }
  return false;
}

bool IdentToInt(const std::string& ident, int32_t& value, const TIdentMapEntry* map, size_t count) {
  for (size_t i = 0; i < count; ++i)
    if (SameIdent(map[i].Name, ident)) {
      value = map[i].Value;
      return true;
    }
  return false;
}

bool TPropInfo::IsOrdinal() const {
  switch (Kind) {
    case TTypeKind::tkInteger:
    case TTypeKind::tkChar:
    case TTypeKind::tkEnumeration:
    case TTypeKind::tkSet:
    case TTypeKind::tkInt64:
    case TTypeKind::tkWChar:
      return true;
    default:
      return false;
  }
}

bool TPropInfo::IsWritable() const {
  return SetOrd || SetFloat || SetStr || SetObj || SetMethod || SetVariant;
}

// StoredFn can veto storing, but its true answer does not force it: an ordinal equal to its
// Default is still left out. With Default 0 and a present value of 0 the result is false;
// NoDefault switches that comparison off.
bool TPropInfo::IsStored(const TObject* obj) const {
  if (StoredFn && !StoredFn(obj)) return false;
  if (IsOrdinal() && Default && !NoDefault) return GetOrd(obj) != *Default;
  return true;
}

const TPropInfo* GetPropInfo(const TObject* obj, std::string_view name) {
  return obj ? obj->ClassType().FindProperty(name) : nullptr;
}

bool IsPublishedProp(const TObject* obj, std::string_view name) { return GetPropInfo(obj, name) != nullptr; }

TTypeKind PropType(const TObject* obj, std::string_view name) { return Require(obj, name).Kind; }

int64_t GetOrdProp(const TObject* obj, std::string_view name) {
  const TPropInfo& p = Require(obj, name);
  if (!p.GetOrd) throw EPropertyError("Invalid property type: " + p.Name);
  return p.GetOrd(obj);
}

void SetOrdProp(TObject* obj, std::string_view name, int64_t value) {
  const TPropInfo& p = Require(obj, name);
  if (!p.SetOrd) ReadOnly(name);
  p.SetOrd(obj, value);
}

long double GetFloatProp(const TObject* obj, std::string_view name) {
  const TPropInfo& p = Require(obj, name);
  if (!p.GetFloat) throw EPropertyError("Invalid property type: " + p.Name);
  return p.GetFloat(obj);
}

void SetFloatProp(TObject* obj, std::string_view name, long double value) {
  const TPropInfo& p = Require(obj, name);
  if (!p.SetFloat) ReadOnly(name);
  p.SetFloat(obj, value);
}

std::string GetStrProp(const TObject* obj, std::string_view name) {
  const TPropInfo& p = Require(obj, name);
  if (!p.GetStr) throw EPropertyError("Invalid property type: " + p.Name);
  return p.GetStr(obj);
}

void SetStrProp(TObject* obj, std::string_view name, const std::string& value) {
  const TPropInfo& p = Require(obj, name);
  if (!p.SetStr) ReadOnly(name);
  p.SetStr(obj, value);
}

std::string GetEnumProp(const TObject* obj, std::string_view name) {
  const TPropInfo& p = Require(obj, name);
  // EnumType alone is not enough, because a set carries the enumeration of its elements there.
  if (!p.EnumType || p.Kind != TTypeKind::tkEnumeration) throw EPropertyError("Invalid property type: " + p.Name);
  return p.EnumType->NameOf(static_cast<int>(p.GetOrd(obj)));
}

void SetEnumProp(TObject* obj, std::string_view name, std::string_view value) {
  const TPropInfo& p = Require(obj, name);
  if (!p.EnumType || p.Kind != TTypeKind::tkEnumeration) throw EPropertyError("Invalid property type: " + p.Name);
  // The name is resolved before the setter is looked at, so an unknown name raises
  // EPropertyConvertError even on a read-only property.
  int v = p.EnumType->ValueOf(value);
  if (v < 0) throw EPropertyConvertError("Invalid enumeration name: " + std::string(value));
  if (!p.SetOrd) ReadOnly(name);
  p.SetOrd(obj, v);
}

TObject* GetObjectProp(const TObject* obj, std::string_view name) {
  const TPropInfo& p = Require(obj, name);
  if (!p.GetObj) throw EPropertyError("Invalid property type: " + p.Name);
  return p.GetObj(obj);
}

void SetObjectProp(TObject* obj, std::string_view name, TObject* value) {
  const TPropInfo& p = Require(obj, name);
  if (!p.SetObj) ReadOnly(name);
  // Null is accepted for any class, as it clears the reference. A property without a declared
  // class skips the check.
  if (value && p.PropClass() && !value->InheritsFrom(*p.PropClass()))
    throw EPropertyError("Invalid property value: " + p.Name);
  p.SetObj(obj, value);
}

TMethod GetMethodProp(const TObject* obj, std::string_view name) {
  const TPropInfo& p = Require(obj, name);
  if (!p.GetMethod) throw EPropertyError("Invalid property type: " + p.Name);
  return p.GetMethod(obj);
}

void SetMethodProp(TObject* obj, std::string_view name, const TMethod& value) {
  const TPropInfo& p = Require(obj, name);
  if (!p.SetMethod) ReadOnly(name);
  p.SetMethod(obj, value);
}
