#include "app/FaxReport.h"

#include "platform/core/Exception.h"
#include "platform/core/Streams.h"
#include "report/data/ppDataPipeline.h"
#include "report/model/ppExceptions.h"
#include "report/model/ppReport.h"
#include "report/templates/ppReportTemplate.h"

namespace {

// The form's `ppReport1` with its template.
class TFormReport : public TFaxReport {
public:
  TFormReport(TComponent* owner, TppDataPipeline* dataPipeline) {
    ppSetTemplateFactory(&ppCreateReportTemplate);
    FReport = new TppReport(owner);
    FReport->SetName("ppReport1");
    FReport->SetDataPipeline(dataPipeline);
  }
  void LoadTemplate(const std::string& fileName) override {
    Template().SetFileName(fileName);
    Template().LoadFromFile();
  }
  void SetAllowPrintToFile(bool value) override { FReport->SetAllowPrintToFile(value); }
  void SetShowPrintDialog(bool value) override { FReport->SetShowPrintDialog(value); }
  std::string DeviceType() const override { return FReport->GetDeviceType(); }
  void SetDeviceType(const std::string& value) override { FReport->SetDeviceType(value); }
  std::string TextFileName() const override { return FReport->GetTextFileName(); }
  void SetTextFileName(const std::string& value) override { FReport->SetTextFileName(value); }
  bool Print() override {
    FReport->Print();
    return FReport->PrintStatus() == TppPrintStatus::psPrinting;
  }
  TComponent* DesignedComponent() override { return FReport; }
  // The file keeps the form it has: a load leaves the template's own Format
  // setting as it was, and the shipped templates are text.
  void SaveTemplate() override {
    try {
      TFileStream existing(Template().FileName(), fmOpenRead);
      Template().SetFormat(Template().DetectFormat(existing));
    } catch (const Exception&) {
      // No readable template there yet: the template's own setting decides.
    }
    Template().SaveToFile();
  }

private:
  TppTemplate& Template() const { return *static_cast<TppTemplate*>(FReport->GetTemplate()); }

  TppReport* FReport;  // owned by the form
};

}  // namespace

std::unique_ptr<TFaxReport> CreateFaxReport(TComponent* owner, TppDataPipeline* dataPipeline) {
  return std::make_unique<TFormReport>(owner, dataPipeline);
}
