#include "script/raCodMod.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/core/Filer.h"
#include "platform/core/Format.h"
#include "report/model/ppCustomReport.h"
#include "report/model/ppResourceManager.h"

IMPLEMENT_CLASSINFO(TraCodeModuleTemplate,
                    (TClassInfo::Define<TraCodeModuleTemplate, TppReportModuleTemplate>("TraCodeModuleTemplate")))
IMPLEMENT_CLASSINFO(TraCodeModule, (TClassInfo::Define<TraCodeModule, TppReportModule>("TraCodeModule")))

namespace {

constexpr const char* kEventHandlerClass = "TraEventHandler";
// Class names of program items; the last one is an older name of event handlers.
constexpr std::array<std::string_view, 5> kProgramClasses = {"TraProgram", "TraConstProgram", "TraVarProgram",
                                                             kEventHandlerClass, "TraOnCalcEventHandler"};

bool IsIntegerValue(TValueType aValue) {
  return aValue == TValueType::vaInt8 || aValue == TValueType::vaInt16 || aValue == TValueType::vaInt32;
}

// One published property of a program item into aProgram; false when its class has none of that name.
bool ReadProgramProperty(TReader& aReader, const std::string& aName, TraStoredProgram& aProgram) {
  if (SameIdent(aName, "ChildType")) aProgram.ChildType = aReader.ReadInteger();
  else if (SameIdent(aName, "IsFunctionType")) aProgram.IsFunctionType = aReader.ReadBoolean();
  else if (SameIdent(aName, "Hidden")) aProgram.Hidden = aReader.ReadBoolean();
  else if (SameIdent(aName, "Locked")) aProgram.Locked = aReader.ReadBoolean();
  else if (SameIdent(aName, "ProgramName")) aProgram.ProgramName = aReader.ReadString();
  else if (SameIdent(aName, "ProgramType")) aProgram.ProgramType = aReader.ReadIdent();
  else if (SameIdent(aName, "Source")) aProgram.Source = aReader.ReadString();
  else if (SameIdent(aName, "SourceModified")) aProgram.SourceModified = aReader.ReadBoolean();
  else if (aProgram.ClassName != kEventHandlerClass) return false;
  else if (SameIdent(aName, "ComponentName")) aProgram.ComponentName = aReader.ReadString();
  else if (SameIdent(aName, "EventName")) aProgram.EventName = aReader.ReadString();
  else if (SameIdent(aName, "EventID")) aProgram.EventID = aReader.ReadInteger();
  else return false;
  return true;
}

TraStoredProgram ReadProgramItem(TReader& aReader) {
  TraStoredProgram program;
  aReader.ReadListBegin();
  program.ClassName = aReader.ReadString();
  if (std::find(kProgramClasses.begin(), kProgramClasses.end(), program.ClassName) == kProgramClasses.end())
    throw EReadError(SInvalidImage);
  if (program.ClassName == kProgramClasses.back()) program.ClassName = kEventHandlerClass;
  while (!aReader.EndOfList()) {
    const std::string name = aReader.ReadStr();
    if (!ReadProgramProperty(aReader, name, program)) throw EReadError(Format(SUnknownProperty, {name}));
  }
  aReader.ReadListEnd();
  return program;
}

}  // namespace

// --- program stream ---------------------------------------------------------

std::string raWriteStoredProgram(const TraStoredProgram& aProgram) {
  TStringStream stream;
  {
    TWriter writer(stream);
    auto writeString = [&writer](const char* aName, const std::string& aValue) {
      if (aValue.empty()) return;
      writer.WriteStr(aName);
      writer.WriteString(aValue);
    };
    auto writeBoolean = [&writer](const char* aName, bool aValue) {
      writer.WriteStr(aName);
      writer.WriteBoolean(aValue);
    };
    writer.WriteListBegin();
    writer.WriteString(aProgram.ClassName);
    writer.WriteStr("ChildType");
    writer.WriteInteger(aProgram.ChildType);
    writeBoolean("IsFunctionType", aProgram.IsFunctionType);
    writeBoolean("Hidden", aProgram.Hidden);
    writeBoolean("Locked", aProgram.Locked);
    writeString("ProgramName", aProgram.ProgramName);
    writer.WriteStr("ProgramType");
    writer.WriteIdent(aProgram.ProgramType);
    writeString("Source", aProgram.Source);
    writeBoolean("SourceModified", aProgram.SourceModified);
    if (aProgram.ClassName == kEventHandlerClass) {
      writeString("ComponentName", aProgram.ComponentName);
      writeString("EventName", aProgram.EventName);
      writer.WriteStr("EventID");
      writer.WriteInteger(aProgram.EventID);
    }
    writer.WriteListEnd();
    writer.FlushBuffer();
  }
  return stream.DataString();
}

std::vector<TraStoredProgram> raReadProgramStream(TStream& aStream) {
  std::vector<TraStoredProgram> programs;
  TMemoryStream block;
  block.LoadFromStream(aStream);
  const auto* bytes = reinterpret_cast<const char*>(block.Memory());
  TReader reader(block);
  while (!reader.EndOfList()) {
    // An older writer put a number in front of each item.
    if (IsIntegerValue(reader.NextValue())) reader.ReadInteger();
    const int64_t start = reader.Position();
    programs.push_back(ReadProgramItem(reader));
    programs.back().Bytes.assign(bytes + start, static_cast<size_t>(reader.Position() - start));
  }
  reader.ReadListEnd();
  return programs;
}

// --- code file template -----------------------------------------------------

