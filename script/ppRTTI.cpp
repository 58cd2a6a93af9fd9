/*
 * Lets script code list, describe, read, write and call the members of objects by name. Each
 * adapter serves one class and its descendants: it answers for the few names it knows and passes
 * the rest to its base adapter, down to TraRTTI, which works from the published property table.
 * The registry maps class names to adapters, and the raXxxMember functions at the end pick the
 * adapter for an object's runtime class and forward to it. Constructor calls depend on a fixed
 * parameter order that DescribeConstructor sets up and InvokeMethod reads by index.
 */
#include "script/ppRTTI.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/SysUtils.h"
#include "report/model/ppUtils.h"
#include "script/raValueText.h"

// The adapter classes repeat the inheritance of the classes they serve. FindAdapter compares these
// class infos to find the most specific adapter, so a new adapter must name its true base here.
IMPLEMENT_CLASSINFO(TraRTTI, (TClassInfo::Define<TraRTTI, TPersistent>("TraRTTI")))
IMPLEMENT_CLASSINFO(TraTObjectRTTI, (TClassInfo::Define<TraTObjectRTTI, TraRTTI>("TraTObjectRTTI")))
IMPLEMENT_CLASSINFO(TraTPersistentRTTI, (TClassInfo::Define<TraTPersistentRTTI, TraTObjectRTTI>("TraTPersistentRTTI")))
IMPLEMENT_CLASSINFO(TraTComponentRTTI, (TClassInfo::Define<TraTComponentRTTI, TraTPersistentRTTI>("TraTComponentRTTI")))

namespace {

using D = TraDataType;

// Method-typed properties are left out because ListEvents reports them separately.
bool IsListedKind(TTypeKind kind) {
  switch (kind) {
    case TTypeKind::tkInteger:
    case TTypeKind::tkChar:
    case TTypeKind::tkEnumeration:
    case TTypeKind::tkFloat:
    case TTypeKind::tkString:
    case TTypeKind::tkClass:
    case TTypeKind::tkWChar:
    case TTypeKind::tkLString:
    case TTypeKind::tkWString:
    case TTypeKind::tkVariant:
    case TTypeKind::tkInt64: return true;
    default: return false;
  }
}

// Appends the names of the published properties that pass `keep`, sorted.
template <class Keep>
void AppendSorted(const TClassInfo& cls, TraPropList& list, Keep keep) {
  // Sorting ignores case and covers only the names gathered in this call; names that derived
  // adapters add afterwards are not part of it.
  std::vector<std::string> names;
  for (const TPropInfo* p : cls.Properties())
    if (keep(*p)) names.push_back(p->Name);
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
  for (const std::string& n : names) list.AddPropertyName(n);
}

// The lookup uses the object's runtime class, so properties published by a descendant are found
// too. A null object gives null.
const TPropInfo* PublishedProp(const TObject* object, std::string_view name) {
  return object ? object->ClassType().FindProperty(name) : nullptr;
}

}  // namespace

// --- TraRTTI: the published-property base ---------------------------------

const TraRTTI& TraRTTI::Instance() {
  // The adapter is built on the first call and lives until the program ends, which lets the
  // registry keep a plain pointer to it.
  static const TraRTTI instance;
  return instance;
}

TraDataType TraRTTI::DataTypeOf(const TPropInfo& prop) {
  switch (prop.Kind) {
    case TTypeKind::tkInteger: return D::daInteger;
    case TTypeKind::tkChar: return D::daChar;
    case TTypeKind::tkEnumeration:
      // A Boolean is an enumeration in the property table and is recognised only by its type name;
      // an enumeration without type information counts as daEnum.
      return prop.EnumType && prop.EnumType->Name() == "Boolean" ? D::daBoolean : D::daEnum;
    // The property table does not tell single, double and extended apart.
    case TTypeKind::tkFloat: return D::daDouble;
    case TTypeKind::tkString:
    case TTypeKind::tkLString:
    case TTypeKind::tkWString: return D::daString;
    case TTypeKind::tkClass: return D::daClass;
    case TTypeKind::tkVariant: return D::daVariant;
    default: return D::daUnknown;
  }
}

