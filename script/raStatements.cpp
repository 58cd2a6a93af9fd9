/*
 * Compiles and runs if, case, for, while and repeat statements. Each Compile is a state machine
 * over the program's tokens: ReadExpected gives the next token out of the expected set, its branch
 * files a part or body statement and picks the next set, and the closing semicolon is put back for
 * the caller. Else parts and further case branches form a chain, each link in the part slot of the
 * one before. Execute evaluates the parts to decide whether the body runs; loops count each round
 * as a step and free its temporaries.
 */
#include "script/raStatements.h"

#include "script/raExpression.h"
#include "script/raProgram.h"
#include "script/raRunContext.h"
#include "script/raValues.h"

IMPLEMENT_CLASSINFO(TraCompoundStatement,
                    (TClassInfo::Define<TraCompoundStatement, TraStatement>("TraCompoundStatement")))
IMPLEMENT_CLASSINFO(TraControlFlow, (TClassInfo::Define<TraControlFlow, TraCompoundStatement>("TraControlFlow")))
IMPLEMENT_CLASSINFO(TraIfStatement, (TClassInfo::Define<TraIfStatement, TraControlFlow>("TraIfStatement")))
IMPLEMENT_CLASSINFO(TraCaseStatement, (TClassInfo::Define<TraCaseStatement, TraControlFlow>("TraCaseStatement")
                                           .Property("HasSelector", &TraCaseStatement::HasSelector)))
IMPLEMENT_CLASSINFO(TraForLoop, (TClassInfo::Define<TraForLoop, TraCompoundStatement>("TraForLoop")
                                     .Property("IsDownTo", &TraForLoop::IsDownTo)))
IMPLEMENT_CLASSINFO(TraConditionalLoop,
                    (TClassInfo::Define<TraConditionalLoop, TraCompoundStatement>("TraConditionalLoop")))
IMPLEMENT_CLASSINFO(TraWhileLoop, (TClassInfo::Define<TraWhileLoop, TraConditionalLoop>("TraWhileLoop")))
IMPLEMENT_CLASSINFO(TraRepeatLoop, (TClassInfo::Define<TraRepeatLoop, TraConditionalLoop>("TraRepeatLoop")))

namespace {

using T = TraTokenType;
using D = TraDataType;
using S = TraTokenSet;

const S kExpressionStart = {T::ttIdentifier, T::ttNumber, T::ttString, T::ttType,
                            T::ttLParen,     T::ttMinus,  T::ttPlus,   T::ttNot};
const S kBranchStart = {T::ttIdentifier, T::ttBegin, T::ttCase, T::ttFor, T::ttIf, T::ttRepeat, T::ttWhile};
const S kNestedKeywords = {T::ttCase, T::ttFor, T::ttIf, T::ttRepeat, T::ttWhile};

// A new expression filed into owner by childType and compiled from first.
TraExpression* CompileExpression(TraProgram& program, TraStatement& owner, int32_t childType, bool allowAssignment,
                                 D returnType, S endSet, TraToken* first) {
  auto* expression = new TraExpression();
  expression->AllowAssignment = allowAssignment;
  expression->ReturnDataType = returnType;
  expression->EndTokens = endSet;
  expression->SetLineNo(first->Line);
  // The child type must be set before the parent, because AddChild picks the slot by it. Filing
  // comes before compiling, so the owner already holds the expression when compiling stops at an
  // error.
  expression->SetChildType(childType);
  expression->SetParent(&owner);
  expression->Compile(program, first);
  return expression;
}

// A body statement that starts with an expression token.
void CompileBodyExpression(TraProgram& program, TraStatement& owner, S endSet, TraToken* first) {
  CompileExpression(program, owner, rack::Statement, true, D::daUnknown, endSet, first);
}

// Frees the temporaries of each loop round; the values made before the loop stay.
class TRoundBin {
public:
  // The mark is the bin's count before the first round. With 4 temporaries made earlier and 3 in a
  // round, EndRound cuts the bin from 7 back to 4. Without a bin it does nothing.
  TRoundBin() : FBin(raRunningBin()), FMark(FBin ? FBin->Count() : 0) {}
  void EndRound() {
    if (FBin) FBin->EmptyTo(FMark);
  }

private:
  TraThrowAwayBin* FBin;
  int FMark;
};

// A bound read as an integer; other numbers are truncated.
bool BoundValue(TraExpression* bound, int64_t& out) {
  TraValue* value = bound ? bound->Execute() : nullptr;
  if (!value) return false;
  // Converting in a local value leaves the bound's own value as it was. Without a result or a
  // conversion the answer is false and out keeps its old content.
  TraIntegerValue integer;
  if (!integer.AssignValue(value)) return false;
  out = integer.Value();
  return true;
}

}  // namespace

