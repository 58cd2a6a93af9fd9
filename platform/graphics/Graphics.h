/*
 * Declares the values and tools that drawing code shares: geometry, colours, fonts, pens and
 * brushes. Font, pen and brush derive from TGraphicsObject, whose Changed passes each reported
 * change to a single OnChange callback, so an owner can react without knowing which property
 * moved. Colours are plain integers that hold either an RGB value or a system colour index, and
 * need ColorToRGB before their channels are read. TLogFont is a plain record that a TFont can be
 * filled from and turned into.
 */
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/Persistent.h"
#include "platform/core/Set.h"
#include "platform/core/TypInfo.h"

// Geometry of the drawing layer: integer device units, right and bottom exclusive.
struct TPoint {
  int32_t X = 0, Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TSize {
  int32_t cx = 0, cy = 0;
  friend bool operator==(const TSize&, const TSize&) = default;
};

struct TRect {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  int32_t Width() const { return Right - Left; }
  int32_t Height() const { return Bottom - Top; }
  // A rectangle whose edges are reversed counts as empty too, though its Width or Height is then
  // negative.
  bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  friend bool operator==(const TRect&, const TRect&) = default;
};

inline TRect Rect(int32_t l, int32_t t, int32_t r, int32_t b) { return TRect{l, t, r, b}; }
// Takes a size where Rect takes the far edges: Bounds(10, 20, 30, 40) has Right 40 and Bottom 60.
inline TRect Bounds(int32_t l, int32_t t, int32_t w, int32_t h) { return TRect{l, t, l + w, t + h}; }
inline TPoint Point(int32_t x, int32_t y) { return TPoint{x, y}; }

// Colours are 0x00BBGGRR; the high byte 0x80 marks a system colour index.
using TColor = int32_t;

// Red is in the low byte, so clRed is 0x0000FF and clBlue 0xFF0000. clNone and clDefault have bits
// set above the 24 colour bits, so they equal no RGB value, and they are positive, so they are not
// taken for system colours.
constexpr TColor clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000, clOlive = 0x008080,
                 clNavy = 0x800000, clPurple = 0x800080, clTeal = 0x808000, clGray = 0x808080,
                 clSilver = 0xC0C0C0, clRed = 0x0000FF, clLime = 0x00FF00, clYellow = 0x00FFFF,
                 clBlue = 0xFF0000, clFuchsia = 0xFF00FF, clAqua = 0xFFFF00, clWhite = 0xFFFFFF,
                 clLtGray = clSilver, clDkGray = clGray, clMoneyGreen = 0xC0DCC0, clSkyBlue = 0xF0CAA6,
                 clCream = 0xF0FBFF, clMedGray = 0xA4A0A0, clNone = 0x1FFFFFFF, clDefault = 0x20000000;

// The cast makes the value negative, and ColorToRGB recognises system colours by that sign.
constexpr TColor clSystemColor = static_cast<TColor>(0x80000000u);
// The number is the position in the system colour table of Graphics.cpp, so the two must stay in
// step. Index 25 has a table entry but no constant.
constexpr TColor clScrollBar = clSystemColor | 0, clBackground = clSystemColor | 1,
                 clActiveCaption = clSystemColor | 2, clInactiveCaption = clSystemColor | 3,
                 clMenu = clSystemColor | 4, clWindow = clSystemColor | 5, clWindowFrame = clSystemColor | 6,
                 clMenuText = clSystemColor | 7, clWindowText = clSystemColor | 8,
                 clCaptionText = clSystemColor | 9, clActiveBorder = clSystemColor | 10,
                 clInactiveBorder = clSystemColor | 11, clAppWorkSpace = clSystemColor | 12,
                 clHighlight = clSystemColor | 13, clHighlightText = clSystemColor | 14,
                 clBtnFace = clSystemColor | 15, clBtnShadow = clSystemColor | 16,
                 clGrayText = clSystemColor | 17, clBtnText = clSystemColor | 18,
                 clInactiveCaptionText = clSystemColor | 19, clBtnHighlight = clSystemColor | 20,
                 cl3DDkShadow = clSystemColor | 21, cl3DLight = clSystemColor | 22,
                 clInfoText = clSystemColor | 23, clInfoBk = clSystemColor | 24,
                 clHotLight = clSystemColor | 26, clGradientActiveCaption = clSystemColor | 27,
                 clGradientInactiveCaption = clSystemColor | 28, clMenuHighlight = clSystemColor | 29,
                 clMenuBar = clSystemColor | 30;

// The RGB value of a colour, system colours taken from the classic desktop scheme.
TColor ColorToRGB(TColor color);
// The three channel readers work on RGB values only. Pass a system colour through ColorToRGB
// first: clWindow is 0x80000005, and its low byte would read as a red of 5.
inline uint8_t GetRValue(TColor c) { return c & 0xFF; }
inline uint8_t GetGValue(TColor c) { return (c >> 8) & 0xFF; }
inline uint8_t GetBValue(TColor c) { return (c >> 16) & 0xFF; }
// RGB(0x12, 0x34, 0x56) gives 0x563412, with the top byte zero.
inline TColor RGB(uint8_t r, uint8_t g, uint8_t b) { return r | (g << 8) | (b << 16); }
// Streams write colours by name ("clWindowText") or as "$00BBGGRR".
std::string ColorToString(TColor color);
TColor StringToColor(const std::string& text);
// False when the colour has no name; ColorToString then falls back to the hexadecimal form.
bool ColorToIdent(int32_t color, std::string& ident);
bool IdentToColor(const std::string& ident, int32_t& color);

PUBLISHED_ENUM(TFontStyle, fsBold, fsItalic, fsUnderline, fsStrikeOut);
using TFontStyles = TSet<TFontStyle>;
PUBLISHED_ENUM(TFontPitch, fpDefault, fpVariable, fpFixed);
using TFontCharset = uint8_t;
// Charset values without a constant here still have names in the table of Graphics.cpp.
constexpr TFontCharset ANSI_CHARSET = 0, DEFAULT_CHARSET = 1, CHINESEBIG5_CHARSET = 136;
// Character sets stream by name ("DEFAULT_CHARSET").
bool CharsetToIdent(int32_t charset, std::string& ident);
bool IdentToCharset(const std::string& ident, int32_t& charset);

PUBLISHED_ENUM(TPenStyle, psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame);
PUBLISHED_ENUM(TPenMode, pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot,
               pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor);
PUBLISHED_ENUM(TBrushStyle, bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross,
               bsDiagCross);

// The screen's logical resolution: fixed so output does not depend on the machine.
constexpr int32_t ScreenPixelsPerInch = 96;

// GDI-style multiply then divide, rounding halves away from zero.
int32_t MulDiv(int32_t number, int32_t numerator, int32_t denominator);

// Base of the drawing tools: tells its owner of every change.
class TGraphicsObject : public TPersistent {
  DECLARE_CLASSINFO()
public:
  // Holds one callback, so assigning another replaces it. It may stay empty.
  std::function<void(TGraphicsObject*)> OnChange;

protected:
  // Call it after the fields are stored, because the callback runs at once and may read them. A
  // setter called from the callback calls back again if it changes a value.
  void Changed() {
    if (OnChange) OnChange(this);
  }
};

// A logical font as GDI takes it: the rotated fonts of text components are made from one.
struct TLogFont {
  // Same sign convention as TFont's height, which is negative when set from a point size.
  int32_t lfHeight = 0;
  // Neither TFont conversion uses the width: GetLogFont leaves it at 0.
  int32_t lfWidth = 0;
  int32_t lfEscapement = 0;  // tenths of a degree, counter-clockwise
  int32_t lfOrientation = 0;
  int32_t lfWeight = 0;      // 700 bold, 400 or 0 normal
  bool lfItalic = false, lfUnderline = false, lfStrikeOut = false;
  TFontCharset lfCharSet = DEFAULT_CHARSET;
  std::string lfFaceName;
};

// The height and the resolution are the stored state, and the point size is worked out from them
// on demand. A change of resolution therefore changes the size: the height -11 is size 8 at 96 per
// inch and size 4 at 192.
class TFont : public TGraphicsObject {
  DECLARE_CLASSINFO()
public:
  TFont();
  using TPersistent::Assign;
  void Assign(const TPersistent* source) override;
  // Copies everything but the resolution, to which the height is converted.
  void Assign(const TFont& source);
  void AssignLogFont(const TLogFont& lf);
  TLogFont GetLogFont() const;
  // The resolution itself is not compared, only the point size that follows from it.
  bool IsEqual(const TFont& other) const;

