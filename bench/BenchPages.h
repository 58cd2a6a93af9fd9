#pragma once
// Bill pages for the output benchmarks, made once and sent on every request.
#include <memory>
#include <vector>

#include "report/page/ppDrawCommands.h"
#include "report/page/ppPublisher.h"

namespace bench {

// An empty, finished A4 page, number aNo of aPages.
inline std::unique_ptr<TppPage> A4Page(int aNo, int aPages) {
  auto page = std::make_unique<TppPage>();
  page->GetPageDef()->mmWidth = 210000;
  page->GetPageDef()->mmHeight = 297000;
  page->SetAbsolutePageNo(aNo);
  page->SetAbsolutePageCount(aPages);
  page->SetFinal(true);
  page->SetFirstPage(aNo == 1);
  page->SetLastPage(aNo == aPages);
  return page;
}

// A bill page: 40 item lines, a header box and rules.
inline std::unique_ptr<TppPage> BillPage(int aNo, int aPages) {
  auto page = A4Page(aNo, aPages);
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

// Hands the bill pages to the publisher on each request.
class TBillPageFeeder : public TObject {
public:
  TBillPageFeeder(TppPublisher& aPublisher, int aPages) : FPublisher(aPublisher) {
    for (int no = 1; no <= aPages; ++no) FPages.push_back(BillPage(no, aPages));
    aPublisher.OnPageRequest = TppPublisherPageRequestEvent(this, &TBillPageFeeder::PageRequest);
  }
  void PageRequest(TObject*, TppPageRequest*) {
    for (auto& page : FPages) FPublisher.ReceivePage(page.get());
  }

private:
  TppPublisher& FPublisher;
  std::vector<std::unique_ptr<TppPage>> FPages;
};

}  // namespace bench
