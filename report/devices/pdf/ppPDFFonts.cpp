#include "report/devices/pdf/ppPDFFonts.h"

#include <cstdio>

#include "platform/core/CodePage.h"
#include "report/devices/pdf/ppPDFUtils.h"
#include "report/model/ppPrinter.h"

using U = TppPDFUtils;

namespace {

// Points of a length in pixels of the shared printer.
double PrinterPoints(int32_t aPixels, bool aVertical) {
  const TppCustomPrinter::TPoint ppi = ppGetSharedPrinter()->GetPixelsPerInch();
  return U::PixelsToPoints(aPixels, aVertical ? ppi.Y : ppi.X);
}

}  // namespace

// TppPDFFont

void TppPDFFont::WriteObject(TStream* aStream, int32_t aNumber) {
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
  BufferLine("/FontDescriptor " + std::to_string(number + 1) + " 0 R");
  BufferLine("/Widths " + std::to_string(number + 2) + " 0 R");
  BufferLine("/Encoding /WinAnsiEncoding");
  BufferLine(">>");
  BufferLine("endobj");
}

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
  BufferLine(">>");
  BufferLine("endobj");
}

// TppPDFFontWidths

std::vector<int32_t> TppPDFFontWidths::CharWidths(const TFont& aFont, int aFirst, int aLast) {
  TBitmap bitmap(1, 1);
  TCanvas& canvas = bitmap.Canvas();
  canvas.Font().Assign(aFont);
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
  for (int32_t width : CharWidths(FFont, FMetrics.tmFirstChar, FMetrics.tmLastChar)) {
    line += FormatNumber(width) + " ";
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

void TppPDFToUnicode::AddText(std::string_view aText) {
  for (size_t i = 0; i < aText.size(); i = NextCharIndex(aText, i)) {
    const std::string_view code = aText.substr(i, CharLength(aText, i));
    if (code.size() <= 2) FCodes.emplace(code);
  }
}

namespace {

std::string Hex(std::string_view aBytes) {
  std::string text;
  char digits[3];
  for (unsigned char c : aBytes) {
    std::snprintf(digits, sizeof digits, "%02X", c);
    text += digits;
  }
  return text;
}

std::string HexUTF16(std::u16string_view aText) {
  std::string text;
  char digits[5];
  for (char16_t c : aText) {
    std::snprintf(digits, sizeof digits, "%04X", static_cast<unsigned>(c));
    text += digits;
  }
  return text;
}

}  // namespace

void TppPDFToUnicode::WriteToFile() {
  std::string map =
      "/CIDInit /ProcSet findresource begin\r\n12 dict begin\r\nbegincmap\r\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\r\n"
      "/CMapName /Adobe-Identity-UCS def\r\n/CMapType 2 def\r\n"
      "2 begincodespacerange\r\n<00> <80>\r\n<A140> <FEFE>\r\nendcodespacerange\r\n";
  std::vector<std::string> entries;
  for (const std::string& code : FCodes) {
    const std::u16string unicode = ToUTF16(code);
    if (!unicode.empty() && unicode != u"\uFFFD") entries.push_back("<" + Hex(code) + "> <" + HexUTF16(unicode) + ">");
  }
  for (size_t i = 0; i < entries.size(); i += 100) {
    const size_t n = std::min<size_t>(100, entries.size() - i);
    map += std::to_string(n) + " beginbfchar\r\n";
    for (size_t j = i; j < i + n; ++j) map += entries[j] + "\r\n";
    map += "endbfchar\r\n";
  }
  map += "endcmap\r\nCMapName currentdict /CMap defineresource pop\r\nend\r\nend\r\n";
  BufferLine(ObjectLine());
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
  // The code page's single bytes map to the collection's half-width characters from this number on.
  constexpr int kHalfWidthCID = 13648;
  std::string widths;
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

// TppPDFCIDFont

bool TppPDFCIDFont::NeedsCIDFont(std::string_view aText) {
  if (ActiveCodePage() != CP_BIG5) return false;
  for (size_t i = 0; i < aText.size(); i = NextCharIndex(aText, i))
    if (CharLength(aText, i) > 1) return true;
  return false;
}

void TppPDFCIDFont::SetParts(TppPDFCIDFontDescendant* aDescendant, TppPDFFontDescriptor* aDescriptor,
                             TppPDFToUnicode* aToUnicode) {
  FDescendant = aDescendant;
  FDescriptor = aDescriptor;
  FToUnicode = aToUnicode;
}

void TppPDFCIDFont::WriteObject(TStream* aStream, int32_t aNumber) {
  TppPDFObject::WriteObject(aStream, aNumber);
  BufferLine(ObjectLine());
  BufferLine("<< /Type /Font");
  BufferLine("/Subtype /Type0");
  BufferLine("/Name /" + GetName());
  BufferLine("/BaseFont /" + GetName());
  BufferLine("/Encoding /" + EncodingName());
  BufferLine("/DescendantFonts [" + std::to_string(aNumber + 1) + " 0 R]");
  BufferLine("/ToUnicode " + std::to_string(aNumber + 3) + " 0 R");
  BufferLine(">>");
  BufferLine("endobj");
}

void TppPDFCIDFont::AddText(std::string_view aText) {
  if (FToUnicode) FToUnicode->AddText(aText);
}

void TppPDFCIDFont::WriteToFile() {
  TppPDFFont::WriteToFile();
  if (FDescendant) FDescendant->WriteToFile();
  if (FDescriptor) FDescriptor->WriteToFile();
  if (FToUnicode) FToUnicode->WriteToFile();
}

// TppPDFFontManager

TppPDFFont* TppPDFFontManager::FindFont(const std::string& aName) const {
  for (TppPDFFont* font : FFonts)
    if (font->GetName() == aName) return font;
  return nullptr;
}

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

TppPDFFont* TppPDFFontManager::RegisterCIDFont(TppPDFXref& aXref, const TFont& aFont, const std::string& aName,
                                               const TTextMetric& aMetrics) {
  auto* font = new TppPDFCIDFont();
  font->SetFont(aFont);
  font->SetName(TppPDFCIDFont::NameFor(aName));
  font->SetTextMetrics(aMetrics);
  auto* descendant = new TppPDFCIDFontDescendant();
  descendant->SetFont(aFont);
  descendant->SetName(aName);
  auto* descriptor = new TppPDFFontDescriptor();
  descriptor->SetFont(aFont);
  descriptor->SetName(aName);
  descriptor->SetTextMetrics(aMetrics);
  auto* toUnicode = new TppPDFToUnicode();
  font->SetParts(descendant, descriptor, toUnicode);
  aXref.AddObject(font);
  aXref.AddObject(descendant);
  aXref.AddObject(descriptor);
  aXref.AddObject(toUnicode);
  aXref.GetFontManager().AddFont(font);
  return font;
}

void TppPDFFontManager::WriteFonts() const {
  size_t trueType = 0;
  for (TppPDFFont* font : FFonts) {
    font->WriteToFile();
    if (!font->GetTrueType() || trueType >= FDescriptors.size()) continue;
    FDescriptors[trueType]->WriteToFile();
    FWidths[trueType]->WriteToFile();
    ++trueType;
  }
}
