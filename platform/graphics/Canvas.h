#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/FontEngine.h"
#include "platform/graphics/Graphics.h"

struct _cairo;
struct _cairo_surface;
class TGraphic;

// DrawText formats.
constexpr uint32_t DT_TOP = 0x0, DT_LEFT = 0x0, DT_CENTER = 0x1, DT_RIGHT = 0x2, DT_VCENTER = 0x4,
                   DT_BOTTOM = 0x8, DT_WORDBREAK = 0x10, DT_SINGLELINE = 0x20, DT_EXPANDTABS = 0x40,
                   DT_TABSTOP = 0x80, DT_NOCLIP = 0x100, DT_EXTERNALLEADING = 0x200, DT_CALCRECT = 0x400,
                   DT_NOPREFIX = 0x800;

// Raster operations of CopyRect and of drawing bitmaps.
using TCopyMode = uint32_t;
constexpr TCopyMode cmBlackness = 0x00000042, cmDstInvert = 0x00550009, cmMergeCopy = 0x00C000CA,
                    cmMergePaint = 0x00BB0226, cmNotSrcCopy = 0x00330008, cmNotSrcErase = 0x001100A6,
                    cmPatCopy = 0x00F00021, cmPatInvert = 0x005A0049, cmPatPaint = 0x00FB0A09,
                    cmSrcAnd = 0x008800C6, cmSrcCopy = 0x00CC0020, cmSrcErase = 0x00440328,
                    cmSrcInvert = 0x00660046, cmSrcPaint = 0x00EE0086, cmWhiteness = 0x00FF0062;

// One operation of a recorded drawing list (a metafile), with the tools in force.
enum class TCanvasOp : uint8_t {
  coLineTo, coRectangle, coRoundRect, coEllipse, coPolygon, coPolyline, coFillRect, coFrameRect, coTextOut,
  coTextRect, coDrawText, coTabbedTextOut, coIntersectClip, coResetClip, coStretchDraw, coSetPixel
};

struct TCanvasRecord {
  TCanvasOp Op = TCanvasOp::coLineTo;
  TRect Rect;               // bounds, text or clip rectangle, destination; the end of a line
  TPoint Point;             // start of a line, text origin, corner ellipse of a round rectangle
  std::vector<TPoint> Points;
  std::string Text;
  uint32_t Format = 0;      // DrawText format; tab origin of tabbed text
  std::vector<int32_t> Tabs;
  TColor Color = clBlack;   // of a pixel
  TColor PenColor = clBlack;
  TPenStyle PenStyle = TPenStyle::psSolid;
  int32_t PenWidth = 1;
  TPenMode PenMode = TPenMode::pmCopy;
  TColor BrushColor = clWhite;
  TBrushStyle BrushStyle = TBrushStyle::bsSolid;
  TLogFont Font;            // height in pixels of the recording canvas
  TColor FontColor = clBlack;
  TCopyMode CopyMode = 0;
  int32_t JustifyExtra = 0, JustifyBreaks = 0;
  std::shared_ptr<const TGraphic> Graphic;  // a copy taken when it was drawn
  TRect Bounds;             // what the operation may touch, for the size of the list
};
using TCanvasRecords = std::vector<TCanvasRecord>;

// Drawing on a cairo surface with the class library's canvas interface. Coordinates are
// device pixels of the canvas; text is code-page bytes measured with GDI-like metrics.
// A canvas without a surface is a screen-compatible measuring canvas at 96 dpi.
class TCanvas {
public:
  TCanvas();
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;
  virtual ~TCanvas();

  TFont& Font() { return FFont; }
  // Selects a logical font over the canvas font (as selecting a font handle into a device
  // context): text uses it, unscaled, until it is deselected with nullptr.
  void SelectLogFont(const TLogFont* font);
  const TLogFont* SelectedLogFont() const { return FSelected ? &*FSelected : nullptr; }
  TPen& Pen() { return FPen; }
  TBrush& Brush() { return FBrush; }
  TCopyMode GetCopyMode() const { return FCopyMode; }
  void SetCopyMode(TCopyMode mode) { FCopyMode = mode; }
  TPoint GetPenPos() const { return FPenPos; }
  void SetPenPos(TPoint p) { FPenPos = p; }

  // Logical pixels per inch, as GetDeviceCaps(LOGPIXELSX/LOGPIXELSY).
  int32_t PixelsPerInchX() const { return FPpiX; }
  int32_t PixelsPerInchY() const { return FPpiY; }
  // Bits per pixel of the surface (1 for monochrome bitmaps), 24 for a measuring canvas.
  int32_t BitsPerPixel() const { return FBitsPerPixel; }
  // Glyph and line edges: smooth, or hard for one-bit surfaces.
  void SetAntialias(bool on);

  // The cairo context; created on first use (a measuring canvas draws into 1 x 1 pixel).
  _cairo* Handle();
  bool HandleAllocated() const { return FCairo != nullptr; }

