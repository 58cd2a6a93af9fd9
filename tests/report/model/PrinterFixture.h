#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/print/PrinterCatalog.h"
#include "report/model/ppPrinter.h"
#include "report/model/ppPrinterList.h"

// Printers from a printers file of the test's own; the printing system is not asked.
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

  void TearDown() override {
    std::filesystem::remove_all(Dir());
    TPrinterCatalog::SetPrintersFile(Dir() / "none.ini");
    ppGetPrinterList()->Refresh();
    ppGetPrinterList()->GetDefaultPrinterName();
    TPrinterCatalog::SetCupsEnabled(true);
  }

  void UsePrinters(const std::string& text) {
    std::filesystem::create_directories(Dir() / "out");
    std::ofstream(Dir() / "printers.ini") << text << "Folder=" << (Dir() / "out").string() << "\n";
    TPrinterCatalog::SetPrintersFile(Dir() / "printers.ini");
    TPrinterCatalog::SetCupsEnabled(false);
    ppGetPrinterList()->Refresh();
    ppGetPrinterList()->GetDefaultPrinterName();
  }

  static std::filesystem::path Dir() {
    return std::filesystem::temp_directory_path() /
           ("ppprinter-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
};
