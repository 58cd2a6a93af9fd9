#pragma once
// A live report on a form with two pipelines ("plRecords" and "plLines"),
// into which templates are loaded from text or binary, printed to the
// recording device and written back.
#include <memory>
#include <string>
#include <vector>

#include "report/engine/ppBands.h"
#include "report/model/ppReport.h"
#include "report/templates/ppReportTemplate.h"
#include "report/data/ppDBPipe.h"
#include "tests/support/RecordingDevice.h"

namespace template_test {

// Every component class a template may name, for the life of the fixture.
struct TRuntimeClasses {
  TRuntimeClasses();
  ~TRuntimeClasses();
};

// The root the templates name their handlers on.
class TTemplateForm : public TComponent {
  DECLARE_CLASSINFO()
public:
  explicit TTemplateForm(TComponent* aOwner = nullptr) : TComponent(aOwner) {}
  void DrawCommandClick(TObject*, TObject*) {}
  void DrawCommandCreate(TObject*, TObject*) {}
  void GetMemo(TObject*, TStrings*) {}
  void Notify(TObject*) {}
};

// Loads a template in either form into the report (the format is taken from
// its first bytes); writes the report's template in the form asked for.
void LoadTemplate(TppReport& aReport, const std::string& aTemplate);
std::string SaveTemplate(TppReport& aReport, TppFormatType aFormat);
// Prints every page of the report to a new recording device aOwner owns.
TRecordingDevice* PrintAll(TppReport& aReport, TComponent& aOwner);

class TLiveReport {
public:
  TLiveReport();
  ~TLiveReport();

  // Loads a template in either form (the format is taken from its first bytes).
  void Load(const std::string& aTemplate);
  // The template written back in the form asked for.
  std::string Save(TppFormatType aFormat);
  // Prints every page to a new recording device and gives back the texts drawn.
  std::vector<std::string> Print();
  const TRecordingDevice& Device() const { return *FDevice; }

  TTemplateForm Form;
  // "Item 1" ... in field "Name": three records, and two.
  TppDBPipeline* Records = nullptr;
  TppDBPipeline* Lines = nullptr;
  TppReport* Report = nullptr;

  // A component of the report (child reports included) by name.
  template <class T>
  T* Find(const std::string& aName) const {
    return dynamic_cast<T*>(Form.FindComponent(aName));
  }

private:
  TRuntimeClasses FClasses;
  TRecordingDevice* FDevice = nullptr;
};

// The two forms of a template: the text as written, the binary from it.
std::string ToBinary(const std::string& aText);
std::string ToText(const std::string& aBinary);

}  // namespace template_test
