/*
 * Compiles a script program from source text into a tree of statements and runs it. CompileProgram
 * tokenizes the source and reads heading, parameters, constants, variables and body with a method
 * for each, asking the language library and the hooks what names mean. Each step holds the set of
 * token types allowed next, and a recorded error makes ReadExpected return null, which ends the
 * parse loops. Execute then prepares the values and runs the statements in order. New source text
 * drops the compiled statements, so a compile has to come before the next run.
 */
#include "script/raProgram.h"

#include "platform/core/SysUtils.h"
#include "script/ppRTTI.h"
#include "script/raEnumTypes.h"
#include "script/raExpression.h"
#include "script/raLanguageLibrary.h"
#include "script/raRunContext.h"
#include "script/raStatements.h"
#include "script/raValues.h"

IMPLEMENT_CLASSINFO(TraSyntaxError, (TClassInfo::Define<TraSyntaxError, TraRelative>("TraSyntaxError")
                                         .Property("ErrorCode", &TraSyntaxError::ErrorCode)
                                         .Property("Msg", &TraSyntaxError::Msg)
                                         .Property("LineNo", &TraSyntaxError::LineNo)
                                         .Property("CharPos", &TraSyntaxError::CharPos)))
IMPLEMENT_CLASSINFO(TraProgram, (TClassInfo::Define<TraProgram, TraStatement>("TraProgram")
                                     .Property("ProgramName", &TraProgram::ProgramName)
                                     .Property("ProgramType", &TraProgram::GetProgramType, &TraProgram::SetProgramType)
                                     .Property("Source", &TraProgram::GetSource, &TraProgram::SetSource)
                                     .Property("SourceModified", &TraProgram::SourceModified)
                                     .Property("IsFunctionType", &TraProgram::IsFunctionType)
                                     .Property("Hidden", &TraProgram::Hidden)
                                     .Property("Locked", &TraProgram::Locked)))
IMPLEMENT_CLASSINFO(TraDeclarationProgram,
                    (TClassInfo::Define<TraDeclarationProgram, TraProgram>("TraDeclarationProgram")))
IMPLEMENT_CLASSINFO(TraConstProgram, (TClassInfo::Define<TraConstProgram, TraDeclarationProgram>("TraConstProgram")))
IMPLEMENT_CLASSINFO(TraVarProgram, (TClassInfo::Define<TraVarProgram, TraDeclarationProgram>("TraVarProgram")))

namespace {

using T = TraTokenType;
using S = TraTokenSet;

constexpr const char* kLineBreak = "\r\n";

// The tokens CompileBlock accepts where a statement may start; it adds the closing tokens of the
// block at hand.
const S kStatementStarters = {T::ttIdentifier, T::ttType, T::ttLParen, T::ttCase, T::ttEnd,
                              T::ttFor,        T::ttIf,   T::ttRepeat, T::ttWhile};

// Names compare without regard to case, and the first match wins.
TraVariableValue* FindIn(const std::vector<TraVariableValue*>& list, std::string_view name) {
  for (TraVariableValue* v : list)
    if (SameText(v->VarName, name)) return v;
  return nullptr;
}

// Files a new named value into the program by its ChildType.
TraVariableValue* Declare(TraProgram& program, const std::string& name, TraValue* value, int32_t childType) {
  // The child type has to be set before SetParent, since AddChild picks the list by that type. The
  // program owns the variable from then on.
  auto* variable = new TraVariableValue(name, value);
  variable->SetChildType(childType);
  variable->SetParent(&program);
  return variable;
}

}  // namespace

// With these defaults a program stands alone: lookups find nothing, CheckDeclaration accepts the
// name, and SourceChanged returns false, so no other program is told of an edit.
void TraProgramHooks::AfterCompile(TraProgram&) {}
TraValue* TraProgramHooks::FindGlobalConstant(std::string_view) { return nullptr; }
TraValue* TraProgramHooks::FindGlobalVariable(std::string_view) { return nullptr; }
TraValue* TraProgramHooks::FindProgram(TraProgram&, std::string_view, bool) { return nullptr; }
TObject* TraProgramHooks::FindObject(std::string_view) { return nullptr; }
TraSyntaxError* TraProgramHooks::CheckDeclaration(TraProgram&, const TraToken&) { return nullptr; }
bool TraProgramHooks::SourceChanged(TraProgram&) { return false; }