// --- statements with parts

TraCompoundStatement::~TraCompoundStatement() {
  for (TraStatement*& part : FParts) FreeChild(part);
}

// Slot n - 1 holds the part of type n, so an else part, type 2, goes to FParts[1]. A part already
// there is freed first; other types are left to TraStatement.
void TraCompoundStatement::AddChild(TraRelative* child) {
  const int32_t type = child->GetChildType();
  if (!IsPart(type)) return TraStatement::AddChild(child);
  TraStatement*& part = FParts[static_cast<size_t>(type - 1)];
  FreeChild(part);
  part = child->AsStatement();
}

int TraCompoundStatement::RemoveChild(TraRelative* child) {
  for (TraStatement*& part : FParts)
    if (child && part == child) {
      part = nullptr;
      return 0;
    }
  return TraStatement::RemoveChild(child);
}

void TraCompoundStatement::PrepareRun() {
  TraStatement::PrepareRun();
  for (TraStatement* part : FParts)
    if (part) part->PrepareRun();
}

TraExpression* TraCompoundStatement::ExpressionPart(int32_t childType) const {
  return static_cast<TraExpression*>(Part(childType));
}

// --- control flow

TraControlFlow* TraControlFlow::ElsePart() const { return static_cast<TraControlFlow*>(Part(rack::ElsePart)); }

void TraControlFlow::CompileElsePart(TraProgram& program, TraControlFlow* part, TraToken* first) {
  part->SetLineNo(first->Line);
  part->SetChildType(rack::ElsePart);
  part->SetParent(this);
  // Each link compiles inside the one before it, so a chain of 50 else if parts nests 50 deep.
  // When EnterNesting refuses, the part stays filed but uncompiled and LeaveNesting is skipped.
  if (!program.EnterNesting(first)) return;
  part->Compile(program, first);
  program.LeaveNesting();
}

// --- if

TraExpression* TraIfStatement::Condition() const { return ExpressionPart(rack::Condition); }

void TraIfStatement::Compile(TraProgram& program, TraToken* first) {
  // An else part uses this method too, entered with the else token, and starts in the body without
  // a condition. In "if a then b else if c then d;" the second object starts at else, meets if,
  // and takes c as its own condition.
  const bool fromElse = first->TokenType == T::ttElse;
  // afterElse holds only for the token right after else; a later if starts a nested statement
  // instead.
  bool conditionNext = !fromElse, inBody = fromElse, afterElse = fromElse;
  S expected = fromElse ? kExpressionStart + S{T::ttBegin, T::ttIf} : kExpressionStart;
  while (TraToken* token = program.ReadExpected(expected)) {
    const T code = token->TokenType;
    const bool startsExpression = kExpressionStart.Has(code);
    if (code == T::ttSemiColon) {
      program.PreviousToken();
      return;
    }
    if (code == T::ttElse) {
      CompileElsePart(program, new TraIfStatement(), token);
      return;
    }
    if (code == T::ttIf && afterElse) {
      // else if: this part takes a condition of its own.
      conditionNext = true;
      inBody = afterElse = false;
      expected = {T::ttIdentifier, T::ttLParen};
      continue;
    }
    afterElse = false;
    if (startsExpression && conditionNext) {
      CompileExpression(program, *this, rack::Condition, false, D::daBoolean, {T::ttThen}, token);
      conditionNext = false;
      expected = {T::ttThen};
    } else if (code == T::ttThen) {
      inBody = true;
      expected = kBranchStart;
    } else if (startsExpression && inBody) {
      CompileBodyExpression(program, *this, {T::ttSemiColon, T::ttElse}, token);
      expected = {T::ttSemiColon, T::ttElse};
    } else if (code == T::ttBegin) {
      program.CompileBlock(*this, {T::ttEnd});
      expected = {T::ttEnd};
    } else if (code == T::ttEnd) {
      expected = {T::ttSemiColon, T::ttElse};
    } else if (kNestedKeywords.Has(code)) {
      // A nested if reads an else that follows it, so in "if a then if b then c else d" the else
      // belongs to the inner if.
      program.CompileStatement(*this, token);
      expected = {T::ttSemiColon, T::ttElse};
    } else {
      program.AddError(token, {}, ceUnexpectedToken);
    }
  }
}

