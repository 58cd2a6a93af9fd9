/*
 * Encodes text as a MaxiCode symbol and draws it as a grid of small modules around three rings.
 * GenerateCodewords turns the text into code-set values, places them with mode and carrier data in
 * 144 six-bit codewords and adds Reed-Solomon check values. DrawSymbol looks up in a module table
 * which codeword bit belongs to each grid position. The module size comes from resolution or size
 * settings and is worked out when the symbol is measured, so measuring must precede drawing.
 */
#include "report/page/ppStMaxiCodeBarcode.h"

#include <cctype>
#include <cmath>
#include <vector>

namespace {

// Larger than what is read from a message, which is at most 9 + 84 = 93 values, so padding fills
// the rest.
constexpr int32_t kMessageSize = 145;

// GF(64) with the prime polynomial x^6 + x + 1, by log and antilog tables.
struct TGaloisField {
  std::array<uint8_t, 63> Exp{};
  std::array<uint8_t, 64> Log{};
  TGaloisField() {
    int32_t v = 1;
    for (int32_t i = 0; i < 63; ++i) {
      Exp[static_cast<std::size_t>(i)] = static_cast<uint8_t>(v);
      Log[static_cast<std::size_t>(v)] = static_cast<uint8_t>(i);
      v <<= 1;
      // Reduces the power once it leaves six bits: 32 doubles to 64, and 64 xor 0x43 gives 3.
      if (v & 64) v ^= 0x43;
    }
  }
  // Adds logarithms modulo 63, so 32 times 2 is Exp[5 + 1] = 3. Zero has no logarithm and is
  // handled first. Both factors must be below 64.
  uint8_t Multiply(uint8_t a, uint8_t b) const {
    if (a == 0 || b == 0) return 0;
    return Exp[static_cast<std::size_t>((Log[a] + Log[b]) % 63)];
  }
};

const TGaloisField& Field() {
  static const TGaloisField field;
  return field;
}

// The generator (x - a)(x - a^2)...(x - a^n), coefficient of x^j at j, leading 1 included.
std::vector<uint8_t> Generator(int32_t aCount) {
  const TGaloisField& gf = Field();
  // Starts at 1 and multiplies by one factor per pass; subtraction is xor in this field. The roots
  // 2 and 4 give {2, 1} and then {8, 6, 1}.
  std::vector<uint8_t> g{1};
  for (int32_t i = 1; i <= aCount; ++i) {
    const uint8_t root = gf.Exp[static_cast<std::size_t>(i % 63)];
    std::vector<uint8_t> next(g.size() + 1, 0);
    for (std::size_t j = 0; j < g.size(); ++j) {
      next[j + 1] ^= g[j];
      next[j] ^= gf.Multiply(g[j], root);
    }
    g = std::move(next);
  }
  return g;
}

// The order matters: Message searches upward from csA, compares against csB and csC, and derives
// switch codes from the distance to csC.
enum TCodeSet { csA, csB, csC, csD, csE };

// The value of a character in a code set, -1 when the set does not hold it.
int32_t SetValue(int aSet, uint8_t c) {
  auto range = [c](int aFirst, int aLast, int aValue) { return c >= aFirst && c <= aLast ? aValue + c - aFirst : -1; };
  // The position in the list is added to the start value, so '?' in set B, at index 4, gives 37 +
  // 4 = 41.
  auto pick = [c](std::string_view aChars, int aValue) {
    const std::size_t at = aChars.find(static_cast<char>(c));
    return at == std::string_view::npos ? -1 : aValue + static_cast<int32_t>(at);
  };
  auto first = [](std::initializer_list<int32_t> aValues) {
    for (int32_t v : aValues)
      if (v >= 0) return v;
    return -1;
  };
  const int32_t separators = range(28, 30, aSet == csE ? 32 : 28);  // FS, GS and RS are in every set
  switch (aSet) {
    case csA:
      return first({c == 13 ? 0 : -1, range('A', 'Z', 1), separators, c == ' ' ? 32 : -1, range('"', '/', 34),
                    range('0', ':', 48)});
    case csB:
      return first({c == '`' ? 0 : -1, range('a', 'z', 1), separators, c == '{' ? 32 : -1, range('}', 127, 34),
                    pick(";<=>?[\\]^_ ,./:@!|", 37)});
    case csC:
      return first({range(192, 218, 0), separators, range(219, 223, 32),
                    pick("\xAA\xAC\xB1\xB2\xB3\xB5\xB9\xBA\xBC\xBD\xBE", 37), range(128, 137, 48)});
    case csD:
      return first({range(224, 250, 0), separators, range(251, 255, 32),
                    pick("\xA1\xA8\xAB\xAF\xB0\xB4\xB7\xB8\xBB\xBF\x8A", 37), range(139, 148, 48)});
    default:
      return first({range(0, 26, 0), c == 27 ? 30 : -1, separators, c == 31 ? 35 : -1, range(159, 160, 36),
                    range(162, 167, 38), pick("\xA9\xAD\xAE\xB6", 44), range(149, 158, 48)});
  }
}

// An element of the data: a character, or a codeword an escape gives.
struct TElement {
  // A raw value goes out as a codeword unchanged, without regard to the current code set.
  bool Raw;
  int32_t Value;
};

// Gives -1 when the text is too short or holds anything but digits. A count of 0 gives 0, so
// callers have to check for empty text themselves.
int64_t Digits(const std::string& aText, std::size_t aFrom, std::size_t aCount) {
  if (aFrom + aCount > aText.size()) return -1;
  int64_t v = 0;
  for (std::size_t i = aFrom; i < aFrom + aCount; ++i) {
    if (aText[i] < '0' || aText[i] > '9') return -1;
    v = v * 10 + (aText[i] - '0');
  }
  return v;
}

int Hex(char aChar) {
  const int c = std::toupper(static_cast<unsigned char>(aChar));
  if (c >= '0' && c <= '9') return c - '0';
  return c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

// Codeword 27 and the ECI value in one to four codewords.
void AddECI(std::vector<TElement>& aOut, int64_t v) {
  auto raw = [&](int64_t aValue) { aOut.push_back({true, static_cast<int32_t>(aValue)}); };
  raw(27);
  if (v < 32) {
    raw(v);
  } else if (v < 1024) {
    raw(32 + v / 64);
    raw(v % 64);
  } else if (v < 32768) {
    raw(48 + v / 4096);
    raw(v % 4096 / 64);
    raw(v % 64);
  } else {
    raw(56 + v / 262144);
    raw(v / 4096 % 64);
    raw(v / 64 % 64);
    raw(v % 64);
  }
}

// Reads one escape at aAt (a backslash); returns the characters consumed.
std::size_t Escape(const std::string& aCode, std::size_t aAt, std::vector<TElement>& aOut) {
  const std::size_t n = aCode.size();
  const char next = aCode[aAt + 1];
  const int letter = std::toupper(static_cast<unsigned char>(next));
  auto character = [&](int64_t aValue, std::size_t aLength) {
    // Malformed numbers become character 0, and larger ones keep their low eight bits: \300 gives
    // 44.
    aOut.push_back({false, static_cast<int32_t>(aValue < 0 ? 0 : aValue & 255)});
    return aLength;
  };
  auto upper = [&](std::size_t aFrom, std::size_t aCount) {
    std::string s = aCode.substr(aFrom, aCount);
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  };
  // Four characters are consumed even if the last two are not digits.
  if (next >= '0' && next <= '9' && aAt + 4 <= n) return character(Digits(aCode, aAt + 1, 3), 4);
  if (letter == 'C' && aAt + 4 <= n) {
    aOut.push_back({true, static_cast<int32_t>(std::max<int64_t>(Digits(aCode, aAt + 2, 2), 0))});
    return 4;
  }
  if (upper(aAt + 1, 3) == "EOT") return character(4, 4);
  if (letter == 'E') {
    // Without six digits this is no ECI, and the checks below go on with the same text.
    if (const int64_t v = Digits(aCode, aAt + 2, 6); v >= 0) {
      AddECI(aOut, v);
      return 8;
    }
  }
  if (aAt + 2 < n && std::toupper(static_cast<unsigned char>(aCode[aAt + 2])) == 'S') {
    switch (letter) {
      case 'F': return character(28, 3);
      case 'G': return character(29, 3);
      case 'R': return character(30, 3);
      case 'N': aOut.push_back({true, 31}); return 3;
      default: break;
    }
  }
  if (letter == 'X' && aAt + 4 <= n) {
    const int hi = Hex(aCode[aAt + 2]), lo = Hex(aCode[aAt + 3]);
    // \x41 gives 4 * 16 + 1 = 65.
    return character(hi < 0 || lo < 0 ? 0 : hi * 16 + lo, 4);
  }
  if (next == '\\') return character('\\', 2);
  return character('\\', 1);
}

std::vector<TElement> Elements(const std::string& aCode) {
  std::vector<TElement> out;
  for (std::size_t i = 0; i < aCode.size();) {
    // A backslash at the very end has nothing to escape and is kept as a character.
    if (aCode[i] == '\\' && i + 1 < aCode.size()) {
      i += Escape(aCode, i, out);
    } else {
      out.push_back({false, static_cast<uint8_t>(aCode[i])});
      ++i;
    }
  }
  return out;
}

// The secondary message: the code-set values with their shifts and latches,
// before padding.
std::vector<uint8_t> Message(const std::vector<TElement>& aElements, int& aSet) {
  std::vector<uint8_t> out;
  auto add = [&](int32_t v) { out.push_back(static_cast<uint8_t>(v)); };
  aSet = csA;
  for (std::size_t k = 0; k < aElements.size(); ++k) {
    const TElement& e = aElements[k];
    if (e.Raw) {
      add(e.Value);
      continue;
    }
    const auto c = static_cast<uint8_t>(e.Value);
    if (const int32_t v = SetValue(aSet, c); v >= 0) {
      add(v);
      continue;
    }
    int target = csA;
    while (SetValue(target, c) < 0) ++target;
    // A shift covers one character and pays off when the next one is in the current set again.
    // Before a raw codeword or at the end, the set is changed for good.
    const bool shift = k + 1 < aElements.size() && !aElements[k + 1].Raw &&
                       SetValue(aSet, static_cast<uint8_t>(aElements[k + 1].Value)) >= 0;
    const int32_t code = 60 + target - csC;  // the switch code of C, D or E
    // Between A and B, 59 shifts and 63 latches, in both directions.
    if (aSet <= csB && target <= csB) {
      add(shift ? 59 : 63);
    } else if (target >= csC) {
      // Sent once, the code shifts; sent twice, it latches.
      add(code);
      if (!shift) add(code);
    } else {
      // From C, D or E back to A or B there is just the latch, so the new set is kept below even
      // when a shift was wanted.
      add(target == csA ? 58 : 63);
    }
    const bool stays = shift && !(aSet >= csC && target <= csB);
    add(SetValue(target, c));
    if (!stays) aSet = target;
  }
  return out;
}

}  // namespace

// Divides the data polynomial by the generator and returns the remainder, highest power first. For
// the data {1} and two check values the generator is {8, 6, 1} and the result {6, 8}. Data values
// must be below 64, the size of the field.
std::vector<uint8_t> ppMaxiCodeErrorCorrection(const std::vector<uint8_t>& aData, int32_t aCount) {
  const TGaloisField& gf = Field();
  const std::vector<uint8_t> g = Generator(aCount);
  const auto n = static_cast<std::size_t>(aCount);
  std::vector<uint8_t> ecc(n, 0);  // coefficient of x^j at j
  for (uint8_t d : aData) {
    const uint8_t feedback = d ^ ecc[n - 1];
    // Runs downward so that ecc[j - 1] still holds the value from before this step.
    for (std::size_t j = n - 1; j > 0; --j) ecc[j] = ecc[j - 1] ^ gf.Multiply(feedback, g[j]);
    ecc[0] = gf.Multiply(feedback, g[0]);
  }
  return std::vector<uint8_t>(ecc.rbegin(), ecc.rend());
}

TppStMaxiCodeBarcode::TppStMaxiCodeBarcode() {
  // Set directly, because the setters would check and render before any codewords exist.
  FBarWidth = 0;
  FBarHeight = 0;
  FWidth = 121;
  FHeight = 129;
  GenerateCodewords();
  RenderBitmap(FWidth, FHeight);
}

// Each setter passes its new value with the other current ones before storing anything, so a
// refused value leaves the object as it was. Without auto scale, each direction needs a bar size
// or a pixel density other than 0.
void TppStMaxiCodeBarcode::CheckSizes(bool aAutoScale, int32_t aBarWidth, long double aHorizontal,
                                      int32_t aBarHeight, long double aVertical) const {
  if (aAutoScale) return;
  if (aBarWidth == 0 && aHorizontal == 0) throw E2DBarcodeError("Horizontal size needs to be specified");
  if (aBarHeight == 0 && aVertical == 0) throw E2DBarcodeError("Vertical size needs to be specified");
}

void TppStMaxiCodeBarcode::SetAutoScale(bool aValue) {
  CheckSizes(aValue, FBarWidth, FHorPixelsPerMM, FBarHeight, FVerPixelsPerMM);
  Change(FAutoScale, aValue, false);
}

void TppStMaxiCodeBarcode::SetBarWidth(int32_t aValue) {
  CheckSizes(FAutoScale, aValue, FHorPixelsPerMM, FBarHeight, FVerPixelsPerMM);
  TppStCustom2DBarcode::SetBarWidth(aValue);
}

void TppStMaxiCodeBarcode::SetBarHeight(int32_t aValue) {
  CheckSizes(FAutoScale, FBarWidth, FHorPixelsPerMM, aValue, FVerPixelsPerMM);
  TppStCustom2DBarcode::SetBarHeight(aValue);
}

void TppStMaxiCodeBarcode::SetHorPixelsPerMM(long double aValue) {
  CheckSizes(FAutoScale, FBarWidth, aValue, FBarHeight, FVerPixelsPerMM);
  Change(FHorPixelsPerMM, aValue, false);
}

void TppStMaxiCodeBarcode::SetVerPixelsPerMM(long double aValue) {
  CheckSizes(FAutoScale, FBarWidth, FHorPixelsPerMM, FBarHeight, aValue);
  Change(FVerPixelsPerMM, aValue, false);
}

// With auto scale, 96 pixels per inch give modules about 3.32 wide and 3.18 high. Otherwise a bar
// size other than 0 takes precedence over the pixels per millimetre.
void TppStMaxiCodeBarcode::ModuleSize(int32_t aResolutionX, int32_t aResolutionY) {
  if (FAutoScale) {
    FModuleWidth = aResolutionX * 1.003937 / 29;
    FModuleHeight = aResolutionY * 0.959449 / 29;
  } else {
    FModuleWidth = FBarWidth != 0 ? FBarWidth : static_cast<double>(FHorPixelsPerMM) * 27 / 29;
    FModuleHeight = FBarHeight != 0 ? FBarHeight : std::round(static_cast<double>(FVerPixelsPerMM) * 25) / 29;
  }
}

// Ignores the available width, since the module size is not fitted to it. The extra half module is
// the shift of the odd rows; at 96 pixels per inch with auto scale the result is 101.
int32_t TppStMaxiCodeBarcode::CalcBarCodeWidth(int32_t) {
  ModuleSize(GetBitmap().PixelsPerInchX(), GetBitmap().PixelsPerInchY());
  return static_cast<int32_t>(std::round(30 * FModuleWidth + FModuleWidth / 2));
}

// The height reaches the foot of the last row as DrawSymbol places it.
int32_t TppStMaxiCodeBarcode::CalcBarCodeHeight(int32_t) {
  ModuleSize(GetBitmap().PixelsPerInchX(), GetBitmap().PixelsPerInchY());
  return static_cast<int32_t>(std::round(32 * FModuleHeight * 0.8660254 + FModuleHeight));
}

// Packs postal code, country and service class into codewords 0 to 9, low bits first, with the
// mode in the low four bits of codeword 0. Country and service class keep ten bits each; higher
// bits are dropped.
void TppStMaxiCodeBarcode::CarrierMessage(int32_t aMode) {
  const int32_t c = FCarrierCountryCode, s = FCarrierServiceClass;
  auto& cw = FCodewords;
  if (aMode == 2) {
    const std::string& postal = FCarrierPostalCode;
    // Nine digits stay below 2^30, the room the postal code has here. An empty code would read as
    // 0 and is refused separately.
    const int64_t p = postal.size() > 9 ? -1 : Digits(postal, 0, postal.size());
    if (postal.empty() || p < 0) throw E2DBarcodeError("Invalid Postal Code");
    const auto l = static_cast<int64_t>(postal.size());
    // For "12345" the low two bits are 1, so the codeword is 2 + 16 = 18. The next six bits give
    // 14 and the six after them 48.
    cw[0] = static_cast<uint8_t>(2 | (p & 3) << 4);
    for (int i = 1; i <= 4; ++i) cw[static_cast<std::size_t>(i)] = static_cast<uint8_t>(p >> (6 * i - 4) & 63);
    // Holds the top four bits of the postal code and the low two of its length.
    cw[5] = static_cast<uint8_t>((p >> 26 & 15) | (l & 3) << 4);
    cw[6] = static_cast<uint8_t>((l >> 2 & 15) | (c & 3) << 4);
  } else {
    // Exactly six characters are packed: longer codes are cut and shorter ones filled with spaces.
    // Characters outside set A also become spaces.
    std::string postal = FCarrierPostalCode.substr(0, 6);
    postal.resize(6, ' ');
    std::array<int32_t, 7> k{};  // k[1] .. k[6]
    for (std::size_t i = 0; i < 6; ++i) {
      const int32_t v = SetValue(csA, static_cast<uint8_t>(std::toupper(static_cast<unsigned char>(postal[i]))));
      k[i + 1] = v < 0 ? SetValue(csA, ' ') : v;
    }
    cw[0] = static_cast<uint8_t>(3 | (k[6] & 3) << 4);
    // The characters go in from last to first, each split between two codewords. "B1050" has the
    // values 2, 49, 48, 53, 48, 32, so codeword 1 is 32 >> 2 = 8 and codeword 2 is 16 + 12 = 28.
    for (int i = 1; i <= 5; ++i)
      cw[static_cast<std::size_t>(i)] = static_cast<uint8_t>((k[static_cast<std::size_t>(6 - i)] & 3) << 4 |
                                                              (k[static_cast<std::size_t>(7 - i)] >> 2 & 15));
    cw[6] = static_cast<uint8_t>((k[1] >> 2 & 15) | (c & 3) << 4);
  }
  cw[7] = static_cast<uint8_t>(c >> 2 & 63);
  cw[8] = static_cast<uint8_t>((c >> 8 & 3) | (s & 15) << 2);
  cw[9] = static_cast<uint8_t>(s >> 4 & 63);
}

// Fills the codewords in order: mode and carrier data, message with padding, then check values,
// which depend on everything before them. An exception while data is placed brings the previous
// codewords back.
void TppStMaxiCodeBarcode::GenerateCodewords() {
  std::array<uint8_t, 144> cw{};
  // Leaves FCodewords zeroed and keeps the former content in cw for the rollback.
  std::swap(cw, FCodewords);
  const std::string& postal = FCarrierPostalCode;
  const bool numeric = postal.find_first_not_of("0123456789") == std::string::npos;
  // An empty postal code counts as numeric here, so it reaches the mode 2 check and is refused
  // there.
  const int32_t mode = IsCarrierMode() ? (numeric ? 2 : 3) : static_cast<int32_t>(FMode) + 2;
  try {
    FCodewords[0] = static_cast<uint8_t>(mode);
    if (IsCarrierMode()) CarrierMessage(mode);
    int set = csA;
    std::vector<uint8_t> message = Message(Elements(GetCode()), set);
    if (message.size() > 84 || (mode == 5 && message.size() > 68)) throw E2DBarcodeError("Code too large for barcode");
    // In sets C and D the padding value 33 stands for a real character, so the message first
    // latches back to A. A resulting 85th value is harmless, as reading stops at the fixed
    // codeword ranges.
    if (!GetCode().empty() && GetCode().size() < 144 && (set == csC || set == csD)) message.push_back(58);
    // No character maps to 33 in sets A and B, or to 28 in set E.
    const uint8_t pad = GetCode().empty() || set != csE ? 33 : 28;
    message.resize(kMessageSize, pad);
    const bool primaryData = mode == 4 || mode == 5;
    std::size_t next = 0;
    // In modes 4 and 5 the first nine values go into the primary part, and the message continues
    // at codeword 20.
    if (primaryData)
      for (std::size_t i = 1; i <= 9; ++i) FCodewords[i] = message[next++];
    const std::size_t secondaryEnd = mode == 5 ? 88 : 104;
    for (std::size_t i = 20; i < secondaryEnd; ++i) FCodewords[i] = message[next++];
  } catch (...) {
    FCodewords = cw;
    throw;
  }
  const std::vector<uint8_t> primary(FCodewords.begin(), FCodewords.begin() + 10);
  const std::vector<uint8_t> check = ppMaxiCodeErrorCorrection(primary, 10);
  std::copy(check.begin(), check.end(), FCodewords.begin() + 10);
  const std::size_t dataEnd = mode == 5 ? 88 : 104;
  const int32_t count = mode == 5 ? 28 : 20;
  // Even and odd positions are protected separately: 42 data and 20 check values each, or 34 and
  // 28 in mode 5. Both layouts end at codeword 144, since 104 + 40 = 88 + 56.
  for (std::size_t parity = 0; parity < 2; ++parity) {
    std::vector<uint8_t> data;
    for (std::size_t i = 20 + parity; i < dataEnd; i += 2) data.push_back(FCodewords[i]);
    const std::vector<uint8_t> ecc = ppMaxiCodeErrorCorrection(data, count);
    for (std::size_t j = 0; j < ecc.size(); ++j) FCodewords[dataEnd + parity + 2 * j] = ecc[j];
  }
}

void TppStMaxiCodeBarcode::DrawModule(double aX, double aY) {
  TCanvas& canvas = Canvas();
  const double w = FModuleWidth, h = FModuleHeight;
  int32_t d = static_cast<int32_t>(std::round(w)), height = static_cast<int32_t>(std::round(h));
  auto x = static_cast<int32_t>(aX), y = static_cast<int32_t>(aY);
  // Larger modules get a gap: a width of 8 gives e = 2.125, so the module is drawn 6 wide and 2
  // further in.
  if (w >= 4) {
    const double e = (w + 1) / 8 + 1;
    d = static_cast<int32_t>(std::round(w - e));
    height = static_cast<int32_t>(std::round(h - e));
    x += static_cast<int32_t>(std::round(e));
    y += static_cast<int32_t>(std::round(e));
  }
  // Below four pixels the quarter height used for the hexagon's corners would round to 0, so an
  // ellipse is drawn instead.
  if (d < 4 || height < 4) {
    canvas.Ellipse(x, y, x + d, y + height);
    return;
  }
  canvas.Polygon({{x + d / 2, y},
                  {x + d, y + height / 4},
                  {x + d, y + height - height / 4},
                  {x + d / 2, y + height},
                  {x, y + height - height / 4},
                  {x, y + height / 4}});
}

void TppStMaxiCodeBarcode::DrawSymbol() {
  const TRect& r = SymbolRect();
  TCanvas& canvas = Canvas();
  canvas.Brush().SetColor(GetColor());
  canvas.Pen().SetColor(GetColor());
  canvas.Pen().SetWidth(1);
  const double w = FModuleWidth, h = FModuleHeight;
  for (int32_t row = 0; row < 33; ++row) {
    const double y = std::round(row * h * 0.8660254);
    // Odd rows are shifted by half a module, so that modules sit between those of the row above.
    const double offset = row % 2 == 1 ? w / 2 : 0;
    for (int32_t col = 0; col < 30; ++col) {
      const int16_t b = ppMaxiCodeModules[row][col];
      if (b == 0) continue;
      if (b != ppMaxiCodeDark) {
        // Table values count bits from 1, highest bit of a codeword first: 9 means codeword 1, bit
        // 3.
        const uint8_t cw = FCodewords[static_cast<std::size_t>((b - 1) / 6)];
        if (!(cw >> (5 - (b - 1) % 6) & 1)) continue;
      }
      DrawModule(r.Left + std::round(offset + col * w), r.Top + y);
    }
  }
  const int32_t cx = r.Left + static_cast<int32_t>(std::round(14.5 * w));
  const int32_t cy = r.Top + static_cast<int32_t>(std::round(16.5 * h * 0.8660254));
  canvas.Pen().SetWidth(static_cast<int32_t>(std::round(w - h / 6)));
  canvas.Brush().SetColor(GetBackgroundColor());
  const int32_t rw = static_cast<int32_t>(std::round(w)), rh = static_cast<int32_t>(std::round(h));
  const int32_t rings[3][2] = {{4 * rw, 4 * rh},
                               {static_cast<int32_t>(std::round(2.5 * w)), static_cast<int32_t>(std::round(2.5 * h))},
                               {rw, rh}};
  // Drawn after the modules and from the largest ring down, because each ellipse is filled with
  // the background and would cover a smaller one.
  for (const auto& ring : rings) canvas.Ellipse(cx - ring[0], cy - ring[1], cx + ring[0], cy + ring[1]);
  canvas.Pen().SetWidth(1);
  canvas.Brush().SetColor(GetColor());
}

// Scales the size fields and the own bitmap for the device, renders, copies the result and puts
// everything back, also after an exception. A resolution of 0 in either direction means no
// scaling.
void TppStMaxiCodeBarcode::PaintToBitmap(TBitmap& aTarget, int32_t aResolutionX, int32_t aResolutionY) {
  TBitmap& own = GetBitmap();
  const int32_t ownX = own.PixelsPerInchX(), ownY = own.PixelsPerInchY();
  const int32_t barWidth = FBarWidth, barHeight = FBarHeight;
  const long double horizontal = FHorPixelsPerMM, vertical = FVerPixelsPerMM;
  const bool scale = aResolutionX != 0 && aResolutionY != 0;
  const double sx = scale ? static_cast<double>(aResolutionX) / ownX : 1.0;
  const double sy = scale ? static_cast<double>(aResolutionY) / ownY : 1.0;
  // Assigned directly, since the setters would render at each step. From 96 to 600 pixels per inch
  // the factor is 6.25, so a bar width of 3 becomes 18 and the bitmap width 121 becomes 756, both
  // cut to whole pixels.
  FBarWidth = static_cast<int32_t>(barWidth * sx);
  FBarHeight = static_cast<int32_t>(barHeight * sy);
  FHorPixelsPerMM = horizontal * sx;
  FVerPixelsPerMM = vertical * sy;
  // The module size follows the bitmap's resolution, so the bitmap takes the device's while it renders.
  own.SetPixelsPerInch(scale ? aResolutionX : ownX, scale ? aResolutionY : ownY);
  own.SetSize(static_cast<int32_t>(FWidth * sx), static_cast<int32_t>(FHeight * sy));
  auto restore = [&]() {
    FBarWidth = barWidth;
    FBarHeight = barHeight;
    FHorPixelsPerMM = horizontal;
    FVerPixelsPerMM = vertical;
    own.SetPixelsPerInch(ownX, ownY);
    // Comes last, because the module size is derived from the fields and the resolution restored
    // above.
    RenderBitmap(FWidth, FHeight);
  };
  try {
    CopyTo(aTarget, own.PixelsPerInchY());
  } catch (...) {
    restore();
    throw;
  }
  restore();
}
