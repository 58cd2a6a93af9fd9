#pragma once
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Forms.h"
#include "platform/core/Method.h"
#include "report/model/ppPageRequest.h"
#include "report/model/ppSettings.h"

class TIcon;
class TppAutoSearchField;
class TppPrinter;
class TppProducer;

// The dialogs of the report runtime are reached through roles: abstract form
// classes under which a form registry keeps the concrete class to create. The
// runtime creates, sets up, shows and reads a role's form and never names a
// window class. Every role has a headless form registered from the start: it
// shows nothing, never waits, and answers as the run would go with the dialog
// switched off. A user interface registers its windows over them.

// The base of every role. Without a window: Show only marks the form visible
// and activated; ShowModal activates it, ends the run with the modal result
// set meanwhile or the form's default answer, asks the close query and hides
// the form again.
class TppForm : public TCustomForm {
  DECLARE_CLASSINFO()
public:
  explicit TppForm(TComponent* aOwner = nullptr);
  // Calls the destroy hook.
  ~TppForm() override;

  TppProducer* Report() const { return FReport; }
  // Stores the report, then the report-assigned hook.
  void SetReport(TppProducer* aReport);
  int LanguageIndex() const { return FLanguageIndex; }
  // Stores the index, then the language-changed hook.
  void SetLanguageIndex(int aLanguageIndex);
  const TIcon* Icon() const { return FIcon; }
  void SetIcon(const TIcon* aIcon) { FIcon = aIcon; }
  TWindowState WindowState() const { return FWindowState; }
  void SetWindowState(TWindowState aValue) { FWindowState = aValue; }
  // Placement left to the window system (set for maximised previews).
  bool DefaultPositionOnly() const { return FDefaultPositionOnly; }
  void SetDefaultPositionOnly(bool aValue) { FDefaultPositionOnly = aValue; }
  bool Visible() const { return FVisible; }

  virtual void Init() {}
  virtual void Show();
  virtual TModalResult ShowModal();
  // Ends a modal run with mrCancel unless a result is set; otherwise asks the
  // close query and hides the form when it agrees.
  virtual void Close();
  // Frees the form; the runtime calls it when it is done with the form.
  virtual void Release();
  bool InModalRun() const { return FInModalRun; }

  // Calls the close-query hook, then answers whether the form may close.
  virtual bool CloseQuery();
  // The form's notify operation: calls the notify hook.
  void DoNotify();

  // Hooks the runtime sets: after activation (once, when the form is first
  // shown), notify, close query (start of the close query), destroy.
  TNotifyEvent OnActivate;
  TNotifyEvent OnNotify;
  TNotifyEvent OnCloseQuery;
  TNotifyEvent OnDestroy;

protected:
  virtual void ReportAssigned() {}
  virtual void LanguageChanged() {}
  // The answer of a modal run that nothing else ended.
  virtual TModalResult DefaultModalResult() const { return mrOk; }

private:
  void Activate();

  TppProducer* FReport = nullptr;
  int FLanguageIndex = 0;
  const TIcon* FIcon = nullptr;
  TWindowState FWindowState = TWindowState::wsNormal;
  bool FDefaultPositionOnly = false;
  bool FVisible = false;
  bool FActivated = false;
  bool FInModalRun = false;
};

// Preview window: the producer starts the job from its after-activation hook
// (modal) or right after Show, and its close-query hook ends the job.
class TppCustomPreviewer : public TppForm {
  DECLARE_CLASSINFO()
public:
  using TppForm::TppForm;
  // Passed on to the form's page viewer.
  virtual void SetZoomSetting(TppZoomSettingType aValue) { FZoomSetting = aValue; }
  virtual void SetZoomPercentage(int aValue) { FZoomPercentage = aValue; }
  TppZoomSettingType ZoomSetting() const { return FZoomSetting; }
  int ZoomPercentage() const { return FZoomPercentage; }

private:
  TppZoomSettingType FZoomSetting = TppZoomSettingType::zsWholePage;
  int FZoomPercentage = 100;
};

