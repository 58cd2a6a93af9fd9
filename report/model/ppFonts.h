#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/Canvas.h"

// The font of report components: streams its size in points, not its height in pixels.
class TppFont : public TFont {
  DECLARE_CLASSINFO()
public:
  TppFont() = default;
};

// One font family of the list.
struct TppFontInfo {
  std::string FontName;
  uint8_t FontType = 0;  // pitch and family byte of the family's text metrics
  TFontCharset CharSet = DEFAULT_CHARSET;
  bool MultipleCharSets = false;
};

// The installed font families, sorted by name.
class TppFontList {
public:
  // For a device's canvas, or none for the screen (the fonts are the same on this system).
  explicit TppFontList(TCanvas* aCanvas = nullptr);
  int Count() const { return static_cast<int>(FFonts.size()); }
  const TppFontInfo& Info(int aIndex) const { return FFonts.at(static_cast<size_t>(aIndex)); }
  // The index of a family (case-insensitive), -1 when absent.
  int IndexOf(const std::string& aName) const;

private:
  std::vector<TppFontInfo> FFonts;
};

// Text extents of a font at screen resolution.
int32_t ppGetTextWidth(const TFont& aFont, const std::string& aText);
int32_t ppGetTextHeight(const TFont& aFont, const std::string& aText);

// The logical font of text turned by aAngle degrees (counter-clockwise), its height taken from the size.
TLogFont ppCreateRotatedFont(const TFont& aFont, int aAngle);
