/*
 * Exercises the TppCustomEngine base through TBareEngine, whose overrides return fixed values or
 * do nothing, so that what a test sees comes from the base itself. THookLog serves as both hook
 * target and event listener and writes to one list, which is how the order of a hook and its event
 * becomes visible. The tests go from the values of a fresh engine to the firing methods without
 * and with handlers, then to the state and section bits, and last to print position, stop flag and
 * class info.
 */
#include "report/model/ppCustomEngine.h"

#include "report/page/ppPage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The smallest generator: the base's contract with nothing behind it.
class TBareEngine : public TppCustomEngine {
public:
  using TppCustomEngine::TppCustomEngine;
  bool IsPageOutputNeeded() override { return false; }
  bool GetColumnFooterPrinted() override { return false; }
  bool GetColumnHeaderPrinted() override { return false; }
  TppBand* GetCurrentBand() override { return nullptr; }
  int32_t GetCurrentBandIndex() override { return -1; }
  int32_t GetPageBottom() override { return 0; }
  void SetColumnFooterPrinted(bool) override {}
  void SetColumnHeaderPrinted(bool) override {}
  bool PageNotCached() override { return true; }
  void DetachDataPipelines() override {}
  void StartOfReport() override {}
  void ProcessPageRequest(TppPageRequest*) override {}
  void Reset() override {}
  void SetPageCount(int32_t) override {}
  void RestorePipelinePositions() override {}
  void AfterRecordStep() override {}
  void NextRecord() override {}
};

// Records hook calls and the events heard, in one sequence.
class THookLog : public TppCommunicator {
public:
  // The mask lets in the page-closed event alone, so an empty log shows that this event was not
  // sent and tells nothing about others.
  THookLog() { EventMask().Include(TppEventID::evPageClosed); }
  void Hook(TObject*) { Log.push_back("hook"); }
  void CachedCount(TObject*, int& aCount) { aCount = 7; }
  void EventNotify(TppCommunicator* aSender, TppEventID aID, TraParamList*) override {
    // The sender is compared with Engine, so a test must set Engine before firing or the suffix is
    // missing from the entry.
    Log.push_back("event " + std::to_string(ppEventNo(aID)) + (aSender == Engine ? " from engine" : ""));
  }
  TppCommunicator* Engine = nullptr;
  std::vector<std::string> Log;
};

}  // namespace

TEST(TppCustomEngine, StartsEmpty) {
  TBareEngine engine(nullptr);
  EXPECT_EQ(engine.Report(), nullptr);
  EXPECT_EQ(engine.Owner(), nullptr);
  EXPECT_EQ(engine.AbsolutePageNo(), 0);
  EXPECT_EQ(engine.AbsolutePageCount(), 0);
  EXPECT_EQ(engine.State(), 0);
  EXPECT_EQ(engine.PrintingSections(), 0);
  EXPECT_FALSE(engine.DonePrinting());
  EXPECT_FALSE(engine.Busy());
  EXPECT_FALSE(engine.Stop());
  EXPECT_FALSE(engine.SilentErrors());
  EXPECT_EQ(engine.PrintPosition(), TppPrintPosition{});
  EXPECT_EQ(engine.GetPageNo(), 0);
  EXPECT_EQ(engine.GetPageCount(), 0);
  EXPECT_FALSE(engine.GetPageHasOutput());
  engine.SetPageHasOutput(true);
  EXPECT_TRUE(engine.GetPageHasOutput());
}

TEST(TppCustomEngine, UnassignedHooksAreSkippedButPageClosedStillSendsItsEvent) {
  TBareEngine engine(nullptr);
  THookLog log;
  log.Engine = &engine;
  engine.AddEventNotify(&log);
  engine.DoPageClosing();
  engine.DoEndPage();
  engine.DoSendPage();
  engine.DoRestoreCache();
  engine.DoResetCache();
  engine.DoSaveCache();
  engine.DoGetCachedPageCount();
  // With no handler there is nobody to supply a count, so the stored count keeps its initial 0.
  EXPECT_EQ(engine.CachedPageCount(), 0);
  engine.DoPageClosed();
  EXPECT_EQ(log.Log, (std::vector<std::string>{"event 90 from engine"}));
}