// Print dialog: set up from the report's print settings, shown modally; only
// mrOk continues the job, with the choices read back.
class TppCustomPrintDialog : public TppForm {
  DECLARE_CLASSINFO()
public:
  explicit TppCustomPrintDialog(TComponent* aOwner = nullptr);

  bool Designing = false;
  std::string DeviceType;
  TppPrinter* Printer = nullptr;
  bool AllowPrintToArchive = false;
  bool AllowPrintToFile = false;
  std::string ArchiveFileName;
  std::string TextFileName;
  // The pages to print; the report's current page is put in first.
  TppPageRequest PageRequest;
  // The user's choices.
  bool PrintToFile = false;
  bool PrintToArchive = false;

  void SetBackgroundPrintSettings(const TppBackgroundPrintSettings& aValue) { FBackgroundPrintSettings.Assign(&aValue); }
  const TppBackgroundPrintSettings& GetBackgroundPrintSettings() const { return FBackgroundPrintSettings; }
  virtual void SetBackgroundPrintActive(bool aValue) { FBackgroundPrintSettings.SetActive(aValue); }

private:
  TppBackgroundPrintSettings FBackgroundPrintSettings;
};

// Cancel (progress) dialog: the device that prints reports its progress here.
class TppCustomCancelDialog : public TppForm {
  DECLARE_CLASSINFO()
public:
  using TppForm::TppForm;
  bool AllowPrintCancel = false;
  const std::string& Status() const { return FStatus; }
  // Stores the text and shows it.
  void SetStatus(const std::string& aText);

protected:
  virtual void ShowStatus() {}

private:
  std::string FStatus;
};

// Search dialog: edits the report's search fields; mrOk accepts them.
class TppCustomAutoSearchDialog : public TppForm {
  DECLARE_CLASSINFO()
public:
  using TppForm::TppForm;
  void SetAutoSearchFields(const std::vector<TppAutoSearchField*>& aFields) { FAutoSearchFields = aFields; }
  const std::vector<TppAutoSearchField*>& AutoSearchFields() const { return FAutoSearchFields; }

private:
  std::vector<TppAutoSearchField*> FAutoSearchFields;
};

// No-data dialog: handed to the report's OnNoData, which decides whether it shows.
class TppCustomNoDataDialog : public TppForm {
  DECLARE_CLASSINFO()
public:
  using TppForm::TppForm;
};

// Template read error: mrCancel stops reading with the error, mrAll ignores
// the further errors of this read, any other answer ignores this one.
class TppCustomTemplateErrorDialog : public TppForm {
  DECLARE_CLASSINFO()
public:
  using TppForm::TppForm;
  std::string Message;
};

// Opening (mode 0) or saving (mode 1) a template kept in a database.
class TppCustomTemplateDialog : public TppForm {
  DECLARE_CLASSINFO()
public:
  using TppForm::TppForm;
  int Mode = 0;
  TComponent* DataPipeline = nullptr;
  std::string NameField;
  std::string TemplateName;
  int FolderId = -1;
};

// E-mail: lets the user edit the message before the report is sent.
class TppCustomEmailDialog : public TppForm {
  DECLARE_CLASSINFO()
public:
  using TppForm::TppForm;
};

// The process-wide form registry: abstract class to concrete class, keys
// compared ignoring case, at most one entry per abstract class. Filled at
// start-up, read on the main thread, without a lock.
// Replaces an earlier entry of the role; the concrete class is registered with
// the stream's class registry (and the replaced one unregistered).
void ppRegisterForm(const TClassInfo& aAbstractClass, const TClassInfo& aConcreteClass);
void ppUnRegisterForm(const TClassInfo& aAbstractClass);
// nullptr when the role has no class.
const TClassInfo* ppGetFormClass(const TClassInfo& aAbstractClass);

// A new form of the class registered for role T, or nullptr when there is
// none (or it is no T).
template <class T>
T* ppCreateForm(TComponent* aOwner) {
  const TClassInfo* cls = ppGetFormClass(T::ClassInfo());
  if (!cls || !cls->InheritsFrom(T::ClassInfo())) return nullptr;
  TObject* form = cls->Create(aOwner);
  if (auto* result = dynamic_cast<T*>(form)) return result;
  delete form;
  return nullptr;
}
