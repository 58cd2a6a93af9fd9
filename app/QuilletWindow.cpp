/*
 * Connects the form's logic to its Qt window. TQuilletModel passes the window's reads, edits and
 * button presses straight to TFormQuillet, which holds all the state, while RunQuilletWindow
 * installs the designer callback, registers the Qt forms and runs the window. The form must
 * outlive both the model and the callback, as each keeps a reference to it.
 */
#include "app/QuilletWindow.h"

#include <cstdio>

#include "app/FrmQuillet.h"

#include "platform/core/Exception.h"
#include "report/model/ppCustomReport.h"
#include "ui/DesignerWindow.h"
#include "ui/MainFormWindow.h"
#include "ui/QtForms.h"

namespace {

// The window's view of the form.
class TQuilletModel : public TMainFormModel {
public:
  explicit TQuilletModel(TFormQuillet& form) : FForm(form) {}
  int Kind() const override { return FForm.RadioGroup1.ItemIndex(); }
  void SetKind(int value) override { FForm.RadioGroup1.SetItemIndex(value); }
  std::string BillNumber() const override { return FForm.Ed_MasterBillid; }
  void SetBillNumber(const std::string& value) override { FForm.Ed_MasterBillid = value; }
  int Mode() const override { return FForm.RadioGroup2.ItemIndex(); }
  void SetMode(int value) override { FForm.RadioGroup2.SetItemIndex(value); }
  std::string FaxNumber() const override { return FForm.Ed_FaxNum; }
  void Export() override { FForm.SpeedButton1Click(); }
  void Design() override { FForm.SpeedButton2Click(); }
  bool Closed() const override { return FForm.Closed(); }

private:
  TFormQuillet& FForm;
};

}  // namespace

int RunQuilletWindow(TFormQuillet& form) {
  // Tested before any Qt form is registered, so that a missing display ends in a message and exit
  // code 1.
  if (!DisplayAvailable()) {
    std::fprintf(stderr, "faxbill: no display for the window (DISPLAY is not set); give a MODE (0, 1 or -1) to "
                         "export without one.\n");
    return 1;
  }
  form.OnShowDesigner = [&form](const std::string&) {
    // The cast gives null both when there is no component to design and when it is of another
    // type.
    auto* report = dynamic_cast<TppCustomReport*>(form.Report().DesignedComponent());
    if (!report) throw Exception("The designer needs the report runtime, which this build lacks.");
    // Saving in the designer goes back through the form's report, which writes to the template
    // file loaded last.
    ShowDesignerWindow(*report, [&form] { form.Report().SaveTemplate(); },
                       DesignerSettingsFile(form.Settings().ProgramFolder));
  };
  // With a display the preview and dialogs are windows.
  RegisterQtForms();
  TQuilletModel model(form);
  const int result = RunMainFormWindow(model, form.ExportRequested());
  UnregisterQtForms();
  return result;
}
