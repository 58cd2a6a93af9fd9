// A template file in either form: loaded into a report, then printed to the
// report-emulation text device as the fax program does in text mode.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Exception.h"
#include "platform/core/Streams.h"
#include "report/model/ppReport.h"
#include "report/ppRegisterAll.h"
#include "report/templates/ppTemplate.h"

namespace {

struct TRuntime {
  TRuntime() {
    ppRegisterAll();
    char folder[] = "/tmp/fuzz_template.XXXXXX";
    OutputFile = std::string(mkdtemp(folder)) + "/bill.txt";
  }
  std::string OutputFile;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const TRuntime runtime;
  TComponent form(nullptr);
  auto* report = new TppReport(&form);
  report->SetName("ppReport1");
  try {
    TStringStream input(std::string(reinterpret_cast<const char*>(data), size));
    static_cast<TppTemplate*>(report->GetTemplate())->LoadFromStream(input);
    report->SetAllowPrintToFile(true);
    report->SetShowPrintDialog(false);
    report->SetDeviceType("ReportTextFile");
    report->SetTextFileName(runtime.OutputFile);
    report->Print();
  } catch (const Exception&) {
  }
  std::remove(runtime.OutputFile.c_str());
  return 0;
}
