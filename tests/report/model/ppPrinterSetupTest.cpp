/*
 * Exercises a printer setup on its own against the fixture's printer list: default paper, paper
 * and bin names, margins, orientation, job options, change of printer and copying. Sizes are held
 * in thousandths of a millimetre in the page definition but set and read through the setup in its
 * current units, so tests choose the units before they set a size. A listener hooked to the setup
 * counts notifications and can refuse a page change, which shows which setters act and which
 * ignore their argument.
 */
#include "report/model/ppPrinterSetup.h"

#include <unistd.h>

#include "PrinterFixture.h"
#include "platform/core/FormatSettings.h"

namespace {

// Counts the setup's notifications and may refuse geometry changes.
class TListener : public TObject {
public:
  int PageDefChanges = 0;
  int PrinterChanges = 0;
  // Answer given to each page change request; false makes the setup keep its old geometry.
  bool Allow = true;
  void PageDefChange(TObject*) { ++PageDefChanges; }
  void PrinterChange(TObject*) { ++PrinterChanges; }
  void PageDefChanging(TObject*, TppPageDef*, bool& aAllow) { aAllow = Allow; }
  // The events keep the address of this listener, so a copy of it would not receive them.
  void Hook(TppPrinterSetup& s) {
    s.OnPageDefChange = TNotifyEvent(this, &TListener::PageDefChange);
    s.OnPrinterChange = TNotifyEvent(this, &TListener::PrinterChange);
    s.OnPageDefChanging = TppPageDefChangingEvent(this, &TListener::PageDefChanging);
  }
};

class ppPrinterSetupTest : public PrinterFixture {
protected:
  void SetUp() override {
    PrinterFixture::SetUp();
    // FSetup is a member and already built by now, so nothing it does during construction is
    // counted.
    FListener.Hook(FSetup);
  }
  TppPrinterSetup FSetup{nullptr};
  TListener FListener;
};

}  // namespace

TEST_F(ppPrinterSetupTest, NewSetupIsLetterWithQuarterInchMargins) {
  const TppPageDef& d = *FSetup.PageDef();
  // 8.5 inches at 25400 thousandths of a millimetre each; the quarter-inch margins below are 6350
  // in the same way.
  EXPECT_EQ(d.mmWidth, 215900);
  EXPECT_EQ(d.mmHeight, 279401);
  EXPECT_EQ(d.mmMarginLeft, 6350);
  EXPECT_EQ(d.mmMarginBottom, 6350);
  EXPECT_EQ(FSetup.GetPrinterName(), "Default");
  EXPECT_EQ(FSetup.GetPrinterDescription(), "Office");
  EXPECT_EQ(FSetup.GetBinName(), "Default");
  // A bin of -1 goes with the name "Default", which names no particular tray.
  EXPECT_EQ(FSetup.GetBin(), -1);
  EXPECT_EQ(FSetup.GetUnits(), TppUnitType::utInches);
  EXPECT_FLOAT_EQ(FSetup.GetPaperWidth(), 8.5f);
  EXPECT_EQ(FSetup.GetPaperName(), "Letter");  // "Custom" of a known size reads as that paper
  EXPECT_EQ(FSetup.GetPaperSize(), 1);
}

TEST_F(ppPrinterSetupTest, NewSetupIsA4UnderAnotherDecimalSeparator) {
  char saved = FormatSettings().DecimalSeparator;
  // The separator is global and matters only while the constructor runs. It is put back before the
  // checks, so a failure cannot leave it changed for other tests.
  FormatSettings().DecimalSeparator = ',';
  TppPrinterSetup setup(nullptr);
  FormatSettings().DecimalSeparator = saved;
  EXPECT_EQ(setup.PageDef()->mmWidth, 210000);
  EXPECT_EQ(setup.PageDef()->mmHeight, 297000);
  EXPECT_EQ(setup.GetPaperName(), "A4");
}

