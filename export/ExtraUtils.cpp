/*
 * Converts lengths, numbers, colours, labels and file names into the forms the export writers put
 * out. The functions are independent and keep no state, but the number functions follow the
 * process's separators and ToOEM follows the active code page. Length conversions go through long
 * double and differ in whether they truncate or round, so swapping one for another can move an
 * item by a unit.
 */
#include "export/ExtraUtils.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "export/ReportItems.h"
#include "platform/core/CodePage.h"
#include "platform/core/Format.h"
#include "platform/core/FormatSettings.h"
#include "report/text/ppPlainText.h"

namespace {

// Slightly more than 1 / 25.4, so truncation doesn't lose a unit on whole inches: 25400 microns
// give 1440.0008 twips, hence 1440 and not 1439.
constexpr long double kInchesPerMM = 0.0393701L;
constexpr long double kPixelInchesPerMM = 0.039371L;
constexpr long double kScreen = ScreenPixelsPerInch;

// Ties go to the even neighbour (the default rounding mode).
int32_t RoundEven(long double aValue) { return static_cast<int32_t>(std::nearbyintl(aValue)); }
int32_t Trunc(long double aValue) { return static_cast<int32_t>(std::truncl(aValue)); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsIn(char c, const std::string& aSet) { return aSet.find(c) != std::string::npos; }

std::string Digits3(int aValue) {
  // Three digits and the closing zero; the callers pass colour parts of 0 to 255, so 7 becomes
  // 007.
  char text[4];
  std::snprintf(text, sizeof text, "%03d", aValue);
  return text;
}

}  // namespace

std::string FormatDot(std::string_view aFormat, double aValue) {
  // A copy, so the process's own separator stays unchanged.
  TFormatSettings settings = FormatSettings();
  settings.DecimalSeparator = '.';
  return FormatFloat(aFormat, aValue, settings);
}

int32_t MicronsToTwips(int32_t a) { return Trunc(a / 1000.0L * kInchesPerMM * 1440); }
int32_t MicronsToPointsRounded(int32_t a) { return RoundEven(a / 1000.0L * kInchesPerMM * 72); }
long double MicronsToPointsExact(int32_t a) { return a / 1000.0L * kInchesPerMM * 72; }
long double MicronsToInches(int32_t a) { return a / 1000.0L * kInchesPerMM; }
int32_t InchesToMicrons(float x) { return RoundEven(x / kInchesPerMM * 1000); }
int32_t ScreenPixelsToMicrons(int32_t a) { return RoundEven(a / kScreen / kInchesPerMM * 1000); }

int32_t MicronsToPixels(int32_t a, int32_t p) {
  // At p = 300 on a 96 per inch screen, 25400 microns scale to 79375, and 79.375 * 0.039371 * 96
  // rounds to 300.
  return RoundEven(Trunc(p / kScreen * a) / 1000.0L * kPixelInchesPerMM * kScreen);
}

int32_t PixelsToTwips(long double x) { return Trunc(x / 96 * 1440); }
int32_t TwipsToPixels(int32_t a) { return Trunc(a / 1440.0L * 96); }
long double PixelsToPointsF(long double x) { return x / 96 * 72; }
float MinRatio(float a, float b, float c, float d) { return std::min(a / c, b / d); }

std::string Word2(uint32_t n) {
  // The low byte comes first and bits above the 16th are dropped: 0x0204 gives the bytes 04 02.
  return std::string{static_cast<char>(n & 0xFF), static_cast<char>((n >> 8) & 0xFF)};
}

std::string Double8(double x) {
  unsigned char bytes[8];
  std::memcpy(bytes, &x, 8);  // the platforms we build for are little-endian
  return std::string(reinterpret_cast<const char*>(bytes), 8);
}

std::string TextToDouble8(const std::string& aText) { return Double8(ParseNumber(aText)); }

int32_t SheetColumn(int32_t aLeft, int32_t aColSpacing, int32_t aPrevious) {
  // With a spacing of 2000, a left of 5000 gives column 2; if the previous cell already took
  // column 2, the result is 3. Columns in a row therefore strictly increase when each result is
  // passed on as aPrevious.
  const int32_t column = aColSpacing == 0 ? aPrevious : Trunc(static_cast<long double>(aLeft) / aColSpacing);
  return column > aPrevious ? column : aPrevious + 1;
}

// The length is a 16-bit word, so aData must stay under 65536 bytes.
std::string SheetRecord(uint16_t aId, const std::string& aData) { return Word2(aId) + Word2(aData.size()) + aData; }

bool IsNumber(const std::string& s, const std::string& allowed) {
  const char dec = FormatSettings().DecimalSeparator;
  const char thousand = FormatSettings().ThousandSeparator;
  // Moves only forward, from the signs before the number to its integer part and then its
  // fraction. Hence 1,234.5 passes, while 1.2.3 and 5- fail unless the extra characters allow
  // them. Text without any digit, such as the empty string, passes too.
  enum { Outside, Integer, Fraction } part = Outside;
  for (char c : s) {
    const bool extra = IsIn(c, allowed);
    switch (part) {
      case Integer:
        if (c == dec && !extra) part = Fraction;
        else if (!IsDigit(c) && c != thousand && !extra) return false;
        break;
      case Fraction:
        if (!IsDigit(c) && !extra) return false;
        break;
      case Outside:
        if (IsDigit(c)) part = Integer;
        else if (c == dec && !extra) part = Fraction;
        else if (c != '+' && c != '-' && !extra) return false;
        break;
    }
  }
  return true;
}

double ParseNumber(const std::string& s) {
  const char dec = FormatSettings().DecimalSeparator;
  std::string kept;
  // Thousand separators, currency signs, blanks and plus signs drop out here.
  for (char c : s)
    if (c == '-' || IsDigit(c) || c == 'E' || c == dec) kept += c;
  double value = 0;
  if (!TryStrToFloat(kept, value)) value = 0;
  // Parentheses mark a negative amount, so (12.5) gives -12.5. The test needs the original text,
  // because the kept characters no longer hold the parentheses.
  if (s.size() >= 2 && s.front() == '(' && s.back() == ')') value = -value;
  return value;
}

std::string NumberMask(const std::string& s, const std::string& allowed) {
  const char dec = FormatSettings().DecimalSeparator;
  const char thousand = FormatSettings().ThousandSeparator;
  std::string mask;
  for (char c : s) {
    // Each digit becomes 0 and the separators become the fixed . and , whatever the locale:
    // $1,234.50 with $ allowed gives $0,000.00.
    if (IsDigit(c)) mask += '0';
    else if (c == dec) mask += '.';
    else if (c == thousand) mask += ',';
    else if (IsIn(c, allowed)) mask += c;
  }
  // A mask of zeros alone, or an empty one, shrinks to a single 0, so 123 isn't tied to three
  // digits.
  if (mask.find_first_not_of('0') == std::string::npos) return std::string(1, '0');
  return mask;
}

std::string ColorToHTML(TColor c) {
  const TColor rgb = ColorToRGB(c);
  // Exactly # with six hex digits and the closing zero.
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
  return text;
}

std::string ColorToDigits(TColor c) {
  const TColor rgb = ColorToRGB(c);
  return Digits3(GetRValue(rgb)) + Digits3(GetGValue(rgb)) + Digits3(GetBValue(rgb));
}

std::string ColorToPairs(TColor c) {
  const TColor rgb = ColorToRGB(c);
  std::string out;
  // Each part is written twice: pure red gives 255 255 000 000 000 000.
  for (int v : {GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)}) {
    if (!out.empty()) out += ' ';
    out += Digits3(v) + ' ' + Digits3(v);
  }
  return out;
}

