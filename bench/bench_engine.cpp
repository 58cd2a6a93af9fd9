// Page generation: 10,000 records with three data texts per detail band, in
// two passes (the page count is known on every page). Target: under 100 ms.
#include <benchmark/benchmark.h>

#include "tests/report/engine/EngineFixture.h"

using namespace engine_test;

static void BM_GenerateTwoPasses(benchmark::State& state) {
  TComponent owner(nullptr);
  TTestData data = MakeData(owner, static_cast<int>(state.range(0)));
  auto* report = new TEngineReport(&owner);
  MakeLayout(*report, owner, data.Pipeline, 3);
  report->SetPassSetting(TppPassSettingType::psTwoPass);
  TppPageRequest request;
  int pages = 0;
  for (auto _ : state) {
    report->GetEngine()->Reset();
    report->GetEngine()->ProcessPageRequest(&request);
    pages = report->GetEngine()->AbsolutePageCount();
  }
  state.counters["pages"] = pages;
}
BENCHMARK(BM_GenerateTwoPasses)->Arg(10000)->Unit(benchmark::kMillisecond);
