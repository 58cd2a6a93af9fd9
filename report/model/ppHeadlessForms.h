#pragma once
#include <utility>
#include <vector>

#include "report/model/ppForms.h"

// The forms that stand for every dialog role where no window can be shown.
// None waits for anyone: each answers as the run goes with its dialog switched
// off (the print and search dialogs accept what the report holds, a template
// read error stops the read, a template chooser chooses nothing), and a modal
// preview ends as soon as its job has run.

class TppHeadlessPreviewer : public TppCustomPreviewer {
  DECLARE_CLASSINFO()
public:
  using TppCustomPreviewer::TppCustomPreviewer;
};

// Prints where the report says, as a report without a print dialog: to a
// file when DeviceType names a file device, to an archive for an archive device.
class TppHeadlessPrintDialog : public TppCustomPrintDialog {
  DECLARE_CLASSINFO()
public:
  using TppCustomPrintDialog::TppCustomPrintDialog;
  void Init() override;
};

class TppHeadlessCancelDialog : public TppCustomCancelDialog {
  DECLARE_CLASSINFO()
public:
  using TppCustomCancelDialog::TppCustomCancelDialog;
};

class TppHeadlessAutoSearchDialog : public TppCustomAutoSearchDialog {
  DECLARE_CLASSINFO()
public:
  using TppCustomAutoSearchDialog::TppCustomAutoSearchDialog;
};

class TppHeadlessNoDataDialog : public TppCustomNoDataDialog {
  DECLARE_CLASSINFO()
public:
  using TppCustomNoDataDialog::TppCustomNoDataDialog;
};

class TppHeadlessTemplateErrorDialog : public TppCustomTemplateErrorDialog {
  DECLARE_CLASSINFO()
public:
  using TppCustomTemplateErrorDialog::TppCustomTemplateErrorDialog;

protected:
  TModalResult DefaultModalResult() const override { return mrCancel; }
};

class TppHeadlessTemplateDialog : public TppCustomTemplateDialog {
  DECLARE_CLASSINFO()
public:
  using TppCustomTemplateDialog::TppCustomTemplateDialog;

protected:
  TModalResult DefaultModalResult() const override { return mrCancel; }
};

class TppHeadlessEmailDialog : public TppCustomEmailDialog {
  DECLARE_CLASSINFO()
public:
  using TppCustomEmailDialog::TppCustomEmailDialog;
};

// (role, headless form) for every role.
const std::vector<std::pair<const TClassInfo*, const TClassInfo*>>& ppHeadlessFormClasses();
