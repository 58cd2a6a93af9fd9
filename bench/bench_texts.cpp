// A detail band of data texts, a calculation and a running-total variable
// generated over the records of a table, as the band pass drives them, with
// a page of draw commands every 50 records.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/db/DBClient.h"
#include "report/components/ppDBCalc.h"
#include "report/components/ppDBText.h"
#include "report/components/ppVar.h"
#include "report/data/ppDBPipe.h"
#include "report/page/ppPage.h"
#include "report/model/ppBand.h"
#include "report/model/ppReport.h"

namespace {

// A minimal concrete band that gives the texts a parent. Its Generate is empty because the
// benchmark loop computes and draws the texts itself, so no band work enters the timing.
class TBenchBand : public TppBand {
public:
  using TppBand::TppBand;
  // Drops the report link while the object is still a TBenchBand; once this body ends, virtual
  // calls no longer reach the overrides below.
  ~TBenchBand() override { SetReport(nullptr); }
  TppBandRank GetRank() const override { return {5}; }
  uint16_t GetKindFlags() const override { return 0; }
  void Generate() override {}
  std::string GetDefaultCaption() const override { return "Detail"; }
  int GetBandTypeCode() const override { return ppbtDetail; }
};

struct TAdder : TObject {
  // Adds QTY of the record the pipeline stands on, so it has to run before the loop moves on with
  // Next.
  void Calc(TObject*, Variant& aValue) { aValue = aValue.AsDouble() + Pipe->GetFieldValue("QTY").AsDouble(); }
  TppDBPipeline* Pipe = nullptr;
};

void BM_DetailBandTexts(benchmark::State& state) {
  const int records = static_cast<int>(state.range(0));
  TComponent form(nullptr);
  auto* ds = new TClientDataSet(&form);
  ds->FieldDefs().Add("NAME", TFieldType::ftString, 40);
  ds->FieldDefs().Add("QTY", TFieldType::ftFloat);
  ds->FieldDefs().Add("DAY", TFieldType::ftDate);
  ds->CreateDataSet();
  // Names repeat in runs so that suppression has work to do: records 0, 7 and 14 are "other", 1 to
  // 6 are "item". The date advances by one day per 100 records.
  for (int i = 0; i < records; ++i)
    ds->AppendRecord({Variant(i % 7 ? "item" : "other"), Variant(i * 1.5), Variant::FromDateTime(46000 + i / 100)});
  auto* source = new TDataSource(&form);
  source->SetDataSet(ds);
  auto* pipe = new TppDBPipeline(&form);
  pipe->SetDataSource(source);
  auto* report = new TppReport(&form);
  report->SetDataPipeline(pipe);
  auto* band = new TBenchBand(&form);
  band->SetReport(report);
  std::vector<TppCustomText*> texts;
  for (const char* field : {"NAME", "QTY", "DAY"}) {
    auto* text = new TppDBText(&form);
    text->SetBand(band);
    text->SetDataPipeline(pipe);
    text->SetDataField(field);
    texts.push_back(text);
  }
  static_cast<TppDBText*>(texts[0])->SetSuppressRepeatedValues(true);
  static_cast<TppDBText*>(texts[1])->SetDisplayFormat("#,0.00");
  auto* sum = new TppDBCalc(&form);
  sum->SetBand(band);
  sum->SetDataPipeline(pipe);
  sum->SetDataField("QTY");
  texts.push_back(sum);
  auto* total = new TppVariable(&form);
  total->SetBand(band);
  total->SetDataType(TppDataType::dtDouble);
  // OnCalc points at this local, which therefore has to live until the last Compute of the loop
  // below.
  TAdder adder;
  adder.Pipe = pipe;
  total->OnCalc = TppVarCalcEvent(&adder, &TAdder::Calc);
  texts.push_back(total);

  for (auto _ : state) {
    // Each iteration replays the whole report, so the texts are reset and the pipeline rewound
    // first.
    report->SetPrinting(true);
    for (TppCustomText* t : texts) t->StartOfReport();
    for (TppCustomText* t : texts) t->InitForReport();
    pipe->InitTraversal({pipe});
    pipe->Open();
    pipe->First();
    std::unique_ptr<TppPage> page;
    for (int i = 0; !pipe->Eof(); ++i) {
      // Record 0 makes the first page, so DrawToPage gets a page for every record. Later
      // assignments destroy the previous page; 1000 records make 20 pages.
      if (i % 50 == 0) page = std::make_unique<TppPage>();
      for (TppCustomText* t : texts) t->Compute();
      for (TppCustomText* t : texts) {
        t->ResetDrawComponent();
        t->Generate();
        t->DrawToPage(page.get());
      }
      pipe->Next();
    }
    report->SetPrinting(false);
    benchmark::DoNotOptimize(page);
  }
  // Counts records, not texts, so the reported rate is records per second.
  state.SetItemsProcessed(state.iterations() * records);
}
BENCHMARK(BM_DetailBandTexts)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
