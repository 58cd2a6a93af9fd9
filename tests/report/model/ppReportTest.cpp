#include "report/model/ppReport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/Application.h"
#include "report/data/ppASField.h"
#include "report/devices/ppPublisher.h"
#include "report/model/ppExceptions.h"
#include "report/model/ppForms.h"
#include "report/model/ppHeadlessForms.h"
#include "tests/report/model/LayoutFixture.h"
#include "tests/report/model/TestEngine.h"
#include "tests/support/RecordingDevice.h"

namespace {

using namespace layout_test;

// The producer prints to a device as to a file when its class descends from
// one of this name.
class TppFileDevice : public TRecordingDevice {
  DECLARE_CLASSINFO()
public:
  using TRecordingDevice::TRecordingDevice;
};

// Keeps what it received after the producer freed it.
class TRouteDevice : public TppFileDevice {
  DECLARE_CLASSINFO()
public:
  using TppFileDevice::TppFileDevice;
  ~TRouteDevice() override { Received = ReceivedPageNumbers(); }
  static std::string DeviceName() { return "RouteFile"; }
  std::string GetDeviceName() const override { return DeviceName(); }
  static inline std::vector<int> Received;
  static inline int Created = 0;
  void StartJob() override {
    ++Created;
    TppFileDevice::StartJob();
  }
};

// A search dialog whose user answers Answer.
class TRouteSearchDialog : public TppCustomAutoSearchDialog {
  DECLARE_CLASSINFO()
public:
  using TppCustomAutoSearchDialog::TppCustomAutoSearchDialog;
  static inline TModalResult Answer = mrOk;
  static inline int Shown = 0;
  TModalResult ShowModal() override {
    ++Shown;
    return TppCustomAutoSearchDialog::ShowModal();
  }

protected:
  TModalResult DefaultModalResult() const override { return Answer; }
};

// A report component whose bands are the layout tests' band classes.
class TRouteReport : public TppReport {
  DECLARE_CLASSINFO()
public:
  using TppReport::TppReport;
  const TClassInfo* GetBandClass(int aBandType) const override {
    switch (aBandType) {
      case ppbtGroupHeader: return &TGroupHeaderBand::ClassInfo();
      case ppbtGroupFooter: return &TGroupFooterBand::ClassInfo();
      case ppbtHeader: return &THeaderBand::ClassInfo();
      case ppbtDetail: return &TDetailBand::ClassInfo();
      case ppbtFooter: return &TFooterBand::ClassInfo();
      default: return nullptr;
    }
  }
  TTestEngine& TestEngine() const { return *static_cast<TTestEngine*>(Engine()); }
};

}  // namespace

IMPLEMENT_CLASSINFO(TppFileDevice, (TClassInfo::Define<TppFileDevice, TRecordingDevice>("TppFileDevice")))
IMPLEMENT_CLASSINFO(TRouteDevice, (TClassInfo::Define<TRouteDevice, TppFileDevice>("TRouteDevice")))
IMPLEMENT_CLASSINFO(TRouteSearchDialog,
                    (TClassInfo::Define<TRouteSearchDialog, TppCustomAutoSearchDialog>("TRouteSearchDialog")))
IMPLEMENT_CLASSINFO(TRouteReport, (TClassInfo::Define<TRouteReport, TppReport>("TRouteReport")))

namespace {

// What the report's listeners and handlers saw, and what they answer.
struct TRouteLog : TObject {
  void Heard(TObject*, TppCommunicator*, TppEventID aID, TraParamList* aParams) {
    Events.push_back(ppEventNo(aID));
    if (aID == TppEventID::evOnInitializeParameters && CancelFromListener) aParams->Set<bool>(0, true);
  }
  void CancelParameters(TObject*, bool& aCancel) { aCancel = CancelFromHandler; }
  std::vector<int> Events;
  bool CancelFromListener = false;
  bool CancelFromHandler = false;
};

class ppReportRoute : public ::testing::Test {
protected:
  void SetUp() override {
    ppSetEngineFactory(&TTestEngine::Create);
    ppRegisterDeviceClass<TRouteDevice>();
    ppRegisterForm(TppCustomAutoSearchDialog::ClassInfo(), TRouteSearchDialog::ClassInfo());
    TRouteDevice::Received.clear();
    TRouteDevice::Created = 0;
    TRouteSearchDialog::Answer = mrOk;
    TRouteSearchDialog::Shown = 0;
    Report = new TRouteReport(&Form);
    Report->SetDeviceType(TRouteDevice::DeviceName());
    Report->SetShowPrintDialog(false);
    Report->SetShowCancelDialog(false);
    for (int n = 0; n < 256; ++n) Listener.EventMask().Set(n, true);
    Listener.OnEventNotify = TppEventNotifyEvent(&Log, &TRouteLog::Heard);
    Report->AddEventNotify(&Listener);
  }
  void TearDown() override {
    Report->RemoveEventNotify(&Listener);
    delete Report;
    ppUnRegisterForm(TppCustomAutoSearchDialog::ClassInfo());
    ppUnregisterDeviceClass<TRouteDevice>();
    ppSetEngineFactory(nullptr);
  }
  bool HeardEvent(int aNumber) const { return std::find(Events.begin(), Events.end(), aNumber) != Events.end(); }
  // The events of interest in the order they came, once each.
  std::vector<int> FirstOf(std::initializer_list<int> aNumbers) const {
    std::vector<int> result;
    for (int e : Events)
      if (std::find(aNumbers.begin(), aNumbers.end(), e) != aNumbers.end() &&
          std::find(result.begin(), result.end(), e) == result.end())
        result.push_back(e);
    return result;
  }
  void AddSearchField() {
    Report->CreateAutoSearchCriteria("Orders", "Amount", TppSearchOperatorType::soGreaterThan, "100", false);
  }

