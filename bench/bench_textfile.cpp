// The text file devices over a 1,000-page report: only the writing is timed,
// the pages are generated beforehand.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "report/devices/ppArchiveDevice.h"
#include "report/page/ppDrawCommands.h"
#include "report/page/ppPublisher.h"
#include "report/devices/ppReportTextFileDevice.h"

namespace {

// Builds the bill pages once, keeps them in TPages and replays them to a text file device or an
// archive device in each timed round. RequestPages on the device leads through the publisher's
// OnPageRequest event to TPages::PageRequest, which sends the stored pages back through that
// publisher. PrintPages holds this sequence for both device types, which differ only in class and
// file extension.
TppDrawText* AddText(TppPage& aPage, const std::string& aText, int32_t aLeft, int32_t aTop, int32_t aWidth,
                     const char* aFont) {
  auto* text = new TppDrawText();
  text->SetText(aText);
  text->SetLeft(aLeft);
  text->SetTop(aTop);
  text->SetWidth(aWidth);
  text->SetHeight(4000);
  text->GetFont()->SetName(aFont);
  text->GetFont()->SetSize(10);
  aPage.AddDrawCommand(text);
  return text;
}

// A bill page on A4: a header, 40 detail lines of five fields, a memo of
// three lines and a frame.
std::unique_ptr<TppPage> MakeBillPage(int aNo, int aCount) {
  auto page = std::make_unique<TppPage>();
  // Sizes and positions are in thousandths of a millimetre, so A4 is 210000 by 297000.
  page->GetPageDef()->mmWidth = 210000;
  page->GetPageDef()->mmHeight = 297000;
  page->SetAbsolutePageNo(aNo);
  page->SetAbsolutePageCount(aCount);
  page->SetFinal(true);
  page->SetFirstPage(aNo == 1);
  page->SetLastPage(aNo == aCount);
  AddText(*page, "Purchase order " + std::to_string(aNo), 10000, 8000, 80000, "Courier New");
  AddText(*page, "\xB1\xC4\xC1\xCA\xB3\xE6 \xA4\xBD\xA5\x71", 120000, 8000, 60000, "MingLiU");
  for (int row = 0; row < 40; ++row) {
    // The last row, 39, starts at 225000 and ends at 229000, which keeps the rows clear of the
    // memo at 240000.
    const int32_t top = 30000 + row * 5000;
    AddText(*page, std::to_string(row + 1), 10000, top, 8000, "Courier New")->SetAlignment(1);
    AddText(*page, "Item 4711-" + std::to_string(row), 20000, top, 40000, "Courier New");
    AddText(*page, "\xA4\xE8\xB6\xF4 24 \xA4\x4A", 62000, top, 40000, "MingLiU");
    AddText(*page, "12", 105000, top, 15000, "Courier New")->SetAlignment(1);
    AddText(*page, "1,234.00", 125000, top, 30000, "Courier New")->SetAlignment(1);
  }
  // The memo's own text stays empty; its three lines go in as text that is already wrapped.
  TppDrawText* memo = AddText(*page, "", 10000, 240000, 180000, "Arial");
  for (const char* line : {"Delivery before the end of the month,", "please call first.", "Thank you."})
    memo->GetWrappedText()->Add(line);
  page->AddDrawCommand(new TppDrawShape());
  return page;
}

// Owns the pages for the whole run. Publisher is only borrowed and has to be set before a device
// asks for pages, since PageRequest uses it without a check.
class TPages : public TObject {
public:
  explicit TPages(int aCount) {
    for (int no = 1; no <= aCount; ++no) Pages.push_back(MakeBillPage(no, aCount));
  }
  void PageRequest(TObject*, TppPageRequest*) {
    // Passes plain pointers and keeps ownership, so the same pages can be sent again in the next
    // round.
    for (auto& page : Pages) Publisher->ReceivePage(page.get());
  }
  std::vector<std::unique_ptr<TppPage>> Pages;
  TppPublisher* Publisher = nullptr;
};

std::string OutputName(const char* aExt) {
  // The process id keeps two runs at the same time from writing to one file.
  return "/tmp/bench_textfile_" + std::to_string(getpid()) + aExt;
}

template <class TDevice>
void PrintPages(benchmark::State& state, const char* aExt) {
  // Made outside the loop, so building the pages is not timed.
  TPages pages(1000);
  const std::string name = OutputName(aExt);
  for (auto _ : state) {
    TppPublisher publisher;
    // The publisher lives for one round only, so the pointer is renewed each time, before
    // RequestPages can fire the event.
    pages.Publisher = &publisher;
    publisher.OnPageRequest = TppPublisherPageRequestEvent(&pages, &TPages::PageRequest);
    TDevice device;
    device.SetFileName(name);
    device.SetPublisher(&publisher);
    device.RequestPages();
  }
  // Each round writes to the same name, so one file is left to remove.
  unlink(name.c_str());
}

// Target: under 200 ms for the 1,000 pages.
void BM_ReportTextFile1000Pages(benchmark::State& state) { PrintPages<TppReportTextFileDevice>(state, ".txt"); }
BENCHMARK(BM_ReportTextFile1000Pages)->Unit(benchmark::kMillisecond);

void BM_ArchiveFile1000Pages(benchmark::State& state) { PrintPages<TppArchiveDevice>(state, ".raf"); }
BENCHMARK(BM_ArchiveFile1000Pages)->Unit(benchmark::kMillisecond);

}  // namespace
