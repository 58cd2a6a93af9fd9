/*
 * Builds the font objects of a PDF file: simple TrueType and Type 1 fonts, and composite fonts for
 * Big5 text with an optional embedded subset. Registering a font adds it and its helper objects to
 * the object table in a fixed order, because they refer to each other by number offsets.
 * WriteObject prepares an object's text once its number is known, while WriteToFile adds what only
 * the end of the job can tell, such as the characters used. WriteFonts runs that last step for the
 * registered fonts.
 */
#include "report/devices/pdf/ppPDFFonts.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>

#include "platform/core/CodePage.h"
#include "platform/graphics/FontFile.h"
#include "report/devices/pdf/ppPDFUtils.h"
#include "report/model/ppPrinter.h"

using U = TppPDFUtils;

namespace {

// Points of a length in pixels of the shared printer.
double PrinterPoints(int32_t aPixels, bool aVertical) {
  // The resolution may differ by axis, so heights use Y and widths X. At 600 pixels per inch, 150
  // pixels are 18 points.
  const TppCustomPrinter::TPoint ppi = ppGetSharedPrinter()->GetPixelsPerInch();
  return U::PixelsToPoints(aPixels, aVertical ? ppi.Y : ppi.X);
}

}  // namespace

// TppPDFFont

void TppPDFFont::WriteObject(TStream* aStream, int32_t aNumber) {
  // The base class goes first, since the lines written below need the object number.
  TppPDFObject::WriteObject(aStream, aNumber);
  if (FTrueType)
    WriteTrueTypeFont();
  else
    WriteType1Font();
}

void TppPDFFont::WriteTrueTypeFont() {
  const int32_t number = GetObjectNumber();
  BufferLine(ObjectLine());
  BufferLine("<< /Type /Font");
  BufferLine("/Subtype /TrueType");
  BufferLine("/Name /" + FName);
  BufferLine("/BaseFont /" + FName);
  BufferLine("/FirstChar " + std::to_string(FMetrics.tmFirstChar));
  BufferLine("/LastChar " + std::to_string(FMetrics.tmLastChar));
  // Relies on RegisterFont adding the descriptor and then the widths right after the font: font 7
  // has descriptor 8 and widths 9.
  BufferLine("/FontDescriptor " + std::to_string(number + 1) + " 0 R");
  BufferLine("/Widths " + std::to_string(number + 2) + " 0 R");
  BufferLine("/Encoding /WinAnsiEncoding");
  BufferLine(">>");
  BufferLine("endobj");
}

// Names no descriptor and no widths, which PDF permits for the standard fonts. RegisterFont
// accordingly adds no further objects for such a font.
void TppPDFFont::WriteType1Font() {
  BufferLine(ObjectLine());
  BufferLine("<< /Type /Font");
  BufferLine("/Subtype /Type1");
  BufferLine("/Name /" + FName);
  BufferLine("/BaseFont /" + FName);
  BufferLine("/Encoding /WinAnsiEncoding");
  BufferLine(">>");
  BufferLine("endobj");
}

// TppPDFFontDescriptor

int32_t TppPDFFontDescriptor::GetFlags() const {
  // Adds up the PDF flag bits from the Windows text metrics. The sum holds either 4 (symbolic) or
  // 32 (nonsymbolic), never both. An italic font with tmPitchAndFamily 16 and character set 0
  // gives 2 + 32 + 64 = 98.
  const uint8_t pitch = FMetrics.tmPitchAndFamily;
  int32_t flags = 0;
  if (pitch & 1) flags += 1;
  if (pitch & 16) flags += 2;
  flags += (FMetrics.tmCharSet & 2) ? 4 : 32;
  if (pitch & 64) flags += 8;
  if (FMetrics.tmItalic != 0) flags += 64;
  return flags;
}

