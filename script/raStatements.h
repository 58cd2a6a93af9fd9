#pragma once
#include <vector>

#include "script/raCompilable.h"

class TraExpression;

// The structured statements. Each compiles itself from the program's token
// list, starting at its keyword, and files its parts by ChildType; body
// statements are its ordinary children.

// A statement whose parts (condition, else part or next branch, loop
// variable, bounds, selector: ChildTypes 1 to 6) sit in slots of their own.
class TraCompoundStatement : public TraStatement {
  DECLARE_CLASSINFO()
public:
  ~TraCompoundStatement() override;
  void AddChild(TraRelative* child) override;
  int RemoveChild(TraRelative* child) override;
  void PrepareRun() override;

protected:
  TraStatement* Part(int32_t childType) const { return FParts[static_cast<size_t>(childType - 1)]; }
  TraExpression* ExpressionPart(int32_t childType) const;

private:
  static bool IsPart(int32_t childType) { return childType >= 1 && childType <= 6; }
  TraStatement* FParts[6] = {};
};

// A statement with a body and an else part or next branch (ChildType 2).
class TraControlFlow : public TraCompoundStatement {
  DECLARE_CLASSINFO()
public:
  TraControlFlow* ElsePart() const;

protected:
  // Files a new else part or next branch and compiles it from `first`.
  void CompileElsePart(TraProgram& program, TraControlFlow* part, TraToken* first);
};

class TraIfStatement : public TraControlFlow {
  DECLARE_CLASSINFO()
public:
  // None in a plain else part.
  TraExpression* Condition() const;
  void Compile(TraProgram& program, TraToken* first) override;
  TraValue* Execute() override;
};

// One branch of a case statement; the statement itself is the first branch,
// which holds the selector.
class TraCaseStatement : public TraControlFlow {
  DECLARE_CLASSINFO()
public:
  ~TraCaseStatement() override;
  bool HasSelector = true;
  TraExpression* Selector() const;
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
  std::vector<TraValue*> FLabels;  // owned, except references, which are linked
  bool FElseBranch = false;
};

class TraForLoop : public TraCompoundStatement {
  DECLARE_CLASSINFO()
public:
  bool IsDownTo = false;
  void Compile(TraProgram& program, TraToken* first) override;
  TraValue* Execute() override;
};

// While and repeat: a condition (ChildType 1) and a body.
class TraConditionalLoop : public TraCompoundStatement {
  DECLARE_CLASSINFO()
public:
  TraExpression* Condition() const;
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
