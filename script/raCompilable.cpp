/*
 * Gives script nodes their shared run-time behaviour: finding the enclosing program, keeping a
 * result value apart from the body statements, and preparing and running those statements in
 * order. Temporary results are registered with a throwaway bin, which deletes them when it is
 * emptied unless they have left it before. A variable wraps one owned result value, passes its
 * operations on to it and copies in new contents when a linked value reports a change.
 */
#include "script/raCompilable.h"

#include <algorithm>

#include "report/model/ppExceptions.h"
#include "script/raProgram.h"
#include "script/raRunContext.h"

IMPLEMENT_CLASSINFO(TraCompilable, (TClassInfo::Define<TraCompilable, TraRelative>("TraCompilable")))
IMPLEMENT_CLASSINFO(TraStatement, (TClassInfo::Define<TraStatement, TraCompilable>("TraStatement")))
IMPLEMENT_CLASSINFO(TraValue, (TClassInfo::Define<TraValue, TraStatement>("TraValue")))
IMPLEMENT_CLASSINFO(TraVariableValue, (TClassInfo::Define<TraVariableValue, TraValue>("TraVariableValue")
                                           .Property("VarName", &TraVariableValue::VarName)))

TraProgram* TraCompilable::GetProgram() const {
  // The search starts at the parent, so this node's own AsProgram() is not asked. An ancestor that
  // is not a TraCompilable ends the search with nullptr.
  for (TraRelative* p = Parent(); p; p = p->Parent()) {
    auto* compilable = dynamic_cast<TraCompilable*>(p);
    if (!compilable) return nullptr;
    if (TraProgram* program = compilable->AsProgram()) return program;
  }
  return nullptr;
}

TraStatement::~TraStatement() { FreeChild(FResultValue); }

void TraStatement::AddChild(TraRelative* child) {
  // The result value goes into FResultValue instead of the base child list, so it is not run or
  // prepared as a body statement. A newcomer frees the one held before.
  if (child->GetChildType() == rack::ResultValue) {
    FreeChild(FResultValue);
    FResultValue = static_cast<TraValue*>(child);
    return;
  }
  TraCompilable::AddChild(child);
}

int TraStatement::RemoveChild(TraRelative* child) {
  // Only the pointer is dropped; the value itself is not deleted here.
  if (child && child == FResultValue) {
    FResultValue = nullptr;
    return 0;
  }
  return TraCompilable::RemoveChild(child);
}

void TraStatement::PrepareChildren() {
  for (TraRelative* child : Children())
    if (TraStatement* statement = child->AsStatement()) statement->PrepareRun();
}

void TraStatement::RunChildren() {
  // Indexing, with the size read again each round, keeps no iterator alive across a statement's
  // run.
  const auto& children = Children();
  for (size_t i = 0; i < children.size(); ++i)
    if (TraStatement* statement = children[i]->AsStatement()) raRunStatement(*statement);
}

void TraStatement::PrepareRun() {
  if (FResultValue) FResultValue->PrepareRun();
  PrepareChildren();
}

TraValue::~TraValue() {
  // A value deleted early has to leave its bin, or EmptyTo would delete it a second time.
  if (FBin) FBin->Remove(this);
}

void TraValue::Compile(TraProgram&, TraToken*) {}

std::string TraValue::GetAsText() const { return ClassName(); }

void TraValue::CopyFrom(const TraValue& source) {
  SetChildType(source.GetChildType());
  IsPublished = source.IsPublished;
  IsReadOnly = source.IsReadOnly;
  IsReference = source.IsReference;
}

TraValue* TraValue::Operate(TraValue*, TraTokenType) { return nullptr; }
TraValue* TraValue::Compare(TraValue*, TraTokenType) { return nullptr; }

bool TraValue::AssignValue(TraValue*) {
  // Nothing is converted at this level, yet the links are still told.
  Changed();
  return false;
}

TraThrowAwayBin* TraValue::GetThrowAwayBin() const {
  if (FBin) return FBin;
  TraProgram* program = GetProgram();
  return program ? &program->ThrowAwayBin() : nullptr;
}

void TraValue::SetThrowAwayBin(TraThrowAwayBin* bin) {
  if (!bin) throw ECodeError("TraValue.SetThrowAwayBin: aThrowAwayBin is nil");
  // Removing and adding again would move the value to the end of the bin, behind marks taken after
  // it was first added.
  if (bin == FBin) return;
  if (FBin) FBin->Remove(this);
  bin->Add(this);
}

