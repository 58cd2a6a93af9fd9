/*
 * Asks the user in a warning box how to go on after a template error and turns the button pressed
 * into the form's modal result.
 */
#include "ui/TemplateErrorDialogWindow.h"

#include <QMessageBox>

#include "platform/core/Application.h"
#include "ui/QtForms.h"
#include "platform/ui/QtText.h"

IMPLEMENT_CLASSINFO(TppQtTemplateErrorDialog,
                    (TClassInfo::Define<TppQtTemplateErrorDialog, TppCustomTemplateErrorDialog>("TppQtTemplateErrorDialog")))

TModalResult TppQtTemplateErrorDialog::ShowModal() {
  EnsureQtApplication();
  QMessageBox box(QMessageBox::Warning, QtText(Application::Title()),
                  QtText(Message),
                  QMessageBox::Ignore | QMessageBox::YesToAll | QMessageBox::Cancel);
  // Enter therefore cancels.
  box.setDefaultButton(QMessageBox::Cancel);
  switch (box.exec()) {
    case QMessageBox::YesToAll: SetModalResult(mrAll); break;
    case QMessageBox::Ignore: SetModalResult(mrIgnore); break;
    // Closing the box with Escape also ends here, as Cancel.
    default: SetModalResult(mrCancel); break;
  }
  CloseQuery();
  return ModalResult();
}
