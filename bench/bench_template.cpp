// Loading report templates whose components nest deep: the time should grow
// with the number of components, not with their square.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Streams.h"
#include "report/components/ppTextsReg.h"
#include "report/model/ppReport.h"
#include "report/templates/ppReportTemplate.h"

namespace {

// A report whose label holds a label, and so on, depth times; every one named alike.
std::string NestedLabels(int64_t depth) {
  std::string text = "object ppReport1: TppReport\r\n";
  for (int64_t i = 0; i < depth; ++i) text += "object a: TppLabel\r\n";
  for (int64_t i = 0; i <= depth; ++i) text += "end\r\n";
  return text;
}

void BM_LoadNestedLabels(benchmark::State& state) {
  static const bool registered = [] {
    ppRegisterTextComponents();
    ppSetTemplateFactory(&ppCreateReportTemplate);
    return true;
  }();
  (void)registered;
  const std::string text = NestedLabels(state.range(0));
  for (auto _ : state) {
    TComponent form(nullptr);
    auto* report = new TppReport(&form);
    report->SetName("ppReport1");
    TStringStream input(text);
    try {
      static_cast<TppTemplate*>(report->GetTemplate())->LoadFromStream(input);
    } catch (const Exception&) {
    }
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LoadNestedLabels)->RangeMultiplier(2)->Range(16, 250)->Complexity()->Unit(benchmark::kMillisecond);

}  // namespace
