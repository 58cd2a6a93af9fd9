#pragma once
#include <memory>

#include "report/model/ppRelative.h"
#include "report/templates/ppTemplate.h"

class TppCustomReport;
class TppReportModule;

// The template of one report module: reads into a fresh module and moves the
// result into the live one, so that a failed load leaves it as it was.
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

// What a report carries besides its bands and groups and streams with them:
// its children are the module's content. It is streamed as a child of its
// report. The code module of the scripting subsystem derives from it.
class TppReportModule : public TppRelative {
  DECLARE_CLASSINFO()
public:
  using TppModuleChildEvent = TEvent<void(TObject* aModule, TObject* aChild)>;

  explicit TppReportModule(TComponent* aOwner = nullptr);
  ~TppReportModule() override;

  // A module of aClass owned like the report, named by it and attached to it.
  static TppReportModule* CreateForReport(const TClassInfo& aClass, TppCustomReport* aReport);

  virtual void ReportChanged() {}
  bool Modified() const { return FModified; }
  // Ignored while reading, loading or being destroyed; a change marks the
  // attached report as modified too.
  virtual void SetModified(bool aValue);
  TppCustomReport* Report() const { return FReport; }
  virtual void SetReport(TppCustomReport* aReport);
  // Created on first use from GetTemplateClass.
  TppReportModuleTemplate* Template();
  virtual void SetTemplate(TppReportModuleTemplate* aValue);
  virtual void DoOnLanguageChanged();
  virtual const TClassInfo& GetTemplateClass() const { return TppReportModuleTemplate::ClassInfo(); }
  // Upgrade of a module read from an older template.
  virtual void Convert(int aVersion);
  virtual void AfterConvert() {}
  virtual bool IsEmpty() const { return ChildCount() == 0 || HasState(ppstModuleEmpty); }

  TppModuleChildEvent OnAddChild;
  TppModuleChildEvent OnRemoveChild;
  TNotifyEvent OnLanguageChanged;

  void Notify(TppCommunicator* aSender, TppOperationType aOperation) override;
  void AddChild(TppRelative* aChild) override;
  void InsertChild(int aIndex, TppRelative* aChild) override;
  int RemoveChild(TppRelative* aChild) override;
  void Transfer(TPersistent* aSource) override;
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* aParent) override;

private:
  bool FModified = false;
  TppCustomReport* FReport = nullptr;
  std::unique_ptr<TppReportModuleTemplate> FTemplate;
};