// An enum starts at ordinal 0 under its type's name, and a class or object value is made for the
// registered class of that name. The result can be null, which callers have to test before they
// declare a variable with it.
TraValue* raCreateTypedValue(const TraToken& typeToken) {
  const TraDataType d = typeToken.DataType;
  if (d == TraDataType::daEnum) {
    auto* word = dynamic_cast<const TraWordToken*>(&typeToken);
    return new TraEnumValue(word ? word->TypeName : typeToken.Text, 0);
  }
  if (d == TraDataType::daClass || d == TraDataType::daObject)
    return raLanguageLibrary().CreateClassValue(TraRTTIClassRegistry::FindClassByName(typeToken.Text));
  return raCreateValue(d);
}

TraProgram::TraProgram() = default;

// The children are freed here and not left to the base class: after this destructor the lists are
// gone, and RemoveChild no longer reaches this class.
TraProgram::~TraProgram() { DropCompiledForm(true); }

void TraProgram::AddChild(TraRelative* child) {
  switch (child->GetChildType()) {
    case rack::Parameter: FParams.push_back(static_cast<TraVariableValue*>(child)); break;
    case rack::Constant: FConstants.push_back(static_cast<TraVariableValue*>(child)); break;
    case rack::LocalVariable: FVariables.push_back(static_cast<TraVariableValue*>(child)); break;
    case rack::SyntaxError: FErrors.push_back(static_cast<TraSyntaxError*>(child)); break;
    default: TraStatement::AddChild(child); break;
  }
}

// The child type picks the list again, so it must not change while the child is attached.
int TraProgram::RemoveChild(TraRelative* child) {
  switch (child->GetChildType()) {
    case rack::Parameter: return RemoveFrom(FParams, child);
    case rack::Constant: return RemoveFrom(FConstants, child);
    case rack::LocalVariable: return RemoveFrom(FVariables, child);
    case rack::SyntaxError: return RemoveFrom(FErrors, child);
    default: return TraStatement::RemoveChild(child);
  }
}

// SetSource passes false and so keeps the parameters and the result: after an edit the old
// signature can still be read until the next compile.
void TraProgram::DropCompiledForm(bool withParams) {
  if (FBin) FBin->Empty();
  while (!Children().empty()) delete Children().back();
  FreeChildren(FConstants);
  FreeChildren(FVariables);
  FreeChildren(FErrors);
  if (!withParams) return;
  FreeChildren(FParams);
  if (TraValue* result = ResultValue()) delete result;
}

// The bin is made on first use, so code that touches FBin directly must test it or run after this
// call.
TraThrowAwayBin& TraProgram::ThrowAwayBin() {
  if (!FBin) FBin = std::make_unique<TraThrowAwayBin>();
  return *FBin;
}

void TraProgram::SetSource(const std::string& value) {
  TStringList lines;
  lines.SetText(value);
  // An edit during a compile is ignored. Both texts are compared as a string list gives them back,
  // so a difference in line breaks alone keeps the compiled form.
  if (FCompiling || lines.Text() == FLines.Text()) return;
  FLines.SetText(value);
  // The new lines are already stored, so the hook sees the new source. Its answer decides whether
  // other programs are notified.
  if (FHooks && FHooks->SourceChanged(*this)) SendNotify(this, raopSourceChanged);
  SourceModified = true;
  FLineRangeValid = false;
  FCompiled = false;
  DropCompiledForm(false);
}

