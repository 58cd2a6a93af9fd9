/*
 * Implements typed report parameters and the list that finds them by name. A parameter keeps its
 * value converted to its data type, so the type has to be set before the value. In insert mode the
 * list answers an unknown name with a spare parameter: its first real value runs OnChange, the
 * list then adopts it as a child, and a new spare takes its place.
 */
#include "report/data/ppParameter.h"

#include "platform/core/SysUtils.h"
#include "report/model/ppExceptions.h"

// DataType stands before Value because SetValue converts to the type that is current at that
// moment.
IMPLEMENT_CLASSINFO(TppParameter, (TClassInfo::Define<TppParameter, TppRelative>("TppParameter")
                                       .Property("DataType", &TppParameter::DataType, &TppParameter::SetDataType)
                                       .NoDefault()
                                       .Property("Value", &TppParameter::Value, &TppParameter::SetValue)
                                       .Property("PickList", &TppParameter::PickList, &TppParameter::SetPickList)))
IMPLEMENT_CLASSINFO(TppParameterList, (TClassInfo::Define<TppParameterList, TppRelative>("TppParameterList")))

namespace {

// The type is tested first, so a null or unset Variant does not count as empty text.
bool IsEmptyText(const Variant& v) { return (v.VarType() == varString || v.VarType() == varOleStr) && v.AsString().empty(); }

// Text is never zero here, not even "0"; null, unset and object values are sorted out before
// AsDouble is asked for a number.
bool IsZero(const Variant& v) {
  switch (v.VarType()) {
    case varEmpty:
    case varNull:
    case varString:
    case varOleStr:
    case varObject:
      return false;
    default:
      return v.AsDouble() == 0.0;
  }
}

}  // namespace

// ---------------------------------------------------------------- parameter

TppParameter::TppParameter(TComponent* owner) : TppRelative(owner) {}

// Has to list the same types as DataTypeToVarType. The pure date and time types are refused; only
// dtDateTime is accepted.
bool TppParameter::IsSupportedDataType(TppDataType type) {
  using D = TppDataType;
  switch (type) {
    case D::dtBoolean:
    case D::dtDateTime:
    case D::dtInteger:
    case D::dtSingle:
    case D::dtDouble:
    case D::dtCurrency:
    case D::dtString:
    case D::dtLargeInt:
      return true;
    default:
      return false;
  }
}

TVarType TppParameter::DataTypeToVarType(TppDataType type) const {
  using D = TppDataType;
  switch (type) {
    case D::dtBoolean: return varBoolean;
    case D::dtDateTime: return varDate;
    case D::dtInteger: return varInteger;
    case D::dtSingle: return varSingle;
    case D::dtDouble: return varDouble;
    case D::dtCurrency: return varCurrency;
    case D::dtString: return varString;
    case D::dtLargeInt: return varInt64;
    default: return varUnknown;
  }
}

// Not an exact inverse of DataTypeToVarType: the small integer types widen, so varByte gives
// dtInteger, which maps back to varInteger. Other types give dtNotKnown, which SetDataType
// refuses.
TppDataType TppParameter::VarTypeToDataType(TVarType type) const {
  switch (type) {
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
      return TppDataType::dtInteger;
    case varSingle: return TppDataType::dtSingle;
    case varDouble: return TppDataType::dtDouble;
    case varCurrency: return TppDataType::dtCurrency;
    case varDate: return TppDataType::dtDateTime;
    case varOleStr:
    case varString:
      return TppDataType::dtString;
    case varBoolean: return TppDataType::dtBoolean;
    case varInt64: return TppDataType::dtLargeInt;
    default: return TppDataType::dtNotKnown;
  }
}

void TppParameter::SetDataType(TppDataType value) {
  if (!IsSupportedDataType(value))
    throw EParameterError("TppParameter.SetDataType: " + EnumInfoOf(value).NameOf(static_cast<int>(value)) +
                          " data type is not supported");
  // While the parameter is being read or loaded the type is only stored, and the present value is
  // not converted.
  bool streaming = InState(TComponentStateItem::csReading) || InState(TComponentStateItem::csLoading);
  if (value != FDataType && !streaming) {
    TVarType to = DataTypeToVarType(value);
    // Empty text holds no number to convert, so it becomes the zero of the new type: "" changed to
    // dtInteger gives 0.
    if (FDataType == TppDataType::dtString && IsEmptyText(FValue)) {
      FValue = Variant(0).AsType(to);
    } else if (value == TppDataType::dtString && IsZero(FValue)) {
      // The reverse case: a zero becomes empty text and not "0", so "" turned into dtInteger and
      // back is "" again.
      FValue = Variant(std::string());
    } else {
      FValue = FValue.AsType(to);
    }
  }
  // Set last, so a conversion that throws leaves both the old type and the old value.
  FDataType = value;
}

