#pragma once
#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Exception.h"
#include "report/page/ppPage.h"
#include "report/model/ppPageRequest.h"
#include "report/model/ppCustomEngine.h"
#include "report/model/ppCustomReport.h"

// A small generator for tests of the report's print route: it emits
// PageTotal pages through the engine hooks, in the order of the real page
// cycle (restore, end of page, send, save, closed), and can fail on a page.
// Install it with ppSetEngineFactory(&TTestEngine::Create).
class TTestEngine : public TppCustomEngine {
public:
  explicit TTestEngine(TppCustomReport* aReport) : TppCustomEngine(aReport) { Reset(); }
  static std::unique_ptr<TppCustomEngine> Create(TppCustomReport* aReport) {
    return std::make_unique<TTestEngine>(aReport);
  }

  int PageTotal = 3;
  int FailOnPage = 0;                // raise while generating that page
  std::string FailMessage = "Field Amount not found.";
  // Called when a run starts and for each page, before it is sent.
  std::function<void()> OnStartOfReport;
  std::function<void(int)> OnPage;
  int Requests = 0;
  int Resets = 0;

  TppPage* GetPage() const override { return FPage.get(); }
  std::unique_ptr<TPersistent> NewPage() const override { return std::make_unique<TppPage>(); }
  void CopyPageTo(TPersistent& aCopy) const override { aCopy.Assign(FPage.get()); }
  void CopyPageFrom(const TPersistent& aCopy) override { FPage->Assign(&aCopy); }
  bool IsPageOutputNeeded() override { return Busy(); }
  bool GetColumnFooterPrinted() override { return false; }
  bool GetColumnHeaderPrinted() override { return false; }
  TppBand* GetCurrentBand() override { return nullptr; }
  int32_t GetCurrentBandIndex() override { return -1; }
  int32_t GetPageBottom() override { return 0; }
  void SetColumnFooterPrinted(bool) override {}
  void SetColumnHeaderPrinted(bool) override {}
  bool PageNotCached() override { return FAbsolutePageNo > FCachedPageCount; }
  void DetachDataPipelines() override {}
  void EndOfData() override { FLastPage = FAbsolutePageNo; }
  void PageLimitReached() override { FLastPage = FAbsolutePageNo; }
  void StartOfReport() override {
    AddStateBits(ppesStarted);
    DoResetCache();
    DoSaveCache();
    if (OnStartOfReport) OnStartOfReport();
  }
  void ProcessPageRequest(TppPageRequest* aPageRequest) override {
    if (FBusy) return;
    ++Requests;
    FBusy = true;
    FDonePrinting = false;
    try {
      if (!HasState(ppesStarted)) StartOfReport();
      const int last = aPageRequest && aPageRequest->GetPageSetting() == TppPageSettingType::psSinglePage
                           ? aPageRequest->GetPageRequested()
                           : PageTotal;
      while (FAbsolutePageNo < last && FAbsolutePageNo < LastPage() && !Stop()) GeneratePage(FAbsolutePageNo + 1);
    } catch (const Exception& e) {
      // As the generator does: the report stops it and raises the generation error.
      try {
        if (!Report()) throw;
        Report()->AbortOnError(e);
      } catch (...) {
        FBusy = false;
        throw;
      }
    }
    FBusy = false;
    FDonePrinting = true;
  }
  void Reset() override {
    ++Resets;
    SetPageCount(0);
    FDonePrinting = false;
    FBusy = false;
    FLastPage = 0;
    SetStop(false);
  }
  void SetPageCount(int32_t aValue) override {
    if (aValue > 0) {
      FAbsolutePageCount = aValue;
      return;
    }
    FAbsolutePageNo = 0;
    FAbsolutePageCount = 0;
    RemoveStateBits(0xFFFF);
    RemovePrintSections(0xFFFF);
  }
  void RestorePipelinePositions() override {}
  void AfterRecordStep() override {}
  void NextRecord() override {}

private:
  // The last page of the run: PageTotal unless the report ended it earlier.
  int LastPage() const { return FLastPage ? FLastPage : PageTotal; }
  void GeneratePage(int aPageNo) {
    FAbsolutePageNo = aPageNo;
    DoRestoreCache();
    if (aPageNo == FailOnPage) throw Exception(FailMessage);
    FAbsolutePageCount = std::max(FAbsolutePageCount, aPageNo);
    if (OnPage) OnPage(aPageNo);
    DoPageClosing();
    DoEndPage();
    TppPage& page = *GetPage();
    page.SetAbsolutePageNo(aPageNo);
    page.SetPageNo(aPageNo);
    page.SetFirstPage(aPageNo == 1);
    page.SetLastPage(aPageNo == LastPage());
    page.SetAbsolutePageCount(LastPage());
    page.SetPageCount(LastPage());
    page.SetFinal(true);
    DoSendPage();
    DoGetCachedPageCount();
    if (PageNotCached()) DoSaveCache();
    DoPageClosed();
  }
  int FLastPage = 0;
  std::unique_ptr<TppPage> FPage = std::make_unique<TppPage>();
};