TraValue* TraIfStatement::Execute() {
  // A plain else part has no condition and runs whenever it is reached. Control passes down the
  // chain until one link takes it, so at most one body runs.
  if (!Condition() || raIsTrue(Condition()->Execute())) RunChildren();
  else if (ElsePart()) ElsePart()->Execute();
  return nullptr;
}

// --- case

TraExpression* TraCaseStatement::Selector() const { return ExpressionPart(rack::Selector); }

TraCaseStatement::~TraCaseStatement() {
  // Has to happen in this destructor, while calls still reach this class's overrides: a deleted
  // label leaves FLabels through them, which is what ends the loop. References belong to others
  // and are only unlinked.
  while (!FLabels.empty()) {
    TraValue* label = FLabels.back();
    if (label->IsReference) {
      FLabels.pop_back();
      RemoveNotify(label);
    } else {
      delete label;  // takes itself out of the list
    }
  }
}

void TraCaseStatement::AddChild(TraRelative* child) {
  if (child->GetChildType() == rack::Label) FLabels.push_back(static_cast<TraValue*>(child));
  else TraControlFlow::AddChild(child);
}

int TraCaseStatement::RemoveChild(TraRelative* child) {
  if (child->GetChildType() == rack::Label) return RemoveFrom(FLabels, child);
  return TraControlFlow::RemoveChild(child);
}

// A referenced label may die before this statement; its entries are then dropped so that no later
// run compares a dangling pointer. The walk goes backwards because erasing an entry shifts those
// behind it.
void TraCaseStatement::Notify(TraCommunicator* sender, int operation) {
  TraControlFlow::Notify(sender, operation);
  if (operation != raopDestroying) return;
  // The sender is half destroyed: compare addresses as communicators only.
  for (size_t i = FLabels.size(); i-- > 0;)
    if (static_cast<TraCommunicator*>(FLabels[i]) == sender) FLabels.erase(FLabels.begin() + static_cast<std::ptrdiff_t>(i));
}

void TraCaseStatement::PrepareRun() {
  TraControlFlow::PrepareRun();
  for (TraValue* label : FLabels) label->PrepareRun();
}

// Both ways end in FLabels: a reference is stored directly and linked for Notify, an owned label
// gets there through SetParent and AddChild, which is why its child type comes first.
void TraCaseStatement::AddLabel(TraValue* label) {
  if (label->IsReference) {
    FLabels.push_back(label);
    AddNotify(label);
    return;
  }
  label->SetChildType(rack::Label);
  label->SetParent(this);
}

// Undoes AddLabel and hands the label to the caller, who then owns it unless it is a reference.
// The list must not be empty.
TraValue* TraCaseStatement::TakeLastLabel() {
  TraValue* label = FLabels.back();
  if (label->IsReference) {
    FLabels.pop_back();
    RemoveNotify(label);
  } else {
    label->SetParent(nullptr);
  }
  return label;
}

// Reads up to the colon and leaves it for Compile. For "1, 3..5:" it stores 1, then 3; the dots
// set range, so on reading 5 it takes 3 back and stores the subrange 3..5, leaving two labels.
void TraCaseStatement::CompileLabels(TraProgram& program) {
  S expected = {T::ttIdentifier, T::ttNumber, T::ttMinus};
  bool minus = false, range = false;
  while (TraToken* token = program.ReadExpected(expected)) {
    const T code = token->TokenType;
    if (code == T::ttColon) {
      program.PreviousToken();
      return;
    }
    if (code == T::ttMinus) {
      minus = true;
      expected = {T::ttIdentifier, T::ttNumber};
      continue;
    }
    if (code == T::ttComma || code == T::ttDotDot) {
      range = code == T::ttDotDot;
      expected = {T::ttIdentifier, T::ttNumber, T::ttMinus};
      continue;
    }
    TraValue* value = code == T::ttIdentifier ? program.ResolveName(*token) : raCreateLiteral(*token);
    if (!value) return program.AddError(token, {}, ceUnexpectedToken);
    if (minus && code == T::ttNumber) {
      // Folds a negative number while compiling: for -5 the literal 5 is negated into a new value
      // and deleted. Operate leaves its result in the bin, so the literal needs one first, and
      // Remove takes the result out again because the label list is to own it.
      value->SetThrowAwayBin(&program.ThrowAwayBin());
      TraValue* negated = value->Operate(nullptr, T::ttUnaryMinus);
      delete value;
      program.ThrowAwayBin().Remove(negated);
      value = negated;
    }
    minus = false;
    value->EndTokens = {T::ttComma, T::ttColon, T::ttDotDot};
    value->Compile(program, token);
    if (range && !FLabels.empty()) {
      auto* subrange = new TraSubrangeValue();
      subrange->SetBounds(TakeLastLabel(), value);
      value = subrange;
    }
    AddLabel(value);
    // A finished range cannot be extended, so the second pair of dots in "1..3..5" is not
    // accepted.
    expected = range ? S{T::ttComma, T::ttColon} : S{T::ttComma, T::ttColon, T::ttDotDot};
    range = false;
  }
}