  const std::string& GetName() const { return FName; }
  void SetName(const std::string& v);
  // In points, 72 to the inch, rounded to a whole number.
  int32_t GetSize() const;
  void SetSize(int32_t v);
  int32_t GetHeight() const { return FHeight; }
  void SetHeight(int32_t v);
  TFontStyles GetStyle() const { return FStyle; }
  void SetStyle(TFontStyles v);
  TColor GetColor() const { return FColor; }
  void SetColor(TColor v);
  TFontCharset GetCharset() const { return FCharset; }
  void SetCharset(TFontCharset v);
  TFontPitch GetPitch() const { return FPitch; }
  void SetPitch(TFontPitch v);
  int32_t GetPixelsPerInch() const { return FPixelsPerInch; }
  // Changes the resolution the height refers to; the height stays as it is (as in GDI).
  void SetPixelsPerInch(int32_t v) { FPixelsPerInch = v; }
  // Tenths of a degree; 0 for upright text.
  int32_t GetOrientation() const { return FOrientation; }
  void SetOrientation(int32_t v);

private:
  std::string FName = "MS Sans Serif";
  // Size 8 at the default resolution.
  int32_t FHeight = -11;
  int32_t FPixelsPerInch = ScreenPixelsPerInch;
  TFontStyles FStyle;
  // A system colour index, not an RGB value, so it is resolved when the font's colour is
  // converted.
  TColor FColor = clWindowText;
  TFontCharset FCharset = DEFAULT_CHARSET;
  TFontPitch FPitch = TFontPitch::fpDefault;
  int32_t FOrientation = 0;
};

class TPen : public TGraphicsObject {
  DECLARE_CLASSINFO()
public:
  using TPersistent::Assign;
  void Assign(const TPersistent* source) override;
  // Notifies even if the source holds the same values, unlike the setters.
  void Assign(const TPen& source);
  TColor GetColor() const { return FColor; }
  void SetColor(TColor v);
  TPenStyle GetStyle() const { return FStyle; }
  void SetStyle(TPenStyle v);
  TPenMode GetMode() const { return FMode; }
  void SetMode(TPenMode v);
  int32_t GetWidth() const { return FWidth; }
  void SetWidth(int32_t v);
  // Compares colours as stored: a pen in clWindow differs from one in clWhite, though ColorToRGB
  // gives white for both.
  bool IsEqual(const TPen& o) const {
    return FColor == o.FColor && FStyle == o.FStyle && FMode == o.FMode && FWidth == o.FWidth;
  }

private:
  TColor FColor = clBlack;
  TPenStyle FStyle = TPenStyle::psSolid;
  TPenMode FMode = TPenMode::pmCopy;
  int32_t FWidth = 1;
};

class TBrush : public TGraphicsObject {
  DECLARE_CLASSINFO()
public:
  using TPersistent::Assign;
  void Assign(const TPersistent* source) override;
  void Assign(const TBrush& source);
  TColor GetColor() const { return FColor; }
  // Also turns a clear brush solid, even when the colour is the one it already has.
  void SetColor(TColor v);
  TBrushStyle GetStyle() const { return FStyle; }
  void SetStyle(TBrushStyle v);
  // The colour counts for a clear brush as well, so two clear brushes of different colours are not
  // equal.
  bool IsEqual(const TBrush& o) const { return FColor == o.FColor && FStyle == o.FStyle; }

private:
  TColor FColor = clWhite;
  TBrushStyle FStyle = TBrushStyle::bsSolid;
};
