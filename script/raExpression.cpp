/*
 * Compiles an expression, assignment or call statement from program tokens into a tree, then
 * evaluates that tree. Compile checks the token order and feeds operands and operators to
 * TraExpressionBuilder, whose two stacks turn them into TraExpression nodes; the finished root
 * becomes an operand of the compiling node. Execute walks down recursively and leaves the
 * computing to the values' Operate, Compare and AssignValue. A node owns its operands unless they
 * are marked IsReference, in which case it just watches for their destruction. EndTokens,
 * AllowAssignment and, for a plain expression, ReturnDataType must be set before Compile.
 */
#include "script/raExpression.h"

#include <initializer_list>

#include "script/raObjectValues.h"
#include "script/raProgram.h"
#include "script/raValues.h"

IMPLEMENT_CLASSINFO(TraExpression, (TClassInfo::Define<TraExpression, TraValue>("TraExpression")
                                        .Property("AllowAssignment", &TraExpression::AllowAssignment)
                                        .Property("Operator", &TraExpression::Operator)
                                        .Property("ReturnDataType", &TraExpression::ReturnDataType)))

namespace {

using T = TraTokenType;
using D = TraDataType;
using S = TraTokenSet;

// Membership decides two things: GetDataType reports Boolean, and Execute calls Compare instead of
// Operate.
const S kRelational = {T::ttEqual, T::ttLt, T::ttGt, T::ttLe, T::ttGe, T::ttNe, T::ttIs};
const S kLogical = {T::ttAnd, T::ttNot, T::ttOr};
const S kMultiplicative = {T::ttStar, T::ttSlash, T::ttAnd, T::ttDiv, T::ttMod};
const S kUnary = {T::ttUnaryPlus, T::ttUnaryMinus, T::ttNot};
const S kOperate = {T::ttUnaryPlus, T::ttUnaryMinus, T::ttStar, T::ttMinus, T::ttPlus, T::ttSlash,
                    T::ttAnd,       T::ttDiv,        T::ttMod,  T::ttNot,   T::ttOr};
const S kBinary = {T::ttStar, T::ttMinus, T::ttPlus, T::ttEqual, T::ttLt, T::ttGt, T::ttSlash, T::ttLe,
                   T::ttGe,   T::ttNe,    T::ttAnd,  T::ttDiv,   T::ttIs, T::ttMod, T::ttNot, T::ttOr};
// Plus and minus appear here as signs; Compile turns them into their unary forms.
const S kOperandStart = {T::ttIdentifier, T::ttNumber, T::ttString, T::ttType,
                         T::ttLParen,     T::ttMinus,  T::ttPlus,   T::ttNot};
const S kAfterOperand = S{T::ttUnaryPlus, T::ttUnaryMinus} + kBinary;

bool In(D d, std::initializer_list<D> set) {
  for (D x : set)
    if (x == d) return true;
  return false;
}

// Frees a value that has no parent yet. References belong to someone else and are left alone.
void Discard(TraValue* value) {
  if (value && !value->IsReference) delete value;
}

// Anything that is not an expression node, null included, counts as 1, so an operator over two
// plain operands has height 2.
int HeightOf(const TraValue* value) {
  auto* e = dynamic_cast<const TraExpression*>(value);
  return e ? e->Height() : 1;
}

}  // namespace

// Builds the tree from operands and operators in source order: two
// precedence levels, left to right within a level, unary operators binding
// tightest, parenthesised groups as single operands. Iterative, so deep
// nesting costs no stack while compiling.
class TraExpressionBuilder {
public:
  TraExpressionBuilder(TraProgram& program, const TraToken* first) : FProgram(program), FFirst(first) {}
  ~TraExpressionBuilder() {
    // Operands still on the stack after an aborted compile are freed here. Finish empties the
    // stack on success, which hands the root to its caller.
    for (TraValue* v : FOperands) Discard(v);
  }

