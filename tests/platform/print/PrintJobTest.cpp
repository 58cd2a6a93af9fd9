/*
 * Runs print jobs for printers declared in a temporary printers file and looks at what lands on
 * disk. A job is built from a printer's description and settings, then goes through StartDoc,
 * StartPage, drawing and EndDoc. The finished PDF goes to the printer's Folder, or to the output
 * file named at StartDoc. The printers file and the CUPS switch are static settings of the
 * catalogue, so they must be set before Describe is called.
 */
#include "platform/print/PrintJob.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/graphics/CairoLibrary.h"
#include "tests/support/PdfInfo.h"

namespace {

class PrintJobTest : public ::testing::Test {
protected:
  void SetUp() override {
    FDir = std::filesystem::temp_directory_path() /
           ("printjob-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Files left by an earlier run of the same test would otherwise be counted by Delivered().
    std::filesystem::remove_all(FDir);
    std::filesystem::create_directories(FDir / "out");
    // Office has a Folder to deliver into, Nowhere has none. The temporary stream closes at the
    // end of this statement, so the file is complete before a test reads it.
    std::ofstream(FDir / "printers.ini") << "[Printer Office]\nResolution=600\n"
                                            "Paper=9,A4,2100,2970\nPaper=1,Letter,2159,2794\n"
                                            "Folder=" << (FDir / "out").string() << "\n"
                                            "[Printer Nowhere]\nPaper=9,A4,2100,2970\n";
    TPrinterCatalog::SetPrintersFile(FDir / "printers.ini");
    TPrinterCatalog::SetCupsEnabled(false);
  }
  void TearDown() override {
    TPrinterCatalog::SetCupsEnabled(true);
    std::filesystem::remove_all(FDir);
  }
  // Counts every entry in the folder, so a leftover working file would show up as well as a
  // finished PDF.
  size_t Delivered() const {
    auto it = std::filesystem::directory_iterator(FDir / "out");
    return std::distance(begin(it), end(it));
  }
  static void DrawBox(TPrintJob& job) {
    Cairo().cairo_rectangle(job.Context(), 600, 600, 1200, 300);
    Cairo().cairo_fill(job.Context());
  }

  std::filesystem::path FDir;
};

}  // namespace

TEST_F(PrintJobTest, PagesGoToThePrintersFolderAsOnePdf) {
  TPrintJobSettings s;
  s.Fields = TPrintJobSettings::jfPaperCode | TPrintJobSettings::jfOrientation;
  s.PaperCode = 9;
  s.Orientation = TPrinterOrientation::poLandscape;
  TPrintJob job(*TPrinterCatalog::Describe("Office"), s);
  // Landscape swaps the sides: 2970 / 254 x 600 = 7015.7 gives 7016 across, and 2100 / 254 x 600 =
  // 4960.6 gives 4961 down.
  EXPECT_EQ(job.PageWidthPixels(), 7016);  // 297 mm at 600 dpi
  EXPECT_EQ(job.PageHeightPixels(), 4961);
  job.StartDoc("Bill 1");
  EXPECT_TRUE(job.Printing());
  job.StartPage();
  job.StartPage();  // a page is already open
  EXPECT_EQ(job.PageNumber(), 1);
  DrawBox(job);
  job.EndPage();
  // Starting from the job's own settings changes just paper and orientation. Reset comes between
  // two pages, and the next StartPage takes the new size.
  TPrintJobSettings letter = job.Settings();
  letter.PaperCode = 1;
  letter.Orientation = TPrinterOrientation::poPortrait;
  job.Reset(letter);
  job.StartPage();
  DrawBox(job);
  job.EndDoc();  // ends the open page
  EXPECT_FALSE(job.Printing());
  ASSERT_EQ(Delivered(), 1u);
  EXPECT_EQ(job.Delivered().parent_path(), FDir / "out");
  // Delivery is already checked here, so without pdfinfo just the page count, sizes and title go
  // untested.
  if (!HavePdfInfo()) GTEST_SKIP() << "pdfinfo is missing";
  std::optional<TPdfInfo> info = ReadPdfInfo(job.Delivered());
  ASSERT_TRUE(info);
  EXPECT_EQ(info->Pages, 2);
  ASSERT_EQ(info->Sizes.size(), 2u);
  EXPECT_NEAR(info->Sizes[0].first, 841.9, 0.2);  // A4 landscape
  EXPECT_NEAR(info->Sizes[0].second, 595.3, 0.2);
  EXPECT_NEAR(info->Sizes[1].first, 612.0, 0.2);  // Letter portrait after the reset
  EXPECT_NEAR(info->Sizes[1].second, 792.0, 0.2);
  EXPECT_EQ(info->Title, "Bill 1");
}

TEST_F(PrintJobTest, OutputFileTakesTheDocumentInsteadOfThePrinter) {
  TPrintJob job(*TPrinterCatalog::Describe("Nowhere"), {});
  // Nowhere has no Folder, so the path given here is what lets EndDoc succeed.
  job.StartDoc("To file", FDir / "copy.pdf");
  job.StartPage();
  job.EndDoc();
  EXPECT_EQ(job.Delivered(), FDir / "copy.pdf");
  EXPECT_TRUE(std::filesystem::exists(FDir / "copy.pdf"));
  // The copy lies beside the out folder, not in it, so the count stays 0.
  EXPECT_EQ(Delivered(), 0u);
}

TEST_F(PrintJobTest, AbortDeliversNothing) {
  {
    TPrintJob job(*TPrinterCatalog::Describe("Office"), {});
    job.StartDoc("Dropped");
    job.StartPage();
    job.Abort();
    EXPECT_FALSE(job.Printing());
    job.EndDoc();  // nothing open
    TPrintJob left(*TPrinterCatalog::Describe("Office"), {});
    left.StartDoc("Left open");
    left.StartPage();
  }  // destroying an open job drops it too
  EXPECT_EQ(Delivered(), 0u);
}

// The screen is refused at StartDoc, but a printer without an outlet not until EndDoc, when the
// document has to go somewhere. Both failures leave Printing() false.
TEST_F(PrintJobTest, RefusesScreenAndPrintersWithoutAnOutlet) {
  TPrintJob screen(*TPrinterCatalog::Describe("Screen"), {});
  EXPECT_THROW(screen.StartDoc("x"), EPrinterError);
  EXPECT_FALSE(screen.Printing());
  TPrintJob nowhere(*TPrinterCatalog::Describe("Nowhere"), {});
  nowhere.StartDoc("x");
  nowhere.StartPage();
  EXPECT_THROW(nowhere.EndDoc(), EPrinterError);
  EXPECT_FALSE(nowhere.Printing());
}
