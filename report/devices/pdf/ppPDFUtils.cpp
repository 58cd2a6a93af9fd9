/*
 * Turns numbers, text, colours, font names and borders into pieces of PDF content, and compresses
 * or copies the finished buffers. Numbers and escaped text each have one raw writer that fills
 * memory its caller has reserved and returns the end of what it wrote; the versions for strings
 * and for line buffers reserve the longest possible result, call that writer and keep the part
 * used. Borders go to the stream operator by operator, built from the same number and colour
 * texts. The deflate state lives on per thread from one buffer to the next. Separately from all
 * this, a draw command can be painted on a screen device and cut out as a bitmap.
 */
#include "report/devices/pdf/ppPDFUtils.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/core/SysUtils.h"
#include "report/devices/ppScreenDevice.h"
#include "report/model/ppUnits.h"
#include "report/page/ppDrawCommands.h"

// The factor is inches per micron: 25400 microns come to 1.0000005 inches, which at 96 pixels per
// inch rounds to 96.
int32_t TppPDFUtils::MicronsToScreenPixels(int32_t aMicrons) {
  return static_cast<int32_t>(Round(aMicrons * 0.0000393701 * ppGetScreenPixelsPerInch()));
}

double TppPDFUtils::RoundTo(double aValue, int aDecimals) {
  // aDecimals indexes this table unchecked, so it must be from 0 to 5.
  static constexpr double kScales[] = {1, 10, 100, 1000, 10000, 100000};
  const double scale = kScales[aDecimals];
  return static_cast<double>(Round(aValue * scale)) / scale;
}

std::string TppPDFUtils::FormatNumber(double aValue) {
  std::string text;
  AppendNumber(text, aValue);
  return text;
}

void TppPDFUtils::AppendNumber(std::string& aText, double aValue) {
  char buffer[kNumberRoom];
  // PutNumber writes no terminating zero, so the length has to come from the returned end.
  aText.append(buffer, static_cast<size_t>(PutNumber(buffer, aValue) - buffer));
}

namespace {

// The two digits of each number below 100.
constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// aValue must be below 100, as it indexes the table unchecked: 47 copies the characters at 94 and
// 95, '4' and '7'.
char* PutPair(char* aOut, uint32_t aValue) {
  std::memcpy(aOut, &kDigitPairs[2 * aValue], 2);
  return aOut + 2;
}

// The decimal digits of a whole number below 10^10, written from the last one back.
char* PutWhole(char* aOut, uint64_t aValue) {
  // Starts at one so that zero still gets a digit. The count has to be known first, because the
  // digits are filled in from the end.
  int digits = 1;
  for (uint64_t limit = 10; digits < 10 && aValue >= limit; limit *= 10) ++digits;
  char* end = aOut + digits;
  char* at = end;
  // For 12345 this writes 45, then 23, and leaves 1; for 1234 it writes 34, then 12, and leaves
  // nothing.
  for (; aValue >= 10; aValue /= 100) PutPair(at -= 2, static_cast<uint32_t>(aValue % 100));
  // An odd count of digits leaves one place at the front, which also covers the single digit of
  // zero. With an even count the pairs have filled everything and aValue is 0, which must not be
  // written.
  if (at > aOut) *aOut = static_cast<char>('0' + aValue);
  return end;
}

}  // namespace

// Writes at most five decimals and at least one, so 3 becomes "3.0" and -12.5 stays "-12.5". aOut
// needs kNumberRoom characters; no terminating zero is added.
char* TppPDFUtils::PutNumber(char* aOut, double aValue) {
  char* end = aOut;
  // Negated rather than written as >=, so that a NaN comes here too: converting it to an integer
  // below would be undefined.
  if (!(std::abs(aValue) < 1e9)) {
    end = std::to_chars(aOut, aOut + kNumberRoom, RoundTo(aValue, 5), std::chars_format::fixed, 5).ptr;
    const char* point = std::find(aOut, end, '.');
    while (end > point + 2 && end[-1] == '0') --end;
    return end;
  }
  // In hundred-thousandths as an integer: the same digits as the double, without its printing.
  // Round's ties to even, without its range check: the magnitude is far inside.
  const auto units = static_cast<int64_t>(std::rint(aValue * 100000));
  const uint64_t magnitude = units < 0 ? -static_cast<uint64_t>(units) : static_cast<uint64_t>(units);
  // The sign is taken from the rounded units, not from aValue: -0.000001 rounds to 0 units and
  // gives "0.0", without a stray minus.
  if (units < 0) *end++ = '-';
  end = PutWhole(end, magnitude / 100000);
  *end++ = '.';
  // Padding matters here: for 0.04567 the fraction is 4567, written as 0, 45 and 67, so the zero
  // after the point is kept.
  const auto fraction = static_cast<uint32_t>(magnitude % 100000);
  *end = static_cast<char>('0' + fraction / 10000);
  PutPair(PutPair(end + 1, fraction / 100 % 100), fraction % 100);
  // Trailing zeros go, down to one decimal.
  end += 5;
  while (end[-1] == '0' && end[-2] != '.') --end;
  return end;
}

