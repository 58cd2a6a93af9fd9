#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "report/templates/ppReportModule.h"

class TppCustomReport;
class TStream;

// The program slots chosen by a program's ChildType; any other value files it
// with the other programs (the event handlers).
inline constexpr int32_t raVarProgramChildType = 17;
inline constexpr int32_t raConstProgramChildType = 18;
inline constexpr int32_t raStartProgramChildType = 19;
inline constexpr int32_t raEndProgramChildType = 20;
inline constexpr int32_t raGlobalProgramChildType = 21;

// One program as a template stores it: its class and published properties,
// and the bytes of its item in the program stream, which are written back as
// they were read.
struct TraStoredProgram {
  std::string ClassName;
  int32_t ChildType = 0;
  bool IsFunctionType = false;
  bool Hidden = false;
  bool Locked = false;
  std::string ProgramName;
  std::string ProgramType;
  std::string Source;
  bool SourceModified = false;
  // Event handlers only.
  std::string ComponentName;
  std::string EventName;
  int32_t EventID = 0;

  std::string Bytes;
};

// The item of one program: list begin, class name, properties, end byte.
std::string raWriteStoredProgram(const TraStoredProgram& aProgram);
// The programs of a ProgramStream block, in stream order. An unknown class
// name fails with the stream's format error, an unknown property with the
// stream's unknown-property error.
std::vector<TraStoredProgram> raReadProgramStream(TStream& aStream);

// The code file template of a code module (".ctm").
class TraCodeModuleTemplate : public TppReportModuleTemplate {
  DECLARE_CLASSINFO()
public:
  explicit TraCodeModuleTemplate(TComponent* aModule = nullptr);
};

// The code module of a report: holds every script program of the report in
// its slots and lists, and stores them as the binary property ProgramStream.
// Until programs are compiled and run, they are kept as stored.
class TraCodeModule : public TppReportModule {
  DECLARE_CLASSINFO()
public:
  explicit TraCodeModule(TComponent* aOwner = nullptr);

  // A code module for aReport; every parent report up the chain that has
  // none gets one too.
  static TraCodeModule* CreateForReport(TppCustomReport* aReport);

  const TClassInfo& GetTemplateClass() const override { return TraCodeModuleTemplate::ClassInfo(); }
  // No program here and none in the code modules of the direct child reports.
  bool IsEmpty() const override;
  int ProgramCount() const;
  // Constant, variable, start and end program, the global programs, the
  // other programs: the order of saving.
  std::vector<const TraStoredProgram*> ModuleOrder() const;

  // Files the program by its ChildType; a slot's previous program is replaced.
  void AddProgram(TraStoredProgram aProgram);
  void ClearPrograms();

  // The bytes of ProgramStream: each program's item in module order, then
  // the end of the list.
  std::string ProgramStream() const;

  void ReportChanged() override;
  void Transfer(TPersistent* aSource) override;
  void DefineProperties(TFiler& aFiler) override;

private:
  void ReadProgramStream(TStream& aStream);
  void WriteProgramStream(TStream& aStream) const;
  void ProgramsChanged();

  std::optional<TraStoredProgram> FConstProgram, FVarProgram, FStartProgram, FEndProgram;
  std::vector<TraStoredProgram> FGlobalPrograms, FOtherPrograms;
};

// The report's code module, or nullptr when it has none or no report is given.
TraCodeModule* raGetCodeModule(const TppCustomReport* aReport);
// The code modules of the child reports of the report's sub-reports: of the
// direct children, or of every level. Child reports without one are left out.
std::vector<TraCodeModule*> raGetChildCodeModules(const TppCustomReport* aReport, bool aAllLevels);

// Lets component streams create code modules and code file templates by name.
void raRegisterCodeModule();
void raUnRegisterCodeModule();
