/*
 * Runs TppReport from Print down to the device, with a test engine, a recording device and a
 * search dialog that answers by itself. The fixture registers these classes, creates a report and
 * attaches a listener that logs event numbers, so that tests can compare the course of a job as a
 * list of numbers. The producer frees the device and the report frees the dialog before a test can
 * look at them, so both leave their results in static members that SetUp resets. Later tests use
 * the same fixture for child reports, search fields, parameters, old templates, transfer and page
 * caching.
 */
#include "report/model/ppReport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/Application.h"
#include "report/data/ppASField.h"
#include "report/data/ppParameter.h"
#include "report/page/ppPublisher.h"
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
  // Saved at the last moment, as no device is left to ask once Print has returned. Each device
  // overwrites the list, so it shows the pages of the latest one and not a sum.
  ~TRouteDevice() override { Received = ReceivedPageNumbers(); }
  static std::string DeviceName() { return "RouteFile"; }
  std::string GetDeviceName() const override { return DeviceName(); }
  static inline std::vector<int> Received;
  static inline int Created = 0;
  // Created rises here and not in the constructor, so it counts started jobs: 0 means that no
  // device got as far as a job.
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
  // Static because the dialog is created from its registered class in the middle of Print, so the
  // answer has to be set before the object exists.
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
  // Only these five band types have a class here. For others nullptr tells the caller that there
  // is none.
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
  // The cast holds only while engines come from TTestEngine::Create, which SetUp installs before
  // it creates the report.
  TTestEngine& TestEngine() const { return *static_cast<TTestEngine*>(Engine()); }
};

}  // namespace

// The ancestry has to be declared here as well as in C++, since the device is recognised by the
// class names in this chain.
IMPLEMENT_CLASSINFO(TppFileDevice, (TClassInfo::Define<TppFileDevice, TRecordingDevice>("TppFileDevice")))
IMPLEMENT_CLASSINFO(TRouteDevice, (TClassInfo::Define<TRouteDevice, TppFileDevice>("TRouteDevice")))
IMPLEMENT_CLASSINFO(TRouteSearchDialog,
                    (TClassInfo::Define<TRouteSearchDialog, TppCustomAutoSearchDialog>("TRouteSearchDialog")))
IMPLEMENT_CLASSINFO(TRouteReport, (TClassInfo::Define<TRouteReport, TppReport>("TRouteReport")))

namespace {

// What the report's listeners and handlers saw, and what they answer.
struct TRouteLog : TObject {
  // Logs the number whoever sent the event. For evOnInitializeParameters, parameter 0 is the
  // cancel flag, and a listener can stop the print by setting it.
  void Heard(TObject*, TppCommunicator*, TppEventID aID, TraParamList* aParams) {
    Events.push_back(ppEventNo(aID));
    if (aID == TppEventID::evOnInitializeParameters && CancelFromListener) aParams->Set<bool>(0, true);
  }
  // Writes the flag in both cases, so false also overwrites whatever the caller passed in.
  void CancelParameters(TObject*, bool& aCancel) { aCancel = CancelFromHandler; }
  std::vector<int> Events;
  bool CancelFromListener = false;
  bool CancelFromHandler = false;
};

class ppReportRoute : public ::testing::Test {
protected:
  void SetUp() override {
    // Goes in before the report is created, so that any engine the report makes is a TTestEngine.
    // The previous factory is kept for TearDown.
    PreviousFactory = ppSetEngineFactory(&TTestEngine::Create);
    ppRegisterDeviceClass<TRouteDevice>();
    ppRegisterForm(TppCustomAutoSearchDialog::ClassInfo(), TRouteSearchDialog::ClassInfo());
    TRouteDevice::Received.clear();
    TRouteDevice::Created = 0;
    TRouteSearchDialog::Answer = mrOk;
    TRouteSearchDialog::Shown = 0;
    Report = new TRouteReport(&Form);
    Report->SetDeviceType(TRouteDevice::DeviceName());
    // With either dialog on, Print would not run through unattended.
    Report->SetShowPrintDialog(false);
    Report->SetShowCancelDialog(false);
    // Opens the mask for numbers 0 to 255, which includes the highest number written out in these
    // tests, 136.
    for (int n = 0; n < 256; ++n) Listener.EventMask().Set(n, true);
    Listener.OnEventNotify = TppEventNotifyEvent(&Log, &TRouteLog::Heard);
    Report->AddEventNotify(&Listener);
  }
  // Undoes SetUp in exactly the reverse order: the listener leaves while the report still exists,
  // and the report is gone before its dialog, device and engine factory are withdrawn.
  void TearDown() override {
    Report->RemoveEventNotify(&Listener);
    delete Report;
    ppUnRegisterForm(TppCustomAutoSearchDialog::ClassInfo());
    ppUnregisterDeviceClass<TRouteDevice>();
    ppSetEngineFactory(std::move(PreviousFactory));
  }
  bool HeardEvent(int aNumber) const { return std::find(Events.begin(), Events.end(), aNumber) != Events.end(); }
  // The events of interest in the order they came, once each.
  std::vector<int> FirstOf(std::initializer_list<int> aNumbers) const {
    // The result follows the order of Events and not that of the argument: with 70, 17, 136, 17
    // logged, asking for {17, 70} gives 70, 17.
    std::vector<int> result;
    for (int e : Events)
      if (std::find(aNumbers.begin(), aNumbers.end(), e) != aNumbers.end() &&
          std::find(result.begin(), result.end(), e) == result.end())
        result.push_back(e);
    return result;
  }
  // Gives the report one search field, without which the dialog is created but not shown.
  void AddSearchField() {
    Report->CreateAutoSearchCriteria("Orders", "Amount", TppSearchOperatorType::soGreaterThan, "100", false);
  }