// aCapacity is the least total size wanted, not an addition. Doubling keeps repeated appends
// cheap: from nothing, small requests lead to 256, then 768, then 1792 bytes. Pointers into the
// old block are invalid afterwards.
void TppPDFLine::Grow(size_t aCapacity) {
  const size_t capacity = std::max(aCapacity, 2 * FCapacity + 256);
  auto data = std::make_unique<char[]>(capacity);
  if (FSize) std::memcpy(data.get(), FData.get(), FSize);
  FData = std::move(data);
  FCapacity = capacity;
}

// Formats a value straight into the line and remembers its text under aBits. It does no lookup
// itself. Each slot holds one text, so a value that falls on a taken slot replaces what was there
// and the table never grows.
void TppPDFLine::AddNewNumber(double aValue, uint64_t aBits) {
  if (!FNumberTexts) FNumberTexts = std::make_unique<TNumberText[]>(size_t{1} << kNumberTextBits);
  TNumberText& known = FNumberTexts[SlotOf(aBits)];
  char* start = Room(TppPDFUtils::kNumberRoom);
  const auto size = static_cast<size_t>(TppPDFUtils::PutNumber(start, aValue) - start);
  // A text too long for the slot is still part of the line; it is just not remembered, and the
  // slot keeps its earlier entry.
  if (size <= sizeof known.Text) {
    known.Bits = aBits;
    known.Size = static_cast<uint8_t>(size);
    std::memcpy(known.Text, start, size);
  }
  FSize += size;
}

void TppPDFLine::AddEscaped(std::string_view aText) {
  // Twice the length is the worst case, when each byte needs a backslash. FSize then advances by
  // what was really written.
  char* start = Room(2 * aText.size());
  FSize += static_cast<size_t>(TppPDFUtils::PutEscaped(start, aText) - start);
}

void TppPDFUtils::WriteLine(TStream& aStream, std::string_view aText) {
  // Most lines are short operators: one write with the line end.
  char line[128];
  // Texts of up to 126 bytes fit the buffer with their line end; longer ones are written in two
  // steps, without a copy.
  if (aText.size() + 2 > sizeof line) {
    aStream.Write(aText.data(), static_cast<int64_t>(aText.size()));
    aStream.Write("\r\n", 2);
    return;
  }
  std::memcpy(line, aText.data(), aText.size());
  std::memcpy(line + aText.size(), "\r\n", 2);
  aStream.Write(line, static_cast<int64_t>(aText.size() + 2));
}

void TppPDFUtils::WriteText(TStream& aStream, std::string_view aText) {
  aStream.Write(aText.data(), static_cast<int64_t>(aText.size()));
}

std::string TppPDFUtils::EscapeText(std::string_view aText) {
  std::string escaped;
  AppendEscaped(escaped, aText);
  return escaped;
}

// Grows the string to the worst case, then cuts it back: "a(b" reserves six bytes and keeps the
// four of "a\(b". aSource must not point into aText, since the first resize may move its memory.
void TppPDFUtils::AppendEscaped(std::string& aText, std::string_view aSource) {
  const size_t size = aText.size();
  aText.resize(size + 2 * aSource.size());
  aText.resize(static_cast<size_t>(PutEscaped(aText.data() + size, aSource) - aText.data()));
}

// The caller must provide room for twice the length of aText, which must not overlap the output:
// an added backslash would overwrite bytes still to be read.
char* TppPDFUtils::PutEscaped(char* aOut, std::string_view aText) {
  for (char c : aText) {
    // Byte by byte: a double-byte character's trail byte may be a backslash.
    if (c == '(' || c == ')' || c == '\\') *aOut++ = '\\';
    *aOut++ = c;
  }
  return aOut;
}

