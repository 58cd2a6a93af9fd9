/*
 * Connects script values with the properties and methods of live objects. A member name is first
 * resolved to a description, from which CreateMemberValue builds a typed value or a call value.
 * Reads and writes then pass through a TraValueBuffer, converting between the type the script
 * holds and the type the adapter uses. Method calls, indexed properties and constructors meet in
 * InvokeMemberMethod, which checks access, binds the arguments and calls the adapter. Two pieces
 * of state are shared by the whole process: the access switch and the set of objects that scripts
 * created.
 */
#include "script/raClassManager.h"

#include <array>
#include <atomic>
#include <cmath>
#include <mutex>
#include <set>

#include "platform/core/Component.h"
#include "report/model/ppExceptions.h"
#include "report/model/ppUtils.h"
#include "script/raEnumTypes.h"
#include "script/raLanguageLibrary.h"
#include "script/raValues.h"

// The second template argument has to name the C++ base class. The three later call types register
// TraMethodCall as their parent, so a class test for it accepts them too.
IMPLEMENT_CLASSINFO(TraMethodCall, (TClassInfo::Define<TraMethodCall, TraProgramCallValue>("TraMethodCall")))
IMPLEMENT_CLASSINFO(TraMethodFunctionCall,
                    (TClassInfo::Define<TraMethodFunctionCall, TraMethodCall>("TraMethodFunctionCall")))
IMPLEMENT_CLASSINFO(TraAccessSpecifier, (TClassInfo::Define<TraAccessSpecifier, TraMethodCall>("TraAccessSpecifier")))
IMPLEMENT_CLASSINFO(TraConstructor, (TClassInfo::Define<TraConstructor, TraMethodCall>("TraConstructor")))

