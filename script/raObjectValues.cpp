/*
 * Gives scripts their object-valued operands: plain references, values of a known class, member
 * accesses and calls. At compile time each "." or "[" becomes a member-chain child of the value
 * before it, so an access path turns into nested nodes. At run time evaluation goes from the
 * outermost node inward, and each member asks its parent node for the object to work on, so a
 * parent has to be evaluated before its chain is used. Calls add a round trip: arguments go into
 * parameter variables, the call runs, and changed parameters go back. Owned children are filed by
 * child type, while linked values are only watched for their destruction.
 */
#include "script/raObjectValues.h"

#include "platform/core/Component.h"
#include "platform/core/SysUtils.h"
#include "report/model/ppCommunicator.h"
#include "script/raClassManager.h"
#include "script/raExpression.h"
#include "script/raProgram.h"
#include "script/raValues.h"

IMPLEMENT_CLASSINFO(TraObjectResolver, (TClassInfo::Define<TraObjectResolver, TraValue>("TraObjectResolver")
                                            .Property("ObjectName", &TraObjectResolver::ObjectName)))
IMPLEMENT_CLASSINFO(TraObjectValue, (TClassInfo::Define<TraObjectValue, TraObjectResolver>("TraObjectValue")))
IMPLEMENT_CLASSINFO(TraClassValue, (TClassInfo::Define<TraClassValue, TraObjectResolver>("TraClassValue")
                                        .Property("SimpleTypeCast", &TraClassValue::SimpleTypeCast)))
IMPLEMENT_CLASSINFO(TraPropertyValue, (TClassInfo::Define<TraPropertyValue, TraObjectResolver>("TraPropertyValue")
                                           .Property("PropertyName", &TraPropertyValue::PropertyName)))
IMPLEMENT_CLASSINFO(TraProgramCallValue,
                    (TClassInfo::Define<TraProgramCallValue, TraObjectResolver>("TraProgramCallValue")
                         .Property("ProgramName", &TraProgramCallValue::ProgramName)
                         .Property("ProgramType", &TraProgramCallValue::ProgramType)))
IMPLEMENT_CLASSINFO(TraDUVProgramCallValue,
                    (TClassInfo::Define<TraDUVProgramCallValue, TraProgramCallValue>("TraDUVProgramCallValue")))

namespace {

using T = TraTokenType;
using D = TraDataType;

// A Boolean result of a comparison, handed to the value's bin.
TraValue* BooleanResult(const TraValue& owner, bool value) { return owner.Throwaway(new TraBooleanValue(value)); }

// Judges the kind of value, not its content, so a reference that holds nil still counts as an
// object operand. A variable is looked through to the value it carries.
bool IsObjectOperand(TraValue* value) {
  auto* variable = dynamic_cast<TraVariableValue*>(value);
  TraValue* v = variable ? variable->Value() : value;
  return dynamic_cast<TraObjectResolver*>(v) != nullptr;
}

// `=`, `<>` and `is` between object operands; nullptr for other operands.
TraValue* CompareObjects(TraValue& left, TraValue* right, T op) {
  if (!right || !IsObjectOperand(right)) return nullptr;
  TObject* object = raObjectOf(&left);
  if (op == T::ttIs) {
    // The right side must name a class; without one there is no comparison and the result is
    // nullptr. A nil left side is a valid operand and gives False.
    auto* variable = dynamic_cast<TraVariableValue*>(right);
    auto* cls = dynamic_cast<TraClassValue*>(variable ? variable->Value() : right);
    if (!cls || !cls->GetClass()) return nullptr;
    return BooleanResult(left, object && object->InheritsFrom(*cls->GetClass()));
  }
  if (op != T::ttEqual && op != T::ttNe) return nullptr;
  // Equality is identity of the two pointers, never a comparison of contents. Two nil references
  // are therefore equal, and `<>` is the exact opposite.
  const bool same = object == raObjectOf(right);
  return BooleanResult(left, op == T::ttEqual ? same : !same);
}

// Files `value` into `owner`'s slot: a reference is linked, anything else owned.
void Attach(TraRelative& owner, TraValue* value, int32_t childType) {
  // A link does not pass through AddChild, so the caller has to store the pointer in its slot
  // itself, as SetArgument does.
  if (value->IsReference) {
    owner.AddNotify(value);
    return;
  }
  // AddChild chooses the slot by child type, so the type has to be set before the parent.
  value->SetChildType(childType);
  value->SetParent(&owner);
}

// Empties the slot before letting the old value go, so nothing that runs during the deletion can
// reach it through the slot. Calling this on an empty slot does nothing.
void Detach(TraRelative& owner, TraValue*& slot) {
  TraValue* old = slot;
  slot = nullptr;
  if (!old) return;
  if (old->IsReference) owner.RemoveNotify(old);
  else delete old;
}

}  // namespace

