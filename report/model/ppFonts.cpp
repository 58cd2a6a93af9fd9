#include "report/model/ppFonts.h"

#include <algorithm>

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