void TppPDFFontDescriptor::WriteObject(TStream* aStream, int32_t aNumber) {
  TppPDFObject::WriteObject(aStream, aNumber);
  const std::string ascent = FormatNumber(PrinterPoints(FMetrics.tmAscent, true));
  const std::string descent = FormatNumber(PrinterPoints(FMetrics.tmDescent, true));
  const std::string widest = FormatNumber(PrinterPoints(FMetrics.tmMaxCharWidth, false));
  BufferLine(ObjectLine());
  BufferLine("<< /Type /FontDescriptor");
  BufferLine("/FontName /" + FName);
  BufferLine("/Ascent " + ascent);
  BufferLine("/CapHeight " + ascent);
  BufferLine("/Descent " + descent);
  BufferLine("/Flags " + std::to_string(GetFlags()));
  BufferLine("/FontBBox [ " + FormatNumber(-250) + " " + descent + " " + widest + " " + ascent + " ]");
  BufferLine("/ItalicAngle 0");
  BufferLine("/StemV 0");
  // FFontFile is an object number, with 0 meaning that the font is not embedded. AddEmbedding sets
  // it before the descriptor joins the object table.
  if (FFontFile) BufferLine("/FontFile2 " + std::to_string(FFontFile) + " 0 R");
  BufferLine(">>");
  BufferLine("endobj");
}

// TppPDFFontWidths

std::vector<int32_t> TppPDFFontWidths::CharWidths(const TFont& aFont, int aFirst, int aLast) {
  // The bitmap is never drawn on; it only supplies a canvas to measure with.
  TBitmap bitmap(1, 1);
  TCanvas& canvas = bitmap.Canvas();
  canvas.Font().Assign(aFont);
  // A negative height sets the em size rather than the cell height, so an em is 1000 pixels and
  // the widths come out in the thousandths of an em that PDF expects. A character half an em wide
  // measures 500.
  canvas.Font().SetHeight(-1000);
  std::vector<int32_t> widths;
  for (int code = aFirst; code <= aLast; ++code) widths.push_back(canvas.TextWidth(std::string(1, static_cast<char>(code))));
  return widths;
}

void TppPDFFontWidths::WriteObject(TStream* aStream, int32_t aNumber) {
  TppPDFObject::WriteObject(aStream, aNumber);
  BufferLine(ObjectLine());
  BufferLine("[");
  std::string line;
  // The array needs one entry per code from /FirstChar to /LastChar of the font object. Both take
  // the range from the metrics handed to RegisterFont, so they agree.
  for (int32_t width : CharWidths(FFont, FMetrics.tmFirstChar, FMetrics.tmLastChar)) {
    line += FormatNumber(width) + " ";
    // Keeps the lines short; the break falls between two numbers, and the rest is written after
    // the loop.
    if (line.size() > 90) {
      BufferLine(line);
      line.clear();
    }
  }
  if (!line.empty()) BufferLine(line);
  BufferLine("]");
  BufferLine("endobj");
}

// TppPDFToUnicode

