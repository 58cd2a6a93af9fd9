#include "script/raCommunicatorRTTI.h"

#include "report/model/ppRelative.h"
#include "report/model/ppUtils.h"

IMPLEMENT_CLASSINFO(TraTppCommunicatorRTTI,
                    (TClassInfo::Define<TraTppCommunicatorRTTI, TraTComponentRTTI>("TraTppCommunicatorRTTI")))
IMPLEMENT_CLASSINFO(TraTppRelativeRTTI,
                    (TClassInfo::Define<TraTppRelativeRTTI, TraTppCommunicatorRTTI>("TraTppRelativeRTTI")))

namespace {

using D = TraDataType;

// The relative's own members, in the order they are matched.
enum class TRelativeMember { AllChildCount, ChildCount, ChildType, FreeingChildren, Index, OrderedChildren, Parent, Position, None };

struct TRelativeMemberInfo {
  const char* Name;
  D DataType;
  bool ReadOnly;
};
constexpr TRelativeMemberInfo kRelativeMembers[] = {
    {"AllChildCount", D::daInteger, true}, {"ChildCount", D::daInteger, true},  {"ChildType", D::daInteger, false},
    {"FreeingChildren", D::daBoolean, true}, {"Index", D::daInteger, true},     {"OrderedChildren", D::daBoolean, true},
    {"Parent", D::daClass, false},           {"Position", D::daInteger, false},
};

TRelativeMember FindRelativeMember(std::string_view name) {
  for (size_t i = 0; i < std::size(kRelativeMembers); ++i)
    if (ppEqualText(kRelativeMembers[i].Name, name)) return static_cast<TRelativeMember>(i);
  return TRelativeMember::None;
}

}  // namespace

const TraTppCommunicatorRTTI& TraTppCommunicatorRTTI::Instance() {
  static const TraTppCommunicatorRTTI instance;
  return instance;
}

const TClassInfo& TraTppCommunicatorRTTI::ReferencedClass() const { return TppCommunicator::ClassInfo(); }

bool TraTppCommunicatorRTTI::DescribeMember(const TClassInfo& cls, std::string_view name, TraMemberInfo& info) const {
  if (!ppEqualText(name, "UserName")) return TraTComponentRTTI::DescribeMember(cls, name, info);
  InitMemberInfo("UserName", D::daString, false, info);
  return true;
}

bool TraTppCommunicatorRTTI::ReadMember(TObject* object, std::string_view name, TraValueBuffer& value) const {
  if (!ppEqualText(name, "UserName")) return TraTComponentRTTI::ReadMember(object, name, value);
  value.String = static_cast<TppCommunicator*>(object)->GetUserName();
  return true;
}

bool TraTppCommunicatorRTTI::WriteMember(TObject* object, std::string_view name, const TraValueBuffer& value) const {
  if (!ppEqualText(name, "UserName")) return TraTComponentRTTI::WriteMember(object, name, value);
  static_cast<TppCommunicator*>(object)->SetUserName(value.String);
  return true;
}

const TraTppRelativeRTTI& TraTppRelativeRTTI::Instance() {
  static const TraTppRelativeRTTI instance;
  return instance;
}

const TClassInfo& TraTppRelativeRTTI::ReferencedClass() const { return TppRelative::ClassInfo(); }

bool TraTppRelativeRTTI::DescribeMember(const TClassInfo& cls, std::string_view name, TraMemberInfo& info) const {
  TRelativeMember m = FindRelativeMember(name);
  if (m == TRelativeMember::None) return TraTppCommunicatorRTTI::DescribeMember(cls, name, info);
  const TRelativeMemberInfo& d = kRelativeMembers[static_cast<size_t>(m)];
  if (d.DataType == D::daClass)
    DescribeClassMember(d.Name, TppRelative::ClassInfo(), d.ReadOnly, info);
  else
    InitMemberInfo(d.Name, d.DataType, d.ReadOnly, info);
  return true;
}

bool TraTppRelativeRTTI::ReadMember(TObject* object, std::string_view name, TraValueBuffer& value) const {
  auto* relative = static_cast<TppRelative*>(object);
  switch (FindRelativeMember(name)) {
    case TRelativeMember::AllChildCount: value.Integer = relative->ChildCount(); break;
    case TRelativeMember::ChildCount: value.Integer = static_cast<int32_t>(relative->ChildList().size()); break;
    case TRelativeMember::ChildType: value.Integer = relative->ChildType(); break;
    case TRelativeMember::FreeingChildren: value.Boolean = relative->FreeingChildren(); break;
    case TRelativeMember::Index:
    case TRelativeMember::Position: value.Integer = relative->Position(); break;
    case TRelativeMember::OrderedChildren: value.Boolean = relative->OrderedChildren(); break;
    case TRelativeMember::Parent: value.Object = relative->Parent(); break;
    case TRelativeMember::None: return TraTppCommunicatorRTTI::ReadMember(object, name, value);
  }
  return true;
}

bool TraTppRelativeRTTI::WriteMember(TObject* object, std::string_view name, const TraValueBuffer& value) const {
  auto* relative = static_cast<TppRelative*>(object);
  switch (FindRelativeMember(name)) {
    case TRelativeMember::ChildType: relative->SetChildType(value.Integer); return true;
    case TRelativeMember::Parent: {
      auto* parent = dynamic_cast<TppRelative*>(value.Object);
      if (value.Object && !parent) return false;
      relative->SetParent(parent);
      return true;
    }
    case TRelativeMember::Position: relative->SetPosition(value.Integer); return true;
    default: return TraTppCommunicatorRTTI::WriteMember(object, name, value);
  }
}
