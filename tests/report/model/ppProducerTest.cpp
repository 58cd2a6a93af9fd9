/*
 * Runs a report producer through its print, preview, cancel, template and settings paths without
 * real devices or dialogs on view. The fixture registers fake devices under the names that
 * DeviceType selects, collects message box texts and can load a report from template text. Print
 * leads to TTestReport::PageRequest, which sends three pages through the publisher to whichever
 * device the producer made, and records what arrived before that device is freed. Tests then
 * compare this record with the events heard, the log of handlers and the final status.
 * Registrations and hooks are global, so what a test or SetUp installs has to be taken out again.
 */
#include <gtest/gtest.h>

#include "platform/core/Application.h"
#include "platform/core/Filer.h"
#include "platform/core/ObjectText.h"
#include "report/page/ppPage.h"
#include "report/model/ppPrinter.h"
#include "report/page/ppPublisher.h"
#include "report/model/ppExceptions.h"
#include "report/model/ppHeadlessForms.h"
#include "report/model/ppProducer.h"
#include "tests/support/RecordingDevice.h"

namespace {

// Fake devices. The producer knows device kinds by their classes' names, so
// each fake descends from a stand-in of that name; only the fakes themselves
// enter the registries.
class TppFileDevice : public TRecordingDevice {
  DECLARE_CLASSINFO()
public:
  using TRecordingDevice::TRecordingDevice;
  // Published as a property further down; the name chosen by the producer arrives here and is
  // copied to the job record.
  std::string FileName;
};
class TppTextFileDevice : public TppFileDevice {
  DECLARE_CLASSINFO()
public:
  using TppFileDevice::TppFileDevice;
  // Starts with a type other than the one the test asks for, so a match proves that the producer
  // set it.
  TppFileType TextFileType = TppFileType::ftTab;
  TppSaveTextEvent OnSaveText;
};
class TppArchiveDevice : public TppFileDevice {
  DECLARE_CLASSINFO()
public:
  using TppFileDevice::TppFileDevice;
};
class TppScreenDevice : public TRecordingDevice {
  DECLARE_CLASSINFO()
public:
  using TRecordingDevice::TRecordingDevice;
};

class TFakeTextFile : public TppTextFileDevice {
  DECLARE_CLASSINFO()
public:
  using TppTextFileDevice::TppTextFileDevice;
  // The name that a report's DeviceType must match to get this device. The instance method returns
  // the same text, so class and object cannot disagree.
  static std::string DeviceName() { return "TextFile"; }
  std::string GetDeviceName() const override { return DeviceName(); }
};
class TFakeArchive : public TppArchiveDevice {
  DECLARE_CLASSINFO()
public:
  using TppArchiveDevice::TppArchiveDevice;
  static std::string DeviceName() { return "ArchiveFile"; }
  std::string GetDeviceName() const override { return DeviceName(); }
};
class TFakeScreen : public TppScreenDevice {
  DECLARE_CLASSINFO()
public:
  using TppScreenDevice::TppScreenDevice;
  static std::string DeviceName() { return "Screen"; }
  std::string GetDeviceName() const override { return DeviceName(); }
};
class TFakePrinterDevice : public TRecordingDevice {
  DECLARE_CLASSINFO()
public:
  using TRecordingDevice::TRecordingDevice;
  static std::string DeviceName() { return "Printer"; }
  std::string GetDeviceName() const override { return DeviceName(); }
  // The getter is const as a published property reader, while callers need a printer they can
  // change; hence the cast. The property has no setter, so the device keeps its own printer.
  TppPrinter* GetPrinter() const { return const_cast<TppPrinter*>(&FPrinter); }

private:
  TppPrinter FPrinter;
};

// What the devices of the last job received, kept after the producer freed them.
struct TJobRecord {
  std::string Device;  // class name of the device that received pages
  std::vector<int> Pages;
  std::string FileName;
  // Taken while the job runs, since the dialog is gone when Print returns.
  bool HadCancelDialog = false;
};

// A report in miniature: three pages per request, and a printer that works
// when told so.
class TTestReport : public TppProducer {
  DECLARE_CLASSINFO()
public:
  explicit TTestReport(TComponent* owner = nullptr) : TppProducer(owner) {
    Listener.EventMask().Clear();
    // Lets all 256 event numbers through, so Heard can answer for any event.
    for (int n = 0; n < 256; ++n) Listener.EventMask().Set(n, true);
    Listener.OnEventNotify = TppEventNotifyEvent(this, &TTestReport::Heard);
    AddEventNotify(&Listener);
    BeforePrint = TNotifyEvent(this, &TTestReport::LogBeforePrint);
    AfterPrint = TNotifyEvent(this, &TTestReport::LogAfterPrint);
    OnCancel = TNotifyEvent(this, &TTestReport::LogCancel);
  }
  // Members are destroyed before the TppProducer base, so the listener is taken off while it still
  // exists.
  ~TTestReport() override { RemoveEventNotify(&Listener); }