void TraProgram::Notify(TraCommunicator* sender, int operation) {
  TraStatement::Notify(sender, operation);
  // Names here may have been resolved to the changed program through FindProgram, so this program
  // must be compiled again. The sender skips itself, because SetSource drops its form and keeps
  // its parameters.
  if (operation == raopSourceChanged && sender != this && dynamic_cast<TraProgram*>(sender)) {
    DropCompiledForm(true);
    FCompiled = false;
  }
}

// A program compiles from its own source, so the outer program and the token are ignored.
void TraProgram::Compile(TraProgram&, TraToken*) { CompileProgram(); }

// The token may be null, as for an empty source; the error then has no position or token text.
// SetParent files the record in FErrors and gives it to the program.
void TraProgram::AddError(const TraToken* token, TraTokenSet expected, int32_t code) {
  auto* error = new TraSyntaxError();
  error->ErrorCode = code;
  error->Msg = TraToken::ErrorMessage(token, expected, code);
  if (token) {
    error->LineNo = token->Line;
    error->CharPos = token->Column;
    error->TokenText = token->Text;
  }
  error->SetParent(this);
}

void TraProgram::AddMemberError(const TraToken* token, int32_t code, const std::string& subject) {
  AddError(token, {}, code);
  // AddError has just appended its record, so back() is that one, and its general message is
  // replaced.
  FErrors.back()->Msg = raMemberMessage(code, subject);
}

TraToken* TraProgram::NextToken() {
  if (FTokenIndex >= FParser.TokenCount()) return nullptr;
  return FParser.Tokens(FTokenIndex++);
}

// Steps back and returns the token that NextToken will deliver next. The section methods use this
// to leave a token they do not consume to their caller.
TraToken* TraProgram::PreviousToken() {
  if (FTokenIndex > 0) --FTokenIndex;
  return FTokenIndex < FParser.TokenCount() ? FParser.Tokens(FTokenIndex) : nullptr;
}

// True means that the parse must stop, also when the error was recorded earlier and this token is
// fine.
bool TraProgram::CheckToken(TraToken* token, TraToken* previous, int32_t code, TraTokenSet expected) {
  if (token) {
    if (!expected.Has(token->TokenType)) AddError(token, expected, code);
  } else {
    // CompileProgram reports an empty source itself, so nothing is added here.
    if (FParser.TokenCount() == 0) return true;
    // No token is left to point at, so both errors take the position of the last one read: one for
    // what was expected, one for the early end.
    if (previous) AddError(previous, expected, code);
    AddError(previous, expected, ceUnexpectedEnd);
  }
  return HasErrors();
}

// Once an error exists no further token is consumed, so the loops built on this method end without
// a trail of follow-up errors. The previous token is fetched before NextToken moves the index.
TraToken* TraProgram::ReadExpected(TraTokenSet expected, int32_t code) {
  if (HasErrors()) return nullptr;
  TraToken* previous = LastToken();
  TraToken* token = NextToken();
  return CheckToken(token, previous, code, expected) ? nullptr : token;
}

// Nested statements compile by recursion, so this limit bounds the depth of the call stack. A
// refused entry does not raise FNesting and must not be paired with LeaveNesting.
bool TraProgram::EnterNesting(const TraToken* token) {
  if (FNesting >= MaxNesting) {
    AddError(token, {}, ceParserError);
    return false;
  }
  ++FNesting;
  return true;
}

