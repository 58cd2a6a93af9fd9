/*
 * Turns the barcode text into PDF417 codewords and draws them as rows of bars. GenerateCodewords
 * runs the encoder, which splits the text into numeric, text and byte blocks, then has Layout
 * choose the error level, rows and columns, pads the data and appends the check codewords.
 * DrawSymbol walks FCodewords row by row, so that list, FRows, FColumns and FLevel must stem from
 * the same generation. The setters reject bad sizes before storing them, and PaintToBitmap swaps
 * in scaled bar sizes for the length of one copy.
 */
#include "report/page/ppStPDF417Barcode.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace {

// Add enforces this bound while encoding. The tighter limit below is checked later in Layout, once
// the check codewords are counted too.
constexpr int32_t kBufferSize = 2700;  // codewords besides the descriptor's place
constexpr int32_t kSymbolLimit = 928;  // codewords a symbol holds at most

// The order matters: the values index kSubModes and both dimensions of kSteps, and the searches
// run from smUpper upwards.
enum TSubMode { smUpper, smLower, smMixed, smPunctuation };

// The text-compaction values of each sub-mode; the position is the value.
constexpr std::array<std::string_view, 4> kSubModes = {
    std::string_view("ABCDEFGHIJKLMNOPQRSTUVWXYZ "),
    std::string_view("abcdefghijklmnopqrstuvwxyz "),
    std::string_view("0123456789&\r\t,:#-.$/+%*=^\x01 ", 27),
    std::string_view(";<>@[\\]_`~!\r\t,:\n-.$/\"|*()?{}'", 29),
};

// Gives -1 when the sub-mode lacks the character. Position 25 of the mixed table only holds a
// place, since 25 is the latch to punctuation there, so a match on it is refused.
int32_t TextValue(int aMode, char aChar) {
  const std::string_view table = kSubModes[static_cast<std::size_t>(aMode)];
  const std::size_t at = table.find(aChar);
  if (at == std::string_view::npos || (aMode == smMixed && at == 25)) return -1;
  return static_cast<int32_t>(at);
}

bool IsTextCompactible(char aChar) {
  for (int mode = smUpper; mode <= smPunctuation; ++mode)
    if (TextValue(mode, aChar) >= 0) return true;
  return false;
}

bool IsDigit(char aChar) { return aChar >= '0' && aChar <= '9'; }

// Digits of aText[aFrom, aTo) as a number; -1 when they are not all digits.
int64_t DigitsValue(const std::string& aText, std::size_t aFrom, std::size_t aCount) {
  // A range running past the end counts as not numeric, which lets callers probe near the end of
  // the data.
  if (aFrom + aCount > aText.size()) return -1;
  int64_t value = 0;
  for (std::size_t i = aFrom; i < aFrom + aCount; ++i) {
    if (!IsDigit(aText[i])) return -1;
    value = value * 10 + (aText[i] - '0');
  }
  return value;
}

int HexValue(char aChar) {
  if (IsDigit(aChar)) return aChar - '0';
  // The cast to unsigned char is needed because toupper is undefined for negative char values.
  const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(aChar)));
  return c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

// The generator polynomial's coefficients (x - 3)(x - 9)...(x - 3^k) over
// GF(929), lowest degree first, leading 1 left out: the standard's table.
std::vector<int32_t> Generator(int32_t aCount) {
  // Multiplies in one factor per pass. For a count of 2, {1} becomes {926, 1} for x - 3 and then
  // {27, 917, 1}, that is x² - 12x + 27 modulo 929; dropping the leading 1 leaves {27, 917}.
  std::vector<int32_t> g{1};
  int32_t root = 1;
  for (int32_t i = 0; i < aCount; ++i) {
    root = root * 3 % 929;
    std::vector<int32_t> next(g.size() + 1, 0);
    for (std::size_t j = 0; j < g.size(); ++j) {
      next[j + 1] = (next[j + 1] + g[j]) % 929;
      next[j] = (next[j] + 929 - g[j] * root % 929) % 929;
    }
    g = std::move(next);
  }
  g.pop_back();
  return g;
}

}  // namespace

