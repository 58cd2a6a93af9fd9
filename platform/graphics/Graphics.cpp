/*
 * Holds the behaviour behind the drawing tools: colour and charset conversion, rounded scaling,
 * and the property tables and setters of font, pen and brush. Colours stay symbolic in the
 * objects, system indices included, and become RGB only through ColorToRGB. The setters compare,
 * store and then call Changed, so setting a value already held is silent; the Assign overloads and
 * AssignLogFont store their fields first and call Changed once at the end. A font's point size is
 * derived from its height through MulDiv.
 */
#include "platform/graphics/Graphics.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace {

// The classic desktop scheme, indexed by system colour number.
constexpr TColor SystemColors[31] = {
    0xC8C8C8, 0x000000, 0x6A240A, 0x808080, 0xC0C0C0, 0xFFFFFF, 0x000000, 0x000000,
    0x000000, 0xFFFFFF, 0xC0C0C0, 0xC0C0C0, 0x808080, 0x6A240A, 0xFFFFFF, 0xC0C0C0,
    0x808080, 0x808080, 0x000000, 0xC0C0C0, 0xFFFFFF, 0x000000, 0xC0C0C0, 0x000000,
    0xE1FFFF, 0xB5B5B5, 0x800000, 0xF0CAA6, 0xC0C0C0, 0x6A240A, 0xC0C0C0};