TEST(TppCustomEngine, AssignedHooksFireWithTheEngineAsSender) {
  TBareEngine engine(nullptr);
  THookLog log;
  log.Engine = &engine;
  engine.AddEventNotify(&log);
  TObject* sender = nullptr;
  // Writes the sender through a pointer, so the loop below can clear it before each firing and
  // read it after.
  struct TSenderProbe : TObject {
    TObject** Target;
    void Record(TObject* aSender) { *Target = aSender; }
  } probe;
  probe.Target = &sender;

  // The two arrays run in parallel: entry i of firers must fire entry i of hooks, so a new pair
  // goes at the same place in both.
  void (TppCustomEngine::*firers[])() = {&TppCustomEngine::DoPageClosing, &TppCustomEngine::DoEndPage,
                                         &TppCustomEngine::DoSendPage,    &TppCustomEngine::DoRestoreCache,
                                         &TppCustomEngine::DoResetCache,  &TppCustomEngine::DoSaveCache};
  TNotifyEvent* hooks[] = {&engine.OnPageClosing,  &engine.OnEndPage,    &engine.OnSendPage,
                           &engine.OnRestoreCache, &engine.OnResetCache, &engine.OnSaveCache};
  for (size_t i = 0; i < std::size(hooks); ++i) {
    sender = nullptr;
    *hooks[i] = TNotifyEvent(&probe, &TSenderProbe::Record);
    (engine.*firers[i])();
    EXPECT_EQ(sender, &engine) << "hook " << i;
    *hooks[i] = {};
  }
  // These six hooks send no page-closed event; that belongs to DoPageClosed, which calls its
  // handler first and then notifies.
  EXPECT_TRUE(log.Log.empty());

  engine.OnPageClosed = TNotifyEvent(&log, &THookLog::Hook);
  engine.DoPageClosed();
  EXPECT_EQ(log.Log, (std::vector<std::string>{"hook", "event 90 from engine"}));

  engine.OnGetCachedPageCount = TppCachedPageCountEvent(&log, &THookLog::CachedCount);
  engine.DoGetCachedPageCount();
  EXPECT_EQ(engine.CachedPageCount(), 7);
}

TEST(TppCustomEngine, StateBitsAndPrintSectionsChangeOnlyTheBitsGiven) {
  TBareEngine engine(nullptr);
  // 0x8000 goes in beside the named flags to show that unrelated bits outlive adding and removing
  // ppesFirstPass.
  engine.AddStateBits(ppesStarted | ppesSecondPass | 0x8000);
  engine.AddStateBits(ppesFirstPass);
  engine.RemoveStateBits(ppesFirstPass);
  EXPECT_EQ(engine.State(), ppesStarted | ppesSecondPass | 0x8000);
  EXPECT_FALSE(engine.HasState(ppesFirstPass));
  engine.RemoveStateBits(0xFFFF);
  EXPECT_EQ(engine.State(), 0);

  // 0x0101 with 0x8000 added is 0x8101; taking out 0x0100 leaves 0x8001.
  engine.AddPrintSections(0x0101);
  engine.AddPrintSections(0x8000);
  engine.RemovePrintSections(0x0100);
  EXPECT_EQ(engine.PrintingSections(), 0x8001);
}

TEST(TppCustomEngine, PrintPositionAndStop) {
  TBareEngine engine(nullptr);
  engine.SetPrintPosition(1, 2, 3, 4);
  EXPECT_EQ(engine.PrintPosition(), (TppPrintPosition{1, 2, 3, 4}));
  // The page is the generator's own; the bare one has none to copy.
  EXPECT_EQ(engine.GetPage(), nullptr);
  EXPECT_EQ(engine.NewPage(), nullptr);
  engine.SetStop(true);
  EXPECT_TRUE(engine.Stop());
  EXPECT_TRUE(engine.InheritsFrom(TppCacheable::ClassInfo()));
  // The class info refuses creation by class, since the base leaves methods for a generator to
  // supply.
  EXPECT_FALSE(TppCustomEngine::ClassInfo().CanCreate());
}