// Divides the data by the generator with a shift register, c[k - 1] being the highest term, and
// returns the negated remainder, highest first. The count must be at least 1. Data {1} with a
// count of 2 gives {917, 27}.
std::vector<uint16_t> ppPDF417ErrorCorrection(const std::vector<uint16_t>& aData, int32_t aCount) {
  const std::vector<int32_t> a = Generator(aCount);
  std::vector<int32_t> c(static_cast<std::size_t>(aCount), 0);
  const auto k = static_cast<std::size_t>(aCount);
  for (uint16_t d : aData) {
    const int32_t t = (d + c[k - 1]) % 929;
    // Runs downwards because each cell needs the old value of the one below it. Adding 929 before
    // the subtraction keeps the result from going negative.
    for (std::size_t j = k - 1; j > 0; --j) c[j] = (c[j - 1] + 929 - t * a[j] % 929) % 929;
    c[0] = (929 - t * a[0] % 929) % 929;
  }
  std::vector<uint16_t> result;
  for (std::size_t j = k; j-- > 0;) result.push_back(static_cast<uint16_t>((929 - c[j]) % 929));
  return result;
}

// Encodes the data body: block detection and the three compactions. Works
// on a copy of the data, as escapes shorten it.
class TppStPDF417Barcode::TEncoder {
public:
  explicit TEncoder(std::string aText) : FText(std::move(aText)) {}

  // Good for one call, as the result is moved out. Empty text gives an empty list and never
  // reaches Last(), which would wrap around on it.
  std::vector<uint16_t> Encode() {
    std::size_t p = 0;
    bool first = true;
    while (p < FText.size()) {
      // Resolved before the block is chosen, so that the tests below see the character meant and
      // not its backslash.
      CharacterEscape(p);
      if (IsNumericAt(p)) {
        p = Numeric(p);
      } else if (IsTextAt(p)) {
        // A symbol starts in text compaction, so a leading text block needs no latch. Numeric and
        // Bytes write their own.
        if (!first) Add(900);
        p = Text(p);
      } else {
        p = Bytes(p);
      }
      first = false;
    }
    return std::move(FOut);
  }

private:
  // The last character of the data is never counted.
  std::size_t Last() const { return FText.size() - 1; }

  // Numeric compaction starts at 14 counted digits. Data of 15 digits alone counts 14 and
  // qualifies; 14 digits count 13 and do not.
  bool IsNumericAt(std::size_t aAt) const {
    std::size_t n = 0;
    while (aAt + n < Last() && IsDigit(FText[aAt + n])) ++n;
    return n >= 14;
  }
  // Six compactible characters are enough, or a shorter run if it reaches the last character. "AB"
  // counts one and qualifies, while two letters ahead of a control byte in longer data go to a
  // byte block.
  bool IsTextAt(std::size_t aAt) const {
    std::size_t n = 0;
    while (aAt + n < Last() && n < 6 && IsTextCompactible(FText[aAt + n])) ++n;
    return n == 6 || (n >= 1 && aAt + n == Last());
  }

  void Add(int32_t aCodeword) {
    if (FOut.size() >= kBufferSize) throw E2DBarcodeError("Code too large for barcode");
    FOut.push_back(static_cast<uint16_t>(aCodeword));
  }

  std::size_t Numeric(std::size_t aFrom) {
    Add(902);
    std::size_t end = aFrom;
    while (end < FText.size() && IsDigit(FText[end])) ++end;
    // Each group of up to 44 digits is converted on its own. The 1 in front preserves leading
    // zeros: a final group "000" becomes 1000 = 1 * 900 + 100 and yields codewords 1 and 100.
    for (std::size_t at = aFrom; at < end; at += 44) {
      std::vector<int32_t> digits{1};  // the group prefixed with 1, in decimal
      for (std::size_t i = at; i < std::min(end, at + 44); ++i) digits.push_back(FText[i] - '0');
      std::vector<int32_t> base900;
      // Long division by 900 on decimal digits, as the number is too big for an integer type.
      // Remainders come out lowest first, hence the reversed output below.
      while (!(digits.size() == 1 && digits[0] == 0) && !digits.empty()) {
        std::vector<int32_t> quotient;
        int32_t rest = 0;
        for (int32_t d : digits) {
          rest = rest * 10 + d;
          if (!quotient.empty() || rest / 900 > 0) quotient.push_back(rest / 900);
          rest %= 900;
        }
        base900.push_back(rest);
        digits = quotient.empty() ? std::vector<int32_t>{0} : quotient;
      }
      for (auto it = base900.rbegin(); it != base900.rend(); ++it) Add(*it);
    }
    return end;
  }