namespace {

std::string Hex(std::string_view aBytes) {
  std::string text;
  char digits[3];
  // Read as unsigned, so that a byte above 0x7F gives two digits instead of a sign-extended
  // number: the bytes A4 40 become "A440".
  for (unsigned char c : aBytes) {
    std::snprintf(digits, sizeof digits, "%02X", c);
    text += digits;
  }
  return text;
}

std::string HexUTF16(std::u16string_view aText) {
  std::string text;
  char digits[5];
  // A character beyond U+FFFF is two units here and gives eight digits, the surrogate pair that a
  // ToUnicode map expects.
  for (char16_t c : aText) {
    std::snprintf(digits, sizeof digits, "%04X", static_cast<unsigned>(c));
    text += digits;
  }
  return text;
}

// The embedded character map and its descendant font must name the same character collection, so
// both take it from here.
const char* const kIdentitySystem = "<< /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>";

// The Big5 codes: single bytes up to 0x80, then a lead byte and a trail byte.
std::string CodeSpaceRanges() { return "2 begincodespacerange\r\n<00> <80>\r\n<8140> <FEFE>\r\nendcodespacerange\r\n"; }

// "n begin<kind>" blocks of at most 100 entries each, as character maps hold them.
std::string MapBlocks(const std::vector<std::string>& aEntries, const std::string& aKind) {
  std::string text;
  // 250 entries give blocks of 100, 100 and 50. With no entries the text stays empty, and no block
  // with a count of 0 is written.
  for (size_t i = 0; i < aEntries.size(); i += 100) {
    const size_t n = std::min<size_t>(100, aEntries.size() - i);
    text += std::to_string(n) + " begin" + aKind + "\r\n";
    for (size_t j = i; j < i + n; ++j) text += aEntries[j] + "\r\n";
    text += "end" + aKind + "\r\n";
  }
  return text;
}

// A character map program: the head up to the code space, the blocks, the tail.
std::string CMapProgram(const std::string& aSystemInfo, const std::string& aName, int aType,
                        const std::string& aBlocks) {
  // aType is 1 for a map from codes to character numbers and 2 for a map from codes to Unicode.
  // The code space stands before the blocks because it declares which codes they may use.
  return "/CIDInit /ProcSet findresource begin\r\n12 dict begin\r\nbegincmap\r\n/CIDSystemInfo " + aSystemInfo +
         " def\r\n/CMapName /" + aName + " def\r\n/CMapType " + std::to_string(aType) + " def\r\n" +
         CodeSpaceRanges() + aBlocks +
         "endcmap\r\nCMapName currentdict /CMap defineresource pop\r\nend\r\nend\r\n";
}

}  // namespace

// Built at the end of the job, because FCodes points at the font's own set, which grows with each
// AddText.
void TppPDFToUnicode::WriteToFile() {
  std::vector<std::string> entries;
  if (FCodes)
    for (const std::string& code : *FCodes) {
      const std::u16string unicode = ToUTF16(code);
      // Codes without a Unicode counterpart are left out, so they do not turn into replacement
      // characters when text is copied or searched.
      if (!unicode.empty() && unicode != u"\uFFFD") entries.push_back("<" + Hex(code) + "> <" + HexUTF16(unicode) + ">");
    }
  const std::string map = CMapProgram("<< /Registry (Adobe) /Ordering (UCS) /Supplement 0 >>", "Adobe-Identity-UCS", 2,
                                      MapBlocks(entries, "bfchar"));
  BufferLine(ObjectLine());
  // The length has to stand before the stream, which is why the whole map is put together first.
  BufferLine("<< /Length " + std::to_string(map.size()) + " >>");
  BufferLine("stream");
  U::WriteText(Buffer(), map);
  BufferLine("endstream");
  BufferLine("endobj");
  TppPDFBufferedObject::WriteToFile();
}

// TppPDFCIDFontDescendant

void TppPDFCIDFontDescendant::WriteObject(TStream* aStream, int32_t aNumber) {
  TppPDFObject::WriteObject(aStream, aNumber);
  // Without glyphs the font is not embedded, and its dictionary can be completed now. Otherwise
  // WriteToFile writes it.
  if (FGlyphs) return;  // the embedded glyphs are known at the end of the job
  // The code page's single bytes map to the collection's half-width characters from this number on.
  constexpr int kHalfWidthCID = 13648;
  std::string widths;
  // These are the 95 printable ASCII characters, in code order. "A" (0x41) is the 34th of them and
  // so gets the width for number 13648 + 33 = 13681; characters not listed take the /DW width of a
  // full em.
  for (int32_t width : TppPDFFontWidths::CharWidths(FFont, 0x20, 0x7E)) widths += std::to_string(width) + " ";
  BufferLine(ObjectLine());
  BufferLine("<< /Type /Font");
  BufferLine("/Subtype /CIDFontType2");
  BufferLine("/BaseFont /" + FName);
  BufferLine("/CIDSystemInfo << /Registry (Adobe) /Ordering (CNS1) /Supplement 0 >>");
  BufferLine("/FontDescriptor " + std::to_string(aNumber + 1) + " 0 R");
  BufferLine("/DW 1000");
  BufferLine("/W [" + std::to_string(kHalfWidthCID) + " [" + widths + "]]");
  BufferLine(">>");
  BufferLine("endobj");
}

