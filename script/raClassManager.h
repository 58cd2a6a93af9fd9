#pragma once
#include <string_view>

#include "script/ppRTTI.h"
#include "script/raObjectValues.h"

// What compiled scripts may reach beyond their report. Templates come from
// anywhere, so members that read or write files, send mail, run programs or
// load templates are not written or called (reading them is harmless) unless
// the program allows them; faxbill does not.
struct TraScriptAccess {
  bool AllowFileAndMailMembers = false;
};
TraScriptAccess raGetScriptAccess();
void raSetScriptAccess(const TraScriptAccess& access);

// The script runtime's one door to the reflection bridge: member
// descriptions, member values, reads, writes and method calls. Stateless.
class TraClassManager {
public:
  static bool IsEventName(const TClassInfo& cls, std::string_view name);
  static void GetEventNames(const TClassInfo& cls, TraPropList& list);
  // The published description first, then the adapter's.
  static bool FindMember(const TClassInfo* cls, std::string_view name, TraMemberInfo& info);
  // A typed value for a data member, a call value for a method; nullptr when
  // the class has no such member.
  static TraValue* CreateMemberValue(const TClassInfo* cls, std::string_view name);
  static bool ReadMemberValue(TObject* object, std::string_view name, TraValue& value);
  // Converts by the value's kind and the member's type; a value the member's
  // type does not take (an object must fit its class) raises ECodeError
  // naming the class and the member.
  static bool WriteMemberValue(TObject* object, std::string_view name, TraValue& value);
  // A constructor creates only classes of the registry; Free frees only an
  // object that a script created and that has no owner.
  static bool InvokeMemberMethod(TraMemberInfo& info, TObject* object, bool isGet, TraProgramCallValue& call);

  // Whether the script may use the member at all (see TraScriptAccess).
  static bool IsAllowed(std::string_view name);
};

// The data type that decides a script value's conversions.
TraDataType raValueKind(const TraValue& value);
// A new value of the member's or parameter's type with its default, or
// nullptr for daUnknown and daMethod.
TraValue* raCreateValueFor(TraDataType dataType, const TClassInfo* cls, std::string_view enumTypeName);

// Calls of members that are methods.
class TraMethodCall : public TraProgramCallValue {
  DECLARE_CLASSINFO()
public:
  TraMethodCall();

protected:
  void Invoke() override;
};

class TraMethodFunctionCall : public TraMethodCall {
  DECLARE_CLASSINFO()
public:
  TraMethodFunctionCall();
};

// An indexed property: its index in brackets.
class TraAccessSpecifier : public TraMethodCall {
  DECLARE_CLASSINFO()
public:
  TraAccessSpecifier();
  bool AssignValue(TraValue* value) override;
};

// A constructor called through a class name: creates an object of the class.
class TraConstructor : public TraMethodCall {
  DECLARE_CLASSINFO()
public:
  explicit TraConstructor(const TClassInfo* cls = nullptr);
  const TClassInfo* CreatedClass() const { return FClass; }

protected:
  void Invoke() override;

private:
  const TClassInfo* FClass;
};