void TraRTTI::ListMembers(const TClassInfo& cls, TraPropList& list) const {
  AppendSorted(cls, list, [](const TPropInfo& p) { return IsListedKind(p.Kind); });
}

void TraRTTI::ListEvents(const TClassInfo& cls, TraPropList& list) const {
  AppendSorted(cls, list, [](const TPropInfo& p) { return p.Kind == TTypeKind::tkMethod; });
}

const TClassInfo& TraRTTI::ReferencedClass() const { return TObject::ClassInfo(); }

bool TraRTTI::DescribeMember(const TClassInfo& cls, std::string_view name, TraMemberInfo& info) const {
  const TPropInfo* prop = cls.FindProperty(name);
  if (!prop) return false;
  // InitMemberInfo clears the whole record, so it has to run before the type details are filled
  // in. The name is stored as declared, not as the caller spelled it.
  InitMemberInfo(prop->Name, DataTypeOf(*prop), !prop->IsWritable(), info);
  if (info.DataType == D::daClass) info.ClassType = prop->PropClass();
  if ((info.DataType == D::daEnum || info.DataType == D::daBoolean) && prop->EnumType)
    info.EnumTypeName = prop->EnumType->Name();
  info.IsPublished = true;
  return true;
}

// False means that the name is not handled. The derived adapters end their chain of lookups here,
// since the base knows no methods.
bool TraRTTI::InvokeMethod(TObject*, std::string_view, bool, TraParamList&) const { return false; }

std::unique_ptr<TraParamList> TraRTTI::CreateParamList(std::string_view) const { return nullptr; }

bool TraRTTI::ReadMember(TObject* object, std::string_view name, TraValueBuffer& value) const {
  const TPropInfo* prop = PublishedProp(object, name);
  if (!prop) return false;
  // Only the field of the buffer that matches the data type is set, so the caller has to know the
  // type, for instance from DescribeMember. Types without a case give false and leave the buffer
  // as it was.
  switch (DataTypeOf(*prop)) {
    case D::daInteger: value.Integer = static_cast<int32_t>(prop->GetOrd(object)); return true;
    case D::daChar: value.Char = static_cast<char>(prop->GetOrd(object)); return true;
    case D::daEnum: value.Enum = static_cast<int32_t>(prop->GetOrd(object)); return true;
    case D::daBoolean: value.Boolean = prop->GetOrd(object) != 0; return true;
    case D::daDouble: value.Double = static_cast<double>(prop->GetFloat(object)); return true;
    case D::daString: value.String = prop->GetStr(object); return true;
    case D::daClass: value.Object = prop->GetObj(object); return true;
    default: return false;
  }
}

bool TraRTTI::WriteMember(TObject* object, std::string_view name, const TraValueBuffer& value) const {
  const TPropInfo* prop = PublishedProp(object, name);
  if (!prop || !prop->IsWritable()) return false;
  switch (DataTypeOf(*prop)) {
    case D::daInteger: prop->SetOrd(object, value.Integer); return true;
    // Going through unsigned char keeps the ordinal in 0 to 255. Where char is signed, the byte
    // 0xE9 would otherwise be passed as -23 instead of 233.
    case D::daChar: prop->SetOrd(object, static_cast<unsigned char>(value.Char)); return true;
    case D::daEnum: prop->SetOrd(object, value.Enum); return true;
    case D::daBoolean: prop->SetOrd(object, value.Boolean ? 1 : 0); return true;
    case D::daDouble: prop->SetFloat(object, value.Double); return true;
    case D::daString: prop->SetStr(object, value.String); return true;
    case D::daClass: prop->SetObj(object, value.Object); return true;
    default: return false;
  }
}

// Describes the member first to learn its type, then reads it and formats the value. A missing
// object, an unknown name and an unreadable type all give an empty text, which looks the same as
// an empty string value.
std::string TraRTTI::ReadMemberAsText(TObject* object, std::string_view name) const {
  TraMemberInfo info;
  if (!object || !DescribeMember(object->ClassType(), name, info)) return "";
  TraValueBuffer value;
  if (!ReadMember(object, name, value)) return "";
  // An enumeration is shown by the name of its value, which needs the type information of the
  // published property; without it the text is empty.
  if (info.DataType == D::daEnum) {
    const TPropInfo* prop = PublishedProp(object, name);
    return prop && prop->EnumType ? prop->EnumType->NameOf(value.Enum) : "";
  }
  return raValueToText(info.DataType, value);
}

