/*
 * Follows a printer setup as it becomes the job settings of a printer and is read back from them,
 * then runs whole jobs. A setup goes in through SetPrinterSetup or by changing the printer's own
 * one, and shows in GetDevMode, the resolution and the page size. Jobs run from BeginDoc through
 * NewPage to EndDoc or AbortDoc, and their outcome is read from the files in the fixture's out
 * directory. The last tests cover the canvas and the change to the screen when a printer cannot be
 * reached.
 */
#include "report/model/ppPrinter.h"

#include <unistd.h>

#include "PrinterFixture.h"
#include "report/model/ppExceptions.h"

using ppPrinterTest = PrinterFixture;
using S = TPrintJobSettings;

TEST_F(ppPrinterTest, SetupBecomesJobSettings) {
  TppPrinter printer;
  TppPrinterSetup setup(nullptr);
  setup.SetPrinterName("Office");
  setup.SetUnits(TppUnitType::utMillimeters);
  setup.SetPaperName("A4");
  setup.SetOrientation(TPrinterOrientation::poLandscape);
  setup.SetDuplex(TppDuplexType::dpHorizontal);
  setup.SetCopies(3);
  setup.SetCollation(false);
  setup.SetDelegateCopies(true);
  setup.SetBinName("Manual Feed");
  printer.SetPrinterSetup(setup);
  const S* mode = printer.GetDevMode();
  ASSERT_TRUE(mode);
  EXPECT_EQ(printer.PrinterName(), "Office");
  EXPECT_EQ(mode->PaperCode, 9);
  // Job settings hold the upright sheet in tenths of a millimetre, here 210 by 297 mm; landscape
  // is told by Orientation alone.
  EXPECT_EQ(mode->PaperWidth, 2100);
  EXPECT_EQ(mode->PaperLength, 2970);
  EXPECT_EQ(mode->Orientation, TPrinterOrientation::poLandscape);
  EXPECT_EQ(mode->Duplex, TPrintDuplex::pdHorizontal);
  // Uncollated copies are delegated, so the driver gets the full count.
  EXPECT_EQ(mode->Copies, 3);
  EXPECT_EQ(mode->Bin, 4);
  // 297 / 25.4 * 600 = 7015.7 and 210 / 25.4 * 300 = 2480.3: the turned sheet, each axis with its
  // own resolution.
  EXPECT_EQ(printer.GetPhysicalSize().X, 7016);  // 297 mm across at 600 dpi
  EXPECT_EQ(printer.GetPhysicalSize().Y, 2480);  // 210 mm down at 300 dpi

  // Collated copies are the printer device's work: the driver makes one.
  setup.SetCollation(true);
  printer.SetPrinterSetup(setup);
  EXPECT_EQ(printer.GetDevMode()->Copies, 1);
  // "Default" puts back the printer's own bin, not bin 7.
  setup.SetBinName("Default");
  printer.SetPrinterSetup(setup);
  EXPECT_EQ(printer.GetDevMode()->Bin, 1);
}

TEST_F(ppPrinterTest, CustomPaperTravelsAsItsPortraitSize) {
  TppPrinter printer;
  // Changes made through this reference reach the job settings without a call to SetPrinterSetup.
  TppPrinterSetup& own = printer.GetPrinterSetup();
  own.SetUnits(TppUnitType::utMillimeters);
  own.SetPaperWidth(100);
  own.SetPaperHeight(150);
  EXPECT_EQ(printer.GetDevMode()->PaperCode, 256);
  EXPECT_EQ(printer.GetDevMode()->PaperWidth, 1000);
  EXPECT_EQ(printer.GetDevMode()->PaperLength, 1500);
  own.SetOrientation(TPrinterOrientation::poLandscape);
  // Turning exchanges the setup's sides to 150 by 100 mm, and the settings undo that: width stays
  // 1000 and length 1500.
  EXPECT_EQ(printer.GetDevMode()->PaperWidth, 1000);
  EXPECT_EQ(printer.GetDevMode()->PaperLength, 1500);
  EXPECT_EQ(printer.GetDevMode()->Orientation, TPrinterOrientation::poLandscape);
}