  // These two forward to the producer's accessors, so that the class info can publish DeviceType
  // on this class and templates can set it.
  std::string DeviceTypeValue() const { return GetDeviceType(); }
  void SetDeviceTypeValue(const std::string& value) { SetDeviceType(value); }
  // Answer of CanPrintTo; false plays a system without a usable printer.
  bool PrinterWorks = true;
  bool CancelFromDialog = false;  // the user presses the cancel dialog's button after page 1
  std::vector<int> Events;
  std::vector<std::string> Log;
  TJobRecord Job;
  TppCommunicator Listener{nullptr};

  // Stands for the report engine. The base class handles the request first, then three pages go to
  // the publisher while the report counts as printing. The devices are inspected here because they
  // no longer exist once Print returns.
  void PageRequest(TObject* sender, TppPageRequest* request) override {
    TppProducer::PageRequest(sender, request);
    SetPrinting(true);
    for (int i = 1; i <= 3; ++i) {
      TppPage page;
      page.SetAbsolutePageNo(i);
      page.SetAbsolutePageCount(3);
      page.SetFinal(true);
      // Only page 3 is marked as the last, although each page is final.
      page.SetLastPage(i == 3);
      Publisher()->ReceivePage(&page);
      // The loop runs on after the button is pressed, so it is up to the producer to act on the
      // cancellation. Without a cancel dialog nothing is pressed.
      if (CancelFromDialog && i == 1 && CancelDialog()) CancelDialog()->DoNotify();
    }
    SetPrinting(false);
    for (TppDevice* device : {FileDevice(), PrinterDevice()}) {
      // A route makes one kind of device and leaves the other pointer null. The cast passes null
      // through, and the next line skips it along with devices that got no pages.
      auto* recording = dynamic_cast<TRecordingDevice*>(device);
      if (!recording || recording->PageCount() == 0) continue;
      Job.Device = recording->ClassName();
      Job.Pages = recording->PageNumbers();
      // Other devices leave the file name as it was.
      if (auto* file = dynamic_cast<TppFileDevice*>(device)) Job.FileName = file->FileName;
      Job.HadCancelDialog = device->GetCancelDialog() != nullptr;
    }
  }
  void LogBeforePrint(TObject*) { Log.push_back("BeforePrint"); }
  void LogAfterPrint(TObject*) { Log.push_back("AfterPrint"); }
  void LogCancel(TObject*) { Log.push_back("Cancel"); }
  // The event handler; the overload below only asks whether an event has come in.
  void Heard(TObject*, TppCommunicator*, TppEventID id, TraParamList*) { Events.push_back(ppEventNo(id)); }
  bool Heard(TppEventID id) const { return std::find(Events.begin(), Events.end(), ppEventNo(id)) != Events.end(); }

protected:
  // Overrides the check of the real printer, so the outcome does not depend on the machine.
  bool CanPrintTo(TppPrinter&) override { return PrinterWorks; }
};

// A form that publishes a save-text handler.
class TSaveTextForm : public TComponent {
  DECLARE_CLASSINFO()
public:
  using TComponent::TComponent;
  // The added mark shows that this method ran. It is found by the handler name published in the
  // class info, not by a direct call.
  void SaveText(TObject*, TObject*, std::string& text) { text += "!"; }
};

// A print dialog whose user presses Cancel.
class TCancelledPrintDialog : public TppCustomPrintDialog {
  DECLARE_CLASSINFO()
public:
  using TppCustomPrintDialog::TppCustomPrintDialog;

protected:
  // The dialog closes by itself with this result, so no user is needed.
  TModalResult DefaultModalResult() const override { return mrCancel; }
};

}  // namespace