namespace {

using D = TraDataType;
using T = TraTokenType;

// Atomic because it is read and set without a lock. It starts out false, so the members listed
// below are closed until the program opens them.
std::atomic<bool> AllowFileAndMail{false};

// Members that reach files, mail, other programs or other templates.
constexpr std::array<std::string_view, 16> kExternalMembers = {
    "LoadFromFile", "SaveToFile",     "LoadFromDatabase", "SaveToDatabase", "Load",     "Save",
    "FileName",     "TextFileName",   "ArchiveFileName",  "SendMail",       "EmailSettings", "ShellExecute",
    "DeviceType",   "AllowPrintToFile", "PrintToDevices", "Template"};

// Currency is left out on purpose: FillBuffer has a separate case for it, so a variant's currency
// does not take the way through a double.
bool IsFloatType(D d) {
  return d == D::daSingle || d == D::daDouble || d == D::daExtended || d == D::daDateTime || d == D::daDate ||
         d == D::daTime;
}

// Stores a number into the slot of a float, date or currency member.
bool StoreNumber(long double number, D member, TraValueBuffer& buffer) {
  // Integer and enumerated members have no case and give false, which is how FillBuffer refuses to
  // write a float such as 2.5 into an integer member.
  switch (member) {
    case D::daSingle: buffer.Single = static_cast<float>(number); return true;
    case D::daExtended: buffer.Extended = number; return true;
    case D::daDouble:
    case D::daDateTime:
    case D::daDate:
    case D::daTime: buffer.Double = static_cast<double>(number); return true;
    // Rounded to the nearest raw unit. The product can land just below a whole number, and a plain
    // cast would then lose one unit.
    case D::daCurrency: buffer.Curr = Currency::FromRaw(std::llround(number * Currency::Scale)); return true;
    default: return false;
  }
}

// Colours (clRed, $00FF00) and types whose value names scripts cannot write
// (TppBandType) are integers to scripts.
bool TakesOrdinalNumbers(std::string_view enumTypeName) {
  // A negative index means the type is not in the list. TppColumnTraversalType is registered by
  // the adapters, so its members keep their value names and take no integers.
  return ppEqualText(enumTypeName, "TColor") || raEnumTypeList().IndexOf(enumTypeName) < 0;
}

long double NumberOf(const TraValue& value) {
  // A value that is not numeric counts as 0, so callers check the kind before they come here.
  auto* numeric = dynamic_cast<const TraNumericValue*>(&value);
  return numeric ? numeric->AsExtended() : 0;
}

// The buffer for writing `value` of kind `kind` into a member of type
// `member`; false when the member's type takes no value of that kind.
bool FillBuffer(TraValue& value, D kind, const TraMemberInfo& info, TraValueBuffer& buffer) {
  const D member = info.DataType;
  const TClassInfo* memberClass = info.ClassType;
  // An integer meant for a registered enumerated type does not match here. It falls through to the
  // integer case below, where StoreNumber has no slot for it and the write is refused.
  if (kind == D::daInteger && member == D::daEnum && TakesOrdinalNumbers(info.EnumTypeName)) {
    buffer.Enum = *static_cast<const int32_t*>(value.GetValuePtr());
    return true;
  }
  // A variant member takes each plain kind, packed into a Variant of a matching type. Objects and
  // enumerated values drop to the switch below and are refused there; a variant is copied there as
  // it is.
  if (member == D::daVariant && kind != D::daClass && kind != D::daVariant && kind != D::daEnum) {
    const void* slot = value.GetValuePtr();
    switch (kind) {
      case D::daInteger: buffer.Var = Variant(*static_cast<const int32_t*>(slot)); return true;
      case D::daCurrency: buffer.Var = Variant(*static_cast<const Currency*>(slot)); return true;
      case D::daString: buffer.Var = Variant(*static_cast<const std::string*>(slot)); return true;
      case D::daChar: buffer.Var = Variant(std::string(1, *static_cast<const char*>(slot))); return true;
      case D::daBoolean: buffer.Var = Variant(*static_cast<const bool*>(slot)); return true;
      // Dates go through VarFromDateTime so that the variant still knows it holds a date and not
      // just a number of days.
      case D::daDateTime:
      case D::daDate:
      case D::daTime: buffer.Var = VarFromDateTime(*static_cast<const double*>(slot)); return true;
      default: buffer.Var = Variant(static_cast<double>(NumberOf(value))); return true;
    }
  }
  switch (kind) {
    case D::daInteger:
      if (member == D::daInteger) buffer.Integer = *static_cast<const int32_t*>(value.GetValuePtr());
      else return StoreNumber(NumberOf(value), member, buffer);
      return true;
    case D::daSingle:
    case D::daDouble:
    case D::daExtended:
    case D::daCurrency:
    case D::daDateTime:
    case D::daDate:
    case D::daTime:
      // Equal types are copied slot to slot, which keeps the exact value. Other pairs go through a
      // long double, so a currency written to a single is narrowed to what a float can hold.
      if (member == kind) {
        TraCopyValue(kind, buffer.Slot(kind), value.GetValuePtr());
        return true;
      }
      return StoreNumber(NumberOf(value), member, buffer);
    case D::daChar: {
      const char c = *static_cast<const char*>(value.GetValuePtr());
      if (member == D::daChar) buffer.Char = c;
      else if (member == D::daString) buffer.String = std::string(1, c);
      else return false;
      return true;
    }
    case D::daString:
      if (member != D::daString) return false;
      buffer.String = *static_cast<const std::string*>(value.GetValuePtr());
      return true;
    case D::daBoolean:
      if (member != D::daBoolean) return false;
      buffer.Boolean = *static_cast<const bool*>(value.GetValuePtr());
      return true;
    case D::daEnum:
      if (member != D::daEnum) return false;
      buffer.Enum = *static_cast<const int32_t*>(value.GetValuePtr());
      return true;
    case D::daClass: {
      if (member != D::daClass && member != D::daObject) return false;
      TObject* object = raObjectOf(&value);
      // A null object passes, so a script can clear an object member. With a known member class,
      // any other object must inherit from it.
      if (object && memberClass && !object->InheritsFrom(*memberClass)) return false;
      buffer.Object = object;
      return true;
    }
    case D::daVariant: {
      const Variant& v = *static_cast<const Variant*>(value.GetValuePtr());
      switch (member) {
        case D::daVariant: buffer.Var = v; return true;
        case D::daInteger: buffer.Integer = v.AsInteger(); return true;
        case D::daCurrency: buffer.Curr = v.AsCurrency(); return true;
        case D::daChar: {
          const std::string text = VarToStr(v);
          // Only the first character counts: "Yes" gives 'Y', and an empty text gives the zero
          // character.
          buffer.Char = text.empty() ? '\0' : text[0];
          return true;
        }
        case D::daString: buffer.String = VarToStr(v); return true;
        case D::daBoolean: buffer.Boolean = v.AsBoolean(); return true;
        case D::daEnum: buffer.Enum = v.AsInteger(); return true;
        // What remains are the float and date types, read as a double. A variant written to an
        // object member ends here with false.
        default: return IsFloatType(member) && StoreNumber(v.AsDouble(), member, buffer);
      }
    }
    default: return false;
  }
}

// Moves a number read in the slot of `from` into the slot of `to`: a class
// may publish a member under one type (a float, an integer colour) that its
// adapter reads and writes under another (a single, a TColor).
void ConvertSlot(D from, D to, TraValueBuffer& buffer) {
  // Nothing to move when both sides agree. A type without a numeric slot, such as a string, also
  // leaves the buffer untouched.
  if (from == to) return;
  long double number;
  switch (from) {
    case D::daInteger: number = buffer.Integer; break;
    case D::daEnum: number = buffer.Enum; break;
    case D::daSingle: number = buffer.Single; break;
    case D::daExtended: number = buffer.Extended; break;
    case D::daCurrency: number = buffer.Curr.ToDouble(); break;
    case D::daDouble:
    case D::daDateTime:
    case D::daDate:
    case D::daTime: number = buffer.Double; break;
    default: return;
  }
  // Fractions are cut off, not rounded: 2.9 becomes 2. For a colour read into the Enum slot, 255
  // arrives unchanged in the Integer slot.
  if (to == D::daInteger) buffer.Integer = static_cast<int32_t>(number);
  else if (to == D::daEnum) buffer.Enum = static_cast<int32_t>(number);
  else StoreNumber(number, to, buffer);
}

// The data type the object's adapter reads and writes the member by.
D AdapterSlotType(const TraRTTI& adapter, const TObject& object, std::string_view name, D described) {
  // FindMember prefers the published description, whose type can differ from the slot the adapter
  // fills. Reading the wrong slot would give garbage, so the adapter is asked for its own type and
  // the published one is used only if it has none.
  TraMemberInfo own;
  return adapter.DescribeMember(object.ClassType(), name, own) && own.DataType != D::daUnknown ? own.DataType
                                                                                                 : described;
}

TraProgramCallValue* AsCall(TraValue& value) { return dynamic_cast<TraProgramCallValue*>(&value); }

// The objects that scripts created and nobody owns: the only ones a script may free.
struct TCreatedObjects {
  // Guards Objects, since scripts may run on more than one thread. The set holds bare addresses
  // that are compared but not followed, and it owns nothing.
  std::mutex Lock;
  std::set<const TObject*> Objects;
};

TCreatedObjects& Created() {
  static TCreatedObjects created;
  return created;
}

// A component with an owner is left out because its owner destroys it; a script freeing it as well
// would destroy it twice.
void RecordCreated(TObject* object) {
  auto* component = dynamic_cast<TComponent*>(object);
  if (!object || (component && component->Owner())) return;
  std::lock_guard guard(Created().Lock);
  Created().Objects.insert(object);
}

// True, and the object forgotten, when the script may free it.
bool TakeCreated(const TObject* object) {
  // Ownership is tested again here because the object may have been given an owner after it was
  // created. The erase both answers the question and forgets the object, so a second Free of the
  // same address is refused.
  auto* component = dynamic_cast<const TComponent*>(object);
  if (!object || (component && component->Owner())) return false;
  std::lock_guard guard(Created().Lock);
  return Created().Objects.erase(object) > 0;
}

// Only classes of the registry are created: a template names no other.
bool IsRegistered(const TClassInfo* cls) {
  // Comparing the pointers, not just the names, rejects a class that merely shares its name with a
  // registered one.
  return cls && TraRTTIClassRegistry::FindClassByName(cls->ClassName()) == cls;
}

}  // namespace

