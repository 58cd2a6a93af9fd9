#pragma once
#include <vector>

#include "script/raCompilable.h"

class TraExpression;

// The structured statements. Each compiles itself from the program's token
// list, starting at its keyword, and files its parts by ChildType; body
// statements are its ordinary children.

// A statement with a body and an else part or next branch (ChildType 2).
class TraControlFlow : public TraStatement {
  DECLARE_CLASSINFO()
public:
  ~TraControlFlow() override;
  TraControlFlow* ElsePart() const { return FElse; }
  void AddChild(TraRelative* child) override;
  int RemoveChild(TraRelative* child) override;
  void PrepareRun() override;

protected:
  // Files a new else part or next branch and compiles it from `first`.
  void CompileElsePart(TraProgram& program, TraControlFlow* part, TraToken* first);

private:
  TraControlFlow* FElse = nullptr;
};

class TraIfStatement : public TraControlFlow {
  DECLARE_CLASSINFO()
public:
  ~TraIfStatement() override;
  // None in a plain else part.
  TraExpression* Condition() const { return FCondition; }
  void Compile(TraProgram& program, TraToken* first) override;
  TraValue* Execute() override;
  void AddChild(TraRelative* child) override;
  int RemoveChild(TraRelative* child) override;
  void PrepareRun() override;

private:
  TraExpression* FCondition = nullptr;
};

// One branch of a case statement; the statement itself is the first branch,
// which holds the selector.
class TraCaseStatement : public TraControlFlow {
  DECLARE_CLASSINFO()
public:
  ~TraCaseStatement() override;
  bool HasSelector = true;
  TraExpression* Selector() const { return FSelector; }
  int LabelCount() const { return static_cast<int>(FLabels.size()); }
  TraValue* Labels(int index) const { return FLabels.at(static_cast<size_t>(index)); }
  void Compile(TraProgram& program, TraToken* first) override;
  TraValue* Execute() override;
  void AddChild(TraRelative* child) override;
  int RemoveChild(TraRelative* child) override;
  void Notify(TraCommunicator* sender, int operation) override;
  void PrepareRun() override;

private:
  TraValue* EvaluateSelector();
  void CompileLabels(TraProgram& program);
  void AddLabel(TraValue* label);
  TraValue* TakeLastLabel();
  TraExpression* FSelector = nullptr;
  std::vector<TraValue*> FLabels;  // owned, except references, which are linked
  bool FElseBranch = false;
};

class TraForLoop : public TraStatement {
  DECLARE_CLASSINFO()
public:
  ~TraForLoop() override;
  bool IsDownTo = false;
  void Compile(TraProgram& program, TraToken* first) override;
  TraValue* Execute() override;
  void AddChild(TraRelative* child) override;
  int RemoveChild(TraRelative* child) override;
  void PrepareRun() override;

private:
  TraExpression* FLoopVariable = nullptr;
  TraExpression* FStartBound = nullptr;
  TraExpression* FEndBound = nullptr;
};

// While and repeat: a condition (ChildType 1) and a body.
class TraConditionalLoop : public TraStatement {
  DECLARE_CLASSINFO()
public:
  ~TraConditionalLoop() override;
  TraExpression* Condition() const { return FCondition; }
  void AddChild(TraRelative* child) override;
  int RemoveChild(TraRelative* child) override;
  void PrepareRun() override;

private:
  TraExpression* FCondition = nullptr;
};

class TraWhileLoop : public TraConditionalLoop {
  DECLARE_CLASSINFO()
public:
  void Compile(TraProgram& program, TraToken* first) override;
  TraValue* Execute() override;
};

class TraRepeatLoop : public TraConditionalLoop {
  DECLARE_CLASSINFO()
public:
  void Compile(TraProgram& program, TraToken* first) override;
  TraValue* Execute() override;
};
