// The application's bitmap mode: a report prints to "GraphicFile" with a text file name ending in ".bmp".
#include <gtest/gtest.h>

#include "export/ExtraDevice.h"
#include "report/page/ppDrawCommands.h"
#include "report/model/ppProducer.h"
#include "tests/support/ExternalTools.h"
#include "tests/export/ExportFixtures.h"
#include "tests/report/devices/FileDeviceFixture.h"

namespace {

// A report in miniature that generates two pages of one text each, or, without
// data, cancels its job before the first page as a report does.
class TBillReport : public TppProducer {
public:
  bool NoData = false;
  void PageRequest(TObject* aSender, TppPageRequest* aRequest) override {
    TppProducer::PageRequest(aSender, aRequest);
    if (NoData) return Cancel();
    SetPrinting(true);
    for (int no = 1; no <= 2; ++no) {
      TppPage page;
      page.GetPageDef()->mmWidth = 100000;
      page.GetPageDef()->mmHeight = 50000;
      page.SetAbsolutePageNo(no);
      page.SetAbsolutePageCount(2);
      page.SetFinal(true);
      page.SetLastPage(no == 2);
      AddText(page, "Goods receipt", 5000, 5000, 50000);
      Publisher()->ReceivePage(&page);
    }
    SetPrinting(false);
  }
};

using GraphicFileRoute = TExportDevicesTest;

}  // namespace

class GraphicFileBill : public GraphicFileRoute {
protected:
  void Print() {
    report.SetAllowPrintToFile(true);
    report.SetShowPrintDialog(false);
    report.SetDeviceType("GraphicFile");
    report.SetTextFileName(PathOf("B0001.bmp"));
    ASSERT_EQ(report.GetDeviceType(), "GraphicFile");
    report.Print();
  }
  TBillReport report;
};

TEST_F(GraphicFileBill, TheBillModeWritesNumberedBitmapsIntoTheFolder) {
  TExtraOptions settings;  // as the main form stores them
  settings.GetGraphic()->UseTextFileName = true;
  settings.GetGraphic()->PixelsPerInch = 96;
  Print();
  EXPECT_FALSE(std::filesystem::exists(PathOf("B0001.bmp")));
  for (const char* name : {"B00010001.bmp", "B00010002.bmp"}) {
    ASSERT_TRUE(std::filesystem::exists(PathOf(name))) << name;
    if (HaveTool("identify")) {
      EXPECT_EQ(RunTool("identify -units PixelsPerInch -format '%w %h %z %[fx:round(resolution.x)]' " + Quoted(PathOf(name))),
                "378 189 8 96");
    }
  }
}

TEST_F(GraphicFileBill, AJobCancelledBeforeAnyPageLeavesNoEmptyFile) {
  TExtraOptions settings;
  settings.GetGraphic()->UseTextFileName = true;
  report.NoData = true;
  Print();
  EXPECT_TRUE(std::filesystem::is_empty(Folder));
}
