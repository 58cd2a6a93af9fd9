#pragma once
#include "script/raCompilable.h"

// The compiled form of an expression, and of the assignment and procedure
// call statements: a binary tree of nodes whose leaves are values. Operands
// that are references (variables, parameters, constants) are linked, not
// owned; the others are children (ChildType 11 and 12).
class TraExpression : public TraValue {
  DECLARE_CLASSINFO()
public:
  TraExpression() = default;
  ~TraExpression() override;

  bool AllowAssignment = true;
  TraTokenType Operator = TraTokenType::ttUnknown;
  TraDataType ReturnDataType = TraDataType::daUnknown;

  TraValue* Value1() const { return FValue1; }
  // A unary node has one operand: Value2 reads Value1.
  TraValue* Value2() const { return IsUnaryNode() ? FValue1 : FValue2; }
  void SetValue1(TraValue* value) { SetOperand(FValue1, value, 11); }
  // Ignored while the operator is unary.
  void SetValue2(TraValue* value);

  void Compile(TraProgram& program, TraToken* first) override;
  TraValue* Execute() override;
  TraValue* GetValue() override { return Execute(); }
  TraDataType GetDataType() const override;
  std::string GetAsText() const override;
  bool IsExpression() const override { return true; }
  void PrepareRun() override;

  int ChildCount() const override;
  TraRelative* GetChild(int index) const override;
  void AddChild(TraRelative* child) override;
  int RemoveChild(TraRelative* child) override;
  void Notify(TraCommunicator* sender, int operation) override;

  // The height of the tree below this node, for the compiler's depth limit.
  int Height() const { return FHeight; }
  static constexpr int MaxHeight = 1000;

private:
  friend class TraExpressionBuilder;
  bool IsUnaryNode() const;
  void SetOperand(TraValue*& slot, TraValue* value, int32_t childType);
  void ReleaseOperand(TraValue*& slot);
  TraValue* FValue1 = nullptr;
  TraValue* FValue2 = nullptr;
  int FHeight = 1;
};

// Whether values of the two data types may meet in one operation or assignment.
bool raTypesCompatible(TraDataType a, TraDataType b);
