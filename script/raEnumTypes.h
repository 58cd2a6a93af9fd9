#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/TypInfo.h"

// The enumerated types that scripts may name: type names to their value
// names, and any registered value name back to its type and ordinal.
// Filled while the program starts, read afterwards; no lock.
class TraEnumTypeList {
public:
  int Count() const { return static_cast<int>(FTypes.size()); }
  const std::string& Names(int index) const { return FTypes[index].first; }
  const TEnumInfo* Types(int index) const { return FTypes[index].second; }
  // Case-insensitive; -1 when the name is not registered.
  int IndexOf(std::string_view name) const;
  const TEnumInfo* Find(std::string_view name) const;

  // A second Add of a name replaces its type information in place.
  void Add(std::string_view name, const TEnumInfo& info);
  void Remove(std::string_view name);

private:
  std::vector<std::pair<std::string, const TEnumInfo*>> FTypes;
};

// Registers a type under its name; a second registration of the name replaces
// the type information.
void raAddEnumType(std::string_view name, const TEnumInfo& info);
void raRemoveEnumType(std::string_view name);
// The list itself, holding the system's built-in types from its first use.
const TraEnumTypeList& raEnumTypeList();
// The value name of `ordinal` in the named type; `text` is left as it was when
// the type is not registered.
void raGetEnumValueName(std::string_view typeName, int ordinal, std::string& text);
// Finds a value name among all registered types (case-insensitive, first
// registered wins). The index is built on the first call and kept: types
// registered later are not found.
bool raFindEnumValue(std::string_view valueName, std::string& typeName, int& ordinal);
