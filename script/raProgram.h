#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/StringList.h"
#include "script/raCompilable.h"
#include "script/raParser.h"

class TraProgram;

// A compile error: code, message, and line and column of the offending
// token (0 and 0 when there is none). ChildType 16.
class TraSyntaxError : public TraRelative {
  DECLARE_CLASSINFO()
public:
  TraSyntaxError() { SetChildType(rack::SyntaxError); }
  int32_t ErrorCode = -1;
  std::string Msg;
  int32_t LineNo = 0;
  int32_t CharPos = 0;
  std::string TokenText;
};

// What a program asks of the code module it belongs to. The module installs
// its hooks with SetHooks; every answer is optional.
class TraProgramHooks {
public:
  virtual ~TraProgramHooks() = default;
  // At the end of every compile, successful or not.
  virtual void AfterCompile(TraProgram& program);
  // The module's global constants and variables; the module keeps them.
  virtual TraValue* FindGlobalConstant(std::string_view name);
  virtual TraValue* FindGlobalVariable(std::string_view name);
  // A new call value of a compiled program of the module; the caller owns it.
  // With functionsOnly, a procedure of that name is not found.
  virtual TraValue* FindProgram(TraProgram& caller, std::string_view name, bool functionsOnly);
  virtual TObject* FindObject(std::string_view name);
  // Only for the module's declaration programs: a name the other one
  // declares gives a new error record (4 or 5), which the program takes.
  virtual TraSyntaxError* CheckDeclaration(TraProgram& program, const TraToken& name);
  // The source changed; true when the program is one of the module's.
  virtual bool SourceChanged(TraProgram& program);
};

// One procedure or function of the script language, held as source text and
// compiled in memory. It owns its parameters, constants, local variables,
// result variable, statements and error records as children.
class TraProgram : public TraStatement {
  DECLARE_CLASSINFO()
public:
  TraProgram();
  ~TraProgram() override;

  std::string ProgramName;
  TraTokenType GetProgramType() const { return FProgramType; }
  virtual void SetProgramType(TraTokenType value) { FProgramType = value; }
  std::string GetSource() const { return FLines.Text(); }
  void SetSource(const std::string& value);
  bool SourceModified = false;
  bool IsFunctionType = false;
  bool Hidden = false;
  bool Locked = false;

  bool Compiled() const { return FCompiled; }
  void CompileProgram(bool onlyIfNeeded = false);
  // The result variable's value for a function, nullptr for a procedure.
  TraValue* Execute() override;
  void PrepareRun() override;
  TraProgram* AsProgram() override { return this; }
  void Compile(TraProgram& program, TraToken* first) override;

  // Parameters.
  int ParamCount() const { return static_cast<int>(FParams.size()); }
  TraVariableValue* Params(int index) const { return FParams.at(static_cast<size_t>(index)); }
  void SetParamValue(int index, TraValue* value);
  TraValue* GetParamValue(int index) const;
  bool ParamsBound = false;
  int ConstantCount() const { return static_cast<int>(FConstants.size()); }
  TraVariableValue* Constants(int index) const { return FConstants.at(static_cast<size_t>(index)); }
  int VariableCount() const { return static_cast<int>(FVariables.size()); }
  TraVariableValue* Variables(int index) const { return FVariables.at(static_cast<size_t>(index)); }
  // The function's "Result" (ChildType 10).
  TraVariableValue* ResultVariable() const { return static_cast<TraVariableValue*>(ResultValue()); }
  int StatementCount() const { return static_cast<int>(Children().size()); }

  // Error records.
  int ErrorCount() const { return static_cast<int>(FErrors.size()); }
  TraSyntaxError* Errors(int index) const { return FErrors.at(static_cast<size_t>(index)); }
  bool HasErrors() const { return !FErrors.empty(); }
  void AddError(const TraToken* token, TraTokenSet expected, int32_t code);
  // An error about one member: the message names it as "Class.Member".
  void AddMemberError(const TraToken* token, int32_t code, const std::string& subject);

  void SetHooks(TraProgramHooks* hooks) { FHooks = hooks; }
  TraProgramHooks* Hooks() const { return FHooks; }
  TraThrowAwayBin& ThrowAwayBin();