  std::size_t Bytes(std::size_t aFrom) {
    // Takes the first byte unconditionally, so the block always moves Encode forward.
    std::size_t end = aFrom + 1;
    while (end < Last() && !IsNumericAt(end) && !IsTextAt(end)) ++end;
    const std::size_t count = end - aFrom;
    // 924 announces a byte count divisible by six, 901 any other count.
    Add(count % 6 == 0 ? 924 : 901);
    std::size_t at = aFrom;
    for (; at + 6 <= end; at += 6) {
      // Six bytes form one number written as five base-900 digits, which suffice since 256^6 is
      // below 900^5. Bytes 0, 0, 0, 0, 4, 0 make 1024 and give 0, 0, 0, 1, 124. Up to five
      // leftover bytes take a codeword each.
      uint64_t value = 0;
      for (std::size_t i = at; i < at + 6; ++i) value = value << 8 | static_cast<uint8_t>(FText[i]);
      std::array<int32_t, 5> group{};
      for (std::size_t i = 5; i-- > 0;) {
        group[i] = static_cast<int32_t>(value % 900);
        value /= 900;
      }
      for (int32_t cw : group) Add(cw);
    }
    for (; at < end; ++at) Add(static_cast<uint8_t>(FText[at]));
    return end;
  }

  // Text values in pairs; a raw codeword completes a pending half first.
  void AddValue(int32_t aValue) {
    // -1 means no half is waiting, since 0 is a real value. "PD" has the values 15 and 3 and
    // becomes 30 * 15 + 3 = 453.
    if (FHalf < 0) {
      FHalf = aValue;
    } else {
      Add(30 * FHalf + aValue);
      FHalf = -1;
    }
  }
  void AddRaw(int32_t aCodeword) {
    if (FHalf >= 0) AddValue(29);
    Add(aCodeword);
  }

