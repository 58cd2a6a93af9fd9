/*
 * Keeps the script programs of a report, stores them in the template and runs them with the
 * report. Programs arrive through AddProgram, which sorts them into single slots, global programs
 * and the rest, and the module owns them until RemoveProgram hands them back. After loading they
 * are compiled and the event handlers tied to their objects. Print start compiles again and runs
 * the constant, variable and start programs; print end runs the end program. While compiling,
 * programs ask the module for global names, and what it lacks is sought in the parent report's
 * module.
 */
#include "script/raCodMod.h"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

#include "platform/core/Application.h"
#include "platform/core/Filer.h"
#include "platform/core/Format.h"
#include "platform/core/SysUtils.h"
#include "report/model/ppCustomReport.h"
#include "report/data/ppDataPipeline.h"
#include "report/model/ppClasUt.h"
#include "report/model/ppComponent.h"
#include "report/model/ppExceptions.h"
#include "report/model/ppResourceManager.h"
#include "report/model/ppUtils.h"
#include "script/raClassManager.h"
#include "script/raEventHandler.h"
#include "script/raFunctions.h"
#include "script/raObjectValues.h"
#include "script/raAdapters.h"

IMPLEMENT_CLASSINFO(TraCodeModule, (TClassInfo::Define<TraCodeModule, TppReportModule>("TraCodeModule")))

namespace {

using T = TraTokenType;

constexpr const char* kEventHandlerClass = "TraEventHandler";
constexpr const char* kLineBreak = "\r\n";

bool IsIntegerValue(TValueType aValue) {
  return aValue == TValueType::vaInt8 || aValue == TValueType::vaInt16 || aValue == TValueType::vaInt32;
}

// A new program of a stored class name; the last one is an older name of event handlers.
TraProgram* CreateProgram(const std::string& aClassName) {
  // Names have to match exactly, and the caller owns the result. An unknown name gives nullptr,
  // which ReadProgramItem turns into a read error.
  if (aClassName == "TraProgram") return new TraProgram();
  if (aClassName == "TraConstProgram") return new TraConstProgram();
  if (aClassName == "TraVarProgram") return new TraVarProgram();
  if (aClassName == kEventHandlerClass || aClassName == "TraOnCalcEventHandler") return new TraEventHandler();
  return nullptr;
}

// One published property of a program item; false when its class has none of that name.
bool ReadProgramProperty(TReader& aReader, const std::string& aName, TraProgram& aProgram) {
  // Null for programs that are not event handlers; the handler-only names below are then reported
  // as unknown. The reader stands in front of the value, and on false that value has not been
  // read, so the caller cannot simply go on.
  auto* handler = dynamic_cast<TraEventHandler*>(&aProgram);
  if (SameIdent(aName, "ChildType")) aProgram.SetChildType(aReader.ReadInteger());
  else if (SameIdent(aName, "IsFunctionType")) aProgram.IsFunctionType = aReader.ReadBoolean();
  else if (SameIdent(aName, "Hidden")) aProgram.Hidden = aReader.ReadBoolean();
  else if (SameIdent(aName, "Locked")) aProgram.Locked = aReader.ReadBoolean();
  else if (SameIdent(aName, "ProgramName")) aProgram.ProgramName = aReader.ReadString();
  else if (SameIdent(aName, "ProgramType")) {
    // An unknown identifier gives a negative value and becomes ttUnknown, so no number outside the
    // enumeration gets into the program.
    const int type = EnumInfoOf(T{}).ValueOf(aReader.ReadIdent());
    aProgram.SetProgramType(type < 0 ? T::ttUnknown : static_cast<T>(type));
  } else if (SameIdent(aName, "Source")) aProgram.SetSource(aReader.ReadString());
  else if (SameIdent(aName, "SourceModified")) aProgram.SourceModified = aReader.ReadBoolean();
  else if (!handler) return false;
  else if (SameIdent(aName, "ComponentName")) handler->SetComponentName(aReader.ReadString());
  else if (SameIdent(aName, "EventName")) handler->SetEventName(aReader.ReadString());
  else if (SameIdent(aName, "EventID")) handler->EventID = aReader.ReadInteger();
  else return false;
  return true;
}

// An item is a list: the class name, then pairs of property name and value up to the end mark. The
// program sits in a unique_ptr, so it is freed if reading fails halfway.
std::unique_ptr<TraProgram> ReadProgramItem(TReader& aReader) {
  aReader.ReadListBegin();
  std::unique_ptr<TraProgram> program(CreateProgram(aReader.ReadString()));
  if (!program) throw EReadError(SInvalidImage);
  auto* handler = dynamic_cast<TraEventHandler*>(program.get());
  // Set before the first property arrives and cleared after the last, so the handler can tell
  // stored values from changes made by a user.
  if (handler) handler->Loading = true;
  while (!aReader.EndOfList()) {
    const std::string name = aReader.ReadStr();
    // An unknown property ends the reading with an error, since its value has not been consumed
    // and the next name could not be found.
    if (!ReadProgramProperty(aReader, name, *program)) throw EReadError(Format(SUnknownProperty, {name}));
  }
  aReader.ReadListEnd();
  if (handler) handler->Loading = false;
  return program;
}

std::string ProgramTypeName(const TraProgram& aProgram) {
  return EnumInfoOf(T{}).NameOf(static_cast<int>(aProgram.GetProgramType()));
}

// The name in compile and run messages: the report's parent object's user
// name and the program's name, or the program's name alone.
std::string QualifiedName(const TppCustomReport* aReport, const TraProgram& aProgram) {
  // With a parent called Main and a program called Calc this gives "Main.Calc"; a report without a
  // parent gives just "Calc".
  TppRelative* parent = aReport ? aReport->Parent() : nullptr;
  return parent ? parent->GetUserName() + "." + aProgram.ProgramName : aProgram.ProgramName;
}

}  // namespace