  void PushOperand(TraValue* value) { FOperands.push_back(value); }
  // Nothing is reduced here: the operand of a unary operator has yet to come.
  void PushUnary(T op) { FOperators.push_back({op, false}); }
  void OpenGroup() { FOperators.push_back({T::ttLParen, true}); }
  bool PushBinary(T op, const TraToken& token) {
    // Comparing with >= makes equal levels group to the left: in 8 - 3 - 2 the second minus first
    // reduces 8 - 3, giving 3 in the end. In 2 + 3 * 4 the plus has the lower level and waits,
    // giving 14. A group marker stops the loop, so operators outside a parenthesis are not touched
    // from inside it.
    while (!FOperators.empty() && !FOperators.back().Group && Level(FOperators.back().Op) >= Level(op))
      if (!Reduce(token)) return false;
    FOperators.push_back({op, false});
    return true;
  }
  bool CloseGroup(const TraToken& token) {
    // Reduces back to the marker and removes it, which leaves the group's result as one operand.
    while (!FOperators.empty() && !FOperators.back().Group)
      if (!Reduce(token)) return false;
    if (!FOperators.empty()) FOperators.pop_back();
    return true;
  }
  // Reduces everything; open groups count as closed. The root, or nullptr.
  TraValue* Finish(const TraToken* token) {
    while (!FOperators.empty()) {
      if (FOperators.back().Group) FOperators.pop_back();
      else if (!Reduce(token ? *token : *FFirst)) return nullptr;
    }
    // A call statement pushes no operands and ends here with nullptr. More than one operand left
    // over also yields nullptr, and the destructor frees them.
    if (FOperands.size() != 1) return nullptr;
    TraValue* root = FOperands.back();
    FOperands.clear();
    return root;
  }

private:
  struct TOperator {
    T Op;
    bool Group;
  };
  // Relational operators share level 1 with plus, minus and or, so a comparison mixed with these
  // groups from left to right unless parentheses say otherwise.
  static int Level(T op) {
    if (kUnary.Has(op)) return 3;
    return kMultiplicative.Has(op) ? 2 : 1;
  }
  bool Reduce(const TraToken& token) {
    T op = FOperators.back().Op;
    FOperators.pop_back();
    const bool unary = kUnary.Has(op);
    if (FOperands.size() < (unary ? 1u : 2u)) return false;
    // The right operand was pushed last and so comes off first.
    TraValue* right = FOperands.back();
    FOperands.pop_back();
    TraValue* left = unary ? nullptr : FOperands.back();
    if (!unary) FOperands.pop_back();
    if (!unary && !raTypesCompatible(left->GetDataType(), right->GetDataType())) {
      FProgram.AddError(FFirst, {}, ceIncompatibleTypes);
      Discard(left);
      Discard(right);
      return false;
    }
    auto* node = new TraExpression();
    node->AllowAssignment = false;
    // Must precede SetValue2, which consults Operator and ignores its argument on a unary node.
    node->Operator = op;
    node->SetValue1(unary ? right : left);
    if (!unary) node->SetValue2(right);
    node->FHeight = 1 + std::max(HeightOf(left), HeightOf(right));
    // Pushed before the height check, so that the destructor frees the node when the check fails.
    // The limit bounds the recursion of Execute, PrepareRun and the other methods that descend the
    // tree.
    FOperands.push_back(node);
    if (node->FHeight > TraExpression::MaxHeight) {
      FProgram.AddError(&token, {}, ceParserError);
      return false;
    }
    return true;
  }

  TraProgram& FProgram;
  const TraToken* FFirst;
  std::vector<TraValue*> FOperands;
  std::vector<TOperator> FOperators;
};

TraExpression::~TraExpression() {
  ReleaseOperand(FValue1);
  ReleaseOperand(FValue2);
}

bool TraExpression::IsUnaryNode() const { return kUnary.Has(Operator); }

// Empties a slot in the way its operand is held: a reference is let go, an owned value deleted.
// IsReference must therefore not change while the value sits in a slot.
void TraExpression::ReleaseOperand(TraValue*& slot) {
  TraValue* old = slot;
  if (!old) return;
  if (old->IsReference) {
    slot = nullptr;
    RemoveNotify(old);
  } else {
    delete old;  // clears the slot through RemoveChild
    slot = nullptr;
  }
}

// An owned value gets its child type before its parent, because AddChild picks the slot by that
// type: 11 for the first operand, 12 for the second. Setting the same value again does nothing,
// which keeps it from being deleted first.
void TraExpression::SetOperand(TraValue*& slot, TraValue* value, int32_t childType) {
  if (slot == value) return;
  ReleaseOperand(slot);
  if (!value) return;
  if (value->IsReference) {
    slot = value;
    AddNotify(value);
  } else {
    value->SetParent(nullptr);
    value->SetChildType(childType);
    value->SetParent(this);
  }
}

// On a unary node the value is not taken over and stays with the caller.
void TraExpression::SetValue2(TraValue* value) {
  if (IsUnaryNode()) return;
  SetOperand(FValue2, value, 12);
}

void TraExpression::AddChild(TraRelative* child) {
  if (child->GetChildType() == 11) {
    FValue1 = static_cast<TraValue*>(child);
  } else if (child->GetChildType() == 12) {
    FValue2 = static_cast<TraValue*>(child);
  } else {
    TraValue::AddChild(child);
  }
}

