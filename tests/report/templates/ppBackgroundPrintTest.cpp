#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/core/Application.h"
#include "report/devices/ppPrinterDevice.h"
#include "report/model/ppExceptions.h"
#include "report/model/ppReport.h"
#include "report/model/ppUtils.h"
#include "report/templates/ppBackgroundPrint.h"
#include "report/templates/ppReportTemplate.h"
#include "tests/report/devices/FileDeviceFixture.h"
#include "tests/report/model/PrinterFixture.h"
#include "tests/support/PdfInfo.h"

namespace {

// What the workers did, shared with the test.
struct TWorkLog {
  std::mutex Lock;
  std::condition_variable Changed;
  std::atomic<int> Pages{0};
  std::atomic<int> Running{0};  // owners alive
  std::atomic<int> Generating{0};
  int MaxGenerating = 0;
  std::thread::id PrintedOn;
  bool InMainThread = true;
  bool HoldConstruction = false;  // an owner waits in its constructor until released
  // When set, the first page waits (10 s at most) for a turn of the main thread,
  // so a loaded machine cannot print all pages before the main thread runs.
  std::atomic<bool> AwaitMainTurn{false};
  std::atomic<long> MainTurns{0};
  void WaitForMainTurn() {
    const long seen = MainTurns;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Two turns: the later one checked the pages after this one was counted.
    while (MainTurns < seen + 2 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  }
  void Release() {
    {
      std::lock_guard guard(Lock);
      HoldConstruction = false;
    }
    Changed.notify_all();
  }
};
TWorkLog Log;

// A report whose template carries its page count in Tag and whose pages are
// made by hand; Tag -1 fails while generating.
class TBackgroundReport : public TppReport {
  DECLARE_CLASSINFO()
public:
  explicit TBackgroundReport(TComponent* aOwner = nullptr) : TppReport(aOwner) {
    GetPrinterSetup()->SetPaperName("A4");
  }
  void PageRequest(TObject*, TppPageRequest*) override {
    if (Tag() < 0) AbortOnError(EPrintError("out of paper"));  // as the engine fails
    Log.PrintedOn = std::this_thread::get_id();
    Log.InMainThread = ppInMainThread();
    Log.MaxGenerating = std::max(Log.MaxGenerating, ++Log.Generating);
    EnterPrinting();
    SetPrinting(true);
    const int count = static_cast<int>(Tag());
    for (int no = 1; no <= count && !Cancelled(); ++no) {
      TppPage page;
      page.GetPrinterSetup()->Assign(GetPrinterSetup());
      page.SetAbsolutePageNo(no);
      page.SetAbsolutePageCount(count);
      page.SetFinal(true);
      page.SetLastPage(no == count);
      page.SetDocumentName("Bill");
      AddText(page, "Page " + std::to_string(no), 20000, 20000, 60000, 0, "Arial", 12);
      Publisher()->ReceivePage(&page);
      ++Log.Pages;
      if (no == 1 && Log.AwaitMainTurn) Log.WaitForMainTurn();
    }
    SetPrinting(false);
    LeavePrinting();
    --Log.Generating;
  }
};
IMPLEMENT_CLASSINFO(TBackgroundReport, (TClassInfo::Define<TBackgroundReport, TppReport>("TBackgroundReport")))

// The report's owner, as a form or data module holds it.
class TBackgroundOwner : public TComponent {
  DECLARE_CLASSINFO()
public:
  explicit TBackgroundOwner(TComponent* aOwner = nullptr) : TComponent(aOwner) {
    std::unique_lock lock(Log.Lock);
    Log.Changed.wait(lock, [] { return !Log.HoldConstruction; });
    Report = new TBackgroundReport(this);
    Report->SetName("ppReport1");
    ++Log.Running;
  }
  ~TBackgroundOwner() override {
    --Log.Running;
    Log.Changed.notify_all();
  }
  TBackgroundReport* Report;
};
IMPLEMENT_CLASSINFO(TBackgroundOwner, (TClassInfo::Define<TBackgroundOwner, TComponent>("TBackgroundOwner")))

// An owner that cannot be made again off the main thread.
class TBrokenOwner : public TBackgroundOwner {
  DECLARE_CLASSINFO()
public:
  explicit TBrokenOwner(TComponent* aOwner = nullptr) : TBackgroundOwner(aOwner) {
    if (!IsMainThread()) throw EDataError("no database");
  }
};
IMPLEMENT_CLASSINFO(TBrokenOwner, (TClassInfo::Define<TBrokenOwner, TBackgroundOwner>("TBrokenOwner")))

// Errors the manager reports on the main thread.
class TErrors : public TObject {
public:
  TErrors() { ppBackgroundPrintManager().OnPrintError = TppPrintErrorEvent(this, &TErrors::Error); }
  ~TErrors() override { ppBackgroundPrintManager().OnPrintError = {}; }
  void Error(TObject*, const Exception& aError) {
    Messages.push_back(aError.Message());
    Timeouts.push_back(dynamic_cast<const EBackgroundPrintTimeoutError*>(&aError) != nullptr);
  }
  std::vector<std::string> Messages;
  std::vector<bool> Timeouts;
};

class BackgroundPrint : public PrinterFixture {
protected:
  void SetUp() override {
    UsePrinters("[Printer Office]\nResolution=150\nPaper=9,A4,2100,2970\nDefault=1\n");
    ppRegisterPrinterDevice();
    ppRegisterBackgroundPrinting();
    ppSetTemplateFactory(&ppCreateReportTemplate);
    RegisterClass(TBackgroundReport::ClassInfo());
    Log.Pages = 0;
    Log.MaxGenerating = 0;
    Log.InMainThread = true;
    Log.AwaitMainTurn = false;
  }
  void TearDown() override {
    ppBackgroundPrintManager().FlushQueue();
    WaitForWorkers();
    UnRegisterClass(TBackgroundReport::ClassInfo());
    ppUnregisterBackgroundPrinting();
    ppUnregisterPrinterDevice();
    PrinterFixture::TearDown();
  }
  // Queues a background print of a report of that many pages owned by an instance of T.
  template <class T = TBackgroundOwner>
  void PrintInBackground(int aPages, const std::function<void()>& aBeforePrint = {}) {
    T owner;
    if (aBeforePrint) aBeforePrint();
    owner.Report->SetTag(aPages);
    owner.Report->SetDeviceType("Printer");
    owner.Report->SetShowPrintDialog(false);
    owner.Report->GetBackgroundPrintSettings()->SetEnabled(true);
    owner.Report->GetBackgroundPrintSettings()->SetActive(true);
    owner.Report->Print();
  }
  // The main thread's loop until the queue is empty; the turns it took.
  static long RunQueue() {
    long turns = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (ppBackgroundPrintManager().RequestCount() > 0 && std::chrono::steady_clock::now() < deadline) {
      ++turns;
      Application::ProcessMessages();
    }
    return turns;
  }
  // Until the flushed workers' reports are gone and their ends are handled.
  static void WaitForWorkers() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (Log.Running > 0 && std::chrono::steady_clock::now() < deadline) Application::ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Application::ProcessMessages();
  }
};

}  // namespace