namespace {

int ZlibLevel(TppCompressionLevel aLevel) {
  switch (aLevel) {
    // Level 0 still produces a valid zlib stream, of stored blocks, so the result can be decoded
    // like that of the other levels.
    case TppCompressionLevel::clNone: return 0;
    case TppCompressionLevel::clFastest: return 1;
    case TppCompressionLevel::clMax: return 9;
    case TppCompressionLevel::clDefault: break;
  }
  return Z_DEFAULT_COMPRESSION;
}

}  // namespace

namespace {

// One deflate state per thread, reset for each buffer: the same bytes as a fresh one, without
// making and clearing its quarter megabyte of tables every page.
class TDeflater {
public:
  ~TDeflater() {
    if (FLevel) deflateEnd(&FStream);
  }
  // Gives a stream ready for a new buffer. The same level as last time needs just a reset; another
  // level ends the old state and makes a new one.
  z_stream& For(int aLevel) {
    if (FLevel && *FLevel == aLevel) {
      deflateReset(&FStream);
      return FStream;
    }
    if (FLevel) deflateEnd(&FStream);
    // Cleared before deflateInit, so that if that fails and throws, neither the destructor nor the
    // next call ends a state that is already gone.
    FLevel.reset();
    FStream = z_stream{};
    if (deflateInit(&FStream, aLevel) != Z_OK) throw EWriteError(SWriteError);
    FLevel = aLevel;
    return FStream;
  }
  std::vector<Bytef>& Output() { return FOutput; }

private:
  z_stream FStream{};
  // Doubles as the mark of a live deflate state: it has a value exactly while FStream must be
  // ended.
  std::optional<int> FLevel;
  std::vector<Bytef> FOutput;
};

}  // namespace

// Replaces the buffer's contents with their compressed form. The result is collected in a separate
// vector because deflate reads the buffer while it writes.
void TppPDFUtils::Compress(TMemoryStream& aBuffer, TppCompressionLevel aLevel) {
  thread_local TDeflater deflater;
  z_stream& stream = deflater.For(ZlibLevel(aLevel));
  std::vector<Bytef>& compressed = deflater.Output();
  const auto size = static_cast<uLong>(aBuffer.Size());
  // With deflateBound's room a single call with Z_FINISH can take all the input, so any result but
  // Z_STREAM_END is an error. The throw comes before aBuffer is emptied, which leaves its contents
  // as they were.
  compressed.resize(deflateBound(&stream, size));
  stream.next_in = aBuffer.Memory();
  stream.avail_in = static_cast<uInt>(size);
  stream.next_out = compressed.data();
  stream.avail_out = static_cast<uInt>(compressed.size());
  if (deflate(&stream, Z_FINISH) != Z_STREAM_END) throw EWriteError(SWriteError);
  aBuffer.SetSize(0);  // keeps the memory for the next page
  // total_out counts from the last reset or init, so it is the size of this buffer's output alone;
  // the vector itself is usually larger.
  aBuffer.Write(compressed.data(), static_cast<int64_t>(stream.total_out));
}

// Copies the whole buffer from its start and raises an error when the stream takes fewer bytes
// than that.
void TppPDFUtils::CopyBuffer(TMemoryStream& aBuffer, TStream& aStream) {
  if (aStream.Write(aBuffer.Memory(), aBuffer.Size()) != aBuffer.Size()) throw EWriteError(SWriteError);
}

// Gives the three components without an operator, which the caller appends: red 255, green 128 and
// blue 0 become "1.0 0.502 0.0", and DrawBorder adds " RG" to make it the stroke colour.
std::string TppPDFUtils::ColorToPDF(TColor aColor) {
  // Texts and lines ask for their colours one by one: the 256 component texts are made once.
  static const std::array<std::string, 256> components = [] {
    std::array<std::string, 256> texts;
    for (int c = 0; c < 256; ++c) texts[c] = FormatNumber(RoundTo(c / 255.0, 3));
    return texts;
  }();
  const TColor rgb = ColorToRGB(aColor);
  return components[GetRValue(rgb)] + " " + components[GetGValue(rgb)] + " " + components[GetBValue(rgb)];
}

