#pragma once
#include <memory>

#include "report/model/ppForms.h"

class QDialog;
class TAutoSearchWindow;

// The report's search fields in a window: one value per field and, for fields
// that need no value, "show all"; a mandatory field left empty keeps the window
// open. OK writes the values back into the fields.
class TppQtAutoSearchDialog : public TppCustomAutoSearchDialog {
  DECLARE_CLASSINFO()
public:
  explicit TppQtAutoSearchDialog(TComponent* aOwner = nullptr);
  ~TppQtAutoSearchDialog() override;

  void Init() override;
  TModalResult ShowModal() override;

  QDialog& Window();

private:
  std::unique_ptr<TAutoSearchWindow> FWindow;
};
