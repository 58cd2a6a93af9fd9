// Publishing pages to devices with the page cache on, at the rate a long report needs.
#include <benchmark/benchmark.h>

#include "report/page/ppDevice.h"
#include "report/page/ppDrawCommands.h"
#include "report/page/ppPublisher.h"

namespace {

// Feeds one publisher with pages built on the spot and has two devices count the pages they
// accept. The devices are attached before StartJob, and the pages go in between StartJob and
// EndJob. Publisher and devices are new in each round, so no cached page carries over.
class TCountingDevice : public TppDevice {
public:
  int Pages = 0;
  void ReceivePage(TppPage* aPage) override {
    TppDevice::ReceivePage(aPage);
    // The flags are read after the inherited call, so they can reflect what it decided about this
    // page.
    if (GetPageIsRequested() && !GetPageIsSkipped()) ++Pages;
  }
};

// 500 pages of 60 texts each, cached and broadcast to two devices.
void BM_Publish500CachedPages(benchmark::State& state) {
  for (auto _ : state) {
    TppPublisher publisher;
    publisher.SetCachePages(true);
    TCountingDevice screen, file;
    screen.SetPublisher(&publisher);
    file.SetPublisher(&publisher);
    publisher.StartJob();
    for (int no = 1; no <= 500; ++no) {
      TppPage page;
      page.SetAbsolutePageNo(no);
      // The total grows with the pages: page 3 says 3, and only page 500 carries the real total.
      page.SetAbsolutePageCount(no);
      page.SetFinal(true);
      page.SetLastPage(no == 500);
      for (int line = 0; line < 60; ++line) {
        auto* text = new TppDrawText();
        text->SetText("Item 4711  Box of 24  NT$ 1,234");
        text->SetTop(line * 4000);
        page.AddDrawCommand(text);
      }
      auto* count = new TppDrawVar();
      count->SetVarType(TppVarType::vtPageSet);
      page.AddDrawCommand(count);
      publisher.ReceivePage(&page);
    }
    publisher.EndJob();
    benchmark::DoNotOptimize(screen.Pages + file.Pages);
  }
}
BENCHMARK(BM_Publish500CachedPages)->Unit(benchmark::kMillisecond);

}  // namespace
