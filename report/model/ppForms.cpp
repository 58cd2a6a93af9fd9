/*
 * Implements the life cycle of report forms and the registry that maps an abstract form role to
 * the concrete class that plays it. A modal run here does not wait for input: it activates the
 * form, lets the handlers act, and settles on a result before returning. Registry calls first
 * install the headless defaults, then look a role up by its class name, ignoring case. The role
 * list and the class registry are changed together, so entries should be added and removed only
 * through these functions.
 */
#include "report/model/ppForms.h"

#include <algorithm>
#include <utility>

#include "platform/core/SysUtils.h"
#include "report/model/ppHeadlessForms.h"

// Form.

TppForm::TppForm(TComponent* aOwner) : TCustomForm(aOwner) {}

// The destructors of derived classes have already run here, so the handler may rely only on the
// TppForm part.
TppForm::~TppForm() {
  if (OnDestroy) OnDestroy(this);
}

void TppForm::SetReport(TppProducer* aReport) {
  FReport = aReport;
  ReportAssigned();
}

void TppForm::SetLanguageIndex(int aLanguageIndex) {
  FLanguageIndex = aLanguageIndex;
  LanguageChanged();
}

void TppForm::Activate() {
  if (FActivated) return;
  // Set before the handler runs, so a handler that calls Show does not start the activation again.
  // It also stays set if the handler throws.
  FActivated = true;
  if (OnActivate) OnActivate(this);
}

void TppForm::Show() {
  FVisible = true;
  Activate();
}

TModalResult TppForm::ShowModal() {
  SetModalResult(mrNone);
  FInModalRun = true;
  FVisible = true;
  try {
    Activate();
  } catch (...) {
    FInModalRun = false;
    FVisible = false;
    throw;
  }
  // A result chosen during activation is kept; the default only fills in when nobody chose one.
  if (ModalResult() == mrNone) SetModalResult(DefaultModalResult());
  FInModalRun = false;
  // The end of a modal run asks the close query, as closing the window does.
  CloseQuery();
  FVisible = false;
  return ModalResult();
}

bool TppForm::CloseQuery() {
  if (OnCloseQuery) OnCloseQuery(this);
  return true;
}

void TppForm::Close() {
  if (FInModalRun) {
    // Within a modal run this only records a result. ShowModal then asks the close query and hides
    // the form, so the query is not asked twice.
    if (ModalResult() == mrNone) SetModalResult(mrCancel);
    return;
  }
  if (CloseQuery()) FVisible = false;
}

// The form must have been created with new, and must not be touched after this call.
void TppForm::Release() { delete this; }

void TppForm::DoNotify() {
  if (OnNotify) OnNotify(this);
}

// Roles.

TppCustomPrintDialog::TppCustomPrintDialog(TComponent* aOwner) : TppForm(aOwner) {}

void TppCustomCancelDialog::SetStatus(const std::string& aText) {
  FStatus = aText;
  ShowStatus();
}

// Registry.

namespace {

using TFormEntry = std::pair<std::string, const TClassInfo*>;

std::vector<TFormEntry>& FormList() {
  static std::vector<TFormEntry> list;
  return list;
}

std::vector<TFormEntry>::iterator FindEntry(const TClassInfo& aAbstractClass) {
  auto& list = FormList();
  return std::find_if(list.begin(), list.end(),
                      [&](const TFormEntry& e) { return SameText(e.first, aAbstractClass.ClassName()); });
}

void UnregisterConcrete(const TClassInfo& aClass) {
  // Another role may use the same class.
  const auto& list = FormList();
  // The entry being removed is still in the list and counts as one, so this has to be called
  // before the erase.
  if (std::count_if(list.begin(), list.end(), [&](const TFormEntry& e) { return e.second == &aClass; }) <= 1)
    UnRegisterClass(aClass);
}

void RegisterEntry(const TClassInfo& aAbstractClass, const TClassInfo& aConcreteClass) {
  auto it = FindEntry(aAbstractClass);
  // A role has one entry at most, so an earlier one is dropped first.
  if (it != FormList().end()) {
    UnregisterConcrete(*it->second);
    FormList().erase(it);
  }
  if (GetClass(aConcreteClass.ClassName()) != &aConcreteClass) RegisterClass(aConcreteClass);
  FormList().emplace_back(aAbstractClass.ClassName(), &aConcreteClass);
}

// The headless forms stand for every role from the registry's first use on.
void EnsureDefaults() {
  // Runs once, at first use. It calls RegisterEntry because ppRegisterForm would come back here
  // while the static is still being initialized.
  static const bool registered = [] {
    for (const auto& [role, form] : ppHeadlessFormClasses()) RegisterEntry(*role, *form);
    return true;
  }();
  (void)registered;
}

}  // namespace

void ppRegisterForm(const TClassInfo& aAbstractClass, const TClassInfo& aConcreteClass) {
  // The defaults must go in first, or they would later replace the caller's form.
  EnsureDefaults();
  RegisterEntry(aAbstractClass, aConcreteClass);
}

void ppUnRegisterForm(const TClassInfo& aAbstractClass) {
  EnsureDefaults();
  auto it = FindEntry(aAbstractClass);
  if (it == FormList().end()) return;
  UnregisterConcrete(*it->second);
  // The default does not return: the role stays empty, and ppGetFormClass gives nullptr until a
  // new registration.
  FormList().erase(it);
}

const TClassInfo* ppGetFormClass(const TClassInfo& aAbstractClass) {
  EnsureDefaults();
  auto it = FindEntry(aAbstractClass);
  return it == FormList().end() ? nullptr : it->second;
}

IMPLEMENT_CLASSINFO(TppForm, (TClassInfo::Define<TppForm, TCustomForm>("TppForm")))
IMPLEMENT_CLASSINFO(TppCustomPreviewer, (TClassInfo::Define<TppCustomPreviewer, TppForm>("TppCustomPreviewer")))
IMPLEMENT_CLASSINFO(TppCustomPrintDialog, (TClassInfo::Define<TppCustomPrintDialog, TppForm>("TppCustomPrintDialog")))
IMPLEMENT_CLASSINFO(TppCustomCancelDialog,
                    (TClassInfo::Define<TppCustomCancelDialog, TppForm>("TppCustomCancelDialog")))
IMPLEMENT_CLASSINFO(TppCustomAutoSearchDialog,
                    (TClassInfo::Define<TppCustomAutoSearchDialog, TppForm>("TppCustomAutoSearchDialog")))
IMPLEMENT_CLASSINFO(TppCustomNoDataDialog,
                    (TClassInfo::Define<TppCustomNoDataDialog, TppForm>("TppCustomNoDataDialog")))
IMPLEMENT_CLASSINFO(TppCustomTemplateErrorDialog,
                    (TClassInfo::Define<TppCustomTemplateErrorDialog, TppForm>("TppCustomTemplateErrorDialog")))
IMPLEMENT_CLASSINFO(TppCustomTemplateDialog,
                    (TClassInfo::Define<TppCustomTemplateDialog, TppForm>("TppCustomTemplateDialog")))
IMPLEMENT_CLASSINFO(TppCustomEmailDialog, (TClassInfo::Define<TppCustomEmailDialog, TppForm>("TppCustomEmailDialog")))
