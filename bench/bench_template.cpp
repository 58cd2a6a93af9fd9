// Loading report templates whose components nest deep: the time should grow
// with the number of components, not with their square.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Streams.h"
#include "report/components/ppSubRpt.h"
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

// Labels named alike, so that each one read is renamed.
std::string Labels(int64_t count, const std::string& indent) {
  std::string text;
  for (int64_t i = 0; i < count; ++i) text += indent + "object ppLabel1: TppLabel\r\n" + indent + "end\r\n";
  return text;
}

// One detail band of `count` labels.
std::string WideBand(int64_t count) {
  return "object ppReport1: TppReport\r\nobject ppDetailBand1: TppDetailBand\r\n" + Labels(count, "") +
         "end\r\nend\r\n";
}

// Subreports within subreports, as deep as the reader allows, each band with
// its share of the `count` labels.
std::string NestedSubReports(int64_t count) {
  const int64_t depth = 60;
  std::string text = "object ppReport1: TppReport\r\n";
  for (int64_t i = 0; i < depth; ++i)
    text += "object ppDetailBand1: TppDetailBand\r\n" + Labels(count / depth, "") +
            "object ppSubReport1: TppSubReport\r\nobject ppChildReport1: TppChildReport\r\n";
  for (int64_t i = 0; i < depth; ++i) text += "end\r\nend\r\nend\r\n";
  return text + "end\r\n";
}

void Load(benchmark::State& state, const std::string& text) {
  static const bool registered = [] {
    ppRegisterTextComponents();
    ppRegisterSubReports();
    ppSetTemplateFactory(&ppCreateReportTemplate);
    return true;
  }();
  (void)registered;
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

void BM_LoadNestedLabels(benchmark::State& state) { Load(state, NestedLabels(state.range(0))); }
BENCHMARK(BM_LoadNestedLabels)->RangeMultiplier(2)->Range(16, 250)->Complexity()->Unit(benchmark::kMillisecond);

void BM_LoadWideBand(benchmark::State& state) { Load(state, WideBand(state.range(0))); }
BENCHMARK(BM_LoadWideBand)->RangeMultiplier(4)->Range(256, 4096)->Complexity()->Unit(benchmark::kMillisecond);

void BM_LoadNestedSubReports(benchmark::State& state) { Load(state, NestedSubReports(state.range(0))); }
BENCHMARK(BM_LoadNestedSubReports)->RangeMultiplier(4)->Range(256, 4096)->Complexity()->Unit(benchmark::kMillisecond);

}  // namespace
