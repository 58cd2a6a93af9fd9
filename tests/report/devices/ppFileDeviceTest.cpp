/*
 * Checks the text file devices, and the registry through which a report finds a device by name.
 * The first tests print a whole report: Print leads to PageRequest, which sends prepared pages
 * through the report's publisher to the device named by SetDeviceType. The later ones drive a
 * device directly, to see when the output file appears, what remains after a failed or unfinished
 * job, and what the cancel dialog shows. Device registration is global, so the tests that register
 * the classes also unregister them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/core/Application.h"
#include "report/devices/ppArchiveDevice.h"
#include "report/devices/ppReportTextFileDevice.h"
#include "report/devices/ppTextFileDevice.h"
#include "report/model/ppExceptions.h"
#include "report/model/ppForms.h"
#include "report/model/ppProducer.h"
#include "tests/report/devices/FileDeviceFixture.h"
#include "tests/support/TestData.h"

namespace {

// A report in miniature: its pages come from a feeder built by hand.
class TFedReport : public TppProducer {
public:
  TFedReport() : TppProducer(nullptr) {
    SetShowPrintDialog(false);
  }
  // The base class handles the request first. The pages then go out one after another between the
  // two SetPrinting calls, through the report's own publisher and not the one named Unused.
  void PageRequest(TObject* aSender, TppPageRequest* aRequest) override {
    TppProducer::PageRequest(aSender, aRequest);
    SetPrinting(true);
    for (auto& page : Feeder.Pages) Publisher()->ReceivePage(page.get());
    SetPrinting(false);
  }
  // The added mark shows in the output that the handler ran for a value and that its change was
  // written.
  void SaveText(TObject*, TObject*, std::string& aText) { aText += "!"; }

  // Needed only because a TPageFeeder takes a publisher when it is built. It must stay above
  // Feeder, since members are constructed in the order of their declaration.
  TppPublisher Unused;
  TPageFeeder Feeder{Unused};
};

class ppFileDeviceReport : public TTempFolderTest {
protected:
  void SetUp() override {
    TTempFolderTest::SetUp();
    // SetDeviceType selects a device by its registered name, so the classes must be registered
    // before a test prints.
    ppRegisterFileDevices();
  }
  void TearDown() override {
    ppUnregisterFileDevices();
    TTempFolderTest::TearDown();
  }
};

TEST_F(ppFileDeviceReport, AReportPrintedToReportTextFileGivesTheGridLines) {
  TFedReport report;
  TppPage& first = report.Feeder.AddPage();
  AddText(first, "Page 1", 0, 0, 21170);
  AddText(first, "top half", 8468, 7938, 21170);
  // This page holds a shape and no text, so the expected file also fixes what a page without text
  // contributes.
  report.Feeder.AddPage().AddDrawCommand(new TppDrawShape());
  TppPage& last = report.Feeder.AddPage();
  AddText(last, "Page 3", 0, 0, 21170);
  AddText(last, "end", 21170, 27783, 19053, 1);
  report.SetDeviceType("ReportTextFile");
  report.SetTextFileName(PathOf("bill.txt"));

  report.Print();

  EXPECT_EQ(ReadFileBytes(PathOf("bill.txt")), ReadFileBytes(TestDataPath("textfile/pages.txt")));
}

TEST_F(ppFileDeviceReport, AReportPrintedToTextFileUsesItsFileTypeAndSaveText) {
  TFedReport report;
  for (int component = 1; component <= 2; ++component) {
    TppDrawText* text = AddText(report.Feeder.AddPage(), "v", 0, 0, 1000);
    text->SetBandSave(true);
    text->SetComponentSave(true);
    // The save numbers are 1 and 2 on the first page, 2 and 3 on the second. Both pages still give
    // one line of two values: the numbers set no column, and a line starting at 2 gets no leading
    // tab.
    text->SetComponentSaveNo(component);
    text = AddText(*report.Feeder.Pages.back(), "w", 0, 0, 1000);
    text->SetBandSave(true);
    text->SetComponentSave(true);
    text->SetComponentSaveNo(component + 1);
  }
  // The handler is a method of this report, so the report must outlive the printing that calls it.
  report.OnSaveText = TppSaveTextEvent(&report, &TFedReport::SaveText);
  report.SetDeviceType("TextFile");
  report.SetTextFileType(TppFileType::ftTab);
  report.SetTextFileName(PathOf("data.txt"));

  report.Print();

  EXPECT_EQ(ReadFileBytes(PathOf("data.txt")), "v!\tw!\r\nv!\tw!");
}

using ppFileDevice = TTempFolderTest;

TEST_F(ppFileDevice, WithoutCreateFileAndStreamTheJobRunsAndWritesNothing) {
  TppPublisher publisher;
  TPageFeeder feeder(publisher);
  AddText(feeder.AddPage(), "text", 0, 0, 10000);
  TppReportTextFileDevice device;
  // With file creation off and no stream set, the device has nowhere to write. The job must still
  // run to its end and leave the device idle, even though a file name is given.
  device.SetCreateFile(false);
  device.SetFileName(PathOf("out.txt"));
  device.SetPublisher(&publisher);

  device.RequestPages();

  EXPECT_FALSE(device.GetBusy());
  EXPECT_FALSE(std::filesystem::exists(PathOf("out.txt")));
}

TEST_F(ppFileDevice, WritesIntoAStreamGivenByTheCallerAndLeavesIt) {
  TppPublisher publisher;
  TPageFeeder feeder(publisher);
  AddText(feeder.AddPage(), "text", 0, 0, 10000);
  // Declared outside the device's block and read after it, so the test would notice a device that
  // freed or emptied the caller's stream. The stream also takes the place of the named file, which
  // must not appear.
  TMemoryStream stream;
  {
    TppReportTextFileDevice device;
    device.SetFileName(PathOf("out.txt"));
    device.SetStream(&stream);
    device.SetPublisher(&publisher);
    device.RequestPages();
  }
  // Only the first line is compared; what follows it on the page is left open.
  EXPECT_EQ(StreamBytes(stream).substr(0, 6), "text\r\n");
  EXPECT_FALSE(std::filesystem::exists(PathOf("out.txt")));
}

TEST_F(ppFileDevice, FileNameStaysWhileBusyAndTheFileAppearsOnlyWhenTheJobEnds) {
  TppReportTextFileDevice device;
  device.SetFileName(PathOf("a.txt"));
  device.StartJob();
  // A name set during a job is ignored, so the output still goes to a.txt.
  device.SetFileName(PathOf("b.txt"));
  EXPECT_EQ(device.GetFileName(), PathOf("a.txt"));
  device.WriteText("kept");
  EXPECT_FALSE(std::filesystem::exists(PathOf("a.txt")));
  device.EndJob();
  EXPECT_EQ(ReadFileBytes(PathOf("a.txt")), "kept");
  // One entry in the folder means that neither b.txt nor a temporary file was left beside a.txt.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Folder), std::filesystem::directory_iterator()), 1);
}

TEST_F(ppFileDevice, AFileThatCannotBeCreatedFailsTheStartAndLeavesTheDeviceIdle) {
  TppReportTextFileDevice device;
  device.SetFileName(PathOf("missing/bill.txt"));
  EXPECT_THROW(device.StartJob(), EPrintError);
  // The idle state matters for the next step: a busy device would ignore the new file name. The
  // same object then has to complete an ordinary job.
  EXPECT_FALSE(device.GetBusy());
  device.SetFileName(PathOf("bill.txt"));
  device.StartJob();
  device.WriteText("next job");
  device.EndJob();
  EXPECT_EQ(ReadFileBytes(PathOf("bill.txt")), "next job");
}

// A job that does not end well (cancelled, or its device freed while busy as a
// failure unwinds) leaves an earlier file of the name as it was, and no other file.
TEST_F(ppFileDevice, AnUnfinishedJobLeavesTheEarlierFileAsItWas) {
  for (bool cancel : {true, false}) {
    // The stream is a temporary that closes at the end of the statement, so the old content is on
    // disk before the job starts. It is written anew for each of the two rounds.
    std::ofstream(PathOf("bill.txt"), std::ios::binary | std::ios::trunc) << "earlier fax";
    {
      TppReportTextFileDevice device;
      device.SetFileName(PathOf("bill.txt"));
      device.StartJob();
      device.WriteText("half a page");
      // In the second round nothing ends the job, and the device is destroyed while busy when the
      // block closes.
      if (cancel) device.CancelJob();
    }
    EXPECT_EQ(ReadFileBytes(PathOf("bill.txt")), "earlier fax");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Folder), std::filesystem::directory_iterator()), 1);
  }
}

struct TStatusCase {
  TppPageSettingType Setting;
  TppPassSettingType Pass;
  const char* Expected;
};

class ppFileDeviceStatus : public ppFileDevice, public ::testing::WithParamInterface<TStatusCase> {};

TEST_P(ppFileDeviceStatus, NamesPageDocumentAndFile) {
  int processed = 0;
  // The hook counts how often the device lets messages be processed. It refers to the local
  // counter, so it must be removed before the test returns.
  Application::SetProcessMessagesHook([&] { ++processed; });
  TppCustomCancelDialog dialog;
  TppReportTextFileDevice device;
  device.SetCreateFile(false);
  device.SetFileName("bill.txt");
  device.SetCancelDialog(&dialog);
  device.SetPageSetting(GetParam().Setting);
  TppPage page;
  page.SetAbsolutePageNo(3);
  page.SetAbsolutePageCount(12);
  page.SetDocumentName("Order");
  page.SetPassSetting(GetParam().Pass);

  device.StartJob();
  EXPECT_EQ(dialog.Status(), "Accessing data...");
  device.ShowPageStatus(&page);
  EXPECT_EQ(dialog.Status(), GetParam().Expected);
  device.ShowPageStatus(&page);  // the same text: nothing to show
  // One call comes from the status set by StartJob and one from the first page status. The
  // repeated text adds none.
  EXPECT_EQ(processed, 2);
  Application::SetProcessMessagesHook(nullptr);
}

// The total "of 12" appears only when all pages are printed and the report makes two passes. One
// pass drops it, and so does a page list even with two passes.
INSTANTIATE_TEST_SUITE_P(
    Requests, ppFileDeviceStatus,
    ::testing::Values(
        TStatusCase{TppPageSettingType::psAll, TppPassSettingType::psOnePass,
                    "Printing page 3 for report Order on the bill.txt"},
        TStatusCase{TppPageSettingType::psAll, TppPassSettingType::psTwoPass,
                    "Printing page 3 of 12 for report Order on the bill.txt"},
        TStatusCase{TppPageSettingType::psPageList, TppPassSettingType::psTwoPass,
                    "Printing page 3 for report Order on the bill.txt"}));

TEST_F(ppFileDevice, CalculationPagesLeaveTheStatusAsItIs) {
  TppPublisher publisher;
  TPageFeeder feeder(publisher);
  TppPage& calculation = feeder.AddPage();
  calculation.SetCalculation(true);
  TppCustomCancelDialog dialog;
  TppReportTextFileDevice device;
  device.SetCreateFile(false);
  device.SetCancelDialog(&dialog);
  device.SetPublisher(&publisher);

  device.StartJob();
  // The page arrives during a running job, but the text from StartJob must remain because the page
  // is marked as a calculation page.
  device.ReceivePage(&calculation);

  EXPECT_EQ(dialog.Status(), "Accessing data...");
}

TEST(ppFileDeviceRegistry, RegistersTheThreeDevicesInOrder) {
  ppRegisterFileDevices();
  TStringList names;
  ppGetDeviceNames(names);
  EXPECT_EQ(names.CommaText(), "TextFile,ReportTextFile,ArchiveFile");
  // The lookup ignores case, and comparing addresses shows that it returns the class's own
  // information object.
  EXPECT_EQ(ppDeviceClassForName("reporttextfile"), &TppReportTextFileDevice::ClassInfo());
  ppUnregisterFileDevices();
  // The list still holds three names from the first call, so a count of 0 also requires
  // ppGetDeviceNames to clear it.
  ppGetDeviceNames(names);
  EXPECT_EQ(names.Count(), 0);
}

TEST(ppFileDeviceRegistry, DescribesEachDevice) {
  EXPECT_EQ(TppTextFileDevice::DeviceDescription(0), "Text File");
  EXPECT_EQ(TppTextFileDevice::DefaultExt(), "txt");
  EXPECT_EQ(TppTextFileDevice::DefaultExtFilter(), "Text files|*.TXT|All files|*.*");
  EXPECT_EQ(TppReportTextFileDevice::DeviceDescription(0), "Report Emulation Text File");
  EXPECT_EQ(TppReportTextFileDevice::DefaultExt(), "txt");
  EXPECT_EQ(TppReportTextFileDevice::DefaultExtFilter(), "Text files|*.TXT|All files|*.*");
  EXPECT_EQ(TppArchiveDevice::DeviceDescription(0), "Archive File");
  EXPECT_EQ(TppArchiveDevice::DefaultExt(), "raf");
  EXPECT_EQ(TppArchiveDevice::DefaultExtFilter(), "Archive files|*.RAF|All files|*.*");
}

}  // namespace