// Leaves either a complete program with FCompiled set, or one stripped down to its error records.
void TraProgram::CompileProgram(bool onlyIfNeeded) {
  if (FCompiling || (onlyIfNeeded && FCompiled)) return;
  TraFlagGuard compiling(FCompiling);
  DropCompiledForm(true);
  FCompiled = false;
  FProgramType = T::ttUnknown;
  FTokenIndex = 0;
  FNesting = 0;
  FParser.DropComments = true;
  FParser.StripQuotes = true;
  FParser.Tokenize(GetSource());
  bool complete = false;
  // Unreadable tokens are reported together, and parsing does not begin.
  if (FParser.SyntaxErrorCount() > 0) {
    for (int i = 0; i < FParser.SyntaxErrorCount(); ++i) AddError(FParser.SyntaxErrors(i), {}, ceParserError);
  } else if (FParser.TokenCount() == 0) {
    AddError(nullptr, {}, ceUnexpectedEnd);
  } else {
    TraToken* head = NextToken();
    if (!CheckToken(head, nullptr, ceMissingProcedure, {T::ttProcedure, T::ttFunction})) {
      SetProgramType(head->TokenType);
      TraToken* name = NextToken();
      if (!CheckToken(name, head, ceMissingProgramName, {T::ttIdentifier})) {
        ProgramName = name->Text;
        complete = CompileRest();
      }
    }
  }
  if (complete && !HasErrors()) {
    IsFunctionType = FProgramType == T::ttFunction;
    FCompiled = true;
  } else {
    // Keep only the error records.
    std::vector<TraSyntaxError*> errors;
    // DropCompiledForm frees what is in FErrors, so the records are taken out and detached first
    // and attached again afterwards.
    errors.swap(FErrors);
    for (TraSyntaxError* e : errors) e->SetParent(nullptr);
    DropCompiledForm(true);
    for (TraSyntaxError* e : errors) e->SetParent(this);
  }
  // Runs after success and failure alike, with FCompiling still set, so a SetSource made from this
  // hook has no effect.
  if (FHooks) FHooks->AfterCompile(*this);
}

// Each case sets what may follow, which puts constants before variables and variables before the
// body. For "procedure P; var I: Integer; begin end;" the loop itself sees the first semicolon,
// var, begin, end and the last semicolon; CompileVariables reads what lies between var and begin.
bool TraProgram::CompileRest() {
  S expected = FProgramType == T::ttProcedure ? S{T::ttLParen, T::ttSemiColon} : S{T::ttLParen, T::ttColon};
  while (TraToken* token = ReadExpected(expected)) {
    switch (token->TokenType) {
      case T::ttLParen:
      case T::ttColon:
        CompileParameters(token);
        expected = {T::ttBegin, T::ttConst, T::ttVar};
        break;
      case T::ttSemiColon:
        // The index is already past this semicolon, so index - 2 is the token before it. If that
        // is not end, the semicolon closes a procedure heading without parameters.
        if (FTokenIndex >= 2 && FParser.Tokens(FTokenIndex - 2)->TokenType == T::ttEnd)
          return true;  // what follows is ignored
        expected = {T::ttBegin, T::ttConst, T::ttVar};
        break;
      case T::ttConst:
        CompileConstants();
        expected = {T::ttBegin, T::ttVar};
        break;
      case T::ttVar:
        CompileVariables();
        expected = {T::ttBegin};
        break;
      case T::ttBegin:
        CompileBlock(*this, {T::ttEnd});
        expected = {T::ttEnd};
        break;
      default:  // end
        expected = {T::ttSemiColon};
        break;
    }
  }
  return false;
}

