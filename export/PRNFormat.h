#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "export/ExtraFormat.h"

// Lays the texts of each page out on the character grid of a dot-matrix
// printer and writes them in the OEM code page, with the printer's control
// codes for pitch, styles and page ends.
class TPRNFormat : public TExtraFormat {
public:
  void WriteText(const std::string& aText) override;
  void StartDocument() override;
  void EndPage() override;
  void WriteItems(const std::vector<TReportItem*>& aItems) override;

private:
  // One text of the page on the grid: its first line and column, its lines and style codes.
  struct TGridText {
    int32_t Line = 0, Column = 0;
    std::vector<std::string> Lines;
    std::string On, Off;
  };

  bool Codes() const { return FOptions.PrinterType == TReportPrinterType::ptEpson; }
  TGridText Place(const TReportTextItem& aItem) const;
  void WriteGrid();

  TPRNFormatOptions FOptions;
  int32_t FCharsPerInch = 10, FLinesPerInch = 6;
  // The page's texts, gathered over its row groups so that every line is written once.
  std::vector<TGridText> FTexts;
  int32_t FLastLine = 0;
};
