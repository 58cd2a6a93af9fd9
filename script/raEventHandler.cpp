/*
 * Runs a script program when a chosen event of a report component fires. Setting the names looks
 * the component up through the module, registers the listener with it and puts the event's number
 * in the listener's mask. On an event the listener calls RunForEvent, which keeps the sender's
 * parameter list in FParams for the length of the run; PrepareRun copies values in from it, and
 * StoreVarParams copies var parameters back. The listener also reports renaming, which rewrites
 * the program's name and header, and destruction of the component, which deletes the handler.
 */
#include "script/raEventHandler.h"

#include "report/model/ppCommunicator.h"
#include "report/model/ppExceptions.h"
#include "script/raClassManager.h"
#include "script/raCodMod.h"
#include "script/raObjectValues.h"

// ComponentName and EventName go through their setters, so assigning them by name starts a look-up
// unless Loading is set; EventID is written straight to the field.
IMPLEMENT_CLASSINFO(TraEventHandler,
                    (TClassInfo::Define<TraEventHandler, TraProgram>("TraEventHandler")
                         .Property("ComponentName", &TraEventHandler::GetComponentName,
                                   &TraEventHandler::SetComponentName)
                         .Property("EventName", &TraEventHandler::GetEventName, &TraEventHandler::SetEventName)
                         .Property("EventID", &TraEventHandler::EventID)))

namespace {

using D = TraDataType;

constexpr const char* kLineBreak = "\r\n";

// The type as written in a declaration. Simple types drop the two-letter prefix of their
// enumeration name, so daInteger becomes Integer; an object without class information is declared
// as TObject.
std::string TypeName(const TraParamInfo& p) {
  if (p.DataType == D::daObject || p.DataType == D::daClass)
    return p.ClassType ? p.ClassType->ClassName() : std::string("TObject");
  if (p.DataType == D::daEnum) return p.EnumTypeName;
  return EnumInfoOf(D{}).NameOf(static_cast<int>(p.DataType)).substr(2);
}

// These four kinds are interchangeable when copying: a daDate entry may fill a daDouble variable,
// while a daInteger entry needs a daInteger variable.
bool IsDateSlot(D d) { return d == D::daDouble || d == D::daDateTime || d == D::daDate || d == D::daTime; }

// Whether an entry of type `entry` and a variable of kind `kind` share one
// slot layout; anything else is not copied, so a handler declared with other
// types than its event cannot reach the sender's memory with the wrong width.
bool SameSlot(D entry, D kind) { return entry == kind || (IsDateSlot(entry) && IsDateSlot(kind)); }

}  // namespace

// Hears the component's events and follows its removal and renaming.
class TraHandlerListener : public TppCommunicator {
public:
  explicit TraHandlerListener(TraEventHandler& handler) : FHandler(handler) {}
  void EventNotify(TppCommunicator*, TppEventID, TraParamList* params) override { FHandler.RunForEvent(params); }
  void Notify(TppCommunicator* sender, TppOperationType operation) override {
    // The base class goes first because the opDestroyed branch below deletes this object; nothing
    // may use the listener after that branch.
    TppCommunicator::Notify(sender, operation);
    if (!sender || sender != FHandler.FComponent) return;
    if (operation == TppOperationType::opUserNameChanged) FHandler.ComponentRenamed();
    else if (operation == TppOperationType::opDestroyed) FHandler.ComponentRemoved();  // frees this listener
  }

private:
  TraEventHandler& FHandler;
};

TraEventHandler::TraEventHandler() : FListener(std::make_unique<TraHandlerListener>(*this)) {}

// The listener leaves the component first; the module hears of the program's end.
TraEventHandler::~TraEventHandler() { FListener.reset(); }

// Component() comes after FModule is stored because the look-up goes through the module. A
// component that is already bound stays bound, since no look-up is pending then.
void TraEventHandler::SetModule(TraCodeModule* module) {
  FModule = module;
  SetHooks(module);
  Component();
}