  TRegisteredClasses Classes;
  TComponent Form{nullptr};
  TRouteReport* Report = nullptr;
  TppCommunicator Listener{nullptr};
  TRouteLog Log;
  std::vector<int>& Events = Log.Events;
};

TEST_F(ppReportRoute, PrintRunsParametersSearchAndProducerToTheDevice) {
  Report->SetShowAutoSearchDialog(true);
  AddSearchField();
  Events.clear();
  Report->Print();

  EXPECT_EQ(TRouteDevice::Received, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(TRouteSearchDialog::Shown, 1);
  EXPECT_EQ(Report->AutoSearchDialog(), nullptr);
  // Parameters, search dialog (before create, after create, close, values),
  // then the job: pages end one after the other, the job finishes.
  EXPECT_EQ(FirstOf({70, 136, 72, 10, 11, 12, 17, 89}), (std::vector<int>{70, 136, 72, 10, 11, 12, 17, 89}));
  EXPECT_EQ(std::count(Events.begin(), Events.end(), 17), 3);
  EXPECT_FALSE(Report->Printing());
  EXPECT_FALSE(Report->Producing());
}

TEST_F(ppReportRoute, EveryCancelEndsThePrintBeforeAnyDevice) {
  struct TCase {
    const char* Title;
    bool Handler, Listener, SearchOk;
    std::vector<int> Expected;  // of 70, 136, 72, 10, 11, 12, 17
  };
  const TCase cases[] = {
      {"OnInitializeParameters sets aCancel", true, false, true, {70, 136}},
      {"a listener of event 136 sets aCancel", false, true, true, {70, 136}},
      {"the search dialog is not closed by OK", false, false, false, {70, 136, 72, 10, 11}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Title);
    Events.clear();
    TRouteDevice::Created = 0;
    Log.CancelFromHandler = c.Handler;
    Log.CancelFromListener = c.Listener;
    TRouteSearchDialog::Answer = c.SearchOk ? mrOk : mrCancel;
    Report->OnInitializeParameters = TppInitializeParametersEvent(&Log, &TRouteLog::CancelParameters);
    Report->SetShowAutoSearchDialog(true);
    if (Report->AutoSearchFieldCount() == 0) AddSearchField();

    Report->Print();
    EXPECT_EQ(FirstOf({70, 136, 72, 10, 11, 12, 17}), c.Expected);
    EXPECT_EQ(TRouteDevice::Created, 0);
    EXPECT_EQ(Report->AutoSearchDialog(), nullptr);
  }
}

TEST_F(ppReportRoute, WithoutSearchFieldsTheDialogIsMadeButNotShown) {
  Report->SetShowAutoSearchDialog(true);
  Report->Print();
  EXPECT_EQ(TRouteSearchDialog::Shown, 0);
  EXPECT_TRUE(HeardEvent(72));
  EXPECT_TRUE(HeardEvent(10));
  EXPECT_FALSE(HeardEvent(11));
  EXPECT_FALSE(HeardEvent(12));
  EXPECT_EQ(TRouteDevice::Received, (std::vector<int>{1, 2, 3}));
}

TEST_F(ppReportRoute, AGenerationErrorIsRaisedAsPrintErrorWithItsCause) {
  Report->TestEngine().FailOnPage = 2;
  try {
    Report->Print();
    FAIL() << "no error";
  } catch (const EPrintError& e) {
    EXPECT_EQ(e.Message(), "Cannot generate report.\r\n\r\nField Amount not found.");
  }
  EXPECT_EQ(TRouteDevice::Received, (std::vector<int>{1}));
  EXPECT_FALSE(Report->Printing());
  EXPECT_FALSE(Report->Producing());
  EXPECT_FALSE(Report->TestEngine().Busy());
}

TEST_F(ppReportRoute, PageLimitEndsTheReportAfterThatPage) {
  Report->SetPageLimit(1);
  Report->Print();
  EXPECT_EQ(TRouteDevice::Received, (std::vector<int>{1}));

  Report->SetPageLimit(0);
  Report->Print();
  EXPECT_EQ(TRouteDevice::Received, (std::vector<int>{1, 2, 3}));
}

TEST_F(ppReportRoute, StartJobEnsuresDefaultDetailAndGroupBands) {
  Report->Print();
  std::vector<int> codes;
  for (int i = 0; i < Report->BandCount(); ++i) codes.push_back(Report->Bands(i)->GetBandTypeCode());
  EXPECT_EQ(codes, (std::vector<int>{ppbtHeader, ppbtDetail, ppbtFooter}));
  EXPECT_EQ(Report->CreateBand(ppbtDetail, 0), nullptr);
  EXPECT_EQ(Report->BandCount(), 3);

  for (int i = 0; i < 2; ++i) (new TppGroup(&Form))->SetReport(Report);
  Report->EnsureBands();
  for (int i = 0; i < 2; ++i) {
    ASSERT_NE(Report->GroupHeaderBand(i), nullptr);
    ASSERT_NE(Report->GroupFooterBand(i), nullptr);
    EXPECT_EQ(Report->GroupHeaderBand(i)->GetGroup(), Report->Groups(i));
  }
  EXPECT_EQ(Report->BandCount(), 7);
}

TEST_F(ppReportRoute, PagesAreCheckpointedInThePageCache) {
  std::vector<int> cached;
  Report->TestEngine().OnPage = [&](int) { cached.push_back(Report->CacheManager()->CachePageCount()); };
  Report->Print();
  // The state before page 1 is saved when the run starts, each page's when it ends.
  EXPECT_EQ(cached, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(Report->CacheManager()->CachePageCount(), 3);
}

}  // namespace