bool TraRTTI::WriteMemberFromText(const TraRTTI& adapter, TObject* object, std::string_view name,
                                  const std::string& text) {
  TraMemberInfo info;
  if (!object || !adapter.DescribeMember(object->ClassType(), name, info)) return false;
  // The block covers both the conversion and the property's setter, so a standard exception from
  // either is reported as false and does not reach the caller.
  try {
    TraValueBuffer value;
    if (info.DataType == D::daEnum) {
      const TPropInfo* prop = PublishedProp(object, name);
      // ValueOf gives a negative number for a name it does not know, and -1 stands for missing
      // type information, so one test rejects both before anything is written.
      int ordinal = prop && prop->EnumType ? prop->EnumType->ValueOf(text) : -1;
      if (ordinal < 0) return false;
      value.Enum = ordinal;
    } else if (!raTextToValue(info.DataType, text, value)) {
      return false;
    }
    return adapter.WriteMember(object, name, value);
  } catch (const std::exception&) {
    return false;
  }
}

// A member exists if the adapter can describe it, so methods such as Free and unpublished members
// such as Owner count as well as published properties.
bool TraRTTI::HasMember(const TraRTTI& adapter, const TObject* object, std::string_view name) {
  TraMemberInfo info;
  return object && adapter.DescribeMember(object->ClassType(), name, info);
}

// Resets every field set below, so that a record can be used again without keeping the parameters
// or class of the last member. Names are cut to 255 characters, and an EventID of -1 marks a
// member that is not an event.
void TraRTTI::InitMemberInfo(std::string_view name, TraDataType dataType, bool readOnly, TraMemberInfo& info) {
  info.Name = name.substr(0, 255);
  info.DataType = dataType;
  info.ReadOnly = readOnly;
  info.ClassType = nullptr;
  info.EnumTypeName.clear();
  info.IsPublished = false;
  info.IsConstructor = false;
  info.IsIndexed = false;
  info.Params.reset();
  info.EventID = -1;
}

void TraRTTI::DescribeMethod(std::string_view name, bool withParams, TraMemberInfo& info) const {
  InitMemberInfo(name, D::daMethod, true, info);
  if (!withParams) return;
  // The list comes from the adapter's own CreateParamList and may be null for a method without
  // parameters.
  info.Params = CreateParamList(name);
  if (info.Params && info.Params->Count() > 0) {
    // A function carries its return value as a last parameter named Result. If that is an object,
    // its class becomes the class of the member, so the type of a call can be read from the
    // description.
    const TraParamInfo& last = info.Params->Params(info.Params->Count() - 1);
    if (ppEqualText(last.Name, "Result") && last.DataType == D::daClass) info.ClassType = last.ClassType;
  }
}

void TraRTTI::DescribeIndexedProperty(std::string_view name, TraMemberInfo& info) const {
  DescribeMethod(name, true, info);
  // Set after DescribeMethod, which clears the flag. The index arguments are described like method
  // parameters.
  info.IsIndexed = true;
}

// Appends two entries to the constructor's own parameters: Class, which carries the class to
// create, and Result, which receives the object. For TObject this gives Class 0 and Result 1; for
// TComponent it gives Owner 0, Class 1 and Result 2. The InvokeMethod overrides use these numbers,
// so the order must not change.
void TraRTTI::DescribeConstructor(std::string_view name, const TClassInfo& cls, TraMemberInfo& info) const {
  DescribeMethod(name, true, info);
  info.ClassType = &cls;
  if (!info.Params) info.Params = std::make_unique<TraParamList>();
  info.Params->AddParam("Class", D::daClass, &cls);
  info.Params->AddParam("Result", D::daClass);
  info.IsConstructor = true;
}

void TraRTTI::DescribeClassMember(std::string_view name, const TClassInfo& cls, bool readOnly, TraMemberInfo& info) {
  InitMemberInfo(name, D::daClass, readOnly, info);
  info.ClassType = &cls;
}

