#pragma once
#include <memory>

#include "report/model/ppForms.h"

class QMessageBox;

// Tells that the report found no data; OK closes it.
class TppQtNoDataDialog : public TppCustomNoDataDialog {
  DECLARE_CLASSINFO()
public:
  explicit TppQtNoDataDialog(TComponent* aOwner = nullptr);
  ~TppQtNoDataDialog() override;

  TModalResult ShowModal() override;
  QMessageBox& Window() { return *FWindow; }

private:
  std::unique_ptr<QMessageBox> FWindow;
};