  // A three-digit or hexadecimal escape at aAt is replaced in the data by
  // its character, which the blocks then read as any other.
  void CharacterEscape(std::size_t aAt) {
    if (FText[aAt] != '\\' || aAt + 1 >= FText.size()) return;
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(FText[aAt + 1])));
    if (const int64_t code = DigitsValue(FText, aAt + 1, 3); code >= 0) {
      FText.replace(aAt, 4, 1, static_cast<char>(code));
    } else if (letter == 'X' && aAt + 4 <= FText.size()) {
      const int hi = HexValue(FText[aAt + 2]), lo = HexValue(FText[aAt + 3]);
      FText.replace(aAt, 4, 1, hi < 0 || lo < 0 ? '\0' : static_cast<char>(hi * 16 + lo));
    }
  }

  // Reads an escape at aAt inside a text block: True when it gave raw
  // codewords (aAt moves past it).
  bool Escape(std::size_t& aAt) {
    CharacterEscape(aAt);
    if (FText[aAt] != '\\' || aAt + 1 >= FText.size()) return false;
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(FText[aAt + 1])));
    if (letter == 'C' && aAt + 5 <= FText.size()) {
      const int64_t value = DigitsValue(FText, aAt + 2, 3);
      // Three characters that are not all digits give codeword 0.
      AddRaw(static_cast<int32_t>(std::max<int64_t>(value, 0)));
      aAt += 5;
      return true;
    }
    if (letter == 'G' && aAt + 8 <= FText.size()) {
      const int64_t gli = DigitsValue(FText, aAt + 2, 6);
      if (gli < 0) throw EConvertError("'" + FText.substr(aAt + 2, 6) + "' is not a valid integer value");
      // The range picks the form: below 900 one codeword follows 927, below 810900 two follow 926,
      // and below 811800 one follows 925. For example, 1000 gives 926, 0, 100.
      if (gli < 900) {
        AddRaw(927);
        AddRaw(static_cast<int32_t>(gli));
      } else if (gli < 810900) {
        AddRaw(926);
        AddRaw(static_cast<int32_t>(gli / 900 - 1));
        AddRaw(static_cast<int32_t>(gli % 900));
      } else if (gli < 811800) {
        AddRaw(925);
        AddRaw(static_cast<int32_t>(gli - 810900));
      } else {
        throw E2DBarcodeError("GLI value out of range");
      }
      aAt += 8;
      return true;
    }
    // A doubled backslash shrinks to one, which the caller encodes at once, so it cannot start
    // another escape.
    if (FText[aAt + 1] == '\\') FText.erase(aAt, 1);
    return false;
  }

  // A shift covers one character and leaves aMode alone; a latch changes aMode. Where the table
  // has no shift, the latch is used even if a shift was asked for, so the caller must look at
  // aMode afterwards. Upper to punctuation, for instance, shifts with 29 but latches with 28, 25
  // by way of mixed.
  void Switch(int& aMode, int aTarget, bool aShift) {
    static constexpr int kShift = -1;
    struct TStep {
      int Shift;                // -1: no shift exists, a latch is used
      std::array<int, 2> Latch; // -1 ends the sequence
    };
    // [from][to]
    static constexpr TStep kSteps[4][4] = {
        {{kShift, {-1, -1}}, {kShift, {27, -1}}, {kShift, {28, -1}}, {29, {28, 25}}},
        {{27, {28, 28}}, {kShift, {-1, -1}}, {kShift, {28, -1}}, {29, {28, 25}}},
        {{kShift, {28, -1}}, {kShift, {27, -1}}, {kShift, {-1, -1}}, {29, {25, -1}}},
        {{kShift, {29, -1}}, {kShift, {29, 27}}, {kShift, {29, 28}}, {kShift, {-1, -1}}},
    };
    const TStep& step = kSteps[aMode][aTarget];
    if (aShift && step.Shift >= 0) {
      AddValue(step.Shift);
      return;
    }
    for (int v : step.Latch)
      if (v >= 0) AddValue(v);
    aMode = aTarget;
  }

  // Each text block starts in upper case with no half pending. "A;B" gives the values 0, 29, 0, 1,
  // thus codewords 29 and 1.
  std::size_t Text(std::size_t aFrom) {
    int mode = smUpper;
    FHalf = -1;
    std::size_t at = aFrom;
    while (at < FText.size()) {
      if (Escape(at)) continue;
      // Ends the block so that Encode can go over to numeric compaction. The first position is
      // exempt, as Encode has already chosen text there.
      if (at > aFrom && IsNumericAt(at)) break;
      const char c = FText[at];
      if (!IsTextCompactible(c)) break;
      if (TextValue(mode, c) < 0) {
        int target = smUpper;
        while (TextValue(target, c) < 0) ++target;
        // A shift pays when the next character fits the current sub-mode again or there is none;
        // otherwise a latch is used.
        const bool shift = at + 1 >= FText.size() || TextValue(mode, FText[at + 1]) >= 0;
        Switch(mode, target, shift);
        // After a true shift mode still differs from target, so the value comes from the target's
        // table; after a latch the two are equal.
        AddValue(TextValue(shift && mode != target ? target : mode, c));
      } else {
        AddValue(TextValue(mode, c));
      }
      ++at;
    }
    // An odd count of values is filled up with 29 to complete the last codeword.
    if (FHalf >= 0) AddValue(29);
    return at;
  }

  std::string FText;
  std::vector<uint16_t> FOut;
  int32_t FHalf = -1;
};

TppStPDF417Barcode::TppStPDF417Barcode() {
  FWidth = 273;
  FHeight = 81;
  // Comes before rendering, since DrawSymbol divides by FRows and reads FCodewords, both set here.
  GenerateCodewords();
  RenderBitmap(FWidth, FHeight);
}

// 0 leaves the number of columns to Layout; SetNumRows treats 0 the same way.
void TppStPDF417Barcode::SetNumColumns(int32_t aValue) {
  if (aValue < 0 || aValue > 30) throw E2DBarcodeError("Invalid Number of columns");
  Change(FNumColumns, aValue, true);
}

void TppStPDF417Barcode::SetNumRows(int32_t aValue) {
  if (aValue < 0 || aValue > 90) throw E2DBarcodeError("Invalid number of rows");
  Change(FNumRows, aValue, true);
}

// This setter, SetBarHeightToWidth and SetRelativeBarHeight together keep one source of row height
// in force. To change sources, set the new one before clearing the old.
void TppStPDF417Barcode::SetBarHeight(int32_t aValue) {
  if (aValue < 1 && GetBarHeightToWidth() == 0 && !GetRelativeBarHeight())
    throw E2DBarcodeError("Either BarHeight or BarHeightToWidth is required");
  if (aValue < 0) throw E2DBarcodeError("Bar Height cannot be less than one");
  TppStCustom2DBarcode::SetBarHeight(aValue);
}