std::string TppPDFUtils::PenStyleToDash(TPenStyle aStyle) {
  switch (aStyle) {
    case TPenStyle::psSolid: return "[] 0 d";
    case TPenStyle::psDash: return "[ 10 4 ] 0 d";
    case TPenStyle::psDot: return "[ 2 2 ] 0 d";
    case TPenStyle::psDashDot: return "[ 8 3 2 3 ] 0 d";
    case TPenStyle::psDashDotDot: return "[ 8 3 2 2 2 3 ] 0 d";
    case TPenStyle::psClear:
    case TPenStyle::psInsideFrame: break;
  }
  // With an empty text no dash operator is written, so the pattern already in force stays.
  return std::string();
}

// True when two adjacent sides are present. Left with right, or top with bottom, share no corner
// and do not count.
bool TppPDFUtils::HasBorderCorner(TppBorderPositions aPositions) {
  using enum TppBorderPositionType;
  auto both = [&](TppBorderPositionType a, TppBorderPositionType b) {
    return aPositions.Contains(a) && aPositions.Contains(b);
  };
  return both(bpLeft, bpTop) || both(bpTop, bpRight) || both(bpRight, bpBottom) || both(bpBottom, bpLeft);
}

namespace {

// Adds a line to the current path without painting it; the caller strokes all its segments
// together.
void WriteSegment(TStream& aStream, double x1, double y1, double x2, double y2) {
  using U = TppPDFUtils;
  U::WriteLine(aStream, U::FormatNumber(x1) + " " + U::FormatNumber(y1) + " m");
  U::WriteLine(aStream, U::FormatNumber(x2) + " " + U::FormatNumber(y2) + " l");
}

}  // namespace

// The box is in microns measured down from the page's top, while PDF counts points up from the
// bottom, hence the subtraction. On a page 792 points high, a Bottom of 25400 microns (72 points)
// gives yB = 720, and a Height of 12700 (36 points) gives yT = 756.
void TppPDFUtils::DrawBorder(TStream& aStream, const TppBorder& aBorder, const TppPDFBox& aBox, double aPageHeight) {
  using enum TppBorderPositionType;
  const double xL = MicronsToPoints(aBox.Left), xR = xL + MicronsToPoints(aBox.Width);
  const double yB = aPageHeight - MicronsToPoints(aBox.Bottom), yT = yB + MicronsToPoints(aBox.Height);
  // A stroke spreads evenly to both sides of its path, so moving the path in by half the weight
  // keeps it inside the box: at weight 2 the left line runs at xL + 1 and covers xL to xL + 2.
  const double r = aBorder.GetWeight() / 2.0;
  // The q and the closing Q keep the width, dash, colour and cap set here from reaching whatever
  // is drawn next.
  WriteLine(aStream, "q");
  WriteLine(aStream, "/GS1 gs");
  WriteLine(aStream, FormatNumber(aBorder.GetWeight()) + " w");
  WriteLine(aStream, PenStyleToDash(aBorder.GetStyle()));
  WriteLine(aStream, ColorToPDF(aBorder.GetColor()) + " RG");
  const TppBorderPositions sides = aBorder.GetBorderPositions();
  double s = 0;
  if (HasBorderCorner(sides)) {
    // Projecting caps lengthen each end by half the weight, which fills the corner squares. The
    // ends are drawn in by the same amount, so the lines still stop at the box's edge.
    WriteLine(aStream, "2 J");
    s = r;
  }
  if (sides.Contains(bpLeft)) WriteSegment(aStream, xL + r, yB + s, xL + r, yT - s);
  if (sides.Contains(bpTop)) WriteSegment(aStream, xL + s, yT - r, xR - s, yT - r);
  if (sides.Contains(bpRight)) WriteSegment(aStream, xR - r, yT - s, xR - r, yB + s);
  if (sides.Contains(bpBottom)) WriteSegment(aStream, xR - s, yB + r, xL + s, yB + r);
  WriteLine(aStream, "S");
  WriteLine(aStream, "Q");
}