void TraRTTI::DescribeEnumMember(std::string_view name, std::string_view enumTypeName, bool readOnly,
                                 TraMemberInfo& info) {
  InitMemberInfo(name, D::daEnum, readOnly, info);
  info.EnumTypeName = enumTypeName.substr(0, 255);
}

void TraRTTI::DescribeEvent(std::string_view name, int eventID, bool withParams, TraMemberInfo& info) const {
  DescribeMethod(name, withParams, info);
  // Must follow DescribeMethod, which resets the number to -1.
  info.EventID = eventID;
}

// --- TraTObjectRTTI ---------------------------------------------------------

const TraTObjectRTTI& TraTObjectRTTI::Instance() {
  static const TraTObjectRTTI instance;
  return instance;
}

void TraTObjectRTTI::ListMembers(const TClassInfo& cls, TraPropList& list) const {
  TraRTTI::ListMembers(cls, list);
  list.AddMethodName("ClassName");
  list.AddMethodName("Create");
  list.AddMethodName("Free");
}

const TClassInfo& TraTObjectRTTI::ReferencedClass() const { return TObject::ClassInfo(); }

// Names are compared without regard to case but stored in the spelling given here. Own names are
// tested before the published properties, so they win over a property of the same name.
bool TraTObjectRTTI::DescribeMember(const TClassInfo& cls, std::string_view name, TraMemberInfo& info) const {
  if (ppEqualText(name, "ClassName")) {
    DescribeMethod("ClassName", true, info);
  } else if (ppEqualText(name, "Create")) {
    DescribeConstructor("Create", cls, info);
  } else if (ppEqualText(name, "Free")) {
    DescribeMethod("Free", false, info);
  } else {
    return TraRTTI::DescribeMember(cls, name, info);
  }
  return true;
}

std::unique_ptr<TraParamList> TraTObjectRTTI::CreateParamList(std::string_view name) const {
  if (ppEqualText(name, "ClassName")) {
    auto list = std::make_unique<TraParamList>();
    list->AddParam("Result", D::daString);
    return list;
  }
  // The empty list stands for a constructor without arguments of its own; DescribeConstructor adds
  // its two entries to it.
  if (ppEqualText(name, "Create")) return std::make_unique<TraParamList>();
  return TraRTTI::CreateParamList(name);
}

bool TraTObjectRTTI::InvokeMethod(TObject* object, std::string_view name, bool isGet, TraParamList& params) const {
  if (ppEqualText(name, "Create")) {
    // Expects the list built by DescribeConstructor. The class comes from the Class entry, not
    // from object, which is not used here; without a class the result is null.
    const TClassInfo* cls = params.Params(0).ClassType;
    TObject* created = cls ? cls->Create(nullptr) : nullptr;
    params.Set<TObject*>(1, created);
  } else if (ppEqualText(name, "Free")) {
    // Deleting null does nothing. After a real delete the caller's pointer is no longer valid and
    // must not be used again.
    delete object;
  } else if (ppEqualText(name, "ClassName")) {
    params.Set<std::string>(0, object->ClassName());
  } else {
    return TraRTTI::InvokeMethod(object, name, isGet, params);
  }
  return true;
}

// --- TraTPersistentRTTI -----------------------------------------------------

const TraTPersistentRTTI& TraTPersistentRTTI::Instance() {
  static const TraTPersistentRTTI instance;
  return instance;
}

void TraTPersistentRTTI::ListMembers(const TClassInfo& cls, TraPropList& list) const {
  TraTObjectRTTI::ListMembers(cls, list);
  list.AddMethodName("Assign");
}

const TClassInfo& TraTPersistentRTTI::ReferencedClass() const { return TPersistent::ClassInfo(); }

bool TraTPersistentRTTI::DescribeMember(const TClassInfo& cls, std::string_view name, TraMemberInfo& info) const {
  if (!ppEqualText(name, "Assign")) return TraTObjectRTTI::DescribeMember(cls, name, info);
  DescribeMethod("Assign", true, info);
  return true;
}

std::unique_ptr<TraParamList> TraTPersistentRTTI::CreateParamList(std::string_view name) const {
  if (!ppEqualText(name, "Assign")) return TraTObjectRTTI::CreateParamList(name);
  auto list = std::make_unique<TraParamList>();
  list->AddParam("Source", D::daClass, &TPersistent::ClassInfo());
  return list;
}