// --- resolver ---------------------------------------------------------------

TObject* TraObjectResolver::GetObject() { return ObjectByName(); }

// Asks the program's hooks on each call and keeps nothing, so the answer follows whatever the name
// means at that moment. A value outside a program, or a program without hooks, resolves to
// nullptr.
TObject* TraObjectResolver::ObjectByName() {
  if (ObjectName.empty() || SameText(ObjectName, "nil")) return nullptr;
  TraProgram* program = GetProgram();
  TraProgramHooks* hooks = program ? program->Hooks() : nullptr;
  return hooks ? hooks->FindObject(ObjectName) : nullptr;
}

// Follows the chain to its last member and names it with the class it was compiled against. For
// Report.Detail.Visible the walk passes Report and Detail, because both have a chain, and stops at
// Visible, giving the class name of Detail, a dot and "Visible". A target that runs into a call,
// or into a class value without a chain, yields the empty string.
std::string raTargetMemberName(TraValue* target) {
  for (TraValue* v = target; v;) {
    if (auto* variable = dynamic_cast<TraVariableValue*>(v)) {
      v = variable->Value();
    } else if (auto* object = dynamic_cast<TraClassValue*>(v)) {
      v = object->Chain();
    } else if (auto* property = dynamic_cast<TraPropertyValue*>(v)) {
      auto* inner = dynamic_cast<TraClassValue*>(property->MemberValue());
      if (inner && inner->Chain()) {
        v = inner->Chain();
        continue;
      }
      const TClassInfo* cls = raCurrentClass(*property);
      return (cls ? cls->ClassName() + "." : std::string()) + property->PropertyName;
    } else {
      break;
    }
  }
  return "";
}

// A null value fails both casts and gives nullptr, so callers need no check of their own.
TObject* raObjectOf(TraValue* value) {
  if (auto* variable = dynamic_cast<TraVariableValue*>(value)) return raObjectOf(variable->Value());
  if (auto* resolver = dynamic_cast<TraObjectResolver*>(value)) return resolver->GetObject();
  return nullptr;
}

// A parent without a name answers from what it last stored, so this is right only after the parent
// has been evaluated. The GetValue and AssignValue methods keep that order.
TObject* raCurrentObject(const TraRelative& node) {
  TraRelative* parent = node.Parent();
  if (auto* resolver = dynamic_cast<TraObjectResolver*>(parent)) return resolver->GetObject();
  return nullptr;
}

const TClassInfo* raCurrentClass(const TraRelative& node) { return raClassOf(node.Parent()); }

// Works from the declared classes alone, so it can be used while compiling, when no object exists
// yet. A call is judged by its result and a property by its member value; if these are not class
// values, or the parent is null, the result is nullptr.
const TClassInfo* raClassOf(TraRelative* parent) {
  if (auto* cls = dynamic_cast<TraClassValue*>(parent)) return cls->GetClass();
  TraValue* inner = nullptr;
  if (auto* call = dynamic_cast<TraProgramCallValue*>(parent)) inner = call->Result() ? call->Result()->Value() : nullptr;
  if (auto* property = dynamic_cast<TraPropertyValue*>(parent)) inner = property->MemberValue();
  auto* cls = dynamic_cast<TraClassValue*>(inner);
  return cls ? cls->GetClass() : nullptr;
}

