#pragma once
#include <memory>

#include "report/templates/ppTemplate.h"

class TppCustomReport;
class TppReportModule;

// The template of one report module: reads into a fresh module and moves the
// result into the live one, so that a failed load leaves it as it was. It
// stores the module's files with the extension and filter the module names.
class TppReportModuleTemplate : public TppTemplate {
  DECLARE_CLASSINFO()
public:
  // aModule is the module served (a TppReportModule).
  explicit TppReportModuleTemplate(TComponent* aModule = nullptr);
  ~TppReportModuleTemplate() override;

  TppReportModule* Module() const { return FModule; }
  void New() override;

protected:
  void ReadComponentsProc(TComponent* aComponent) override;
  void ReaderSetName(TReader& aReader, TComponent* aComponent, std::string& aName) override;
  bool BeforeLoad() override;
  void AfterLoad(bool aSuccess) override;

private:
  TppReportModule* FModule;
  TppReportModule* FLoadedModule = nullptr;
  TppCustomReport* FKeptReport = nullptr;
  std::unique_ptr<TppReportModule> FModuleCopy;
};

// The module template factory the template unit installs at start-up.
TPersistent* ppCreateReportModuleTemplate(TppReportModule& aModule);
