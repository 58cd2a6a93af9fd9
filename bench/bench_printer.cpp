// The printer device: 200 A4 bill pages drawn at 600 dpi into the job's PDF,
// written to a file (no printing system). items_per_second is pages per second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bench/BenchPages.h"
#include "platform/print/PrinterCatalog.h"
#include "report/devices/ppPrinterDevice.h"
#include "report/model/ppPrinterList.h"

namespace {

// Describes one printer in an ini file of its own, points the printer catalog at it with CUPS off,
// and then refreshes the printer list, so the run does not depend on the machine's printers. Each
// round builds a new device, while the publisher, feeder and setup are shared.
void BM_TwoHundredPagesToThePrinter(benchmark::State& state) {
  constexpr int kPages = 200;
  std::string folder = (std::filesystem::temp_directory_path() / "benchprinterXXXXXX").string();
  if (!mkdtemp(folder.data())) return state.SkipWithError("no temporary folder");
  // The unnamed stream closes at the end of this statement, so the file is complete before the
  // catalog is given its name.
  std::ofstream(folder + "/printers.ini") << "[Printer Office]\nResolution=600\nPaper=9,A4,2100,2970\nDefault=1\n";
  TPrinterCatalog::SetPrintersFile(folder + "/printers.ini");
  TPrinterCatalog::SetCupsEnabled(false);
  ppGetPrinterList()->Refresh();
  TppPublisher publisher;
  bench::TBillPageFeeder feeder(publisher, kPages);
  TppPrinterSetup setup(nullptr);
  setup.SetPaperName("A4");
  setup.SetOutputFileName(folder + "/job.pdf");
  for (auto _ : state) {
    TppPrinterDevice device;
    device.GetPrinter()->SetPrinterSetup(setup);
    device.SetPublisher(&publisher);
    device.RequestPages();
  }
  state.SetItemsProcessed(state.iterations() * kPages);
  // Has to be read before the folder is removed.
  state.counters["pdf_bytes"] = static_cast<double>(std::filesystem::file_size(folder + "/job.pdf"));
  std::filesystem::remove_all(folder);
}

}  // namespace

BENCHMARK(BM_TwoHundredPagesToThePrinter)->Unit(benchmark::kMillisecond);
