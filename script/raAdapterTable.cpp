/*
 * Answers name lookups over a table of member descriptors, turns a descriptor into a description
 * or parameter list, and builds the plain rows. TraTableRTTI calls Find first, then uses the row
 * found; a missing row, or one without the needed accessor, sends the request to the parent
 * adapter. The setters change the table without a lock, so finish them before it is shared.
 */
#include "script/raAdapterTable.h"

#include <atomic>
#include <map>

#include "report/model/ppUtils.h"

TraAdapterTable::TraAdapterTable(std::vector<TraAdapterMember> members, std::vector<std::string> listed)
    : FMembers(std::move(members)), FListed(std::move(listed)) {}

TraAdapterTable& TraAdapterTable::DefaultMember(std::string name) {
  FDefault = std::move(name);
  return *this;
}

TraAdapterTable& TraAdapterTable::ListFirst() {
  FListFirst = true;
  return *this;
}

TraAdapterTable& TraAdapterTable::RemoveEvent(std::string name) {
  FRemovedEvents.push_back(std::move(name));
  return *this;
}

const TraAdapterMember* TraAdapterTable::Find(std::string_view name) const {
  if (name.empty()) {
    // The caller's own name stays empty, so the parent adapter can still apply its default member.
    if (FDefault.empty()) return nullptr;
    name = FDefault;
  }
  for (const TraAdapterMember& m : FMembers)
    if (ppEqualText(m.Name, name)) return &m;
  return nullptr;
}

void TraAdapterTable::AppendListed(TraPropList& list) const {
  for (const std::string& name : FListed) list.AddPropertyName(name);
}

void TraAdapterTable::RemoveEvents(TraPropList& list) const {
  for (const std::string& name : FRemovedEvents) list.RemoveName(name);
}

void TraAdapterTable::Describe(const TraAdapterMember& member, TraMemberInfo& info) {
  switch (member.Kind) {
    case TraMemberKind::mkProperty:
      // A daClass row without a class falls through to the plain description.
      if (member.DataType == TraDataType::daClass && member.ClassType)
        TraRTTI::DescribeClassMember(member.Name, *member.ClassType, member.ReadOnly, info);
      else if (member.DataType == TraDataType::daEnum)
        TraRTTI::DescribeEnumMember(member.Name, member.EnumTypeName, member.ReadOnly, info);
      else
        TraRTTI::InitMemberInfo(member.Name, member.DataType, member.ReadOnly, info);
      return;
    case TraMemberKind::mkMethod:
    case TraMemberKind::mkIndexed:
    case TraMemberKind::mkEvent: break;
  }
  TraRTTI::InitMemberInfo(member.Name, TraDataType::daMethod, true, info);
  info.Params = CreateParamList(member);
  info.IsIndexed = member.Kind == TraMemberKind::mkIndexed;
  if (member.Kind == TraMemberKind::mkEvent) info.EventID = ppEventNo(member.EventID);
  // Relies on "Result" being the last parameter, as the builders place it.
  if (!member.Params.empty() && ppEqualText(member.Params.back().Name, "Result") &&
      member.Params.back().DataType == TraDataType::daClass)
    info.ClassType = member.Params.back().ClassType;
}

std::unique_ptr<TraParamList> TraAdapterTable::CreateParamList(const TraAdapterMember& member) {
  // Must precede the empty check: raEvent leaves Params empty, so events would otherwise get no
  // list.
  if (member.Kind == TraMemberKind::mkEvent) return ppCreateEventParamList(member.EventID);
  if (member.Params.empty()) return nullptr;
  auto list = std::make_unique<TraParamList>();
  // Order matters: accessors fetch arguments by position and store the result in the last entry.
  for (const TraParamSpec& p : member.Params)
    list->AddParam(p.Name, p.DataType, p.ClassType, p.EnumTypeName, p.IsConst, p.IsVar);
  return list;
}

TraAdapterMember raDescribed(std::string name, TraDataType dataType, bool readOnly) {
  TraAdapterMember m;
  m.Name = std::move(name);
  m.DataType = dataType;
  m.ReadOnly = readOnly;
  return m;
}

TraAdapterMember raDescribedClass(std::string name, const TClassInfo& cls, bool readOnly) {
  // Only the address is kept, so the class info must outlive the row.
  TraAdapterMember m = raDescribed(std::move(name), TraDataType::daClass, readOnly);
  m.ClassType = &cls;
  return m;
}

TraAdapterMember raLinesMember(std::string name, std::function<std::vector<std::string>(TObject*)> lines) {
  static std::atomic<int> members{0};
  TraAdapterMember m = raDescribedClass(std::move(name), TStrings::ClassInfo(), true);
  m.Read = [lines = std::move(lines), id = members++](TObject* o, TraValueBuffer& b) {
    // One map per thread serves all rows built here, hence the id: rows 0 and 1 fill separate
    // lists. Reading row 0 for a second object refills the list handed out for the first.
    thread_local std::map<int, TStringList> copies;
    TStringList& list = copies[id];
    list.Clear();
    for (const std::string& line : lines(o)) list.Add(line);
    // The map keeps ownership; its nodes don't move when other rows add lists, so the pointer
    // stays valid while the thread runs.
    b.Object = &list;
  };
  return m;
}

TraAdapterMember raDescribedEnum(std::string name, std::string enumTypeName, bool readOnly) {
  TraAdapterMember m = raDescribed(std::move(name), TraDataType::daEnum, readOnly);
  m.EnumTypeName = std::move(enumTypeName);
  return m;
}

TraAdapterMember raEvent(std::string name, TppEventID id) {
  TraAdapterMember m;
  m.Name = std::move(name);
  m.Kind = TraMemberKind::mkEvent;
  m.ReadOnly = true;
  m.EventID = id;
  return m;
}
