// The purchase-order fax template printed to a text file from in-memory
// datasets of the bill query's width (30 columns) and the header record (26
// fields), as the program prints it: the report's own share of a bill export,
// without the database.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/FaxReport.h"
#include "export/ExtraDevice.h"
#include "platform/db/DBClient.h"
#include "report/components/ppComponentsReg.h"
#include "report/data/ppDBPipe.h"
#include "report/devices/ppFileDevice.h"

namespace {

// One field of the bill dataset; Size is the length of a string field and 0 for the other types.
struct TColumn {
  const char* Name;
  TFieldType Type;
  int Size;
};

// The columns of the purchase-order bill query that its template and the form read.
const TColumn BillColumns[] = {
    {"V_QTY2", TFieldType::ftFloat, 0},        {"MASTERBILLID", TFieldType::ftString, 20},
    {"BILL_DATE", TFieldType::ftDate, 0},      {"PROVIDER_ID", TFieldType::ftString, 10},
    {"STOCK_ID", TFieldType::ftString, 10},    {"ORDER_FAX", TFieldType::ftString, 20},
    {"ORDER_MAN", TFieldType::ftString, 20},   {"DELIVER_DATE", TFieldType::ftDate, 0},
    {"TAX_KIND", TFieldType::ftString, 1},     {"TAX_RATE", TFieldType::ftFloat, 0},
    {"TOTAL_QTY", TFieldType::ftFloat, 0},     {"TOTAL_AMOUNT", TFieldType::ftFloat, 0},
    {"TAX_AMOUNT", TFieldType::ftFloat, 0},    {"REMARK", TFieldType::ftString, 100},
    {"MAKER", TFieldType::ftString, 20},       {"TAX_TOTAL", TFieldType::ftFloat, 0},
    {"ITEM_NO", TFieldType::ftInteger, 0},     {"PROD_ID", TFieldType::ftString, 20},
    {"PROD_NAME", TFieldType::ftString, 60},   {"UNIT_NAME", TFieldType::ftString, 10},
    {"V_QTY", TFieldType::ftFloat, 0},         {"V_PRICE", TFieldType::ftFloat, 0},
    {"AMOUNT", TFieldType::ftFloat, 0},        {"REMARK_1", TFieldType::ftString, 100},
    {"T_PRICE", TFieldType::ftFloat, 0},       {"PROVIDER_NAME", TFieldType::ftString, 60},
    {"CONTACT_MAN", TFieldType::ftString, 20}, {"PROVIDER_FAX", TFieldType::ftString, 20},
    {"STOCK_NAME", TFieldType::ftString, 30},  {"TAX_TAG", TFieldType::ftString, 4},
};

Variant Value(const TColumn& column, int line) {
  switch (column.Type) {
    case TFieldType::ftFloat: return Variant(10.5 + line % 7);
    case TFieldType::ftInteger: return Variant(line);
    case TFieldType::ftDate: return Variant::FromDateTime(36809);
    default: return Variant(std::string(column.Name) + " " + std::to_string(line % 60));
  }
}

// Builds the bill's rows in memory. The fields are defined before CreateDataSet, and the values
// are appended by position, so both loops must walk BillColumns in the same order. Lines count
// from 1, which makes ITEM_NO run from 1 to `lines`.
TDataSource* BillSource(TComponent& form, int lines) {
  auto* data = new TClientDataSet(&form);
  for (const TColumn& column : BillColumns) data->FieldDefs().Add(column.Name, column.Type, column.Size);
  data->CreateDataSet();
  for (int line = 1; line <= lines; ++line) {
    std::vector<Variant> values;
    for (const TColumn& column : BillColumns) values.push_back(Value(column, line));
    data->AppendRecord(values);
  }
  auto* source = new TDataSource(&form);
  source->SetDataSet(data);
  return source;
}

// The header is a single record, whatever the number of bill lines; its 26 string fields hold
// "Header 0" to "Header 25".
TDataSource* HeaderSource(TComponent& form) {
  auto* data = new TClientDataSet(&form);
  for (int i = 0; i < 26; ++i) data->FieldDefs().Add("Field" + std::to_string(i), TFieldType::ftString, 50);
  data->CreateDataSet();
  std::vector<Variant> values;
  for (int i = 0; i < 26; ++i) values.push_back(Variant("Header " + std::to_string(i)));
  data->AppendRecord(values);
  auto* source = new TDataSource(&form);
  source->SetDataSet(data);
  return source;
}

// The dataset, source and pipeline are all created with the form as owner, and nothing here
// deletes them.
TppDBPipeline* Pipeline(TComponent& form, const char* name, TDataSource* source) {
  auto* pipe = new TppDBPipeline(&form);
  pipe->SetName(name);
  pipe->SetDataSource(source);
  return pipe;
}

void BM_FaxTemplateToTextFile(benchmark::State& state) {
  // What the program registers beyond the libraries every benchmark has.
  static const bool registered = [] {
    ppRegisterFileDevices();
    ppRegisterComponents();
    ppRegisterExportDevices();
    return true;
  }();
  (void)registered;
  TComponent form(nullptr);
  form.SetName("FormQuillet");
  TppDBPipeline* bill = Pipeline(form, "ppDBPipeline1", BillSource(form, static_cast<int>(state.range(0))));
  // The result is not kept: the report is handed only the bill pipeline, and the header pipeline
  // is just left in the form under its name.
  Pipeline(form, "ppDBPipeline2", HeaderSource(form));
  const auto report = CreateFaxReport(&form, bill);
  // Building the data and reading the template happen before the loop, so only Print is timed.
  report->LoadTemplate(std::filesystem::path(ORVANE_SOURCE_DIR "/demo/rtm/Fax_0.rtm").string());
  report->SetAllowPrintToFile(true);
  report->SetShowPrintDialog(false);
  report->SetDeviceType("ReportTextFile");
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "bench_faxbill.txt";
  report->SetTextFileName(file.string());
  for (auto _ : state) report->Print();
  // Each iteration prints to the same file name, so this is the size of the file as it stands
  // after the last print. file_size throws when the file does not exist, and it has to be read
  // before the file is removed.
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(file));
  std::filesystem::remove(file);
}
// Three lines show mostly the fixed cost of a print, 10,000 lines the cost that grows with the
// bill.
BENCHMARK(BM_FaxTemplateToTextFile)->Arg(3)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