bool TraTPersistentRTTI::InvokeMethod(TObject* object, std::string_view name, bool isGet, TraParamList& params) const {
  if (!ppEqualText(name, "Assign")) return TraTObjectRTTI::InvokeMethod(object, name, isGet, params);
  // The object must be a TPersistent, as the cast does not check it. The source is checked: an
  // object of another kind reaches Assign as null.
  static_cast<TPersistent*>(object)->Assign(dynamic_cast<TPersistent*>(params.Get<TObject*>(0)));
  return true;
}

// --- TraTComponentRTTI ------------------------------------------------------

const TraTComponentRTTI& TraTComponentRTTI::Instance() {
  static const TraTComponentRTTI instance;
  return instance;
}

void TraTComponentRTTI::ListMembers(const TClassInfo& cls, TraPropList& list) const {
  TraTPersistentRTTI::ListMembers(cls, list);
  list.AddPropertyName("Owner");
}

const TClassInfo& TraTComponentRTTI::ReferencedClass() const { return TComponent::ClassInfo(); }

bool TraTComponentRTTI::DescribeMember(const TClassInfo& cls, std::string_view name, TraMemberInfo& info) const {
  // Create is described again at this level so that the record comes with the Owner parameter from
  // this adapter's CreateParamList.
  if (ppEqualText(name, "Create")) {
    DescribeConstructor("Create", cls, info);
  } else if (ppEqualText(name, "Owner")) {
    DescribeClassMember("Owner", TComponent::ClassInfo(), false, info);
  } else {
    return TraTPersistentRTTI::DescribeMember(cls, name, info);
  }
  return true;
}

std::unique_ptr<TraParamList> TraTComponentRTTI::CreateParamList(std::string_view name) const {
  if (!ppEqualText(name, "Create")) return TraTPersistentRTTI::CreateParamList(name);
  auto list = std::make_unique<TraParamList>();
  list->AddParam("Owner", D::daClass, &TComponent::ClassInfo());
  return list;
}

bool TraTComponentRTTI::InvokeMethod(TObject* object, std::string_view name, bool isGet, TraParamList& params) const {
  if (!ppEqualText(name, "Create")) return TraTPersistentRTTI::InvokeMethod(object, name, isGet, params);
  // A null owner or one that is not a component becomes null, and the new component is then
  // created without an owner.
  auto* owner = dynamic_cast<TComponent*>(params.Get<TObject*>(0));
  const TClassInfo* cls = params.Params(1).ClassType;
  params.Set<TObject*>(2, cls ? cls->Create(owner) : nullptr);
  return true;
}

bool TraTComponentRTTI::ReadMember(TObject* object, std::string_view name, TraValueBuffer& value) const {
  // The cast is unchecked. It holds for calls through the registry, which gives this adapter only
  // to TComponent and its descendants.
  auto* component = static_cast<TComponent*>(object);
  // Owner and Tag are read straight from the component, without the property table.
  if (ppEqualText(name, "Owner")) {
    value.Object = component->Owner();
  } else if (ppEqualText(name, "Tag")) {
    value.Integer = component->Tag();
  } else {
    return TraTPersistentRTTI::ReadMember(object, name, value);
  }
  return true;
}

bool TraTComponentRTTI::WriteMember(TObject* object, std::string_view name, const TraValueBuffer& value) const {
  if (!ppEqualText(name, "Tag")) return TraTPersistentRTTI::WriteMember(object, name, value);
  static_cast<TComponent*>(object)->SetTag(value.Integer);
  return true;
}

// --- Registry ---------------------------------------------------------------

namespace {

// Entries are keyed by the name of the class served, not by the adapter's own name. The pointers
// are not owned, so an adapter must outlive its registration.
struct TRegistry {
  std::recursive_mutex Lock;
  std::vector<std::pair<std::string, const TraRTTI*>> Entries;  // in registration order