TEST_F(ppPrinterSetupTest, PaperListsAndTheCustomPaper) {
  EXPECT_EQ(FSetup.GetPaperNames(), (TppStringList{"Letter", "A4", "Legal", "Envelope #10", "Custom"}));
  EXPECT_EQ(FSetup.GetBinNames(), (TppStringList{"Default", "Upper Tray", "Manual Feed"}));
  EXPECT_EQ(FSetup.GetPrinterNames(), (TppStringList{"Default", "Screen", "Office"}));
  FSetup.SetUnits(TppUnitType::utMillimeters);
  FSetup.SetPaperName("A4");
  EXPECT_EQ(FSetup.PageDef()->mmWidth, 210000);
  EXPECT_EQ(FSetup.PageDef()->mmHeight, 297000);
  EXPECT_EQ(FSetup.GetPaperSize(), 9);
  // within 1 mm of a paper it is that paper; 1.1 mm off it is custom
  FSetup.SetPaperWidth(211);
  EXPECT_EQ(FSetup.GetPaperName(), "A4");
  FSetup.SetPaperWidth(100);
  FSetup.SetPaperHeight(150);
  EXPECT_EQ(FSetup.GetPaperName(), "Custom");
  // 256 is the paper code that goes with "Custom".
  EXPECT_EQ(FSetup.GetPaperSize(), 256);
  EXPECT_EQ(FSetup.PageDef()->mmWidth, 100000);
  FSetup.SetPaperName("Nonesuch");  // unknown: the size stays
  EXPECT_EQ(FSetup.PageDef()->mmWidth, 100000);
  TppPrinterSetup off(nullptr);
  off.SetUnits(TppUnitType::utMillimeters);
  // A new setup with 211.1 against 210 mm: only the width is off, and one side out of tolerance is
  // enough.
  off.SetPaperWidth(211.1f);
  off.SetPaperHeight(297);
  EXPECT_EQ(off.GetPaperName(), "Custom");
}

TEST_F(ppPrinterSetupTest, MarginsAndPrintableArea) {
  FSetup.SetUnits(TppUnitType::utMillimeters);
  FSetup.SetPaperName("A4");
  // Choosing the paper is not part of the count that follows.
  FListener.PageDefChanges = 0;
  FSetup.SetMarginLeft(10);
  FSetup.SetMarginRight(15);
  FSetup.SetMarginTop(20);
  FSetup.SetMarginBottom(25);
  FSetup.SetMarginBottom(25);  // the same margin notifies again
  FSetup.SetMarginTop(-1);     // ignored
  // Four margins and the repeated bottom one; the negative value adds nothing.
  EXPECT_EQ(FListener.PageDefChanges, 5);
  // 210 - 10 - 15 across, and 297 - 20 - 25 down.
  EXPECT_FLOAT_EQ(FSetup.GetPrintableWidth(), 185);
  EXPECT_FLOAT_EQ(FSetup.GetPrintableHeight(), 252);
  TppPageDef::TRect r = FSetup.PageDef()->GetPrintableRect();
  EXPECT_EQ(r.Left, 10000);
  EXPECT_EQ(r.Top, 20000);
  // Right and bottom are edges measured from the sheet's corner, not widths: 210 - 15 = 195 mm and
  // 297 - 25 = 272 mm.
  EXPECT_EQ(r.Right, 195000);
  EXPECT_EQ(r.Bottom, 272000);
  // 185 / 25.4 * 96 is 699.2, rounded to a whole pixel.
  EXPECT_EQ(FSetup.PageDef()->GetScreenPrintableWidth(), 699);  // 185 mm at 96 dpi
  FListener.Allow = false;
  FSetup.SetMarginLeft(30);
  // The listener refused, so the earlier 10 mm stays.
  EXPECT_EQ(FSetup.PageDef()->mmMarginLeft, 10000);
  // Printer pixels use the printer's resolution on each axis (600 x 300).
  FListener.Allow = true;
  FSetup.SetUnits(TppUnitType::utPrinterPixels);
  // 210 / 25.4 * 600 = 4960.6 across, but 297 / 25.4 * 300 = 3507.9 down; both round up.
  EXPECT_FLOAT_EQ(FSetup.GetPaperWidth(), 4961);
  EXPECT_FLOAT_EQ(FSetup.GetPaperHeight(), 3508);
  EXPECT_FLOAT_EQ(FSetup.GetPrintableWidth(), 4370);
}

