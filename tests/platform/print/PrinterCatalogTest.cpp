/*
 * Feeds small printers files to the catalogue and checks the printer list and default, single
 * descriptions, errors for bad lines, and job settings merged with a printer's abilities. Each
 * test writes its file first and then queries the catalogue; for the merge, the result of Describe
 * is handed on to Validate. The file path and the CUPS switch are static settings of the
 * catalogue, so SetUp points it at a private folder and TearDown turns CUPS back on.
 */
#include "platform/print/PrinterCatalog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/print/PaperCodes.h"

namespace {

// A printers file of its own, with the printing system switched off.
class PrinterCatalogTest : public ::testing::Test {
protected:
  void SetUp() override {
    FDir = std::filesystem::temp_directory_path() /
           ("catalog-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(FDir);
    // The path is set before the file exists, so a test must call Write() ahead of its first
    // query.
    TPrinterCatalog::SetPrintersFile(FDir / "printers.ini");
    TPrinterCatalog::SetCupsEnabled(false);
  }
  void TearDown() override {
    TPrinterCatalog::SetCupsEnabled(true);
    std::filesystem::remove_all(FDir);
  }
  // Opening the stream truncates the file, so a second Write replaces the earlier text. The
  // temporary closes at the end of the statement, which puts the text on disk before the next
  // query.
  void Write(const std::string& text) { std::ofstream(FDir / "printers.ini") << text; }

  std::filesystem::path FDir;
};

// The laser declares two resolutions, bins, copies, collation and duplex. The label printer has
// one resolution, one paper of its own and the default mark, so Validate must fall back for the
// rest.
const char* kTwoPrinters =
    "; test printers\n"
    "[Printer Office Laser]\n"
    "Resolution=600x300\n"
    "Paper=1,Letter,2159,2794\n"
    "Paper=9,A4,2100,2970\n"
    "Paper=256,Custom\n"
    "Bin=7,Automatically Select\n"
    "Bin=1,Upper Tray\n"
    "Copies=99\n"
    "Collate=1\n"
    "Duplex=1\n"
    "\n"
    "[Printer 標籤機]\n"
    "Resolution=203\n"
    "Paper=300,Label 100 x 150 mm,1000,1500\n"
    "Default=1\n";

}  // namespace

TEST_F(PrinterCatalogTest, ListsTheFilePrintersAndTheirDefault) {
  Write(kTwoPrinters);
  std::vector<TPrinterListing> list = TPrinterCatalog::Printers();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].Name, "Office Laser");
  EXPECT_EQ(list[1].Name, "標籤機");
  EXPECT_EQ(TPrinterCatalog::DefaultPrinter(), "標籤機");
  // The wrong start value proves that this overload really writes the name.
  std::string defaultPrinter = "stale";
  EXPECT_EQ(TPrinterCatalog::Printers(defaultPrinter).size(), 2u);
  EXPECT_EQ(defaultPrinter, "標籤機");
}

TEST_F(PrinterCatalogTest, DescribesPapersBinsResolutionAndDefaults) {
  Write(kTwoPrinters);
  std::optional<TPrinterDescription> p = TPrinterCatalog::Describe("Office Laser");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->Source, TPrinterSource::psFile);
  EXPECT_TRUE(p->CanPrint());
  EXPECT_EQ(p->XResolution, 600);
  EXPECT_EQ(p->YResolution, 300);
  ASSERT_EQ(p->Papers.size(), 3u);
  EXPECT_EQ(p->Papers[1].Name, "A4");
  EXPECT_EQ(p->Papers[1].Code, 9);
  EXPECT_EQ(p->Papers[2].Width, 0);  // as a driver reports its custom paper
  ASSERT_EQ(p->Bins.size(), 2u);
  EXPECT_EQ(p->Bins[1].Name, "Upper Tray");
  EXPECT_EQ(p->Bins[1].Number, 1);
  // The expected defaults are the first Paper line and the first Bin line of the section. The
  // length 2794 comes from that same Paper line.
  EXPECT_EQ(p->Defaults.PaperCode, 1);
  EXPECT_EQ(p->Defaults.PaperLength, 2794);
  EXPECT_EQ(p->Defaults.Bin, 7);
  EXPECT_FALSE(TPrinterCatalog::Describe("Nobody"));
}

