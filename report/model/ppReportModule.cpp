/*
 * Ties a module to one report and keeps both sides of that link in step: SetReport leaves the old
 * report's module list and joins the new one's, and creation, streaming, transfer and destruction
 * go through it. Changes to the children pass through SetModified, which marks and resets the
 * report, while Notify turns the report's own events into detaching, ReportChanged or the language
 * event.
 */
#include "report/model/ppReportModule.h"

#include "report/model/ppCustomReport.h"

IMPLEMENT_CLASSINFO(TppReportModule, (TClassInfo::Define<TppReportModule, TppRelative>("TppReportModule")))

namespace {

constexpr int kNamedModulesVersion = 5600;
TppModuleTemplateFactory TemplateFactory = nullptr;

}  // namespace

void ppSetModuleTemplateFactory(TppModuleTemplateFactory aFactory) { TemplateFactory = aFactory; }

TppReportModule::TppReportModule(TComponent* aOwner) : TppRelative(aOwner) { AddState(ppstModuleEmpty); }

TppReportModule::~TppReportModule() {
  Destroying();
  // Within a destructor this call reaches this class's SetReport, even when a derived class
  // overrides it.
  SetReport(nullptr);
  FTemplate.reset();
}

TppReportModule* TppReportModule::CreateForReport(const TClassInfo& aClass, TppCustomReport* aReport) {
  auto* module = dynamic_cast<TppReportModule*>(aClass.Create(aReport ? aReport->Owner() : nullptr));
  if (!module || !aReport) return module;
  std::string name;
  aReport->GetUniqueChildName(module, name);
  // Named before it is attached, so AddModule already meets a module with its name.
  module->SetName(name);
  module->SetReport(aReport);
  return module;
}

TPersistent* TppReportModule::Template() {
  // While no factory is installed nothing is stored, so a later call tries again.
  if (!FTemplate && TemplateFactory) FTemplate.reset(TemplateFactory(*this));
  return FTemplate.get();
}

void TppReportModule::SetTemplate(TPersistent* aValue) {
  if (TPersistent* own = Template()) own->Assign(aValue);
}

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
  // Only True travels on to the report; clearing the flag here leaves the report's own as it is.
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
  if (!aSender || aSender != static_cast<TppCommunicator*>(FReport)) return;
  switch (aOperation) {
    case TppOperationType::opDestroyed: SetReport(nullptr); break;
    case TppOperationType::opReportCleared: ReportChanged(); break;
    case TppOperationType::opLanguageChanged: DoOnLanguageChanged(); break;
    default: break;
  }
}

void TppReportModule::AddChild(TppRelative* aChild) {
  // IsEmpty stays True while ppstModuleEmpty is set, even with children, so the state has to go on
  // the first add.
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
  // The handler runs before the removal and so still finds the child in place.
  if (OnRemoveChild) OnRemoveChild(this, aChild);
  const int index = TppRelative::RemoveChild(aChild);
  if (IsEmpty()) AddState(ppstModuleEmpty);
  SetModified(true);
  return index;
}

void TppReportModule::Transfer(TPersistent* aSource) {
  TppRelative::Transfer(aSource);
  // Joins the source's report; a source without one detaches this module.
  if (auto* source = dynamic_cast<TppReportModule*>(aSource)) SetReport(source->Report());
}

TComponent* TppReportModule::GetParentComponent() const { return FReport; }

void TppReportModule::SetParentComponent(TComponent* aParent) {
  if (!aParent)
    SetReport(nullptr);
  else if (auto* report = dynamic_cast<TppCustomReport*>(aParent))
    SetReport(report);
}