// --- program stream ---------------------------------------------------------

std::string raWriteProgramItem(TraProgram& aProgram) {
  TStringStream stream;
  {
    // The inner block makes sure that the writer is flushed and gone before the stream's text is
    // taken.
    TWriter writer(stream);
    auto writeString = [&writer](const char* aName, const std::string& aValue) {
      // Empty texts are left out altogether; on reading, the new program simply keeps its default.
      if (aValue.empty()) return;
      writer.WriteStr(aName);
      writer.WriteString(aValue);
    };
    auto writeBoolean = [&writer](const char* aName, bool aValue) {
      writer.WriteStr(aName);
      writer.WriteBoolean(aValue);
    };
    auto* handler = dynamic_cast<TraEventHandler*>(&aProgram);
    writer.WriteListBegin();
    // The class name has to come first, because ReadProgramItem creates the program from it before
    // it reads any property.
    writer.WriteString(aProgram.ClassName());
    writer.WriteStr("ChildType");
    writer.WriteInteger(aProgram.GetChildType());
    writeBoolean("IsFunctionType", aProgram.IsFunctionType);
    writeBoolean("Hidden", aProgram.Hidden);
    writeBoolean("Locked", aProgram.Locked);
    writeString("ProgramName", aProgram.ProgramName);
    writer.WriteStr("ProgramType");
    writer.WriteIdent(ProgramTypeName(aProgram));
    writeString("Source", aProgram.GetSource());
    writeBoolean("SourceModified", aProgram.SourceModified);
    if (handler) {
      writeString("ComponentName", handler->GetComponentName());
      writeString("EventName", handler->GetEventName());
      writer.WriteStr("EventID");
      writer.WriteInteger(handler->EventID);
    }
    writer.WriteListEnd();
    writer.FlushBuffer();
  }
  return stream.DataString();
}

