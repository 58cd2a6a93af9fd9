#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/FontEngine.h"
#include "platform/graphics/Graphics.h"
#include "report/devices/pdf/ppPDFObjects.h"
#include "report/model/ppSettings.h"

// A font of the file, named by its PDF name; the reader supplies its glyphs (only the Big5 font
// embeds a face). Its text waits in its buffer.
class TppPDFFont : public TppPDFBufferedObject {
public:
  void SetFont(const TFont& aFont) { FFont.Assign(aFont); }
  void SetName(const std::string& aName) { FName = aName; }
  void SetTrueType(bool aValue) { FTrueType = aValue; }
  void SetTextMetrics(const TTextMetric& aMetrics) { FMetrics = aMetrics; }
  void WriteObject(TStream* aStream, int32_t aNumber) override;

  const std::string& GetName() const { return FName; }
  bool GetTrueType() const { return FTrueType; }
  // Notes text drawn in the font; only fonts that map codes back to Unicode keep it.
  virtual void AddText(std::string_view) {}
  // The face file the font embeds; none for the fonts the reader supplies.
  virtual const TFontFileRef* EmbeddedFile() const { return nullptr; }

protected:
  const TFont& Font() const { return FFont; }
  const TTextMetric& Metrics() const { return FMetrics; }

private:
  void WriteTrueTypeFont();
  void WriteType1Font();

  TFont FFont;
  std::string FName;
  bool FTrueType = false;
  TTextMetric FMetrics;
};

class TppPDFFontDescriptor : public TppPDFBufferedObject {
public:
  void SetFont(const TFont& aFont) { FFont.Assign(aFont); }
  void SetName(const std::string& aName) { FName = aName; }
  void SetTextMetrics(const TTextMetric& aMetrics) { FMetrics = aMetrics; }
  // The object that holds the embedded font file; none by default.
  void SetFontFile(int32_t aNumber) { FFontFile = aNumber; }
  void WriteObject(TStream* aStream, int32_t aNumber) override;
  int32_t GetFlags() const;

private:
  TFont FFont;
  std::string FName;
  TTextMetric FMetrics;
  int32_t FFontFile = 0;
};

class TppPDFFontWidths : public TppPDFBufferedObject {
public:
  void SetFont(const TFont& aFont) { FFont.Assign(aFont); }
  void SetTextMetrics(const TTextMetric& aMetrics) { FMetrics = aMetrics; }
  void WriteObject(TStream* aStream, int32_t aNumber) override;
  // The advance widths of the codes, in thousandths of the em.
  static std::vector<int32_t> CharWidths(const TFont& aFont, int aFirst, int aLast);

private:
  TFont FFont;
  TTextMetric FMetrics;
};

// The code-page characters a double-byte font has drawn, as their bytes.
using TppPDFCodes = std::set<std::string>;

// A drawn character's glyph in the embedded face of a double-byte font.
struct TppPDFCIDGlyph {
  std::string Code;
  uint32_t Glyph = 0;
  int32_t Width = 0;  // thousandths of the em
};

// The Unicode of every character code drawn in a double-byte font, so that readers can
// extract its text; written at the end of the job, when the codes are known.
class TppPDFToUnicode : public TppPDFBufferedObject {
public:
  void SetCodes(const TppPDFCodes* aCodes) { FCodes = aCodes; }
  void WriteToFile() override;

private:
  const TppPDFCodes* FCodes = nullptr;
};

// The descendant of a double-byte font. Referenced: the Chinese Traditional character
// collection, with the report font's widths for the single-byte codes. Embedded: the glyphs
// of the embedded face by their numbers, written at the end of the job.
class TppPDFCIDFontDescendant : public TppPDFBufferedObject {
public:
  void SetFont(const TFont& aFont) { FFont.Assign(aFont); }
  void SetName(const std::string& aName) { FName = aName; }
  void SetGlyphs(const std::vector<TppPDFCIDGlyph>* aGlyphs) { FGlyphs = aGlyphs; }
  void WriteObject(TStream* aStream, int32_t aNumber) override;
  void WriteToFile() override;

private:
  TFont FFont;
  std::string FName;
  const std::vector<TppPDFCIDGlyph>* FGlyphs = nullptr;
};

// The character map of an embedded double-byte font: the code page's bytes to glyph numbers.
class TppPDFCMap : public TppPDFBufferedObject {
public:
  void SetName(const std::string& aName) { FName = aName; }
  void SetGlyphs(const std::vector<TppPDFCIDGlyph>* aGlyphs) { FGlyphs = aGlyphs; }
  void WriteToFile() override;

private:
  std::string FName;
  const std::vector<TppPDFCIDGlyph>* FGlyphs = nullptr;
};