TEST_F(ppPrinterSetupTest, OrientationExchangesWidthAndHeight) {
  FSetup.SetOrientation(TPrinterOrientation::poPortrait);
  // A new setup is portrait already, so asking for it again is no change.
  EXPECT_EQ(FListener.PageDefChanges, 0);
  FSetup.SetOrientation(TPrinterOrientation::poLandscape);
  EXPECT_EQ(FSetup.PageDef()->mmWidth, 279401);
  EXPECT_EQ(FSetup.PageDef()->mmHeight, 215900);
  // Both sides change, yet the exchange is announced once.
  EXPECT_EQ(FListener.PageDefChanges, 1);
  // The paper is still recognised with its sides exchanged.
  EXPECT_EQ(FSetup.GetPaperName(), "Letter");
  EXPECT_EQ(FSetup.GetPaperSize(), 1);
}

TEST_F(ppPrinterSetupTest, EnvelopeTurnsTheSheetWithoutExchange) {
  FSetup.SetUnits(TppUnitType::utMillimeters);
  FSetup.SetPaperName("Envelope #10");
  // Nobody asked for landscape here: choosing the envelope sets it, with the long side as the
  // width.
  EXPECT_EQ(FSetup.GetOrientation(), TPrinterOrientation::poLandscape);
  EXPECT_EQ(FSetup.PageDef()->mmWidth, 241000);  // 2413 tenths, in whole millimetres
  EXPECT_EQ(FSetup.PageDef()->mmHeight, 105000);
}

TEST_F(ppPrinterSetupTest, JobSettersIgnoreWhatTheyCannotUse) {
  FSetup.SetCopies(0);
  FSetup.SetCopies(-1);
  FSetup.SetCopies(1);
  // Zero and negative counts are ignored, and 1 changes nothing on a new setup.
  EXPECT_EQ(FListener.PrinterChanges, 0);
  FSetup.SetCopies(3);
  FSetup.SetCollation(false);
  FSetup.SetDuplex(TppDuplexType::dpVertical);
  FSetup.SetDocumentName("Bill");
  FSetup.SetBinName("Upper Tray");
  // One notification for each of the five setters above.
  EXPECT_EQ(FListener.PrinterChanges, 5);
  EXPECT_EQ(FSetup.GetBin(), 1);
  // "Current" is accepted as a bin name but reads back as "Default", with the bin number reset
  // from 1 to -1.
  FSetup.SetBinName("Current");
  EXPECT_EQ(FSetup.GetBinName(), "Default");
  EXPECT_EQ(FSetup.GetBin(), -1);
}

TEST_F(ppPrinterSetupTest, DefaultCurrentAndUnknownPrinterNames) {
  // Adds a printer whose only paper is 100 by 150 mm, given in tenths.
  UsePrinters(std::string(DefaultPrinters()) + "[Printer Label]\nPaper=300,Label,1000,1500\n");
  // Names are matched without regard to case.
  FSetup.SetPrinterName("label");
  EXPECT_EQ(FSetup.GetPrinterName(), "Label");  // the list's spelling
  EXPECT_EQ(FSetup.GetPaperName(), "Custom");   // Letter is not among its papers
  FSetup.SetPrinterName("Current");
  EXPECT_EQ(FSetup.GetPrinterName(), "Default");
  EXPECT_EQ(FSetup.GetPrinterDescription(), "Office");
  // Letter comes back as soon as the printer has it again, so the visit to the label printer did
  // not lose it.
  EXPECT_EQ(FSetup.GetPaperName(), "Letter");
  FSetup.SetPrinterName("Nobody");
  // An unknown name falls back to the actual printer behind "Default", and reads as that printer's
  // own name.
  EXPECT_EQ(FSetup.GetPrinterName(), "Office");
  FSetup.SetPrinterName("Screen");
  EXPECT_EQ(FSetup.GetPrinterName(), "Screen");
  EXPECT_EQ(FSetup.GetPaperNames().front(), "Custom");
  // The screen spells its papers differently, so the same sheet changes its name with the printer.
  EXPECT_EQ(FSetup.GetPaperName(), "Letter 8 1/2 x 11 in");
  // A paper code keeps its paper across printers.
  FSetup.SetPrinterName("Office");
  EXPECT_EQ(FSetup.GetPaperName(), "Letter");
}

