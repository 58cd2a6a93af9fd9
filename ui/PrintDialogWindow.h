#pragma once
#include <memory>

#include "report/model/ppForms.h"

class QDialog;
class TPrintDialogWindow;

// The print dialog in a window: printer, page range (all, current page, a page
// list, odd or even pages), copies and collation, printing to a file or an
// archive where the report allows it, and background printing where enabled.
// OK hands the choices back to the dialog's fields and the printer's setup.
class TppQtPrintDialog : public TppCustomPrintDialog {
  DECLARE_CLASSINFO()
public:
  explicit TppQtPrintDialog(TComponent* aOwner = nullptr);
  ~TppQtPrintDialog() override;

  // Fills the window from the fields the producer set.
  void Init() override;
  TModalResult ShowModal() override;

  QDialog& Window();

private:
  std::unique_ptr<TPrintDialogWindow> FWindow;
};
