/*
 * Shows the status of a running job and passes a cancel request on through DoNotify. The job runs
 * on the same thread as the window, so events have to be processed by hand for painting and clicks
 * to get through meanwhile. FLoop exists only during ShowModal, and Close uses it to tell a modal
 * run from a plain Show.
 */
#include "ui/CancelDialogWindow.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/QtForms.h"
#include "platform/ui/QtText.h"

IMPLEMENT_CLASSINFO(TppQtCancelDialog, (TClassInfo::Define<TppQtCancelDialog, TppCustomCancelDialog>("TppQtCancelDialog")))

TppQtCancelDialog::TppQtCancelDialog(TComponent* aOwner) : TppCustomCancelDialog(aOwner) {
  EnsureQtApplication();
  FWindow = std::make_unique<QDialog>();
  FWindow->setWindowTitle(LanguageText(22));
  auto* layout = new QVBoxLayout(FWindow.get());
  FStatusLabel = new QLabel(FWindow.get());
  FStatusLabel->setMinimumWidth(320);
  layout->addWidget(FStatusLabel);
  FCancelButton = new QPushButton(LanguageText(5), FWindow.get());
  layout->addWidget(FCancelButton, 0, Qt::AlignHCenter);
  QObject::connect(FCancelButton, &QPushButton::clicked, [this] { DoNotify(); });
  QObject::connect(FWindow.get(), &QDialog::rejected, [this] { DoNotify(); });
}

TppQtCancelDialog::~TppQtCancelDialog() = default;

void TppQtCancelDialog::ShowStatus() {
  FStatusLabel->setText(QtText(Status()));
  QCoreApplication::processEvents();
}

void TppQtCancelDialog::Show() {
  TppCustomCancelDialog::Show();
  FCancelButton->setVisible(AllowPrintCancel);
  FWindow->show();
  QCoreApplication::processEvents();
}

TModalResult TppQtCancelDialog::ShowModal() {
  SetModalResult(mrNone);
  FCancelButton->setVisible(AllowPrintCancel);
  FWindow->setWindowModality(Qt::ApplicationModal);
  FWindow->show();
  FLoop = std::make_unique<QEventLoop>();
  // The job runs once the window is on screen, as the form's activation.
  QTimer::singleShot(0, FWindow.get(), [this] {
    if (OnActivate) OnActivate(this);
    if (FLoop) FLoop->quit();
  });
  // Returns once the handler is done: a quit called from inside it takes effect only after it
  // returns.
  FLoop->exec();
  FLoop.reset();
  CloseQuery();
  FWindow->hide();
  // A job that set no result counts as mrOk.
  return ModalResult() == mrNone ? mrOk : ModalResult();
}

void TppQtCancelDialog::Close() {
  if (FLoop) {
    // A result already set is kept; only mrNone becomes mrOk.
    if (ModalResult() == mrNone) SetModalResult(mrOk);
    FLoop->quit();
    return;
  }
  if (CloseQuery()) FWindow->hide();
}