TraScriptAccess raGetScriptAccess() { return {AllowFileAndMail.load()}; }
void raSetScriptAccess(const TraScriptAccess& access) { AllowFileAndMail = access.AllowFileAndMailMembers; }

// Variables are looked through to the value they hold, at any depth, and an empty variable is
// daUnknown. Objects are recognised before the plain-value test, and daObject is folded into
// daClass, so callers have one kind to check for objects.
TraDataType raValueKind(const TraValue& value) {
  if (auto* variable = dynamic_cast<const TraVariableValue*>(&value))
    return variable->Value() ? raValueKind(*variable->Value()) : D::daUnknown;
  if (dynamic_cast<const TraClassValue*>(&value) || dynamic_cast<const TraObjectValue*>(&value)) return D::daClass;
  if (!value.IsPlainValue()) return D::daUnknown;
  const D d = value.GetDataType();
  return d == D::daObject ? D::daClass : d;
}

// Returns a new object that the caller has to take over. Object and class types share
// TraClassValue, with cls as the class it stands for.
TraValue* raCreateValueFor(TraDataType dataType, const TClassInfo* cls, std::string_view enumTypeName) {
  switch (dataType) {
    case D::daObject:
    case D::daClass: return new TraClassValue(cls);
    case D::daEnum:
      // A colour is an integer to scripts: clRed and $0000FF compare and combine
      // with it; so is a type whose value names scripts cannot write.
      if (TakesOrdinalNumbers(enumTypeName)) return new TraIntegerValue(0);
      return new TraEnumValue(std::string(enumTypeName), 0);
    default: return raCreateValue(dataType);
  }
}

