// Bill pages rendered to graphic files: 100 A4 pages to 8-bit BMP files at 96 dpi and to one TIFF.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "export/ExtraDevice.h"
#include "report/page/ppDrawCommands.h"
#include "report/page/ppPublisher.h"

namespace {

constexpr int kPages = 100;

// A bill page: 40 item lines, a header box and rules.
std::unique_ptr<TppPage> BillPage(int aNo) {
  auto page = std::make_unique<TppPage>();
  page->GetPageDef()->mmWidth = 210000;
  page->GetPageDef()->mmHeight = 297000;
  page->SetAbsolutePageNo(aNo);
  page->SetAbsolutePageCount(kPages);
  page->SetFinal(true);
  page->SetLastPage(aNo == kPages);
  auto* box = new TppDrawShape();
  box->SetLeft(10000), box->SetTop(10000), box->SetWidth(190000), box->SetHeight(30000);
  page->AddDrawCommand(box);
  for (int line = 0; line < 40; ++line) {
    auto* text = new TppDrawText();
    text->SetText("4711  Box of 24 pencils        12 pcs   NT$ 1,234.00");
    text->SetLeft(12000), text->SetTop(45000 + line * 5500), text->SetWidth(180000), text->SetHeight(4500);
    text->GetFont()->SetName("Arial");
    text->GetFont()->SetSize(10);
    page->AddDrawCommand(text);
    if (line % 5 == 0) {
      auto* rule = new TppDrawLine();
      rule->SetLeft(10000), rule->SetTop(45000 + line * 5500), rule->SetWidth(190000), rule->SetHeight(300);
      rule->SetLinePosition(TppLinePositionType::lpTop);
      page->AddDrawCommand(rule);
    }
  }
  return page;
}

class TFeeder : public TObject {
public:
  explicit TFeeder(TppPublisher& aPublisher) : FPublisher(aPublisher) {
    for (int no = 1; no <= kPages; ++no) FPages.push_back(BillPage(no));
    aPublisher.OnPageRequest = TppPublisherPageRequestEvent(this, &TFeeder::PageRequest);
  }
  void PageRequest(TObject*, TppPageRequest*) {
    for (auto& page : FPages) FPublisher.ReceivePage(page.get());
  }

private:
  TppPublisher& FPublisher;
  std::vector<std::unique_ptr<TppPage>> FPages;
};

void Export(benchmark::State& state, const std::string& aName) {
  std::string folder = (std::filesystem::temp_directory_path() / "benchexportXXXXXX").string();
  if (!mkdtemp(folder.data())) return state.SkipWithError("no temporary folder");
  TExtraOptions options;
  options.GetGraphic()->UseTextFileName = true;
  options.GetGraphic()->PixelsPerInch = 96;
  TppPublisher publisher;
  TFeeder feeder(publisher);
  for (auto _ : state) {
    TGraphicDevice device;
    device.SetFileName(folder + "/" + aName);
    device.SetPublisher(&publisher);
    device.RequestPages();
  }
  state.SetItemsProcessed(state.iterations() * kPages);
  // Shown as the time one page takes.
  state.counters["per_page"] = benchmark::Counter(static_cast<double>(state.iterations() * kPages),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  std::filesystem::remove_all(folder);
}

void BM_HundredPagesTo8BitBmp(benchmark::State& state) { Export(state, "bill.bmp"); }
void BM_HundredPagesToTiff(benchmark::State& state) { Export(state, "bill.tif"); }

}  // namespace

BENCHMARK(BM_HundredPagesTo8BitBmp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HundredPagesToTiff)->Unit(benchmark::kMillisecond);
