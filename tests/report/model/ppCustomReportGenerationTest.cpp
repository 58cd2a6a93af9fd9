/*
 * Runs report generation against TTestEngine and checks what the report passes on to handlers,
 * listeners, caches and child reports. SetUp installs the engine factory before building the
 * report, so the report's engine is a TTestEngine; TearDown undoes this in reverse. Handlers and
 * the listener append to one TGenerationLog, so its list shows which ran first. Engine calls such
 * as ProcessPageRequest drive a run from below, while calls on the report cover job start and end,
 * errors and cache resets.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/page/ppPublisher.h"
#include "report/model/ppCache.h"
#include "report/model/ppExceptions.h"
#include "tests/report/model/LayoutFixture.h"
#include "tests/report/model/TestEngine.h"
#include "tests/support/RecordingDevice.h"

namespace {

using namespace layout_test;

// Handlers and a listener that write one sequence.
struct TGenerationLog : TObject {
  void Handler(TObject* aSender) { Log.push_back(aSender == Report ? "handler" : "handler from elsewhere"); }
  // Turns the flag off so that the listener, which runs later and turns it on, can be told apart
  // in the result.
  void NoData(TObject*, TObject*, bool& aShowDialog, TObject*, bool&) {
    Log.push_back("handler");
    aShowDialog = false;
  }
  void Heard(TObject*, TppCommunicator* aSender, TppEventID aID, TraParamList* aParams) {
    Log.push_back("event " + std::to_string(ppEventNo(aID)) + (aSender == Report ? "" : " from elsewhere"));
    // Parameter 1 is the show-dialog flag; the entry records the value on arrival, then Set
    // changes it for the caller.
    if (aID == TppEventID::evOnNoData) {
      Log.back() += aParams->Get<bool>(1) ? " show" : " hide";
      aParams->Set<bool>(1, true);
    }
  }
  TppCommunicator* Report = nullptr;
  std::vector<std::string> Log;
};

// A cacheable with a record of its own.
class TRecordCacheable : public TppCacheable {
public:
  TRecordCacheable() { SetCacheRecordSize(4); }
  // The record is the page number itself, an int that must fit the 4 bytes set above.
  void SaveToCache(int aPageNo) override { WriteCacheRecord(aPageNo, &aPageNo); }
};

// Opens the job-end question to the tests.
class TJobReport : public TTestReport {
public:
  bool Finishes() const { return FinishesOnEndJob(); }
};

class ppCustomReportGeneration : public ::testing::Test {
protected:
  void SetUp() override {
    PreviousFactory = ppSetEngineFactory(&TTestEngine::Create);
    Report = new TTestReport(&Form);
    Log.Report = Report;
    // Listens to the 256 event numbers from 0 to 255, so an unexpected event spoils the exact list
    // comparisons.
    for (int n = 0; n < 256; ++n) Listener.EventMask().Set(n, true);
    Listener.OnEventNotify = TppEventNotifyEvent(&Log, &TGenerationLog::Heard);
    Report->AddEventNotify(&Listener);
  }
  void TearDown() override {
    // Listener is a fixture member and outlives the report, so the link is cut while both exist,
    // and the factory returns once the report is gone.
    Report->RemoveEventNotify(&Listener);
    delete Report;
    ppSetEngineFactory(std::move(PreviousFactory));
  }
  // The cast holds as long as the report was built under the factory from SetUp.
  TTestEngine& Engine() const { return *static_cast<TTestEngine*>(Report->Engine()); }

  TppEngineFactory PreviousFactory;
  TComponent Form{nullptr};
  TTestReport* Report = nullptr;
  TppCommunicator Listener{nullptr};
  TGenerationLog Log;
};

TEST_F(ppCustomReportGeneration, EventFirersCallTheHandlerThenTellTheListeners) {
  struct TFirer {
    void (TppCustomReport::*Fire)();
    TNotifyEvent TppCustomReport::*Handler;
    int Event;
  };
  const TFirer firers[] = {
      {&TppCustomReport::DoOnStartFirstPass, &TppCustomReport::OnStartFirstPass, 20},
      {&TppCustomReport::DoOnEndFirstPass, &TppCustomReport::OnEndFirstPass, 16},
      {&TppCustomReport::DoOnStartSecondPass, &TppCustomReport::OnStartSecondPass, 22},
      {&TppCustomReport::DoOnEndSecondPass, &TppCustomReport::OnEndSecondPass, 18},
      {&TppCustomReport::DoOnStartPage, &TppCustomReport::OnStartPage, 21},
      {&TppCustomReport::DoOnEndPage, &TppCustomReport::OnEndPage, 17},
      {&TppCustomReport::DoOnStartColumn, &TppCustomReport::OnStartColumn, 19},
      {&TppCustomReport::DoOnEndColumn, &TppCustomReport::OnEndColumn, 15},
  };
  for (const TFirer& f : firers) {
    Log.Log.clear();
    (Report->*f.Handler) = TNotifyEvent(&Log, &TGenerationLog::Handler);
    (Report->*f.Fire)();
    EXPECT_EQ(Log.Log, (std::vector<std::string>{"handler", "event " + std::to_string(f.Event)}));
  }
  Log.Log.clear();
  Report->NotifyGenerationStart();
  EXPECT_EQ(Log.Log, (std::vector<std::string>{"event 91"}));
}

TEST_F(ppCustomReportGeneration, NoDataScriptHandlersRunSecondAndHaveTheLastWord) {
  Report->OnNoData = decltype(Report->OnNoData)(&Log, &TGenerationLog::NoData);
  TObject dialog;
  bool showDialog = true;
  bool addDrawCommand = true;
  Report->DoOnNoData(&dialog, showDialog, nullptr, addDrawCommand);
  // The handler's false arrives at the listener as hide; the listener's true is what the caller
  // gets back, while addDrawCommand passes through unchanged.
  EXPECT_EQ(Log.Log, (std::vector<std::string>{"handler", "event 87 hide"}));
  EXPECT_TRUE(showDialog);
  EXPECT_TRUE(addDrawCommand);
}

TEST_F(ppCustomReportGeneration, StateComesFromTheEngineAndIsEmptyWithoutOne) {
  Engine().AddStateBits(ppesFirstPass);
  EXPECT_TRUE(Report->FirstPass());
  EXPECT_FALSE(Report->SecondPass());
  // State bits changed through the report land in the engine, and FirstPass and SecondPass read
  // them back from there.
  Report->AddEngineState(ppesSecondPass);
  Report->RemoveEngineState(ppesFirstPass);
  EXPECT_FALSE(Report->FirstPass());
  EXPECT_TRUE(Report->SecondPass());
  TppPageRequest all;
  Engine().ProcessPageRequest(&all);
  EXPECT_EQ(Report->AbsolutePageNo(), 3);
  EXPECT_EQ(Report->PageCount(), 3);
  EXPECT_TRUE(Report->DonePrinting());

  // With no factory the new report gets no engine; Report keeps the one it has, and TearDown puts
  // the earlier factory back.
  ppSetEngineFactory(nullptr);
  TTestReport bare(&Form);
  EXPECT_EQ(bare.Engine(), nullptr);
  EXPECT_EQ(bare.AbsolutePageNo(), 0);
  EXPECT_EQ(bare.CurrentColumn(), 0);
  EXPECT_FALSE(bare.FirstPass());
  EXPECT_FALSE(bare.DonePrinting());
  EXPECT_FALSE(bare.IsPageOutputNeeded());
  bare.Stop();
  bare.Reset();
}

TEST_F(ppCustomReportGeneration, EndPageTestsThePageLimit) {
  struct TCase {
    int PageLimit;
    int Pages;
  };
  // Limits of 0 and below mean no limit, so the three pages of the test run come out; 2 stops
  // after page 2, and 5 is past the end and changes nothing.
  for (const TCase c : {TCase{0, 3}, TCase{-1, 3}, TCase{1, 1}, TCase{2, 2}, TCase{5, 3}}) {
    Report->SetPageLimit(c.PageLimit);
    Log.Log.clear();
    TppPageRequest all;
    Engine().ProcessPageRequest(&all);
    EXPECT_EQ(Report->AbsolutePageCount(), c.Pages) << "limit " << c.PageLimit;
    // Event 17 is the one DoOnEndPage sends, so pages ended and pages counted must agree.
    EXPECT_EQ(std::count(Log.Log.begin(), Log.Log.end(), "event 17"), c.Pages);
  }
}

TEST_F(ppCustomReportGeneration, AbortOnErrorStopsTheEngineAndRaisesTheGenerationError) {
  Engine().OnPage = [this](int) {
    try {
      Report->AbortOnError(EDataError("No data pipeline."));
    } catch (const EPrintError& e) {
      EXPECT_EQ(e.Message(), "Cannot generate report.\r\n\r\nNo data pipeline.");
      EXPECT_TRUE(Engine().Stop());
      // Thrown on so that the engine's own exit is tested too: Busy must be false afterwards.
      throw;
    }
  };
  TppPageRequest all;
  EXPECT_THROW(Engine().ProcessPageRequest(&all), EPrintError);
  EXPECT_FALSE(Engine().Busy());
}

TEST_F(ppCustomReportGeneration, ResetCachesDropsThePagesOfEveryManager) {
  TppCacheManager manager(Report);
  TRecordCacheable band;
  manager.SetCacheables({&band});
  manager.SavePage(0);
  manager.SavePage(1);
  manager.SetDumpNotification(false);
  // The value is the last page number held, so pages 0 and 1 give 1 and an emptied cache gives
  // less than 0.
  ASSERT_EQ(manager.CachePageCount(), 1);
  Report->ResetCaches();
  EXPECT_LT(manager.CachePageCount(), 0);
  // Switched off above, so finding it on shows the reset restores it.
  EXPECT_TRUE(manager.DumpNotification());
}

TEST_F(ppCustomReportGeneration, OnlyScreenDevicesOrNoneLeaveTheJobOpenAtItsEnd) {
  TJobReport report;
  EXPECT_FALSE(report.Finishes());
  TRecordingDevice device;
  device.SetPublisher(report.Publisher());
  EXPECT_TRUE(report.Finishes());
  device.SetPublisher(nullptr);
}

}  // namespace

namespace {

// A stand-in of the sub-report: a component that holds a child report.
class TppSubReport : public TTestLabel {
  DECLARE_CLASSINFO()
public:
  using TTestLabel::TTestLabel;
  bool IsSubReport() const override { return true; }
  TppCustomReport* GetChildReport() const override { return Child; }
  TppCustomReport* Child = nullptr;
};

}  // namespace

IMPLEMENT_CLASSINFO(TppSubReport, (TClassInfo::Define<TppSubReport, TTestLabel>("TppSubReport")))

namespace {

TEST_F(ppCustomReportGeneration, StartAndEndOfAJobReachTheChildReportsOfSubReports) {
  auto* band = new TDetailBand(&Form);
  band->SetReport(Report);
  auto* label = new TTestLabel(&Form);
  label->SetBand(band);
  auto* sub = new TppSubReport(&Form);
  sub->SetBand(band);
  // Has no bands until further down, so its engine is the one cacheable it adds to the collected
  // list.
  TTestReport child(&Form);
  sub->Child = &child;
  TppCommunicator childListener(nullptr);
  TGenerationLog childLog;
  childLog.Report = &child;
  for (int n = 0; n < 256; ++n) childListener.EventMask().Set(n, true);
  childListener.OnEventNotify = TppEventNotifyEvent(&childLog, &TGenerationLog::Heard);
  child.AddEventNotify(&childListener);

  Report->NotifyReportStart();
  Report->EnterPrinting();
  EXPECT_EQ(childLog.Log, (std::vector<std::string>{"event 70", "event 1"}));
  Log.Log.clear();
  childLog.Log.clear();
  Report->NotifyReportEnd();
  // One call on the parent yields both events, in the same order in the child as in the parent.
  EXPECT_EQ(childLog.Log, (std::vector<std::string>{"event 0", "event 71"}));
  EXPECT_EQ(Log.Log, (std::vector<std::string>{"event 0", "event 71"}));

  // The engine, the groups, band by band the band and its components, then the child reports'.
  auto* group = new TppGroup(&Form);
  group->SetReport(Report);
  std::vector<TppCacheable*> cacheables;
  Report->CollectCacheables(cacheables);
  EXPECT_EQ(cacheables, (std::vector<TppCacheable*>{Report->Engine(), group, band, label, sub, child.Engine()}));
  child.RemoveEventNotify(&childListener);

  auto* childBand = new TDetailBand(&Form);
  childBand->SetReport(&child);
  auto* inner = new TppSubReport(&Form);
  inner->SetBand(childBand);
  TTestReport grandchild(&Form);
  inner->Child = &grandchild;
  // False stops at the direct children; true goes on into theirs, with a parent ahead of its
  // nested child.
  EXPECT_EQ(Report->GetChildReports(false), (std::vector<TppCustomReport*>{&child}));
  EXPECT_EQ(Report->GetChildReports(true), (std::vector<TppCustomReport*>{&child, &grandchild}));
}

}  // namespace