// Asked by WriteMemberValue and InvokeMemberMethod. Reading a data member does not ask, so a
// script can still look at FileName but not set it.
bool TraClassManager::IsAllowed(std::string_view name) {
  if (AllowFileAndMail) return true;
  for (std::string_view external : kExternalMembers)
    if (ppEqualText(name, external)) return false;
  return true;
}

bool TraClassManager::IsEventName(const TClassInfo& cls, std::string_view name) {
  TraPropList events;
  GetEventNames(cls, events);
  return events.IndexOf(name) >= 0;
}

void TraClassManager::GetEventNames(const TClassInfo& cls, TraPropList& list) {
  // A class without an adapter leaves the list as it came in, so IsEventName then answers false.
  if (const TraRTTI* adapter = TraRTTIClassRegistry::FindAdapter(cls)) adapter->ListEvents(cls, list);
}

bool TraClassManager::FindMember(const TClassInfo* cls, std::string_view name, TraMemberInfo& info) {
  if (!cls) return false;
  // A description of type daUnknown counts as not found. The info is then reset, so that nothing
  // from the first attempt is left in the adapter's answer.
  if (TraRTTI::Instance().DescribeMember(*cls, name, info) && info.DataType != D::daUnknown) return true;
  const TraRTTI* adapter = TraRTTIClassRegistry::FindAdapter(*cls);
  info = TraMemberInfo();
  return adapter && adapter->DescribeMember(*cls, name, info);
}