void TraCaseStatement::Compile(TraProgram& program, TraToken* first) {
  enum class TPhase { Selector, Of, Labels, Statement, AfterStatement };
  TPhase phase = HasSelector ? TPhase::Selector : TPhase::Labels;
  bool blockOpen = false, caseEnded = false;
  S expected = HasSelector ? S{T::ttIdentifier} : S{T::ttIdentifier, T::ttNumber, T::ttMinus, T::ttElse};
  if (!HasSelector) program.PreviousToken();  // a further branch starts at its first label or else
  while (TraToken* token = program.ReadExpected(expected)) {
    const T code = token->TokenType;
    const bool labelStart = code == T::ttIdentifier || code == T::ttNumber || code == T::ttMinus;
    if (phase == TPhase::Selector) {
      CompileExpression(program, *this, rack::Selector, false, D::daUnknown, {T::ttOf}, token);
      phase = TPhase::Of;
      expected = {T::ttOf};
    } else if (phase == TPhase::Of) {
      phase = TPhase::Labels;
      expected = {T::ttIdentifier, T::ttNumber, T::ttMinus};
    } else if (phase == TPhase::Labels && (labelStart || code == T::ttElse) && !FLabels.empty()) {
      // This branch already has labels, so a further label or else opens the next one. "case x of
      // 1: a; 2: b; else c; end;" becomes three links: x with 1, then 2, then else, which also
      // reads the closing end.
      auto* next = new TraCaseStatement();
      next->HasSelector = false;
      CompileElsePart(program, next, token);
      return;
    } else if (phase == TPhase::Labels && labelStart) {
      program.PreviousToken();
      CompileLabels(program);
      expected = {T::ttColon};
    } else if (phase == TPhase::Labels && code == T::ttElse) {
      // The else branch gets a constant as its only label, owned because IsReference is off, so
      // that its list is not empty; FElseBranch, not a comparison, makes it match.
      auto* elseLabel = new TraVariableValue("else", new TraBooleanValue(true));
      elseLabel->IsReference = false;
      AddLabel(elseLabel);
      FElseBranch = true;
      phase = TPhase::Statement;
      expected = kBranchStart;
    } else if (phase == TPhase::Labels && code == T::ttEnd) {
      // Tells the semicolon after the case's end, which closes the statement, from one that closes
      // a branch.
      caseEnded = true;
      phase = TPhase::AfterStatement;
      expected = {T::ttSemiColon};
    } else if (code == T::ttColon) {
      phase = TPhase::Statement;
      expected = kBranchStart;
    } else if (phase == TPhase::Statement && code == T::ttIdentifier) {
      CompileBodyExpression(program, *this, {T::ttSemiColon}, token);
      phase = TPhase::AfterStatement;
      expected = {T::ttSemiColon};
    } else if (phase == TPhase::Statement && code == T::ttBegin) {
      program.CompileBlock(*this, {T::ttEnd});
      blockOpen = true;
      expected = {T::ttEnd};
    } else if (phase == TPhase::Statement && code == T::ttEnd && blockOpen) {
      blockOpen = false;
      phase = TPhase::AfterStatement;
      expected = {T::ttSemiColon};
    } else if (phase == TPhase::Statement && kNestedKeywords.Has(code)) {
      program.CompileStatement(*this, token);
      phase = TPhase::AfterStatement;
      expected = {T::ttSemiColon};
    } else if (code == T::ttSemiColon && caseEnded) {
      program.PreviousToken();
      return;
    } else if (code == T::ttSemiColon) {
      phase = TPhase::Labels;
      expected = FElseBranch ? S{T::ttEnd} : S{T::ttIdentifier, T::ttNumber, T::ttMinus, T::ttElse, T::ttEnd};
    } else {
      program.AddError(token, {}, ceUnexpectedToken);
    }
  }
}