// The quoted names are the ones that lookups see. The producer recognises a device kind by such a
// class name and templates find properties by theirs, so changing a string here changes behaviour
// even though the code still compiles.
IMPLEMENT_CLASSINFO(TppFileDevice, (TClassInfo::Define<TppFileDevice, TRecordingDevice>("TppFileDevice")
                                        .Property("FileName", &TppFileDevice::FileName)))
IMPLEMENT_CLASSINFO(TppTextFileDevice, (TClassInfo::Define<TppTextFileDevice, TppFileDevice>("TppTextFileDevice")
                                            .Property("TextFileType", &TppTextFileDevice::TextFileType)
                                            .Event("OnSaveText", &TppTextFileDevice::OnSaveText)))
IMPLEMENT_CLASSINFO(TppArchiveDevice, (TClassInfo::Define<TppArchiveDevice, TppFileDevice>("TppArchiveDevice")))
IMPLEMENT_CLASSINFO(TppScreenDevice, (TClassInfo::Define<TppScreenDevice, TRecordingDevice>("TppScreenDevice")))
IMPLEMENT_CLASSINFO(TFakeTextFile, (TClassInfo::Define<TFakeTextFile, TppTextFileDevice>("TFakeTextFile")))
IMPLEMENT_CLASSINFO(TFakeArchive, (TClassInfo::Define<TFakeArchive, TppArchiveDevice>("TFakeArchive")))
IMPLEMENT_CLASSINFO(TFakeScreen, (TClassInfo::Define<TFakeScreen, TppScreenDevice>("TFakeScreen")))
IMPLEMENT_CLASSINFO(TFakePrinterDevice, (TClassInfo::Define<TFakePrinterDevice, TRecordingDevice>("TFakePrinterDevice")
                                             .Property("Printer", &TFakePrinterDevice::GetPrinter, nullptr)))
IMPLEMENT_CLASSINFO(TTestReport, (TClassInfo::Define<TTestReport, TppProducer>("TTestReport")
                                      .Property("DeviceType", &TTestReport::DeviceTypeValue,
                                                &TTestReport::SetDeviceTypeValue)))
IMPLEMENT_CLASSINFO(TSaveTextForm, (TClassInfo::Define<TSaveTextForm, TComponent>("TSaveTextForm")
                                        .Handler("SaveText", &TSaveTextForm::SaveText)))
IMPLEMENT_CLASSINFO(TCancelledPrintDialog,
                    (TClassInfo::Define<TCancelledPrintDialog, TppCustomPrintDialog>("TCancelledPrintDialog")))

namespace {

class ppProducer : public ::testing::Test {
protected:
  void SetUp() override {
    ppRegisterDeviceClass<TFakePrinterDevice>();
    ppRegisterDeviceClass<TFakeScreen>();
    ppRegisterDeviceClass<TFakeTextFile>();
    ppRegisterDeviceClass<TFakeArchive>();
    // Template text names its class, and the reader can create a report only from a registered
    // one.
    RegisterClass(TTestReport::ClassInfo());
    // Answers every message box with OK and keeps its text, so a test does not wait for a user.
    // The hook holds a pointer to this fixture, which is why TearDown removes it.
    Application::SetMessageBoxHook([this](const std::string& text, const std::string&, int) {
      Boxes.push_back(text);
      return IDOK;
    });
  }
  // Undoes SetUp, with the device classes in reverse order.
  void TearDown() override {
    Application::SetMessageBoxHook(nullptr);
    UnRegisterClass(TTestReport::ClassInfo());
    ppUnregisterDeviceClass<TFakeArchive>();
    ppUnregisterDeviceClass<TFakeTextFile>();
    ppUnregisterDeviceClass<TFakeScreen>();
    ppUnregisterDeviceClass<TFakePrinterDevice>();
  }

