#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/Currency.h"
#include "platform/core/Exception.h"
#include "platform/core/Object.h"
#include "platform/core/TypInfo.h"
#include "platform/core/Variant.h"

// Data type of members, parameters and script values.
PUBLISHED_ENUM(TraDataType, daUnknown, daInteger, daSingle, daDouble, daExtended, daCurrency, daChar, daString,
               daDateTime, daDate, daTime, daBoolean, daVariant, daObject, daClass, daEnum, daMethod);

// Misuse of a parameter list: an entry bound or read as the wrong type, or
// used while it points at nothing.
DECLARE_EXCEPTION(ETraParamError, Exception);

// Whether a value of C++ type T is the slot of data type `d`:
// daInteger int32_t, daSingle float, daDouble/daDateTime/daDate/daTime double
// (TDateTime), daExtended long double, daCurrency Currency, daChar char,
// daString std::string, daBoolean bool, daVariant Variant, daClass TObject*
// (a reference the size of a pointer), daEnum int32_t (the ordinal, or the
// 32-bit value of a TColor).
// daObject, daMethod and daUnknown have no slot.
template <class T>
constexpr bool TraIsSlotOf(TraDataType d) {
  using D = TraDataType;
  if constexpr (std::is_same_v<T, int32_t>) return d == D::daInteger || d == D::daEnum;
  else if constexpr (std::is_same_v<T, float>) return d == D::daSingle;
  else if constexpr (std::is_same_v<T, double>)
    return d == D::daDouble || d == D::daDateTime || d == D::daDate || d == D::daTime;
  else if constexpr (std::is_same_v<T, long double>) return d == D::daExtended;
  else if constexpr (std::is_same_v<T, Currency>) return d == D::daCurrency;
  else if constexpr (std::is_same_v<T, char>) return d == D::daChar;
  else if constexpr (std::is_same_v<T, std::string>) return d == D::daString;
  else if constexpr (std::is_same_v<T, bool>) return d == D::daBoolean;
  else if constexpr (std::is_same_v<T, Variant>) return d == D::daVariant;
  else if constexpr (std::is_same_v<T, TObject*>) return d == D::daClass;
  else return false;
}

// Storage for one value of any data type: the slot of type d is Slot(d).
struct TraValueBuffer {
  int32_t Integer = 0;
  float Single = 0;
  double Double = 0;  // also daDateTime, daDate, daTime
  long double Extended = 0;
  ::Currency Curr;
  char Char = 0;
  std::string String;
  bool Boolean = false;
  Variant Var;
  TObject* Object = nullptr;
  int32_t Enum = 0;

  // The slot of `d`, or nullptr for daObject, daMethod and daUnknown.
  void* Slot(TraDataType d);
  const void* Slot(TraDataType d) const { return const_cast<TraValueBuffer*>(this)->Slot(d); }
};

// Copies one value of type `d` between two slots of that type; nothing for
// types without a slot.
void TraCopyValue(TraDataType d, void* dest, const void* source);

// One parameter of a method, constructor, indexed property or event.
struct TraParamInfo {
  std::string Name;  // "Result" for a function's result
  TraDataType DataType = TraDataType::daUnknown;
  const TClassInfo* ClassType = nullptr;  // daClass and daObject: the declared class
  std::string EnumTypeName;               // daEnum: the registered type name
  bool IsConst = false;
  bool IsVar = false;  // a handler's final value reaches the caller's local
  // Where the value lives: the caller's slot of DataType; for daObject the
  // object itself. Set only for the duration of one call or dispatch.
  void* Value = nullptr;
};

// The ordered, named parameters of a call or of a report event. The sender
// points each entry at one of its locals, sends, and reads var locals back.
class TraParamList {
public:
  int AddParam(std::string_view name, TraDataType dataType, const TClassInfo* classType = nullptr,
               std::string_view enumTypeName = {}, bool isConst = false, bool isVar = false);
  void RemoveParam(std::string_view name);
  int Count() const { return static_cast<int>(FParams.size()); }
  // Case-insensitive; -1 when there is no entry of that name.
  int IndexOf(std::string_view name) const;
  const std::string& Names(int index) const { return Entry(index).Name; }
  const TraParamInfo& Params(int index) const { return Entry(index); }
  TraParamInfo GetParam(int index) const { return Entry(index); }

  void SetValuePointer(int index, void* value) { Entry(index).Value = value; }
  void AssignValuePointer(int index, void* value) { SetValuePointer(index, value); }
  // Points entry `index` at `local`, which must be the entry's slot type; a
  // daObject entry takes the object pointer itself.
  template <class T>
  void Bind(int index, T& local);
  // Binds the locals to the entries in order; their number must match Count.
  template <class... T>
  void BindAll(T&... locals);
  void UnbindAll();

  // Copy between the place an entry points at and a buffer's slot of the
  // entry's type (nothing for daObject, daMethod, daUnknown).
  void WriteValue(int index, const TraValueBuffer& source);
  void ReadValue(int index, TraValueBuffer& dest) const;
  // Typed access to the bound value, checked against the entry's type.
  template <class T>
  T Get(int index) const {
    return *static_cast<const T*>(CheckedValue(index, TraIsSlotOf<T>(Entry(index).DataType), "Get"));
  }
  template <class T>
  void Set(int index, const T& value) {
    *static_cast<T*>(CheckedValue(index, TraIsSlotOf<T>(Entry(index).DataType), "Set")) = value;
  }
  // A daObject entry's object, or the object a daClass entry's slot holds.
  TObject* GetObject(int index) const;

private:
  TraParamInfo& Entry(int index);
  const TraParamInfo& Entry(int index) const;
  void CheckType(int index, bool typeFits, const char* operation) const;
  void* CheckedValue(int index, bool typeFits, const char* operation) const;
  template <size_t... I, class... T>
  void BindEach(std::index_sequence<I...>, T&... locals) {
    (Bind(static_cast<int>(I), locals), ...);
  }
  std::vector<TraParamInfo> FParams;
};

template <class T>
void TraParamList::Bind(int index, T& local) {
  TraParamInfo& p = Entry(index);
  if constexpr (std::is_pointer_v<T> && std::is_base_of_v<TObject, std::remove_cv_t<std::remove_pointer_t<T>>>) {
    if (p.DataType == TraDataType::daObject) {
      p.Value = const_cast<TObject*>(static_cast<const TObject*>(local));
      return;
    }
  }
  CheckType(index, TraIsSlotOf<T>(p.DataType), "Bind");
  p.Value = &local;
}

template <class... T>
void TraParamList::BindAll(T&... locals) {
  if (static_cast<int>(sizeof...(T)) != Count())
    throw ETraParamError("TraParamList.BindAll: " + std::to_string(sizeof...(T)) + " values for " +
                         std::to_string(Count()) + " parameters");
  BindEach(std::index_sequence_for<T...>{}, locals...);
}

// Names of members, in the order added.
class TraPropList {
public:
  void AddMethodName(std::string_view name) { FNames.emplace_back(name); }
  void AddPropertyName(std::string_view name) { FNames.emplace_back(name); }
  // Deletes the first entry of that name; nothing when there is none.
  void RemoveName(std::string_view name);
  int Count() const { return static_cast<int>(FNames.size()); }
  const std::string& Names(int index) const { return FNames.at(index); }
  int IndexOf(std::string_view name) const;  // case-insensitive

private:
  std::vector<std::string> FNames;
};