// --- object value -----------------------------------------------------------

TObject* TraObjectValue::GetObject() { return ObjectName.empty() ? FObject : ObjectByName(); }

// Takes the first label that applies: the user name of a communicator, the name of a component,
// then the class name. The const_cast is needed because GetObject is not const.
std::string TraObjectValue::GetAsText() const {
  TObject* object = const_cast<TraObjectValue*>(this)->GetObject();
  if (!object) return "";
  if (auto* communicator = dynamic_cast<TppCommunicator*>(object)) return communicator->GetUserName();
  if (auto* component = dynamic_cast<TComponent*>(object)) return component->Name();
  return object->ClassName();
}

// Assigning a value that holds no object stores nil and still counts as success. While ObjectName
// is set, GetObject goes on answering by name, whatever is stored here.
bool TraObjectValue::AssignValue(TraValue* value) {
  FObject = raObjectOf(value);
  Changed();
  return true;
}

TraValue* TraObjectValue::Compare(TraValue* right, TraTokenType op) { return CompareObjects(*this, right, op); }

// --- class value ------------------------------------------------------------

TraClassValue::TraClassValue(const TClassInfo* cls) : FClass(cls) {}

TraClassValue::~TraClassValue() {
  Detach(*this, FArgument);
  Detach(*this, FChain);
}

// The casts rely on callers giving these two child types to TraValue nodes only. Everything else,
// such as a result value, is left to the base class.
void TraClassValue::AddChild(TraRelative* child) {
  switch (child->GetChildType()) {
    case rack::MemberChain: FChain = static_cast<TraValue*>(child); break;
    case rack::TypecastArgument: FArgument = static_cast<TraValue*>(child); break;
    default: TraObjectResolver::AddChild(child); break;
  }
}

int TraClassValue::RemoveChild(TraRelative* child) {
  if (child == FChain) FChain = nullptr;
  else if (child == FArgument) FArgument = nullptr;
  else return TraObjectResolver::RemoveChild(child);
  return 0;
}

// Without a name this returns the stored result and evaluates nothing, so a typecast must have
// gone through EvaluateTypecast first.
TObject* TraClassValue::GetObject() { return ObjectName.empty() ? FResult.GetObject() : ObjectByName(); }

// An object that does not fit becomes nil instead of raising an error. The test is skipped for a
// simple typecast, for a missing class and for TObject, which every object fits.
TObject* TraClassValue::Cast(TObject* object) const {
  if (!object) return nullptr;
  if (SimpleTypeCast != D::daUnknown || !FClass || FClass == &TObject::ClassInfo()) return object;
  return object->InheritsFrom(*FClass) ? object : nullptr;
}

// Accepts at most one parenthesised argument, followed by at most one member access. In
// `TName(X).Caption` the first pass takes "(X)" and the second meets "." and hands over to
// CompileMember, which compiles the rest of the path, hence the return. Any other token is pushed
// back for the caller.
void TraClassValue::Compile(TraProgram& program, TraToken*) {
  while (TraToken* token = program.NextToken()) {
    const T code = token->TokenType;
    if (code == T::ttLParen && !FParenthesized && !FChain && !EndTokens.Has(code)) {
      FParenthesized = true;
      CompileTypecast(program);
      if (program.HasErrors()) return;
    } else if (code == T::ttPeriod || code == T::ttLBracket) {
      TraPropertyValue::CompileMember(*this, program, token);
      return;
    } else {
      program.PreviousToken();
      return;
    }
  }
}

// The argument starts with a name and may have members of its own. Its end token is ")", so it
// stops in front of the parenthesis, which is then read here.
void TraClassValue::CompileTypecast(TraProgram& program) {
  TraToken* name = program.ReadExpected({T::ttIdentifier, T::ttType});
  if (!name) return;
  TraValue* value = program.ResolveName(*name);
  if (!value) {
    program.AddError(name, {}, name->TokenType == T::ttType ? ceNotTypeIdentifier : ceUndeclaredIdentifier);
    return;
  }
  SetArgument(value);
  value->EndTokens = {T::ttRParen};
  value->Compile(program, name);
  if (!program.HasErrors()) program.ReadExpected({T::ttRParen});
}