TEST_F(ppPrinterSetupTest, AssignCopiesWithoutNotifying) {
  TppPrinterSetup other(nullptr);
  other.SetPrinterName("Screen");
  other.SetUnits(TppUnitType::utMillimeters);
  other.SetPaperName("A4 210 x 297 mm");
  other.SetCopies(4);
  other.SetDocumentName("Copy");
  ASSERT_EQ(FSetup.GetPrinterInfo()->ListName(), "Office");  // looked up before the copy, and dropped by it
  FSetup.Assign(&other);
  // The counters only grow, so a sum of zero means that neither event fired.
  EXPECT_EQ(FListener.PageDefChanges + FListener.PrinterChanges, 0);
  EXPECT_TRUE(FSetup.IsEqual(other));
  EXPECT_TRUE(FSetup.HasSamePaper(other));
  EXPECT_EQ(FSetup.GetPrinterInfo(), ppGetPrinterList()->FindPrinter("Screen"));
  other.SetOrientation(TPrinterOrientation::poLandscape);
  // Orientation counts as part of the paper, although the sheet itself is the same.
  EXPECT_FALSE(FSetup.HasSamePaper(other));
  EXPECT_FALSE(FSetup.IsEqual(other));
  TppPageDef pageDef;
  // A page definition is not a setup, and assigning one is an error rather than a partial copy.
  EXPECT_THROW(FSetup.Assign(&pageDef), EConvertError);
}

// The same setup operations on a file printer and on the screen pseudo-printer.
TEST_F(ppPrinterSetupTest, FilePrinterAndScreenAlike) {
  struct {
    const char* Printer;
    const char* Letter;
    const char* A4;
    const char* FirstPaper;
  } cases[] = {
      {"Office", "Letter", "A4", "Letter"},
      {"Screen", "Letter 8 1/2 x 11 in", "A4 210 x 297 mm", "Custom"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Printer);
    TppPrinterSetup setup(nullptr);
    setup.SetPrinterName(c.Printer);
    EXPECT_EQ(setup.GetPaperNames().front(), c.FirstPaper);
    EXPECT_EQ(setup.GetPaperName(), c.Letter);
    EXPECT_EQ(setup.GetPaperSize(), 1);
    setup.SetUnits(TppUnitType::utMillimeters);
    setup.SetPaperName(c.A4);
    EXPECT_EQ(setup.PageDef()->mmWidth, 210000);
    EXPECT_EQ(setup.GetPaperSize(), 9);
    setup.SetOrientation(TPrinterOrientation::poLandscape);
    EXPECT_FLOAT_EQ(setup.GetPaperWidth(), 297);
    EXPECT_EQ(setup.GetPaperName(), c.A4);
    setup.SetMarginLeft(20);
    // The right margin is still the default quarter inch, 6.35 mm.
    EXPECT_FLOAT_EQ(setup.GetPrintableWidth(), 297 - 20 - 6.35f);
    setup.SetPaperWidth(123);
    // 123 by 210 mm is no known paper on either printer.
    EXPECT_EQ(setup.GetPaperName(), "Custom");
    EXPECT_EQ(setup.GetPaperSize(), 256);
    setup.SetPrinterName("Current");
    EXPECT_EQ(setup.GetPrinterName(), "Default");
    EXPECT_EQ(setup.GetPrinterDescription(), "Office");
  }
}