namespace {

// The programs of a block with the bytes each was read from.
std::vector<std::pair<std::unique_ptr<TraProgram>, std::string>> ReadItems(TStream& aStream) {
  std::vector<std::pair<std::unique_ptr<TraProgram>, std::string>> items;
  TMemoryStream block;
  // The whole block is copied into memory so that the bytes of each item can be cut out
  // afterwards. The address is taken after loading, as loading allocates the memory.
  block.LoadFromStream(aStream);
  const auto* bytes = reinterpret_cast<const char*>(block.Memory());
  TReader reader(block);
  while (!reader.EndOfList()) {
    // An older writer put a number in front of each item.
    if (IsIntegerValue(reader.NextValue())) reader.ReadInteger();
    // Taken after the optional number, so that number is not part of the kept bytes. An item read
    // from position 10 to 42 is kept as 32 bytes.
    const int64_t start = reader.Position();
    std::unique_ptr<TraProgram> program = ReadProgramItem(reader);
    items.emplace_back(std::move(program), std::string(bytes + start, static_cast<size_t>(reader.Position() - start)));
  }
  reader.ReadListEnd();
  return items;
}

}  // namespace

// The caller owns the programs returned. They are released only after the whole block was read, so
// a read error leaves none behind.
std::vector<TraProgram*> raReadProgramStream(TStream& aStream) {
  std::vector<TraProgram*> programs;
  for (auto& item : ReadItems(aStream)) programs.push_back(item.first.release());
  return programs;
}

// --- code module ------------------------------------------------------------

TraCodeModule::TraCodeModule(TComponent* aOwner) : TppReportModule(aOwner) {
  SetOrderedChildren(true);
  EventMask() = TppEventMask{TppEventID::evPrintStart, TppEventID::evPrintEnd};
  // A program may be deleted from outside the module. This notice removes it from the slots and
  // lists before a stale pointer can be used.
  FProgramLinks.SetOnNotify([this](TraCommunicator*, TraCommunicator* aSender, int aOperation) {
    if (aOperation == raopDestroying) ForgetProgram(aSender);
  });
}

// The report is detached first, because that may still run the end program of an unfinished print.
// Freeing the programs first would lose it.
TraCodeModule::~TraCodeModule() {
  SetReport(nullptr);
  FreePrograms();
}

TraCodeModule* TraCodeModule::CreateForReport(TppCustomReport* aReport) {
  auto* module = static_cast<TraCodeModule*>(TppReportModule::CreateForReport(ClassInfo(), aReport));
  TppCustomReport* parent = aReport ? aReport->ParentReport() : nullptr;
  // Goes up through the parents until it meets one that has a module. The lookups of global names
  // climb from module to module, and a parent without one would cut them off from everything
  // above.
  if (parent && !raGetCodeModule(parent)) CreateForReport(parent);
  return module;
}

std::string TraCodeModule::TemplateFileExtension() const { return "ctm"; }

std::string TraCodeModule::TemplateFileFilter() const { return ppLoadStr(969) + " (*.ctm)|*.ctm"; }

bool TraCodeModule::IsEmpty() const {
  if (ProgramCount() > 0) return false;
  // Asks the direct children only; each of them asks its own children in turn.
  for (const TraCodeModule* child : raGetChildCodeModules(Report(), false))
    if (!child->IsEmpty()) return false;
  return true;
}

int TraCodeModule::ProgramCount() const { return static_cast<int>(ModuleOrder().size()); }

// Returns a copy, which lets FreePrograms and BindEventHandlers delete programs while they loop
// over it. It also sets the order in which programs are stored.
std::vector<TraProgram*> TraCodeModule::ModuleOrder() const {
  std::vector<TraProgram*> order;
  for (TraProgram* slot : {FConstProgram, FVarProgram, FStartProgram, FEndProgram})
    if (slot) order.push_back(slot);
  order.insert(order.end(), FGlobalPrograms.begin(), FGlobalPrograms.end());
  order.insert(order.end(), FOtherPrograms.begin(), FOtherPrograms.end());
  return order;
}