namespace {

std::string UpperCase(std::string aText) {
  for (char& c : aText)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return aText;
}

// Later matches replace earlier ones, so a name containing both COURIER and ARIAL gives a
// Helvetica face. Wingdings has one face whatever the style.
std::string Type1FontName(const std::string& aName, bool aBold, bool aItalic) {
  auto pick = [&](const char* plain, const char* bold, const char* italic, const char* boldItalic) {
    return std::string(aBold && aItalic ? boldItalic : aBold ? bold : aItalic ? italic : plain);
  };
  const std::string name = UpperCase(aName);
  std::string result = "Times-Roman";
  if (name.find("COURIER") != std::string::npos)
    result = pick("Courier", "Courier-Bold", "Courier-Oblique", "Courier-BoldOblique");
  if (name.find("WINGDINGS") != std::string::npos) result = "ZapfDingbats";
  if (name.find("ARIAL") != std::string::npos)
    result = pick("Helvetica", "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique");
  // A result still at its starting value means that no family matched; such fonts become Times in
  // their own style, so a bold Verdana gives "Times-Bold".
  if (name.find("TIMES") != std::string::npos || result == "Times-Roman")
    result = pick("Times-Roman", "Times-Bold", "Times-Italic", "Times-BoldItalic");
  return result;
}

}  // namespace

// A TrueType name loses its spaces and gains its style after a comma: "Times New Roman" in bold
// becomes "TimesNewRoman,Bold". Other fonts are mapped to a standard Type 1 face.
std::string TppPDFUtils::GetPDFFontName(const TFont& aFont, bool aTrueType) {
  const bool bold = aFont.GetStyle().Contains(TFontStyle::fsBold);
  const bool italic = aFont.GetStyle().Contains(TFontStyle::fsItalic);
  if (!aTrueType) return Type1FontName(aFont.GetName(), bold, italic);
  std::string name;
  for (char c : aFont.GetName())
    if (c != ' ') name += c;
  // Compared after the spaces are gone and before a style is added, so "TIMES NEW ROMAN" matches
  // in any style.
  if (name == "TIMESNEWROMAN") name = "TimesNewRoman";
  if (name == "ARIAL") name = "Arial";
  if (bold && italic)
    name += ",BoldItalic";
  else if (bold)
    name += ",Bold";
  else if (italic)
    name += ",Italic";
  return name;
}

// The canvas is left with aFont as its font, so a caller that needs the previous one must set it
// again.
const TTextMetric& TppPDFUtils::GetTextMetrics(const TFont& aFont, TCanvas& aCanvas) {
  aCanvas.Font().Assign(&aFont);
  return aCanvas.GetTextMetrics();
}

// Builds a page holding a backdrop and a copy of the command, lets a screen device receive it, and
// copies the command's rectangle from the device's canvas.
std::unique_ptr<TBitmap> TppPDFUtils::RasterizeDrawCommand(const TppDrawCommand& aCommand, TColor aBackdrop) {
  constexpr int32_t kMargin = 6350;  // a quarter inch
  TppPage page;
  page.SetFinal(true);
  // The command keeps its position, so the page must reach past its right edge: Left 10000 and
  // Width 50000 make it 66350 microns wide.
  page.GetPageDef()->mmWidth = aCommand.GetLeft() + aCommand.GetWidth() + kMargin;
  page.GetPageDef()->mmHeight = aCommand.GetTop() + aCommand.GetHeight() + kMargin;
  auto* backdrop = new TppDrawShape();
  backdrop->SetWidth(page.GetPageDef()->mmWidth);
  backdrop->SetHeight(page.GetPageDef()->mmHeight);
  backdrop->GetBrush()->SetColor(aBackdrop);
  backdrop->GetPen()->SetColor(aBackdrop);
  page.AddDrawCommand(backdrop);
  // Created through the command's run-time class, so that the copy is of the same derived type and
  // not a bare TppDrawCommand.
  auto* copy = static_cast<TppDrawCommand*>(aCommand.ClassType().Create());
  copy->Assign(&aCommand);
  page.AddDrawCommand(copy);

  TppScreenDevice device;
  device.SetPageSetting(TppPageSettingType::psAll);
  device.ReceivePage(&page);
  // Index 1 is the copy because the backdrop was added first; changing that order would measure
  // the whole page instead.
  const TRect rect = device.CalcDeviceRect(*device.CurrentPage()->DrawCommands(1));
  // A command narrower or lower than a pixel still gets a bitmap of at least one pixel each way.
  auto bitmap = std::make_unique<TBitmap>(std::max(1, rect.Width()), std::max(1, rect.Height()));
  bitmap->Canvas().CopyRect(TRect{0, 0, rect.Width(), rect.Height()}, device.GetCanvas(), rect);
  return bitmap;
}