std::string ColorToPDFRGB(TColor c) {
  const TColor rgb = ColorToRGB(c);
  return FormatDot("0.000", GetRValue(rgb) / 255.0) + ' ' + FormatDot("0.000", GetGValue(rgb) / 255.0) + ' ' +
         FormatDot("0.000", GetBValue(rgb) / 255.0);
}

// At least one decimal and at most four, so 2 becomes 2.0.
std::string FloatToPDF(double x) { return FormatDot("#0.0###", x); }

std::string ReplaceEvery(const std::string& s, const std::string& aOld, const std::string& aNew) {
  // An empty search text would match at every position without advancing, and the loop would never
  // end.
  if (aOld.empty()) return s;
  std::string out;
  size_t from = 0;
  // The search goes on behind the match in the original text, so what was inserted is never
  // searched again.
  for (size_t at; (at = s.find(aOld, from)) != std::string::npos; from = at + aOld.size())
    out.append(s, from, at - from).append(aNew);
  return out.append(s, from, std::string::npos);
}

std::string CellLabel(const std::string& aText) { return std::string(TruncateChars(aText, 255)); }

std::string RichTextLabel(const TReportRichTextItem& aItem) {
  std::string text;
  if (aItem.RichEdit) aItem.RichEdit->PlainText(text);
  // Pairs go first; removing single CRs first would leave the LFs in the label.
  text = ReplaceEvery(ReplaceEvery(text, "\r\n", " "), "\r", "");
  return CellLabel(TppPlainText::RemoveText(text, TppTextMarkups::ExplicitLineBreak()));
}