  // A linear search that ignores case and returns -1 if nothing matches. The index stays valid
  // only while the lock is held, since Unregister shifts later entries.
  int IndexOf(std::string_view key) const {
    for (size_t i = 0; i < Entries.size(); ++i)
      if (ppEqualText(Entries[i].first, key)) return static_cast<int>(i);
    return -1;
  }
  void Add(const TraRTTI& adapter) {
    const std::string& key = adapter.ReferencedClass().ClassName();
    // The first adapter for a class stays; a second one is ignored without notice. To replace an
    // adapter, unregister the old one first.
    if (IndexOf(key) >= 0) return;
    RegisterClass(adapter.ClassType());
    Entries.emplace_back(key, &adapter);
  }
};

// Made on first use with the two base adapters in it.
TRegistry& Registry() {
  // The language lets one thread run this initialiser while others wait, so Add needs no lock
  // here. The lambda must use r directly, as calling Registry again inside it would re-enter the
  // initialisation.
  static TRegistry* registry = [] {
    static TRegistry r;
    r.Add(TraTObjectRTTI::Instance());
    r.Add(TraTComponentRTTI::Instance());
    return &r;
  }();
  return *registry;
}

}  // namespace

void TraRTTIClassRegistry::Register(const TraRTTI& adapter) {
  TRegistry& r = Registry();
  std::lock_guard guard(r.Lock);
  r.Add(adapter);
}

void TraRTTIClassRegistry::Unregister(const TraRTTI& adapter) {
  TRegistry& r = Registry();
  std::lock_guard guard(r.Lock);
  // The entry is found by the class served, so any adapter for the same class removes it. That is
  // why the class to unregister is taken from the stored entry, and before the entry is erased.
  int i = r.IndexOf(adapter.ReferencedClass().ClassName());
  if (i < 0) return;
  UnRegisterClass(r.Entries[i].second->ClassType());
  r.Entries.erase(r.Entries.begin() + i);
}

const TClassInfo* TraRTTIClassRegistry::FindClassByName(std::string_view name) {
  // The general class list is asked first. The registry then covers classes that are known only
  // because an adapter serves them.
  if (const TClassInfo* cls = GetClass(name)) return cls;
  TRegistry& r = Registry();
  std::lock_guard guard(r.Lock);
  int i = r.IndexOf(name);
  return i < 0 ? nullptr : &r.Entries[i].second->ReferencedClass();
}

const TraRTTI* TraRTTIClassRegistry::FindAdapter(const TClassInfo& cls) {
  TRegistry& r = Registry();
  std::lock_guard guard(r.Lock);
  // An adapter for exactly this class wins over those of its ancestors.
  int own = r.IndexOf(cls.ClassName());
  if (own >= 0) return r.Entries[own].second;
  const TraRTTI* best = nullptr;
  for (const auto& [key, adapter] : r.Entries) {
    if (!cls.InheritsFrom(adapter->ReferencedClass())) continue;
    // Among the adapters of ancestor classes the most derived adapter class is taken. For a
    // TComponent descendant without its own entry, TraTObjectRTTI matches first and
    // TraTComponentRTTI then replaces it. If two candidates are unrelated, the one registered
    // earlier stays.
    if (!best || adapter->ClassType().InheritsFrom(best->ClassType())) best = adapter;
  }
  return best;
}

void raRegisterAdapterClass(const TraRTTI& adapter) { TraRTTIClassRegistry::Register(adapter); }

void raUnregisterAdapterClass(const TraRTTI& adapter) { TraRTTIClassRegistry::Unregister(adapter); }

namespace {

// A null object has no adapter, which makes the three functions below return false for it.
const TraRTTI* AdapterOf(const TObject* object) {
  return object ? TraRTTIClassRegistry::FindAdapter(object->ClassType()) : nullptr;
}

}  // namespace

bool raHasMember(const TObject* object, std::string_view name) {
  const TraRTTI* adapter = AdapterOf(object);
  return adapter && TraRTTI::HasMember(*adapter, object, name);
}

bool raReadMember(TObject* object, std::string_view name, TraValueBuffer& value) {
  const TraRTTI* adapter = AdapterOf(object);
  return adapter && adapter->ReadMember(object, name, value);
}

bool raWriteMember(TObject* object, std::string_view name, const TraValueBuffer& value) {
  const TraRTTI* adapter = AdapterOf(object);
  return adapter && adapter->WriteMember(object, name, value);
}