// The embedded face reduced to the glyphs drawn, compressed.
class TppPDFFontFile : public TppPDFBufferedObject {
public:
  void SetFile(const TFontFileRef& aFile) { FFile = aFile; }
  void SetGlyphs(const std::vector<TppPDFCIDGlyph>* aGlyphs) { FGlyphs = aGlyphs; }
  void SetCompressionLevel(TppCompressionLevel aLevel) { FCompressionLevel = aLevel; }
  void WriteToFile() override;

private:
  TFontFileRef FFile;
  const std::vector<TppPDFCIDGlyph>* FGlyphs = nullptr;
  TppCompressionLevel FCompressionLevel = TppCompressionLevel::clDefault;
};

// A font for Big5 text, which WinAnsi fonts cannot show: a composite font over the Big5 code
// page's own bytes, with its descendant (F + 1), descriptor (F + 2) and Unicode map (F + 3).
// When the face that draws the text's double-byte characters may be embedded, a subset of it
// goes into the file with a character map to its glyphs (F + 4, F + 5); otherwise the font
// names the code page's character map and leaves the glyphs to the reader.
class TppPDFCIDFont : public TppPDFFont {
public:
  struct TParts {
    TppPDFCIDFontDescendant* Descendant = nullptr;
    TppPDFFontDescriptor* Descriptor = nullptr;
    TppPDFToUnicode* ToUnicode = nullptr;
    TppPDFCMap* CMap = nullptr;          // embedded only
    TppPDFFontFile* FontFile = nullptr;  // embedded only
  };

  void WriteObject(TStream* aStream, int32_t aNumber) override;
  void WriteToFile() override;
  void AddText(std::string_view aText) override;
  void SetParts(const TParts& aParts);
  void SetEmbeddedFile(const TFontFileRef& aFile, const std::string& aBaseFont);
  const TFontFileRef* EmbeddedFile() const override { return FParts.FontFile ? &FFile : nullptr; }
  const TppPDFCodes& Codes() const { return FCodes; }
  const std::vector<TppPDFCIDGlyph>& Glyphs() const { return FGlyphs; }

  // The character map of the code page's bytes.
  static std::string EncodingName() { return "ETen-B5-H"; }
  // The resource name of the double-byte font of a PDF font name.
  static std::string NameFor(const std::string& aPDFFontName) { return aPDFFontName + "-" + EncodingName(); }
  // True when the active code page is Big5 and the text holds a double-byte character.
  static bool NeedsCIDFont(std::string_view aText);
  // The file of the face that draws the texts' double-byte characters.
  static TFontFileRef FaceFile(const TFont& aFont, const std::vector<std::string>& aTexts);
  // Six capitals that set a subset's name apart from the whole face's.
  static std::string SubsetTag(int32_t aNumber);

private:
  // The glyph and width of every drawn code in the embedded face.
  void FindGlyphs();

  TParts FParts;
  TFontFileRef FFile;
  std::string FBaseFont;
  TppPDFCodes FCodes;
  std::vector<TppPDFCIDGlyph> FGlyphs;
};

// The fonts of the job in registration order; the object table owns them.
class TppPDFFontManager {
public:
  void AddFont(TppPDFFont* aFont) { FFonts.push_back(aFont); }
  void AddDescriptor(TppPDFFontDescriptor* aDescriptor) { FDescriptors.push_back(aDescriptor); }
  void AddWidths(TppPDFFontWidths* aWidths) { FWidths.push_back(aWidths); }
  bool HasFont(const std::string& aName) const { return FindFont(aName) != nullptr; }
  TppPDFFont* FindFont(const std::string& aName) const;
  int FontCount() const { return static_cast<int>(FFonts.size()); }
  TppPDFFont* Fonts(int aIndex) const { return FFonts[aIndex]; }
  TppPDFFontDescriptor* Descriptors(int aIndex) const { return FDescriptors[aIndex]; }
  TppPDFFontWidths* Widths(int aIndex) const { return FWidths[aIndex]; }

  // Adds a font (and for TrueType its descriptor and widths) to the table and the manager.
  static TppPDFFont* RegisterFont(TppPDFXref& aXref, const TFont& aFont, const std::string& aName, bool aTrueType,
                                  const TTextMetric& aMetrics);
  // Named NameFor (aName); the face that draws the texts' double-byte characters is embedded
  // when its licence allows, else its descendant keeps aName.
  static TppPDFFont* RegisterCIDFont(TppPDFXref& aXref, const TFont& aFont, const std::string& aName,
                                     const TTextMetric& aMetrics, const std::vector<std::string>& aTexts,
                                     TppCompressionLevel aLevel);
  // Writes the fonts in registration order, each TrueType font followed by its descriptor and widths.
  void WriteFonts() const;

private:
  std::vector<TppPDFFont*> FFonts;
  std::vector<TppPDFFontDescriptor*> FDescriptors;
  std::vector<TppPDFFontWidths*> FWidths;
};
