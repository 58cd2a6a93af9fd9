#pragma once
#include <memory>
#include <string>

class TComponent;
class TppDataPipeline;

// What the main form asks of its report (`ppReport1`): load a template file,
// the print-to-file settings, the device and its file name, and Print.
class TFaxReport {
public:
  virtual ~TFaxReport() = default;
  // Template.FileName and Template.LoadFromFile: the template's layout replaces the report's.
  virtual void LoadTemplate(const std::string& fileName) = 0;
  virtual void SetAllowPrintToFile(bool value) = 0;
  virtual void SetShowPrintDialog(bool value) = 0;
  virtual std::string DeviceType() const = 0;
  virtual void SetDeviceType(const std::string& value) = 0;
  virtual std::string TextFileName() const = 0;
  virtual void SetTextFileName(const std::string& value) = 0;
  // Generates the pages to the device; false when printing returned without
  // output (no device registered under the report's device name).
  virtual bool Print() = 0;
  // The report component the designer edits (none while the runtime lacks
  // one), and saving it back into the loaded template file.
  virtual TComponent* DesignedComponent() = 0;
  virtual void SaveTemplate() = 0;
};

// The report of the main form, fed by its main pipeline.
std::unique_ptr<TFaxReport> CreateFaxReport(TComponent* owner, TppDataPipeline* dataPipeline);
