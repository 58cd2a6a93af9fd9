/*
 * Keeps a module attached to its report and loads templates into it. Adding or removing children
 * marks the module modified, and through it the report, while the report's own notifications come
 * back through Notify. The template works in the order BeforeLoad, reading, AfterLoad: it sets the
 * live module's content aside in FModuleCopy, collects the module read from the stream, and
 * transfers one of the two back. Transfer carries the report link along, so the template restores
 * that link itself afterwards.
 */
#include "report/templates/ppReportModule.h"

#include "platform/core/Filer.h"
#include "report/model/ppCustomReport.h"

IMPLEMENT_CLASSINFO(TppReportModuleTemplate,
                    (TClassInfo::Define<TppReportModuleTemplate, TppTemplate>("TppReportModuleTemplate")))
IMPLEMENT_CLASSINFO(TppReportModule, (TClassInfo::Define<TppReportModule, TppRelative>("TppReportModule")))

namespace {

// Convert names unnamed modules read from versions below this: version 5500 gets a name, 5600 is
// left as it is.
constexpr int kNamedModulesVersion = 5600;

}  // namespace

// --- module template

TppReportModuleTemplate::TppReportModuleTemplate(TComponent* aModule)
    : TppTemplate(aModule), FModule(dynamic_cast<TppReportModule*>(aModule)) {
  SetRoot(aModule ? aModule->Owner() : nullptr);
}

TppReportModuleTemplate::~TppReportModuleTemplate() {
  delete FLoadedModule;
}

bool TppReportModuleTemplate::BeforeLoad() {
  TppTemplate::BeforeLoad();
  if (!FModule) return false;
  // Kept apart because the Transfer in AfterLoad replaces the module's report link with that of
  // its source.
  FKeptReport = FModule->Report();
  FModuleCopy.reset(static_cast<TppReportModule*>(FModule->ClassType().Create(nullptr)));
  FModuleCopy->AddState(ppstTemplateLoading);
  FModuleCopy->Transfer(FModule);
  FModule->AddState(ppstTemplateLoading);
  return true;
}

void TppReportModuleTemplate::ReaderSetName(TReader& aReader, TComponent* aComponent, std::string& aName) {
  TppTemplate::ReaderSetName(aReader, aComponent, aName);
  TComponent* owner = FModule ? FModule->Owner() : nullptr;
  if (owner && aReader.Root() == owner && owner->FindComponent(aName)) FModule->GetUniqueChildName(aComponent, aName);
}

void TppReportModuleTemplate::ReadComponentsProc(TComponent* aComponent) {
  if (auto* module = dynamic_cast<TppReportModule*>(aComponent)) FLoadedModule = module;
}

void TppReportModuleTemplate::AfterLoad(bool aSuccess) {
  if (FModule) {
    // A load that succeeded without yielding a module is treated like a failed one here: the copy
    // goes back.
    TppReportModule* source = aSuccess && FLoadedModule ? FLoadedModule : FModuleCopy.get();
    if (source) FModule->Transfer(source);
    FModuleCopy.reset();
    delete FLoadedModule;
    FLoadedModule = nullptr;
    // A module just read may have no report, and Transfer would then have detached the live one.
    FModule->SetReport(FKeptReport);
    FKeptReport = nullptr;
    FModule->RemoveState(ppstTemplateLoading);
  }
  TppTemplate::AfterLoad(aSuccess);
}

void TppReportModuleTemplate::New() {
  if (FModule) {
    std::unique_ptr<TppReportModule> fresh(static_cast<TppReportModule*>(FModule->ClassType().Create(nullptr)));
    TppCustomReport* report = FModule->Report();
    FModule->Transfer(fresh.get());
    // The fresh module has no report, so Transfer has just detached this one; the link is put
    // back.
    FModule->SetReport(report);
  }
  TppTemplate::New();
}

// --- module

TppReportModule::TppReportModule(TComponent* aOwner) : TppRelative(aOwner) { AddState(ppstModuleEmpty); }

TppReportModule::~TppReportModule() {
  // Marks the module as being destroyed first, so that SetModified ignores whatever the detaching
  // sets off.
  Destroying();
  SetReport(nullptr);
  FTemplate.reset();
}