// Programs of these groups can be referred to by other programs, so a change to one of them
// affects more than itself.
bool TraCodeModule::IsShared(const TraProgram* aProgram) const {
  return aProgram == FConstProgram || aProgram == FVarProgram ||
         std::find(FGlobalPrograms.begin(), FGlobalPrograms.end(), aProgram) != FGlobalPrograms.end();
}

// Takes ownership of the program, and its child type decides where it goes. The four slots hold
// one program each; the two lists keep the order of adding.
void TraCodeModule::AddProgram(TraProgram* aProgram) {
  TraProgram** slot = nullptr;
  switch (aProgram->GetChildType()) {
    case raConstProgramChildType: slot = &FConstProgram; break;
    case raVarProgramChildType: slot = &FVarProgram; break;
    case raStartProgramChildType: slot = &FStartProgram; break;
    case raEndProgramChildType: slot = &FEndProgram; break;
    case raGlobalProgramChildType: FGlobalPrograms.push_back(aProgram); break;
    default: FOtherPrograms.push_back(aProgram); break;
  }
  if (slot) {
    // A program already in the slot is replaced and freed, so a second start program, for example,
    // removes the first. Deleting an empty slot does nothing.
    delete *slot;
    *slot = aProgram;
  }
  FProgramLinks.AddNotify(aProgram);
  // An event handler gets the whole module, other programs just the hooks; RemoveProgram undoes
  // the matching one.
  if (auto* handler = dynamic_cast<TraEventHandler*>(aProgram)) handler->SetModule(this);
  else aProgram->SetHooks(this);
  ProgramsChanged();
}

// Hands the program back to the caller, who then has to free or re-add it. Links are cleared only
// if they still lead to this module, so a program already placed elsewhere keeps its new
// connection.
void TraCodeModule::RemoveProgram(TraProgram* aProgram) {
  FProgramLinks.RemoveNotify(aProgram);
  if (auto* handler = dynamic_cast<TraEventHandler*>(aProgram); handler && handler->Module() == this)
    handler->SetModule(nullptr);
  else if (aProgram->Hooks() == this)
    aProgram->SetHooks(nullptr);
  ForgetProgram(aProgram);
}

void TraCodeModule::ForgetProgram(const TraCommunicator* aProgram) {
  // Compared as nodes: a program being freed is no program any more.
  auto same = [aProgram](const TraProgram* p) { return static_cast<const TraCommunicator*>(p) == aProgram; };
  const std::array<const TraProgram*, 4> slots = {FConstProgram, FVarProgram, FStartProgram, FEndProgram};
  // Worked out before the slots and lists are cleared, since afterwards the program could no
  // longer be found in them.
  const bool shared = std::any_of(FGlobalPrograms.begin(), FGlobalPrograms.end(), same) ||
                      std::any_of(slots.begin(), slots.end(), [&same](const TraProgram* p) { return p && same(p); });
  for (TraProgram** slot : {&FConstProgram, &FVarProgram, &FStartProgram, &FEndProgram})
    if (*slot && same(*slot)) *slot = nullptr;
  for (auto* list : {&FGlobalPrograms, &FOtherPrograms}) std::erase_if(*list, same);
  std::erase_if(FStoredItems, [&same](const auto& item) { return same(item.first); });
  // Other programs may refer to a shared one: they compile again.
  FUpToDate = FUpToDate && !shared;
  ProgramsChanged();
}

void TraCodeModule::FreePrograms() {
  for (TraProgram* program : ModuleOrder()) {
    // Removed before it is deleted, so that its destruction does not send a notice back into the
    // module.
    RemoveProgram(program);
    delete program;
  }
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
  for (TraProgram* program : ModuleOrder()) {
    // A program whose source was not changed since loading is written with the very bytes it was
    // read from; the others are written anew.
    auto stored = FStoredItems.find(program);
    bytes += stored != FStoredItems.end() ? stored->second : raWriteProgramItem(*program);
  }
  // The zero byte is the end-of-list mark at which ReadItems stops. Two items of 40 and 25 bytes
  // give 66 bytes in all, and a module without programs gives one.
  bytes += '\0';
  return bytes;
}

