// Bill pages exported: 100 A4 pages rendered to 8-bit BMP files at 96 dpi and to one
// TIFF; 200 pages to each spreadsheet format, to dot-matrix printer text, to HTML
// and XHTML page files (rules as JPEG side files), to one RTF document and to PDF
// (plain and secured with a user password; its fonts embedded as subsets). The
// per_page counter is the time one page takes; items_per_second, pages per second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchPages.h"
#include "export/ExtraDevice.h"

namespace {

void Export(benchmark::State& state, const std::string& aDevice, const std::string& aName, int aPages,
            const std::string& aUserPassword = std::string()) {
  std::string folder = (std::filesystem::temp_directory_path() / "benchexportXXXXXX").string();
  if (!mkdtemp(folder.data())) return state.SkipWithError("no temporary folder");
  TExtraOptions options;
  options.GetGraphic()->UseTextFileName = true;
  options.GetGraphic()->PixelsPerInch = 96;
  options.GetPDF()->UserPassword = aUserPassword;
  TppPublisher publisher;
  bench::TBillPageFeeder feeder(publisher, aPages);
  ppRegisterExportDevices();
  for (auto _ : state) {
    std::unique_ptr<TObject> object(ppDeviceClassForName(aDevice)->Create(nullptr));
    auto& device = dynamic_cast<TExtraDevice&>(*object);
    device.SetFileName(folder + "/" + aName);
    device.SetPublisher(&publisher);
    device.RequestPages();
  }
  state.SetItemsProcessed(state.iterations() * aPages);
  state.counters["per_page"] = benchmark::Counter(static_cast<double>(state.iterations() * aPages),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  std::filesystem::remove_all(folder);
}

void BM_HundredPagesTo8BitBmp(benchmark::State& state) { Export(state, "GraphicFile", "bill.bmp", 100); }
void BM_HundredPagesToTiff(benchmark::State& state) { Export(state, "GraphicFile", "bill.tif", 100); }
void BM_TwoHundredPagesToExcel(benchmark::State& state) { Export(state, "ExcelFile", "bill.xls", 200); }
void BM_TwoHundredPagesToLotus(benchmark::State& state) { Export(state, "LotusFile", "bill.wk1", 200); }
void BM_TwoHundredPagesToQuattro(benchmark::State& state) { Export(state, "QuattroFile", "bill.wq1", 200); }
void BM_TwoHundredPagesToDotMatrix(benchmark::State& state) { Export(state, "PrinterFile", "bill.prn", 200); }
void BM_TwoHundredPagesToHTML(benchmark::State& state) { Export(state, "HTMLFile", "bill.htm", 200); }
void BM_TwoHundredPagesToXHTML(benchmark::State& state) { Export(state, "XHTMLFile", "bill.htm", 200); }
void BM_TwoHundredPagesToRTF(benchmark::State& state) { Export(state, "RTFFile", "bill.rtf", 200); }
void BM_TwoHundredPagesToPDF(benchmark::State& state) { Export(state, "PDFFile", "bill.pdf", 200); }
void BM_TwoHundredPagesToSecuredPDF(benchmark::State& state) { Export(state, "PDFFile", "bill.pdf", 200, "user"); }

}  // namespace

BENCHMARK(BM_HundredPagesTo8BitBmp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HundredPagesToTiff)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwoHundredPagesToExcel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwoHundredPagesToLotus)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwoHundredPagesToQuattro)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwoHundredPagesToDotMatrix)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwoHundredPagesToHTML)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwoHundredPagesToXHTML)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwoHundredPagesToRTF)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwoHundredPagesToPDF)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwoHundredPagesToSecuredPDF)->Unit(benchmark::kMillisecond);