TEST_F(ppPrinterTest, SetupIsReadBackFromJobSettings) {
  TppPrinter printer;
  printer.SetPrinterName("Office");
  S mode = *printer.GetDevMode();
  // Each bit in Fields marks a value as given, so it has to be set along with the values below.
  mode.Fields |= S::jfPaperCode | S::jfOrientation | S::jfDuplex | S::jfBin;
  mode.PaperCode = 5;
  mode.PaperWidth = 2159;
  mode.PaperLength = 3556;
  mode.Orientation = TPrinterOrientation::poLandscape;
  mode.Duplex = TPrintDuplex::pdVertical;
  mode.Bin = 4;
  printer.SetDevMode(mode);
  TppPrinterSetup& setup = printer.GetPrinterSetup();
  EXPECT_EQ(setup.GetPrinterName(), "Office");
  EXPECT_EQ(setup.GetPaperName(), "Legal");
  EXPECT_EQ(setup.GetOrientation(), TPrinterOrientation::poLandscape);
  // Landscape Legal has its 14-inch side across.
  EXPECT_EQ(setup.PageDef()->mmWidth, ppToMMThousandths(TppUnitType::utInches, ppHorizontal, nullptr, 14));
  EXPECT_EQ(setup.GetDuplex(), TppDuplexType::dpVertical);
  EXPECT_EQ(setup.GetBinName(), "Manual Feed");
}

TEST_F(ppPrinterTest, EqualSetupLeavesTheJobSettingsAlone) {
  TppPrinter printer;
  TppPrinterSetup setup(nullptr);
  setup.Assign(&printer.GetPrinterSetup());
  S before = *printer.GetDevMode();
  S changed = before;
  changed.Copies = 7;  // would be reset by applying the setup
  // Changes the settings behind the setup's back, so that applying the setup again would show.
  printer.SetDevMode(changed);
  printer.SetPrinterSetup(setup);
  // The setup given equals the printer's own, so nothing is applied and the 7 survives.
  EXPECT_EQ(printer.GetDevMode()->Copies, 7);
}

TEST_F(ppPrinterTest, ResolutionAndTheScreen) {
  TppPrinter printer;
  EXPECT_EQ(printer.GetPixelsPerInch().X, 600);
  EXPECT_EQ(printer.GetPixelsPerInch().Y, 300);
  // 25400 thousandths of a millimetre is one inch, which is 300 pixels on the vertical axis.
  EXPECT_FLOAT_EQ(ppFromMMThousandths(25400, TppUnitType::utPrinterPixels, ppVertical, &printer), 300);
  printer.SetPrinterName("Screen");
  EXPECT_EQ(printer.GetPixelsPerInch().X, 96);
  ppSetScreenPixelsPerInch(120);  // a display that says otherwise
  TppPrinter screen;
  screen.SetPrinterName("Screen");
  EXPECT_EQ(screen.GetPixelsPerInch().Y, 120);
  // The screen resolution is global, so it is put back for the tests that follow.
  ppSetScreenPixelsPerInch(96);
  EXPECT_NE(printer.GetDC(), nullptr);
  try {
    printer.BeginDoc();
    FAIL() << "the screen printed";
  } catch (const EPrintError& e) {
    EXPECT_EQ(e.Message(), "Screen printer does not support printing.");
  }
  EXPECT_FALSE(printer.Printing());
}