TraValue* TraValue::Throwaway(TraValue* result) const {
  if (!result) return nullptr;
  // The running program's bin first: a global variable's own program is not
  // the one running, and its bin would only grow.
  TraThrowAwayBin* bin = raRunningBin();
  if (!bin) bin = GetThrowAwayBin();
  if (!bin) {
    // Nobody owns the new result yet, so it is freed before the error is raised.
    delete result;
    throw ECodeError("TraValue.SetThrowAwayBin: aThrowAwayBin is nil");
  }
  result->SetThrowAwayBin(bin);
  return result;
}

void TraThrowAwayBin::Add(TraValue* value) {
  value->FBin = this;
  FValues.push_back(value);
}

void TraThrowAwayBin::Remove(TraValue* value) {
  // Mostly the latest temporary leaves; search from the back.
  for (size_t i = FValues.size(); i-- > 0;)
    if (FValues[i] == value) {
      FValues.erase(FValues.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  value->FBin = nullptr;
}

void TraThrowAwayBin::EmptyTo(int mark) {
  size_t keep = static_cast<size_t>(std::max(mark, 0));
  // The mark is a count of values to keep, and a negative one counts as 0. With five values and
  // mark 2, the last three move to FFreeing, FValues shrinks to two and the three are deleted.
  // Another round follows if a destructor added values meanwhile.
  while (FValues.size() > keep) {
    FFreeing.assign(FValues.begin() + static_cast<std::ptrdiff_t>(keep), FValues.end());
    FValues.resize(keep);
    // The links to the bin are cut before the first delete, so ~TraValue does not call back into
    // Remove.
    for (TraValue* value : FFreeing) value->FBin = nullptr;
    for (TraValue* value : FFreeing) delete value;  // freeing one may free others through the tree
    FFreeing.clear();
  }
}

TraVariableValue::TraVariableValue() { IsReference = true; }

TraVariableValue::TraVariableValue(std::string name, TraValue* value) : VarName(std::move(name)) {
  IsReference = true;
  SetValue(value);
}

void TraVariableValue::SetValue(TraValue* value) {
  // Setting the value already held must not delete it.
  if (value == Value()) return;
  if (TraValue* old = Value()) delete old;
  if (!value) return;
  // AddChild files a child by its ChildType, so the type has to be in place before the parent is
  // set.
  value->SetChildType(rack::ResultValue);
  value->SetParent(this);
}

std::string TraVariableValue::GetAsText() const {
  return VarName + ": " + (Value() ? Value()->GetAsText() : std::string());
}

TraDataType TraVariableValue::GetDataType() const {
  return Value() ? Value()->GetDataType() : TraDataType::daUnknown;
}

void* TraVariableValue::GetValuePtr() { return Value() ? Value()->GetValuePtr() : nullptr; }

TraValue* TraVariableValue::Operate(TraValue* right, TraTokenType op) {
  return Value() ? Value()->Operate(right, op) : nullptr;
}

TraValue* TraVariableValue::Compare(TraValue* right, TraTokenType op) {
  return Value() ? Value()->Compare(right, op) : nullptr;
}

bool TraVariableValue::AssignValue(TraValue* value) {
  // A refusal here sends no notification. Past this line Changed() is sent even when the held
  // value could not convert.
  if (IsReadOnly || !Value()) return false;
  bool ok = Value()->AssignValue(value);
  Changed();
  return ok;
}

void TraVariableValue::Notify(TraCommunicator* sender, int operation) {
  TraValue::Notify(sender, operation);
  if (operation != raopValueChanged || FCopying) return;
  auto* source = dynamic_cast<TraValue*>(sender);
  // Expressions that refer to this variable are linked too; only values copy.
  if (!source || source->IsExpression() || source == Value() || !Value()) return;
  // While the copy runs, a further raopValueChanged reaching this variable is ignored, so a change
  // that comes back does not start another copy. The assignment goes straight to the held value
  // and does not pass this variable's own IsReadOnly test.
  FCopying = true;
  try {
    Value()->AssignValue(source);
  } catch (...) {
    FCopying = false;
    throw;
  }
  FCopying = false;
}

void TraVariableValue::PrepareRun() {
  if (Value()) Value()->PrepareRun();
}
