/*
 * Prints reports to a private CUPS queue and examines the PDF files that come out. The fixture
 * starts the server, makes the printer catalog read its queues and registers the printer device;
 * PrintJob then prints under a unique title and waits for the PDF of that title. One test reads
 * the page numbers back from the text to check copies, collation and page selection. The other
 * renders the first page and compares it pixel by pixel with the graphic device's bitmap. Where
 * the server or a tool is not available, the tests are skipped.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "export/ExtraDevice.h"
#include "export/ExtraOptions.h"
#include "report/devices/ppPrinterDevice.h"
#include "report/model/ppPrinterList.h"
#include "report/model/ppProducer.h"
#include "tests/report/devices/PrinterDeviceFixture.h"
#include "tests/support/PdfInfo.h"
#include "tests/support/PrivateCupsServer.h"

namespace {

// The server creates the queue under this name and the report selects its printer by it, so both
// must use the same constant.
constexpr const char* kQueue = "OrvanePDF";
// Page sizes are in thousandths of a millimetre: 210000 is 210 mm.
constexpr int32_t kA4Width = 210000, kA4Height = 297000;

// A report whose pages come from a feeder; its devices take the request given.
class TQueueReport : public TppProducer {
public:
  // Both dialogs are off so that a job runs unattended.
  TQueueReport() : TppProducer(nullptr) {
    SetShowPrintDialog(false);
    SetShowCancelDialog(false);
    SetDeviceType("Printer");
    GetPrinterSetup()->SetPrinterName(kQueue);
    // The queue's own name of A4.
    const std::optional<TPrinterDescription> queue = TPrinterCatalog::Describe(kQueue);
    // Paper code 9 stands for A4. The plain name "A4" is used if the queue is not found or offers
    // no such paper.
    const TPrinterPaper* a4 = queue ? queue->PaperOfCode(9) : nullptr;
    GetPrinterSetup()->SetPaperName(a4 ? a4->Name : "A4");
  }
  void PageRequest(TObject* aSender, TppPageRequest* aRequest) override {
    TppProducer::PageRequest(aSender, aRequest);
    SetPrinting(true);
    for (auto& page : Feeder.Pages) {
      // The pages are built by hand, so each one takes the report's printer setup, with its
      // printer, paper and copies, before it is sent.
      page->GetPrinterSetup()->Assign(GetPrinterSetup());
      Publisher()->ReceivePage(page.get());
    }
    SetPrinting(false);
  }
  // A test fills this in before Print, and DeviceCreated gives its address to the device the
  // report creates.
  TppPageRequest Request;
  TppPublisher Unused;
  TPageFeeder Feeder{Unused};

protected:
  void DeviceCreated(TppDevice* aDevice) override { aDevice->SetPageRequest(&Request); }
};

// Three A4 pages of a bill: a title, a grey box and a rule.
void AddBillPages(TPageFeeder& aFeeder) {
  for (int no = 1; no <= 3; ++no) {
    TppPage& page = aFeeder.AddPage(kA4Width, kA4Height);
    page.SetDocumentName("Bill");
    // The page number must stay the last word of the text, because Sequence identifies the page by
    // it.
    AddText(page, "Purchase order page " + std::to_string(no), 20000, 20000, 120000, 0, "Arial", 14);
    auto* shape = new TppDrawShape();
    shape->SetLeft(20000), shape->SetTop(40000), shape->SetWidth(100000), shape->SetHeight(30000);
    shape->GetBrush()->SetColor(clBlack);
    page.AddDrawCommand(shape);
    auto* line = new TppDrawLine();
    line->SetLeft(20000), line->SetTop(90000), line->SetWidth(150000), line->SetHeight(5000);
    line->SetWeight(2);
    page.AddDrawCommand(line);
  }
}

class PrinterDeviceQueue : public ::testing::Test {
protected:
  void SetUp() override {
    // Start returns an empty string on success and otherwise the reason, which becomes the skip
    // message. The server has to run before the printer list is refreshed below, or the queue
    // would not be found.
    const std::string why = FServer.Start(kQueue);
    if (!why.empty()) GTEST_SKIP() << why;
    if (!HaveTool("pdftotext") || !HavePdfInfo()) GTEST_SKIP() << "poppler-utils are missing";
    TPrinterCatalog::SetPrintersFile("/nonexistent/printers.ini");
    TPrinterCatalog::SetCupsEnabled(true);
    ppGetPrinterList()->Refresh();
    ppRegisterPrinterDevice();
  }
  // GoogleTest runs this even after SetUp has skipped, so these calls may come when the server
  // never started and the device was never registered.
  void TearDown() override {
    ppUnregisterPrinterDevice();
    FServer.Stop();
    TPrinterCatalog::SetPrintersFile({});
    ppGetPrinterList()->Refresh();
  }
  // Prints the report as a job of that title and waits for its PDF.
  std::filesystem::path PrintJob(TQueueReport& aReport, const std::string& aTitle) {
    // The process id keeps jobs of parallel test runs apart, since the PDF is found by its title
    // alone.
    const std::string title = aTitle + std::to_string(getpid());
    aReport.GetPrinterSetup()->SetDocumentName(title);
    aReport.Print();
    return TPrivateCupsServer::WaitForPdf(title);
  }
  static std::string Sequence(const std::filesystem::path& aPdf) {
    std::string sequence;
    // Keeps what follows the last space, so "Purchase order page 2" gives "2". In a text without a
    // space, npos + 1 wraps to 0 and the whole text is kept.
    for (const std::string& text : ReadPdfPageTexts(aPdf))
      sequence += (sequence.empty() ? "" : " ") + text.substr(text.find_last_of(' ') + 1);
    return sequence;
  }

  TPrivateCupsServer FServer;
};

}  // namespace

TEST_F(PrinterDeviceQueue, CopiesAndPageRequestsArriveInOrderOnA4) {
  struct TCase {
    const char* Title;
    int Copies;
    bool Collation;
    TppPageSettingType Setting;
    TppPageRangeType Range;
    const char* Sequence;
  };
  const TCase cases[] = {
      {"collated", 2, true, TppPageSettingType::psAll, TppPageRangeType::prAll, "1 2 3 1 2 3"},
      {"uncollated", 2, false, TppPageSettingType::psAll, TppPageRangeType::prAll, "1 1 2 2 3 3"},
      {"range", 1, false, TppPageSettingType::psPageList, TppPageRangeType::prAll, "2 3"},
      {"odd", 1, false, TppPageSettingType::psAll, TppPageRangeType::prOddPages, "1 3"},
      {"even", 1, false, TppPageSettingType::psAll, TppPageRangeType::prEvenPages, "2"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Title);
    TQueueReport report;
    AddBillPages(report.Feeder);
    report.GetPrinterSetup()->SetCopies(c.Copies);
    report.GetPrinterSetup()->SetCollation(c.Collation);
    report.Request.SetPageSetting(c.Setting);
    report.Request.SetPageRange(c.Range);
    // The list is filled in all five cases but counts only with psPageList. The other cases print
    // pages outside it, which shows that it is ignored there.
    report.Request.GetPageList()->Add("2");
    report.Request.GetPageList()->Add("3");

    const std::filesystem::path pdf = PrintJob(report, c.Title);
    // An ASSERT ends the whole test, so the remaining cases do not run once a PDF is missing.
    ASSERT_FALSE(pdf.empty()) << "no PDF arrived in " << TPrivateCupsServer::PdfFolder();
    EXPECT_EQ(Sequence(pdf), c.Sequence);
    const std::optional<TPdfInfo> info = ReadPdfInfo(pdf);
    ASSERT_TRUE(info && !info->Sizes.empty());
    // A4 in points: 210 mm / 25.4 * 72 is 595.3, and 297 mm gives 841.9.
    EXPECT_NEAR(info->Sizes[0].first, 595.3, 1.0);
    EXPECT_NEAR(info->Sizes[0].second, 841.9, 1.0);
    std::filesystem::remove(pdf);
  }
}

// The printed page, rendered at 96 dpi, against the graphic device's bitmap of the same page:
// fewer than 1 % of the pixels may differ by more than a quarter of the grey scale (glyph edges).
TEST_F(PrinterDeviceQueue, APrintedPageLooksLikeTheBitmapPage) {
  if (!HaveTool("pdftoppm") || !HaveTool("convert")) GTEST_SKIP() << "pdftoppm or convert is missing";
  TQueueReport report;
  AddBillPages(report.Feeder);
  const std::filesystem::path pdf = PrintJob(report, "look");
  ASSERT_FALSE(pdf.empty());
  // The bitmap below is set to the same 96 dpi, as pixels can be compared only between images of
  // equal size. The PDF can go at once because its pixels are now in memory.
  const TGrayPage printed = RenderGray(pdf, 1, 96);
  std::filesystem::remove(pdf);

  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("look-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  TExtraOptions options;
  options.GetGraphic()->UseTextFileName = true;
  options.GetGraphic()->PixelsPerInch = 96;
  TppPublisher publisher;
  TPageFeeder feeder(publisher);
  // The same builder fills a second feeder, so both devices draw identical content.
  AddBillPages(feeder);
  TGraphicDevice device;
  device.GetPageRequest()->SetPageSetting(TppPageSettingType::psSinglePage);
  device.GetPageRequest()->SetPageRequested(1);
  device.SetFileName((folder / "bill.bmp").string());
  device.SetPublisher(&publisher);
  device.RequestPages();
  // The device puts the page number into the file name, so page 1 of bill.bmp is found as
  // bill0001.bmp.
  const TGrayPage bitmap = ReadGray("convert " + Quoted((folder / "bill0001.bmp").string()) + " -colorspace gray pgm:-");
  std::filesystem::remove_all(folder);

  // A width above 0 rules out an empty rendering, and equal sizes let one index serve both pixel
  // arrays in the loop.
  ASSERT_GT(printed.Width, 0);
  ASSERT_EQ(printed.Width, bitmap.Width);
  ASSERT_EQ(printed.Height, bitmap.Height);
  size_t differing = 0;
  // Each comparison adds 0 or 1. A difference of 64 still passes and 65 counts. A4 at 96 dpi has
  // about 890,000 pixels, so the limit is near 8,900.
  for (size_t i = 0; i < printed.Pixels.size(); ++i) differing += std::abs(printed.Pixels[i] - bitmap.Pixels[i]) > 64;
  EXPECT_LT(static_cast<double>(differing) / printed.Pixels.size(), 0.01) << differing << " pixels differ";
}
