#pragma once
#include <algorithm>
#include <functional>
#include <string>

#include "platform/core/Exception.h"
#include "report/devices/ppPage.h"
#include "report/devices/ppPageRequest.h"
#include "report/engine/ppCustomEngine.h"

// A small generator for tests of the report's print route: it emits
// PageTotal pages through the engine hooks, in the order of the real page
// cycle (restore, end of page, send, save, closed), and can fail on a page.
class TTestEngine : public TppCustomEngine {
public:
  explicit TTestEngine(TppCustomReport* aReport) : TppCustomEngine(aReport) { Reset(); }

  int PageTotal = 3;
  int FailOnPage = 0;                // raise while generating that page
  std::string FailMessage = "Field Amount not found.";
  // The generator's error path: the real engine hands errors to its report.
  std::function<void(const Exception&)> OnError;
  // Called when a run starts and for each page, before it is sent.
  std::function<void()> OnStartOfReport;
  std::function<void(int)> OnPage;
  int Requests = 0;
  int Resets = 0;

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
  void EndOfData() override { PageTotal = FAbsolutePageNo; }
  void PageLimitReached() override { PageTotal = FAbsolutePageNo; }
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
      while (FAbsolutePageNo < last && FAbsolutePageNo < PageTotal && !Stop()) GeneratePage(FAbsolutePageNo + 1);
    } catch (const Exception& e) {
      FBusy = false;
      if (!OnError) throw;
      OnError(e);
    }
    FBusy = false;
    FDonePrinting = true;
  }
  void Reset() override {
    ++Resets;
    SetPageCount(0);
    FDonePrinting = false;
    FBusy = false;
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
    page.SetLastPage(aPageNo == PageTotal);
    page.SetAbsolutePageCount(PageTotal);
    page.SetPageCount(PageTotal);
    page.SetFinal(true);
    DoSendPage();
    DoGetCachedPageCount();
    if (PageNotCached()) DoSaveCache();
    DoPageClosed();
  }
};