TraValue* TraClassManager::CreateMemberValue(const TClassInfo* cls, std::string_view name) {
  TraMemberInfo info;
  if (!FindMember(cls, name, info)) return nullptr;
  TraValue* value = nullptr;
  if (info.DataType == D::daMethod) {
    TraProgramCallValue* call;
    // The order of the tests matters: a constructor and an indexed property can have a Result
    // parameter as well, and must not end up as ordinary function calls.
    if (info.IsConstructor) call = new TraConstructor(info.ClassType);
    else if (info.IsIndexed) call = new TraAccessSpecifier();
    else if (info.Params && info.Params->IndexOf("Result") >= 0) call = new TraMethodFunctionCall();
    else call = new TraMethodCall();
    call->ProgramName = info.Name;
    int params = info.Params ? info.Params->Count() : 0;
    if (info.Params && info.Params->IndexOf("Result") >= 0) {
      // Result is taken from the end of the list, so it has to be the last parameter. If it names
      // no class, the member's class is used, which for a constructor is the class being created.
      const TraParamInfo& result = info.Params->Params(params - 1);
      call->SetResult(new TraVariableValue(
          "Result", raCreateValueFor(result.DataType, result.ClassType ? result.ClassType : info.ClassType,
                                     result.EnumTypeName)));
      // Result is no argument, and for a constructor neither is the parameter in front of it. A
      // constructor's list of three entries thus leaves one argument for the script, a function's
      // list of three leaves two.
      params -= info.IsConstructor ? 2 : 1;
    }
    for (int i = 0; i < params; ++i) {
      const TraParamInfo& p = info.Params->Params(i);
      auto* param = new TraVariableValue(p.Name, raCreateValueFor(p.DataType, p.ClassType, p.EnumTypeName));
      // Only var parameters may be changed through the call.
      param->IsReadOnly = !p.IsVar;
      call->AddParam(param);
    }
    value = call;
  } else {
    value = raCreateValueFor(info.DataType, info.ClassType, info.EnumTypeName);
  }
  if (!value) return nullptr;
  value->IsReadOnly = info.ReadOnly;
  value->IsPublished = info.IsPublished;
  return value;
}

bool TraClassManager::ReadMemberValue(TObject* object, std::string_view name, TraValue& value) {
  auto* constructor = dynamic_cast<TraConstructor*>(&value);
  // A constructor call comes without an object, so the class to search is the one the call
  // carries.
  const TClassInfo* cls = constructor ? constructor->CreatedClass() : object ? &object->ClassType() : nullptr;
  TraMemberInfo info;
  if (!FindMember(cls, name, info)) return false;
  if (info.DataType == D::daMethod) {
    TraProgramCallValue* call = AsCall(value);
    return call && InvokeMemberMethod(info, constructor ? nullptr : object, true, *call);
  }
  const TraRTTI* adapter = object ? TraRTTIClassRegistry::FindAdapter(object->ClassType()) : nullptr;
  const D kind = raValueKind(value);
  if (!adapter || kind == D::daUnknown || !value.GetValuePtr()) return false;
  TraValueBuffer buffer;
  // If the adapter delivers nothing, the value keeps its old content and the result is still true,
  // because the member does exist.
  if (adapter->ReadMember(object, name, buffer)) {
    if (kind == D::daClass) static_cast<TraObjectResolver&>(value).SetObject(buffer.Object);
    // The buffer is filled in the adapter's type but copied out in the script value's kind, so the
    // number is moved to the matching slot in between.
    ConvertSlot(AdapterSlotType(*adapter, *object, name, info.DataType), kind, buffer);
    TraCopyValue(kind, value.GetValuePtr(), buffer.Slot(kind));
  }
  return true;
}

bool TraClassManager::WriteMemberValue(TObject* object, std::string_view name, TraValue& value) {
  TraMemberInfo info;
  if (!object || !FindMember(&object->ClassType(), name, info) || !IsAllowed(name)) return false;
  if (info.DataType == D::daMethod) {
    TraProgramCallValue* call = AsCall(value);
    // Passing false for isGet marks the call as a write; ReadMemberValue passes true for the same
    // method.
    return call && InvokeMemberMethod(info, object, false, *call);
  }
  const TraRTTI* adapter = TraRTTIClassRegistry::FindAdapter(object->ClassType());
  TraValue* source = value.GetValue();
  const D kind = source ? raValueKind(*source) : D::daUnknown;
  if (!adapter || kind == D::daUnknown || !source->GetValuePtr()) return false;
  // Filled as the adapter reads it: its own description of the member.
  TraMemberInfo slot;
  // The move is fine because info is not used again after this line.
  if (!adapter->DescribeMember(object->ClassType(), name, slot) || slot.DataType == D::daUnknown) slot = std::move(info);
  TraValueBuffer buffer;
  // A wrong type raises an error, while a missing or forbidden member just returns false. A string
  // given to a Boolean member, for example, stops the script with the class and member name.
  if (!FillBuffer(*source, kind, slot, buffer))
    throw ECodeError(raMemberMessage(ceIncompatibleTypes, object->ClassName() + "." + slot.Name));
  adapter->WriteMember(object, name, buffer);
  return true;
}