void TppStPDF417Barcode::SetBarHeightToWidth(int32_t aValue) {
  if (aValue == 0 && FBarHeight == 0 && !GetRelativeBarHeight())
    throw E2DBarcodeError("Either BarHeight or BarHeightToWidth is required");
  TppStCustom2DBarcode::SetBarHeightToWidth(aValue);
}

void TppStPDF417Barcode::SetBarWidth(int32_t aValue) {
  if (aValue < 1) throw E2DBarcodeError("Bar Width cannot be less than one");
  TppStCustom2DBarcode::SetBarWidth(aValue);
}

void TppStPDF417Barcode::SetRelativeBarHeight(bool aValue) {
  if (!aValue && GetBarHeightToWidth() == 0 && FBarHeight == 0)
    throw E2DBarcodeError("Either BarHeight or BarHeightToWidth is required");
  TppStCustom2DBarcode::SetRelativeBarHeight(aValue);
}

// Level, rows and columns for the data codewords in FCodewords.
void TppStPDF417Barcode::Layout() {
  // Counts the length descriptor, which GenerateCodewords inserts beforehand.
  const auto n = static_cast<int32_t>(FCodewords.size());
  FLevel = FECCLevel == TStPDF417ECCLevels::ecAuto ? (n <= 40 ? 2 : n <= 160 ? 3 : n <= 320 ? 4 : 5)
                                                   : static_cast<int32_t>(FECCLevel) - 1;
  // Number of check codewords: level 0 has 2, level 2 has 8, level 5 has 64.
  const int32_t k = 2 << FLevel;
  FColumns = FNumColumns;
  FRows = FNumRows;
  if (FNumRows > 0 && FNumColumns == 0) {
    // Grows until the room exceeds n, leaving at least one pad codeword unless the limit of 30
    // stops it. With 10 rows, n = 20 and k = 8 it stops at 3 columns, with room for 22.
    FColumns = 1;
    while (FColumns < 30 && FColumns * FRows - k <= n) ++FColumns;
  } else if (FNumColumns > 0 && FNumRows == 0) {
    FRows = 3;
    while (FRows < 90 && FColumns * FRows - k <= n) ++FRows;
  } else if (FNumColumns == 0) {
    FColumns = 1;
    FRows = 3;
    // Rows and columns grow in turn, rows first, and an exact fit is enough here. With n = 20 and
    // k = 8 the result is 7 rows by 4 columns.
    while (FColumns * FRows - k < n && (FRows < 90 || FColumns < 30)) {
      if (FRows < 90) ++FRows;
      if (FColumns * FRows - k < n && FColumns < 30) ++FColumns;
    }
  }
  // Also catches fixed dimensions that are too small and growth that ran into its limits.
  if (FColumns * FRows - k < 0 || FColumns * FRows < k + n || FColumns * FRows > kSymbolLimit)
    throw E2DBarcodeError("Code too large for barcode");
}

void TppStPDF417Barcode::GenerateCodewords() {
  FCodewords = TEncoder(GetCode()).Encode();
  // Holds the descriptor's place until the region size is known.
  FCodewords.insert(FCodewords.begin(), 0);
  Layout();
  const int32_t region = FColumns * FRows - (2 << FLevel);
  // Pads with 900. Layout has made sure the region is no smaller than the data, so nothing is cut
  // off.
  FCodewords.resize(static_cast<std::size_t>(region), 900);
  FCodewords[0] = static_cast<uint16_t>(region);
  // Comes last because the check codewords cover the descriptor and the padding as well. The list
  // then has exactly FRows * FColumns entries, as DrawSymbol expects.
  const std::vector<uint16_t> ecc = ppPDF417ErrorCorrection(FCodewords, 2 << FLevel);
  FCodewords.insert(FCodewords.end(), ecc.begin(), ecc.end());
}

std::vector<uint16_t> TppStPDF417Barcode::Codewords() const { return FCodewords; }

int32_t TppStPDF417Barcode::CalcBarCodeWidth(int32_t) {
  // Modules besides the data: 17 each for the start pattern and the two row indicators plus 18 for
  // the stop make 69. Truncated, the start, left indicator and a single closing bar make 35.
  return FBarWidth * (17 * FColumns + (FTruncated ? 35 : 69));
}

