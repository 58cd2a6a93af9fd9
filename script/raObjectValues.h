#pragma once
#include <string>
#include <vector>

#include "script/raCompilable.h"

class TraProgram;
class TraPropertyValue;

// ChildType numbers of the object values' children.
namespace rack {
inline constexpr int32_t MemberChain = 8;
inline constexpr int32_t TypecastArgument = 9;
inline constexpr int32_t Argument = 23;
}  // namespace rack

// Base of every value that refers to an object. With ObjectName set the
// object is looked up by that name whenever it is needed; "nil" is none.
class TraObjectResolver : public TraValue {
  DECLARE_CLASSINFO()
public:
  std::string ObjectName;
  virtual TObject* GetObject();
  virtual void SetObject(TObject*) {}
  bool IsPlainValue() const override { return false; }

protected:
  // The object that ObjectName names now, or nullptr.
  TObject* ObjectByName();
};

// The object of a value: an object or class value's object, a variable's
// value's object. Integers are never taken as references, so no number
// written in a template can reach memory as an object.
TObject* raObjectOf(TraValue* value);

// One object reference: nil, the result of `as`, a class value's result.
class TraObjectValue : public TraObjectResolver {
  DECLARE_CLASSINFO()
public:
  TObject* GetObject() override;
  void SetObject(TObject* object) override { FObject = object; }
  std::string GetAsText() const override;
  TraDataType GetDataType() const override { return TraDataType::daObject; }
  void* GetValuePtr() override { return &FObject; }
  bool AssignValue(TraValue* value) override;
  TraValue* Compare(TraValue* right, TraTokenType op) override;
  void PrepareRun() override { FObject = nullptr; }

private:
  TObject* FObject = nullptr;
};

// An object of a known class: a report object found by name, a variable,
// parameter or member of a class type, a class name, a typecast; each may be
// followed by member accesses (the member chain).
class TraClassValue : public TraObjectResolver {
  DECLARE_CLASSINFO()
public:
  explicit TraClassValue(const TClassInfo* cls = nullptr);
  ~TraClassValue() override;

  const TClassInfo* GetClass() const { return FClass; }
  TraDataType SimpleTypeCast = TraDataType::daUnknown;
  TraValue* Chain() const { return FChain; }
  // The value whose object this one stands for (a typecast's argument, a
  // variable); a reference is linked, anything else owned.
  void SetArgument(TraValue* value);

  TObject* GetObject() override;
  void SetObject(TObject* object) override { FResult.SetObject(object); }
  void Compile(TraProgram& program, TraToken* first) override;
  TraValue* GetValue() override;
  std::string GetAsText() const override;
  TraDataType GetDataType() const override;
  void* GetValuePtr() override { return FResult.GetValuePtr(); }
  bool AssignValue(TraValue* value) override;
  TraValue* Compare(TraValue* right, TraTokenType op) override;
  void PrepareRun() override;
  void Notify(TraCommunicator* sender, int operation) override;

  void AddChild(TraRelative* child) override;
  int RemoveChild(TraRelative* child) override;

private:
  // The `as` rule: the object when it fits the class, else none.
  TObject* Cast(TObject* object) const;
  void CompileTypecast(TraProgram& program);
  void EvaluateTypecast();
  void ReleaseArgument();

  const TClassInfo* FClass;
  bool FParenthesized = false;
  bool FEvaluating = false;
  TraValue* FChain = nullptr;
  TraValue* FArgument = nullptr;
  TraObjectValue FResult;
};

// One member access after an object: `.Name` or `[index]`.
class TraPropertyValue : public TraObjectResolver {
  DECLARE_CLASSINFO()
public:
  explicit TraPropertyValue(std::string name = {}) : PropertyName(std::move(name)) {}
  std::string PropertyName;
  TraValue* MemberValue() const { return ResultValue(); }