  // Shapes.
  void MoveTo(int32_t x, int32_t y);
  void LineTo(int32_t x, int32_t y);
  void Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
  void RoundRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3);
  void Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void Ellipse(const TRect& r) { Ellipse(r.Left, r.Top, r.Right, r.Bottom); }
  void Polygon(const std::vector<TPoint>& points);
  void Polyline(const std::vector<TPoint>& points);
  void FillRect(const TRect& r);
  void FrameRect(const TRect& r);

  // Text.
  void TextOut(int32_t x, int32_t y, std::string_view text);
  void TextRect(const TRect& r, int32_t x, int32_t y, std::string_view text);
  TSize TextExtent(std::string_view text);
  int32_t TextWidth(std::string_view text) { return TextExtent(text).cx; }
  int32_t TextHeight(std::string_view text) { return TextExtent(text).cy; }
  const TTextMetric& GetTextMetrics();
  // DrawText: returns the height of the text; DT_CALCRECT only measures into r.
  int32_t DrawText(std::string_view text, TRect& r, uint32_t format);
  // GetTabbedTextExtent: width in the low 16 bits, height in the high 16 bits.
  uint32_t GetTabbedTextExtent(std::string_view text, int32_t tabCount, const int32_t* tabPositions);
  TSize TabbedTextOut(int32_t x, int32_t y, std::string_view text, int32_t tabCount,
                      const int32_t* tabPositions, int32_t tabOrigin);
  // Spreads extra pixels over the blanks of the text drawn next (SetTextJustification).
  void SetTextJustification(int32_t extra, int32_t breakCount);

  // Clipping: a rectangle intersected with the current clip, or none (the whole surface).
  void IntersectClipRect(const TRect& r);
  void ResetClip();
  TRect ClipRect();

  // Pictures and pixels.
  void Draw(int32_t x, int32_t y, TGraphic& graphic);
  void StretchDraw(const TRect& r, TGraphic& graphic);
  void CopyRect(const TRect& dest, TCanvas& source, const TRect& sourceRect);
  TColor GetPixel(int32_t x, int32_t y);
  void SetPixel(int32_t x, int32_t y, TColor color);

  // While a list is set, every drawing operation is also appended to it.
  void SetRecording(TCanvasRecords* records) { FRecording = records; }
  // Plays a list recorded on a canvas of width x height pixels, stretched onto r.
  void PlayRecords(const TCanvasRecords& records, int32_t width, int32_t height, const TRect& r);

  // Paints a surface (of any kind) stretched onto r with a raster operation.
  void PaintSurface(_cairo_surface* surface, const TRect& sourceRect, const TRect& r, TCopyMode mode);

protected:
  // Binds a surface; unitScale maps canvas pixels to surface units (PDF surfaces are in points).
  void BindSurface(_cairo_surface* surface, int32_t width, int32_t height, int32_t ppiX, int32_t ppiY,
                   int32_t bitsPerPixel, double unitScaleX = 1.0, double unitScaleY = 1.0);
  void ReleaseSurface();
  // Leaves the canvas measuring at a resolution: its 1 x 1 pixel surface is made
  // when something is first drawn, so that measuring alone needs no drawing library.
  void BindMeasuring(int32_t ppiX, int32_t ppiY);
  // The resolution of a canvas that has no surface of its own (a recording canvas).
  void SetResolution(int32_t ppiX, int32_t ppiY) {
    FPpiX = ppiX;
    FPpiY = ppiY;
  }
  _cairo_surface* Surface() const { return FSurface; }
  // Called before the canvas draws or measures (device canvases keep the font's size here).
  virtual void Changing() {}
  // Sets the font's resolution keeping its size in points, so text has its printed size.
  void KeepFontSizeAt(int32_t pixelsPerInch);
  // Gives subclasses the chance to bring their pixels up to date before they are read.
  virtual void Changed() {}

private:
  TFont FFont;
  TPen FPen;
  TBrush FBrush;
  TCopyMode FCopyMode = cmSrcCopy;
  TPoint FPenPos;
  int32_t FPpiX = ScreenPixelsPerInch, FPpiY = ScreenPixelsPerInch;
  int32_t FBitsPerPixel = 24;
  int32_t FWidth = 1, FHeight = 1;
  double FUnitX = 1.0, FUnitY = 1.0;
  bool FAntialias = true;
  _cairo_surface* FSurface = nullptr;
  _cairo* FCairo = nullptr;
  bool FOwnsSurface = false;
  TFontFace* FFace = nullptr;
  // What FFace was found by, when it came from the font: a change that keeps them keeps the face.
  struct TFaceKey {
    std::string Name;
    int32_t Height = 0;
    bool Bold = false, Italic = false;
    bool Matches(const TFont& aFont) const;
  };
  TFaceKey FFaceKey;
  std::optional<TLogFont> FSelected;
  int32_t FJustifyExtra = 0, FJustifyBreaks = 0;
  std::vector<TRect> FClips;
  TCanvasRecords* FRecording = nullptr;
  bool FPlaying = false;

  TFontFace& Face();
  bool Recording() const { return FRecording && !FPlaying; }
  TCanvasRecord& Record(TCanvasOp op, const TRect& bounds);
  void ApplyBaseMatrix();
  void SetSourceColor(TColor color);
  bool ApplyPen();
  bool ApplyBrush();
  void FillAndStroke();
  void DrawGlyphs(int32_t x, int32_t y, std::string_view text, const TRect* clip, bool opaque);
  int32_t LineWidth(std::string_view text, bool expandTabs, int32_t tabWidth);
  void DrawTextLine(int32_t x, int32_t y, std::string_view text, bool expandTabs, int32_t tabWidth);
  int32_t TabbedWidth(std::string_view text, int32_t tabCount, const int32_t* tabs, int32_t origin,
                      int32_t x, std::vector<std::pair<std::string_view, int32_t>>* runs);
};
