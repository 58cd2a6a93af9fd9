#pragma once
#include <memory>

#include "report/templates/ppTemplate.h"

class TppCustomReport;

// The template of a report: reads a template into a fresh report object and
// then moves the result into the live report, so that a failed load leaves
// the live report as it was. Every report owns one as its Template.
class TppReportTemplate : public TppTemplate {
  DECLARE_CLASSINFO()
public:
  explicit TppReportTemplate(TppCustomReport* aReport);
  ~TppReportTemplate() override;

  TppCustomReport* Report() const { return FReport; }
  // Empties the report to its default bands, then fires OnNew.
  void New() override;

protected:
  void ReadComponentsProc(TComponent* aComponent) override;
  void ReaderSetName(TReader& aReader, TComponent* aComponent, std::string& aName) override;
  void ReaderReferenceName(TReader& aReader, std::string& aName) override;
  // Raises ETemplateLoadError while the report is printing.
  bool BeforeLoad() override;
  void AfterLoad(bool aSuccess) override;
  bool BeforeSave() override;
  void AfterSave(bool aSuccess) override;
  void DescriptionChanged() override;
  void DataPipelineChanging(TppDataPipeline* aNewPipeline) override;

private:
  void SendDesignEvent(int aCode);
  void FreeLoadReports();

  TppCustomReport* FReport;
  std::unique_ptr<TppCustomReport> FSavedReport;
  TppCustomReport* FNewReport = nullptr;
};

// The report template factory the template unit installs at start-up.
TPersistent* ppCreateReportTemplate(TppCustomReport& aReport);

// The message of a load attempted while the report prints.
inline constexpr const char* ppSLoadWhilePrinting = "Cannot load a template while the report is printing.";