// The module destroys itself, so it must have been created with new, and nobody may touch it after
// this call.
void TraCodeModule::ReportChanged() {
  // A new, empty layout has no code.
  delete this;
}

void TraCodeModule::Transfer(TPersistent* aSource) {
  TppReportModule::Transfer(aSource);
  auto* source = dynamic_cast<TraCodeModule*>(aSource);
  // Transferring a module to itself would free its programs in the next step, so it is ruled out
  // here.
  if (!source || source == this) return;
  FreePrograms();
  // A copy of the list, because RemoveProgram takes entries out of the source's lists during the
  // loop. The programs are moved, not duplicated: the source no longer has them afterwards.
  std::vector<TraProgram*> moved(source->FOtherPrograms);
  moved.insert(moved.end(), source->FGlobalPrograms.begin(), source->FGlobalPrograms.end());
  for (TraProgram* slot : {source->FConstProgram, source->FStartProgram, source->FEndProgram, source->FVarProgram})
    if (slot) moved.push_back(slot);
  for (TraProgram* program : moved) {
    // The stored bytes are fetched first, since RemoveProgram makes the source drop them. They are
    // entered here again once the program has been added, so it is still saved unchanged.
    auto stored = source->FStoredItems.find(program);
    const std::string item = stored != source->FStoredItems.end() ? stored->second : std::string();
    source->RemoveProgram(program);
    AddProgram(program);
    if (!item.empty()) FStoredItems[program] = item;
  }
}

void TraCodeModule::DefineProperties(TFiler& aFiler) {
  TppReportModule::DefineProperties(aFiler);
  // The last argument says that there is data to write, so the property is stored even when there
  // are no programs.
  aFiler.DefineBinaryProperty(
      "ProgramStream", [this](TStream& s) { ReadProgramStream(s); },
      [this](TStream& s) { WriteProgramStream(s); }, true);
}

void TraCodeModule::ReadProgramStream(TStream& aStream) {
  // The block is read in full before the present programs are freed; a damaged one raises an error
  // and leaves the module as it was.
  auto items = ReadItems(aStream);
  FreePrograms();
  for (auto& item : items) {
    TraProgram* program = item.first.release();
    AddProgram(program);
    FStoredItems[program] = std::move(item.second);
  }
}