TppReportModule* TppReportModule::CreateForReport(const TClassInfo& aClass, TppCustomReport* aReport) {
  auto* module = dynamic_cast<TppReportModule*>(aClass.Create(aReport ? aReport->Owner() : nullptr));
  if (!module || !aReport) return module;
  std::string name;
  aReport->GetUniqueChildName(module, name);
  module->SetName(name);
  module->SetReport(aReport);
  return module;
}

TppReportModuleTemplate* TppReportModule::Template() {
  if (!FTemplate) {
    TObject* created = GetTemplateClass().Create(this);
    FTemplate.reset(dynamic_cast<TppReportModuleTemplate*>(created));
    if (!FTemplate) {
      // GetTemplateClass named a class that is not a module template; the object is dropped for
      // the default kind.
      delete created;
      FTemplate = std::make_unique<TppReportModuleTemplate>(this);
    }
  }
  return FTemplate.get();
}

void TppReportModule::SetTemplate(TppReportModuleTemplate* aValue) { Template()->Assign(aValue); }

void TppReportModule::SetReport(TppCustomReport* aReport) {
  if (aReport == FReport) return;
  if (FReport) FReport->RemoveModule(this);
  FReport = aReport;
  if (FReport) FReport->AddModule(this);
}

void TppReportModule::SetModified(bool aValue) {
  if (InState(TComponentStateItem::csReading) || InState(TComponentStateItem::csLoading) ||
      InState(TComponentStateItem::csDestroying))
    return;
  FModified = aValue;
  // Setting the flag marks and resets the report as well; clearing it leaves the report alone.
  if (aValue && FReport) {
    FReport->SetModified(true);
    FReport->Reset();
  }
}

void TppReportModule::DoOnLanguageChanged() {
  if (OnLanguageChanged) OnLanguageChanged(this);
}

void TppReportModule::Convert(int aVersion) {
  if (aVersion >= kNamedModulesVersion || !Name().empty()) return;
  std::string name;
  GetUniqueChildName(this, name);
  SetName(name);
}

void TppReportModule::Notify(TppCommunicator* aSender, TppOperationType aOperation) {
  TppRelative::Notify(aSender, aOperation);
  // With no report attached the cast gives null and no sender matches.
  if (!aSender || aSender != static_cast<TppCommunicator*>(FReport)) return;
  switch (aOperation) {
    case TppOperationType::opDestroyed: SetReport(nullptr); break;
    case TppOperationType::opReportCleared: ReportChanged(); break;
    case TppOperationType::opLanguageChanged: DoOnLanguageChanged(); break;
    default: break;
  }
}

void TppReportModule::AddChild(TppRelative* aChild) {
  // IsEmpty stays true while the mark is set, whatever the child count, so the mark goes before
  // the child comes.
  if (IsEmpty()) RemoveState(ppstModuleEmpty);
  TppRelative::AddChild(aChild);
  SetModified(true);
  if (OnAddChild) OnAddChild(this, aChild);
}

void TppReportModule::InsertChild(int aIndex, TppRelative* aChild) {
  if (IsEmpty()) RemoveState(ppstModuleEmpty);
  TppRelative::InsertChild(aIndex, aChild);
  SetModified(true);
  if (OnAddChild) OnAddChild(this, aChild);
}

int TppReportModule::RemoveChild(TppRelative* aChild) {
  if (OnRemoveChild) OnRemoveChild(this, aChild);
  const int index = TppRelative::RemoveChild(aChild);
  // Of two children, removing the first leaves a count of 1 and no mark; removing the second sets
  // it.
  if (IsEmpty()) AddState(ppstModuleEmpty);
  SetModified(true);
  return index;
}

void TppReportModule::Transfer(TPersistent* aSource) {
  TppRelative::Transfer(aSource);
  // Takes the source's report too, even a null one; a caller that wants to keep its own must set
  // it again.
  if (auto* source = dynamic_cast<TppReportModule*>(aSource)) SetReport(source->Report());
}

TComponent* TppReportModule::GetParentComponent() const { return FReport; }

void TppReportModule::SetParentComponent(TComponent* aParent) {
  if (!aParent)
    SetReport(nullptr);
  else if (auto* report = dynamic_cast<TppCustomReport*>(aParent))
    SetReport(report);
}
