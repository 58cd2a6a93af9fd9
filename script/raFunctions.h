#pragma once
#include <string>
#include <string_view>

#include "script/raLanguageLibrary.h"
#include "script/raObjectValues.h"

// One built-in procedure or function: its declaration in the script language
// (compiled like a program header to give the call its parameters and
// result) and its native body. The built-ins are a table of these.
struct TraBuiltIn {
  const char* Name;
  const char* Category;  // "String", "Conversion", "Format", "DateTime", "Math", "Utility"
  const char* Declaration;
  void (*Body)(TraParamList& params);
  bool IsFunction = true;
  bool HasParameters = true;
};

// A call of a built-in: runs its body on a parameter list whose entries point
// at the call's own parameter variables and result.
class TraSystemFunction : public TraProgramCallValue {
  DECLARE_CLASSINFO()
public:
  // Compiles the declaration; ECodeError "Cannot compile signature for ..."
  // when it does not compile.
  explicit TraSystemFunction(const TraBuiltIn& builtIn);
  ~TraSystemFunction() override;
  const TraBuiltIn& BuiltIn() const { return FBuiltIn; }

protected:
  void Invoke() override;

private:
  const TraBuiltIn& FBuiltIn;
  TraParamList FParamList;
};

// The process-wide table of built-ins, by name (case-insensitive).
class TraFunctionRegistry {
public:
  static const TraBuiltIn* Find(std::string_view name);
  // A new call of a built-in function (operands), or nullptr.
  static TraSystemFunction* CreateFunction(std::string_view name);
  // A new call of a built-in function or procedure (statements), or nullptr.
  static TraSystemFunction* CreateCall(std::string_view name);
};

// A new value of a system constant (colours, device types, Null, nil), or nullptr.
TraValue* raFindSystemConstant(std::string_view name);

// Where ShowMessage's texts go: the application's message box, which writes
// to stderr when there is no display.
void raShowMessage(const std::string& text);

// The runtime's language library: built-ins, system constants, object and
// class values. Installed by raInstallRuntimeLibrary.
class TraRuntimeLibrary : public TraLanguageLibrary {
public:
  bool IsSystemConstant(std::string_view name) const override;
  TraValue* CreateSystemConstant(std::string_view name) const override;
  TraValue* CreateFunctionCall(std::string_view name, bool procedures) const override;
  TraValue* CreateObjectValue(TObject* object, std::string_view name) const override;
  TraValue* CreateClassReference(const TClassInfo& cls) const override;
  TraValue* CreateTypecast(const TraToken& typeName) const override;
  TraValue* CreateClassValue(const TClassInfo* cls) const override;
  TraValue* CreateObjectReference(TraVariableValue& variable) const override;
};
void raInstallRuntimeLibrary();