// Serves both directions, value to name and name to value. clLtGray and clDkGray have no entry
// because they equal clSilver and clGray, so those values have one name each.
constexpr TIdentMapEntry ColorNames[] = {
    {clBlack, "clBlack"}, {clMaroon, "clMaroon"}, {clGreen, "clGreen"}, {clOlive, "clOlive"},
    {clNavy, "clNavy"}, {clPurple, "clPurple"}, {clTeal, "clTeal"}, {clGray, "clGray"},
    {clSilver, "clSilver"}, {clRed, "clRed"}, {clLime, "clLime"}, {clYellow, "clYellow"},
    {clBlue, "clBlue"}, {clFuchsia, "clFuchsia"}, {clAqua, "clAqua"}, {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"}, {clSkyBlue, "clSkyBlue"}, {clCream, "clCream"},
    {clMedGray, "clMedGray"}, {clNone, "clNone"}, {clDefault, "clDefault"},
    {clScrollBar, "clScrollBar"}, {clBackground, "clBackground"},
    {clActiveCaption, "clActiveCaption"}, {clInactiveCaption, "clInactiveCaption"},
    {clMenu, "clMenu"}, {clWindow, "clWindow"}, {clWindowFrame, "clWindowFrame"},
    {clMenuText, "clMenuText"}, {clWindowText, "clWindowText"}, {clCaptionText, "clCaptionText"},
    {clActiveBorder, "clActiveBorder"}, {clInactiveBorder, "clInactiveBorder"},
    {clAppWorkSpace, "clAppWorkSpace"}, {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"}, {clBtnFace, "clBtnFace"}, {clBtnShadow, "clBtnShadow"},
    {clGrayText, "clGrayText"}, {clBtnText, "clBtnText"},
    {clInactiveCaptionText, "clInactiveCaptionText"}, {clBtnHighlight, "clBtnHighlight"},
    {cl3DDkShadow, "cl3DDkShadow"}, {cl3DLight, "cl3DLight"}, {clInfoText, "clInfoText"},
    {clInfoBk, "clInfoBk"}, {clHotLight, "clHotLight"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
    {clMenuHighlight, "clMenuHighlight"}, {clMenuBar, "clMenuBar"}};

// The bare numbers are character sets for which the header declares no constant.
constexpr TIdentMapEntry CharsetNames[] = {
    {ANSI_CHARSET, "ANSI_CHARSET"}, {DEFAULT_CHARSET, "DEFAULT_CHARSET"}, {2, "SYMBOL_CHARSET"},
    {77, "MAC_CHARSET"}, {128, "SHIFTJIS_CHARSET"}, {129, "HANGEUL_CHARSET"}, {130, "JOHAB_CHARSET"},
    {134, "GB2312_CHARSET"}, {CHINESEBIG5_CHARSET, "CHINESEBIG5_CHARSET"}, {161, "GREEK_CHARSET"},
    {162, "TURKISH_CHARSET"}, {163, "VIETNAMESE_CHARSET"}, {177, "HEBREW_CHARSET"}, {178, "ARABIC_CHARSET"},
    {186, "BALTIC_CHARSET"}, {204, "RUSSIAN_CHARSET"}, {222, "THAI_CHARSET"}, {238, "EASTEUROPE_CHARSET"},
    {255, "OEM_CHARSET"}};

}  // namespace

// A system colour is negative because its top bit is set, and its low byte picks the table entry:
// clHighlight is index 13 and gives 0x6A240A. An index past the end of the table, 31 or more,
// gives black.
TColor ColorToRGB(TColor color) {
  if (color < 0) {
    int index = color & 0xFF;
    return index < 31 ? SystemColors[index] : clBlack;
  }
  // The mask also applies to the special values: clNone comes out as 0xFFFFFF and clDefault as 0,
  // so a caller that treats them differently must test for them before converting.
  return color & 0xFFFFFF;
}

bool ColorToIdent(int32_t color, std::string& ident) {
  return IntToIdent(color, ident, ColorNames, std::size(ColorNames));
}

bool IdentToColor(const std::string& ident, int32_t& color) {
  return IdentToInt(ident, color, ColorNames, std::size(ColorNames));
}

bool CharsetToIdent(int32_t charset, std::string& ident) {
  return IntToIdent(charset, ident, CharsetNames, std::size(CharsetNames));
}

bool IdentToCharset(const std::string& ident, int32_t& charset) {
  return IdentToInt(ident, charset, CharsetNames, std::size(CharsetNames));
}

std::string ColorToString(TColor color) {
  std::string ident;
  if (ColorToIdent(color, ident)) return ident;
  char buf[16];
  // The unsigned cast keeps the top bit of a system colour as a plain hex digit: index 25, which
  // has no name, is written as "$80000019".
  std::snprintf(buf, sizeof buf, "$%.8X", static_cast<uint32_t>(color));
  return buf;
}

// Tries the names first, then a number: hexadecimal after "$", decimal otherwise. It reads back
// both forms that ColorToString writes.
TColor StringToColor(const std::string& text) {
  TColor color;
  if (IdentToColor(text, color)) return color;
  const char* s = text.c_str();
  int base = 10;
  if (*s == '$') {
    ++s;
    base = 16;
  }
  // Parsed in 64 bits because "$80000019" does not fit a signed 32-bit number; the cast then
  // restores the negative system colour.
  return static_cast<TColor>(std::strtoll(s, nullptr, base));
}

// The product is formed in 64 bits, so two large factors do not overflow before the division. A
// zero denominator gives -1.
int32_t MulDiv(int32_t number, int32_t numerator, int32_t denominator) {
  if (denominator == 0) return -1;
  int64_t p = static_cast<int64_t>(number) * numerator;
  // Adding half the divisor to the magnitude rounds it, and the sign is put back last so that both
  // signs round alike: 5 * 1 / 2 is (5 + 1) / 2 = 3, and -5 gives -3.
  int64_t half = std::llabs(denominator) / 2;
  bool negative = (p < 0) != (denominator < 0);
  int64_t q = (std::llabs(p) + half) / std::llabs(denominator);
  return static_cast<int32_t>(negative ? -q : q);
}

// In the tables below, Idents, Default and Stored qualify the Property before them. The font marks
// Size as not stored because it is computed from Height. The defaults equal the initial field
// values in the header; change both together.
IMPLEMENT_CLASSINFO(TGraphicsObject, (TClassInfo::Define<TGraphicsObject, TPersistent>("TGraphicsObject")))

IMPLEMENT_CLASSINFO(TFont, (TClassInfo::Define<TFont, TGraphicsObject>("TFont")
                                .Property("Charset", &TFont::GetCharset, &TFont::SetCharset)
                                .Idents(&CharsetToIdent, &IdentToCharset)
                                .Property("Color", &TFont::GetColor, &TFont::SetColor)
                                .Idents(&ColorToIdent, &IdentToColor)
                                .Property("Height", &TFont::GetHeight, &TFont::SetHeight)
                                .Property("Name", &TFont::GetName, &TFont::SetName)
                                .Property("Pitch", &TFont::GetPitch, &TFont::SetPitch)
                                .Default(TFontPitch::fpDefault)
                                .Property("Size", &TFont::GetSize, &TFont::SetSize)
                                .Stored(false)
                                .Property("Style", &TFont::GetStyle, &TFont::SetStyle)))

IMPLEMENT_CLASSINFO(TPen, (TClassInfo::Define<TPen, TGraphicsObject>("TPen")
                               .Property("Color", &TPen::GetColor, &TPen::SetColor)
                               .Idents(&ColorToIdent, &IdentToColor)
                               .Default(clBlack)
                               .Property("Mode", &TPen::GetMode, &TPen::SetMode)
                               .Default(TPenMode::pmCopy)
                               .Property("Style", &TPen::GetStyle, &TPen::SetStyle)
                               .Default(TPenStyle::psSolid)
                               .Property("Width", &TPen::GetWidth, &TPen::SetWidth)
                               .Default(1)))

IMPLEMENT_CLASSINFO(TBrush, (TClassInfo::Define<TBrush, TGraphicsObject>("TBrush")
                                 .Property("Color", &TBrush::GetColor, &TBrush::SetColor)
                                 .Idents(&ColorToIdent, &IdentToColor)
                                 .Default(clWhite)
                                 .Property("Style", &TBrush::GetStyle, &TBrush::SetStyle)
                                 .Default(TBrushStyle::bsSolid)))

TFont::TFont() = default;

// The cast gives null for a null source as well as for an object of another type, and both go on
// to the base class. The same holds for the pen and the brush below.
void TFont::Assign(const TPersistent* source) {
  if (auto* f = dynamic_cast<const TFont*>(source)) Assign(*f);
  else TPersistent::Assign(source);
}

void TPen::Assign(const TPersistent* source) {
  if (auto* p = dynamic_cast<const TPen*>(source)) Assign(*p);
  else TPersistent::Assign(source);
}

void TBrush::Assign(const TPersistent* source) {
  if (auto* b = dynamic_cast<const TBrush*>(source)) Assign(*b);
  else TPersistent::Assign(source);
}

void TFont::Assign(const TFont& s) {
  FName = s.FName;
  // The target keeps its own resolution and rescales the height to it, so the point size survives
  // apart from rounding: -11 at 96 per inch becomes -22 in a font at 192.
  FHeight = MulDiv(s.FHeight, FPixelsPerInch, s.FPixelsPerInch);
  FStyle = s.FStyle;
  FColor = s.FColor;
  FCharset = s.FCharset;
  FPitch = s.FPitch;
  FOrientation = s.FOrientation;
  Changed();
}

// Colour, pitch and resolution have no counterpart in the logical font and keep their values. The
// height is taken unscaled, so it must already suit this font's resolution.
void TFont::AssignLogFont(const TLogFont& lf) {
  FName = lf.lfFaceName;
  FHeight = lf.lfHeight;
  // Cleared first, since the flags below only add styles.
  FStyle = {};
  // The weight is reduced to bold or not bold: 600 and 700 both become bold, and GetLogFont gives
  // 700 back for either.
  if (lf.lfWeight >= 600) FStyle.Include(TFontStyle::fsBold);
  if (lf.lfItalic) FStyle.Include(TFontStyle::fsItalic);
  if (lf.lfUnderline) FStyle.Include(TFontStyle::fsUnderline);
  if (lf.lfStrikeOut) FStyle.Include(TFontStyle::fsStrikeOut);
  FCharset = lf.lfCharSet;
  FOrientation = lf.lfEscapement;
  Changed();
}

TLogFont TFont::GetLogFont() const {
  TLogFont lf;
  lf.lfHeight = FHeight;
  // Both angles get the same value, so the glyphs turn together with the line of text.
  // AssignLogFont reads back the escapement alone.
  lf.lfEscapement = lf.lfOrientation = FOrientation;
  lf.lfWeight = FStyle.Contains(TFontStyle::fsBold) ? 700 : 400;
  lf.lfItalic = FStyle.Contains(TFontStyle::fsItalic);
  lf.lfUnderline = FStyle.Contains(TFontStyle::fsUnderline);
  lf.lfStrikeOut = FStyle.Contains(TFontStyle::fsStrikeOut);
  lf.lfCharSet = FCharset;
  lf.lfFaceName = FName;
  return lf;
}

// Compares point sizes, not heights, so fonts at different resolutions can be equal. Rounding
// counts too: at 96 per inch the heights -10 and -11 both give size 8.
bool TFont::IsEqual(const TFont& o) const {
  return FName == o.FName && GetSize() == o.GetSize() && FStyle == o.FStyle && FColor == o.FColor &&
         FCharset == o.FCharset && FPitch == o.FPitch && FOrientation == o.FOrientation;
}

void TFont::SetName(const std::string& v) {
  // An empty name is ignored, so the font keeps the face it had.
  if (v.empty() || v == FName) return;
  FName = v;
  Changed();
}

// The minus turns the negative height into a positive size: -11 at 96 per inch gives 792 / 96 =
// 8.25, rounded to 8. A positive height reads as a negative size.
int32_t TFont::GetSize() const { return -MulDiv(FHeight, 72, FPixelsPerInch); }

// Size 8 at 96 per inch gives 768 / 72 = 10.67, so the height becomes -11. Going through SetHeight
// means that a size rounding to the present height raises no change.
void TFont::SetSize(int32_t v) { SetHeight(-MulDiv(v, FPixelsPerInch, 72)); }

void TFont::SetHeight(int32_t v) {
  if (v == FHeight) return;
  FHeight = v;
  Changed();
}

void TFont::SetStyle(TFontStyles v) {
  if (v == FStyle) return;
  FStyle = v;
  Changed();
}

void TFont::SetColor(TColor v) {
  if (v == FColor) return;
  FColor = v;
  Changed();
}

void TFont::SetCharset(TFontCharset v) {
  if (v == FCharset) return;
  FCharset = v;
  Changed();
}

void TFont::SetPitch(TFontPitch v) {
  if (v == FPitch) return;
  FPitch = v;
  Changed();
}

void TFont::SetOrientation(int32_t v) {
  if (v == FOrientation) return;
  FOrientation = v;
  Changed();
}

void TPen::Assign(const TPen& s) {
  FColor = s.FColor;
  FStyle = s.FStyle;
  FMode = s.FMode;
  FWidth = s.FWidth;
  Changed();
}

void TPen::SetColor(TColor v) {
  if (v == FColor) return;
  FColor = v;
  Changed();
}

void TPen::SetStyle(TPenStyle v) {
  if (v == FStyle) return;
  FStyle = v;
  Changed();
}

void TPen::SetMode(TPenMode v) {
  if (v == FMode) return;
  FMode = v;
  Changed();
}

void TPen::SetWidth(int32_t v) {
  // Negative widths are ignored without an error; 0 is accepted.
  if (v < 0 || v == FWidth) return;
  FWidth = v;
  Changed();
}

void TBrush::Assign(const TBrush& s) {
  FColor = s.FColor;
  FStyle = s.FStyle;
  Changed();
}

void TBrush::SetColor(TColor v) {
  // An equal colour ends the call only if the brush is not clear, because colouring a clear brush
  // also makes it solid. To get a clear brush with a given colour, set the colour first and the
  // style after it.
  if (v == FColor && FStyle != TBrushStyle::bsClear) return;
  FColor = v;
  if (FStyle == TBrushStyle::bsClear) FStyle = TBrushStyle::bsSolid;
  Changed();
}

void TBrush::SetStyle(TBrushStyle v) {
  if (v == FStyle) return;
  FStyle = v;
  Changed();
}