void TraClassValue::Notify(TraCommunicator* sender, int operation) {
  TraObjectResolver::Notify(sender, operation);
  // A linked argument can be destroyed by its owner before this value is. Clearing the slot keeps
  // the destructor from calling into a dead object.
  if (operation == raopDestroying && sender == FArgument) FArgument = nullptr;
}

void TraClassValue::SetArgument(TraValue* value) {
  Detach(*this, FArgument);
  Attach(*this, value, rack::TypecastArgument);
  // An owned value has already been put into the slot by AddChild; only a linked one is still
  // missing.
  if (value->IsReference) FArgument = value;
}

// Refreshes the stored result from the argument. Without an argument the result keeps what
// SetObject or AssignValue put there. The flag ends the recursion when the argument leads back to
// this same value.
void TraClassValue::EvaluateTypecast() {
  if (!FArgument || FEvaluating) return;
  TraFlagGuard evaluating(FEvaluating);
  FResult.SetObject(Cast(raObjectOf(FArgument->GetValue())));
}

// The typecast comes first because the chain reads its object from this node's result. A nested
// call during evaluation gets the node itself back.
TraValue* TraClassValue::GetValue() {
  if (FEvaluating) return this;
  EvaluateTypecast();
  return FChain ? FChain->GetValue() : this;
}

std::string TraClassValue::GetAsText() const { return FClass ? FClass->ClassName() : std::string(); }

// The type is that of the path's last member when there is a chain. A simple typecast without a
// chain passes on its argument's type.
TraDataType TraClassValue::GetDataType() const {
  if (FParenthesized && FArgument && !FChain && SimpleTypeCast != D::daUnknown) return FArgument->GetDataType();
  if (FChain) return FChain->GetDataType();
  return D::daClass;
}

// With a chain the assignment goes to the member at its end, as in `Detail.Visible := False`, and
// the reference itself stays unchanged. Without one the reference is pointed at the new object.
bool TraClassValue::AssignValue(TraValue* value) {
  EvaluateTypecast();
  if (FChain) return FChain->AssignValue(value);
  FResult.SetObject(raObjectOf(value));
  Changed();
  return true;
}

TraValue* TraClassValue::Compare(TraValue* right, TraTokenType op) {
  // CompareObjects only reads the stored result, so it has to be brought up to date first.
  EvaluateTypecast();
  return CompareObjects(*this, right, op);
}

void TraClassValue::PrepareRun() {
  FResult.PrepareRun();
  // A linked argument belongs to another owner, so it is not prepared from here.
  if (FArgument && !FArgument->IsReference) FArgument->PrepareRun();
  if (FChain) FChain->PrepareRun();
}

// --- property value ---------------------------------------------------------

void TraPropertyValue::CompileMember(TraObjectResolver& owner, TraProgram& program, TraToken* first) {
  // An index access has no name of its own, so the member is looked up with this string still
  // empty.
  std::string name;
  TraToken* at = first;
  if (first->TokenType == T::ttPeriod) {
    at = program.ReadExpected({T::ttIdentifier, T::ttType});
    if (!at) return;
    name = at->Text;
  } else {
    program.PreviousToken();  // the call reads its own "["
  }
  TraValue* member = TraClassManager::CreateMemberValue(raClassOf(&owner), name);
  if (!member) {
    const TClassInfo* cls = raClassOf(&owner);
    return program.AddMemberError(at, ceUndeclaredIdentifier, (cls ? cls->ClassName() + "." : std::string()) + name);
  }
  member->EndTokens = owner.EndTokens;
  // A call fetches its own result, so it is chained directly to the owner, with no property value
  // in between. It is attached before compiling, so that after a compile error it is still freed
  // with the owner.
  if (auto* call = dynamic_cast<TraProgramCallValue*>(member)) {
    call->SetChildType(rack::MemberChain);
    call->SetParent(&owner);
    call->Compile(program, at);
    return;
  }
  // A plain member takes two nodes: the property value knows the name, and the member value below
  // it holds the content. For Report.Detail.Visible, Detail's member value is a class value and
  // becomes the owner of Visible when it compiles.
  auto* property = new TraPropertyValue(name);
  property->EndTokens = owner.EndTokens;
  property->SetChildType(rack::MemberChain);
  property->SetParent(&owner);
  // AssignValue tests the flag on the property, not on the member value, so it has to be copied.
  property->IsReadOnly = member->IsReadOnly;
  member->SetChildType(rack::ResultValue);
  member->SetParent(property);
  member->Compile(program, at);
}