  TRegisteredClasses Classes;
  TppEngineFactory PreviousFactory;
  TComponent Form{nullptr};
  TRouteReport* Report = nullptr;
  TppCommunicator Listener{nullptr};
  TRouteLog Log;
  // Refers into Log, so clearing Events clears the log itself. Log has to be declared before it.
  std::vector<int>& Events = Log.Events;
};

TEST_F(ppReportRoute, PrintRunsParametersSearchAndProducerToTheDevice) {
  Report->SetShowAutoSearchDialog(true);
  AddSearchField();
  // Drops what the preparations above may have logged, so that only the events of Print are
  // compared.
  Events.clear();
  Report->Print();

  EXPECT_EQ(TRouteDevice::Received, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(TRouteSearchDialog::Shown, 1);
  EXPECT_EQ(Report->AutoSearchDialog(), nullptr);
  // Parameters, search dialog (before create, after create, close, values),
  // then the job: pages end one after the other, the job finishes.
  EXPECT_EQ(FirstOf({70, 136, 72, 10, 11, 12, 17, 89}), (std::vector<int>{70, 136, 72, 10, 11, 12, 17, 89}));
  // FirstOf lists a repeated event once, so the end of each of the three pages is counted
  // separately.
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
  // Each case has a single cause. The first two stop at 136, before the dialog is created, so 72
  // is absent. The third creates and closes the dialog, which gives 72, 10 and 11, but never takes
  // over its values, so 12 is absent.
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
    // All cases share one report, so the field is added in the first round only. The log, counter
    // and flags above are reset in every round.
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
  // Creation still announces itself with 72 and 10. As nothing is shown, neither the closing (11)
  // nor the values (12) follow, and the job goes on to print all pages.
  EXPECT_TRUE(HeardEvent(72));
  EXPECT_TRUE(HeardEvent(10));
  EXPECT_FALSE(HeardEvent(11));
  EXPECT_FALSE(HeardEvent(12));
  EXPECT_EQ(TRouteDevice::Received, (std::vector<int>{1, 2, 3}));
}

TEST_F(ppReportRoute, AGenerationErrorIsRaisedAsPrintErrorWithItsCause) {
  // Page 1 is complete by the time the engine fails, so the device keeps it and receives nothing
  // more.
  Report->TestEngine().FailOnPage = 2;
  try {
    Report->Print();
    FAIL() << "no error";
  } catch (const EPrintError& e) {
    // The cause is appended to the general message after a blank line.
    EXPECT_EQ(e.Message(), "Cannot generate report.\r\n\r\nField Amount not found.");
  }
  EXPECT_EQ(TRouteDevice::Received, (std::vector<int>{1}));
  // The error path must reset these flags as a normal end does, or the report would go on claiming
  // to be printing.
  EXPECT_FALSE(Report->Printing());
  EXPECT_FALSE(Report->Producing());
  EXPECT_FALSE(Report->TestEngine().Busy());
}

TEST_F(ppReportRoute, PageLimitEndsTheReportAfterThatPage) {
  // The limit counts pages: 1 stops after the first, while 0 means no limit and lets all three
  // through.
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
  // A second detail band is refused with nullptr, and the band count stays as it was.
  EXPECT_EQ(Report->CreateBand(ppbtDetail, 0), nullptr);
  EXPECT_EQ(Report->BandCount(), 3);

  // Each group needs a header and a footer of its own, so two groups bring the bands from 3 to 3 +
  // 2 * 2 = 7.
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
  // Called before the page's own checkpoint is stored, so page 1 sees 0 and page 3 sees 2. The
  // third checkpoint follows its call, which makes 3 after the run.
  Report->TestEngine().OnPage = [&](int) { cached.push_back(Report->CacheManager()->CachePageCount()); };
  Report->Print();
  // The state before page 1 is saved when the run starts, each page's when it ends.
  EXPECT_EQ(cached, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(Report->CacheManager()->CachePageCount(), 3);
}

}  // namespace

namespace {

TEST_F(ppReportRoute, AChildReportForwardsJobWideOperationsToItsParent) {
  TppChildReport child(&Form);
  EXPECT_EQ(child.GetMainReport(), nullptr);
  child.SetParentReport(Report);
  EXPECT_EQ(child.GetMainReport(), Report);

  auto& childEngine = *static_cast<TTestEngine*>(child.Engine());
  // Goes to both sides: the child's own engine takes the state, and the main report shows it as
  // well.
  child.AddEngineState(ppesSecondPass);
  EXPECT_TRUE(childEngine.HasState(ppesSecondPass));
  EXPECT_TRUE(Report->SecondPass());
  child.RemoveEngineState(ppesSecondPass);
  EXPECT_FALSE(Report->SecondPass());

  const int parentResets = Report->TestEngine().Resets;
  const int childResets = childEngine.Resets;
  // Handed over completely: the parent's engine is reset once, the child's not at all.
  child.Reset();
  EXPECT_EQ(Report->TestEngine().Resets, parentResets + 1);
  EXPECT_EQ(childEngine.Resets, childResets);

  child.SetModified(true);
  EXPECT_TRUE(Report->Modified());
  Report->SetModified(false);
  // With this flag set the child no longer passes its modified mark to the parent.
  child.SaveAsTemplate = true;
  child.SetModified(true);
  EXPECT_FALSE(Report->Modified());

  Report->NotifyDevices("Printing page 2");
  EXPECT_EQ(child.GetDeviceStatus(), Report->GetDeviceStatus());

  // Not forwarded, unlike the calls above: the child stops alone and the parent's job is
  // untouched.
  child.Cancel();
  EXPECT_TRUE(child.Cancelled());
  EXPECT_FALSE(Report->Cancelled());
  // Unlinks the two while both exist, as the child goes out of scope before TearDown deletes the
  // report.
  child.SetParentReport(nullptr);
}

TEST_F(ppReportRoute, SearchFieldsAreFiledByTheReportAndFoundByName) {
  TppAutoSearchField* amount =
      Report->CreateAutoSearchCriteria("Orders", "Amount", TppSearchOperatorType::soGreaterThan, "100", true);
  TppAutoSearchField* city = Report->CreateAutoSearchField("Customer", "City", "City", TppDataType::dtString,
                                                           TppSearchOperatorType::soEqual, "", false);
  EXPECT_EQ(Report->AutoSearchFieldCount(), 2);
  // Search fields are ordinary children of the report in the order of creation, so the second has
  // index 1.
  EXPECT_EQ(Report->IndexOfChild(city), 1);
  // Letter case is ignored, but table and field must match together: City exists only under
  // Customer, so asking for it under Orders finds nothing.
  EXPECT_EQ(Report->AutoSearchCriteriaByName("ORDERS", "amount"), amount);
  EXPECT_EQ(Report->AutoSearchCriteriaByName("Orders", "City"), nullptr);
  EXPECT_TRUE(HeardEvent(66));
  EXPECT_EQ(city->TableName(), "Customer");

  TStringList lines;
  Report->GetAutoSearchDescriptionLines(lines);
  EXPECT_EQ(lines.Count(), 1);  // a field without a search value adds no line

  // A deleted field takes itself out of the report, which leaves one for FreeAutoSearchFields.
  delete amount;
  EXPECT_EQ(Report->AutoSearchFieldCount(), 1);
  Report->FreeAutoSearchFields();
  EXPECT_EQ(Report->AutoSearchFieldCount(), 0);
}

TEST_F(ppReportRoute, ParametersAreMadeOnFirstUseAndCopiedOnAssignment) {
  TppParameterList* parameters = Report->GetParameters();
  ASSERT_NE(parameters, nullptr);
  EXPECT_EQ(Report->GetParameters(), parameters);
  EXPECT_EQ(parameters->Parent(), Report);
  EXPECT_EQ(Report->IndexOfChild(parameters), 0);

  TppParameterList source(nullptr);
  source.Add("Year", TppDataType::dtInteger, Variant(2026));
  // Copies the entries into the list the report already has. The pointer stays the same, and
  // source remains a separate local object.
  Report->SetParameters(&source);
  EXPECT_EQ(Report->GetParameters(), parameters);
  EXPECT_TRUE(parameters->InList("Year"));

  // The report must forget the deleted list, or the next call would return a dangling pointer
  // instead of making a new one.
  delete parameters;
  EXPECT_NE(Report->GetParameters(), nullptr);
}

}  // namespace

namespace {

// A form whose handler an old template names.
class TLegacyForm : public TComponent {
  DECLARE_CLASSINFO()
public:
  using TComponent::TComponent;
  void SearchDialogCreate(TObject*) { ++Calls; }
  int Calls = 0;
};

}  // namespace

// Publishes the method under its name, so that the reader can turn the name in the template text
// into a call on the form.
IMPLEMENT_CLASSINFO(TLegacyForm, (TClassInfo::Define<TLegacyForm, TComponent>("TLegacyForm")
                                      .Handler("SearchDialogCreate", &TLegacyForm::SearchDialogCreate)))

namespace {

TEST_F(ppReportRoute, OldTemplatesConvertTheirOrientationOutlineAndLegacyProperties) {
  // The reader looks the class up by the name in the text, so it has to be registered before the
  // first case is read.
  RegisterClass(TRouteReport::ClassInfo());
  struct TCase {
    const char* Version;
    const char* Orientation;
    TPrinterOrientation Expected;
    bool Outline;
  };
  // The stored orientation counts for version 1.0 only: the same poLandscape gives poPortrait at
  // 5.0 and 7.0. The outline is enabled at 7.0 and stays off in the older ones.
  const TCase cases[] = {
      {"1.0", "poLandscape", TPrinterOrientation::poLandscape, false},
      {"1.0", "poPortrait", TPrinterOrientation::poPortrait, false},
      {"5.0", "poLandscape", TPrinterOrientation::poPortrait, false},
      {"7.0", "poLandscape", TPrinterOrientation::poPortrait, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Version);
    TLegacyForm form(nullptr);
    // The remaining properties are equal in all cases and convert whatever the version.
    // NoDataPages = 2 arrives as PageLimit, and OnAutoSearchDialogCreate as
    // BeforeAutoSearchDialogCreate.
    const std::string text = std::string("object Report1: TRouteReport\n") + "  Version = '" + c.Version + "'\n" +
                             "  Orientation = " + c.Orientation + "\n" +
                             "  AllowPrintCancel = True\n  DataSource = dsOrders\n  NoDataPages = 2\n"
                             "  OnAutoSearchDialogCreate = SearchDialogCreate\n"
                             "  PreviewPages = 4\n  RowSpacing = 1.5\n  SuppressFormFeed = True\n  Viewer = ppViewer1\n"
                             "end\n";
    auto* read = dynamic_cast<TppReport*>(ReadReport(form, TextToBinary(text)));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetPrinterSetup()->GetOrientation(), c.Expected);
    EXPECT_EQ(read->GetOutlineSettings()->GetEnabled(), c.Outline);
    EXPECT_EQ(read->PageLimit(), 2);
    EXPECT_EQ(read->LegacyDataSourceName(), "dsOrders");
    EXPECT_DOUBLE_EQ(read->LegacyRowSpacing(), 1.5);
    ASSERT_TRUE(read->BeforeAutoSearchDialogCreate.Assigned());
    // Fires the event to prove that it is bound to this very form, whose Calls goes from 0 to 1.
    read->BeforeAutoSearchDialogCreate(read);
    EXPECT_EQ(form.Calls, 1);
  }
  UnRegisterClass(TRouteReport::ClassInfo());
}

}  // namespace

namespace {

TEST_F(ppReportRoute, TransferTakesTheSourcesSettingsAndParameterList) {
  TComponent otherForm(nullptr);
  // Has a different owner from Report, so that the parameter list's change of owner can be seen.
  TRouteReport source(&otherForm);
  source.SetCachePages(true);
  source.SetShowAutoSearchDialog(true);
  source.GetOutlineSettings()->SetEnabled(false);
  TppParameterList* parameters = source.GetParameters();
  parameters->Add("Year", TppDataType::dtInteger, Variant(2026));

  // Unlike SetParameters, which copies, this hands over the list object itself: same pointer, new
  // parent, new owner. The source must no longer list it, or its destructor would free a list that
  // Report now holds.
  Report->Transfer(&source);
  EXPECT_TRUE(Report->GetCachePages());
  EXPECT_TRUE(Report->GetShowAutoSearchDialog());
  EXPECT_FALSE(Report->GetOutlineSettings()->GetEnabled());
  EXPECT_EQ(Report->GetParameters(), parameters);
  EXPECT_EQ(parameters->Parent(), Report);
  EXPECT_EQ(parameters->Owner(), &Form);
  EXPECT_EQ(source.IndexOfChild(parameters), -1);
}

TEST_F(ppReportRoute, TheEnginesPipelineEventsReachTheReportsHandlers) {
  std::vector<std::string> log;
  struct TProbe : TObject {
    std::vector<std::string>* Log;
    void Before(TObject*) { Log->push_back("before"); }
    void After(TObject*) { Log->push_back("after"); }
  } probe;
  probe.Log = &log;
  Report->BeforeOpenDataPipelines = TNotifyEvent(&probe, &TProbe::Before);
  Report->AfterOpenDataPipelines = TNotifyEvent(&probe, &TProbe::After);
  TTestEngine& engine = Report->TestEngine();
  // Sent straight from the engine without a print. The report has to call its own handler and also
  // pass the event on to its listeners, who see 134 and 135.
  engine.SendEventNotify(&engine, TppEventID::evBeforeOpenDataPipelines, nullptr);
  engine.SendEventNotify(&engine, TppEventID::evAfterOpenDataPipelines, nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"before", "after"}));
  EXPECT_EQ(FirstOf({134, 135}), (std::vector<int>{134, 135}));
}

}  // namespace

