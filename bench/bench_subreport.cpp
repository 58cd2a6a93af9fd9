// A master of 1,000 records whose detail band holds a child sub-report of
// 10 detail records: 10,000 child records, all pages to a device, with the
// outline's page nodes (one per page, all under the report's node).
#include <benchmark/benchmark.h>

#include "bench/BenchDevice.h"
#include "report/engine/ppBands.h"
#include "report/engine/ppOutline.h"
#include "report/page/ppOutlineNode.h"
#include "report/components/ppSubRpt.h"

using namespace engine_test;

namespace {

struct TMasterWithChild {
  // The child's data outlives the report that prints it.
  TComponent ChildOwner{nullptr};
  TComponent Owner{nullptr};
  TEngineReport* Report = nullptr;
  bench::TNullDevice* Device = nullptr;
  TppChildReport* Child = nullptr;

  TMasterWithChild(int aRecords, int aChildRecords) {
    TTestData data = MakeData(Owner, aRecords);
    Report = new TEngineReport(&Owner);
    TTestLayout layout = MakeLayout(*Report, Owner, data.Pipeline, 2);
    layout.Detail->SetPrintHeight(TppPrintHeightType::phDynamic);
    auto* sub = new TppSubReport(&Owner);
    sub->SetBand(layout.Detail);
    sub->SetmmBounds(0, 5000, 150000, 10000);
    sub->SetPrintBehavior(TppPrintBehaviorType::pbChild);
    sub->CreateReport(Report);
    TTestData childData = MakeData(ChildOwner, aChildRecords);
    sub->SetDataPipeline(childData.Pipeline);
    Child = sub->Report();
    auto* childDetail = static_cast<TppDetailBand*>(Child->GetBand(ppbtDetail));
    childDetail->SetmmHeight(5000);
    AddText(childDetail, Owner, 0, 5000, childData.Pipeline, "N");
    AddText(childDetail, Owner, 40000, 5000, childData.Pipeline, "Name");
    childData.Pipeline->InitTraversal({childData.Pipeline});
    Device = new bench::TNullDevice(&Owner);
    Device->SetPublisher(Report->Publisher());
  }
};

void BM_SubReportChildRecords(benchmark::State& state) {
  TMasterWithChild r(static_cast<int>(state.range(0)), 10);
  for (auto _ : state) r.Device->PrintAll(*r.Report);
  state.counters["pages"] = r.Device->Pages;
  state.counters["commands"] = r.Device->Commands;
  state.counters["nodes"] = r.Report->Outline()->RootNode()->AbsoluteChildNodeCount();
}

}  // namespace

BENCHMARK(BM_SubReportChildRecords)->Arg(1000)->Unit(benchmark::kMillisecond);