TEST_F(ppPrinterTest, JobPrintsPagesAndTakesNewPaperAtTheNextPage) {
  TppPrinter printer;
  TppPrinterSetup& setup = printer.GetPrinterSetup();
  setup.SetDocumentName("Bill 7");
  printer.BeginDoc();
  EXPECT_TRUE(printer.Printing());
  printer.NewPage();
  EXPECT_EQ(printer.PageNumber(), 1);
  ASSERT_TRUE(printer.GetDC()->Job);
  // 8.5 inches * 600.
  EXPECT_EQ(printer.GetDC()->Job->PageWidthPixels(), 5100);  // Letter at 600 dpi
  setup.SetUnits(TppUnitType::utMillimeters);
  setup.SetPaperName("A4");
  EXPECT_EQ(printer.GetDC()->Job->PageWidthPixels(), 5100);  // not before the next page
  printer.EndPage();
  printer.NewPage();
  // A4 takes effect with this page: 210 / 25.4 * 600 = 4960.6, rounded up.
  EXPECT_EQ(printer.GetDC()->Job->PageWidthPixels(), 4961);
  printer.EndDoc();
  EXPECT_FALSE(printer.Printing());
  EXPECT_EQ(printer.PageNumber(), 0);
  auto files = std::filesystem::directory_iterator(Dir() / "out");
  EXPECT_EQ(std::distance(begin(files), end(files)), 1);

  printer.BeginDoc();
  printer.NewPage();
  printer.AbortDoc();
  EXPECT_FALSE(printer.Printing());
  // std::distance used up the earlier iterator, so the directory is opened anew. The count is
  // still 1 because an aborted job leaves no file behind.
  files = std::filesystem::directory_iterator(Dir() / "out");
  EXPECT_EQ(std::distance(begin(files), end(files)), 1);
}

namespace {
// Returns the text of a PDF by running pdftotext through a pipe. The result is empty if the pipe
// cannot be opened, and the tool's own error output is discarded.
std::string PdfText(const std::filesystem::path& file) {
  std::string out;
  FILE* pipe = popen(("pdftotext '" + file.string() + "' - 2>/dev/null").c_str(), "r");
  if (!pipe) return out;
  char buf[256];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  pclose(pipe);
  return out;
}
}  // namespace

TEST_F(ppPrinterTest, CanvasMeasuresAndDrawsAtThePrintersResolution) {
  TppPrinter printer;
  TppPrinterCanvas* canvas = printer.GetCanvas();
  EXPECT_EQ(canvas->PixelsPerInchX(), 600);
  EXPECT_EQ(canvas->PixelsPerInchY(), 300);
  canvas->Font().SetName("Arial");
  canvas->Font().SetSize(10);
  int32_t height = canvas->TextHeight("Bill");
  // 10 / 72 * 300 = 41.7, rounded to 42. The negative sign is the usual way to give a character
  // height rather than a cell height.
  EXPECT_EQ(canvas->Font().GetHeight(), -42);  // 10 pt at 300 dpi
  EXPECT_GT(height, 40);
  canvas->Font().SetColor(clRed);
  printer.GetPrinterSetup().SetPrintInColor(false);
  printer.ApplySetup();
  // The width is not used; the color is checked once the canvas has worked with the font again.
  canvas->TextWidth("x");
  EXPECT_EQ(canvas->Font().GetColor(), clBlack);

  printer.BeginDoc();
  printer.NewPage();
  EXPECT_EQ(printer.GetCanvas(), canvas);
  // One inch from the left and one inch down, because the axes differ in resolution.
  canvas->TextOut(600, 300, "Invoice 2026");
  printer.EndDoc();
  auto files = std::filesystem::directory_iterator(Dir() / "out");
  std::filesystem::path pdf = begin(files)->path();
  // By now the job has run and its file was found, so only the check of the text is skipped.
  if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdftotext is missing";
  EXPECT_NE(PdfText(pdf).find("Invoice 2026"), std::string::npos);
}

TEST_F(ppPrinterTest, APrinterThatCannotBeReachedGivesWayToTheScreen) {
  UsePrinters(std::string(DefaultPrinters()) + "[Printer Gone]\nResolution=1200\n");
  // The temporary stream closes at the end of this statement, so the shortened file is complete
  // before the printer is used.
  std::ofstream(Dir() / "printers.ini") << DefaultPrinters();  // gone since the list was made
  TppPrinter printer;
  printer.SetPrinterName("Gone");
  EXPECT_EQ(printer.PrinterName(), "Gone");
  // Selecting the name did not contact the printer. Asking for its resolution does, fails, and
  // leaves the screen selected with its 96 dpi.
  EXPECT_EQ(printer.GetPixelsPerInch().X, 96);
  EXPECT_EQ(printer.PrinterName(), "Screen");
  EXPECT_FALSE(ppGetPrinterList()->FindPrinter("Gone")->Usable());
  printer.SetPrinterName("Gone");  // an unusable entry selects the screen
  EXPECT_EQ(printer.PrinterName(), "Screen");
}
