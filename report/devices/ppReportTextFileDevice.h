#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "report/devices/ppDrawCommands.h"
#include "report/devices/ppFileDevice.h"

class TCanvas;

// Writes each page as plain text on a character grid laid over the paper:
// the texts of the page in rows and columns of a Courier New cell, one line
// per grid row, lines ended by CR LF, nothing between pages.
class TppReportTextFileDevice : public TppFileDevice {
  DECLARE_CLASSINFO()
public:
  explicit TppReportTextFileDevice(TComponent* aOwner = nullptr);
  ~TppReportTextFileDevice() override;

  static std::string DeviceName() { return "ReportTextFile"; }
  std::string GetDeviceName() const override { return DeviceName(); }
  static std::string DefaultExt() { return "txt"; }
  static std::string DefaultExtFilter() { return "Text files|*.TXT|All files|*.*"; }
  static std::string DeviceDescription(int aLanguageIndex);

  void ReceivePage(TppPage* aPage) override;

  // The grid and cell font size of the last page that had text.
  int32_t GetCharactersPerLine() const { return FCharactersPerLine; }
  int32_t GetLinesPerPage() const { return FLinesPerPage; }
  int32_t GetFontSize() const { return FFontSize; }

protected:
  virtual void WritePage(TppPage* aPage);

private:
  struct TTextItem {
    TppDrawText* Text;
    int32_t Top, Left;
  };
  struct TCell {
    int32_t Width, Height;
  };

  void CollectTextItems(TppPage& aPage, TCanvas& aCanvas, std::vector<TTextItem>& aItems);
  TCell CalcCharacterGrid(const TppPage& aPage, const TTextItem& aFirst, TCanvas& aCanvas);
  // The item's text fitted to its field and laid onto the line.
  void PlaceItem(const TTextItem& aItem, const TCell& aCell, std::string& aLine) const;
  void EmitLine(std::string& aLine, int32_t aLineNo, const TppPage& aPage);

  int32_t FCharactersPerLine = 80;
  int32_t FLinesPerPage = 66;
  int32_t FFontSize = 12;
  // The texts made of wrapped lines; kept until the device is freed.
  std::vector<std::unique_ptr<TppDrawText>> FLineItems;
};
