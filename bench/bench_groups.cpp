// A grouped report: 10,000 records in 100 outer x 10 inner break values,
// each group with a header and a footer of totals, all pages to a device;
// with the outline (group and page nodes) and without it, to show its cost.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/BenchDevice.h"
#include "report/components/ppDBCalc.h"
#include "report/components/ppDBText.h"
#include "report/engine/ppBands.h"
#include "report/engine/ppOutline.h"
#include "report/page/ppOutlineNode.h"
#include "report/model/ppSettings.h"

using namespace engine_test;

namespace {

// Builds the dataset, pipeline, grouped layout and counting device once, in the constructor. All
// of them are created with Owner as owner; the pointers are only for reaching them later.
struct TGroupedReport {
  TComponent Owner{nullptr};
  TppDBPipeline* Pipe = nullptr;
  TEngineReport* Report = nullptr;
  bench::TNullDevice* Device = nullptr;
  TppDBCalc* Total = nullptr;

  explicit TGroupedReport(int aRecords) {
    auto* ds = new TClientDataSet(&Owner);
    ds->FieldDefs().Add("Outer", TFieldType::ftString, 10);
    ds->FieldDefs().Add("Inner", TFieldType::ftString, 10);
    ds->FieldDefs().Add("N", TFieldType::ftInteger, 0);
    ds->FieldDefs().Add("Name", TFieldType::ftString, 20);
    ds->CreateDataSet();
    // The records come already ordered by group: 10 in a row share an inner value and 100 an outer
    // one. Record i = 1234 gets "O12", "I3", N = 1235 and "Item 1235". Inner values recur under
    // each outer value, so "I3" alone does not identify a group.
    for (int i = 0; i < aRecords; ++i)
      ds->AppendRecord({Variant("O" + std::to_string(i / 100)), Variant("I" + std::to_string(i / 10 % 10)),
                        Variant(i + 1), Variant("Item " + std::to_string(i + 1))});
    auto* source = new TDataSource(&Owner);
    source->SetDataSet(ds);
    Pipe = new TppDBPipeline(&Owner);
    Pipe->SetDataSource(source);
    Pipe->SetUserName("Records");
    Report = new TEngineReport(&Owner);
    Report->SetDataPipeline(Pipe);
    Pipe->InitTraversal({Pipe});

    Text<TppDBText>(AddBand<TppHeaderBand>(*Report, Owner, 10000), 0, "Name");
    // The groups must exist before their header and footer bands, which take them as arguments.
    TppGroup* outer = Group("Outer");
    TppGroup* inner = Group("Inner");
    Text<TppDBText>(AddBand<TppGroupHeaderBand>(*Report, Owner, 5000, outer), 0, "Outer");
    Text<TppDBText>(AddBand<TppGroupHeaderBand>(*Report, Owner, 5000, inner), 0, "Inner");
    TppBand* detail = AddBand<TppDetailBand>(*Report, Owner, 5000);
    Text<TppDBText>(detail, 0, "N");
    Text<TppDBText>(detail, 40000, "Name");
    TppBand* innerFooter = AddBand<TppGroupFooterBand>(*Report, Owner, 5000, inner);
    // Totals that start again with each inner group: the first one holds N from 1 to 10, a sum of
    // 55 and a count of 10.
    Calc(innerFooter, 0, TppDBCalcType::dcSum, inner);
    Calc(innerFooter, 40000, TppDBCalcType::dcCount, inner);
    TppBand* outerFooter = AddBand<TppGroupFooterBand>(*Report, Owner, 5000, outer);
    // The same over an outer group: the first has N from 1 to 100, a sum of 5,050 and an average
    // of 50.5.
    Calc(outerFooter, 0, TppDBCalcType::dcSum, outer);
    Calc(outerFooter, 40000, TppDBCalcType::dcAverage, outer);
    Text<TppDBText>(AddBand<TppFooterBand>(*Report, Owner, 10000), 0, "N");
    // Without a reset group the sum runs over the whole report, which for 10,000 records is
    // 50,005,000. It is kept for the "total" counter, where a wrong figure would show that records
    // were lost or counted twice.
    Total = Calc(AddBand<TppSummaryBand>(*Report, Owner, 10000), 0, TppDBCalcType::dcSum, nullptr);

    Device = new bench::TNullDevice(&Owner);
    Device->SetPublisher(Report->Publisher());
  }
  TppGroup* Group(const std::string& aField) {
    auto* group = new TppGroup(&Owner);
    group->SetReport(Report);
    group->SetDataPipeline(Pipe);
    group->SetBreakName(aField);
    return group;
  }
  // Returns the concrete type, so that Calc can build on it and still set what only a TppDBCalc
  // has. Elements are 35000 wide, which leaves a gap before those placed at 40000.
  template <class T>
  T* Text(TppBand* aBand, int32_t aLeft, const std::string& aField) {
    auto* text = new T(&Owner);
    text->SetBand(aBand);
    text->SetmmBounds(aLeft, 0, 35000, 5000);
    text->SetDataPipeline(Pipe);
    text->SetDataField(aField);
    return text;
  }
  TppDBCalc* Calc(TppBand* aBand, int32_t aLeft, TppDBCalcType aType, TppGroup* aGroup) {
    auto* calc = Text<TppDBCalc>(aBand, aLeft, "N");
    calc->SetDBCalcType(aType);
    // A null group leaves the calculation without a reset group, as the summary total needs.
    if (aGroup) calc->SetResetGroup(aGroup);
    return calc;
  }
};

// Both benchmarks share this body and the same layout, so the outline setting is their only
// difference. The report is built outside the timed loop.
void Generate(benchmark::State& state, bool aOutline) {
  TGroupedReport r(static_cast<int>(state.range(0)));
  r.Report->GetOutlineSettings()->SetEnabled(aOutline);
  r.Report->GetOutlineSettings()->SetCreatePageNodes(true);
  for (auto _ : state) r.Device->PrintAll(*r.Report);
  // PrintAll zeroes the device's counters before each run, so these are the figures of the last
  // iteration, not sums over all of them.
  state.counters["pages"] = r.Device->Pages;
  state.counters["commands"] = r.Device->Commands;
  state.counters["total"] = r.Total->Value;
  // The outline tree is only looked at when it was enabled; otherwise the counter is 0.
  state.counters["nodes"] = aOutline ? r.Report->Outline()->RootNode()->AbsoluteChildNodeCount() : 0;
}

void BM_GroupsWithOutline(benchmark::State& state) { Generate(state, true); }
void BM_GroupsWithoutOutline(benchmark::State& state) { Generate(state, false); }

}  // namespace

BENCHMARK(BM_GroupsWithOutline)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroupsWithoutOutline)->Arg(10000)->Unit(benchmark::kMillisecond);
