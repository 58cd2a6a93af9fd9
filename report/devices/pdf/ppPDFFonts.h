#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/FontEngine.h"
#include "platform/graphics/Graphics.h"
#include "report/devices/pdf/ppPDFObjects.h"

// A font of the file, named by its PDF name and never embedded. Its text waits in its buffer.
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
  void WriteObject(TStream* aStream, int32_t aNumber) override;
  int32_t GetFlags() const;

private:
  TFont FFont;
  std::string FName;
  TTextMetric FMetrics;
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

// The Unicode of every character code drawn in a double-byte font, so that readers can
// extract its text; written at the end of the job, when the codes are known.
class TppPDFToUnicode : public TppPDFBufferedObject {
public:
  void AddText(std::string_view aText);
  void WriteToFile() override;

private:
  std::set<std::string> FCodes;
};

// The descendant of a double-byte font: the Chinese Traditional character collection, with the
// report font's widths for the single-byte codes.
class TppPDFCIDFontDescendant : public TppPDFBufferedObject {
public:
  void SetFont(const TFont& aFont) { FFont.Assign(aFont); }
  void SetName(const std::string& aName) { FName = aName; }
  void WriteObject(TStream* aStream, int32_t aNumber) override;

private:
  TFont FFont;
  std::string FName;
};

// A font for Big5 text, which WinAnsi fonts cannot show: a composite font over the Big5 code
// page's own bytes, with its descendant (F + 1), descriptor (F + 2) and Unicode map (F + 3).
class TppPDFCIDFont : public TppPDFFont {
public:
  void WriteObject(TStream* aStream, int32_t aNumber) override;
  void WriteToFile() override;
  void AddText(std::string_view aText) override;
  void SetParts(TppPDFCIDFontDescendant* aDescendant, TppPDFFontDescriptor* aDescriptor,
                TppPDFToUnicode* aToUnicode);

  // The character map of the code page's bytes.
  static std::string EncodingName() { return "ETen-B5-H"; }
  // The resource name of the double-byte font of a PDF font name.
  static std::string NameFor(const std::string& aPDFFontName) { return aPDFFontName + "-" + EncodingName(); }
  // True when the active code page is Big5 and the text holds a double-byte character.
  static bool NeedsCIDFont(std::string_view aText);

private:
  TppPDFCIDFontDescendant* FDescendant = nullptr;
  TppPDFFontDescriptor* FDescriptor = nullptr;
  TppPDFToUnicode* FToUnicode = nullptr;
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
  // Named NameFor (aName); its descendant keeps aName.
  static TppPDFFont* RegisterCIDFont(TppPDFXref& aXref, const TFont& aFont, const std::string& aName,
                                     const TTextMetric& aMetrics);
  // Writes the fonts in registration order, each TrueType font followed by its descriptor and widths.
  void WriteFonts() const;

private:
  std::vector<TppPDFFont*> FFonts;
  std::vector<TppPDFFontDescriptor*> FDescriptors;
  std::vector<TppPDFFontWidths*> FWidths;
};