TEST_F(PrinterCatalogTest, ScreenHasScreenResolutionAndCannotPrint) {
  // With an empty file Screen can still be described, yet it is neither listed nor taken as the
  // default.
  Write("");
  std::optional<TPrinterDescription> screen = TPrinterCatalog::Describe("Screen");
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->Source, TPrinterSource::psScreen);
  EXPECT_FALSE(screen->CanPrint());
  EXPECT_EQ(screen->XResolution, 96);
  EXPECT_EQ(screen->YResolution, 96);
  EXPECT_TRUE(TPrinterCatalog::Printers().empty());
  EXPECT_EQ(TPrinterCatalog::DefaultPrinter(), "");
  // Without a default printer the argument must be cleared, not left as it was.
  std::string defaultPrinter = "stale";
  TPrinterCatalog::Printers(defaultPrinter);
  EXPECT_EQ(defaultPrinter, "");
}

TEST_F(PrinterCatalogTest, BadLinesNameFileAndLine) {
  Write("[Printer P]\nResolution=600\nPaper=x,A4,2100,2970\n");
  try {
    TPrinterCatalog::Describe("P");
    FAIL() << "no error";
  } catch (const EPrinterError& e) {
    EXPECT_NE(e.Message().find("printers.ini, line 3"), std::string::npos) << e.Message();
  }
  // The path is unchanged, so this passes only if the catalogue reads the file again. An unknown
  // key already stops Printers(), not just Describe().
  Write("[Printer P]\nColour=1\n");
  EXPECT_THROW(TPrinterCatalog::Printers(), EPrinterError);
}

TEST_F(PrinterCatalogTest, ValidateMergesSettingsWithWhatThePrinterCanDo) {
  Write(kTwoPrinters);
  TPrinterDescription laser = *TPrinterCatalog::Describe("Office Laser");
  TPrinterDescription label = *TPrinterCatalog::Describe("標籤機");
  using S = TPrintJobSettings;

  // An empty record takes the printer's own settings.
  S s = TPrinterCatalog::Validate(laser, {});
  EXPECT_EQ(s.PaperCode, 1);
  EXPECT_EQ(s.PaperWidth, 2159);
  EXPECT_EQ(s.XResolution, 600);
  // Validate also sets the Fields bits for the values it filled in.
  EXPECT_TRUE(s.Has(S::jfPaperSize | S::jfBin | S::jfResolution));

  // A known code takes the printer's size for it.
  S a4;
  // Only the code is marked as set, so width and length must come from the printer's Paper=9 line.
  a4.Fields = S::jfPaperCode;
  a4.PaperCode = 9;
  s = TPrinterCatalog::Validate(laser, a4);
  EXPECT_EQ(s.PaperWidth, 2100);
  EXPECT_EQ(s.PaperLength, 2970);

  // A size of its own is the custom paper.
  S custom;
  // With both bits set the size wins over code 9. The result is the custom code even though 1000 x
  // 1500 is also the size of the label printer's own paper 300.
  custom.Fields = S::jfPaperCode | S::jfPaperSize;
  custom.PaperCode = 9;
  custom.PaperWidth = 1000;
  custom.PaperLength = 1500;
  s = TPrinterCatalog::Validate(label, custom);
  EXPECT_EQ(s.PaperCode, DMPAPER_USER);
  EXPECT_EQ(s.PaperWidth, 1000);

  // Copies, collation, duplex and bins within what the printer offers.
  S job;
  job.Fields = S::jfCopies | S::jfCollate | S::jfDuplex | S::jfBin;
  // The laser cuts 500 copies to its 99, and bin 3, which it does not list, becomes its default
  // bin 7.
  job.Copies = 500;
  job.Collate = true;
  job.Duplex = TPrintDuplex::pdVertical;
  job.Bin = 3;
  s = TPrinterCatalog::Validate(laser, job);
  EXPECT_EQ(s.Copies, 99);
  EXPECT_TRUE(s.Collate);
  EXPECT_EQ(s.Duplex, TPrintDuplex::pdVertical);
  EXPECT_EQ(s.Bin, 7);
  // The label printer declares no copies, collation or duplex, so the same request comes down to
  // one uncollated simplex copy.
  s = TPrinterCatalog::Validate(label, job);
  EXPECT_EQ(s.Copies, 1);
  EXPECT_FALSE(s.Collate);
  EXPECT_EQ(s.Duplex, TPrintDuplex::pdSimplex);
  // Zero is raised to 1, so copies stay between 1 and the printer's own maximum.
  job.Copies = 0;
  EXPECT_EQ(TPrinterCatalog::Validate(laser, job).Copies, 1);
}