  // Compiles the member access that starts at `first` ("." or "[") and files
  // it into `owner` as its member chain: a property value, or the call value
  // of a method or indexed property.
  static void CompileMember(TraObjectResolver& owner, TraProgram& program, TraToken* first);

  TObject* GetObject() override { return raObjectOf(MemberValue()); }
  TraValue* GetValue() override;
  std::string GetAsText() const override { return PropertyName; }
  TraDataType GetDataType() const override;
  void* GetValuePtr() override;
  bool AssignValue(TraValue* value) override;
  TraValue* Operate(TraValue* right, TraTokenType op) override;
  TraValue* Compare(TraValue* right, TraTokenType op) override;

private:
  bool ReadMember();
};

// The object whose member a member access or call uses, from its parent node.
TObject* raCurrentObject(const TraRelative& node);
// The class of that object as compiled (a class value's class, a call's result class).
const TClassInfo* raCurrentClass(const TraRelative& node);
// The class a node stands for as compiled, or nullptr.
const TClassInfo* raClassOf(TraRelative* node);
// The member an assignment target ends in, as "Class.Member"; "" when the
// target is no member.
std::string raTargetMemberName(TraValue* target);
// A new value of the same type as `value`, with its default.
TraValue* raCreateValueLike(TraValue* value);

// A call with an argument list: built-in functions, methods, other programs.
// Its parameter variables are its base children in order.
class TraProgramCallValue : public TraObjectResolver {
  DECLARE_CLASSINFO()
public:
  TraProgramCallValue();
  ~TraProgramCallValue() override;

  std::string ProgramName;
  TraTokenType ProgramType = TraTokenType::ttUnknown;
  TraTokenType OpenBracket = TraTokenType::ttLParen;
  TraTokenType CloseBracket = TraTokenType::ttRParen;

  int ParamCount() const { return static_cast<int>(FParams.size()); }
  TraVariableValue* Params(int index) const { return FParams.at(static_cast<size_t>(index)); }
  void AddParam(TraVariableValue* param);
  int ArgumentCount() const { return static_cast<int>(FArguments.size()); }
  TraValue* Arguments(int index) const { return FArguments.at(static_cast<size_t>(index)); }
  TraVariableValue* Result() const { return static_cast<TraVariableValue*>(ResultValue()); }
  void SetResult(TraVariableValue* result);
  TraValue* Chain() const { return FChain; }

  TObject* GetObject() override { return raObjectOf(Result()); }
  void Compile(TraProgram& program, TraToken* first) override;
  TraValue* GetValue() override;
  std::string GetAsText() const override;
  TraDataType GetDataType() const override;
  void* GetValuePtr() override;
  bool IsExpression() const override { return true; }
  bool AssignValue(TraValue* value) override;
  TraValue* Operate(TraValue* right, TraTokenType op) override;
  TraValue* Compare(TraValue* right, TraTokenType op) override;
  void PrepareRun() override;

  // Each argument into its parameter variable, before the call.
  void LoadArguments();
  // Each parameter's final value back into its argument, after the call.
  void StoreArguments();

  void AddChild(TraRelative* child) override;
  int RemoveChild(TraRelative* child) override;

protected:
  // The call itself; the base runs nothing.
  virtual void Invoke() {}
  void FreeParams();

private:
  void CompileArguments(TraProgram& program);

  std::vector<TraVariableValue*> FParams;
  std::vector<TraValue*> FArguments;
  TraValue* FChain = nullptr;
  bool FEvaluating = false;
};

// A call of another program of the code module.
class TraDUVProgramCallValue : public TraProgramCallValue {
  DECLARE_CLASSINFO()
public:
  ~TraDUVProgramCallValue() override;
  TraProgram* ProgramObject() const { return FProgram; }
  void SetProgramObject(TraProgram* program);
  void Notify(TraCommunicator* sender, int operation) override;

protected:
  void Invoke() override;

private:
  TraProgram* FProgram = nullptr;
};
