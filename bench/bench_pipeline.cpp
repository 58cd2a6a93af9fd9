// Traversal of a dataset pipeline, and of a master with linked details, as
// the engine walks them for a report; the values are read as text components do.
#include <benchmark/benchmark.h>

#include "platform/db/DBClient.h"
#include "report/data/ppDBPipe.h"

namespace {

// Make fills an in-memory table and puts a pipe on it, and the two benchmarks walk such pipes with
// InitTraversal, Open, First and then Next until Eof. The linked walk runs the detail from First
// to Eof once for each master record. The dataset, source and pipe are created with the form as
// owner, so TTable only borrows its pointers.
struct TTable {
  TClientDataSet* Data;
  TppDBPipeline* Pipe;
};

TTable Make(TComponent& form, int records, int perKey) {
  auto* ds = new TClientDataSet(&form);
  ds->FieldDefs().Add("KEY", TFieldType::ftInteger);
  ds->FieldDefs().Add("NAME", TFieldType::ftString, 40);
  ds->FieldDefs().Add("QTY", TFieldType::ftFloat);
  ds->CreateDataSet();
  // Integer division gives perKey neighbouring records the same KEY: with perKey 5, records 0 to 4
  // get 0 and record 5 gets 1. perKey must not be 0.
  for (int i = 0; i < records; ++i) ds->AppendRecord({Variant(i / perKey), Variant("item"), Variant(i * 1.5)});
  auto* source = new TDataSource(&form);
  source->SetDataSet(ds);
  auto* pipe = new TppDBPipeline(&form);
  pipe->SetDataSource(source);
  return {ds, pipe};
}

void BM_PipelineTraversal(benchmark::State& state) {
  TComponent form(nullptr);
  TTable t = Make(form, static_cast<int>(state.range(0)), 1);
  for (auto _ : state) {
    t.Pipe->InitTraversal({t.Pipe});
    t.Pipe->Open();
    t.Pipe->First();
    double sum = 0;
    while (!t.Pipe->Eof()) {
      sum += t.Pipe->GetFieldValue("QTY").AsDouble();
      benchmark::DoNotOptimize(t.Pipe->GetFieldAsString("NAME"));
      t.Pipe->Next();
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PipelineTraversal)->Arg(1000)->Arg(10000)->Arg(100000);

void BM_MasterDetailTraversal(benchmark::State& state) {
  TComponent form(nullptr);
  int details = static_cast<int>(state.range(0));
  // Five details to a master: 1000 details carry the keys 0 to 199, and so do the 200 masters, so
  // no detail is without its master.
  TTable master = Make(form, details / 5, 1);
  TTable detail = Make(form, details, 5);
  detail.Pipe->AddLink(master.Pipe, "KEY", "KEY");
  std::vector<TppDataPipeline*> all{master.Pipe, detail.Pipe};
  for (auto _ : state) {
    for (TppDataPipeline* p : all) p->InitTraversal(all);
    master.Pipe->Open();
    detail.Pipe->Open();
    master.Pipe->First();
    int rows = 0;
    while (!master.Pipe->Eof()) {
      detail.Pipe->First();
      while (!detail.Pipe->Eof()) {
        ++rows;
        detail.Pipe->Next();
      }
      master.Pipe->Next();
    }
    benchmark::DoNotOptimize(rows);
  }
  state.SetItemsProcessed(state.iterations() * details);
}
BENCHMARK(BM_MasterDetailTraversal)->Arg(1000)->Arg(10000);

}  // namespace