// A null or unset value only raises the flag: FValue keeps its content and OnChange does not run,
// so a spare parameter given null is not adopted by its list.
void TppParameter::SetValue(const Variant& value) {
  FValueIsNull = value.IsNull() || value.IsEmpty();
  if (FValueIsNull) return;
  FValue = value.AsType(DataTypeToVarType(FDataType));
  DoOnChange();
}

void TppParameter::DoOnChange() {
  if (OnChange) OnChange(this);
}

void TppParameter::Assign(const TPersistent* source) {
  auto* other = dynamic_cast<const TppParameter*>(source);
  if (!other) {
    TppRelative::Assign(source);
    return;
  }
  SetName(other->Name());
  // Copied directly, since converting the old value would be wasted, and before SetValue, which
  // converts to this type.
  FDataType = other->FDataType;
  FValueIsNull = other->FValueIsNull;
  SetValue(other->FValue);
  // Looks at the source's field and not at PickList(), which would create a list in the source.
  if (other->FPickList)
    PickList()->Assign(other->FPickList.get());
  else if (FPickList)
    FPickList->Clear();
}

// Creates the list on first use, so the result is not null; the parameter keeps ownership.
TStringList* TppParameter::PickList() const {
  if (!FPickList) FPickList = std::make_unique<TStringList>();
  return FPickList.get();
}

// --------------------------------------------------------------------- list

TppParameterList::TppParameterList(TComponent* owner) : TppRelative(owner) { NewSpare(); }

TppParameterList::~TppParameterList() {
  Destroying();
  FSpare.reset();
}

void TppParameterList::NewSpare() {
  FSpare = std::make_unique<TppParameter>();
  // The callback holds a pointer to this list, so it has to be removed before the parameter can
  // live on its own.
  FSpare->OnChange = [this](TppParameter* p) { AdoptSpare(p); };
}

void TppParameterList::AdoptSpare(TppParameter* spare) {
  // Ignores a parameter that is no longer the current spare.
  if (spare != FSpare.get()) return;
  // Gives up ownership before the list becomes the parent. The object stays the same, so a pointer
  // from GetItems remains usable, and with OnChange cleared later values do not come back here.
  TppParameter* adopted = FSpare.release();
  adopted->OnChange = nullptr;
  adopted->SetParent(this);
  NewSpare();
}

// Ignores case, so "total" finds "Total". The cast relies on the list having only parameters as
// children.
TppParameter* TppParameterList::Find(const std::string& name) const {
  for (TppRelative* child : ChildList())
    if (AnsiSameText(child->Name(), name)) return static_cast<TppParameter*>(child);
  return nullptr;
}

TppParameter* TppParameterList::AddName(const std::string& name) {
  if (InList(name)) throw EParameterError("TppParameterList.Add: a Parameter named, " + name + ", already exists.");
  // Owned here until the list takes it: a name the parameter refuses frees it.
  auto p = std::make_unique<TppParameter>(nullptr);
  p->SetName(name);
  p->SetUserName(name);
  p->SetParent(this);
  // The list is the parent by now; the caller may use the pointer but should not delete it.
  return p.release();
}

TppParameter* TppParameterList::Add(const std::string& name, TppDataType dataType, const Variant& value) {
  TppParameter* p = AddName(name);
  p->SetDataType(dataType);
  p->SetValue(value);
  return p;
}

// An unknown name is ignored, as deleting a null pointer does nothing.
void TppParameterList::Remove(const std::string& name) { delete Find(name); }

// In insert mode an unknown name returns the one spare, renamed. Asking for "A" and then "B"
// without setting a value gives the same object, now called "B", so set the value before the next
// lookup.
TppParameter* TppParameterList::GetItems(const std::string& name) {
  if (TppParameter* p = Find(name)) return p;
  if (!FInsertMode)
    throw EParameterError("TppParameterList.GetItemForName: No parameter named, " + name + ", exists");
  FSpare->SetName(name);
  return FSpare.get();
}

// Reading an unknown name in insert mode renames the spare and returns its value, but adds nothing
// to the list.
Variant TppParameterList::GetValues(const std::string& name) {
  TppParameter* p = GetItems(name);
  return p ? p->Value() : Variant(std::string());
}

TppParameter* TppParameterList::ItemsByIndex(int index) const { return static_cast<TppParameter*>(ChildAt(index)); }

// A null source empties the list.
void TppParameterList::Assign(const TPersistent* source) {
  if (!source) {
    Clear();
    return;
  }
  auto* other = dynamic_cast<const TppParameterList*>(source);
  if (!other) {
    TppRelative::Assign(source);
    return;
  }
  Clear();
  for (int i = 0; i < other->Count(); ++i) {
    auto* p = new TppParameter(Owner());
    // Filled before it gets its parent, so the parameter joins the list with its name already set.
    p->Assign(other->ItemsByIndex(i));
    p->SetParent(this);
  }
}