int32_t TppStPDF417Barcode::CalcBarCodeHeight(int32_t aAvailable) {
  if (GetRelativeBarHeight()) return aAvailable;
  // A nonzero height-to-width ratio takes precedence over FBarHeight.
  return FRows * (GetBarHeightToWidth() != 0 ? GetBarHeightToWidth() * FBarWidth : FBarHeight);
}

void TppStPDF417Barcode::DrawSymbol() {
  const TRect& r = SymbolRect();
  // Whole pixels per row; a remainder stays blank below the last row.
  const int32_t rh = r.Height() / FRows;
  TCanvas& canvas = Canvas();
  canvas.Brush().SetColor(GetColor());
  const int32_t bw = FBarWidth;
  // Element widths (bar first) from x; returns the x after them.
  auto elements = [&](int32_t aX, int32_t aTop, std::string_view aWidths) {
    bool bar = true;
    for (char w : aWidths) {
      const int32_t width = (w - '0') * bw;
      if (bar) canvas.FillRect(TRect{aX, aTop, aX + width, aTop + rh});
      aX += width;
      bar = !bar;
    }
    return aX;
  };
  auto codeword = [&](int32_t aX, int32_t aTop, int32_t aCluster, int32_t aValue) {
    if (aValue < 0 || aValue > 928) throw E2DBarcodeError("Invalid Codeword");
    // Builds 17 modules with bit 16 leftmost. That bit is set so each codeword opens with a bar,
    // and the shift leaves bit 0 clear so it closes with a space.
    const uint32_t modules = 0x10000u | static_cast<uint32_t>(ppPDF417Patterns[aCluster][aValue]) << 1;
    for (int32_t m = 0; m < 17; ++m)
      if (modules >> (16 - m) & 1) canvas.FillRect(TRect{aX + m * bw, aTop, aX + (m + 1) * bw, aTop + rh});
    return aX + 17 * bw;
  };
  std::size_t next = 0;
  for (int32_t row = 0; row < FRows; ++row) {
    const int32_t top = r.Top + row * rh;
    const int32_t cluster = row % 3;
    const int32_t f = row / 3 * 30;
    // The row count, level and column count are spread over three consecutive rows. With 7 rows, 4
    // columns and level 2 the parts are 2, 6 and 3, so row 4 (cluster 1, f = 30) shows 36 on the
    // left and 32 on the right.
    const int32_t heightPart = (FRows - 1) / 3, levelPart = (FRows - 1) % 3 + 3 * FLevel, columnPart = FColumns - 1;
    const int32_t parts[3][2] = {{heightPart, columnPart}, {levelPart, heightPart}, {columnPart, levelPart}};
    int32_t x = elements(r.Left, top, "81111113");
    x = codeword(x, top, cluster, f + parts[cluster][0]);
    for (int32_t c = 0; c < FColumns; ++c) x = codeword(x, top, cluster, FCodewords[next++]);
    if (FTruncated) {
      elements(x, top, "1");
    } else {
      x = codeword(x, top, cluster, f + parts[cluster][1]);
      elements(x, top, "711311121");
    }
  }
}

void TppStPDF417Barcode::PaintToBitmap(TBitmap& aTarget, int32_t aResolutionX, int32_t aResolutionY) {
  const int32_t barWidth = FBarWidth, barHeight = FBarHeight;
  const int32_t own = GetBitmap().PixelsPerInchX(), ownY = GetBitmap().PixelsPerInchY();
  // A zero in either resolution means no scaling at all.
  const bool scale = aResolutionX != 0 && aResolutionY != 0;
  const double sx = scale ? static_cast<double>(aResolutionX) / own : 1.0;
  const double sy = scale ? static_cast<double>(aResolutionY) / ownY : 1.0;
  // Drawing and size calculation read these members, so they are replaced for the copy and put
  // back by restore. Fractions are dropped: a width of 2 scaled from 96 to 300 becomes 6.
  FBarWidth = static_cast<int32_t>(barWidth * sx);
  FBarHeight = static_cast<int32_t>(barHeight * sy);
  GetBitmap().SetSize(static_cast<int32_t>(FWidth * sx), static_cast<int32_t>(FHeight * sy));
  auto restore = [&]() {
    FBarWidth = barWidth;
    FBarHeight = barHeight;
    RenderBitmap(FWidth, FHeight);
  };
  try {
    CopyTo(aTarget, aResolutionY);
  } catch (...) {
    // An exception must not leave the scaled sizes behind, so they are restored before it travels
    // on.
    restore();
    throw;
  }
  restore();
}