// Copies the member's present content from the object into the member value. Without an object
// nothing is read and the member value keeps what it held.
bool TraPropertyValue::ReadMember() {
  TObject* object = raCurrentObject(*this);
  return object && MemberValue() && TraClassManager::ReadMemberValue(object, PropertyName, *MemberValue());
}

TraValue* TraPropertyValue::GetValue() {
  ReadMember();
  return MemberValue() ? MemberValue()->GetValue() : nullptr;
}

TraDataType TraPropertyValue::GetDataType() const {
  return MemberValue() ? MemberValue()->GetDataType() : D::daUnknown;
}

void* TraPropertyValue::GetValuePtr() { return MemberValue() ? MemberValue()->GetValuePtr() : nullptr; }

// When the member value has a chain, this node is only a step on the way: the member is read to
// supply the object, and the assignment moves on. Otherwise this is the final member, and the
// value is written to the object unless the member is read-only.
bool TraPropertyValue::AssignValue(TraValue* value) {
  TObject* object = raCurrentObject(*this);
  if (!object || !MemberValue()) return false;
  auto* inner = dynamic_cast<TraClassValue*>(MemberValue());
  bool done;
  if (inner && inner->Chain()) {
    // A member of a read-only object member (Report.Detail.Visible) is written all the same.
    ReadMember();
    done = inner->AssignValue(value);
  } else {
    if (IsReadOnly) return false;
    done = TraClassManager::WriteMemberValue(object, PropertyName, *value);
  }
  Changed();
  return done;
}

// Reads first, so the left operand reflects the object's state at this moment and not that of an
// earlier evaluation.
TraValue* TraPropertyValue::Operate(TraValue* right, TraTokenType op) {
  ReadMember();
  return MemberValue() ? MemberValue()->Operate(right, op) : nullptr;
}

TraValue* TraPropertyValue::Compare(TraValue* right, TraTokenType op) {
  ReadMember();
  return MemberValue() ? MemberValue()->Compare(right, op) : nullptr;
}

// --- calls ------------------------------------------------------------------

TraProgramCallValue::TraProgramCallValue() = default;

TraProgramCallValue::~TraProgramCallValue() {
  Detach(*this, FChain);
  FreeChildren(FArguments);
  FreeParams();
}

void TraProgramCallValue::FreeParams() { FreeChildren(FParams); }

void TraProgramCallValue::AddParam(TraVariableValue* param) {
  param->SetChildType(rack::Parameter);
  param->SetParent(this);
}

// The result is filed by the base class, since AddChild here has no case for it. Result() finds it
// again through ResultValue.
void TraProgramCallValue::SetResult(TraVariableValue* result) {
  result->SetChildType(rack::ResultValue);
  result->SetParent(this);
}

// Order of arrival is the index. FParams[i] and FArguments[i] belong together, so both lists must
// be filled from left to right.
void TraProgramCallValue::AddChild(TraRelative* child) {
  switch (child->GetChildType()) {
    case rack::Parameter: FParams.push_back(static_cast<TraVariableValue*>(child)); break;
    case rack::Argument: FArguments.push_back(static_cast<TraValue*>(child)); break;
    case rack::MemberChain: FChain = static_cast<TraValue*>(child); break;
    default: TraObjectResolver::AddChild(child); break;
  }
}

