#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/graphics/Bitmap.h"
#include "report/page/ppDevice.h"

class TppBorder;
class TppDraw2DBarCode;
class TppDrawRichText;
class TppDrawBarCode;
class TppDrawImage;
class TppDrawLine;
class TppDrawShape;
class TppDrawText;
class TppViewer;

// A found text marked on the page on display.
struct TppTextHighlight {
  const TppDrawText* Command = nullptr;  // one of the current page's texts
  size_t Line = 0;                       // of its shown lines
  size_t Start = 0, Length = 0;          // bytes of that line
  bool Current = false;                  // the match the search stands on
};

// Draws one page at a time into an off-screen bitmap at the viewer's zoom; the
// viewer shows the bitmap and asks the device for other pages. It keeps its own
// copy of the page on display so that pending texts can be redrawn in place.
class TppScreenDevice : public TppRasterDevice {
  DECLARE_CLASSINFO()
public:
  explicit TppScreenDevice(TComponent* aOwner = nullptr);
  ~TppScreenDevice() override;

  static std::string DeviceName() { return "Screen"; }
  std::string GetDeviceName() const override { return DeviceName(); }
  bool FinalPagesOnly() const override { return false; }
  void StartJob() override;
  void CancelJob() override;
  void EndJob() override;
  void Reset() override;
  void SetStatus(const std::string& aValue) override;
  void Redraw(TppDrawCommand* aDrawCommand) override;
  void ReceivePage(TppPage* aPage) override;
  void EventNotify(TppCommunicator* aSender, TppEventID aEventID, TraParamList* aParams) override;

  bool DrawShape(const TppDrawShape& aCommand) override;
  bool DrawLine(const TppDrawLine& aCommand) override;
  bool DrawImage(const TppDrawImage& aCommand) override;
  bool DrawText(const TppDrawText& aCommand) override;
  bool DrawMemoText(const TppDrawText& aCommand) override;
  bool DrawBarCode(const TppDrawBarCode& aCommand) override;
  bool Draw2DBarCode(const TppDraw2DBarCode& aCommand) override;
  bool DrawRichText(const TppDrawRichText& aCommand) override;
  virtual void DrawGraphic(const TppDrawImage& aCommand);

  void GotoFirstPage();
  void GotoLastPage();
  void GotoPage(int32_t aPageNo);
  int32_t CurrentPageNo() const;
  TppPage* CurrentPage() const { return FPage.get(); }
  void CancelReport();
  TppDrawCommand* FindClickableCommand(int32_t aX, int32_t aY) const;
  // Where the command lies on the bitmap at the current zoom, in pixels.
  TRect CalcDeviceRect(const TppDrawCommand& aCommand) const;
  // What drawing measured of a text of the page on display, for the text-search highlighter:
  // the font height in pixels, the line step and the width in microns; zeros for a text not drawn.
  struct TTextMeasures {
    int32_t FontHeight = 0, Height = 0, Width = 0;
  };
  TTextMeasures GetTextMeasures(const TppDrawText& aText) const;
  void ResetView();
  void DrawCurrentPage();
  // Marks found texts from the next drawing on; a new page clears them.
  const std::vector<TppTextHighlight>& GetTextHighlights() const { return FTextHighlights; }
  void SetTextHighlights(std::vector<TppTextHighlight> aValue) { FTextHighlights = std::move(aValue); }

  TppViewer* GetViewer() const { return FViewer; }
  TBitmap& GetBitmap() { return *FBitmap; }
  TCanvas& GetCanvas() { return FBitmap->Canvas(); }
  int32_t GetPageWidth() const { return FPageWidth; }
  int32_t GetPageHeight() const { return FPageHeight; }
  double GetScaleX() const { return FScaleX; }
  double GetScaleY() const { return FScaleY; }
  TPoint GetPageOffset() const { return FPageOffset; }
  int32_t GetZoomPercentage() const { return FZoomPercentage; }
  bool GetStatusEnabled() const { return FStatusEnabled; }
  void SetStatusEnabled(bool aValue) { FStatusEnabled = aValue; }

  TNotifyEvent OnPageDrawn;

private:
  struct TTextLayout;
  int32_t CalcZoom();
  void SizePage();
  void NewBitmap(int32_t aWidth, int32_t aHeight);
  void DrawBorder(const TppDrawCommand& aCommand, const TRect& aRect);
  int32_t BorderThickness(const TppBorder& aBorder) const;
  // Where a barcode starts: its device rectangle's corner inside the border's left and top lines.
  TPoint InsideBorder(const TppDrawCommand& aCommand) const;
  void SelectTextFont(const TppDrawText& aCommand);
  // The device rectangle, grown to a line for an auto-sized single line.
  TRect TextRect(const TppDrawText& aCommand, int32_t aLineHeight) const;
  void DrawTextLines(const TppDrawText& aCommand, TTextLayout& aLayout);
  void FillTextBackground(const TppDrawText& aCommand, const TRect& aRect);
  void DrawRotatedText(const TppDrawText& aCommand);
  void MarkFoundText(const TppDrawText& aCommand, size_t aLine, const std::string& aText, int32_t aX,
                     const TRect& aLineRect, const TTextLayout& aLayout);
  void DrawStrokes(TRect aRect, int aSide, int32_t aThickness);
  int32_t ScreenPpi() const;
  int32_t PageWidthPixels() const;
  int32_t PageHeightPixels() const;
  bool ReportCompleted() const;

  TppViewer* FViewer = nullptr;
  std::unique_ptr<TppPage> FPage;
  std::unique_ptr<TBitmap> FBitmap;
  int32_t FPageWidth = 0;
  int32_t FPageHeight = 0;
  double FScaleX = 1.0;
  double FScaleY = 1.0;
  TPoint FPageOffset{0, 0};
  int32_t FZoomPercentage = 100;
  bool FStatusEnabled = true;
  // A redrawn pending text covers its old value.
  bool FOpaqueText = false;
  std::unordered_map<const TppDrawText*, TTextMeasures> FTextMeasures;
  std::vector<TppTextHighlight> FTextHighlights;
};

// Enters "Screen" in the device registry; the program calls it at start (a
// registration in a static library's initialiser would be dropped by the linker).
void ppRegisterScreenDevice();
void ppUnregisterScreenDevice();
