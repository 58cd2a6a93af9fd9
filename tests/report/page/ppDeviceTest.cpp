/*
 * Exercises TppDevice from several sides: its job state, what it does with a page handed to it,
 * its tie to a publisher, font substitution, and the registry that finds device classes by name.
 * Small helpers stand at the receiving ends to count events, keep notification numbers and note
 * which drawing hook a text reached. The tests call the device directly instead of running a
 * report, so each one first sets the state it needs, such as the page request before ReceivePage.
 * Only the registry test changes process-wide state, and it undoes its registrations at the end.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "report/page/ppDevice.h"
#include "report/page/ppDrawCommands.h"
#include "report/page/ppPublisher.h"
#include "tests/support/RecordingDevice.h"

namespace {

// Keeps notifications in order of arrival as plain numbers, so a test can compare the whole
// sequence at once.
class TCountingListener : public TppCommunicator {
public:
  std::vector<int> Heard;
  void EventNotify(TppCommunicator*, TppEventID aEventID, TraParamList*) override {
    Heard.push_back(ppEventNo(aEventID));
  }
};

// Derives from TObject so that its methods can be bound to the device's event properties.
class TJobWatcher : public TObject {
public:
  int Started = 0, Ended = 0, Received = 0, PublisherChanges = 0;
  void JobStarted(TObject*) { ++Started; }
  void JobEnded(TObject*) { ++Ended; }
  void PageReceived(TObject*, TObject*) { ++Received; }
  void PublisherChanged(TObject*) { ++PublisherChanges; }
};

// The page count is set to the page's own number, so page 2 claims a count of 2. Final is set
// here, and a test that wants a page that is not final clears it afterwards.
void FillPage(TppPage& aPage, int aNo, bool aLast) {
  aPage.SetAbsolutePageNo(aNo);
  aPage.SetAbsolutePageCount(aNo);
  aPage.SetFirstPage(aNo == 1);
  aPage.SetLastPage(aLast);
  aPage.SetFinal(true);
}

TEST(TppDevice, JobStateChangesOnlyWhereTheyApply) {
  TppDevice device;
  TJobWatcher watcher;
  device.OnStartJob = TNotifyEvent(&watcher, &TJobWatcher::JobStarted);
  device.OnEndJob = TNotifyEvent(&watcher, &TJobWatcher::JobEnded);
  device.EndJob();  // idle: nothing
  EXPECT_EQ(watcher.Ended, 0);
  device.StartJob();
  // A second start during a running job is ignored, so the event count stays at 1.
  device.StartJob();
  EXPECT_EQ(watcher.Started, 1);
  EXPECT_TRUE(device.GetBusy());
  device.SetActive(false);  // ignored while busy
  EXPECT_TRUE(device.GetActive());
  device.EndJob();
  EXPECT_EQ(watcher.Ended, 1);
  EXPECT_FALSE(device.GetBusy());
  EXPECT_TRUE(device.GetWaitingForPage());

  device.StartJob();
  // Cancelling ends the busy state as EndJob does, but leaves a mark that lasts until Reset.
  device.CancelJob();
  EXPECT_FALSE(device.GetBusy());
  EXPECT_TRUE(device.GetCancelled());
  device.Reset();
  EXPECT_FALSE(device.GetCancelled());
}

TEST(TppDevice, StackSettingsChangeOnlyWithoutPublisher) {
  TppPublisher publisher;
  TppDevice device;
  device.SetStackable(true);
  device.SetStackName("preview");
  // From here on the stack settings are frozen: both later setters return quietly and the earlier
  // values stay.
  device.SetPublisher(&publisher);
  device.SetStackName("other");
  device.SetStackable(false);
  EXPECT_EQ(device.GetStackName(), "preview");
  EXPECT_TRUE(device.GetStackable());
}

// One page object is sent three times with different flags. The event and the notification fire
// each time, even for a skipped page, while only the last delivery reaches the recording device's
// page list and ends the waiting.
TEST(TppDevice, ReceivePageDecidesRequestedSkippedAndWaiting) {
  TRecordingDevice device;
  TJobWatcher watcher;
  device.OnPageReceive = TppPageReceiveEvent(&watcher, &TJobWatcher::PageReceived);
  TCountingListener listener;
  listener.EventMask().Include(TppEventID::evDevicePageReceived);
  device.AddEventNotify(&listener);
  TppPageRequest request;
  request.SetPageSetting(TppPageSettingType::psSinglePage);
  // The request is for page 2 and the page carries absolute number 2, so it counts as requested
  // even when it is then skipped.
  request.SetPageRequested(2);
  device.SetPageRequest(&request);

  TppPage page;
  FillPage(page, 2, false);
  page.SetCalculation(true);  // received, but skipped
  device.ReceivePage(&page);
  EXPECT_TRUE(device.GetPageIsRequested());
  EXPECT_TRUE(device.GetPageIsSkipped());
  EXPECT_TRUE(device.GetWaitingForPage());
  EXPECT_EQ(device.PageCount(), 0);

  page.SetCalculation(false);
  page.SetFinal(false);  // not final: skipped by devices that want final pages
  device.ReceivePage(&page);
  EXPECT_TRUE(device.GetPageIsSkipped());
  EXPECT_TRUE(device.GetWaitingForPage());

  page.SetFinal(true);
  device.ReceivePage(&page);
  EXPECT_FALSE(device.GetPageIsSkipped());
  EXPECT_FALSE(device.GetWaitingForPage());
  EXPECT_EQ(device.PageNumbers(), std::vector<int>{2});
  EXPECT_EQ(watcher.Received, 3);
  EXPECT_EQ(listener.Heard, (std::vector<int>{98, 98, 98}));
}

TEST(TppDevice, DrawPageSkipsCommandsBeyondThePage) {
  TRecordingDevice device;
  TppPage page;
  page.GetPageDef()->mmWidth = 100000;
  page.GetPageDef()->mmHeight = 200000;
  // The limits are inclusive: a command at (100000, 200000) lies exactly on the corner and is
  // drawn like the one at (0, 0). One micron further in either direction is skipped, which leaves
  // 2 of the 4.
  for (auto [left, top] : {std::pair{0, 0}, {0, 200001}, {100001, 0}, {100000, 200000}}) {
    auto* line = new TppDrawLine();
    line->SetLeft(left);
    line->SetTop(top);
    page.AddDrawCommand(line);
  }
  device.DrawPage(&page);
  EXPECT_EQ(device.DrawnCommands().size(), 2u);
}

// Notes which hook each text reached.
class TTextHooks : public TppDevice {
public:
  std::vector<std::string> Reached;
  bool DrawText(const TppDrawText& aText) override { return Note("text", aText); }
  bool DrawMemoText(const TppDrawText& aText) override { return Note("memo", aText); }

private:
  bool Note(const char* aHook, const TppDrawText& aText) {
    Reached.push_back(std::string(aHook) + " " + aText.GetText());
    return true;
  }
};

TEST(TppDevice, MemosReachTheMemoHookAndEveryCommandCanBeVisitedWhereverItStands) {
  TppPage page;
  page.GetPageDef()->mmWidth = 100000;
  page.GetPageDef()->mmHeight = 200000;
  // Text "c" starts one micron beyond the page width, so DrawPage leaves it out while
  // DrawEveryCommand still visits it.
  for (auto [name, memo, left] : {std::tuple{"a", false, 0}, {"b", true, 0}, {"c", true, 100001}}) {
    auto* text = new TppDrawText();
    text->SetText(name);
    text->SetIsMemo(memo);
    text->SetLeft(left);
    page.AddDrawCommand(text);
  }
  TTextHooks hooks;
  hooks.DrawPage(&page);
  EXPECT_EQ(hooks.Reached, (std::vector<std::string>{"text a", "memo b"}));
  hooks.Reached.clear();
  hooks.DrawEveryCommand(page);
  EXPECT_EQ(hooks.Reached, (std::vector<std::string>{"text a", "memo b", "memo c"}));
  TppDevice plain;
  // A plain device has no memo drawing of its own, and the command passes the hook's false on to
  // its caller.
  EXPECT_FALSE(page.DrawCommands(1)->Draw(&plain));
}

TEST(TppDevice, APublisherThatGoesIsForgotten) {
  TppDevice device;
  TJobWatcher watcher;
  device.OnSetPublisher = TNotifyEvent(&watcher, &TJobWatcher::PublisherChanged);
  {
    TppPublisher publisher;
    device.SetPublisher(&publisher);
    EXPECT_EQ(publisher.DeviceCount(), 1);
  }
  EXPECT_EQ(device.GetPublisher(), nullptr);
  // One change comes from setting the publisher and the second from its destruction, which clears
  // the device's pointer.
  EXPECT_EQ(watcher.PublisherChanges, 2);
  // Declared outside the block so that it outlives the device, whose destruction must take it off
  // the publisher's list.
  TppPublisher publisher;
  {
    TppDevice gone;
    gone.SetPublisher(&publisher);
  }
  EXPECT_EQ(publisher.DeviceCount(), 0);
}

TEST(TppDeviceSubstitutions, ReplacesRetiredFacesExactly) {
  EXPECT_EQ(TppDeviceSubstitutions::SubstituteFont("Courier"), "Courier New");
  EXPECT_EQ(TppDeviceSubstitutions::SubstituteFont("MS Serif"), "Courier New");
  EXPECT_EQ(TppDeviceSubstitutions::SubstituteFont("MS Sans Serif"), "Arial");
  EXPECT_EQ(TppDeviceSubstitutions::SubstituteFont("System"), "Arial");
  EXPECT_EQ(TppDeviceSubstitutions::SubstituteFont("courier"), "courier");
  EXPECT_EQ(TppDeviceSubstitutions::SubstituteFont("細明體"), "細明體");
}

// The static name serves registration, where no object exists yet, and the virtual one serves an
// object reached through a base pointer.
class TOtherDevice : public TppDevice {
  DECLARE_CLASSINFO()
public:
  using TppDevice::TppDevice;
  static std::string DeviceName() { return "ReportTextFile"; }
  std::string GetDeviceName() const override { return DeviceName(); }
};
// The extra parentheses keep the comma between the template arguments from splitting the macro
// argument in two.
IMPLEMENT_CLASSINFO(TOtherDevice, (TClassInfo::Define<TOtherDevice, TppDevice>("TOtherDevice")))

TEST(TppDeviceRegistry, FindsClassesByNameWithoutRegardToCase) {
  TStringList registered;
  ppGetDeviceNames(registered);
  // The registry is process-wide: the test needs it empty, as a process of its own has it.
  if (registered.Count() > 0) GTEST_SKIP() << "devices registered earlier in this process";
  ppRegisterDeviceClass<TRecordingDevice>();
  ppRegisterDeviceClass<TOtherDevice>();
  ppRegisterDeviceClass<TRecordingDevice>();  // listed already
  ppRegisterDeviceClass(nullptr, nullptr);

  TStringList names;
  ppGetDeviceNames(names);
  EXPECT_EQ(names.CommaText(), "Recording,ReportTextFile");
  EXPECT_EQ(ppDeviceClassForName("reporttextfile"), &TOtherDevice::ClassInfo());
  EXPECT_EQ(ppDeviceClassForName("Recording"), &TRecordingDevice::ClassInfo());
  EXPECT_EQ(ppDeviceClassForName("Printer"), nullptr);
  EXPECT_EQ(GetClass("TOtherDevice"), &TOtherDevice::ClassInfo());  // streamable too

  // Create returns a plain TObject owned by the caller, so the cast back to TppDevice also shows
  // that the right kind of class was made.
  std::unique_ptr<TObject> made(ppDeviceClassForName("REPORTTEXTFILE")->Create(nullptr));
  EXPECT_EQ(dynamic_cast<TppDevice*>(made.get())->GetDeviceName(), "ReportTextFile");

  // Unregistering also takes the class out of the streaming lookup, as the GetClass check below
  // shows.
  ppUnregisterDeviceClass<TOtherDevice>();
  ppUnregisterDeviceClass(nullptr);
  EXPECT_EQ(ppDeviceClassForName("ReportTextFile"), nullptr);
  EXPECT_EQ(GetClass("TOtherDevice"), nullptr);
  ppUnregisterDeviceClass<TRecordingDevice>();
  // The list still holds the two names from before, so a count of 0 also shows that the call
  // replaces its contents.
  ppGetDeviceNames(names);
  EXPECT_EQ(names.Count(), 0);
}

}  // namespace