// Only the first branch holds the selector; the others climb to it through their parents. The
// expression runs anew at every call, nothing is cached.
TraValue* TraCaseStatement::EvaluateSelector() {
  if (HasSelector) return Selector() ? Selector()->Execute() : nullptr;
  auto* before = dynamic_cast<TraCaseStatement*>(Parent());
  return before ? before->EvaluateSelector() : nullptr;
}

TraValue* TraCaseStatement::Execute() {
  // Without a selector value no branch runs, not even else.
  if (!EvaluateSelector()) return nullptr;
  bool matched = FElseBranch;
  for (size_t i = 0; !matched && i < FLabels.size(); ++i) {
    TraValue* selector = EvaluateSelector();
    matched = selector && raIsTrue(FLabels[i]->Compare(selector, T::ttEqual));
  }
  if (matched) RunChildren();
  else if (ElsePart()) ElsePart()->Execute();
  return nullptr;
}

// --- for

void TraForLoop::Compile(TraProgram& program, TraToken*) {
  enum class TPhase { Variable, Start, End, Body, Done };
  TPhase phase = TPhase::Variable;
  S expected = {T::ttIdentifier};
  while (TraToken* token = program.ReadExpected(expected)) {
    const T code = token->TokenType;
    const bool operand = code == T::ttIdentifier || code == T::ttNumber;
    if (operand && phase == TPhase::Variable && !Part(rack::LoopVariable)) {
      CompileExpression(program, *this, rack::LoopVariable, false, D::daInteger, {T::ttColonEqual}, token);
      expected = {T::ttColonEqual};
    } else if (code == T::ttColonEqual) {
      phase = TPhase::Start;
      expected = {T::ttIdentifier, T::ttNumber};
    } else if (operand && phase == TPhase::Start) {
      CompileExpression(program, *this, rack::StartBound, false, D::daInteger, {T::ttTo, T::ttDownTo}, token);
      expected = {T::ttTo, T::ttDownTo};
    } else if (code == T::ttTo || code == T::ttDownTo) {
      IsDownTo = code == T::ttDownTo;
      phase = TPhase::End;
      expected = {T::ttIdentifier, T::ttNumber};
    } else if (operand && phase == TPhase::End) {
      CompileExpression(program, *this, rack::EndBound, false, D::daInteger, {T::ttDo}, token);
      expected = {T::ttDo};
    } else if (code == T::ttDo) {
      phase = TPhase::Body;
      expected = {T::ttIdentifier, T::ttBegin};
    } else if (code == T::ttIdentifier && phase == TPhase::Body) {
      CompileBodyExpression(program, *this, {T::ttSemiColon}, token);
      phase = TPhase::Done;
      expected = {T::ttSemiColon};
    } else if (code == T::ttBegin && phase == TPhase::Body) {
      program.CompileBlock(*this, {T::ttEnd});
      expected = {T::ttEnd};
    } else if (code == T::ttEnd) {
      phase = TPhase::Done;
      expected = {T::ttSemiColon};
    } else if (code == T::ttSemiColon || code == T::ttElse) {
      program.PreviousToken();
      return;
    } else {
      program.AddError(token, {}, ceUnexpectedToken);
    }
  }
}

