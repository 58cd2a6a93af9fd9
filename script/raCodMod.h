#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "report/model/ppReportModule.h"
#include "script/raProgram.h"

class TppCustomReport;
class TStream;

// The program slots chosen by a program's ChildType; any other value files it
// with the other programs (the event handlers).
inline constexpr int32_t raVarProgramChildType = 17;
inline constexpr int32_t raConstProgramChildType = 18;
inline constexpr int32_t raStartProgramChildType = 19;
inline constexpr int32_t raEndProgramChildType = 20;
inline constexpr int32_t raGlobalProgramChildType = 21;

// Reads the items of a ProgramStream block into new programs, in stream
// order; the caller owns them. An unknown class name fails with the stream's
// format error, an unknown property with the stream's unknown-property error.
std::vector<TraProgram*> raReadProgramStream(TStream& aStream);
// The item of one program: list begin, class name, properties, end byte.
std::string raWriteProgramItem(TraProgram& aProgram);

// The code module of a report: owns every script program of the report in
// its slots and lists, stores them as the binary property ProgramStream,
// answers their name lookups, compiles them, binds the event handlers to the
// report's objects and runs the declarations and the start and end programs
// when printing starts and ends.
class TraCodeModule : public TppReportModule, public TraProgramHooks {
  DECLARE_CLASSINFO()
public:
  explicit TraCodeModule(TComponent* aOwner = nullptr);
  ~TraCodeModule() override;

  // A code module for aReport; every parent report up the chain that has
  // none gets one too.
  static TraCodeModule* CreateForReport(TppCustomReport* aReport);

  // Its template stores code files (".ctm").
  std::string TemplateFileExtension() const override;
  std::string TemplateFileFilter() const override;
  // No program here and none in the code modules of the direct child reports.
  bool IsEmpty() const override;
  int ProgramCount() const;
  // Constant, variable, start and end program, the global programs, the
  // other programs: the order of saving, binding and moving.
  std::vector<TraProgram*> ModuleOrder() const;

  // Takes the program and files it by its ChildType; a slot's previous
  // program is freed.
  void AddProgram(TraProgram* aProgram);
  // Takes the program out of its slot or list (it is not freed).
  void RemoveProgram(TraProgram* aProgram);
  void FreePrograms();

  // The bytes of ProgramStream: each program's item in module order, then
  // the end of the list. A program unchanged since it was read is written
  // with the bytes it was read from.
  std::string ProgramStream() const;

  // Compiling, binding and running.
  void CompileAllPrograms(bool aRaiseErrors);
  void CompileProgramChecked(TraProgram* aProgram, bool aIncremental, bool aRaiseErrors);
  void RunProgramChecked(TraProgram& aProgram);
  void BindEventHandlers();
  void RunAtReportStart();
  void RunAtReportEnd();
  // The report object a handler binds to: the report's name lookup, then a
  // sub-report component among the module owner's objects.
  TppCommunicator* FindComponentByName(const std::string& aName) const;

  void SetReport(TppCustomReport* aReport) override;
  void ReportChanged() override;
  void Transfer(TPersistent* aSource) override;
  void DefineProperties(TFiler& aFiler) override;
  void Loaded() override;
  void EventNotify(TppCommunicator* aSender, TppEventID aEventID, TraParamList* aParams) override;

  // Program hooks.
  TraValue* FindGlobalConstant(std::string_view aName) override;
  TraValue* FindGlobalVariable(std::string_view aName) override;
  TraValue* FindProgram(TraProgram& aCaller, std::string_view aName, bool aFunctionsOnly) override;
  TObject* FindObject(std::string_view aName) override;
  TraSyntaxError* CheckDeclaration(TraProgram& aProgram, const TraToken& aName) override;
  bool SourceChanged(TraProgram& aProgram) override;

protected:
  void StateChange(TppStateBits aBits) override;

private:
  bool Active() const { return !HasState(ppstTemplateLoading); }
  bool IsShared(const TraProgram* aProgram) const;
  TraCodeModule* ParentModule() const;
  void ReadProgramStream(TStream& aStream);
  void WriteProgramStream(TStream& aStream) const;
  void ProgramsChanged();
  // Drops a program from the slots and lists without touching it (it is being freed).
  void ForgetProgram(const TraCommunicator* aProgram);
  // Gives a binding warning: a message box on the main thread, else ETemplateLoadError.
  void Warn(const std::string& aText) const;

  TraProgram* FConstProgram = nullptr;
  TraProgram* FVarProgram = nullptr;
  TraProgram* FStartProgram = nullptr;
  TraProgram* FEndProgram = nullptr;
  std::vector<TraProgram*> FGlobalPrograms, FOtherPrograms;
  std::map<const TraProgram*, std::string> FStoredItems;
  // Linked with every program, to hear when one is freed.
  TraCommunicator FProgramLinks;
  bool FCompiling = false;
  bool FStarted = false;
  bool FUpToDate = false;
  bool FInCompileRequest = false;
};

// The report's code module, or nullptr when it has none or no report is given.
TraCodeModule* raGetCodeModule(const TppCustomReport* aReport);
// The code modules of the child reports of the report's sub-reports: of the
// direct children, or of every level. Child reports without one are left out.
std::vector<TraCodeModule*> raGetChildCodeModules(const TppCustomReport* aReport, bool aAllLevels);

// Lets component streams create code modules by name, and installs the
// script runtime: the report adapters' events and the built-in functions and
// constants.
void raRegisterCodeModule();
void raUnRegisterCodeModule();