// Reads up to the semicolon that closes the heading. In "(var A, B: Integer; C: String)" the names
// A and B are collected until their type arrives and become writable parameters; C becomes a
// read-only one.
void TraProgram::CompileParameters(TraToken* start) {
  const bool function = FProgramType == T::ttFunction;
  bool byReference = false, complete = false, resultPending = start->TokenType == T::ttColon;
  std::vector<TraToken*> names;
  S expected = resultPending ? S{T::ttType} : S{T::ttIdentifier, T::ttConst, T::ttVar, T::ttRParen};
  // Where nothing but a type may follow, the error gets a code of its own.
  while (TraToken* token = ReadExpected(expected, expected == S{T::ttType} ? ceNotTypeIdentifier : ceExpected)) {
    switch (token->TokenType) {
      case T::ttIdentifier:
        names.push_back(token);
        expected = {T::ttColon, T::ttComma};
        break;
      case T::ttComma:
        expected = {T::ttIdentifier};
        break;
      case T::ttConst:
      case T::ttVar:
        byReference = token->TokenType == T::ttVar;
        expected = {T::ttIdentifier};
        break;
      case T::ttColon:
        expected = {T::ttType};
        break;
      case T::ttType:
        // Once the result is pending, a type belongs to the function and not to collected names.
        if (resultPending) {
          TraValue* value = raCreateTypedValue(*token);
          if (!value) return AddError(token, {}, ceInvalidParameter);
          Declare(*this, "Result", value, rack::ResultValue);
          complete = true;
          expected = {T::ttSemiColon};
          break;
        }
        for (TraToken* name : names) {
          TraValue* value = raCreateTypedValue(*token);
          if (!value) return AddError(token, {}, ceInvalidParameter);
          Declare(*this, name->Text, value, rack::Parameter)->IsReadOnly = !byReference;
        }
        names.clear();
        expected = {T::ttRParen, T::ttSemiColon};
        break;
      case T::ttRParen:
        if (function) {
          resultPending = true;
          expected = {T::ttColon};
        } else {
          complete = true;
          expected = {T::ttSemiColon};
        }
        break;
      default:  // ;
        if (complete) return;
        // var and const hold for one group of names, so the next group starts as read-only again.
        byReference = false;
        expected = {T::ttIdentifier, T::ttConst, T::ttVar};
        break;
    }
  }
}

TraVariableValue* TraProgram::FindDeclared(std::string_view name) const {
  if (TraVariableValue* v = FindIn(FParams, name)) return v;
  if (TraVariableValue* v = FindIn(FConstants, name)) return v;
  return FindIn(FVariables, name);
}

bool TraProgram::CheckNewIdentifier(const TraToken& name) {
  if (FindDeclared(name.Text)) return false;
  if (raLanguageLibrary().IsSystemConstant(name.Text)) {
    AddError(&name, {}, ceSystemConstant);
    return false;
  }
  if (FHooks) {
    if (TraSyntaxError* error = FHooks->CheckDeclaration(*this, name)) {
      // The type is set first so that SetParent files the hook's error in FErrors, after which the
      // program owns it.
      error->SetChildType(rack::SyntaxError);
      error->SetParent(this);
      return false;
    }
  }
  return true;
}

// A value is a literal or a library constant, with a sign allowed before a number or an identifier
// but not before a string. Expressions are not read: "X = -5;" passes, while "X = 2 + 3;" fails at
// the plus.
void TraProgram::CompileConstants() {
  S expected = {T::ttIdentifier};
  TraToken* pending = nullptr;
  bool afterEqual = false, minus = false;
  while (TraToken* token = ReadExpected(expected)) {
    const T code = token->TokenType;
    if (code == T::ttIdentifier && !afterEqual) {
      if (!CheckNewIdentifier(*token)) return AddError(token, {}, ceIdentifierRedeclared);
      pending = token;
      expected = {T::ttEqual};
    } else if (code == T::ttEqual) {
      afterEqual = true;
      expected = {T::ttIdentifier, T::ttNumber, T::ttString, T::ttMinus, T::ttPlus};
    } else if (code == T::ttMinus || code == T::ttPlus) {
      minus = code == T::ttMinus;
      expected = {T::ttIdentifier, T::ttNumber};
    } else if (code == T::ttIdentifier || code == T::ttNumber || code == T::ttString) {
      TraValue* value = code == T::ttIdentifier ? raLanguageLibrary().CreateSystemConstant(token->Text)
                                                : raCreateLiteral(*token);
      if (!value) return AddError(token, {}, ceUndeclaredIdentifier);
      if (minus) {
        // For -5, Operate makes a new value from the literal 5, which is then deleted. Remove
        // takes the new value out of the bin, because the constant will own it and the bin would
        // free it as well.
        value->SetThrowAwayBin(&ThrowAwayBin());
        TraValue* negated = value->Operate(nullptr, T::ttUnaryMinus);
        delete value;
        if (!negated) return AddError(token, {}, ceIncompatibleTypes);
        ThrowAwayBin().Remove(negated);
        value = negated;
      }
      Declare(*this, pending->Text, value, rack::Constant)->IsReadOnly = true;
      afterEqual = minus = false;
      expected = {T::ttSemiColon};
    } else if (code == T::ttSemiColon) {
      expected = {T::ttIdentifier, T::ttBegin, T::ttVar};
    } else {  // begin or var
      PreviousToken();
      return;
    }
  }
}