void TraEventHandler::SetComponentName(const std::string& value) {
  FComponentName = value;
  if (Loading) return;
  // For example Label1 and OnPrint give the program name Label1OnPrint.
  ProgramName = FComponentName + FEventName;
  // Forces a fresh look-up even when the name is the same, which Refresh relies on.
  FNeedsLookup = true;
  Component();
  const std::string header = GetHeaderLine();
  std::string source = header;
  TStringList& lines = Lines();
  for (int i = 1; i < lines.Count(); ++i) source += lines.Get(i) + kLineBreak;
  if (!header.empty() && lines.Count() > 0) SetSource(source);
}

void TraEventHandler::SetEventName(const std::string& value) {
  // Drops the previous event's number before the name changes, so the handler does not go on
  // listening for it.
  if (!FEventName.empty()) FListener->EventMask() = TppEventMask();
  FEventName = value;
  // Without a component the name is just stored; Component() calls this setter again once it has
  // found one.
  if (Loading || FEventName.empty() || !FComponent) return;
  TraMemberInfo info;
  if (!Describe(info)) return;
  EventID = info.EventID;
  if (EventID == -1)
    throw EReruduDezuvevError("TraEventHandler.SetEventName: No RTTI for event " + FEventName + " exists.");
  if (EventID >= 0 && EventID <= 255) FListener->EventMask().Include(static_cast<TppEventID>(EventID));
}

// False means that there is no component or no such member. A member that exists but is not a
// method returns true with EventID -1, which SetEventName turns into an exception.
bool TraEventHandler::Describe(TraMemberInfo& info) {
  if (!FComponent) return false;
  if (!TraClassManager::FindMember(&FComponent->ClassType(), FEventName, info)) return false;
  if (info.DataType != D::daMethod) info.EventID = -1;
  return true;
}

TppCommunicator* TraEventHandler::Component() {
  if (Loading || !FNeedsLookup) return FComponent;
  // Unregisters from the old component before the pointer is replaced. If the search fails,
  // FNeedsLookup stays true and the next call tries again. FComponent must be set before
  // SetEventName, which reads the event's number from its class.
  if (FComponent) FComponent->RemoveEventNotify(FListener.get());
  FComponent = FModule ? FModule->FindComponentByName(FComponentName) : nullptr;
  if (FComponent) {
    FNeedsLookup = false;
    FComponent->AddEventNotify(FListener.get());
    SetEventName(FEventName);
  }
  return FComponent;
}

std::string TraEventHandler::Declaration(const TraMemberInfo& info) const {
  const TraParamList* list = info.Params.get();
  const int count = list ? list->Count() : 0;
  // A Result entry makes the program a function. It must be the last entry, because the parameter
  // loop stops one short and the return type is read from the end. A const Text of type String and
  // an Integer Result give "function Name(const Text: String):Integer;".
  const bool function = list && list->IndexOf("Result") >= 0;
  std::string line = (function ? "function " : "procedure ") + ProgramName;
  const int params = function ? count - 1 : count;
  if (params > 0) {
    line += "(";
    for (int i = 0; i < params; ++i) {
      const TraParamInfo& p = list->Params(i);
      if (i > 0) line += "; ";
      if (p.IsConst) line += "const ";
      else if (p.IsVar) line += "var ";
      line += p.Name + ": " + TypeName(p);
    }
    line += ")";
  }
  if (function) line += ":" + TypeName(list->Params(count - 1));
  return line + ";";
}

std::string TraEventHandler::GetHeaderLine() {
  // While a name or the component is missing, the last full declaration is returned, so a header
  // once built is not lost.
  if (FComponentName.empty() || FEventName.empty() || !Component()) return FDeclaration;
  TraMemberInfo info;
  if (!Describe(info)) return "procedure " + ProgramName + ";" + kLineBreak;
  // A member without a recorded parameter list gets the one made from the event's name.
  if (!info.Params) info.Params = ppCreateEventParamList(FEventName);
  FDeclaration = Declaration(info) + kLineBreak;
  return FDeclaration;
}