  // Reads a report from the text form of a template.
  static std::unique_ptr<TTestReport> Load(TComponent& root, const std::string& text) {
    TStringStream input(text), binary;
    ObjectTextToBinary(input, binary);
    // A single zero byte closes the list of components that ReadComponents works through. The
    // length is given because a plain literal would end at the zero and add nothing.
    binary.WriteString(std::string(1, '\0'));
    binary.SetPosition(0);
    TReader reader(binary);
    TTestReport* result = nullptr;
    // Called for each component read; the result is null if the last one is not a TTestReport,
    // which callers check.
    reader.ReadComponents(&root, nullptr, [&](TComponent* c) { result = dynamic_cast<TTestReport*>(c); });
    // The root owns what is read into it. Taking the report out leaves the returned pointer as its
    // only owner, so it is not deleted twice.
    root.RemoveComponent(result);
    return std::unique_ptr<TTestReport>(result);
  }

  // Texts of the message boxes shown, in order.
  std::vector<std::string> Boxes;
};

TEST_F(ppProducer, ItsPublisherComesFromTheRegisteredFactoryBoundToItsPageRequests) {
  std::vector<TComponent*> owners;
  TppPublisherFactory registered;
  // The lambda refers to the variable, not its value. By the time a report is built the variable
  // holds the previous factory, so the call is noted and passed on to it instead of to itself.
  registered = ppSetPublisherFactory([&](TComponent* aOwner, TppPublisherPageRequestEvent aOnPageRequest) {
    owners.push_back(aOwner);
    return registered(aOwner, std::move(aOnPageRequest));
  });
  TTestReport report;
  ppSetPublisherFactory(nullptr);
  // Without a factory there is no publisher, and building a report fails.
  EXPECT_THROW(TTestReport(), std::logic_error);
  // Put back before the checks, so that later tests have a publisher whatever happens here.
  ppSetPublisherFactory(registered);
  // Only the first report is listed: the failed one never reached the factory.
  EXPECT_EQ(owners, std::vector<TComponent*>{&report});
  ASSERT_NE(report.Publisher(), nullptr);
  EXPECT_EQ(report.Publisher()->Owner(), &report);
  EXPECT_TRUE(report.Publisher()->OnPageRequest.Assigned());
}

TEST_F(ppProducer, PrintRouteDecisionTable) {
  struct TCase {
    const char* Name;
    std::string DeviceType;
    bool PrintDialog;
    bool CancelDialog;
    // False in the file rows as well, which shows that printing to a file does not need a working
    // printer.
    bool PrinterWorks;
    TppPrintStatus Status;
    std::string Device;  // the device that got pages 1-3, "" for none
    std::string FileName;
    int Boxes;
  };
  const TCase cases[] = {
      {"printer with both dialogs", "Printer", true, true, true, TppPrintStatus::psPrinting, "TFakePrinterDevice", "", 0},
      {"printer without dialogs", "Printer", false, false, true, TppPrintStatus::psPrinting, "TFakePrinterDevice", "", 0},
      {"no usable printer", "Printer", true, true, false, TppPrintStatus::psNoPrinter, "", "", 1},
      {"text file, no dialog", "TextFile", false, true, false, TppPrintStatus::psPrinting, "TFakeTextFile",
       "bill.txt", 0},
      {"text file through the print dialog", "TextFile", true, true, false, TppPrintStatus::psPrinting,
       "TFakeTextFile", "bill.txt", 0},
      {"device names ignore case", "textfile", false, false, false, TppPrintStatus::psPrinting, "TFakeTextFile",
       "bill.txt", 0},
      {"archive", "ArchiveFile", true, false, false, TppPrintStatus::psPrinting, "TFakeArchive", "bill.raf", 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The list belongs to the fixture and would otherwise carry over from the case before.
    Boxes.clear();
    TTestReport report;
    report.SetDeviceType(c.DeviceType);
    // The name is kept as it was written, "textfile" included; only the lookup ignores case.
    ASSERT_EQ(report.GetDeviceType(), c.DeviceType);
    report.SetShowPrintDialog(c.PrintDialog);
    report.SetShowCancelDialog(c.CancelDialog);
    // Both names are set in every case, so the recorded one tells which of them the route picked.
    report.SetTextFileName("bill.txt");
    report.SetArchiveFileName("bill.raf");
    report.PrinterWorks = c.PrinterWorks;
    report.Print();

    EXPECT_EQ(report.PrintStatus(), c.Status);
    EXPECT_EQ(report.Job.Device, c.Device);
    const std::vector<int> pages = c.Device.empty() ? std::vector<int>{} : std::vector<int>{1, 2, 3};
    EXPECT_EQ(report.Job.Pages, pages);
    EXPECT_EQ(report.Job.FileName, c.FileName);
    EXPECT_EQ(report.Job.HadCancelDialog, !c.Device.empty() && c.CancelDialog);
    // Only the row without a usable printer tells the user something.
    EXPECT_EQ(static_cast<int>(Boxes.size()), c.Boxes);
    // The print dialog comes before the printer is found unusable, so its event is heard in that
    // row too.
    EXPECT_EQ(report.Heard(TppEventID::evOnPrintDialogCreate), c.PrintDialog);
    // The cancel dialog is made only on a route that gets as far as a device.
    EXPECT_EQ(report.Heard(TppEventID::evOnCancelDialogCreate), !c.Device.empty() && c.CancelDialog);
    EXPECT_EQ(report.Heard(TppEventID::evOnCancelDialogClose), !c.Device.empty() && c.CancelDialog);
    const std::vector<std::string> printed = {"BeforePrint", "AfterPrint"};
    // BeforePrint does not fire for a job that fails to find its printer, so AfterPrint does not
    // either.
    EXPECT_EQ(report.Log, c.Device.empty() ? std::vector<std::string>{} : printed);
    // Every route ends idle, with its devices and dialogs gone.
    EXPECT_FALSE(report.Producing());
    EXPECT_TRUE(report.Heard(TppEventID::evJobFinished));
    EXPECT_EQ(report.FileDevice(), nullptr);
    EXPECT_EQ(report.PrinterDevice(), nullptr);
    EXPECT_EQ(report.PrintDialog(), nullptr);
    EXPECT_EQ(report.CancelDialog(), nullptr);
  }
}

TEST_F(ppProducer, ATextFileDeviceGetsTheReportsSaveTextHandling) {
  struct TSaveText : TObject {
    void Upper(TObject*, TObject*, std::string& text) { text = "[" + text + "]"; }
  } handler;
  TTestReport report;
  report.SetDeviceType("TextFile");
  report.SetShowPrintDialog(false);
  report.SetTextFileType(TppFileType::ftFixedLength);
  report.OnSaveText = TppSaveTextEvent(&handler, &TSaveText::Upper);
  struct TCheck : TObject {
    TTestReport* Report;
    // Text and type both start with values that differ from the expected ones.
    std::string Text = "abc";
    TppFileType Type = TppFileType::ftComma;
    void Created(TObject*) {
      // The device exists only during the job, so it is examined from an event inside Print.
      auto* device = dynamic_cast<TppTextFileDevice*>(Report->FileDevice());
      Type = device->TextFileType;
      // Fires the device's event as if text were being saved. The call must pass through the
      // report to its own handler, turning "abc" into "[abc]" and raising evOnSaveText on the way.
      device->OnSaveText(device, nullptr, Text);
    }
  } check;
  check.Report = &report;
  // The cancel dialog is shown by default, and the file device has been made by the time it
  // appears.
  report.OnCancelDialogCreate = TNotifyEvent(&check, &TCheck::Created);
  report.Print();
  EXPECT_EQ(check.Type, TppFileType::ftFixedLength);
  EXPECT_EQ(check.Text, "[abc]");
  EXPECT_TRUE(report.Heard(TppEventID::evOnSaveText));
}

TEST_F(ppProducer, ANameNoDeviceAnswersPrintsNothingAndLeavesTheReportIdle) {
  TTestReport report;
  // Refused outside template reading, by name; the report keeps its device.
  try {
    report.SetDeviceType("Nowhere");
    ADD_FAILURE() << "no error for an unregistered device";
  } catch (const EPrintError& e) {
    EXPECT_EQ(e.Message(), "No device is registered under the name \"Nowhere\".");
  }
  // "Screen" is the device of a new report, and the refused name did not replace it.
  EXPECT_EQ(report.GetDeviceType(), "Screen");
  EXPECT_EQ(report.PrintStatus(), TppPrintStatus::psNoDevice);

  TComponent root(nullptr);
  // A template may name it.
  auto loaded = Load(root, "object Report1: TTestReport\r\n  DeviceType = 'Nowhere'\r\n  Version = '10.09'\r\nend\r\n");
  ASSERT_NE(loaded, nullptr);
  // While a template is read the name is kept unchecked, so the failure moves to Print.
  EXPECT_EQ(loaded->GetDeviceType(), "Nowhere");
  loaded->Print();
  EXPECT_EQ(loaded->PrintStatus(), TppPrintStatus::psNoDevice);
  EXPECT_FALSE(loaded->Producing());
  // The job ends before BeforePrint and without a message box; only the status tells.
  EXPECT_TRUE(loaded->Log.empty());
  EXPECT_TRUE(Boxes.empty());
}

TEST_F(ppProducer, APrintDialogClosedByCancelEndsTheJobAndRestoresTheSetup) {
  // The form registry is global. The cancelling dialog replaces the headless one for this job
  // only, and is exchanged back right after Print, before any check.
  ppRegisterForm(TppCustomPrintDialog::ClassInfo(), TCancelledPrintDialog::ClassInfo());
  TTestReport report;
  report.SetDeviceType("Printer");
  report.GetPrinterSetup()->SetCopies(2);
  report.Print();
  ppRegisterForm(TppCustomPrintDialog::ClassInfo(), TppHeadlessPrintDialog::ClassInfo());

  EXPECT_EQ(report.PrintStatus(), TppPrintStatus::psDialogCancelled);
  EXPECT_TRUE(report.Heard(TppEventID::evOnPrintDialogClose));
  EXPECT_FALSE(report.Heard(TppEventID::evOnCancelDialogCreate));
  EXPECT_TRUE(report.Job.Device.empty());
  EXPECT_TRUE(report.Log.empty());
  // Cancelling leaves the report's own setup with the 2 copies it had before.
  EXPECT_EQ(report.GetPrinterSetup()->GetCopies(), 2);
  EXPECT_FALSE(report.Producing());
}

TEST_F(ppProducer, ScreenInAnyCasePreviewsWithoutBlocking) {
  for (const char* name : {"Screen", "screen", "SCREEN"}) {
    SCOPED_TRACE(name);
    TComponent root(nullptr);
    // The template carries a current version, so no conversion message gets in the way.
    auto report = Load(root, std::string("object Report1: TTestReport\r\n  DeviceType = '") + name +
                                   "'\r\n  Version = '10.09'\r\nend\r\n");
    ASSERT_NE(report, nullptr);
    bool previewed = false;
    struct TWatch : TObject {
      bool* Flag;
      void Created(TObject*) { *Flag = true; }
    } watch;
    watch.Flag = &previewed;
    report->OnPreviewFormCreate = TNotifyEvent(&watch, &TWatch::Created);
    report->Print();
    // The flag is needed because the form no longer exists when Print returns.
    EXPECT_TRUE(previewed);
    EXPECT_EQ(report->PreviewForm(), nullptr);  // the modal preview closed and went
    EXPECT_EQ(report->PrinterDevice(), nullptr);
    EXPECT_TRUE(report->Heard(TppEventID::evOnPreviewFormClose));
    EXPECT_EQ(report->Log, (std::vector<std::string>{"BeforePrint", "AfterPrint"}));
    EXPECT_FALSE(report->Producing());
  }
}

TEST_F(ppProducer, BackgroundPrintingRefusesTheScreen) {
  TTestReport report;
  // Written in lower case to show that the refusal, too, ignores case.
  EXPECT_THROW(report.InternalPrintInBackground(nullptr, "screen", "", ""), EBackgroundPrintError);
  std::string device;
  ppSetBackgroundPrintHandler([&](TppProducer*, const TppPageRequest*, const std::string&, const std::string&,
                                  const std::string& deviceType) { device = deviceType; });
  report.InternalPrintInBackground(nullptr, "Printer", "", "");
  // The handler refers to a local string, so it must not stay registered after this test.
  ppSetBackgroundPrintHandler(nullptr);
  EXPECT_EQ(device, "Printer");
}

// A template of before 4.0 (or without a version) says once that it is
// converted, and the job runs straight on.
TEST_F(ppProducer, AnOldTemplateTellsOnceThatItIsConverted) {
  TComponent root(nullptr);
  // There is no Version line, which counts as older than 4.0.
  auto report = Load(root, "object Report1: TTestReport\r\n  DeviceType = 'Printer'\r\nend\r\n");
  ASSERT_NE(report, nullptr);
  ASSERT_TRUE(report->ConvertedFromPre40());
  report->SetShowPrintDialog(false);
  report->Print();
  EXPECT_EQ(Boxes, (std::vector<std::string>{"This report will be converted to 4.0 format before printing."}));
  EXPECT_EQ(report->Job.Pages, (std::vector<int>{1, 2, 3}));
  report->Print();
  // Still the one message from the first Print: the conversion is not announced again.
  EXPECT_EQ(Boxes.size(), 1u);
}

TEST_F(ppProducer, TemplateVersionsConvertOnLoading) {
  struct TCase {
    const char* Version;
    // The version times 1000, so 7.01 is 7010 and 6.03 is 6030. The two betas with a build digit
    // count as 3999 and 3998, just below 4.0, whatever version stands in front.
    int32_t VersionNo;  // before conversion
    bool Pre40;
    // Text search is on for 7.01 and later, and off for 6.03 and the two early betas.
    bool SearchEnabled;
  };
  const TCase cases[] = {
      {"10.09", 10090, false, true},
      {"7.01", 7010, false, true},
      {"6.03", 6030, false, false},
      {"10.09 Beta Build 7", 3999, true, false},
      {"10.09 Beta Build 3", 3998, true, false},
      {"10.09 Beta Build", 10090, false, true},  // no build digit within the text
      {"10.09 Beta Build ", 10090, false, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Version);
    TComponent root(nullptr);
    auto report = Load(root, std::string("object Report1: TTestReport\r\n  Version = '") + c.Version + "'\r\nend\r\n");
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->ConvertedFromPre40(), c.Pre40);
    // Every number below the current 10090 means that a conversion took place, not only those
    // before 4.0.
    EXPECT_EQ(report->Converted(), c.VersionNo < 10090);
    EXPECT_EQ(report->GetTextSearchSettings()->GetEnabled(), c.SearchEnabled);
    // Once loaded, a report carries the current version whatever its template said.
    EXPECT_EQ(report->Version(), "10.09");
    EXPECT_EQ(report->VersionNo(), 10090);
  }
}

TEST_F(ppProducer, TemplatesStoreTheCurrentVersionAndReadTheLegacyDevice) {
  TComponent root(nullptr);
  auto report = Load(root, "object Report1: TTestReport\r\n  Device = dvFile\r\n  Version = '4.21'\r\nend\r\n");
  ASSERT_NE(report, nullptr);
  // The old Device value dvFile is translated to the device name used now.
  EXPECT_EQ(report->GetDeviceType(), "TextFile");

  TStringStream stream;
  {
    TWriter writer(stream);
    writer.WriteRootComponent(report.get());
    writer.FlushBuffer();
  }
  // A new stream over the same bytes is read from its start, whereas the one written to stands at
  // its end.
  TStringStream binary(stream.DataString()), text;
  ObjectBinaryToText(binary, text);
  EXPECT_NE(text.DataString().find("Version = '10.09'"), std::string::npos) << text.DataString();
  // The space matters: "Device =" does not match the "DeviceType =" that is still written.
  EXPECT_EQ(text.DataString().find("Device ="), std::string::npos);
}

TEST_F(ppProducer, TheCancelDialogsButtonCancelsTheJob) {
  for (bool modal : {true, false}) {
    SCOPED_TRACE(modal);
    TTestReport report;
    report.SetDeviceType("TextFile");
    report.SetShowPrintDialog(false);
    report.SetModalCancelDialog(modal);
    // Makes PageRequest press the dialog's button after page 1.
    report.CancelFromDialog = true;
    report.Print();
    EXPECT_TRUE(report.Heard(TppEventID::evOnCancel));
    EXPECT_TRUE(report.Heard(TppEventID::evOnCancelDialogClose));
    // A cancelled job still closes with AfterPrint, so work begun in BeforePrint can be undone
    // there. Modal and modeless dialogs behave alike.
    EXPECT_EQ(report.Log, (std::vector<std::string>{"BeforePrint", "Cancel", "AfterPrint"}));
    EXPECT_EQ(report.CancelDialog(), nullptr);
    EXPECT_FALSE(report.Producing());
  }
}

TEST_F(ppProducer, AnOldTemplatesSaveTextHandlerIsFoundByName) {
  TSaveTextForm form(nullptr);
  // Owned and freed by the form. Ownership also matters to the test, since the handler name is
  // looked up on the form.
  TTestReport* report = new TTestReport(&form);
  report->SetOnSaveTextName("SaveText");
  std::string text = "a";
  report->SaveTextHandler(nullptr, nullptr, text);
  EXPECT_EQ(text, "a!");
  report->SetOnSaveTextName("NoSuchMethod");
  // A name that is not found leaves the event unassigned instead of keeping the handler found
  // before.
  EXPECT_FALSE(report->OnSaveText.Assigned());
}

TEST_F(ppProducer, SettingsAreRefusedWhilePrinting) {
  TTestReport report;
  // From here the setters do nothing and raise no error, so the getters below show the values of a
  // new report.
  report.SetPrinting(true);
  report.SetTextFileName("x.txt");
  report.SetShowPrintDialog(false);
  report.SetArchiveFileName("x.raf");
  EXPECT_EQ(report.GetTextFileName(), "");
  EXPECT_TRUE(report.GetShowPrintDialog());
  EXPECT_EQ(report.GetArchiveFileName(), "");
  report.SetPrinting(false);
  // The same call works once printing has ended, so the state alone was the reason.
  report.SetTextFileName("x.txt");
  EXPECT_EQ(report.GetTextFileName(), "x.txt");
}

TEST_F(ppProducer, TransferCopiesThePrintSettingsButNotThePreview) {
  TTestReport source, target;
  source.SetDeviceType("TextFile");
  source.SetTextFileName("out.txt");
  // Differs from the default, so the target's unchanged value proves that the preview setting was
  // not copied.
  source.SetModalPreview(false);
  source.GetTextSearchSettings()->CaseSensitive = true;
  source.GetPDFSettings()->Title = "T";
  target.Transfer(&source);
  EXPECT_EQ(target.GetDeviceType(), "TextFile");
  EXPECT_EQ(target.GetTextFileName(), "out.txt");
  EXPECT_TRUE(target.GetTextSearchSettings()->CaseSensitive);
  EXPECT_TRUE(target.GetModalPreview());
  EXPECT_EQ(target.GetPDFSettings()->Title, "");
  // Each report ties AfterPrint to its own log when built; after the transfer the target carries
  // the source's handler.
  EXPECT_EQ(target.AfterPrint, source.AfterPrint);
}

}  // namespace
