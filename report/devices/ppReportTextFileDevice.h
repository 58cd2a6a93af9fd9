#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/Canvas.h"
#include "report/page/ppDrawCommands.h"
#include "report/devices/ppFileDevice.h"


// Writes each page as plain text on a character grid laid over the paper:
// the texts of the page in rows and columns of a Courier New cell, one line
// per grid row, lines ended by CR LF, nothing between pages.
class TppReportTextFileDevice : public TppFileDevice {
  DECLARE_CLASSINFO()
public:
  explicit TppReportTextFileDevice(TComponent* aOwner = nullptr);

  static std::string DeviceName() { return "ReportTextFile"; }
  std::string GetDeviceName() const override { return DeviceName(); }
  static std::string DefaultExt() { return "txt"; }
  static std::string DefaultExtFilter() { return "Text files|*.TXT|All files|*.*"; }
  static std::string DeviceDescription(int aLanguageIndex);
  // The font whose "0" sizes the text grid's cells.
  static std::string CellFontName() { return "Courier New"; }


  // The grid and cell font size of the last page that had text.
  int32_t GetCharactersPerLine() const { return FCharactersPerLine; }
  int32_t GetLinesPerPage() const { return FLinesPerPage; }
  int32_t GetFontSize() const { return FFontSize; }

  // A page's texts, memos among them, are collected as items to lay onto the grid.
  bool DrawText(const TppDrawText& aText) override;
  bool DrawMemoText(const TppDrawText& aText) override;
  bool DrawRichText(const TppDrawRichText& aRichText) override;

protected:
  void WritePage(TppPage* aPage) override;

private:
  // A text of the page or one wrapped line of it.
  struct TTextItem {
    std::string Text;
    const TFont* Font;
    int32_t Top, Left, Width;
    int Alignment;
    bool AutoSize;
  };
  struct TCell {
    int32_t Width, Height;
  };

  TCell CalcCharacterGrid(const TppPage& aPage, const TTextItem& aFirst, TCanvas& aCanvas);
  // The item's text fitted to its field and laid onto the line.
  static void PlaceItem(const TTextItem& aItem, const TCell& aCell, std::string& aLine);
  // Appends the line to the page's output and starts a blank one.
  void EmitLine(std::string& aLine, int32_t aLineNo, const TppPage& aPage, std::string& aOutput) const;

  // Screen-compatible: the grid is the same on every machine.
  TCanvas FCanvas;
  std::vector<TTextItem> FItems;
  int32_t FCharactersPerLine = 80;
  int32_t FLinesPerPage = 66;
  int32_t FFontSize = 12;
};
