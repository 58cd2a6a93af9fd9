#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "script/raCommunicator.h"
#include "report/model/raParamList.h"
#include "script/raTokens.h"

class TraProgram;
class TraThrowAwayBin;
class TraValue;

// Sets a mark for a scope and clears it on every way out (re-entry guards).
class TraFlagGuard {
public:
  explicit TraFlagGuard(bool& flag) : FFlag(flag) { FFlag = true; }
  ~TraFlagGuard() { FFlag = false; }
  TraFlagGuard(const TraFlagGuard&) = delete;
  TraFlagGuard& operator=(const TraFlagGuard&) = delete;

private:
  bool& FFlag;
};

// ChildType numbers by which script nodes file their children.
namespace rack {
inline constexpr int32_t Statement = 0;
inline constexpr int32_t Condition = 1;
inline constexpr int32_t ElsePart = 2;  // also the next branch of a case
inline constexpr int32_t LoopVariable = 3;
inline constexpr int32_t EndBound = 4;
inline constexpr int32_t StartBound = 5;
inline constexpr int32_t Selector = 6;
inline constexpr int32_t Label = 7;
inline constexpr int32_t ResultValue = 10;
inline constexpr int32_t Value1 = 11;
inline constexpr int32_t Value2 = 12;
inline constexpr int32_t Parameter = 13;
inline constexpr int32_t Constant = 14;
inline constexpr int32_t LocalVariable = 15;
inline constexpr int32_t SyntaxError = 16;
inline constexpr int32_t VarProgram = 17;
inline constexpr int32_t ConstProgram = 18;
inline constexpr int32_t StartProgram = 19;
inline constexpr int32_t EndProgram = 20;
inline constexpr int32_t GlobalProgram = 21;
}  // namespace rack

// A node compiled from the program's token list.
class TraCompilable : public TraRelative {
  DECLARE_CLASSINFO()
public:
  // Tokens that end this element without being consumed by it.
  TraTokenSet EndTokens;
  // Tokens a call value expects first.
  TraTokenSet StartTokens;

  // `first` is the token the element starts at, already read.
  virtual void Compile(TraProgram& program, TraToken* first) = 0;
  // The nearest ancestor that is a program.
  virtual TraProgram* GetProgram() const;
  virtual TraProgram* AsProgram() { return nullptr; }
};

// A node that runs.
class TraStatement : public TraCompilable {
  DECLARE_CLASSINFO()
public:
  ~TraStatement() override;
  virtual TraValue* Execute() = 0;
  // Resets what must be fresh for a run; plain values do nothing.
  virtual void PrepareRun();
  TraValue* ResultValue() const { return FResultValue; }
  // The line of the statement's first token, for run-time errors.
  int32_t LineNo() const { return FLineNo; }
  void SetLineNo(int32_t value) { FLineNo = value; }

  void AddChild(TraRelative* child) override;
  int RemoveChild(TraRelative* child) override;
  TraStatement* AsStatement() override { return this; }

protected:
  // PrepareRun of each statement among the base children.
  void PrepareChildren();
  // Runs the base children (body statements) in order; results are dropped.
  void RunChildren();

private:
  TraValue* FResultValue = nullptr;
  int32_t FLineNo = 0;
};

// A compiled value or expression. The value operations convert through the
// storage that GetValuePtr exposes in the reflection bridge's slot layout.
class TraValue : public TraStatement {
  DECLARE_CLASSINFO()
public:
  ~TraValue() override;

  bool HasPropertyValue = false;
  bool IsReadOnly = false;
  bool IsReference = false;  // belongs to someone else and is only pointed to
  bool IsPublished = true;

  void Compile(TraProgram& program, TraToken* first) override;
  TraValue* Execute() override { return GetValue(); }

  virtual std::string GetAsText() const;
  virtual void CopyFrom(const TraValue& source);
  // New values registered with this value's bin, or nullptr.
  virtual TraValue* Operate(TraValue* right, TraTokenType op);
  virtual TraValue* Compare(TraValue* right, TraTokenType op);
  virtual TraDataType GetDataType() const { return TraDataType::daUnknown; }
  virtual void* GetValuePtr() { return nullptr; }
  const void* GetValuePtr() const { return const_cast<TraValue*>(this)->GetValuePtr(); }
  virtual TraValue* GetValue() { return this; }
  virtual bool IsPlainValue() const { return true; }
  virtual bool IsExpression() const { return false; }
  // Converts value into this one's storage; on failure nothing changes.
  // Either way the links hear raopValueChanged.
  virtual bool AssignValue(TraValue* value);

  // The own bin, else the program's, else none.
  TraThrowAwayBin* GetThrowAwayBin() const;
  void SetThrowAwayBin(TraThrowAwayBin* bin);
  // Registers a new result with this value's bin; raises when there is none.
  TraValue* Throwaway(TraValue* result) const;

protected:
  void Changed() { SendNotify(this, raopValueChanged); }

private:
  friend class TraThrowAwayBin;
  TraThrowAwayBin* FBin = nullptr;
};

// The temporaries of a program's statements, freed when emptied.
class TraThrowAwayBin {
public:
  TraThrowAwayBin() = default;
  TraThrowAwayBin(const TraThrowAwayBin&) = delete;
  TraThrowAwayBin& operator=(const TraThrowAwayBin&) = delete;
  ~TraThrowAwayBin() { EmptyTo(0); }

  void Add(TraValue* value);
  void Remove(TraValue* value);
  int Count() const { return static_cast<int>(FValues.size()); }
  // Frees the values from the first on.
  void Empty() { EmptyTo(0); }
  // Frees the values added after the first `mark` ones (loops free each round's).
  void EmptyTo(int mark);

private:
  std::vector<TraValue*> FValues;
  std::vector<TraValue*> FFreeing;  // reused, so a loop round allocates nothing here
};

// A named value: a parameter, constant, local or global variable, Result.
class TraVariableValue : public TraValue {
  DECLARE_CLASSINFO()
public:
  TraVariableValue();
  // Takes ownership of value (may be nullptr).
  TraVariableValue(std::string name, TraValue* value);

  std::string VarName;
  // The value it stands for: its result value (ChildType 10), owned.
  TraValue* Value() const { return ResultValue(); }
  void SetValue(TraValue* value);

  std::string GetAsText() const override;
  TraDataType GetDataType() const override;
  void* GetValuePtr() override;
  TraValue* GetValue() override { return ResultValue(); }
  bool IsPlainValue() const override { return false; }
  bool IsExpression() const override { return Value() && Value()->IsExpression(); }
  TraValue* Operate(TraValue* right, TraTokenType op) override;
  TraValue* Compare(TraValue* right, TraTokenType op) override;
  // Refused while IsReadOnly.
  bool AssignValue(TraValue* value) override;
  void Notify(TraCommunicator* sender, int operation) override;
  void PrepareRun() override;

private:
  bool FCopying = false;
};