  // Source operations for the designer and the code module.
  virtual std::string GetHeaderLine();
  virtual void ComputeBodyLines();
  std::string GetBodyText();
  virtual void SetBodyText(const std::string& text);
  virtual void GenerateDefaultSource();
  int FirstBodyLine() { ComputeBodyLines(); return FFirstBodyLine; }
  int LastBodyLine() { ComputeBodyLines(); return FLastBodyLine; }

  // Shared by the compiled elements.
  TraToken* NextToken();
  TraToken* PreviousToken();
  // The token read last, or nullptr before the first.
  TraToken* LastToken() const { return FTokenIndex > 0 ? FParser.Tokens(FTokenIndex - 1) : nullptr; }
  // Records an error when the token is not in the expected set or the source
  // ended; true when the program has errors.
  bool CheckToken(TraToken* token, TraToken* previous, int32_t code, TraTokenSet expected);
  // The next token when it passes CheckToken, nullptr once the program has errors.
  TraToken* ReadExpected(TraTokenSet expected, int32_t code = ceExpected);
  void CompileBlock(TraCompilable& owner, TraTokenSet endSet);
  // A new statement by its first token, compiled and filed into owner.
  void CompileStatement(TraCompilable& owner, TraToken* first);
  // Assignment targets and first names of statements; nullptr when unknown.
  // A value that IsReference belongs to the program (or the module);
  // any other is new and the caller owns it.
  TraValue* ResolveTarget(const TraToken& name);
  TraValue* ResolveName(const TraToken& name);
  // Programs of the module and built-in functions or procedures.
  TraValue* ResolveCallTarget(const TraToken& name);
  // Compiling nests statements and parentheses; past a limit the source is
  // refused with a parser error so no input exhausts the stack.
  bool EnterNesting(const TraToken* token);
  void LeaveNesting() { --FNesting; }
  void Notify(TraCommunicator* sender, int operation) override;

  void AddChild(TraRelative* child) override;
  int RemoveChild(TraRelative* child) override;

  static constexpr int MaxNesting = 1000;

protected:
  TStringList& Lines() { return FLines; }
  int FFirstBodyLine = 0;
  int FLastBodyLine = -1;
  bool FLineRangeValid = false;

private:
  void DropCompiledForm(bool withParams);
  bool CompileRest();
  void CompileParameters(TraToken* start);
  void CompileConstants();
  void CompileVariables();
  bool CheckNewIdentifier(const TraToken& name);
  TraVariableValue* FindDeclared(std::string_view name) const;
  // A variable of a class type followed by a member access stands for the
  // object it holds; any other value as it is.
  TraValue* MemberAccessOf(TraValue* value) const;
  TraValue* CreateTypedValue(const TraToken& typeToken) const;

  TStringList FLines;
  TraTokenType FProgramType = TraTokenType::ttUnknown;
  TraParser FParser;
  int FTokenIndex = 0;
  std::vector<TraVariableValue*> FParams;
  std::vector<TraVariableValue*> FConstants;
  std::vector<TraVariableValue*> FVariables;
  std::vector<TraSyntaxError*> FErrors;
  bool FCompiled = false;
  bool FCompiling = false;
  int FNesting = 0;
  std::unique_ptr<TraThrowAwayBin> FBin;
  TraProgramHooks* FHooks = nullptr;
};

// A program that only carries declarations: the module's global constants
// (TraConstProgram) or variables (TraVarProgram).
class TraDeclarationProgram : public TraProgram {
  DECLARE_CLASSINFO()
public:
  std::string GetHeaderLine() override;
  void ComputeBodyLines() override;

protected:
  void GenerateDeclarationSource(const char* keyword);
};

class TraConstProgram : public TraDeclarationProgram {
  DECLARE_CLASSINFO()
public:
  TraConstProgram() { SetChildType(rack::ConstProgram); }
  void GenerateDefaultSource() override { GenerateDeclarationSource("const"); }
};

class TraVarProgram : public TraDeclarationProgram {
  DECLARE_CLASSINFO()
public:
  TraVarProgram() { SetChildType(rack::VarProgram); }
  void GenerateDefaultSource() override { GenerateDeclarationSource("var"); }
};

// The storage for a declared type: raCreateValue by the token's data type,
// an enumeration value carrying the type's name, or the library's class value.
TraValue* raCreateTypedValue(const TraToken& typeToken);