// Returns the position the child had. Operands follow the ordinary children, so with three of
// those Value1 reports 3 and Value2 reports 4.
int TraExpression::RemoveChild(TraRelative* child) {
  if (child && child == FValue1) {
    FValue1 = nullptr;
    return TraValue::ChildCount();
  }
  if (child && child == FValue2) {
    FValue2 = nullptr;
    return TraValue::ChildCount() + 1;
  }
  return TraValue::RemoveChild(child);
}

int TraExpression::ChildCount() const { return TraValue::ChildCount() + (FValue1 ? 1 : 0) + (FValue2 ? 1 : 0); }

// Uses the same order as RemoveChild; if the first operand is missing, the second moves up into
// its position.
TraRelative* TraExpression::GetChild(int index) const {
  const int ordinary = TraValue::ChildCount();
  if (index < ordinary) return TraValue::GetChild(index);
  if (index == ordinary && FValue1) return FValue1;
  return FValue2;
}

// A referenced operand may be destroyed before this node; clearing the slot keeps Execute and the
// destructor from using a dead pointer.
void TraExpression::Notify(TraCommunicator* sender, int operation) {
  TraValue::Notify(sender, operation);
  if (operation != raopDestroying) return;
  if (sender == FValue1) FValue1 = nullptr;
  if (sender == FValue2) FValue2 = nullptr;
}

void TraExpression::PrepareRun() {
  TraValue::PrepareRun();
  if (FValue1) FValue1->PrepareRun();
  if (FValue2) FValue2->PrepareRun();
}

// For arithmetic the first operand's type stands for the whole node: an Integer plus a Double
// reports Integer.
TraDataType TraExpression::GetDataType() const {
  if (kRelational.Has(Operator) || kLogical.Has(Operator)) return D::daBoolean;
  if (FValue1) return FValue1->GetDataType();
  if (FValue2) return FValue2->GetDataType();
  return D::daUnknown;
}

std::string TraExpression::GetAsText() const {
  const std::string& name = EnumInfoOf(TraDataType{}).NameOf(static_cast<int>(ReturnDataType));
  return AllowAssignment ? "Assignment: " + name : name;
}

// An assignment yields nullptr, as it has no value of its own. For binary nodes the right operand
// runs before the left, and both run even for and and or, so side effects in either one happen.
TraValue* TraExpression::Execute() {
  if (Operator == T::ttColonEqual) {
    TraValue* right = FValue2 ? FValue2->Execute() : nullptr;
    if (right && FValue1) FValue1->AssignValue(right);
    return nullptr;
  }
  if (IsUnaryNode()) {
    // The operand runs once: a call in it must not run twice.
    TraValue* operand = FValue1 ? FValue1->Execute() : nullptr;
    return operand ? operand->Operate(nullptr, Operator) : nullptr;
  }
  TraValue* right = FValue2 ? FValue2->Execute() : nullptr;
  TraValue* left = FValue1 ? FValue1->Execute() : nullptr;
  if (!left) return nullptr;
  if (kRelational.Has(Operator)) return right ? left->Compare(right, Operator) : nullptr;
  if (kOperate.Has(Operator)) return left->Operate(right, Operator);
  // Reached when the node carries no operator from these sets, as at the top of a plain
  // expression, where Value1 holds the whole tree.
  return left;
}

