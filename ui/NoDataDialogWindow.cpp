/*
 * Shows the no-data notice in a Qt message box that the constructor builds once, after making sure
 * of the QApplication, and that ShowModal runs.
 */
#include "ui/NoDataDialogWindow.h"

#include <QMessageBox>
#include <QPushButton>

#include "ui/QtForms.h"
#include "platform/ui/QtText.h"

IMPLEMENT_CLASSINFO(TppQtNoDataDialog,
                    (TClassInfo::Define<TppQtNoDataDialog, TppCustomNoDataDialog>("TppQtNoDataDialog")))

namespace {
enum : int { kOk = 17, kNoDataFound = 1034, kNoDataForReport = 1035 };
}  // namespace

TppQtNoDataDialog::TppQtNoDataDialog(TComponent* aOwner) : TppCustomNoDataDialog(aOwner) {
  EnsureQtApplication();
  FWindow = std::make_unique<QMessageBox>(QMessageBox::Information, LanguageText(kNoDataFound),
                                          LanguageText(kNoDataForReport));
  FWindow->addButton(LanguageText(kOk), QMessageBox::AcceptRole)->setObjectName(QStringLiteral("OK"));
}

TppQtNoDataDialog::~TppQtNoDataDialog() = default;

TModalResult TppQtNoDataDialog::ShowModal() {
  FWindow->exec();
  // Closing the box by Escape gives mrOk too. The result is read again after CloseQuery, so a
  // change made there counts.
  SetModalResult(mrOk);
  CloseQuery();
  return ModalResult();
}
