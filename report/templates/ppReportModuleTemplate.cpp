/*
 * Loads a template into a live report module by way of two helpers: a copy of the module as it was
 * and the module read from the stream. BeforeLoad fills the copy, ReadComponentsProc notes what
 * was read, and AfterLoad transfers one or the other into the live module and gives it back its
 * report. New empties the module in the same manner, from a fresh object of its class.
 */
#include "report/templates/ppReportModuleTemplate.h"

#include "platform/core/Filer.h"
#include "report/model/ppCustomReport.h"
#include "report/model/ppReportModule.h"

IMPLEMENT_CLASSINFO(TppReportModuleTemplate,
                    (TClassInfo::Define<TppReportModuleTemplate, TppTemplate>("TppReportModuleTemplate")))

TppReportModuleTemplate::TppReportModuleTemplate(TComponent* aModule)
    : TppTemplate(aModule), FModule(dynamic_cast<TppReportModule*>(aModule)) {
  SetRoot(aModule ? aModule->Owner() : nullptr);
  if (!FModule) return;
  // An empty extension or filter from the module leaves the template's own value in place.
  if (std::string extension = FModule->TemplateFileExtension(); !extension.empty()) FileExtension = extension;
  if (std::string filter = FModule->TemplateFileFilter(); !filter.empty()) FileFilter = filter;
}

TppReportModuleTemplate::~TppReportModuleTemplate() {
  delete FLoadedModule;
}

bool TppReportModuleTemplate::BeforeLoad() {
  TppTemplate::BeforeLoad();
  // Without a module the load ends here, and AfterLoad is then not called.
  if (!FModule) return false;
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
  // Only names the owner already holds are changed, and only when the objects are read with that
  // owner as root.
  if (owner && aReader.Root() == owner && owner->FindComponent(aName)) FModule->GetUniqueChildName(aComponent, aName);
}

void TppReportModuleTemplate::ReadComponentsProc(TComponent* aComponent) {
  if (auto* module = dynamic_cast<TppReportModule*>(aComponent)) FLoadedModule = module;
}

void TppReportModuleTemplate::AfterLoad(bool aSuccess) {
  if (FModule) {
    TppReportModule* source = aSuccess && FLoadedModule ? FLoadedModule : FModuleCopy.get();
    if (source) FModule->Transfer(source);
    FModuleCopy.reset();
    delete FLoadedModule;
    FLoadedModule = nullptr;
    // Transfer has set the report of its source, so the one kept at the start is put back.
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
    FModule->SetReport(report);
  }
  TppTemplate::New();
}

TPersistent* ppCreateReportModuleTemplate(TppReportModule& aModule) { return new TppReportModuleTemplate(&aModule); }
