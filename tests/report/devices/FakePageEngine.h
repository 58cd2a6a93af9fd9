#pragma once
#include <functional>
#include <string>
#include <vector>

#include "report/page/ppDrawCommands.h"
#include "report/page/ppPage.h"
#include "report/page/ppPublisher.h"

// Generates pages 1 to PageCount, 8 by 10 inches (768 by 960 pixels at 100 %),
// each with a black square of one inch at one inch from the top left, a
// double line and whatever Extra makes for the page's number.
class TFakePageEngine : public TObject {
public:
  static constexpr int32_t kMicronsPerInch = 25400;

  TFakePageEngine(TppPublisher& aPublisher, int aPageCount) : FPublisher(aPublisher), PageCount(aPageCount) {
    aPublisher.OnPageRequest = TppPublisherPageRequestEvent(this, &TFakePageEngine::PageRequest);
  }
  // Asked for the last page, the pages before it are only calculated.
  void PageRequest(TObject*, TppPageRequest* aRequest) {
    const bool toLast = aRequest->GetPageSetting() == TppPageSettingType::psLastPage;
    for (int no = 1; no <= PageCount; ++no) {
      TppPage page;
      page.GetPageDef()->mmWidth = 8 * kMicronsPerInch;
      page.GetPageDef()->mmHeight = 10 * kMicronsPerInch;
      page.SetDocumentName("Bill");
      page.SetAbsolutePageNo(no);
      page.SetAbsolutePageCount(Final ? PageCount : no);
      page.SetPageNo(no);
      page.SetPageCount(Final ? PageCount : no);
      page.SetFirstPage(no == 1);
      page.SetLastPage(no == PageCount);
      page.SetFinal(Final);
      page.SetCalculation(toLast && no < PageCount);
      for (TppDrawCommand* command : Commands()) page.AddDrawCommand(command);
      if (Extra)
        for (TppDrawCommand* command : Extra(no)) page.AddDrawCommand(command);
      FPublisher.ReceivePage(&page);
      if (FPublisher.GetPageRequestsGranted()) break;
    }
  }
  static std::vector<TppDrawCommand*> Commands() {
    auto* shape = new TppDrawShape();
    shape->SetShapeType(TShapeType::stRectangle);
    shape->GetBrush()->SetColor(clBlack);
    shape->SetLeft(kMicronsPerInch);
    shape->SetTop(kMicronsPerInch);
    shape->SetWidth(kMicronsPerInch);
    shape->SetHeight(kMicronsPerInch);
    auto* line = new TppDrawLine();
    line->SetLinePosition(TppLinePositionType::lpTop);
    line->SetLineStyle(TppLineStyleType::lsDouble);
    line->SetWeight(1);
    line->SetLeft(4 * kMicronsPerInch);
    line->SetTop(4 * kMicronsPerInch);
    line->SetWidth(kMicronsPerInch);
    line->SetHeight(kMicronsPerInch / 4);
    return {shape, line};
  }

  TppPublisher& FPublisher;
  int PageCount;
  bool Final = true;
  std::function<std::vector<TppDrawCommand*>(int aPageNo)> Extra;
};

// A text of Arial 12 at (aLeft, aTop), aWidth by aHeight, in inches: one line,
// or a memo of the lines.
inline TppDrawText* MakeDrawText(double aLeft, double aTop, double aWidth, double aHeight,
                                 const std::vector<std::string>& aLines, bool aMemo) {
  constexpr double kInch = TFakePageEngine::kMicronsPerInch;
  auto* text = new TppDrawText();
  text->SetLeft(static_cast<int32_t>(aLeft * kInch));
  text->SetTop(static_cast<int32_t>(aTop * kInch));
  text->SetWidth(static_cast<int32_t>(aWidth * kInch));
  text->SetHeight(static_cast<int32_t>(aHeight * kInch));
  text->GetFont()->SetName("Arial");
  text->GetFont()->SetSize(12);
  text->GetFont()->SetColor(clBlack);
  text->SetIsMemo(aMemo);
  text->SetWordWrap(aMemo);
  text->SetText(aLines.front());
  TStringList wrapped;
  for (const std::string& line : aLines) wrapped.Add(line);
  text->SetWrappedText(&wrapped);
  return text;
}
