#pragma once
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "report/devices/ppPrinterDevice.h"
#include "report/page/ppPublisher.h"
#include "tests/report/devices/FileDeviceFixture.h"
#include "tests/report/model/PrinterFixture.h"
#include "tests/support/ExternalTools.h"

// A file printer "Office" at 300 dpi whose jobs land as PDF files in the test's
// folder, and pages "Page 1" to "Page N" on A4 handed to the printer device.
class PrinterDeviceFixture : public PrinterFixture {
protected:
  static constexpr int32_t kA4Width = 210000, kA4Height = 297000;

  void SetUp() override {
    UsePrinters("[Printer Office]\nResolution=300\nPaper=9,A4,2100,2970\nPaper=1,Letter,2159,2794\n"
                "Copies=99\nCollate=1\nDuplex=1\nDefault=1\n");
  }

  TppPage& AddPage(const std::string& aText) {
    TppPage& page = Feeder.AddPage(kA4Width, kA4Height);
    page.GetPrinterSetup()->SetPaperName("A4");
    page.SetDocumentName("Bill");
    AddText(page, aText, 20000, 20000, 60000, 0, "Arial", 12);
    return page;
  }
  void AddPages(int aCount) {
    for (int i = 1; i <= aCount; ++i) AddPage("Page " + std::to_string(i));
  }

  // Applies the setup to every page and to the device's printer, then prints.
  void Print(TppPrinterSetup& aSetup) {
    for (auto& page : Feeder.Pages) {
      TppPrinterSetup* own = page->GetPrinterSetup();
      own->SetCopies(aSetup.GetCopies());
      own->SetCollation(aSetup.GetCollation());
      own->SetDelegateCopies(aSetup.GetDelegateCopies());
      own->SetDuplex(aSetup.GetDuplex());
    }
    Device.GetPrinter()->SetPrinterSetup(aSetup);
    Device.SetPublisher(&Publisher);
    Device.RequestPages();
  }


  TppPublisher Publisher;
  TPageFeeder Feeder{Publisher};
  TppPrinterDevice Device;
};

// A page of a PDF rendered in grey at a resolution, as pdftoppm makes it.
struct TGrayPage {
  int Width = 0, Height = 0;
  std::vector<unsigned char> Pixels;
  unsigned char At(int aX, int aY) const { return Pixels[static_cast<size_t>(aY) * Width + aX]; }
};

// The grey map (PGM) a command prints; empty when it prints none.
inline TGrayPage ReadGray(const std::string& aCommand) {
  const std::string pgm = RunTool(aCommand);
  TGrayPage page;
  int maxValue = 0, consumed = 0;
  if (std::sscanf(pgm.c_str(), "P5 %d %d %d%n", &page.Width, &page.Height, &maxValue, &consumed) != 3) return {};
  const size_t start = static_cast<size_t>(consumed) + 1;
  if (pgm.size() < start + static_cast<size_t>(page.Width) * page.Height) return {};
  page.Pixels.assign(pgm.begin() + static_cast<std::ptrdiff_t>(start), pgm.end());
  return page;
}

inline TGrayPage RenderGray(const std::filesystem::path& aPdf, int aPage, int aDpi) {
  return ReadGray("pdftoppm -gray -r " + std::to_string(aDpi) + " -f " + std::to_string(aPage) + " -l " +
                  std::to_string(aPage) + " " + Quoted(aPdf.string()));
}
