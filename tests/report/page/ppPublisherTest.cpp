/*
 * Puts a TppPublisher between a fake page source and recording devices and checks which pages, job
 * events and report events come out. A device's RequestPages reaches the engine through
 * OnPageRequest with one setting merged from the attached devices. The engine then feeds pages
 * back through ReceivePage until GetPageRequestsGranted stops it. With caching on, a request the
 * cache can fill never gets to the engine, so the size of Requests tells the two paths apart.
 * Tests without an engine hand pages in themselves. Devices are attached before RequestPages is
 * called.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "report/page/ppDrawCommands.h"
#include "report/page/ppPublisher.h"
#include "tests/support/RecordingDevice.h"

namespace {

// Stands in for the producer and engine: generates pages 1 to PageCount on
// each request, each with a page-count text, until the publisher has what
// it asked for.
class TFakeEngine : public TObject {
public:
  // Hooks itself into the publisher and never takes the hook back, so no request may be made once
  // the engine is gone. The tests declare the publisher first, which also keeps FPublisher valid
  // for the engine's whole life.
  explicit TFakeEngine(TppPublisher& aPublisher, int aPageCount) : FPublisher(aPublisher), PageCount(aPageCount) {
    aPublisher.OnPageRequest = TppPublisherPageRequestEvent(this, &TFakeEngine::PageRequest);
  }
  void PageRequest(TObject*, TppPageRequest* aRequest) {
    Requests.push_back(aRequest->GetPageSetting());
    for (int no = 1; no <= PageCount; ++no) {
      TppPage page;
      page.SetAbsolutePageNo(no);
      page.SetAbsolutePageCount(no);  // the count as far as known
      page.SetPageNo(no);
      page.SetPageCount(no);
      page.SetFirstPage(no == 1);
      // Depends on PageCount alone: a run that is stopped early hands out no page marked as last.
      page.SetLastPage(no == PageCount);
      page.SetFinal(true);
      auto* count = new TppDrawVar();
      count->SetVarType(TppVarType::vtPageSet);
      page.AddDrawCommand(count);
      page.UpdatePendingValues(nullptr);
      ++Generated;
      // The page is a local that dies at the end of this turn, so whoever wants to keep it has to
      // copy it.
      FPublisher.ReceivePage(&page);
      // Asked only after delivery, so the page that fills the last request is still counted: a
      // request for page 4 leaves Generated at 4.
      if (FPublisher.GetPageRequestsGranted()) break;
    }
  }

  TppPublisher& FPublisher;
  int PageCount;
  int Generated = 0;
  // One entry for each call of the hook, holding the setting as the publisher merged it, not as a
  // single device asked for it.
  std::vector<TppPageSettingType> Requests;
};

class TEventLog : public TppCommunicator {
public:
  std::vector<int> Heard;
  void EventNotify(TppCommunicator*, TppEventID aEventID, TraParamList*) override {
    Heard.push_back(ppEventNo(aEventID));
  }
};

// Gives the device a request built on the stack. It is gone when this returns, yet RequestPages
// comes later, so SetPageRequest has to take a copy.
void SetRequest(TppDevice& aDevice, TppPageSettingType aSetting, int aRequested = 1,
                const std::vector<std::string>& aList = {}) {
  TppPageRequest request;
  request.SetPageSetting(aSetting);
  request.SetPageRequested(aRequested);
  for (const std::string& entry : aList) request.GetPageList()->Add(entry);
  aDevice.SetPageRequest(&request);
}

// The cast is unchecked: the page needs at least one draw command and the first must be a text, as
// on the engine's pages.
std::string PageText(const TppPage& aPage) {
  return static_cast<const TppDrawText*>(aPage.DrawCommands(0))->GetText();
}

TEST(TppPublisher, BroadcastsToTwoDevicesWithDifferentRequests) {
  TppPublisher publisher;
  TFakeEngine engine(publisher, 5);
  TRecordingDevice all, second;
  // Only this device gets a request of its own; the other keeps its default, which the engine sees
  // as psAll. The wider request wins the merge, and each device picks its own pages out of the
  // broadcast.
  SetRequest(second, TppPageSettingType::psSinglePage, 2);
  all.SetPublisher(&publisher);
  second.SetPublisher(&publisher);

  all.RequestPages();

  EXPECT_EQ(engine.Requests, std::vector<TppPageSettingType>{TppPageSettingType::psAll});
  EXPECT_EQ(all.PageNumbers(), (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(second.PageNumbers(), std::vector<int>{2});
  // Once complete, a device no longer receives the broadcast.
  EXPECT_EQ(second.ReceivedPageNumbers(), (std::vector<int>{1, 2}));
  EXPECT_EQ(all.Page(1).DrawCommandCount(), 1);
  // Five pages with one page-count text each.
  EXPECT_EQ(all.DrawnCommands().size(), 5u);
  // Both got the job's start and, once no device waits, its end.
  EXPECT_EQ(all.JobEvents(), (std::vector<std::string>{"StartJob", "EndJob"}));
  EXPECT_EQ(second.JobEvents(), (std::vector<std::string>{"StartJob", "EndJob"}));
  EXPECT_TRUE(publisher.GetReportCompleted());
  EXPECT_EQ(publisher.GetAbsolutePageCount(), 5);
}

// Page 1 for one device and page 4 for the other become a single list request. Pages 2 and 3 are
// generated on the way but kept by neither device.
TEST(TppPublisher, SingleAndFirstPageRequestsMergeIntoAList) {
  TppPublisher publisher;
  TFakeEngine engine(publisher, 6);
  TRecordingDevice first, fourth;
  SetRequest(first, TppPageSettingType::psFirstPage);
  SetRequest(fourth, TppPageSettingType::psSinglePage, 4);
  fourth.SetPublisher(&publisher);
  first.SetPublisher(&publisher);
  fourth.RequestPages();
  EXPECT_EQ(engine.Requests, std::vector<TppPageSettingType>{TppPageSettingType::psPageList});
  EXPECT_EQ(engine.Generated, 4);  // generation stops once page 4 is out
  EXPECT_EQ(first.PageNumbers(), std::vector<int>{1});
  EXPECT_EQ(fourth.PageNumbers(), std::vector<int>{4});
}

// Pages arrive in generation order, so the list 3, 1 is recorded as 1, 3. Generation must run on
// to the highest entry: stopping at the last one listed would end after page 1 and lose page 3.
TEST(TppPublisher, AListOutOfOrderIsServedWhole) {
  TppPublisher publisher;
  TFakeEngine engine(publisher, 5);
  TRecordingDevice device;
  SetRequest(device, TppPageSettingType::psPageList, 1, {"3", "1"});
  device.SetPublisher(&publisher);
  device.RequestPages();
  EXPECT_EQ(device.PageNumbers(), (std::vector<int>{1, 3}));
  EXPECT_EQ(engine.Generated, 3);
  EXPECT_FALSE(device.GetBusy());  // complete: the job was ended
}

TEST(TppPublisher, APageRangeRequestCompletes) {
  TppPublisher publisher;
  TFakeEngine engine(publisher, 5);
  TRecordingDevice device;
  SetRequest(device, TppPageSettingType::psPageRange, 1, {"2", "3"});
  device.SetPublisher(&publisher);
  device.RequestPages();
  EXPECT_EQ(device.PageNumbers(), (std::vector<int>{2, 3}));
  EXPECT_EQ(device.JobEvents(), (std::vector<std::string>{"StartJob", "EndJob"}));
}

TEST(TppPublisher, CachedPagesServeLaterRequestsWithoutGeneration) {
  TppPublisher publisher;
  publisher.SetCachePages(true);
  TFakeEngine engine(publisher, 5);
  TRecordingDevice device;
  device.SetPublisher(&publisher);
  device.RequestPages();
  ASSERT_EQ(publisher.CachedPageCount(), 5);
  // Baseline for the rest of the test: the size stays at 1 as long as the cache answers.
  ASSERT_EQ(engine.Requests.size(), 1u);

  // The viewer's page-by-page requests come from the cache.
  device.Clear();
  device.Reset();
  SetRequest(device, TppPageSettingType::psSinglePage, 3);
  device.RequestPages();
  EXPECT_EQ(engine.Requests.size(), 1u);
  EXPECT_EQ(device.PageNumbers(), std::vector<int>{3});

  device.Clear();
  // Page 5 can be found without the engine because the cached run went through to its last page.
  SetRequest(device, TppPageSettingType::psLastPage);
  device.RequestPages();
  EXPECT_EQ(device.PageNumbers(), std::vector<int>{5});

  device.Clear();
  SetRequest(device, TppPageSettingType::psAll);
  device.RequestPages();
  EXPECT_EQ(device.PageNumbers(), (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(engine.Requests.size(), 1u);

  // Copies of cached pages got the final count, and their page-count texts with it.
  EXPECT_EQ(publisher.GetCachedPage(1)->GetAbsolutePageCount(), 5);
  EXPECT_EQ(publisher.GetCachedPage(1)->GetPageCount(), 5);
  // The engine made page 1 when the count so far was 1, so without the later update this text
  // would end in that early count.
  EXPECT_EQ(PageText(*publisher.GetCachedPage(1)), "1 of 5");
  // Page() counts from zero, so index 1 is page 2.
  EXPECT_EQ(PageText(device.Page(1)), "2 of 5");

  // A partly cached list publishes what it has, then asks for the rest.
  device.Clear();
  // Page 4 is cached and 7 is not, which is enough to call the engine again. It has only five
  // pages, so its loop ends by running out.
  SetRequest(device, TppPageSettingType::psPageList, 1, {"4", "7"});
  device.RequestPages();
  EXPECT_EQ(engine.Requests.size(), 2u);
}

TEST(TppPublisher, AnIncompleteCacheAsksForGeneration) {
  TppPublisher publisher;
  publisher.SetCachePages(true);
  TFakeEngine engine(publisher, 3);
  TRecordingDevice device;
  // Stops the engine after page 1 of 3, which leaves the cache without a last page.
  SetRequest(device, TppPageSettingType::psFirstPage);
  device.SetPublisher(&publisher);
  device.RequestPages();
  EXPECT_EQ(publisher.CachedPageCount(), 1);

  device.Clear();
  device.Reset();
  device.RequestPages();  // all pages, page 1 alone is cached
  EXPECT_EQ(engine.Requests.size(), 2u);
  // Page 1 is in the cache and is also generated again, but the device must end up with it once.
  EXPECT_EQ(device.PageNumbers(), (std::vector<int>{1, 2, 3}));
}

// Pages go straight into the publisher. The cache is keyed by absolute page number, so the second
// page 1 takes the place of the first.
TEST(TppPublisher, CachingAPageAgainReplacesItAndSkipsCalculationPages) {
  TppPublisher publisher;
  publisher.SetCachePages(true);
  TppPage page;
  page.SetAbsolutePageNo(1);
  page.SetFinal(true);
  page.SetDocumentName("first");
  publisher.ReceivePage(&page);
  page.SetDocumentName("second");
  publisher.ReceivePage(&page);
  ASSERT_EQ(publisher.CachedPageCount(), 1);
  EXPECT_EQ(publisher.CachedPages(0)->GetDocumentName(), "second");
  // The cache holds its own copy, which is why the same page object can be changed and sent again
  // below.
  EXPECT_NE(publisher.CachedPages(0), &page);

  // A new number, so a wrongly cached page would raise the count to 2. The flags are tried one at
  // a time: first a calculation page, then one that is not final.
  page.SetAbsolutePageNo(2);
  page.SetCalculation(true);
  publisher.ReceivePage(&page);
  page.SetCalculation(false);
  page.SetFinal(false);
  publisher.ReceivePage(&page);
  EXPECT_EQ(publisher.CachedPageCount(), 1);

  // The page is now final and no calculation page, so only the switch keeps it out. Switching off
  // also leaves the page already cached in place.
  publisher.SetCachePages(false);
  page.SetFinal(true);
  publisher.ReceivePage(&page);
  EXPECT_EQ(publisher.CachedPageCount(), 1);
}

TEST(TppPublisher, StackedDevicesSharePagesNewestFirst) {
  TppPublisher publisher;
  TFakeEngine engine(publisher, 2);
  TRecordingDevice older, newer;
  // Devices with the same stack name take one place in the publisher, held by the one attached
  // last.
  for (TRecordingDevice* device : {&older, &newer}) {
    device->SetStackable(true);
    device->SetStackName("Screen");
    device->SetPublisher(&publisher);
  }
  EXPECT_EQ(publisher.DeviceCount(), 1);
  newer.RequestPages();
  EXPECT_EQ(newer.PageNumbers(), (std::vector<int>{1, 2}));
  EXPECT_EQ(older.PageCount(), 0);

  // Detaching the newer device gives the place back to the older one, which can then print the
  // whole report.
  newer.SetPublisher(nullptr);
  ASSERT_EQ(publisher.DeviceCount(), 1);
  EXPECT_EQ(publisher.Devices(0), &older);
  older.RequestPages();
  EXPECT_EQ(older.PageNumbers(), (std::vector<int>{1, 2}));
}

TEST(TppPublisher, CancelReachesOnlyWaitingDevices) {
  TppPublisher publisher;
  TRecordingDevice waiting, done, inactive;
  for (TRecordingDevice* device : {&waiting, &done, &inactive}) device->SetPublisher(&publisher);
  // Has to come before StartJob, as the device is expected to see no job event at all.
  inactive.SetActive(false);
  publisher.StartJob();
  TppPage last;
  last.SetAbsolutePageNo(1);
  last.SetLastPage(true);
  last.SetFinal(true);
  // Handed to this device directly; through the publisher it would reach the waiting device too
  // and complete it as well.
  done.ReceivePage(&last);
  publisher.CancelJob();
  EXPECT_TRUE(waiting.GetCancelled());
  EXPECT_FALSE(done.GetCancelled());
  EXPECT_FALSE(inactive.GetCancelled());
  EXPECT_TRUE(inactive.JobEvents().empty());
}

TEST(TppPublisher, SendsItsReportEvents) {
  TppPublisher publisher;
  TEventLog log;
  log.EventMask().Include(TppEventID::evPublisherPageReceived);
  log.EventMask().Include(TppEventID::evPagesNeeded);
  log.EventMask().Include(TppEventID::evPublisherReset);
  publisher.AddEventNotify(&log);
  TRecordingDevice device;
  device.SetPublisher(&publisher);
  device.RequestPages();  // nothing answers the hook: event 100 only
  TppPage page;
  page.SetLastPage(true);
  page.SetFinal(true);
  publisher.ReceivePage(&page);
  publisher.Reset();
  EXPECT_EQ(log.Heard, (std::vector<int>{100, 99, 109}));
  // The last page went through before, so this shows that Reset clears the completed state.
  EXPECT_FALSE(publisher.GetReportCompleted());
}

TEST(TppPublisher, StatusAndScreenDevices) {
  TppPublisher publisher;
  // Holds for a publisher with no devices at all; one recording device is enough to make it false.
  EXPECT_TRUE(publisher.HasOnlyScreenDevices());
  TRecordingDevice a, b;
  a.SetPublisher(&publisher);
  b.SetPublisher(&publisher);
  EXPECT_FALSE(publisher.HasOnlyScreenDevices());
  EXPECT_EQ(publisher.GetStatus(), "");
  b.SetStatus("Printing page 2");
  // The first device has no status, so the publisher passes on the one that has.
  EXPECT_EQ(publisher.GetStatus(), "Printing page 2");
  publisher.SetStatus("Done");
  EXPECT_EQ(a.GetStatus(), "Done");
}

TEST(TppPublisher, AListEntryThatIsNoNumberRaises) {
  TppPublisher publisher;
  publisher.SetCachePages(true);
  TRecordingDevice device;
  SetRequest(device, TppPageSettingType::psPageList, 1, {"x"});
  device.SetPublisher(&publisher);
  EXPECT_THROW(device.RequestPages(), EConvertError);
  // The error leaves in the middle of the request, and the reading flag must not stay set behind
  // it.
  EXPECT_FALSE(publisher.GetReadingCache());
}

}  // namespace
