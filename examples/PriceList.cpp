// Prints a price list from an in-memory dataset with a report template, once as
// a report-emulation text file and once as one bitmap per page:
//   price_list TEMPLATE OUTPUT_FOLDER
// The files written go to standard output, one a line.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "export/ExtraOptions.h"
#include "platform/core/Component.h"
#include "platform/db/DB.h"
#include "platform/db/DBClient.h"
#include "report/data/ppDBPipe.h"
#include "report/model/ppReport.h"
#include "report/templates/ppTemplate.h"
#include "report/ppRegisterAll.h"

namespace fs = std::filesystem;

namespace {

struct TPrice {
  const char* Product;
  double Price;
};

// The dataset, its data source and the pipeline the template names ("plPrices"),
// and the report, all owned by one component as a form would own them.
class TPriceList : public TComponent {
public:
  TPriceList() : TComponent(nullptr) {
    Prices = new TClientDataSet(this);
    Prices->FieldDefs().Add("PRODUCT", TFieldType::ftString, 40);
    Prices->FieldDefs().Add("PRICE", TFieldType::ftFloat);
    Prices->CreateDataSet();
    for (const TPrice& p : {TPrice{"Soy sauce 500ml", 48.5}, TPrice{"Canned pork 160g", 24.25},
                            TPrice{"Oolong tea 150g", 315.0}, TPrice{"Tableware set", 402.5}}) {
      Prices->Append();
      Prices->FieldByName("PRODUCT")->SetAsString(p.Product);
      Prices->FieldByName("PRICE")->SetAsFloat(p.Price);
      Prices->Post();
    }
    auto* source = new TDataSource(this);
    source->SetDataSet(Prices);
    auto* pipeline = new TppDBPipeline(this);
    pipeline->SetName("plPrices");
    pipeline->SetDataSource(source);
    Report = new TppReport(this);
    Report->SetName("Report");
    Report->SetDataPipeline(pipeline);
    // The bitmap device names its page files after the report's text file name.
    auto* options = new TExtraOptions(this);
    options->GetGraphic()->UseTextFileName = true;
  }

  void Load(const std::string& templateFile) {
    auto& reportTemplate = *static_cast<TppTemplate*>(Report->GetTemplate());
    reportTemplate.SetFileName(templateFile);
    reportTemplate.LoadFromFile();
  }

  void PrintTo(const std::string& deviceType, const fs::path& file) {
    Report->SetAllowPrintToFile(true);
    Report->SetShowPrintDialog(false);
    Report->SetDeviceType(deviceType);
    Report->SetTextFileName(file.string());
    Report->Print();
  }

  TClientDataSet* Prices;
  TppReport* Report;
};

void ListFiles(const fs::path& folder, const std::string& extension) {
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().extension() == extension) std::printf("%s\n", entry.path().c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: price_list TEMPLATE OUTPUT_FOLDER\n");
    return 2;
  }
  try {
    ppRegisterAll();
    const fs::path output = argv[2];
    fs::create_directories(output);
    TPriceList list;
    list.Load(argv[1]);
    list.PrintTo("ReportTextFile", output / "prices.txt");
    list.PrintTo("GraphicFile", output / "prices.bmp");  // prices0001.bmp, ...
    ListFiles(output, ".txt");
    ListFiles(output, ".bmp");
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "price_list: %s\n", e.what());
    return 1;
  }
}