void TraExpression::Compile(TraProgram& program, TraToken* first) {
  // The caller has already read the first token; stepping back lets the loop treat it like the
  // others.
  program.PreviousToken();
  const S end = EndTokens;
  TraExpressionBuilder builder(program, first);
  // operandNext means that an operand must still follow, so ending now is an error. afterOperand
  // tells a binary sign from a unary one: in a - -b the first minus follows an operand and is
  // binary, the second does not and is unary.
  bool targetSet = false, operandNext = !AllowAssignment, afterOperand = false;
  int level = 0;
  S expected = AllowAssignment ? S{T::ttIdentifier, T::ttType} : kOperandStart;
  TraToken* last = first;
  while (TraToken* token = program.ReadExpected(expected + end)) {
    last = token;
    const T code = token->TokenType;
    const bool ends = end.Has(code) && code != T::ttRParen && code != T::ttColonEqual;
    // A right parenthesis ends the expression just at level 0. In an argument such as (a + b)) the
    // first one closes the group and the second ends the argument.
    if (ends || (code == T::ttRParen && end.Has(code) && level == 0) ||
        (code == T::ttColonEqual && end.Has(code))) {
      program.PreviousToken();
      if (operandNext) program.AddError(token, kOperandStart, ceExpected);  // an operator without its operand
      break;
    }
    // The first name of a statement is its target. A name that is no assignable target is tried as
    // a call, which then runs to the statement's own end tokens; other targets stop at the
    // assignment sign or semicolon.
    if ((code == T::ttIdentifier || code == T::ttType) && AllowAssignment && !targetSet) {
      TraValue* target = code == T::ttIdentifier ? program.ResolveTarget(*token) : program.ResolveName(*token);
      bool call = false;
      if (!target && code == T::ttIdentifier) {
        target = program.ResolveCallTarget(*token);
        call = target != nullptr;
      }
      if (!target) {
        program.AddError(token, {}, code == T::ttIdentifier ? ceUndeclaredIdentifier : ceNotTypeIdentifier);
        break;
      }
      target->EndTokens = call ? end : S{T::ttSemiColon, T::ttColonEqual};
      // Attached before it is compiled, so this node already holds the target if compiling it
      // fails.
      SetValue1(target);
      target->Compile(program, token);
      // The target's type becomes the type that the right side is checked against at the end.
      ReturnDataType = target->GetDataType();
      targetSet = true;
      expected = call ? S{} : S{T::ttColonEqual};
    } else if (code == T::ttIdentifier || code == T::ttType) {
      TraValue* operand = program.ResolveName(*token);
      if (!operand) {
        program.AddError(token, {}, code == T::ttIdentifier ? ceUndeclaredIdentifier : ceNotTypeIdentifier);
        break;
      }
      // Pushed before compiling, so the builder frees the operand if an error ends the loop.
      builder.PushOperand(operand);
      operand->EndTokens = kAfterOperand + end + operand->EndTokens;
      operand->Compile(program, token);
      afterOperand = true;
    } else if (code == T::ttNumber || code == T::ttString) {
      builder.PushOperand(raCreateLiteral(*token));
      afterOperand = true;
    } else if (code == T::ttLParen) {
      builder.OpenGroup();
      ++level;
      operandNext = true;
      afterOperand = false;
    } else if (code == T::ttRParen) {
      if (--level < 0) {
        program.AddError(token, {}, ceMissingRightParen);
        break;
      }
      if (!builder.CloseGroup(*token)) break;
      afterOperand = true;
    } else if (code == T::ttColonEqual) {
      Operator = T::ttColonEqual;
      operandNext = true;
      afterOperand = false;
    } else if (!afterOperand && (code == T::ttPlus || code == T::ttMinus || code == T::ttNot)) {
      token->SetUnary(true);
      // The token's type is read again because code was taken before SetUnary; Level and Reduce
      // recognise unary operators by their unary codes.
      builder.PushUnary(code == T::ttNot ? T::ttNot : token->TokenType);
      operandNext = true;
    } else if (afterOperand && kBinary.Has(code) && code != T::ttNot) {
      if (!builder.PushBinary(code, *token)) break;
      operandNext = true;
      afterOperand = false;
    } else {
      program.AddError(token, {}, ceUnexpectedToken);
      break;
    }
    if (afterOperand) {
      operandNext = false;
      // A right parenthesis is expected here only inside a group; at level 0 it is accepted
      // through the end tokens.
      expected = kAfterOperand + (level > 0 ? S{T::ttRParen} : S{});
    } else if (operandNext) {
      expected = kOperandStart;
    }
  }
  // The builder's destructor frees the operands collected so far.
  if (program.HasErrors()) return;
  TraValue* root = builder.Finish(last);
  if (program.HasErrors()) return Discard(root);
  if (root && !raTypesCompatible(root->GetDataType(), ReturnDataType)) {
    const std::string member = Operator == T::ttColonEqual ? raTargetMemberName(Value1()) : std::string();
    if (member.empty()) program.AddError(first, {}, ceIncompatibleTypes);
    else program.AddMemberError(first, ceIncompatibleTypes, member);
    return Discard(root);
  }
  // After a call statement root is null and Value1 keeps the call.
  if (Operator == T::ttColonEqual) SetValue2(root);
  else if (root) SetValue1(root);
}

// Symmetric, but not transitive: Enum matches Integer and Integer matches Double, yet Enum and
// Double do not match. An unknown type matches everything, so it raises no compile error. Variant
// matches all types except Method.
bool raTypesCompatible(TraDataType a, TraDataType b) {
  if (a == D::daUnknown || b == D::daUnknown || a == b) return true;
  const auto both = [&](std::initializer_list<D> set) { return In(a, set) && In(b, set); };
  if (both({D::daInteger, D::daObject, D::daClass}) || both({D::daInteger, D::daEnum})) return true;
  if (both({D::daInteger, D::daSingle, D::daDouble, D::daExtended, D::daCurrency, D::daDateTime, D::daDate,
            D::daTime}))
    return true;
  if (both({D::daChar, D::daString})) return true;
  return (a == D::daVariant && b != D::daMethod) || (b == D::daVariant && a != D::daMethod);
}
