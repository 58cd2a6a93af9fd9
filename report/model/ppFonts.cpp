/*
 * Lists the font engine's families, measures text and describes rotated fonts. The list is filled
 * once in the constructor, merged and then sorted, so indexes hold for the life of that list
 * object. The measuring functions each set up their own canvas and leave the caller's font
 * unchanged.
 */
#include "report/model/ppFonts.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SysUtils.h"

IMPLEMENT_CLASSINFO(TppFont, (TClassInfo::Define<TppFont, TFont>("TppFont")
                                  .Property("Height", &TppFont::GetHeight, &TppFont::SetHeight)
                                  .Stored(false)
                                  .Property("Size", &TppFont::GetSize, &TppFont::SetSize)
                                  .NoDefault()))

namespace {


}  // namespace

TppFontList::TppFontList(TCanvas*) {
  for (const TFontFamilyInfo& family : FontEngine::Families()) {
    // Only neighbours are compared, so entries of one name merge when they arrive in a row; the
    // first one's character set and pitch are kept.
    if (!FFonts.empty() && AnsiSameText(FFonts.back().FontName, family.Name)) {
      FFonts.back().MultipleCharSets = true;
      continue;
    }
    FFonts.push_back({family.Name, family.PitchAndFamily, family.CharSet, false});
  }
  std::sort(FFonts.begin(), FFonts.end(),
            [](const TppFontInfo& a, const TppFontInfo& b) { return AnsiCompareText(a.FontName, b.FontName) < 0; });
}

int TppFontList::IndexOf(const std::string& aName) const {
  for (size_t i = 0; i < FFonts.size(); ++i)
    if (AnsiSameText(FFonts[i].FontName, aName)) return static_cast<int>(i);
  return -1;
}

int32_t ppGetTextWidth(const TFont& aFont, const std::string& aText) {
  TCanvas canvas;
  canvas.Font().Assign(aFont);
  return canvas.TextWidth(aText);
}

int32_t ppGetTextHeight(const TFont& aFont, const std::string& aText) {
  TCanvas canvas;
  canvas.Font().Assign(aFont);
  return canvas.TextHeight(aText);
}

TLogFont ppCreateRotatedFont(const TFont& aFont, int aAngle) {
  TLogFont lf;
  const double pixels = aFont.GetSize() * static_cast<double>(aFont.GetPixelsPerInch()) / 72;
  // A negative height asks for character height rather than cell height: 10 points at 96 pixels
  // per inch are 13.33 pixels, giving -13.
  lf.lfHeight = -static_cast<int32_t>(std::nearbyint(pixels));
  lf.lfWidth = 0;
  // Both angles count tenths of a degree, so 90 becomes 900.
  lf.lfEscapement = lf.lfOrientation = aAngle * 10;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfFaceName = aFont.GetName();
  TFontStyles style = aFont.GetStyle();
  lf.lfWeight = style.Contains(TFontStyle::fsBold) ? 700 : 0;
  lf.lfItalic = style.Contains(TFontStyle::fsItalic);
  lf.lfUnderline = style.Contains(TFontStyle::fsUnderline);
  lf.lfStrikeOut = style.Contains(TFontStyle::fsStrikeOut);
  return lf;
}