namespace {

// "/W" entries of the glyphs, each glyph once, eight to a line.
std::vector<std::string> WidthLines(const std::vector<TppPDFCIDGlyph>& aGlyphs) {
  std::set<uint32_t> listed;
  std::vector<std::string> lines;
  size_t onLine = 0;
  for (const TppPDFCIDGlyph& glyph : aGlyphs) {
    // Several codes can lead to one glyph, hence the set. Glyph 0 stands for a missing character
    // and is left to the default width.
    if (glyph.Glyph == 0 || !listed.insert(glyph.Glyph).second) continue;
    // Counts listed glyphs only. The first one always opens a line, so back() has something to
    // refer to; nine glyphs make two lines.
    if (onLine++ % 8 == 0) lines.emplace_back();
    lines.back() += std::to_string(glyph.Glyph) + " [" + std::to_string(glyph.Width) + "] ";
  }
  return lines;
}

}  // namespace

void TppPDFCIDFontDescendant::WriteToFile() {
  if (FGlyphs) {
    BufferLine(ObjectLine());
    BufferLine("<< /Type /Font");
    BufferLine("/Subtype /CIDFontType2");
    BufferLine("/BaseFont /" + FName);
    BufferLine(std::string("/CIDSystemInfo ") + kIdentitySystem);
    BufferLine("/FontDescriptor " + std::to_string(GetObjectNumber() + 1) + " 0 R");
    // Character numbers are taken as glyph numbers of the embedded file. The widths, the character
    // map and the subset must therefore all use the numbering FindGlyphs got from the whole font
    // file.
    BufferLine("/CIDToGIDMap /Identity");
    BufferLine("/DW 1000");
    BufferLine("/W [");
    for (const std::string& line : WidthLines(*FGlyphs)) BufferLine(line);
    BufferLine("]");
    BufferLine(">>");
    BufferLine("endobj");
  }
  TppPDFBufferedObject::WriteToFile();
}

// TppPDFCMap

void TppPDFCMap::WriteToFile() {
  // Maps each Big5 code straight to its glyph number: code A440 with glyph 1234 gives "<A440>
  // 1234". A code the file has no glyph for leads to glyph 0.
  std::vector<std::string> entries;
  if (FGlyphs)
    for (const TppPDFCIDGlyph& glyph : *FGlyphs) entries.push_back("<" + Hex(glyph.Code) + "> " + std::to_string(glyph.Glyph));
  const std::string map = CMapProgram(kIdentitySystem, FName, 1, MapBlocks(entries, "cidchar"));
  BufferLine(ObjectLine());
  BufferLine("<< /Type /CMap");
  BufferLine("/CMapName /" + FName);
  BufferLine(std::string("/CIDSystemInfo ") + kIdentitySystem);
  BufferLine("/Length " + std::to_string(map.size()));
  BufferLine(">>");
  BufferLine("stream");
  U::WriteText(Buffer(), map);
  BufferLine("endstream");
  BufferLine("endobj");
  TppPDFBufferedObject::WriteToFile();
}

// TppPDFFontFile

