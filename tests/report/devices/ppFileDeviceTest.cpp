#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/core/Application.h"
#include "report/devices/ppArchiveDevice.h"
#include "report/devices/ppReportTextFileDevice.h"
#include "report/devices/ppTextFileDevice.h"
#include "report/model/ppForms.h"
#include "tests/report/devices/FileDeviceFixture.h"

namespace {

using ppFileDevice = TTempFolderTest;

TEST_F(ppFileDevice, WithoutCreateFileAndStreamTheJobRunsAndWritesNothing) {
  TppPublisher publisher;
  TPageFeeder feeder(publisher);
  AddText(feeder.AddPage(), "text", 0, 0, 10000);
  TppReportTextFileDevice device;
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
  TMemoryStream stream;
  {
    TppReportTextFileDevice device;
    device.SetFileName(PathOf("out.txt"));
    device.SetStream(&stream);
    device.SetPublisher(&publisher);
    device.RequestPages();
  }
  EXPECT_EQ(StreamBytes(stream).substr(0, 6), "text\r\n");
  EXPECT_FALSE(std::filesystem::exists(PathOf("out.txt")));
}

TEST_F(ppFileDevice, FileNameStaysWhileBusyAndABusyDeviceIsEndedWhenFreed) {
  {
    TppReportTextFileDevice device;
    device.SetFileName(PathOf("a.txt"));
    device.StartJob();
    device.SetFileName(PathOf("b.txt"));
    EXPECT_EQ(device.GetFileName(), PathOf("a.txt"));
    device.WriteText("kept");
  }
  EXPECT_EQ(ReadFileBytes(PathOf("a.txt")), "kept");
}

struct TStatusCase {
  TppPageSettingType Setting;
  TppPassSettingType Pass;
  const char* Expected;
};

class ppFileDeviceStatus : public ppFileDevice, public ::testing::WithParamInterface<TStatusCase> {};

TEST_P(ppFileDeviceStatus, NamesPageDocumentAndFile) {
  int processed = 0;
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
  EXPECT_EQ(processed, 2);
  Application::SetProcessMessagesHook(nullptr);
}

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
  device.ReceivePage(&calculation);

  EXPECT_EQ(dialog.Status(), "Accessing data...");
}

TEST(ppFileDeviceRegistry, RegistersTheThreeDevicesInOrder) {
  ppRegisterFileDevices();
  TStringList names;
  ppGetDeviceNames(names);
  EXPECT_EQ(names.CommaText(), "TextFile,ReportTextFile,ArchiveFile");
  EXPECT_EQ(ppDeviceClassForName("reporttextfile"), &TppReportTextFileDevice::ClassInfo());
  ppUnregisterFileDevices();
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
