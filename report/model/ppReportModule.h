#pragma once
#include <memory>
#include <string>

#include "report/model/ppRelative.h"

class TppCustomReport;
class TppReportModule;

// The maker of a module's template object, installed by the template unit; the
// module owns what it makes.
using TppModuleTemplateFactory = TPersistent* (*)(TppReportModule& aModule);
void ppSetModuleTemplateFactory(TppModuleTemplateFactory aFactory);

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
  // Made on first use by the module template factory; none while no factory is installed.
  TPersistent* Template();
  virtual void SetTemplate(TPersistent* aValue);
  virtual void DoOnLanguageChanged();
  // The file extension and the open and save filter of the module's own files;
  // empty keeps the template's.
  virtual std::string TemplateFileExtension() const { return {}; }
  virtual std::string TemplateFileFilter() const { return {}; }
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
  std::unique_ptr<TPersistent> FTemplate;
};