void TraCodeModule::WriteProgramStream(TStream& aStream) const {
  const std::string bytes = ProgramStream();
  aStream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

// --- compiling, binding, running --------------------------------------------

void TraCodeModule::CompileProgramChecked(TraProgram* aProgram, bool aIncremental, bool aRaiseErrors) {
  // An empty slot is ignored, so the callers can pass their slots without testing them.
  if (!aProgram) return;
  aProgram->CompileProgram(aIncremental);
  if (aRaiseErrors && !aProgram->Compiled())
    throw ECodeError(ppLoadStrFormat(925, {QualifiedName(Report(), *aProgram)}));
}

void TraCodeModule::CompileAllPrograms(bool aRaiseErrors) {
  // FCompiling stops a compile run from being started again from within itself. An inactive module
  // compiles neither its own programs nor those of its children.
  if (FCompiling || !Active()) return;
  {
    TraFlagGuard compiling(FCompiling);
    // Constants and variables come first because the programs after them may use the names
    // declared there.
    CompileProgramChecked(FConstProgram, FUpToDate, aRaiseErrors);
    CompileProgramChecked(FVarProgram, FUpToDate, aRaiseErrors);
    std::vector<TraProgram*> failed;
    for (TraProgram* program : FGlobalPrograms) {
      CompileProgramChecked(program, FUpToDate, aRaiseErrors);
      if (!program->Compiled()) failed.push_back(program);
    }
    // A global program may call one declared after it.
    for (TraProgram* program : failed) CompileProgramChecked(program, FUpToDate, aRaiseErrors);
    CompileProgramChecked(FStartProgram, FUpToDate, aRaiseErrors);
    CompileProgramChecked(FEndProgram, FUpToDate, aRaiseErrors);
    // Loops over a copy, so a change to the list during compiling does not disturb the loop.
    for (TraProgram* program : std::vector<TraProgram*>(FOtherPrograms))
      CompileProgramChecked(program, FUpToDate, aRaiseErrors);
  }
  // Later runs pass this on as aIncremental. It is not reached when an error is raised, so the
  // next run then is not incremental either.
  FUpToDate = true;
  // The children follow their parent because their programs look up global names in it. Each child
  // goes on to its own children.
  for (TraCodeModule* child : raGetChildCodeModules(Report(), false)) child->CompileAllPrograms(aRaiseErrors);
}

void TraCodeModule::RunProgramChecked(TraProgram& aProgram) {
  try {
    aProgram.Execute();
  } catch (const Exception& e) {
    // The error is raised again with the program's name in front and the first message on the next
    // line, so the user can see which program failed.
    throw ECodeError(ppLoadStrFormat(926, {aProgram.ProgramName}) + kLineBreak +
                     e.Message());
  }
}

void TraCodeModule::Warn(const std::string& aText) const {
  // A message box belongs to the main thread, so other threads get an exception instead. Callers
  // therefore finish their clean-up before they warn, as control may not come back.
  if (!ppInMainThread()) throw ETemplateLoadError(aText);
  Application::MessageBox(aText, Application::Title(), MB_OK | MB_ICONWARNING);
}

void TraCodeModule::BindEventHandlers() {
  if (!Active()) return;
  for (TraProgram* program : ModuleOrder()) {
    auto* handler = dynamic_cast<TraEventHandler*>(program);
    if (!handler) continue;
    // Copied because both names are still needed for the message after the handler has been
    // deleted.
    const std::string event = handler->GetEventName();
    const std::string component = handler->GetComponentName();
    if (event == "OnFormat") {
      delete handler;
      Warn(std::string("The DUV OnFormat event is no longer supported.") + kLineBreak +
           "The DUV code associated with this event will be deleted.");
      continue;
    }
    handler->Refresh();
    // The name is looked up as written: a shortened name could bind the
    // handler to another object than the one its code was written for.
    TppCommunicator* object = handler->Component();
    // A handler without its object could not run, so it is removed from the module and the user is
    // told.
    if (!object) {
      delete handler;
      Warn("Unable to load " + event + " code for " + component + ", no object with this name found.");
      continue;
    }
    // Only handlers tied to a report have their event name checked against the events of its
    // class.
    if (auto* report = dynamic_cast<TppCustomReport*>(object);
        report && !TraClassManager::IsEventName(report->ClassType(), event)) {
      delete handler;
      // The first three letters of the class name are cut for the message: TppReport reads as
      // "Report".
      Warn("Unable to load " + event + " code for " + component + ", " + kLineBreak + event +
           " is not a valid event for a " + report->ClassName().substr(3) + ".");
    }
  }
}

void TraCodeModule::RunAtReportStart() {
  if (FStarted) return;
  // Set before anything runs, so that a second start notice during the programs has no effect.
  FStarted = true;
  // Forces a full compile for each print, whatever was compiled before.
  FUpToDate = false;
  try {
    CompileAllPrograms(true);
    for (TraProgram* program : {FConstProgram, FVarProgram, FStartProgram})
      if (program) RunProgramChecked(*program);
  } catch (...) {
    // Undone on failure: the next print can start afresh, and the end program does not run for a
    // start that was not completed.
    FStarted = false;
    throw;
  }
}

void TraCodeModule::RunAtReportEnd() {
  if (!FStarted) return;
  // Cleared before the end program runs, so it is not run a second time if it fails or if the
  // report is detached meanwhile.
  FStarted = false;
  if (FEndProgram) RunProgramChecked(*FEndProgram);
}

void TraCodeModule::EventNotify(TppCommunicator* aSender, TppEventID aEventID, TraParamList* aParams) {
  TppReportModule::EventNotify(aSender, aEventID, aParams);
  // Notices from other senders are ignored, so the programs start and end with the module's own
  // report alone.
  if (aSender != Report()) return;
  if (aEventID == TppEventID::evPrintStart) RunAtReportStart();
  else if (aEventID == TppEventID::evPrintEnd) RunAtReportEnd();
}

void TraCodeModule::SetReport(TppCustomReport* aReport) {
  if (aReport == Report()) return;
  if (Report()) {
    // Detaching in the middle of a print counts as its end. This has to happen while the module
    // still knows the report.
    RunAtReportEnd();
    Report()->RemoveEventNotify(this);
  }
  TppReportModule::SetReport(aReport);
  if (!aReport) return;
  aReport->AddEventNotify(this);
  if (aReport->HasState(ppstTemplateLoading)) AddState(ppstTemplateLoading);
  // During reading the programs are not all there yet; Loaded does the compiling and binding
  // later.
  if (InState(TComponentStateItem::csReading) || InState(TComponentStateItem::csLoading) || !Active()) return;
  BindEventHandlers();
  CompileAllPrograms(false);
}

void TraCodeModule::StateChange(TppStateBits aBits) {
  TppReportModule::StateChange(aBits);
  // Reacts only when the template-loading bit is among those passed in, and then compiles and
  // binds the module's own programs.
  if ((aBits & ppstTemplateLoading) == 0 || !Active() || !Report()) return;
  CompileAllPrograms(false);
  BindEventHandlers();
}

void TraCodeModule::Loaded() {
  TppReportModule::Loaded();
  // In a report whose parent has a code module, the work is left to that parent. The top module
  // compiles downwards through CompileAllPrograms and then binds the handlers of the modules at
  // all levels.
  if (!Report() || Report()->ParentHasCodeModule() || !Active()) return;
  CompileAllPrograms(false);
  BindEventHandlers();
  for (TraCodeModule* child : raGetChildCodeModules(Report(), true)) child->BindEventHandlers();
}

TppCommunicator* TraCodeModule::FindComponentByName(const std::string& aName) const {
  if (!Report() || aName.empty()) return nullptr;
  if (TppCommunicator* found = Report()->FindUserName(aName)) return found;
  // Outside a sub-report the search ends with the report's own objects.
  if (!Report()->ParentReport() || !Owner()) return nullptr;
  TppCommunicator* found = TppCommunicator::FindUserNameIn(aName, Owner());
  // Names found through the owner may belong to other reports, so only a sub-report is accepted
  // from there.
  return ppIsSubReport(found) ? found : nullptr;
}

// --- program hooks ----------------------------------------------------------

TraCodeModule* TraCodeModule::ParentModule() const {
  return Report() ? raGetCodeModule(Report()->ParentReport()) : nullptr;
}

namespace {

// The comparison ignores case, so "total" finds Total. The result is the program's own value, not
// a copy, and the caller must not free it.
TraValue* FindDeclared(const TraProgram* aProgram, std::string_view aName, bool aConstants) {
  if (!aProgram) return nullptr;
  const int count = aConstants ? aProgram->ConstantCount() : aProgram->VariableCount();
  for (int i = 0; i < count; ++i) {
    TraVariableValue* v = aConstants ? aProgram->Constants(i) : aProgram->Variables(i);
    if (SameText(v->VarName, aName)) return v;
  }
  return nullptr;
}

}  // namespace

// A constant of the report itself hides one of the same name further up; the parents are asked
// only if nothing is found here.
TraValue* TraCodeModule::FindGlobalConstant(std::string_view aName) {
  if (TraValue* v = FindDeclared(FConstProgram, aName, true)) return v;
  TraCodeModule* parent = ParentModule();
  return parent ? parent->FindGlobalConstant(aName) : nullptr;
}

TraValue* TraCodeModule::FindGlobalVariable(std::string_view aName) {
  // The parent's own value is handed out, so a main report and its sub-reports work on one and the
  // same variable.
  if (TraValue* v = FindDeclared(FVarProgram, aName, false)) return v;
  TraCodeModule* parent = ParentModule();
  return parent ? parent->FindGlobalVariable(aName) : nullptr;
}

TraValue* TraCodeModule::FindProgram(TraProgram& aCaller, std::string_view aName, bool aFunctionsOnly) {
  for (TraProgram* program : FGlobalPrograms) {
    if (!SameText(program->ProgramName, aName)) continue;
    // The first program of that name decides. If it is not compiled, or is the caller itself, the
    // answer is nullptr and the parent is not asked, so a program cannot call itself by name.
    if (!program->Compiled() || program == &aCaller) return nullptr;
    if (aFunctionsOnly && program->GetProgramType() != T::ttFunction) return nullptr;
    // Each use gets a new call value that points at the shared program.
    auto* call = new TraDUVProgramCallValue();
    call->SetProgramObject(program);
    return call;
  }
  TraCodeModule* parent = ParentModule();
  return parent ? parent->FindProgram(aCaller, aName, aFunctionsOnly) : nullptr;
}

TObject* TraCodeModule::FindObject(std::string_view aName) {
  if (!Report()) return nullptr;
  const std::string name(aName);
  // Objects of the report come first, then the pipelines of the module's owner, and last the
  // report's own pipeline, which may belong to another owner. An object with the same user name
  // therefore hides a pipeline.
  if (TppCommunicator* found = Report()->FindUserName(name)) return found;
  if (Owner())
    for (int i = 0; i < Owner()->ComponentCount(); ++i)
      if (auto* pipeline = dynamic_cast<TppDataPipeline*>(Owner()->Components(i));
          pipeline && ppEqualText(pipeline->GetUserName(), name))
        return pipeline;
  TppDataPipeline* pipeline = Report()->DataPipeline();
  return pipeline && ppEqualText(pipeline->GetUserName(), name) ? pipeline : nullptr;
}

TraSyntaxError* TraCodeModule::CheckDeclaration(TraProgram& aProgram, const TraToken& aName) {
  int32_t code;
  // A name must not be both a global constant and a global variable. If Rate is a constant,
  // declaring rate in the variable program gives ceGlobalConstant at the line and column of that
  // name; nullptr means there is no clash.
  if (&aProgram == FConstProgram && FindDeclared(FVarProgram, aName.Text, false)) code = ceGlobalVariable;
  else if (&aProgram == FVarProgram && FindDeclared(FConstProgram, aName.Text, true)) code = ceGlobalConstant;
  else return nullptr;
  auto* error = new TraSyntaxError();
  error->ErrorCode = code;
  error->Msg = TraToken::ErrorMessage(&aName, {}, code);
  error->LineNo = aName.Line;
  error->CharPos = aName.Column;
  error->TokenText = aName.Text;
  return error;
}

bool TraCodeModule::SourceChanged(TraProgram& aProgram) {
  // The kept bytes no longer match the new source, so the program is written anew at the next
  // save. The result tells the caller whether other programs may depend on this one.
  FStoredItems.erase(&aProgram);
  SetModified(true);
  return IsShared(&aProgram);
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
  raRegisterAdapters();
  raInstallRuntimeLibrary();
}

void raUnRegisterCodeModule() {
  // Taken down in the reverse order of registration, so the library goes before the adapters and
  // the module's class goes last.
  raSetLanguageLibrary(nullptr);
  raUnregisterAdapters();
  UnRegisterClass(TraCodeModule::ClassInfo());
}
