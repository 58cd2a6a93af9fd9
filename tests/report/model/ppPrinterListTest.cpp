/*
 * Tests the paper tables, the tidying of what a driver reports, and the printer list built on
 * both. Paper sizes are in tenths of a millimetre. Capabilities are parallel string lists, where
 * one index describes one paper or bin, so the clean-up must keep their lengths equal. The list
 * tests describe the installed printers as text through the fixture, then look at the default, the
 * lookup by name and what happens to entries still in use when the list is rebuilt.
 */
#include "report/model/ppPrinterList.h"

#include <unistd.h>

#include "PrinterFixture.h"
#include "report/model/ppPrinterSetup.h"

TEST(ppPaperTables, SizesNamesAndSizeTexts) {
  struct {
    int Code;
    int Width, Height;
    const char* Name;
  } cases[] = {
      {1, 2159, 2794, "Letter 8 1/2 x 11 in"},
      {9, 2100, 2970, "A4 210 x 297 mm"},
      {35, 1760, 1250, "Envelope B6  176 x 125 mm"},
      {256, 0, 0, "Custom"},
      {48, 0, 0, "Unknown"},
      {69, 0, 0, "Unknown"},
  };
  for (const auto& c : cases) {
    // Starting at -1 proves that the function writes 0 for a code without a size and does not just
    // leave the arguments alone.
    int w = -1, h = -1;
    ppPaperSize(c.Code, w, h);
    EXPECT_EQ(w, c.Width) << c.Code;
    EXPECT_EQ(h, c.Height) << c.Code;
    EXPECT_EQ(ppPaperName(c.Code), c.Name);
  }
  // Tenths are cut off, not rounded: 215.9 mm becomes 215.
  EXPECT_EQ(ppPaperSizeText(2159, 2794), "215 x 279 mm");
}

TEST(ppPaperTables, SplitCommaList) {
  TppStringList list;
  // The number is the count of characters to read, here the whole text. Blanks after a comma are
  // dropped.
  ppSplitCommaList("winspool, Ne00:,  LPT1:", 23, list);
  EXPECT_EQ(list, (TppStringList{"winspool", "Ne00:", "LPT1:"}));
  list.clear();
  // Six characters end right before the comma, so the rest is never seen.
  ppSplitCommaList("Office,winspool", 6, list);
  EXPECT_EQ(list, (TppStringList{"Office"}));
}

TEST(ppPrinterCapabilities, CleanUpPutsCustomLastAndDropsUnsizedPapers) {
  struct TCase {
    TppStringList Names, Codes, Widths, Heights;
    // Widths and heights are not listed as wanted values; the loop checks that they have as many
    // entries as the names.
    TppStringList WantNames, WantCodes;
  } cases[] = {
      // 256 renamed and moved last, whatever the driver called it
      {{"Own", "Letter", "A4"}, {"256", "1", "9"}, {"0", "2159", "2100"}, {"0", "2794", "2970"},
       {"Letter", "A4", "Custom"}, {"1", "9", "256"}},
      // a "user" paper stands for the custom one; a paper of width 0 goes
      {{"Letter", "my User size", "Legal"}, {"1", "300", "5"}, {"2159", "500", "0"}, {"2794", "500", "3556"},
       {"Letter", "Custom"}, {"1", "300"}},
      // no names: rebuilt from the codes, by size when the code has no name
      {{}, {"9", "400"}, {"2100", "1234"}, {"2970", "2345"},
       {"A4 210 x 297 mm", "123 x 234 mm", "Custom"}, {"9", "400", "256"}},
      // surplus names dropped; sizes missing for a code come from the table
      {{"Letter", "A4", "Extra"}, {"1", "9"}, {"2159"}, {"2794"},
       {"Letter", "A4", "Custom"}, {"1", "9", "256"}},
      // a failing driver leaves only the custom paper
      {{}, {}, {}, {}, {"Custom"}, {"256"}},
  };
  for (const TCase& c : cases) {
    TppPrinterCapabilities caps;
    caps.PaperNames = c.Names;
    caps.PaperCodes = c.Codes;
    caps.PaperWidths = c.Widths;
    caps.PaperHeights = c.Heights;
    caps.CleanUpPapers();
    EXPECT_EQ(caps.PaperNames, c.WantNames);
    EXPECT_EQ(caps.PaperCodes, c.WantCodes);
    EXPECT_EQ(caps.PaperWidths.size(), caps.PaperNames.size());
    EXPECT_EQ(caps.PaperHeights.size(), caps.PaperNames.size());
  }
  TppPrinterCapabilities sized;
  sized.PaperNames = {"Letter", "A4"};
  sized.PaperCodes = {"1", "9"};
  sized.PaperWidths = {"2159"};
  sized.PaperHeights = {"2794"};
  sized.CleanUpPapers();
  // The width missing for A4 comes from the paper table (2100), and the custom paper added at the
  // end has 0.
  EXPECT_EQ(sized.PaperWidths, (TppStringList{"2159", "2100", "0"}));
}

TEST(ppPrinterCapabilities, CleanUpBinsAddsDefault) {
  TppPrinterCapabilities caps;
  caps.BinNames = {"Upper", "Lower", "Extra"};
  caps.BinNumbers = {"1", "2"};
  // Two numbers for three names: "Extra" has no number and goes, then "Default" with number 7 is
  // put in front.
  caps.CleanUpBins();
  EXPECT_EQ(caps.BinNames, (TppStringList{"Default", "Upper", "Lower"}));
  EXPECT_EQ(caps.BinNumbers, (TppStringList{"7", "1", "2"}));
  // The default bin is recognised whatever its case, so none is added and the count stays 2.
  caps.BinNames = {"Tray", "default"};
  caps.BinNumbers = {"1", "15"};
  caps.CleanUpBins();
  EXPECT_EQ(caps.BinNames.size(), 2u);
}

