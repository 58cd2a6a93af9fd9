#pragma once
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/graphics/Graphics.h"

// Text metrics as GDI reports them, in device pixels.
struct TTextMetric {
  int32_t tmHeight = 0;
  int32_t tmAscent = 0;
  int32_t tmDescent = 0;
  int32_t tmInternalLeading = 0;
  int32_t tmExternalLeading = 0;
  int32_t tmAveCharWidth = 0;
  int32_t tmMaxCharWidth = 0;
  int32_t tmWeight = 400;
  int32_t tmOverhang = 0;
  uint8_t tmItalic = 0, tmUnderlined = 0, tmStruckOut = 0;
  uint8_t tmPitchAndFamily = 0;
  uint8_t tmCharSet = DEFAULT_CHARSET;
  // The character codes the font answers for, as GDI gives them for a Western font.
  uint8_t tmFirstChar = 32, tmLastChar = 255;
};

// Bits of tmPitchAndFamily. As in GDI, TMPF_FIXED_PITCH set means variable pitch.
constexpr uint8_t TMPF_FIXED_PITCH = 0x01, TMPF_VECTOR = 0x02, TMPF_TRUETYPE = 0x04;

struct _cairo_font_face;
struct TFontFaceData;

// The font file behind a face, for writers that embed fonts.
struct TFontFileRef {
  std::string Path;  // empty: no file
  std::string Family;
  int Index = 0;     // face in a collection
  bool Collection = false;
  bool TrueType = false;
  bool Embeddable = false;  // the licence bits allow embedding
  int32_t UnitsPerEm = 1000;
};

// One font at one pixel size: metrics, integer advances and the faces to draw with.
// Characters the chosen face lacks come from the Traditional Chinese fallback face.
class TFontFace {
public:
  struct Glyph {
    uint32_t Index = 0;
    int32_t Advance = -1;  // -1: not looked up yet
    uint8_t Face = 0;      // 0: the font's own face, 1: the fallback face
  };

  explicit TFontFace(std::unique_ptr<TFontFaceData> data);
  ~TFontFace();

  const TTextMetric& Metrics() const { return FMetrics; }
  int32_t PixelSize() const { return FPixelSize; }
  const std::string& FamilyName() const;
  // The glyph of the code-page character of n bytes at text[i].
  const Glyph& GlyphFor(std::string_view text, size_t i, size_t n);
  // Width of code-page text in pixels: the sum of the advances, no kerning.
  int32_t TextWidth(std::string_view text);
  _cairo_font_face* CairoFace(int which) const;
  // The file of the font's own face (0) or of the fallback face (1).
  TFontFileRef File(int which) const;
  int32_t CairoPixelSize(int which) const;
  bool Emboldened(int which) const;
  int32_t UnderlinePosition() const { return FUnderlinePos; }
  int32_t UnderlineThickness() const { return FUnderlineSize; }
  int32_t StrikeOutPosition() const { return FStrikePos; }

private:
  std::unique_ptr<TFontFaceData> FData;
  TTextMetric FMetrics;
  int32_t FPixelSize = 0;
  int32_t FUnderlinePos = 0, FUnderlineSize = 1, FStrikePos = 0;
  // Glyphs by code-page character: single bytes, double bytes, longer sequences.
  int FCodePage = 0;
  Glyph FSingle[256];
  std::unique_ptr<Glyph[]> FDoubleTable;  // made on the first double-byte character
  std::atomic<Glyph*> FDouble{nullptr};
  std::unordered_map<uint32_t, Glyph> FLonger;

  void Reset();
  void Fill(Glyph& g, std::string_view ch);
};

struct TFontFamilyInfo {
  std::string Name;
  uint8_t PitchAndFamily = 0;
  TFontCharset CharSet = DEFAULT_CHARSET;
};

namespace FontEngine {

// Adds the font aliases of a fontconfig file (the program's fonts.conf) to the fonts'
// configuration. Without a call, fonts.conf next to the executable is used when present.
void LoadAliases(const std::filesystem::path& fontsConf);

// Reads the fonts' configuration and opens the fallback faces, regular and
// bold, and the faces of the families named (regular) now (tens of
// milliseconds), so that a program can do it on another thread while it
// waits for something else.
void Prepare(const std::vector<std::string>& families = {});

// The face for a logical font: height < 0 is the em height, > 0 the cell height.
TFontFace& Face(const std::string& name, int32_t height, bool bold, bool italic);
TFontFace& Face(const TFont& font);
// The font's face at an em of 1000 pixels: its advances are widths in thousandths of the em.
TFontFace& EmFace(const TFont& font);

// The family a font name resolves to (after aliases), e.g. "Arial" -> "Liberation Sans".
std::string ResolvedFamily(const std::string& name);

// The installed font families.
std::vector<TFontFamilyInfo> Families();

}  // namespace FontEngine
