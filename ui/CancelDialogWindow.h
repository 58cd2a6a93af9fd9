#pragma once
#include <memory>

#include "report/model/ppForms.h"

class QDialog;
class QLabel;
class QPushButton;
class QEventLoop;

// The printing progress in a small window: the device's status and, when the
// report allows it, a cancel button. A modal run lasts until the job closes it.
class TppQtCancelDialog : public TppCustomCancelDialog {
  DECLARE_CLASSINFO()
public:
  explicit TppQtCancelDialog(TComponent* aOwner = nullptr);
  ~TppQtCancelDialog() override;

  void Show() override;
  TModalResult ShowModal() override;
  void Close() override;

protected:
  void ShowStatus() override;

private:
  std::unique_ptr<QDialog> FWindow;
  QLabel* FStatusLabel = nullptr;
  QPushButton* FCancelButton = nullptr;
  std::unique_ptr<QEventLoop> FLoop;
};