TraValue* TraForLoop::Execute() {
  int64_t start = 0, end = 0;
  TraExpression* startBound = ExpressionPart(rack::StartBound);
  TraExpression* endBound = ExpressionPart(rack::EndBound);
  // Both bounds run once, before the first round; for downto the end bound goes first. If either
  // gives no number, the loop is skipped and the variable stays as it was.
  if (IsDownTo) {
    if (!BoundValue(endBound, end) || !BoundValue(startBound, start)) return nullptr;
  } else if (!BoundValue(startBound, start) || !BoundValue(endBound, end)) {
    return nullptr;
  }
  TraExpression* loopVariable = ExpressionPart(rack::LoopVariable);
  TraValue* variable = loopVariable ? loopVariable->Value1() : nullptr;
  if (!variable) return nullptr;
  // One counter value serves every round; it is a local of this run.
  TraIntegerValue counter(static_cast<int32_t>(start));
  // Assigned even if no round follows: 5 to 3 runs nothing but leaves 5 in the variable.
  variable->AssignValue(&counter);
  TRoundBin bin;
  // i alone steers the loop. The body may assign to the loop variable, but the next round gets it
  // from counter again.
  for (int64_t i = start; IsDownTo ? i >= end : i <= end;) {
    raCountStep(*this);
    RunChildren();
    bin.EndRound();
    i += IsDownTo ? -1 : 1;
    // i is 64-bit, so leaving the 32-bit range is noticed before the cast. The variable is set
    // before the test and ends one past the bound: 1 to 3 leaves 4, and a bound of 2147483647
    // throws after its last round.
    if (i < INT32_MIN || i > INT32_MAX) throw EIntOverflow(SIntOverflow);
    counter.SetValue(static_cast<int32_t>(i));
    variable->AssignValue(&counter);
  }
  return nullptr;
}

// --- while and repeat

TraExpression* TraConditionalLoop::Condition() const { return ExpressionPart(rack::Condition); }

void TraWhileLoop::Compile(TraProgram& program, TraToken*) {
  bool conditionNext = true, inBody = false;
  S expected = kExpressionStart;
  while (TraToken* token = program.ReadExpected(expected)) {
    const T code = token->TokenType;
    if (kExpressionStart.Has(code) && conditionNext) {
      CompileExpression(program, *this, rack::Condition, false, D::daBoolean, {T::ttDo}, token);
      conditionNext = false;
      expected = {T::ttDo};
    } else if (code == T::ttDo) {
      inBody = true;
      expected = {T::ttIdentifier, T::ttBegin};
    } else if (code == T::ttIdentifier && inBody) {
      CompileBodyExpression(program, *this, {T::ttSemiColon}, token);
      inBody = false;
      expected = {T::ttSemiColon};
    } else if (code == T::ttBegin && inBody) {
      program.CompileBlock(*this, {T::ttEnd});
      inBody = false;
      expected = {T::ttEnd};
    } else if (code == T::ttEnd) {
      expected = {T::ttSemiColon, T::ttElse};
    } else if (code == T::ttSemiColon || code == T::ttElse) {
      // An else seen here belongs to an enclosing if, so it goes back like the semicolon.
      program.PreviousToken();
      return;
    } else {
      program.AddError(token, {}, ceUnexpectedToken);
    }
  }
}

TraValue* TraWhileLoop::Execute() {
  // The mark precedes the first test, so what a test leaves in the bin is freed with the round it
  // starts; the leftovers of the last, failed test stay for the bin's owner.
  TRoundBin bin;
  while (raIsTrue(Condition() ? Condition()->Execute() : nullptr)) {
    // Counted before the body, so even an endless loop with an empty body reaches the step limit.
    raCountStep(*this);
    RunChildren();
    bin.EndRound();
  }
  return nullptr;
}

void TraRepeatLoop::Compile(TraProgram& program, TraToken*) {
  bool conditionNext = false;
  S expected = {T::ttIdentifier};
  while (TraToken* token = program.ReadExpected(expected)) {
    const T code = token->TokenType;
    if (code == T::ttUntil) {
      conditionNext = true;
      expected = kExpressionStart;
    } else if (conditionNext && kExpressionStart.Has(code)) {
      CompileExpression(program, *this, rack::Condition, false, D::daBoolean, {T::ttSemiColon, T::ttElse}, token);
      conditionNext = false;
      expected = {T::ttSemiColon, T::ttElse};
    } else if (code == T::ttIdentifier && !Condition()) {
      // The first body token is put back so that CompileBlock reads the statements from their
      // start; until stays for this loop to read.
      program.PreviousToken();
      program.CompileBlock(*this, {T::ttUntil});
      expected = {T::ttUntil};
    } else if (code == T::ttSemiColon || code == T::ttElse) {
      program.PreviousToken();
      return;
    } else {
      program.AddError(token, {}, ceUnexpectedToken);
    }
  }
}

TraValue* TraRepeatLoop::Execute() {
  TRoundBin bin;
  // The body runs before the first test, and its temporaries are freed before the condition is
  // evaluated; what the condition makes goes at the end of the next round, if there is one.
  do {
    raCountStep(*this);
    RunChildren();
    bin.EndRound();
  } while (!raIsTrue(Condition() ? Condition()->Execute() : nullptr));
  return nullptr;
}