namespace {

TEST_F(ppReportRoute, DescriptionCachePagesAndTruncation) {
  EXPECT_EQ(Report->GetDescription(), "Main: No Data Pipeline assigned.");

  const int resets = Report->TestEngine().Resets;
  Report->SetCachePages(true);
  EXPECT_TRUE(Report->GetCachePages());
  EXPECT_TRUE(Report->Modified());
  // The changed setting resets the engine exactly once.
  EXPECT_EQ(Report->TestEngine().Resets, resets + 1);
  // Imitates a running job. The change is then ignored without an error, and the value is still
  // true afterwards.
  Report->SetPrinting(true);
  Report->SetCachePages(false);  // refused while printing
  Report->SetPrinting(false);
  EXPECT_TRUE(Report->GetCachePages());

  Report->Print();
  EXPECT_EQ(Report->Publisher()->GetCachePages(), true);
  // Three pages are cached at this point. Truncating at page 2 leaves one checkpoint, while
  // AbsolutePageCount becomes 2, the number passed in.
  Report->TruncatePages(2);
  EXPECT_EQ(Report->CacheManager()->CachePageCount(), 1);
  EXPECT_EQ(Report->AbsolutePageCount(), 2);
}

}  // namespace

namespace {

TEST_F(ppReportRoute, AReportWithoutPagesCancelsItsJobForABlankPage) {
  // With no page to print, the job is cancelled and the device receives nothing.
  Report->TestEngine().PageTotal = 0;
  Report->Print();
  EXPECT_TRUE(TRouteDevice::Received.empty());
  EXPECT_TRUE(HeardEvent(ppEventNo(TppEventID::evOnCancel)));

  Events.clear();
  // ndBlankReport lets an empty report through, so the second run must not send the cancel event.
  // The log was cleared because the first run left one in it.
  Report->SetNoDataBehaviors(TppNoDataBehaviors{TppNoDataBehaviorType::ndBlankReport});
  Report->Print();
  EXPECT_FALSE(HeardEvent(ppEventNo(TppEventID::evOnCancel)));
}

}  // namespace