int TraProgramCallValue::RemoveChild(TraRelative* child) {
  switch (child->GetChildType()) {
    case rack::Parameter: return RemoveFrom(FParams, child);
    case rack::Argument: return RemoveFrom(FArguments, child);
    default:
      if (child == FChain) {
        FChain = nullptr;
        return 0;
      }
      return TraObjectResolver::RemoveChild(child);
  }
}

void TraProgramCallValue::Compile(TraProgram& program, TraToken*) {
  CompileArguments(program);
  if (program.HasErrors()) return;
  TraToken* token = program.NextToken();
  if (!token) return;
  if (token->TokenType == T::ttPeriod || token->TokenType == T::ttLBracket)
    TraPropertyValue::CompileMember(*this, program, token);
  else
    program.PreviousToken();
}

void TraProgramCallValue::CompileArguments(TraProgram& program) {
  // A program without parameters takes no brackets; an opening bracket after it is left for the
  // caller.
  if (FParams.empty()) return;
  if (!program.ReadExpected({OpenBracket})) return;
  for (size_t i = 0; i < FParams.size(); ++i) {
    // With three parameters a comma must follow the first and second argument and the closing
    // bracket the third, so a wrong number of arguments fails at ReadExpected. The same token
    // serves as the expression's end token.
    const T separator = i + 1 < FParams.size() ? T::ttComma : CloseBracket;
    auto* argument = new TraExpression();
    argument->AllowAssignment = false;
    argument->ReturnDataType = FParams[i]->GetDataType();
    argument->EndTokens = {separator};
    argument->SetChildType(rack::Argument);
    argument->SetParent(this);
    TraToken* first = program.NextToken();
    if (!first) return program.AddError(program.LastToken(), {}, ceUnexpectedEnd);
    argument->Compile(program, first);
    if (program.HasErrors() || !program.ReadExpected({separator})) return;
  }
}

// Evaluates the arguments from left to right. An argument that yields no value leaves its
// parameter as it was.
void TraProgramCallValue::LoadArguments() {
  for (size_t i = 0; i < FArguments.size() && i < FParams.size(); ++i) {
    TraValue* value = FArguments[i]->Execute();
    if (value && FParams[i]->Value()) FParams[i]->Value()->AssignValue(value);
  }
}

// Read-only parameters are never written back. The others go back only where the argument's Value1
// is a variable, so a literal is left alone.
void TraProgramCallValue::StoreArguments() {
  for (size_t i = 0; i < FArguments.size() && i < FParams.size(); ++i) {
    if (FParams[i]->IsReadOnly) continue;
    auto* expression = dynamic_cast<TraExpression*>(FArguments[i]);
    auto* target = dynamic_cast<TraVariableValue*>(expression ? expression->Value1() : FArguments[i]);
    if (target && FParams[i]->Value()) target->AssignValue(FParams[i]->Value());
  }
}

// Every evaluation runs the call again. A nested evaluation of the same node returns nullptr
// instead of recursing, and the flag is dropped before the chain reads the result.
TraValue* TraProgramCallValue::GetValue() {
  if (FEvaluating) return nullptr;
  {
    TraFlagGuard evaluating(FEvaluating);
    Invoke();
  }
  if (FChain) return FChain->GetValue();
  return Result() ? Result()->Value() : nullptr;
}

std::string TraProgramCallValue::GetAsText() const {
  return EnumInfoOf(TraTokenType{}).NameOf(static_cast<int>(ProgramType)) + ": " + ProgramName;
}

TraDataType TraProgramCallValue::GetDataType() const {
  if (FChain) return FChain->GetDataType();
  return Result() ? Result()->GetDataType() : D::daUnknown;
}

void* TraProgramCallValue::GetValuePtr() { return Result() ? Result()->GetValuePtr() : nullptr; }

