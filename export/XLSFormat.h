#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "export/ExtraFormat.h"
#include "platform/core/StringList.h"

// Writes a single-sheet worksheet of the 4.0 binary record format: each row
// group a row, each text a label or number cell, each picture an embedded
// bitmap object. Cells collect in Buffer; the globals go around them at the end.
class TXLSFormat : public TExtraFormat {
public:
  void StartDocument() override;
  void EndDocument() override;
  void WriteItems(const std::vector<TReportItem*>& aItems) override;
  std::string DefaultExtension() const override { return "XLS"; }

private:
  void WriteRow(const std::vector<TReportItem*>& aItems);
  void WriteCell(const TReportTextItem& aItem, int32_t aColumn);
  void WriteLabel(const std::string& aLabel, int32_t aColumn, uint32_t aCellFormat);
  void WritePicture(const TReportImageItem& aItem);
  void WriteGlobals();
  void WriteCellFormats();

  // The position of the entry in the list, appending it when new.
  static int32_t EntryIndex(TStringList& aList, const std::string& aEntry);
  int32_t FontNumber(const TFont& aFont);
  int32_t ColorIndex(TColor aColor);
  int32_t CellFormatIndex(const TReportTextItem& aItem, const std::string& aFormat, uint8_t aAlignment);
  std::string FontEntry(const std::string& aName, int32_t aSize, TFontStyles aStyle, TColor aColor);

  TXLSFormatOptions FOptions;
  TStringList FFonts, FFormats, FPalette, FCellFormats;
  int32_t FImageNumber = 0;
};