TEST(ppScreenPrinterInfo, FixedPapersWithCustomFirst) {
  TppScreenPrinterInfo screen;
  TppPrinterCapabilities* caps = screen.GetCapabilities();
  EXPECT_EQ(caps->BinNames, (TppStringList{"Default"}));
  EXPECT_EQ(caps->BinNumbers, (TppStringList{"7"}));
  ASSERT_EQ(caps->PaperCodes.size(), 13u);
  // Custom is first here, whereas CleanUpPapers puts it last. Code that looks for it by position
  // must know which kind of list it has.
  EXPECT_EQ(caps->PaperNames[0], "Custom");
  EXPECT_EQ(caps->PaperWidths[0], "0");
  EXPECT_EQ(caps->PaperNames[4], "A4 210 x 297 mm");
  EXPECT_EQ(caps->PaperWidths[4], "2100");
  EXPECT_EQ(caps->PaperCodes[12], "23");
  EXPECT_EQ(screen.GetDescription(), "");
}

using ppPrinterListTest = PrinterFixture;

TEST_F(ppPrinterListTest, DefaultAndScreenComeFirst) {
  // Adds a second printer to the fixture's default set, in which "Office" is the default.
  UsePrinters(std::string(DefaultPrinters()) + "[Printer Label]\nPaper=9,A4,2100,2970\n");
  TppPrinterList* list = ppGetPrinterList();
  EXPECT_EQ(list->PrinterNames(), (TppStringList{"Default", "Screen", "Office", "Label"}));
  EXPECT_EQ(list->DefaultPrinterName(), "Office");
  EXPECT_EQ(list->FindPrinter("Default")->ListName(), "Office");  // not the placeholder
  EXPECT_EQ(list->FindPrinter("label")->ListName(), "Label");
  // An unknown name falls back to the default printer instead of giving null. The lookup ignores
  // case, and a port after " on " does not matter.
  EXPECT_EQ(list->FindPrinter("Nobody")->ListName(), "Office");
  EXPECT_EQ(list->FindPrinter("Label on LPT1:")->ListName(), "Label");
  EXPECT_EQ(list->NameOfDevice("LABEL"), "Label");
  EXPECT_EQ(list->NameOfDevice(""), "");
  TppPrinterCapabilities* caps = list->FindPrinter("Office")->GetCapabilities();
  EXPECT_EQ(caps->PaperNames, (TppStringList{"Letter", "A4", "Legal", "Envelope #10", "Custom"}));
  EXPECT_EQ(caps->BinNames, (TppStringList{"Default", "Upper Tray", "Manual Feed"}));
}

TEST_F(ppPrinterListTest, WithoutPrintersTheScreenIsTheDefault) {
  // With no printer installed, the screen takes the role of the default, also when "Default" is
  // looked up.
  UsePrinters("");
  TppPrinterList* list = ppGetPrinterList();
  EXPECT_EQ(list->PrinterNames(), (TppStringList{"Default", "Screen"}));
  EXPECT_EQ(list->DefaultPrinterName(), "Screen");
  EXPECT_EQ(list->FindPrinter("Default")->ListName(), "Screen");
  // The no-printer information still offers the custom paper and the default bin.
  TppPrinterCapabilities* none = ppGetNoPrinterInfo()->GetCapabilities();
  EXPECT_EQ(none->PaperNames, (TppStringList{"Custom"}));
  EXPECT_EQ(none->BinNames, (TppStringList{"Default"}));
}

TEST_F(ppPrinterListTest, ANewListKnowsTheDefaultAndAHeldDefaultStaysPut) {
  UsePrinters(std::string(DefaultPrinters()) + "[Printer Label]\nPaper=9,A4,2100,2970\n");
  TppPrinterList fresh;
  TppPrinterList held;
  EXPECT_EQ(fresh.DefaultPrinterName(), "Office");
  // Fixes the default at "Office" for this list. The other list is not held and follows the change
  // to "Label" below.
  held.HoldDefaultPrinter();
  UsePrinters("[Printer Office]\nPaper=9,A4,2100,2970\n[Printer Label]\nPaper=9,A4,2100,2970\nDefault=1\n");
  EXPECT_EQ(fresh.GetDefaultPrinterName(), "Label");
  EXPECT_EQ(held.GetDefaultPrinterName(), "Office");
  EXPECT_EQ(held.FindPrinter("Default")->ListName(), "Office");
}

TEST_F(ppPrinterListTest, RebuildingLeavesNoSetupOrPrinterOnAFreedEntry) {
  TppPrinterSetup setup(nullptr);
  setup.SetPrinterName("Office");
  TppPrinterInfo* before = setup.GetPrinterInfo();
  TppPrinter* shared = ppGetSharedPrinter();
  // Puts the shared printer to use before the rebuild, so that the list is refreshed while a
  // device context has been requested.
  shared->GetDC();
  ppGetPrinterList()->Refresh();
  // The old entry stays readable (ASan watches) and the setup finds the new one.
  EXPECT_EQ(before->ListName(), "Office");
  TppPrinterInfo* after = setup.GetPrinterInfo();
  // The old entry is still alive, so a new one cannot have the same address; the comparison is
  // reliable.
  EXPECT_NE(after, before);
  EXPECT_EQ(after, ppGetPrinterList()->FindPrinter("Office"));
  // The setup must read its papers from the new entry as well, where the custom paper is still
  // last.
  EXPECT_EQ(setup.GetPaperNames().back(), "Custom");
  // The shared printer went with the list; the next request makes a new one.
  TppPrinter* fresh = ppGetSharedPrinter();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->GetPixelsPerInch().X, 600);
}