// Names are gathered until the type is known, and each then gets a value of its own: "A, B:
// Integer" makes two variables.
void TraProgram::CompileVariables() {
  S expected = {T::ttIdentifier};
  std::vector<TraToken*> names;
  while (TraToken* token = ReadExpected(expected)) {
    switch (token->TokenType) {
      case T::ttIdentifier:
        if (!CheckNewIdentifier(*token)) return AddError(token, {}, ceIdentifierRedeclared);
        names.push_back(token);
        expected = {T::ttColon, T::ttComma};
        break;
      case T::ttColon:
        expected = {T::ttType};
        break;
      case T::ttType:
        for (TraToken* name : names)
          if (TraValue* value = raCreateTypedValue(*token)) Declare(*this, name->Text, value, rack::LocalVariable);
        names.clear();
        expected = {T::ttSemiColon};
        break;
      case T::ttComma:
        expected = {T::ttIdentifier};
        break;
      case T::ttSemiColon:
        expected = {T::ttIdentifier, T::ttBegin, T::ttConst};
        break;
      default:  // begin or const
        PreviousToken();
        return;
    }
  }
}

// endSet names the tokens that close the block, and `owner` receives the statements. The closing
// token is put back, so the caller reads it again. Statements are parted by semicolons, but the
// last one may go without.
void TraProgram::CompileBlock(TraCompilable& owner, TraTokenSet endSet) {
  S expected = kStatementStarters + endSet;
  while (TraToken* token = ReadExpected(expected)) {
    if (token->TokenType == T::ttSemiColon) {
      expected = kStatementStarters + endSet;
    } else if (endSet.Has(token->TokenType)) {
      PreviousToken();
      return;
    } else {
      CompileStatement(owner, token);
      expected = S{T::ttSemiColon} + endSet;
    }
  }
}

void TraProgram::CompileStatement(TraCompilable& owner, TraToken* first) {
  TraStatement* statement = nullptr;
  switch (first->TokenType) {
    case T::ttIdentifier:
    case T::ttType:
    case T::ttLParen: {
      auto* expression = new TraExpression();
      // An expression has no closing keyword, so it is told which tokens end it.
      expression->EndTokens = {T::ttSemiColon, T::ttEnd};
      statement = expression;
      break;
    }
    case T::ttCase: statement = new TraCaseStatement(); break;
    case T::ttFor: statement = new TraForLoop(); break;
    case T::ttIf: statement = new TraIfStatement(); break;
    case T::ttRepeat: statement = new TraRepeatLoop(); break;
    case T::ttWhile: statement = new TraWhileLoop(); break;
    default: return;
  }
  // The statement gets its owner before it compiles, so one that fails halfway is freed with the
  // rest of the tree.
  statement->SetLineNo(first->Line);
  statement->SetParent(&owner);
  if (!EnterNesting(first)) return;
  statement->Compile(*this, first);
  LeaveNesting();
}

// Looks at the next token without consuming it. In "A.Caption", with A of a class type, a
// reference to the object replaces the variable; a plain A stays the variable itself.
TraValue* TraProgram::MemberAccessOf(TraValue* value) const {
  auto* variable = dynamic_cast<TraVariableValue*>(value);
  const TraToken* next = FTokenIndex < FParser.TokenCount() ? FParser.Tokens(FTokenIndex) : nullptr;
  if (!variable || !next || (next->TokenType != T::ttPeriod && next->TokenType != T::ttLBracket)) return value;
  const TraDataType d = variable->GetDataType();
  if (d != TraDataType::daClass && d != TraDataType::daObject) return value;
  TraValue* reference = raLanguageLibrary().CreateObjectReference(*variable);
  return reference ? reference : value;
}

