/*
 * Checks two things: the registry that maps an abstract form role to the concrete class created
 * for it, and the modal life of the headless forms. The registry is shared by the whole process,
 * so a test that changes a role has to put the headless class back before it ends. The modal tests
 * attach handlers to a form and act from inside its activation, which is how a run without a user
 * gets its result.
 */
#include <gtest/gtest.h>

#include <memory>

#include "report/model/ppHeadlessForms.h"

namespace {

class TWindowedCancelDialog : public TppCustomCancelDialog {
  DECLARE_CLASSINFO()
public:
  using TppCustomCancelDialog::TppCustomCancelDialog;
};

// Records the hooks a form calls, in order.
struct THookLog : TObject {
  std::vector<std::string> Calls;
  // When set, this form receives Result during its own activation, so ShowModal ends without a
  // user. Null leaves the ending to the form itself.
  TppForm* EndWith = nullptr;
  TModalResult Result = mrNone;
  void Activated(TObject*) {
    Calls.push_back("activate");
    if (EndWith) EndWith->SetModalResult(Result);
  }
  void CloseQuery(TObject*) { Calls.push_back("closequery"); }
  void Notified(TObject*) { Calls.push_back("notify"); }
  void Destroyed(TObject*) { Calls.push_back("destroy"); }
  // The form keeps pointers to this log, so declare the log before the form: a form on the stack
  // is then destroyed while the log still exists.
  void Hook(TppForm& form) {
    form.OnActivate = TNotifyEvent(this, &THookLog::Activated);
    form.OnCloseQuery = TNotifyEvent(this, &THookLog::CloseQuery);
    form.OnNotify = TNotifyEvent(this, &THookLog::Notified);
    form.OnDestroy = TNotifyEvent(this, &THookLog::Destroyed);
  }
};

}  // namespace

// The quoted name is the one GetClass finds after ppRegisterForm.
IMPLEMENT_CLASSINFO(TWindowedCancelDialog,
                    (TClassInfo::Define<TWindowedCancelDialog, TppCustomCancelDialog>("TWindowedCancelDialog")))

namespace {

TEST(ppForms, EveryRoleHasAHeadlessFormThatAnswersAtOnce) {
  struct TCase {
    const TClassInfo& Role;
    TModalResult Answer;
  };
  const TCase cases[] = {
      {TppCustomPreviewer::ClassInfo(), mrOk},
      {TppCustomPrintDialog::ClassInfo(), mrOk},
      {TppCustomCancelDialog::ClassInfo(), mrOk},
      {TppCustomAutoSearchDialog::ClassInfo(), mrOk},
      {TppCustomNoDataDialog::ClassInfo(), mrOk},
      {TppCustomTemplateErrorDialog::ClassInfo(), mrCancel},  // the read error propagates
      {TppCustomTemplateDialog::ClassInfo(), mrCancel},       // no template chosen
      {TppCustomEmailDialog::ClassInfo(), mrOk},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Role.ClassName());
    const TClassInfo* cls = ppGetFormClass(c.Role);
    ASSERT_NE(cls, nullptr);
    EXPECT_TRUE(cls->InheritsFrom(c.Role));
    EXPECT_EQ(GetClass(cls->ClassName()), cls);  // streams can create it
    // Create hands back a general object that the caller owns; the cast proves it is a form before
    // the pointer takes it over.
    std::unique_ptr<TppForm> form(dynamic_cast<TppForm*>(cls->Create(nullptr)));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->ShowModal(), c.Answer);
    EXPECT_FALSE(form->Visible());
  }
}

TEST(ppForms, ASecondClassReplacesTheFirstAndUnregisteringLeavesNone) {
  const TClassInfo& role = TppCustomCancelDialog::ClassInfo();
  // Registering swaps the streaming class too: the headless dialog's name can no longer be looked
  // up, the new one can.
  ppRegisterForm(role, TWindowedCancelDialog::ClassInfo());
  EXPECT_EQ(ppGetFormClass(role), &TWindowedCancelDialog::ClassInfo());
  EXPECT_EQ(GetClass("TppHeadlessCancelDialog"), nullptr);
  EXPECT_EQ(GetClass("TWindowedCancelDialog"), &TWindowedCancelDialog::ClassInfo());
  std::unique_ptr<TppCustomCancelDialog> form(ppCreateForm<TppCustomCancelDialog>(nullptr));
  EXPECT_NE(dynamic_cast<TWindowedCancelDialog*>(form.get()), nullptr);

  ppUnRegisterForm(role);
  EXPECT_EQ(ppGetFormClass(role), nullptr);
  EXPECT_EQ(ppCreateForm<TppCustomCancelDialog>(nullptr), nullptr);
  EXPECT_EQ(GetClass("TWindowedCancelDialog"), nullptr);
  // Other roles keep theirs.
  EXPECT_NE(ppGetFormClass(TppCustomPreviewer::ClassInfo()), nullptr);

  // Without this the role would stay empty for the rest of the process, and the role test above
  // would fail if it ran afterwards, as with shuffled or repeated tests.
  ppRegisterForm(role, TppHeadlessCancelDialog::ClassInfo());
  EXPECT_EQ(ppGetFormClass(role), &TppHeadlessCancelDialog::ClassInfo());
}

TEST(ppForms, AModalRunActivatesOnceAndEndsWithTheResultSetMeanwhile) {
  THookLog log;
  // Made with new because Release below destroys it, which logs "destroy".
  auto* dialog = new TppHeadlessCancelDialog(nullptr);
  log.Hook(*dialog);
  log.EndWith = dialog;
  log.Result = mrAbort;
  EXPECT_EQ(dialog->ShowModal(), mrAbort);
  dialog->DoNotify();
  dialog->Show();  // shown again: no second activation
  dialog->Release();
  EXPECT_EQ(log.Calls, (std::vector<std::string>{"activate", "closequery", "notify", "destroy"}));
}

TEST(ppForms, AHeadlessModalPreviewClosesAfterItsJob) {
  THookLog log;
  TppHeadlessPreviewer preview(nullptr);
  log.Hook(preview);
  // EndWith is null here, so the previewer ends the run by itself. "destroy" is missing from the
  // log because the form is still alive on the stack.
  preview.ShowModal();
  EXPECT_EQ(log.Calls, (std::vector<std::string>{"activate", "closequery"}));
  EXPECT_FALSE(preview.Visible());
}

TEST(ppForms, ClosingAModalRunWithoutResultCancels) {
  struct TClosing : TObject {
    TppForm* Form;
    // Closes the form without setting a result. The answer becomes mrCancel, although the form
    // registered for this role answers mrOk when left alone.
    void Activated(TObject*) { Form->Close(); }
  } closing;
  TppHeadlessAutoSearchDialog dialog(nullptr);
  closing.Form = &dialog;
  dialog.OnActivate = TNotifyEvent(&closing, &TClosing::Activated);
  EXPECT_EQ(dialog.ShowModal(), mrCancel);
}

}  // namespace
