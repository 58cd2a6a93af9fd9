/*
 * Swaps the machine's printers for ones described in a file the running test writes, with a folder
 * that collects the output. Use writes the file, points the catalog at it and refreshes the shared
 * list; Restore deletes the folder and ends the swap. PrinterFixture runs the pair through SetUp
 * and TearDown, while a TTestPrinters object runs Restore when it is destroyed.
 */
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/print/PrinterCatalog.h"
#include "report/model/ppPrinter.h"
#include "report/model/ppPrinterList.h"

// Printers from a printers file of the test's own; the printing system is not asked.
class TTestPrinters {
public:
  TTestPrinters() = default;
  explicit TTestPrinters(const std::string& aText) { Use(aText); }
  ~TTestPrinters() { Restore(); }
  TTestPrinters(const TTestPrinters&) = delete;
  TTestPrinters& operator=(const TTestPrinters&) = delete;

  static void Use(const std::string& aText) {
    std::filesystem::create_directories(Dir() / "out");
    // The Folder line falls into whichever section ends aText, so aText must end with a newline.
    // The temporary stream closes with this statement, which completes the file before the
    // refresh.
    std::ofstream(Dir() / "printers.ini") << aText << "Folder=" << (Dir() / "out").string() << "\n";
    TPrinterCatalog::SetPrintersFile(Dir() / "printers.ini");
    TPrinterCatalog::SetCupsEnabled(false);
    ppGetPrinterList()->Refresh();
    ppGetPrinterList()->GetDefaultPrinterName();
  }
  static void Restore() {
    std::filesystem::remove_all(Dir());
    // The folder is already gone, so this path names no file. CUPS stays off until the list has
    // been refreshed.
    TPrinterCatalog::SetPrintersFile(Dir() / "none.ini");
    ppGetPrinterList()->Refresh();
    ppGetPrinterList()->GetDefaultPrinterName();
    TPrinterCatalog::SetCupsEnabled(true);
  }
  // The folder of the running test; jobs land in its "out".
  static std::filesystem::path Dir() {
    // current_test_info() is null outside a running test, so Use, Restore and Jobs need one in
    // progress.
    return std::filesystem::temp_directory_path() /
           ("ppprinter-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  // The PDF files the printers' folder received, in name order.
  static std::vector<std::filesystem::path> Jobs() {
    std::vector<std::filesystem::path> files;
    // The iterator's order is unspecified, hence the sort below.
    for (const auto& entry : std::filesystem::directory_iterator(Dir() / "out")) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
  }
};

class PrinterFixture : public ::testing::Test {
protected:
  static const char* DefaultPrinters() {
    return "[Printer Office]\n"
           "Resolution=600x300\n"
           "Paper=1,Letter,2159,2794\n"
           "Paper=256,Big Custom,1000,1000\n"
           "Paper=9,A4,2100,2970\n"
           "Paper=5,Legal,2159,3556\n"
           "Paper=20,Envelope #10,1048,2413\n"
           "Bin=1,Upper Tray\n"
           "Bin=4,Manual Feed\n"
           "Copies=99\nCollate=1\nDuplex=1\n"
           "Default=1\n";
  }

  void SetUp() override { UsePrinters(DefaultPrinters()); }
  void TearDown() override { TTestPrinters::Restore(); }
  void UsePrinters(const std::string& text) { TTestPrinters::Use(text); }
  static std::filesystem::path Dir() { return TTestPrinters::Dir(); }
  static std::vector<std::filesystem::path> Jobs() { return TTestPrinters::Jobs(); }
};