// The order of the tests is the order of scope, so a parameter hides a global of the same name,
// and a typecast is tried last. The result may be a variable the program owns or a newly made
// value.
TraValue* TraProgram::ResolveTarget(const TraToken& name) {
  const std::string& text = name.Text;
  if (FProgramType == T::ttFunction && ResultVariable() && SameText(text, "Result")) return ResultVariable();
  if (TraVariableValue* v = FindIn(FParams, text)) return MemberAccessOf(v);
  if (TraVariableValue* v = FindIn(FVariables, text)) return MemberAccessOf(v);
  const TraLanguageLibrary& library = raLanguageLibrary();
  if (FHooks) {
    if (TraValue* v = FHooks->FindGlobalVariable(text)) return MemberAccessOf(v);
    if (TObject* object = FHooks->FindObject(text))
      if (TraValue* v = library.CreateObjectValue(object, text)) return v;
  }
  if (const TClassInfo* cls = TraRTTIClassRegistry::FindClassByName(text))
    if (TraValue* v = library.CreateClassReference(*cls)) return v;
  if (name.TokenType == T::ttType) return library.CreateTypecast(name);
  return nullptr;
}

// Adds the names that ResolveTarget leaves out, beginning with the program's constants. Programs
// are tried before library functions and so hide those of the same name; enum members come last.
TraValue* TraProgram::ResolveName(const TraToken& name) {
  if (TraValue* v = ResolveTarget(name)) return v;
  const std::string& text = name.Text;
  if (TraVariableValue* v = FindIn(FConstants, text)) return v;
  if (FHooks)
    if (TraValue* v = FHooks->FindGlobalConstant(text)) return v;
  const TraLanguageLibrary& library = raLanguageLibrary();
  if (TraValue* v = library.CreateSystemConstant(text)) return v;
  if (FHooks)
    if (TraValue* v = FHooks->FindProgram(*this, text, true)) return v;
  if (TraValue* v = library.CreateFunctionCall(text, false)) return v;
  std::string typeName;
  int ordinal = 0;
  if (raFindEnumValue(text, typeName, ordinal)) {
    if (SameText(typeName, "Boolean")) return new TraBooleanValue(ordinal != 0);
    return new TraEnumValue(typeName, ordinal);
  }
  return nullptr;
}

// Searches programs before library functions, as ResolveName does, but passes the opposite flag to
// both and tries no variables or constants.
TraValue* TraProgram::ResolveCallTarget(const TraToken& name) {
  if (FHooks)
    if (TraValue* v = FHooks->FindProgram(*this, name.Text, false)) return v;
  return raLanguageLibrary().CreateFunctionCall(name.Text, true);
}

void TraProgram::PrepareRun() {
  PrepareChildren();
  // With ParamsBound set, the parameters are not prepared here, so this step does not touch what
  // they hold.
  if (!ParamsBound)
    for (TraVariableValue* p : FParams) p->PrepareRun();
  for (TraVariableValue* c : FConstants) c->PrepareRun();
  for (TraVariableValue* v : FVariables) v->PrepareRun();
}

TraValue* TraProgram::Execute() {
  // The call of ThrowAwayBin() also creates the bin, which lets the loop use FBin without a test.
  TraRunScope scope(LineNo(), ThrowAwayBin());
  PrepareRun();
  for (size_t i = 0; i < Children().size(); ++i) {
    if (TraStatement* statement = Children()[i]->AsStatement()) raRunStatement(*statement);
    // Temporary values live for one statement, so a long program does not pile them up.
    FBin->Empty();
  }
  return ResultVariable() ? ResultVariable()->Value() : nullptr;
}

void TraProgram::SetParamValue(int index, TraValue* value) {
  if (TraValue* storage = GetParamValue(index)) storage->AssignValue(value);
}

