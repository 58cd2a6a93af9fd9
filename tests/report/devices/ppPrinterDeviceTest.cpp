/*
 * Prints report pages through the printer device and checks the PDF jobs that come out. A test
 * adds pages to the fixture, then prints them with a setup through Print or by handing the
 * publisher to the device. The files listed by Jobs() are read back as text, page sizes or gray
 * pixels, while event handlers and a cancel dialog watch the job as it runs.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Application.h"
#include "report/page/ppDrawRichText.h"
#include "report/devices/ppDeviceDrawing.h"
#include "report/model/ppExceptions.h"
#include "report/model/ppForms.h"
#include "tests/report/devices/PrinterDeviceFixture.h"
#include "tests/support/PdfInfo.h"

namespace {

// The job's page texts joined by " ", a blank side as "_".
std::string PageSequence(const std::filesystem::path& aPdf) {
  std::string sequence;
  for (const std::string& text : ReadPdfPageTexts(aPdf)) {
    if (!sequence.empty()) sequence += " ";
    // Only the last word counts, so "Page 3" gives 3. Without a blank, find_last_of returns npos,
    // and npos + 1 wraps to 0, which keeps the whole text.
    sequence += text.empty() ? "_" : text.substr(text.find_last_of(' ') + 1);
  }
  return sequence;
}

// Counts the device's job starts and printed pages, and acts after a page when asked.
class TJobEvents : public TObject {
public:
  // The events call back into this object, so it has to outlive the job it watches.
  explicit TJobEvents(TppPrinterDevice& aDevice) {
    aDevice.OnStartJob = TNotifyEvent(this, &TJobEvents::Started);
    aDevice.BeforePrintPage = TppPrintPageEvent(this, &TJobEvents::Before);
    aDevice.AfterPrintPage = TppPrintPageEvent(this, &TJobEvents::After);
  }
  void Started(TObject*) { ++Starts; }
  void Before(TObject*, TObject*) { ++Pages; }
  void After(TObject*, TObject* aPage) {
    if (AfterPage) AfterPage(*static_cast<TppPage*>(aPage));
  }
  int Starts = 0;
  int Pages = 0;
  std::function<void(TppPage&)> AfterPage;
};

// One printer setup and the outcome it must give. Pages is the length of the report, while
// Sequence lists the printed sides as PageSequence returns them: repeats there are made by the
// device, a ModeCopies above 1 by the printer.
struct TCopiesCase {
  const char* Name;
  int Copies;
  bool Collation;
  bool Delegate;
  TppDuplexType Duplex;
  int Pages;
  const char* Sequence;
  int ModeCopies;  // what the printer itself is asked to make
};

class PrinterDeviceCopies : public PrinterDeviceFixture, public ::testing::WithParamInterface<TCopiesCase> {};

}  // namespace

TEST_P(PrinterDeviceCopies, PrintsTheSequenceOfPagesInOneDocument) {
  if (!HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  const TCopiesCase& c = GetParam();
  AddPages(c.Pages);
  TppPrinterSetup setup(nullptr);
  setup.SetPaperName("A4");
  setup.SetCopies(c.Copies);
  setup.SetCollation(c.Collation);
  setup.SetDelegateCopies(c.Delegate);
  setup.SetDuplex(c.Duplex);
  TJobEvents events(Device);

  Print(setup);

  EXPECT_FALSE(Device.GetBusy());
  EXPECT_EQ(events.Starts, 1);
  ASSERT_EQ(Jobs().size(), 1u);
  EXPECT_EQ(PageSequence(Jobs()[0]), c.Sequence);
  ASSERT_NE(Device.GetPrinter()->GetDevMode(), nullptr);
  EXPECT_EQ(Device.GetPrinter()->GetDevMode()->Copies, c.ModeCopies);
}

// Collation wins over delegation: CollatedDelegated still prints 1 2 1 2 and asks the printer for
// one copy, while the uncollated Delegated case passes its 4 on. In duplex, 3 pages fill sides 1
// to 3 and side 4 stays blank, so the second copy starts on side 5, the front of a new sheet. Four
// pages need no filler, and none follows the last copy.
INSTANTIATE_TEST_SUITE_P(
    Setups, PrinterDeviceCopies,
    ::testing::Values(
        TCopiesCase{"PerPage", 3, false, false, TppDuplexType::dpNone, 3, "1 1 1 2 2 2 3 3 3", 1},
        TCopiesCase{"Collated", 2, true, false, TppDuplexType::dpNone, 3, "1 2 3 1 2 3", 1},
        TCopiesCase{"CollatedDelegated", 2, true, true, TppDuplexType::dpNone, 2, "1 2 1 2", 1},
        TCopiesCase{"DuplexOddCount", 2, true, false, TppDuplexType::dpVertical, 3, "1 2 3 _ 1 2 3", 1},
        TCopiesCase{"DuplexEvenCount", 2, true, false, TppDuplexType::dpVertical, 4, "1 2 3 4 1 2 3 4", 1},
        TCopiesCase{"Delegated", 4, false, true, TppDuplexType::dpNone, 3, "1 2 3", 4}),
    [](const auto& info) { return std::string(info.param.Name); });

// The range filters what the page setting selects: the list 2, 3, 4 cut to odd pages leaves 3, and
// all five pages cut to even ones leave 2 and 4.
TEST_F(PrinterDeviceFixture, PrintsOnlyTheRequestedPages) {
  if (!HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  AddPages(5);
  struct TCase {
    TppPageSettingType Setting;
    TppPageRangeType Range;
    const char* Sequence;
  };
  const TCase cases[] = {{TppPageSettingType::psPageList, TppPageRangeType::prAll, "2 3 4"},
                         {TppPageSettingType::psPageList, TppPageRangeType::prOddPages, "3"},
                         {TppPageSettingType::psAll, TppPageRangeType::prEvenPages, "2 4"}};
  for (const TCase& c : cases) {
    TppPageRequest request;
    request.SetPageSetting(c.Setting);
    request.SetPageRange(c.Range);
    for (const char* page : {"2", "3", "4"}) request.GetPageList()->Add(page);
    Device.SetPageRequest(&request);
    TppPrinterSetup setup(nullptr);
    Print(setup);
    ASSERT_EQ(Jobs().size(), 1u);
    EXPECT_EQ(PageSequence(Jobs()[0]), c.Sequence);
    // The next round expects exactly one job again, so this one has to go.
    std::filesystem::remove(Jobs()[0]);
  }
}

// Page 2 alone asks for landscape, through its own setup. Page 3 must come out upright again, so
// the change may not stick to the printer.
TEST_F(PrinterDeviceFixture, EachPageTakesItsOwnOrientation) {
  if (!HavePdfInfo()) GTEST_SKIP() << "pdfinfo is missing";
  AddPages(3);
  Feeder.Pages[1]->GetPrinterSetup()->SetOrientation(TPrinterOrientation::poLandscape);
  TppPrinterSetup setup(nullptr);
  setup.SetPaperName("A4");
  Device.GetPrinter()->SetPrinterSetup(setup);
  Device.SetPublisher(&Publisher);
  Device.RequestPages();

  ASSERT_EQ(Jobs().size(), 1u);
  const std::optional<TPdfInfo> info = ReadPdfInfo(Jobs()[0]);
  ASSERT_TRUE(info);
  ASSERT_EQ(info->Sizes.size(), 3u);
  // PDF sizes are in points, 72 to the inch: 210 mm / 25.4 * 72 = 595.3, and 297 mm gives 841.9.
  EXPECT_NEAR(info->Sizes[0].first, 595.3, 0.5);
  EXPECT_NEAR(info->Sizes[1].first, 841.9, 0.5);
  EXPECT_NEAR(info->Sizes[1].second, 595.3, 0.5);
  EXPECT_NEAR(info->Sizes[2].first, 595.3, 0.5);
}

// Two collated copies of two pages give five statuses: one at the start, then one for each printed
// page. During the first pass the page count is not known yet, so "of 2" appears from the second
// pass on. Messages are processed once per status, hence 5.
TEST_F(PrinterDeviceFixture, StatusNamesPagePrinterAndCountOnceTheReportIsComplete) {
  struct TDialog : TppCustomCancelDialog {
    std::vector<std::string> Shown;
    void ShowStatus() override { Shown.push_back(Status()); }
  } dialog;
  int processed = 0;
  Application::SetProcessMessagesHook([&] { ++processed; });
  AddPages(2);
  Device.SetCancelDialog(&dialog);
  TppPrinterSetup setup(nullptr);
  setup.SetCopies(2);
  setup.SetCollation(true);

  Print(setup);
  // The hook refers to the local counter and is set for the whole application, so it must be gone
  // before the test ends.
  Application::SetProcessMessagesHook(nullptr);

  const std::vector<std::string> expected = {
      "Accessing data...",
      "Printing page 1 for report Bill on the Office",
      "Printing page 2 for report Bill on the Office",
      "Printing page 1 of 2 for report Bill on the Office",
      "Printing page 2 of 2 for report Bill on the Office"};
  EXPECT_EQ(dialog.Shown, expected);
  EXPECT_EQ(processed, 5);
}

// The job is driven by hand: StartJob opens it and ReceivePage gets the calculation page directly.
// Such a page must raise no BeforePrintPage event and leave the first status standing.
TEST_F(PrinterDeviceFixture, CalculationPagesAreNotPrintedAndLeaveTheStatus) {
  TppCustomCancelDialog dialog;
  AddPages(1);
  TppPage calculation;
  calculation.SetCalculation(true);
  calculation.SetAbsolutePageNo(1);
  Device.SetCancelDialog(&dialog);
  Device.SetPublisher(&Publisher);
  TJobEvents events(Device);

  Device.StartJob();
  Device.ReceivePage(&calculation);
  EXPECT_EQ(dialog.Status(), "Accessing data...");
  EXPECT_EQ(events.Pages, 0);
  Device.CancelJob();
}

TEST_F(PrinterDeviceFixture, CancellingDropsTheDocument) {
  AddPages(3);
  TJobEvents events(Device);
  // Cancels from inside the job, after page 2 of 3. The call goes to the publisher and the device
  // must follow, leaving no file of the pages already printed.
  events.AfterPage = [&](TppPage& aPage) {
    if (aPage.GetAbsolutePageNo() == 2) Publisher.CancelJob();
  };
  TppPrinterSetup setup(nullptr);
  Print(setup);

  EXPECT_TRUE(Device.GetCancelled());
  EXPECT_FALSE(Device.GetBusy());
  EXPECT_FALSE(Device.GetPrinter()->Printing());
  EXPECT_TRUE(Jobs().empty());
}

TEST_F(PrinterDeviceFixture, TheScreenPrinterRefusesToPrint) {
  AddPages(1);
  TppPrinterSetup setup(nullptr);
  setup.SetPrinterName("Screen");
  Device.GetPrinter()->SetPrinterSetup(setup);
  Device.SetPublisher(&Publisher);
  EXPECT_THROW(Device.StartJob(), EPrintError);
}

// Points become pixels by dpi / 72: 0.5 * 600 / 72 = 4.17 rounds to 4. A width of 0.01 gives 0.08,
// which would round to 0 and vanish, so it is raised to 1.
TEST(ppLineThickness, RoundsPointsToPixelsAndKeepsAtLeastOne) {
  EXPECT_EQ(ppLineThickness(600, 0.5f), 4);
  EXPECT_EQ(ppLineThickness(600, 0.01f), 1);
  EXPECT_EQ(ppLineThickness(300, 1), 4);
}

TEST(ppPrinterDeviceRegistry, IsTheDeviceNamedPrinter) {
  ppRegisterPrinterDevice();
  EXPECT_EQ(ppDeviceClassForName("printer"), &TppPrinterDevice::ClassInfo());
  ppUnregisterPrinterDevice();
  EXPECT_EQ(ppDeviceClassForName("Printer"), nullptr);
}

// Drawing, read back from the job rendered at the printer's resolution.
class PrinterDeviceDrawing : public PrinterDeviceFixture {
protected:
  // Renders page 1 at 300 dpi, where 25400 microns are 300 pixels. Without exactly one job the
  // result is an empty page, so callers assert its width before they read pixels.
  TGrayPage PrintAndRender() {
    TppPrinterSetup setup(nullptr);
    setup.SetPaperName("A4");
    Print(setup);
    if (Jobs().size() != 1) return {};
    return RenderGray(Jobs()[0], 1, 300);
  }
  // Dark pixels down column aX from aTop to aBottom, as a string of '#' and '.'.
  static std::string Column(const TGrayPage& aPage, int aX, int aTop, int aBottom) {
    // Both ends are included, so character i stands for pixel aTop + i.
    std::string column;
    for (int y = aTop; y <= aBottom; ++y) column += aPage.At(aX, y) < 128 ? '#' : '.';
    return column;
  }
  static std::string Row(const TGrayPage& aPage, int aY, int aLeft, int aRight) {
    std::string row;
    for (int x = aLeft; x <= aRight; ++x) row += aPage.At(x, aY) < 128 ? '#' : '.';
    return row;
  }
};

// The column starts at 684, so the five dots put the first pass on pixels 689 to 692 and the
// second on 697 to 700, its last pixel at the rectangle's bottom. The height of 8467 microns is
// 100 pixels.
TEST_F(PrinterDeviceDrawing, ADoubleBottomLineIsTwoPassesOfStrokesAtPrinterPixels) {
  if (!HaveTool("pdftoppm")) GTEST_SKIP() << "pdftoppm is missing";
  TppPage& page = AddPage("Lines");
  auto* line = new TppDrawLine();
  line->SetLinePosition(TppLinePositionType::lpBottom);
  line->SetLineStyle(TppLineStyleType::lsDouble);
  line->SetWeight(1);  // 4 pixels at 300 dpi, the passes 8 apart
  line->GetPen()->SetWidth(1);
  line->SetLeft(25400);  // 300 pixels
  line->SetTop(50800);   // 600 to 700 pixels
  line->SetWidth(25400);
  line->SetHeight(8467);
  page.AddDrawCommand(line);

  const TGrayPage gray = PrintAndRender();
  ASSERT_EQ(gray.Width, 2480);  // A4 at 300 dpi
  EXPECT_EQ(Column(gray, 450, 684, 702), ".....####....####..");  // bottom at 700
  EXPECT_EQ(Column(gray, 299, 684, 702), "...................");  // left of the line
}

// The scale is the smaller of 300 / 64 and 300 / 32, about 4.69, which makes the picture 300 x
// 150. The 150 rows left over are halved, so it covers rows 675 to 824.
TEST_F(PrinterDeviceDrawing, AStretchedPictureKeepsItsAspectAndIsCentred) {
  if (!HaveTool("pdftoppm")) GTEST_SKIP() << "pdftoppm is missing";
  TppPage& page = AddPage("Picture");
  auto* image = new TppDrawImage();
  image->SetLeft(25400), image->SetTop(50800), image->SetWidth(25400), image->SetHeight(25400);  // 300 x 300 px
  image->SetStretch(true);
  image->SetMaintainAspectRatio(true);
  image->SetCenter(true);
  TBitmap picture(64, 32);  // twice as wide as high
  picture.Canvas().Brush().SetColor(clBlack);
  picture.Canvas().FillRect(TRect{0, 0, 64, 32});
  image->GetPicture()->SetGraphic(&picture);
  page.AddDrawCommand(image);

  const TGrayPage gray = PrintAndRender();
  ASSERT_GT(gray.Width, 0);
  // 300 x 150 pixels, 75 pixels down from the rectangle's top at 600 (a pixel of resampling either way).
  const std::string column = Column(gray, 450, 590, 910);
  // If nothing dark is found, npos becomes -1 and the sum 589, which fails the check as well.
  EXPECT_NEAR(static_cast<int>(column.find('#')) + 590, 675, 1);
  EXPECT_NEAR(static_cast<int>(column.rfind('#')) + 590, 824, 1);
  const std::string row = Row(gray, 700, 290, 610);
  EXPECT_NEAR(static_cast<int>(row.find('#')) + 290, 300, 1);
  EXPECT_NEAR(static_cast<int>(row.rfind('#')) + 290, 599, 1);
}

TEST_F(PrinterDeviceFixture, AMemoPrintsItsWrappedLinesOneBelowTheOther) {
  if (!HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  TppPage& page = AddPage("Memo");
  TppDrawText* memo = AddText(page, "", 20000, 40000, 100000, 0, "Arial", 12);
  memo->SetIsMemo(true);
  memo->SetHeight(30000);
  TStringList lines;
  lines.Add("Deliver before Friday");
  lines.Add("Call the warehouse first");
  memo->SetWrappedText(&lines);
  TppPrinterSetup setup(nullptr);
  Print(setup);

  ASSERT_EQ(Jobs().size(), 1u);
  const std::vector<std::string> pages = ReadPdfPageTexts(Jobs()[0]);
  ASSERT_EQ(pages.size(), 1u);
  const size_t first = pages[0].find("Deliver before Friday");
  const size_t second = pages[0].find("Call the warehouse first");
  ASSERT_NE(first, std::string::npos) << pages[0];
  ASSERT_NE(second, std::string::npos) << pages[0];
  EXPECT_NE(pages[0].find('\n', first), std::string::npos);
  EXPECT_LT(pages[0].find('\n', first), second);  // on a line of its own below
}

TEST_F(PrinterDeviceFixture, RichTextPrintsItsRange) {
  if (!HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  TppPage& page = AddPage("Rich");
  auto* rich = new TppDrawRichText();
  rich->SetLeft(20000), rich->SetTop(40000), rich->SetWidth(150000), rich->SetHeight(30000);
  rich->SetRichText("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 Deliver {\\b before} Friday\\par}");
  rich->SetStartCharPos(0);
  // Positions count characters of the plain text, not of the markup: "Deliver before Friday" has
  // 21. The bold word in the middle must not break the phrase.
  rich->SetEndCharPos(21);
  page.AddDrawCommand(rich);
  TppPrinterSetup setup(nullptr);
  Print(setup);

  ASSERT_EQ(Jobs().size(), 1u);
  const std::vector<std::string> pages = ReadPdfPageTexts(Jobs()[0]);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_NE(pages[0].find("Deliver before Friday"), std::string::npos) << pages[0];
}
