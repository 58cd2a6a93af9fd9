/*
 * Describes parameters and moves their values between untyped storage and a typed buffer. The data
 * type of a parameter decides how its Value address is read: Slot picks the buffer member and
 * TraCopyValue casts both addresses to the same C++ type, so their two switches must agree.
 * ReadValue and WriteValue join them, with CheckedValue refusing a parameter that has no storage
 * bound. The list holds only addresses, so bound storage has to outlive its use here.
 */
#include "report/model/raParamList.h"

#include <algorithm>

#include "report/model/ppUtils.h"

void* TraValueBuffer::Slot(TraDataType d) {
  switch (d) {
    case TraDataType::daInteger: return &Integer;
    case TraDataType::daSingle: return &Single;
    case TraDataType::daDouble:
    // Dates and times share the Double member.
    case TraDataType::daDateTime:
    case TraDataType::daDate:
    case TraDataType::daTime: return &Double;
    case TraDataType::daExtended: return &Extended;
    case TraDataType::daCurrency: return &Curr;
    case TraDataType::daChar: return &Char;
    case TraDataType::daString: return &String;
    case TraDataType::daBoolean: return &Boolean;
    case TraDataType::daVariant: return &Var;
    case TraDataType::daClass: return &Object;
    case TraDataType::daEnum: return &Enum;
    // These types have no slot; callers take nullptr as nothing to copy.
    case TraDataType::daUnknown:
    case TraDataType::daObject:
    case TraDataType::daMethod: break;
  }
  return nullptr;
}

void TraCopyValue(TraDataType d, void* dest, const void* source) {
  // Takes the type from dest and assigns, so strings and variants are copied as objects rather
  // than as bytes. Both addresses must really hold that type; nothing here can check it.
  auto copy = [&](auto* typed) { *typed = *static_cast<const std::remove_pointer_t<decltype(typed)>*>(source); };
  switch (d) {
    case TraDataType::daInteger: return copy(static_cast<int32_t*>(dest));
    case TraDataType::daSingle: return copy(static_cast<float*>(dest));
    case TraDataType::daDouble:
    case TraDataType::daDateTime:
    case TraDataType::daDate:
    case TraDataType::daTime: return copy(static_cast<double*>(dest));
    case TraDataType::daExtended: return copy(static_cast<long double*>(dest));
    case TraDataType::daCurrency: return copy(static_cast<Currency*>(dest));
    case TraDataType::daChar: return copy(static_cast<char*>(dest));
    case TraDataType::daString: return copy(static_cast<std::string*>(dest));
    case TraDataType::daBoolean: return copy(static_cast<bool*>(dest));
    case TraDataType::daVariant: return copy(static_cast<Variant*>(dest));
    case TraDataType::daClass: return copy(static_cast<TObject**>(dest));
    case TraDataType::daEnum: return copy(static_cast<int32_t*>(dest));
    case TraDataType::daUnknown:
    case TraDataType::daObject:
    case TraDataType::daMethod: return;
  }
}

// Names are cut to 255 bytes. The index returned holds only until an earlier parameter is removed.
int TraParamList::AddParam(std::string_view name, TraDataType dataType, const TClassInfo* classType,
                           std::string_view enumTypeName, bool isConst, bool isVar) {
  TraParamInfo& p = FParams.emplace_back();
  p.Name = name.substr(0, 255);
  p.DataType = dataType;
  p.ClassType = classType;
  p.EnumTypeName = enumTypeName.substr(0, 255);
  p.IsConst = isConst;
  p.IsVar = isVar;
  return Count() - 1;
}

// Removes the first match, ignoring case; later parameters move down by one, so indexes kept
// elsewhere go stale.
void TraParamList::RemoveParam(std::string_view name) {
  int i = IndexOf(name);
  if (i >= 0) FParams.erase(FParams.begin() + i);
}

int TraParamList::IndexOf(std::string_view name) const {
  for (int i = 0; i < Count(); ++i)
    if (ppEqualText(FParams[i].Name, name)) return i;
  return -1;
}

// The reference is valid only until a parameter is added or removed.
TraParamInfo& TraParamList::Entry(int index) {
  if (index < 0 || index >= Count()) throw ETraParamError("List index out of bounds (" + std::to_string(index) + ")");
  return FParams[index];
}

// Shares the bounds check above; the cast changes nothing in the list.
const TraParamInfo& TraParamList::Entry(int index) const { return const_cast<TraParamList*>(this)->Entry(index); }

void TraParamList::CheckType(int index, bool typeFits, const char* operation) const {
  const TraParamInfo& p = Entry(index);
  if (!typeFits)
    throw ETraParamError(std::string("TraParamList.") + operation + ": parameter " + p.Name + " is of type " +
                         EnumInfoOf(p.DataType).NameOf(static_cast<int>(p.DataType)));
}

// Reports a wrong type before a missing value, and a bad index before either.
void* TraParamList::CheckedValue(int index, bool typeFits, const char* operation) const {
  CheckType(index, typeFits, operation);
  const TraParamInfo& p = Entry(index);
  if (!p.Value) throw ETraParamError(std::string("TraParamList.") + operation + ": parameter " + p.Name + " has no value");
  return p.Value;
}

void TraParamList::UnbindAll() {
  for (TraParamInfo& p : FParams) p.Value = nullptr;
}

void TraParamList::WriteValue(int index, const TraValueBuffer& source) {
  const TraParamInfo& p = Entry(index);
  // A type without a slot is skipped silently, even when unbound. The type check is passed as true
  // because the slot was chosen by that very type.
  if (const void* slot = source.Slot(p.DataType)) TraCopyValue(p.DataType, CheckedValue(index, true, "WriteValue"), slot);
}

void TraParamList::ReadValue(int index, TraValueBuffer& dest) const {
  const TraParamInfo& p = Entry(index);
  if (void* slot = dest.Slot(p.DataType)) TraCopyValue(p.DataType, slot, CheckedValue(index, true, "ReadValue"));
}

TObject* TraParamList::GetObject(int index) const {
  const TraParamInfo& p = Entry(index);
  // For daObject, Value is the object itself and may be null. Other types go through Get, as a
  // daClass value is the address of a pointer.
  if (p.DataType == TraDataType::daObject) return static_cast<TObject*>(p.Value);
  return Get<TObject*>(index);
}

void TraPropList::RemoveName(std::string_view name) {
  int i = IndexOf(name);
  if (i >= 0) FNames.erase(FNames.begin() + i);
}

int TraPropList::IndexOf(std::string_view name) const {
  for (int i = 0; i < Count(); ++i)
    if (ppEqualText(FNames[i], name)) return i;
  return -1;
}
