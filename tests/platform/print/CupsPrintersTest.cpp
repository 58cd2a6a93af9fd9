/*
 * Prints to a PDF printer on a private CUPS server and checks the printer list, the paper data and
 * the page sizes of the PDFs that arrive. The test is skipped when the server cannot start, and
 * page sizes are checked only when the PDF tool is present. Both jobs are built from the one
 * printer description read before them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <unistd.h>

#include "platform/graphics/CairoLibrary.h"
#include "tests/support/PdfInfo.h"
#include "tests/support/PrivateCupsServer.h"
#include "platform/print/PrintJob.h"

TEST(CupsPrinters, ListsAPdfPrinterWithItsMediaAndPrintsToIt) {
  TPrivateCupsServer server;
  std::string why = server.Start("OrvanePDF");
  if (!why.empty()) GTEST_SKIP() << why;
  // A path with no file behind it keeps configured printers out, so the list holds the CUPS
  // printer alone.
  TPrinterCatalog::SetPrintersFile("/nonexistent/printers.ini");

  std::vector<TPrinterListing> list = TPrinterCatalog::Printers();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].Name, "OrvanePDF");
  EXPECT_TRUE(list[0].Local);
  // Empty until lpadmin sets a default. The second query must see the change, so the first answer
  // must not be kept.
  EXPECT_EQ(TPrinterCatalog::DefaultPrinter(), "");
  ASSERT_EQ(std::system("lpadmin -d OrvanePDF >/dev/null 2>&1"), 0);
  EXPECT_EQ(TPrinterCatalog::DefaultPrinter(), "OrvanePDF");

  std::optional<TPrinterDescription> p = TPrinterCatalog::Describe("OrvanePDF");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->Source, TPrinterSource::psCups);
  EXPECT_GT(p->XResolution, 0);
  const TPrinterPaper* a4 = p->PaperOfCode(9);
  ASSERT_TRUE(a4) << "no A4 among " << p->Papers.size() << " papers";
  EXPECT_EQ(a4->Width, 2100);
  EXPECT_EQ(a4->Height, 2970);
  EXPECT_FALSE(a4->Media.empty());
  EXPECT_TRUE(p->PaperOfCode(1));  // Letter
  EXPECT_NE(p->Defaults.PaperCode, 0);

  // The process id lets WaitForPdf tell this run's file from one left by an earlier run.
  const std::string title = "orvanetest" + std::to_string(getpid());
  TPrintJobSettings s;
  s.Fields = TPrintJobSettings::jfPaperCode;
  s.PaperCode = 9;
  TPrintJob job(*p, s);
  job.StartDoc(title);
  job.StartPage();
  Cairo().cairo_rectangle(job.Context(), 100, 100, 400, 200);
  Cairo().cairo_fill(job.Context());
  job.EndDoc();
  EXPECT_GT(job.JobId(), 0);

  std::filesystem::path pdf = TPrivateCupsServer::WaitForPdf(title);
  ASSERT_FALSE(pdf.empty()) << "no PDF arrived in " << TPrivateCupsServer::PdfFolder();
  if (HavePdfInfo()) {
    std::optional<TPdfInfo> info = ReadPdfInfo(pdf);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->Pages, 1);
    ASSERT_EQ(info->Sizes.size(), 1u);
    EXPECT_NEAR(info->Sizes[0].first, 595.3, 1.0);  // A4
    EXPECT_NEAR(info->Sizes[0].second, 841.9, 1.0);
  }
  std::filesystem::remove(pdf);

  // A size of its own reaches the printer as a custom medium.
  TPrintJobSettings custom;
  // Both flags are set so that the width and length count beside the code. They are in tenths of a
  // millimetre: 1000 is 100 mm, or 100 / 25.4 * 72 = 283.5 points.
  custom.Fields = TPrintJobSettings::jfPaperCode | TPrintJobSettings::jfPaperSize;
  custom.PaperCode = 256;
  custom.PaperWidth = 1000;
  custom.PaperLength = 1500;
  TPrintJob label(*p, custom);
  label.StartDoc(title + "custom");
  label.StartPage();
  label.EndDoc();
  pdf = TPrivateCupsServer::WaitForPdf(title + "custom");
  ASSERT_FALSE(pdf.empty());
  if (HavePdfInfo()) {
    std::optional<TPdfInfo> info = ReadPdfInfo(pdf);
    ASSERT_TRUE(info && info->Sizes.size() == 1);
    EXPECT_NEAR(info->Sizes[0].first, 283.5, 1.0);  // 100 x 150 mm
    EXPECT_NEAR(info->Sizes[0].second, 425.2, 1.0);
  }
  std::filesystem::remove(pdf);
  TPrinterCatalog::SetPrintersFile({});
}
