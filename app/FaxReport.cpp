#include "app/FaxReport.h"

#include <filesystem>

#include "report/data/ppDataPipeline.h"
#include "report/model/ppExceptions.h"
#include "report/model/ppReport.h"
#include "report/model/ppResourceManager.h"

namespace {

// The form's `ppReport1`. Until the report has its template object, loading
// checks the file as the template does, and printing refuses rather than print
// the empty design layout in place of the fax template.
class TFormReport : public TFaxReport {
public:
  TFormReport(TComponent* owner, TppDataPipeline* dataPipeline) : FReport(new TppReport(owner)) {
    FReport->SetName("ppReport1");
    FReport->SetDataPipeline(dataPipeline);
  }
  void LoadTemplate(const std::string& fileName) override {
    if (!std::filesystem::is_regular_file(fileName)) throw ETemplateLoadError(ppLoadStr(46) + " " + fileName);
  }
  void SetAllowPrintToFile(bool value) override { FReport->SetAllowPrintToFile(value); }
  void SetShowPrintDialog(bool value) override { FReport->SetShowPrintDialog(value); }
  void SetDeviceType(const std::string& value) override { FReport->SetDeviceType(value); }
  void SetTextFileName(const std::string& value) override { FReport->SetTextFileName(value); }
  bool Print() override { throw EPrintError("The report runtime of this build cannot print yet."); }
  TComponent* DesignedComponent() override { return FReport; }
  void SaveTemplate() override { throw ETemplateSaveError("The report runtime of this build cannot save templates yet."); }

private:
  TppReport* FReport;  // owned by the form
};

}  // namespace

std::unique_ptr<TFaxReport> CreateFaxReport(TComponent* owner, TppDataPipeline* dataPipeline) {
  return std::make_unique<TFormReport>(owner, dataPipeline);
}