// Only a member of the result can be assigned to. The call has to run first, because the chain
// takes its object from the result.
bool TraProgramCallValue::AssignValue(TraValue* value) {
  if (!FChain) return false;
  GetValue();
  return FChain->AssignValue(value);
}

TraValue* TraProgramCallValue::Operate(TraValue* right, TraTokenType op) {
  TraValue* value = GetValue();
  return value ? value->Operate(right, op) : nullptr;
}

TraValue* TraProgramCallValue::Compare(TraValue* right, TraTokenType op) {
  TraValue* value = GetValue();
  return value ? value->Compare(right, op) : nullptr;
}

void TraProgramCallValue::PrepareRun() {
  for (TraVariableValue* p : FParams) p->PrepareRun();
  for (TraValue* a : FArguments) a->PrepareRun();
  if (Result()) Result()->PrepareRun();
  if (FChain) FChain->PrepareRun();
}

// --- calls of the module's programs ------------------------------------------

TraDUVProgramCallValue::~TraDUVProgramCallValue() { SetProgramObject(nullptr); }

// Copies the program's signature into variables of this call, after dropping those of the previous
// program. Passing nullptr only clears, which is how the destructor uses it.
void TraDUVProgramCallValue::SetProgramObject(TraProgram* program) {
  if (FProgram) RemoveNotify(FProgram);
  FreeParams();
  if (Result()) delete Result();
  FProgram = program;
  if (!program) {
    ProgramName.clear();
    ProgramType = T::ttFunction;
    return;
  }
  AddNotify(program);
  ProgramName = program->ProgramName;
  ProgramType = program->GetProgramType();
  for (int i = 0; i < program->ParamCount(); ++i) {
    TraVariableValue* declared = program->Params(i);
    // The call gets a fresh value of the same type, so its arguments are kept apart from the
    // program's own variables. The read-only flag is copied because StoreArguments depends on it.
    auto* param = new TraVariableValue(declared->VarName, raCreateValueLike(declared->Value()));
    param->IsReadOnly = declared->IsReadOnly;
    AddParam(param);
  }
  if (TraVariableValue* result = program->ResultVariable())
    SetResult(new TraVariableValue("Result", raCreateValueLike(result->Value())));
}

void TraDUVProgramCallValue::Notify(TraCommunicator* sender, int operation) {
  TraProgramCallValue::Notify(sender, operation);
  // After this Invoke does nothing, and a later SetProgramObject does not try to unlink a program
  // that is gone.
  if (operation == raopDestroying && sender == FProgram) FProgram = nullptr;
}

// Values travel from argument to this call's parameter to the program's parameter, and back the
// same way after the run. The loops stop at the smaller count, so a program whose parameter list
// differs from the copied one is not indexed past its end.
void TraDUVProgramCallValue::Invoke() {
  if (!FProgram) return;
  LoadArguments();
  for (int i = 0; i < ParamCount() && i < FProgram->ParamCount(); ++i) FProgram->SetParamValue(i, Params(i)->Value());
  TraValue* result;
  {
    TraFlagGuard bound(FProgram->ParamsBound);
    result = FProgram->Execute();
  }
  for (int i = 0; i < ParamCount() && i < FProgram->ParamCount(); ++i)
    if (Params(i)->Value()) Params(i)->Value()->AssignValue(FProgram->GetParamValue(i));
  StoreArguments();
  if (result && Result() && Result()->Value()) Result()->Value()->AssignValue(result);
}

// Class and enum values need more than their data type: the class, or the type name. An enum value
// whose data type is not daEnum takes the general path. Null gives null.
TraValue* raCreateValueLike(TraValue* value) {
  if (!value) return nullptr;
  if (auto* cls = dynamic_cast<TraClassValue*>(value)) return new TraClassValue(cls->GetClass());
  if (auto* e = dynamic_cast<TraEnumValue*>(value); e && value->GetDataType() == D::daEnum)
    return new TraEnumValue(e->TypeName, 0);
  return raCreateValue(value->GetDataType());
}
