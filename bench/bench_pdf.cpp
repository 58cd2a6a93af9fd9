// A bill of N detail lines written by the PDF device: an A4 header line, 56 lines a page of
// five fields in Courier 10 (the layout of the anchor beside it, bench/pdf-vs-reportlab, with a
// unit column added), and a "Page X of Y" footer. Pages are made as the device asks for them and
// freed after it wrote them, so max_rss_mb shows what the device itself keeps per page.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/BenchPages.h"
#include "report/devices/pdf/ppPDFDevice.h"
#include "report/page/ppDrawCommands.h"
#include "report/page/ppPublisher.h"

namespace {

constexpr int kLinesPerPage = 56;
constexpr int32_t kMM = 1000;

void AddText(TppPage& aPage, const std::string& aText, int32_t aLeft, int32_t aTop, int32_t aWidth, int aAlignment) {
  auto* text = new TppDrawText();
  text->SetText(aText);
  text->SetLeft(aLeft);
  text->SetTop(aTop);
  text->SetWidth(aWidth);
  text->SetHeight(4233);
  text->SetAlignment(aAlignment);
  text->GetFont()->SetName("Courier New");
  text->GetFont()->SetSize(10);
  text->SetTransparent(true);
  aPage.AddDrawCommand(text);
}

// The fields as a report formats them ("%.2f", "%05d"), through to_chars: printf's own cost
// is not the device's.
std::string Fixed2(double aValue) {
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, aValue, std::chars_format::fixed, 2).ptr);
}

std::string ProductName(int aNo) {
  std::string name = "Product 00000";
  char digits[16];
  char* end = std::to_chars(digits, digits + sizeof digits, aNo).ptr;
  const auto n = static_cast<size_t>(end - digits);
  if (n > 5) return "Product " + std::string(digits, end);
  name.replace(name.size() - n, n, digits, n);
  return name;
}

std::unique_ptr<TppPage> BillPage(int aNo, int aPages, int aLines) {
  auto page = bench::A4Page(aNo, aPages);
  AddText(*page, "Purchase order PO0002   Supplier: Example Trading Co.", 20 * kMM, 14 * kMM, 170 * kMM, 0);
  for (int row = 0; row < kLinesPerPage; ++row) {
    const int i = (aNo - 1) * kLinesPerPage + row;
    if (i >= aLines) break;
    const int32_t top = 34 * kMM + row * 4233;
    const int q = i % 17 + 1;
    const double p = 12.5 + i % 7;
    AddText(*page, ProductName(i), 20 * kMM, top, 70 * kMM, 0);
    AddText(*page, std::to_string(q), 100 * kMM, top, 20 * kMM, 1);
    AddText(*page, "pcs", 122 * kMM, top, 10 * kMM, 0);
    AddText(*page, Fixed2(p), 130 * kMM, top, 20 * kMM, 1);
    AddText(*page, Fixed2(q * p), 160 * kMM, top, 30 * kMM, 1);
  }
  AddText(*page, "Page " + std::to_string(aNo) + " of " + std::to_string(aPages), 20 * kMM, 282 * kMM, 60 * kMM, 0);
  return page;
}

class TBillFeeder : public TObject {
public:
  TBillFeeder(TppPublisher& aPublisher, int aLines) : FPublisher(aPublisher), FLines(aLines) {
    aPublisher.OnPageRequest = TppPublisherPageRequestEvent(this, &TBillFeeder::PageRequest);
  }
  int Pages() const { return (FLines + kLinesPerPage - 1) / kLinesPerPage; }
  void PageRequest(TObject*, TppPageRequest*) {
    for (int no = 1; no <= Pages(); ++no) FPublisher.ReceivePage(BillPage(no, Pages(), FLines).get());
  }

private:
  TppPublisher& FPublisher;
  int FLines;
};

void BM_BillToPDF(benchmark::State& state) {
  ppRegisterPDFDevice();
  TppPublisher publisher;
  TBillFeeder feeder(publisher, static_cast<int>(state.range(0)));
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "bench_bill.pdf";
  for (auto _ : state) {
    TppPDFDevice device;
    device.SetFileName(file.string());
    device.SetPublisher(&publisher);
    device.RequestPages();
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["pages"] = feeder.Pages();
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(file));
  state.counters["max_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024;
  // BENCH_PDF_KEEP names a place to keep the file for a look at what was written.
  if (const char* keep = std::getenv("BENCH_PDF_KEEP"))
    std::filesystem::rename(file, keep);
  else
    std::filesystem::remove(file);
}
BENCHMARK(BM_BillToPDF)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