bool TraClassManager::InvokeMemberMethod(TraMemberInfo& info, TObject* object, bool isGet, TraProgramCallValue& call) {
  auto* constructor = dynamic_cast<TraConstructor*>(&call);
  const TClassInfo* cls = constructor ? constructor->CreatedClass() : object ? &object->ClassType() : nullptr;
  const TraRTTI* adapter = cls ? TraRTTIClassRegistry::FindAdapter(*cls) : nullptr;
  if (!adapter || !IsAllowed(info.Name)) return false;
  if (constructor && !IsRegistered(constructor->CreatedClass())) return false;
  // Comes after the other refusals because TakeCreated forgets the object: a call turned down
  // later would leave an object that no script could free any more.
  if (ppEqualText(info.Name, "Free") && !TakeCreated(object)) return false;
  if (!info.Params) info.Params = adapter->CreateParamList(info.Name);
  TraParamList empty;
  TraParamList& params = info.Params ? *info.Params : empty;
  // Arguments are loaded before their addresses are taken, so the list is bound to the values of
  // this call.
  call.LoadArguments();
  for (int i = 0; i < call.ParamCount() && i < params.Count(); ++i)
    params.SetValuePointer(i, call.Params(i)->GetValuePtr());
  // Arguments fill the list from the front and Result takes the last place. With a constructor the
  // place before Result stays without an argument, matching the count in CreateMemberValue.
  if (call.Result() && params.Count() > 0) params.SetValuePointer(params.Count() - 1, call.Result()->GetValuePtr());
  const bool done = adapter->InvokeMethod(object, info.Name, isGet, params);
  // The bound addresses belong to the call's own values, so they are removed before the list can
  // outlive this call.
  params.UnbindAll();
  // Recorded only after the constructor succeeded, which is what later lets the script free the
  // object.
  if (done && constructor) RecordCreated(raObjectOf(call.Result()));
  return done;
}

// --- method calls -----------------------------------------------------------

TraMethodCall::TraMethodCall() { ProgramType = T::ttProcedure; }

// The member is looked up anew on each call because the current object, and with it the class, may
// differ from the last time. Without an object nothing happens.
void TraMethodCall::Invoke() {
  TObject* object = raCurrentObject(*this);
  if (!object) return;
  TraMemberInfo info;
  if (TraClassManager::FindMember(&object->ClassType(), ProgramName, info))
    TraClassManager::InvokeMemberMethod(info, object, true, *this);
}

TraMethodFunctionCall::TraMethodFunctionCall() { ProgramType = T::ttFunction; }

TraAccessSpecifier::TraAccessSpecifier() {
  ProgramType = T::ttFunction;
  OpenBracket = T::ttLBracket;
  CloseBracket = T::ttRBracket;
}

// For an indexed property at the end of an expression, the new value is put into Result and the
// method is invoked as a write, so the adapter finds the index in the arguments and the value in
// the last place. When something follows in the chain, the base class passes the assignment on.
bool TraAccessSpecifier::AssignValue(TraValue* value) {
  if (Chain()) return TraProgramCallValue::AssignValue(value);
  TObject* object = raCurrentObject(*this);
  if (!object || !Result() || !Result()->Value() || !value) return false;
  Result()->Value()->AssignValue(value);
  TraMemberInfo info;
  return TraClassManager::FindMember(&object->ClassType(), ProgramName, info) &&
         TraClassManager::InvokeMemberMethod(info, object, false, *this);
}

TraConstructor::TraConstructor(const TClassInfo* cls) : FClass(cls) { ProgramType = T::ttFunction; }

void TraConstructor::Invoke() {
  TraMemberInfo info;
  // The object argument is null because there is none yet; InvokeMemberMethod takes the class from
  // CreatedClass, and the new object comes back in Result.
  if (FClass && TraClassManager::FindMember(FClass, ProgramName, info))
    TraClassManager::InvokeMemberMethod(info, nullptr, true, *this);
}