TraCodeModuleTemplate::TraCodeModuleTemplate(TComponent* aModule) : TppReportModuleTemplate(aModule) {
  FileExtension = "ctm";
  FileFilter = ppLoadStr(969) + " (*.ctm)|*.ctm";
}

// --- code module ------------------------------------------------------------

TraCodeModule::TraCodeModule(TComponent* aOwner) : TppReportModule(aOwner) { SetOrderedChildren(true); }

TraCodeModule* TraCodeModule::CreateForReport(TppCustomReport* aReport) {
  auto* module = static_cast<TraCodeModule*>(TppReportModule::CreateForReport(ClassInfo(), aReport));
  TppCustomReport* parent = aReport ? aReport->ParentReport() : nullptr;
  if (parent && !raGetCodeModule(parent)) CreateForReport(parent);
  return module;
}

bool TraCodeModule::IsEmpty() const {
  if (ProgramCount() > 0) return false;
  for (const TraCodeModule* child : raGetChildCodeModules(Report(), false))
    if (!child->IsEmpty()) return false;
  return true;
}

int TraCodeModule::ProgramCount() const { return static_cast<int>(ModuleOrder().size()); }

std::vector<const TraStoredProgram*> TraCodeModule::ModuleOrder() const {
  std::vector<const TraStoredProgram*> order;
  for (const auto* slot : {&FConstProgram, &FVarProgram, &FStartProgram, &FEndProgram})
    if (*slot) order.push_back(&**slot);
  for (const auto* list : {&FGlobalPrograms, &FOtherPrograms})
    for (const TraStoredProgram& program : *list) order.push_back(&program);
  return order;
}

void TraCodeModule::AddProgram(TraStoredProgram aProgram) {
  if (aProgram.Bytes.empty()) aProgram.Bytes = raWriteStoredProgram(aProgram);
  switch (aProgram.ChildType) {
    case raConstProgramChildType: FConstProgram = std::move(aProgram); break;
    case raVarProgramChildType: FVarProgram = std::move(aProgram); break;
    case raStartProgramChildType: FStartProgram = std::move(aProgram); break;
    case raEndProgramChildType: FEndProgram = std::move(aProgram); break;
    case raGlobalProgramChildType: FGlobalPrograms.push_back(std::move(aProgram)); break;
    default: FOtherPrograms.push_back(std::move(aProgram)); break;
  }
  ProgramsChanged();
}

void TraCodeModule::ClearPrograms() {
  FConstProgram.reset();
  FVarProgram.reset();
  FStartProgram.reset();
  FEndProgram.reset();
  FGlobalPrograms.clear();
  FOtherPrograms.clear();
  ProgramsChanged();
}

void TraCodeModule::ProgramsChanged() {
  if (ProgramCount() == 0)
    AddState(ppstModuleEmpty);
  else
    RemoveState(ppstModuleEmpty);
  SetModified(true);
}

std::string TraCodeModule::ProgramStream() const {
  std::string bytes;
  for (const TraStoredProgram* program : ModuleOrder()) bytes += program->Bytes;
  bytes += '\0';
  return bytes;
}

void TraCodeModule::ReportChanged() {
  // A new, empty layout has no code.
  delete this;
}

void TraCodeModule::Transfer(TPersistent* aSource) {
  TppReportModule::Transfer(aSource);
  auto* source = dynamic_cast<TraCodeModule*>(aSource);
  if (!source || source == this) return;
  ClearPrograms();
  for (auto* list : {&source->FOtherPrograms, &source->FGlobalPrograms})
    for (TraStoredProgram& program : *list) AddProgram(std::move(program));
  for (auto* slot : {&source->FConstProgram, &source->FStartProgram, &source->FEndProgram, &source->FVarProgram})
    if (*slot) AddProgram(std::move(**slot));
  source->ClearPrograms();
}

void TraCodeModule::DefineProperties(TFiler& aFiler) {
  TppReportModule::DefineProperties(aFiler);
  aFiler.DefineBinaryProperty(
      "ProgramStream", [this](TStream& s) { ReadProgramStream(s); },
      [this](TStream& s) { WriteProgramStream(s); }, true);
}

void TraCodeModule::ReadProgramStream(TStream& aStream) {
  std::vector<TraStoredProgram> programs = raReadProgramStream(aStream);
  ClearPrograms();
  for (TraStoredProgram& program : programs) AddProgram(std::move(program));
}

void TraCodeModule::WriteProgramStream(TStream& aStream) const {
  const std::string bytes = ProgramStream();
  aStream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

// --- lookups and registration -----------------------------------------------

TraCodeModule* raGetCodeModule(const TppCustomReport* aReport) {
  return aReport ? dynamic_cast<TraCodeModule*>(aReport->GetCodeModule()) : nullptr;
}

std::vector<TraCodeModule*> raGetChildCodeModules(const TppCustomReport* aReport, bool aAllLevels) {
  std::vector<TraCodeModule*> modules;
  if (!aReport) return modules;
  for (const TppCustomReport* child : aReport->GetChildReports(aAllLevels))
    if (TraCodeModule* module = raGetCodeModule(child)) modules.push_back(module);
  return modules;
}

void raRegisterCodeModule() {
  RegisterClass(TraCodeModule::ClassInfo());
  RegisterClass(TraCodeModuleTemplate::ClassInfo());
}

void raUnRegisterCodeModule() {
  UnRegisterClass(TraCodeModuleTemplate::ClassInfo());
  UnRegisterClass(TraCodeModule::ClassInfo());
}