TEST_F(BackgroundPrint, RunsOnAWorkerWhileTheMainThreadGoesOnOneRequestAtATime) {
  Log.AwaitMainTurn = true;
  PrintInBackground(40);
  PrintInBackground(3);
  EXPECT_EQ(ppBackgroundPrintManager().RequestCount(), 2);
  // The main thread's turns while the first report was between its first and last page.
  long turnsDuringPages = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (ppBackgroundPrintManager().RequestCount() > 0 && std::chrono::steady_clock::now() < deadline) {
    if (Log.Pages > 0 && Log.Pages < 40) ++turnsDuringPages;
    ++Log.MainTurns;
    Application::ProcessMessages();
  }

  EXPECT_GT(turnsDuringPages, 0);
  EXPECT_NE(Log.PrintedOn, std::this_thread::get_id());
  EXPECT_FALSE(Log.InMainThread);
  EXPECT_EQ(Log.MaxGenerating, 1);
  ASSERT_EQ(Jobs().size(), 2u);
  if (!HavePdfInfo()) GTEST_SKIP() << "pdfinfo is missing";
  std::vector<int> pages;
  for (const auto& job : Jobs()) pages.push_back(ReadPdfInfo(job)->Pages);
  std::sort(pages.begin(), pages.end());
  EXPECT_EQ(pages, (std::vector<int>{3, 40}));
}

TEST_F(BackgroundPrint, ErrorsOfTheWorkerAreReportedOnceOnTheMainThread) {
  TErrors errors;
  PrintInBackground(-1);
  RunQueue();
  PrintInBackground<TBrokenOwner>(1);
  RunQueue();
  PrintInBackground(1);  // a later success reports nothing
  RunQueue();

  ASSERT_EQ(errors.Messages.size(), 2u);
  EXPECT_EQ(errors.Messages[0].rfind("TppBackgroundReportGenerator.ProcessRequest: Cannot Generate Report\r\n", 0), 0u)
      << errors.Messages[0];
  EXPECT_NE(errors.Messages[0].find("out of paper"), std::string::npos) << errors.Messages[0];
  EXPECT_EQ(errors.Messages[1], "EDataError: no database");
  EXPECT_EQ(Jobs().size(), 1u);
}

TEST_F(BackgroundPrint, FlushingCancelsTheRunningReportAndLeavesNoJob) {
  PrintInBackground(400);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (Log.Pages < 2 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  ppBackgroundPrintManager().FlushQueue();
  EXPECT_EQ(ppBackgroundPrintManager().RequestCount(), 0);
  WaitForWorkers();

  EXPECT_LT(Log.Pages, 400);
  EXPECT_EQ(Log.Running, 0);
  EXPECT_TRUE(Jobs().empty());
}

TEST_F(BackgroundPrint, AContainerLateByTenSecondsIsReportedAsATimeout) {
  TErrors errors;
  std::thread release([] {
    // Lets the owner be made only after the main thread stopped waiting for it.
    std::this_thread::sleep_for(std::chrono::seconds(11));
    Log.Release();
  });
  PrintInBackground(1, [] { Log.HoldConstruction = true; });
  RunQueue();
  release.join();

  ASSERT_EQ(errors.Messages.size(), 1u);
  EXPECT_EQ(errors.Messages[0],
            "TppBackgroundPrintThread.PrintInBackground: 10 second timeout exceeded for background printing thread to "
            "create report container");
  EXPECT_TRUE(errors.Timeouts[0]);
  EXPECT_EQ(Jobs().size(), 1u);  // the worker still printed
}

TEST(BackgroundPrintManager, RefusesWhatIsNoReport) {
  TppProducer producer;
  try {
    ppBackgroundPrintManager().Print(&producer, nullptr, "Printer", "", "");
    FAIL() << "no error";
  } catch (const EBackgroundPrintError& e) {
    EXPECT_STREQ(e.what(), "TppBackgroundPrintManager.Print: Background printing not supported for TppProducer");
  }
  TppReport ownerless;  // refused while the request is made: the queue stays empty
  ppBackgroundPrintManager().Print(&ownerless, nullptr, "Printer", "", "");
  EXPECT_EQ(ppBackgroundPrintManager().RequestCount(), 0);
}
