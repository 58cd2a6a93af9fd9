/*
 * Connects the report's forms to Qt: it registers the windowed form classes, provides the
 * application object they need, and holds helpers for running dialogs, building their buttons and
 * converting bitmaps. RegisterQtForms and UnregisterQtForms switch the form registry between the
 * windowed and the headless classes. A form calls EnsureQtApplication before it builds widgets.
 */
#include "ui/QtForms.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QImage>
#include <QPushButton>

#include "platform/core/Application.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/CairoLibrary.h"
#include "ui/AutoSearchDialogWindow.h"
#include "ui/CancelDialogWindow.h"
#include "ui/MainFormWindow.h"
#include "ui/NoDataDialogWindow.h"
#include "ui/PreviewWindow.h"
#include "ui/PrintDialogWindow.h"
#include "platform/ui/QtText.h"
#include "ui/TemplateErrorDialogWindow.h"
#include "report/devices/ppScreenDevice.h"
#include "report/model/ppHeadlessForms.h"

void EnsureQtApplication() {
  // An application made elsewhere is left as it is, and no message hook is installed for it.
  if (QApplication::instance()) return;
  // QApplication keeps references to argc and argv, so they must live as long as it does.
  static int argc = 1;
  static char name[] = "faxbill";
  static char* argv[] = {name, nullptr};
  // Never destroyed: at exit Qt's own globals may already be gone.
  static QApplication* application = new QApplication(argc, argv);
  (void)application;
  Application::SetProcessMessagesHook([] { QCoreApplication::processEvents(); });
}

// The result is set before CloseQuery and read again after it, so a change made during the query
// reaches the caller.
TModalResult RunModalDialog(TppForm& aForm, QDialog& aWindow) {
  aForm.SetModalResult(aWindow.exec() == QDialog::Accepted ? mrOk : mrCancel);
  aForm.CloseQuery();
  return aForm.ModalResult();
}

QDialogButtonBox* OkCancelButtons(QDialog& aWindow) {
  enum : int { kCancel = 5, kOk = 17 };
  auto* buttons = new QDialogButtonBox(&aWindow);
  buttons->addButton(LanguageText(kOk), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("OK"));
  buttons->addButton(LanguageText(kCancel), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("Cancel"));
  QObject::connect(buttons, &QDialogButtonBox::accepted, &aWindow, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &aWindow, &QDialog::reject);
  return buttons;
}

bool RegisterQtForms() {
  // Without a display nothing is registered, not even the screen device.
  if (!DisplayAvailable()) return false;
  ppRegisterScreenDevice();
  ppRegisterForm(TppCustomPreviewer::ClassInfo(), TppQtPreviewer::ClassInfo());
  ppRegisterForm(TppCustomPrintDialog::ClassInfo(), TppQtPrintDialog::ClassInfo());
  ppRegisterForm(TppCustomCancelDialog::ClassInfo(), TppQtCancelDialog::ClassInfo());
  ppRegisterForm(TppCustomAutoSearchDialog::ClassInfo(), TppQtAutoSearchDialog::ClassInfo());
  ppRegisterForm(TppCustomNoDataDialog::ClassInfo(), TppQtNoDataDialog::ClassInfo());
  ppRegisterForm(TppCustomTemplateErrorDialog::ClassInfo(), TppQtTemplateErrorDialog::ClassInfo());
  return true;
}

void UnregisterQtForms() {
  for (const auto& [role, form] : ppHeadlessFormClasses())
    if (ppGetFormClass(*role) != form) ppRegisterForm(*role, *form);
}

QImage BitmapImage(TBitmap& aBitmap) {
  cairo_surface_t* surface = aBitmap.CairoSurface();
  // Cairo may hold pending drawing; flushing completes it before the pixels are read directly.
  Cairo().cairo_surface_flush(surface);
  const QImage view(Cairo().cairo_image_surface_get_data(surface), Cairo().cairo_image_surface_get_width(surface),
                    Cairo().cairo_image_surface_get_height(surface), Cairo().cairo_image_surface_get_stride(surface),
                    QImage::Format_RGB32);
  // The view only borrows the surface's memory; the deep copy stays valid after the bitmap changes
  // or is freed.
  return view.copy();
}
