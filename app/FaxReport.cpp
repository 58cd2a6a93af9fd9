#include "app/FaxReport.h"

#include <filesystem>

#include "report/model/ppExceptions.h"
#include "report/model/ppResourceManager.h"

namespace {

// Stands in for the report until the report class is part of the runtime: it
// checks the template as loading does and refuses to print.
class TPendingReport : public TFaxReport {
public:
  void LoadTemplate(const std::string& fileName) override {
    if (!std::filesystem::is_regular_file(fileName)) throw ETemplateLoadError(ppLoadStr(46) + " " + fileName);
  }
  void SetAllowPrintToFile(bool) override {}
  void SetShowPrintDialog(bool) override {}
  void SetDeviceType(const std::string&) override {}
  void SetTextFileName(const std::string&) override {}
  bool Print() override { throw EPrintError("The report runtime of this build cannot print yet."); }
};

}  // namespace

std::unique_ptr<TFaxReport> CreateFaxReport(TComponent*, TppDataPipeline*) {
  return std::make_unique<TPendingReport>();
}
