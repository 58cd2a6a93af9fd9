#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/graphics/FontEngine.h"
#include "platform/graphics/Graphics.h"

class TPDFFormat;

// One PDF font of a document. A composite font (double-byte character sets)
// shows glyph numbers of its embedded face through Identity-H and maps them
// back to Unicode for text extraction; the others are simple fonts.
struct TFontInfo {
  int32_t ObjectNumber = 0;
  std::string BaseFontName;
  std::string DescriptorFontName;
  std::string FaceName;
  uint8_t CharSet = 0;
  bool TrueType = false;
  bool Embeddable = false;
  TFontStyles Style;
  int32_t Flags = 32;
  bool Composite = false;
  int Face = 0;  // composite: the report font's own face (0) or its fallback face (1)
  TFontFileRef File;
  // Composite: the glyphs shown, with their character and advance at an em of 1000.
  std::map<uint32_t, std::pair<std::u16string, int32_t>> Glyphs;
};

// A run of text that one PDF font shows.
struct TFontRun {
  int Font = 0;          // table position
  std::string Shown;     // the PDF string, delimiters included
};

// The fonts of a document in order of first use; a font's position is its resource name "/F" + position.
class TPDFFontTable {
public:
  explicit TPDFFontTable(TPDFFormat& aWriter) : FWriter(aWriter) {}

  // The position of the report font's PDF font, entered when new.
  int Register(const TFont& aFont);
  const TFontInfo& operator[](int aPosition) const { return FFonts[static_cast<size_t>(aPosition)]; }
  size_t Count() const { return FFonts.size(); }

  // The PDF strings that show the text in the font at the position: one run for a
  // simple font, one per face for a composite font whose fallback face draws some characters.
  std::vector<TFontRun> Runs(int aPosition, const TFont& aFont, const std::string& aText);
  // Width of the text in points, at the font's size.
  static long double TextWidth(const TFont& aFont, const std::string& aText);
  // Ascent + descent + external leading in points, truncated.
  static int32_t LineHeight(const TFont& aFont);

  void WriteFontObjects(bool aAutoEmbed, const std::vector<std::string>& aFontsToEmbed);

private:
  int Enter(TFontInfo aInfo, const std::string& aKey);
  // Upper-cased: base font name, blank, character set.
  static std::string Key(const TFontInfo& aFont);
  int FallbackOf(int aPosition, const TFont& aFont);
  void WriteSimpleFont(int aPosition, bool aEmbed);
  void WriteCompositeFont(int aPosition);
  void WriteDescriptor(const TFontInfo& aFont, int32_t aNumber, const std::string& aFontFile);
  void WriteWidths(const TFontInfo& aFont);
  void WriteToUnicode(const TFontInfo& aFont, int32_t aNumber);

  TPDFFormat& FWriter;
  std::vector<TFontInfo> FFonts;
  std::map<std::string, int> FKeys;
};

// The character set a report font is written with: its own, or the code page's for the default set.
uint8_t PDFCharSet(const TFont& aFont);
// Base font name of a TrueType face, or the standard font a non-TrueType face maps to.
std::string PDFBaseFontName(const std::string& aFaceName, TFontStyles aStyle, bool aTrueType);
// "/Differences" entries of a character set, "161 /dieresistonos" each; none for the others.
std::vector<std::string> PDFDifferences(uint8_t aCharSet);
// Text as a PDF name token's characters: delimiters, blanks and bytes outside ASCII as #xx.
std::string PDFName(const std::string& aText);
// "(" ")" and "\" with a backslash before them, line ends as \r and \n.
std::string PDFEscape(const std::string& aText);
// "N 0 R".
std::string PDFRef(int32_t aNumber);