// Double-byte code pages and UTF-8 are their own OEM code pages; the single-byte
// pages have OEM pages of their own, which the converter must know to be used.
std::string ToOEM(const std::string& aText) {
  const int ansi = ActiveCodePage();
  int oem = ansi;
  switch (ansi) {
    case 1250: oem = 852; break;
    case 1251: oem = 866; break;
    case 1252: oem = 437; break;
    case 1253: oem = 737; break;
    case 1254: oem = 857; break;
    case 1255: oem = 862; break;
    case 1256: oem = 720; break;
    case 1257: oem = 775; break;
    default: break;
  }
  // An unsupported page leaves the text as it is instead of turning it into question marks.
  if (oem == ansi || !IsSupportedCodePage(oem)) return aText;
  std::string out;
  out.reserve(aText.size());
  for (char c : aText) {
    // One byte in gives one byte out, with ? where the target has no single-byte equivalent, so
    // the length never changes.
    const std::string converted = ConvertCodePage(std::string_view(&c, 1), ansi, oem);
    out += converted.size() == 1 ? converted[0] : '?';
  }
  return out;
}

int IndexOfExact(const TStrings& aList, const std::string& aText) {
  for (int i = 0; i < aList.Count(); ++i)
    if (aList.Get(i) == aText) return i;
  return -1;
}

// '/' and '.' lie below every trail byte of the double-byte code page.
std::string FileFolder(const std::string& aFileName) {
  const size_t slash = aFileName.rfind('/');
  return slash == std::string::npos ? std::string() : aFileName.substr(0, slash + 1);
}

std::string FileExtension(const std::string& aFileName) {
  const size_t dot = aFileName.rfind('.');
  // A dot inside the folder part is no extension: /a.b/file has its last dot at 2 but a folder of
  // 5 characters.
  if (dot == std::string::npos || dot < FileFolder(aFileName).size()) return std::string();
  return aFileName.substr(dot);
}

std::string NumberedFileName(const std::string& aFileName, int aNumber, bool aWithFolder) {
  const std::string folder = FileFolder(aFileName), extension = FileExtension(aFileName);
  char number[16];
  std::snprintf(number, sizeof number, "%04d", aNumber);
  // /out/rpt.htm with number 7 gives /out/rpt0007.htm, or rpt0007.htm without the folder. Numbers
  // above 9999 simply take more digits.
  return (aWithFolder ? folder : std::string()) +
         aFileName.substr(folder.size(), aFileName.size() - folder.size() - extension.size()) + number + extension;
}

void StripPrefix(const std::string& s, const std::string& aPrefix, std::string& aTarget) {
  if (s.size() < aPrefix.size()) return;
  std::string head = s.substr(0, aPrefix.size());
  // Only the text's head is lowered, and only A to Z, so aPrefix must be given in lower case.
  std::transform(head.begin(), head.end(), head.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; });
  // Without a match aTarget keeps its value, which lets GetLinkTarget try one scheme after
  // another.
  if (head == aPrefix) aTarget = s.substr(aPrefix.size());
}

bool GetLinkTarget(const std::string& s, std::string& aTarget) {
  aTarget.clear();
  // No scheme here is the beginning of another, so at most one matches. A scheme with nothing
  // behind it leaves the target empty and counts as no link.
  for (const char* scheme : {"http://", "https://", "nntp://", "ftp://", "news:", "mailto:"})
    StripPrefix(s, scheme, aTarget);
  return !aTarget.empty();
}

void FillWhite(TBitmap& aBitmap) {
  TCanvas& canvas = aBitmap.Canvas();
  canvas.Brush().SetColor(clWhite);
  canvas.Brush().SetStyle(TBrushStyle::bsSolid);
  canvas.FillRect(TRect{0, 0, aBitmap.GetWidth(), aBitmap.GetHeight()});
}

std::unique_ptr<TRichEdit> CreateHiddenRichEdit() { return std::make_unique<TRichEdit>(); }
