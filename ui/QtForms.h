#pragma once
#include "platform/ui/QtText.h"
#include "report/model/ppForms.h"
#include "report/model/ppResourceManager.h"

class QDialog;
class QImage;
class TBitmap;
class QDialogButtonBox;

// A string of the language table.
inline QString LanguageText(int aNumber) { return QtText(ppLoadStr(aNumber)); }

// Registers the windowed forms over the headless ones, and the screen device,
// when a display is present; answers whether it did. Without a display the
// headless forms stay and a preview cannot be shown.
bool RegisterQtForms();
// Puts the headless forms back.
void UnregisterQtForms();
// Makes the application object when none exists yet: a form may be shown
// before (or without) the program's main window.
void EnsureQtApplication();
// Runs a form's dialog modally: accepted is mrOk, anything else mrCancel; then
// the form's close query, as closing a window asks it.
TModalResult RunModalDialog(TppForm& aForm, QDialog& aWindow);
// A dialog's "OK" and "Cancel" buttons, named so, which accept and reject it.
QDialogButtonBox* OkCancelButtons(QDialog& aWindow);
// A copy of a device's bitmap as an image Qt can paint.
QImage BitmapImage(TBitmap& aBitmap);