void TraEventHandler::GenerateDefaultSource() {
  std::string source = GetHeaderLine() + "begin" + kLineBreak + kLineBreak;
  TraMemberInfo info;
  bool any = false;
  if (Describe(info) && info.Params)
    for (int i = 0; i < info.Params->Count(); ++i) {
      const TraParamInfo& p = info.Params->Params(i);
      if (!p.IsVar || p.Name == "Result") continue;
      // Leaves one open assignment per var parameter for the user to complete, such as "  Value :=
      // ".
      source += "  " + p.Name + " := " + kLineBreak;
      any = true;
    }
  if (any) source += kLineBreak;
  SetSource(source + "end;");
}

void TraEventHandler::RunForEvent(TraParamList* params) {
  // An event raised while the program is already running is dropped, so FParams keeps pointing at
  // the outer call's list.
  if (FRunning || !Compiled() || !FModule) return;
  TraFlagGuard running(FRunning);
  FParams = params;
  try {
    FModule->RunProgramChecked(*this);
    StoreVarParams();
  } catch (...) {
    // The list belongs to the sender, so the pointer is cleared on both ways out; a later
    // PrepareRun outside an event then loads nothing. When the program throws, no var parameter is
    // written back.
    FParams = nullptr;
    throw;
  }
  FParams = nullptr;
}

void TraEventHandler::PrepareRun() {
  TraProgram::PrepareRun();
  LoadParams();
}

// Pairs the sender's entries with the program's parameters by position, up to the shorter of the
// two lists. Pairs without a variable or a value pointer are passed over.
void TraEventHandler::LoadParams() {
  if (!FParams) return;
  for (int i = 0; i < ParamCount() && i < FParams->Count(); ++i) {
    const TraParamInfo& entry = FParams->Params(i);
    TraValue* value = Params(i)->Value();
    if (!value || !entry.Value) continue;
    const D kind = raValueKind(*value);
    if (kind == D::daClass) {
      // The two object forms differ by one indirection: for daObject the entry's Value is the
      // object itself, for daClass it points to a variable that holds the object pointer.
      if (entry.DataType == D::daObject)
        static_cast<TraObjectResolver*>(value)->SetObject(static_cast<TObject*>(entry.Value));
      else if (entry.DataType == D::daClass)
        static_cast<TraObjectResolver*>(value)->SetObject(*static_cast<TObject**>(entry.Value));
    } else if (SameSlot(entry.DataType, kind)) {
      TraCopyValue(kind, value->GetValuePtr(), entry.Value);
    }
  }
}

// Mirrors LoadParams for var entries. An object goes back just to a daClass entry, because the
// Value of a daObject entry is the object and not a slot to overwrite.
void TraEventHandler::StoreVarParams() {
  if (!FParams) return;
  for (int i = 0; i < ParamCount() && i < FParams->Count(); ++i) {
    const TraParamInfo& entry = FParams->Params(i);
    TraValue* value = Params(i)->Value();
    if (!entry.IsVar || !value || !entry.Value) continue;
    const D kind = raValueKind(*value);
    if (kind == D::daClass && entry.DataType == D::daClass)
      *static_cast<TObject**>(entry.Value) = raObjectOf(value);
    else if (kind != D::daClass && SameSlot(entry.DataType, kind))
      TraCopyValue(kind, entry.Value, value->GetValuePtr());
  }
}

// The handler must have been allocated with new, and callers may not touch it or its listener
// afterwards. The pointer is cleared first because the component is going away.
void TraEventHandler::ComponentRemoved() {
  FComponent = nullptr;
  delete this;
}

void TraEventHandler::ComponentRenamed() { SetComponentName(FComponent->GetUserName()); }