void TppPDFFontFile::WriteToFile() {
  // Glyph 0 is put in even when no text asks for it, since a TrueType font needs its glyph for
  // missing characters.
  std::vector<uint32_t> glyphs{0};
  if (FGlyphs)
    for (const TppPDFCIDGlyph& glyph : *FGlyphs) glyphs.push_back(glyph.Glyph);
  const std::string subset = SubsetFontFile(FFile, glyphs);
  TMemoryStream data;
  U::WriteText(data, subset);
  U::Compress(data, FCompressionLevel);
  BufferLine(ObjectLine());
  // /Length is the compressed size in the file, /Length1 the size of the font program once
  // unpacked, so both have to be known before the dictionary is written.
  BufferLine("<< /Length " + std::to_string(data.Size()) + " /Length1 " + std::to_string(subset.size()));
  BufferLine("/Filter /FlateDecode");
  BufferLine(">>");
  BufferLine("stream");
  U::CopyBuffer(data, Buffer());
  // Ends the binary data with a line break, which keeps endstream on a line of its own and is not
  // counted in /Length.
  BufferLine("");
  BufferLine("endstream");
  BufferLine("endobj");
  TppPDFBufferedObject::WriteToFile();
}

// TppPDFCIDFont

bool TppPDFCIDFont::NeedsCIDFont(std::string_view aText) {
  if (ActiveCodePage() != CP_BIG5) return false;
  // Bytes below 0x80 are characters of their own: the scan starts at the first byte above.
  const auto high = std::find_if(aText.begin(), aText.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  // Steps by character, not by byte, because the second byte of a Big5 character may lie below
  // 0x80, as in A4 40. Plain ASCII text never enters the loop.
  for (size_t i = static_cast<size_t>(high - aText.begin()); i < aText.size(); i = NextCharIndex(aText, i))
    if (CharLength(aText, i) > 1) return true;
  return false;
}

// The first multi-byte character in the texts decides which file is used, as the engine may draw
// it from another face than the one the font names. Without such a character the answer is face
// file 0. A font gets just this one file, and FindGlyphs looks up all its codes there.
TFontFileRef TppPDFCIDFont::FaceFile(const TFont& aFont, const std::vector<std::string>& aTexts) {
  TFontFace& face = FontEngine::EmFace(aFont);
  for (const std::string& text : aTexts)
    for (size_t i = 0; i < text.size(); i = NextCharIndex(text, i))
      if (const size_t n = CharLength(text, i); n > 1) return face.File(face.GlyphFor(text, i, n).Face);
  return face.File(0);
}

// Writes the number in base 26 with A as zero, padded to six letters: 28 is 1 * 26 + 2 and gives
// "AAAABC". Tags differ as long as the numbers stay below 26 to the sixth power.
std::string TppPDFCIDFont::SubsetTag(int32_t aNumber) {
  std::string tag(6, 'A');
  for (int i = 5; i >= 0 && aNumber > 0; --i, aNumber /= 26) tag[static_cast<size_t>(i)] = static_cast<char>('A' + aNumber % 26);
  return tag;
}

void TppPDFCIDFont::SetParts(const TParts& aParts) { FParts = aParts; }

void TppPDFCIDFont::SetEmbeddedFile(const TFontFileRef& aFile, const std::string& aBaseFont) {
  FFile = aFile;
  FBaseFont = aBaseFont;
}

void TppPDFCIDFont::WriteObject(TStream* aStream, int32_t aNumber) {
  TppPDFObject::WriteObject(aStream, aNumber);
  // The presence of a character map tells an embedded font from a plain one, so SetParts and
  // SetEmbeddedFile must be called before the font is added to the object table.
  const bool embedded = FParts.CMap != nullptr;
  BufferLine(ObjectLine());
  BufferLine("<< /Type /Font");
  BufferLine("/Subtype /Type0");
  BufferLine("/Name /" + GetName());
  BufferLine("/BaseFont /" + (embedded ? FBaseFont : GetName()));
  BufferLine("/Encoding " + (embedded ? std::to_string(aNumber + 4) + " 0 R" : "/" + EncodingName()));
  BufferLine("/DescendantFonts [" + std::to_string(aNumber + 1) + " 0 R]");
  BufferLine("/ToUnicode " + std::to_string(aNumber + 3) + " 0 R");
  BufferLine(">>");
  BufferLine("endobj");
}

// Gathers the distinct codes of a text. Text that is drawn but not passed in here before
// WriteToFile would be missing from the ToUnicode map and from the embedded subset.
void TppPDFCIDFont::AddText(std::string_view aText) {
  for (size_t i = 0; i < aText.size(); i = NextCharIndex(aText, i)) {
    const std::string_view code = aText.substr(i, CharLength(aText, i));
    // The code space in the character maps has codes of one or two bytes, so longer ones are left
    // out.
    if (code.size() <= 2) FCodes.emplace(code);
  }
}

void TppPDFCIDFont::FindGlyphs() {
  std::vector<char32_t> characters;
  for (const std::string& code : FCodes) {
    const std::u32string unicode = ToUTF32(code);
    // A code that does not decode to exactly one character still takes a place, as 0, because the
    // results are matched to the codes by position.
    characters.push_back(unicode.size() == 1 ? unicode[0] : 0);
  }
  const std::vector<uint32_t> found = FontFileGlyphs(FFile, characters);
  // The widths the layout measured, whichever face drew it.
  TFontFace& face = FontEngine::EmFace(Font());
  // Walks the glyphs in step with FCodes. This needs one result per character and a set that has
  // not changed since the first loop.
  auto glyph = found.begin();
  for (const std::string& code : FCodes) {
    FGlyphs.push_back({code, *glyph, face.GlyphFor(code, 0, code.size()).Advance});
    ++glyph;
  }
}

void TppPDFCIDFont::WriteToFile() {
  // Must come before the parts are written: the descendant, the character map and the font file
  // all read the glyph list through pointers into this font.
  if (FParts.CMap) FindGlyphs();
  TppPDFFont::WriteToFile();
  for (TppPDFBufferedObject* part : std::initializer_list<TppPDFBufferedObject*>{
           FParts.Descendant, FParts.Descriptor, FParts.ToUnicode, FParts.CMap, FParts.FontFile})
    if (part) part->WriteToFile();
}

// TppPDFFontManager

TppPDFFont* TppPDFFontManager::FindFont(const std::string& aName) const {
  // Gives the first font of that name or null. Composite fonts are listed under the name NameFor
  // made, so they have to be looked up by that name.
  for (TppPDFFont* font : FFonts)
    if (font->GetName() == aName) return font;
  return nullptr;
}

// Adds the font without looking for one of the same name. Each object gets its font, name and
// metrics before AddObject, and nothing may be added in between, since WriteTrueTypeFont counts on
// the numbers that follow its own.
TppPDFFont* TppPDFFontManager::RegisterFont(TppPDFXref& aXref, const TFont& aFont, const std::string& aName,
                                            bool aTrueType, const TTextMetric& aMetrics) {
  TppPDFFontManager& manager = aXref.GetFontManager();
  auto* font = new TppPDFFont();
  font->SetTrueType(aTrueType);
  font->SetFont(aFont);
  font->SetName(aName);
  font->SetTextMetrics(aMetrics);
  aXref.AddObject(font);
  manager.AddFont(font);
  if (!aTrueType) return font;
  auto* descriptor = new TppPDFFontDescriptor();
  descriptor->SetFont(aFont);
  descriptor->SetName(aName);
  descriptor->SetTextMetrics(aMetrics);
  aXref.AddObject(descriptor);
  manager.AddDescriptor(descriptor);
  auto* widths = new TppPDFFontWidths();
  widths->SetFont(aFont);
  widths->SetTextMetrics(aMetrics);
  aXref.AddObject(widths);
  manager.AddWidths(widths);
  return font;
}

namespace {

// Gives the font and its parts the subset of the file and its character map; the font is to be
// object F. The subset's name.
std::string AddEmbedding(TppPDFCIDFont& aFont, const TFont& aReportFont, TppPDFCIDFont::TParts& aParts,
                         const TFontFileRef& aFile, int32_t F, TppCompressionLevel aLevel) {
  // The base font name follows the family of the file, which may differ from the report font. Six
  // letters and a plus sign mark a subset in PDF, so object 20 gets a name starting with
  // "AAAAAU+".
  TFont face;
  face.Assign(aReportFont);
  face.SetName(aFile.Family);
  const std::string name = TppPDFCIDFont::SubsetTag(F) + "+" + U::GetPDFFontName(face, true);
  aFont.SetEmbeddedFile(aFile, name);
  aParts.CMap = new TppPDFCMap();
  aParts.CMap->SetName(TppPDFCIDFont::SubsetTag(F) + "-Big5");
  aParts.CMap->SetGlyphs(&aFont.Glyphs());
  aParts.FontFile = new TppPDFFontFile();
  aParts.FontFile->SetFile(aFile);
  aParts.FontFile->SetGlyphs(&aFont.Glyphs());
  aParts.FontFile->SetCompressionLevel(aLevel);
  aParts.Descendant->SetGlyphs(&aFont.Glyphs());
  // The font file is the last of the five parts and thus sits five numbers after the font: 25 for
  // font 20.
  aParts.Descriptor->SetFontFile(F + 5);
  return name;
}

}  // namespace

TppPDFFont* TppPDFFontManager::RegisterCIDFont(TppPDFXref& aXref, const TFont& aFont, const std::string& aName,
                                               const TTextMetric& aMetrics, const std::vector<std::string>& aTexts,
                                               TppCompressionLevel aLevel) {
  auto* font = new TppPDFCIDFont();
  font->SetFont(aFont);
  font->SetName(TppPDFCIDFont::NameFor(aName));
  font->SetTextMetrics(aMetrics);
  TppPDFCIDFont::TParts parts;
  parts.Descendant = new TppPDFCIDFontDescendant();
  parts.Descendant->SetFont(aFont);
  parts.Descriptor = new TppPDFFontDescriptor();
  parts.Descriptor->SetFont(aFont);
  parts.Descriptor->SetTextMetrics(aMetrics);
  parts.ToUnicode = new TppPDFToUnicode();
  // Hands over a pointer to a set that is still empty; AddText fills it later. The font must
  // therefore live until its parts are written.
  parts.ToUnicode->SetCodes(&font->Codes());
  std::string descendantName = aName;
  const TFontFileRef file = TppPDFCIDFont::FaceFile(aFont, aTexts);
  // Embedding needs a TrueType file that permits it and has a known path; otherwise the font is
  // only named. The count plus one foretells the font's object number, so no object may be added
  // before the font is.
  if (file.TrueType && file.Embeddable && !file.Path.empty())
    descendantName = AddEmbedding(*font, aFont, parts, file, aXref.ObjectCount() + 1, aLevel);
  parts.Descendant->SetName(descendantName);
  parts.Descriptor->SetName(descendantName);
  font->SetParts(parts);
  aXref.AddObject(font);
  // The order fixes the numbers: font 20 has descendant 21, descriptor 22, ToUnicode map 23,
  // character map 24 and font file 25. The last two are null when nothing is embedded, which
  // leaves the earlier numbers unchanged.
  for (TppPDFObject* part : std::initializer_list<TppPDFObject*>{parts.Descendant, parts.Descriptor, parts.ToUnicode,
                                                                 parts.CMap, parts.FontFile})
    if (part) aXref.AddObject(part);
  aXref.GetFontManager().AddFont(font);
  return font;
}

void TppPDFFontManager::WriteFonts() const {
  size_t trueType = 0;
  for (TppPDFFont* font : FFonts) {
    font->WriteToFile();
    // Descriptors and widths exist for simple TrueType fonts only, so their index moves on with
    // those alone. For a TrueType, a Type 1 and another TrueType font, the entries used are 0 and
    // 1. Composite fonts write their own parts.
    if (!font->GetTrueType() || trueType >= FDescriptors.size()) continue;
    FDescriptors[trueType]->WriteToFile();
    FWidths[trueType]->WriteToFile();
    ++trueType;
  }
}
