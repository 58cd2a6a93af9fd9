#pragma once
#include "report/model/ppForms.h"

// A template read error in a message box: Cancel stops the read, "Yes to All"
// ignores the further errors of this read, Ignore skips this one.
class TppQtTemplateErrorDialog : public TppCustomTemplateErrorDialog {
  DECLARE_CLASSINFO()
public:
  using TppCustomTemplateErrorDialog::TppCustomTemplateErrorDialog;
  TModalResult ShowModal() override;
};