TraValue* TraProgram::GetParamValue(int index) const { return Params(index)->Value(); }

std::string TraProgram::GetHeaderLine() { return FLines.Count() > 0 ? FLines.Get(0) : std::string(); }

// Starts right below the first line, so begin and end are part of the text.
std::string TraProgram::GetBodyText() {
  std::string text;
  for (int i = 1; i < FLines.Count(); ++i) text += FLines.Get(i) + kLineBreak;
  return text;
}

void TraProgram::ComputeBodyLines() {
  if (FLineRangeValid) return;
  FLineRangeValid = true;
  const int lastIndex = FLines.Count() - 1;
  if (lastIndex < 0) {
    FFirstBodyLine = 0;
    FLastBodyLine = -1;
    return;
  }
  // A separate parser leaves the tokens of the last compile alone. Comments and strings are read
  // as such, so a begin inside one is not counted.
  TraParser parser;
  parser.Tokenize(GetSource());
  int firstBegin = -1, lastEnd = -1;
  for (int i = 0; i < parser.TokenCount(); ++i) {
    const TraToken* token = parser.Tokens(i);
    if (token->TokenType == T::ttBegin && firstBegin < 0) firstBegin = token->Line;
    if (token->TokenType == T::ttEnd) lastEnd = token->Line;
  }
  FFirstBodyLine = firstBegin < 0 ? 0 : firstBegin;
  FLastBodyLine = lastEnd < 0 ? lastIndex : lastEnd - 2;
  if (FFirstBodyLine > lastIndex) FFirstBodyLine = lastIndex;
  if (FLastBodyLine < FFirstBodyLine) FLastBodyLine = FFirstBodyLine;
}

void TraProgram::SetBodyText(const std::string& text) {
  ComputeBodyLines();
  std::string source;
  for (int i = 0; i < FFirstBodyLine && i < FLines.Count(); ++i) source += FLines.Get(i) + kLineBreak;
  source += text + kLineBreak;
  for (int i = FLastBodyLine + 1; i < FLines.Count(); ++i) {
    // Breaks go between the kept lines and not after the last, so repeated edits add no empty
    // lines at the end.
    if (i > FLastBodyLine + 1) source += kLineBreak;
    source += FLines.Get(i);
  }
  SetSource(source);
}

// The empty line between begin and end gives the body a line that SetBodyText can replace: in the
// procedure form the range is index 2 to 2.
void TraProgram::GenerateDefaultSource() {
  std::string source;
  if (FProgramType == T::ttFunction)
    source = "function " + ProgramName + ": Variant;" + kLineBreak + "begin" + kLineBreak + kLineBreak +
             "  Result := " + kLineBreak + kLineBreak + "end;";
  else
    source = "procedure " + ProgramName + ";" + kLineBreak + "begin" + kLineBreak + kLineBreak + "end;";
  SetSource(source);
}

// Built from ProgramName and not from the first source line, and unlike the base version it ends
// with a line break.
std::string TraDeclarationProgram::GetHeaderLine() { return "procedure " + ProgramName + ";" + kLineBreak; }

// Here the body is what lies between the heading and begin: with begin at index 3 the range is 1
// to 2. Without a begin it takes in all lines after the first.
void TraDeclarationProgram::ComputeBodyLines() {
  if (FLineRangeValid) return;
  FLineRangeValid = true;
  FFirstBodyLine = 1;
  FLastBodyLine = Lines().Count();
  for (int i = 0; i < Lines().Count(); ++i)
    if (Lines().Get(i).find("begin") != std::string::npos) {
      FLastBodyLine = i - 1;
      break;
    }
}

void TraDeclarationProgram::GenerateDeclarationSource(const char* keyword) {
  // In the default procedure begin stands at index 1, so the range is 1 to 0 and holds no line.
  // The keyword and an indented line are inserted before begin, and nothing is replaced.
  TraProgram::GenerateDefaultSource();
  SetBodyText(std::string(keyword) + kLineBreak + "   ");
}
