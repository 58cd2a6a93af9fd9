/*
 * Turns barcode data into a string of pixel columns, one character per column. ppEncodeModules
 * sets up a pixel writer for the bar width and resolution, runs the encoder of the symbol's type
 * and returns the columns the writer collected. Code 128 takes two stages: an optional pass builds
 * a control string of start, switch and shift codes, then a reader checks that string and draws it
 * with its checksum. An error in the reader travels as an exception to ppEncodeModules, which
 * records it on the symbol. Several encoders rewrite the symbol's Data, so check digits and
 * control codes are in place before drawing starts.
 */
#include "report/page/ppBarCodeEncoders.h"

#include <array>
#include <vector>

#include "platform/core/SysUtils.h"
#include "report/model/ppResourceManager.h"

namespace {

// A message of the encoders; ends the encoding and leaves the symbol bad data.
struct TEncodeError {
  std::string Message;
};

// Unwinds out of the Code 128 reader to the catch in ppEncodeModules, so the callers need no error
// returns.
[[noreturn]] void Fail(std::string aMessage) { throw TEncodeError{std::move(aMessage)}; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// A non-digit gives 0, which keeps the result within 0 to 9 and so a valid index into the
// ten-entry digit tables.
int DigitValue(char c) { return IsDigit(c) ? c - '0' : 0; }
// Plain char may be signed, and the control codes from 201 up would then compare as negative
// numbers; range checks on data go through this first.
unsigned char Byte(char c) { return static_cast<unsigned char>(c); }
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
// Reading past the end gives a null character, so short data can be probed for its check digit or
// selector digit without a length test.
char CharAt(std::string_view s, std::size_t i) { return i < s.size() ? s[i] : '\0'; }

// Turns modules and elements into pixel columns.
class TPixelWriter {
public:
  // The wide element is rounded from the unrounded product, not from the narrow pixel width. With
  // 0.0115 inch, 300 pixels per inch and ratio 3, narrow is 3.45, so 3 pixels, and wide is 10.35,
  // so 10 pixels rather than 9.
  TPixelWriter(float aBarWidth, float aWideBarRatio, int32_t aResolution)
      : FNarrow(ppModuleWidth(aBarWidth, aResolution)),
        FWide(static_cast<int32_t>(Round(aBarWidth * static_cast<float>(aResolution) * aWideBarRatio))) {}

  int32_t Narrow() const { return FNarrow; }
  // Each character of the module string is one narrow module.
  void Modules(std::string_view aModules) {
    for (char c : aModules) Run(FNarrow, c);
  }
  // Alternating bar and space elements, bar first; '1' marks a wide element.
  void Elements(std::string_view aWide) {
    // Every call starts again with a bar. A pattern followed directly by another must therefore
    // have an even number of elements; one of odd length ends in a bar and needs an explicit space
    // run after it.
    bool bar = true;
    for (char w : aWide) {
      Run(w == '1' ? FWide : FNarrow, bar ? '1' : '0');
      bar = !bar;
    }
  }
  void Run(int32_t aCount, char aColumn) {
    // A count of zero adds nothing, and a negative one must not reach the cast, where it would
    // become a huge length.
    if (aCount > 0) FColumns.append(static_cast<std::size_t>(aCount), aColumn);
  }
  // Moves the columns out, so this is the last call on a writer.
  std::string Take() { return std::move(FColumns); }

private:
  int32_t FNarrow;
  int32_t FWide;
  std::string FColumns;
};

// UPC/EAN digits: the odd-parity set A; C is its complement, B the reverse of C.
constexpr std::array<const char*, 10> kSetA = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                               "0110001", "0101111", "0111011", "0110111", "0001011"};
// Indexed by the leading digit, which gets no bars of its own. Row 0 is all A, so a code with
// leading 0 has the same bars as the UPC-A code of its other twelve digits.
constexpr std::array<const char*, 10> kEAN13Parity = {"AAAAAA", "AABABB", "AABBAB", "AABBBA", "ABAABB",
                                                      "ABBAAB", "ABBBAA", "ABABAB", "ABABBA", "ABBABA"};
// Indexed by the check digit, which UPC-E shows through the parity of the six drawn digits.
constexpr std::array<const char*, 10> kUPCEParity = {"BBBAAA", "BBABAA", "BBAABA", "BBAAAB", "BABBAA",
                                                     "BAABBA", "BAAABB", "BABABA", "BABAAB", "BAABAB"};
constexpr std::array<const char*, 10> kAddOn5Parity = {"BBAAA", "BABAA", "BAABA", "BAAAB", "ABBAA",
                                                       "AABBA", "AAABB", "ABABA", "ABAAB", "AABAB"};
constexpr std::array<const char*, 4> kAddOn2Parity = {"AA", "AB", "BA", "BB"};

// Any letter other than A or B gives set C. Digit 0 is 0001101 in A, its complement 1110010 in C,
// and that reversed, 0100111, in B.
std::string DigitModules(char aDigit, char aSet) {
  std::string m = kSetA[DigitValue(aDigit)];
  if (aSet == 'A') return m;
  for (char& c : m) c = c == '1' ? '0' : '1';
  if (aSet == 'B') return std::string(m.rbegin(), m.rend());
  return m;
}

// The digits [aFrom, aTo) of the data in the sets, one letter per digit (a
// single letter for all); non-digits and missing digits are skipped.
void UPCDigits(TPixelWriter& aOut, std::string_view aData, std::size_t aFrom, std::size_t aTo, std::string_view aSets) {
  for (std::size_t i = aFrom; i < aTo && i < aData.size(); ++i) {
    if (!IsDigit(aData[i])) continue;
    // The set letter goes by position in the data, so a skipped character does not shift the
    // letters of the digits after it.
    aOut.Modules(DigitModules(aData[i], aSets.size() == 1 ? aSets[0] : CharAt(aSets, i - aFrom)));
  }
}

// With CalcCheckDigit: the data of aFullLength is cut by its check digit,
// which is then computed and appended.
void ReplaceCheckDigit(TppBarCodeSymbol& aSymbol, std::size_t aFullLength) {
  if (!aSymbol.CalcCheckDigit) return;
  // Cutting first makes a repeated encoding of full-length data stable: 036000291452 becomes
  // 03600029145 and gets its 2 back. Data of another length is not cut, just extended.
  if (aSymbol.Data.size() == aFullLength) aSymbol.Data.resize(aFullLength - 1);
  aSymbol.Data += ppMod10CheckDigit(aSymbol.Data);
}

// UPC-A, EAN-13 and EAN-8: guard, the left half in its sets, centre, the
// right half in set C, guard; digits before aFirst are encoded by parity only.
std::string EncodeHalves(TppBarCodeSymbol& aSymbol, TPixelWriter& aOut, std::size_t aLength, std::size_t aFirst,
                         std::string_view aLeftSets) {
  ReplaceCheckDigit(aSymbol, aLength);
  // Half of the drawn digits lie on each side: for EAN-13 the centre is 1 + 12 / 2 = 7, giving
  // positions 1 to 6 and 7 to 12; for UPC-A it is 6 and for EAN-8 it is 4.
  const std::size_t centre = aFirst + (aLength - aFirst) / 2;
  aOut.Modules("101");
  UPCDigits(aOut, aSymbol.Data, aFirst, centre, aLeftSets);
  aOut.Modules("01010");
  UPCDigits(aOut, aSymbol.Data, centre, aLength, "C");
  aOut.Modules("101");
  return aOut.Take();
}

std::string EncodeUPCE(TppBarCodeSymbol& aSymbol, TPixelWriter& aOut) {
  if (aSymbol.CalcCheckDigit) {
    // Seven characters are taken as six digits plus an old check digit, which is dropped. The new
    // one is computed over the expanded UPC-A message: 123456 expands to 01234500006, whose check
    // digit is 5, so Data becomes 1234565.
    std::string six = aSymbol.Data.size() == 7 ? aSymbol.Data.substr(0, 6) : aSymbol.Data;
    aSymbol.Data = six + ppMod10CheckDigit(ppExpandUPCE(six));
  }
  aOut.Modules("101");
  // The seventh character selects the parity row and is not drawn; when it is absent, row 0
  // applies.
  UPCDigits(aOut, aSymbol.Data, 0, 6, kUPCEParity[DigitValue(CharAt(aSymbol.Data, 6))]);
  aOut.Modules("010101");
  return aOut.Take();
}

// Interleaved 2 of 5: five elements per digit, 1 wide.
constexpr std::array<const char*, 10> kInt2of5 = {"00110", "10001", "01001", "11000", "00101",
                                                  "10100", "01100", "00011", "10010", "01010"};

std::string EncodeInt2of5(TppBarCodeSymbol& aSymbol, TPixelWriter& aOut) {
  // Digits are drawn in pairs, so the check digit is added just when it makes the length even.
  // Data that already has an even length stays as it is, also on a second encoding.
  if (aSymbol.CalcCheckDigit && aSymbol.Data.size() % 2 == 1) aSymbol.Data += ppMod10CheckDigit(aSymbol.Data);
  aOut.Elements("0000");
  std::string digits;
  // Separators are dropped before pairing; otherwise they would take a place in a pair and be
  // drawn as 0.
  for (char c : aSymbol.Data)
    if (IsDigit(c)) digits += c;
  for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
    std::string pair;
    for (int e = 0; e < 5; ++e) {
      // The first digit of a pair supplies the bars and the second the spaces between them. For 12
      // the patterns 10001 and 01001 interleave to 1001000011. The ten elements end in a space, so
      // the next pair starts with a bar again.
      pair += kInt2of5[DigitValue(digits[i])][e];
      pair += kInt2of5[DigitValue(digits[i + 1])][e];
    }
    aOut.Elements(pair);
  }
  // Wide bar, narrow space, narrow bar: the stop pattern differs from the four narrow elements of
  // the start, which lets a scanner tell the reading direction.
  aOut.Elements("100");
  return aOut.Take();
}

// Code 39: nine elements per character, 1 wide.
struct TCharPattern {
  char Char;
  const char* Elements;
};
constexpr TCharPattern kCode39[] = {
    {'0', "000110100"}, {'1', "100100001"}, {'2', "001100001"}, {'3', "101100000"}, {'4', "000110001"},
    {'5', "100110000"}, {'6', "001110000"}, {'7', "000100101"}, {'8', "100100100"}, {'9', "001100100"},
    {'A', "100001001"}, {'B', "001001001"}, {'C', "101001000"}, {'D', "000011001"}, {'E', "100011000"},
    {'F', "001011000"}, {'G', "000001101"}, {'H', "100001100"}, {'I', "001001100"}, {'J', "000011100"},
    {'K', "100000011"}, {'L', "001000011"}, {'M', "101000010"}, {'N', "000010011"}, {'O', "100010010"},
    {'P', "001010010"}, {'Q', "000000111"}, {'R', "100000110"}, {'S', "001000110"}, {'T', "000010110"},
    {'U', "110000001"}, {'V', "011000001"}, {'W', "111000000"}, {'X', "010010001"}, {'Y', "110010000"},
    {'Z', "011010000"}, {'-', "010000101"}, {'.', "110000100"}, {' ', "011000100"}, {'*', "010010100"},
    {'$', "010101000"}, {'/', "010100010"}, {'+', "010001010"}, {'%', "000101010"}};

// Codabar: seven elements per character, 1 wide.
constexpr TCharPattern kCodabar[] = {
    {'0', "0000011"}, {'1', "0000110"}, {'2', "0001001"}, {'3', "1100000"}, {'4', "0010010"},
    {'5', "1000010"}, {'6', "0100001"}, {'7', "0100100"}, {'8', "0110000"}, {'9', "1001000"},
    {'-', "0001100"}, {'$', "0011000"}, {':', "1000101"}, {'/', "1010001"}, {'.', "1010100"},
    {'+', "0010101"}, {'A', "0011010"}, {'B', "0101001"}, {'C', "0001011"}, {'D', "0001110"}};

template <std::size_t N>
const char* FindPattern(const TCharPattern (&aTable)[N], char aChar) {
  for (const TCharPattern& p : aTable)
    if (p.Char == aChar) return p.Elements;
  // Null means the character has no pattern; the caller tests for it before drawing.
  return nullptr;
}

// Each character upper-cased, followed by a gap; characters outside the table are skipped.
template <std::size_t N>
void CharacterElements(TPixelWriter& aOut, const TCharPattern (&aTable)[N], std::string_view aText, int32_t aGap) {
  for (char c : aText) {
    const char* elements = FindPattern(aTable, Upper(c));
    if (!elements) continue;
    aOut.Elements(elements);
    // The patterns have an odd number of elements and end in a bar, so this space separates them
    // from the next character. It also follows the last character, leaving blank columns at the
    // right end of the symbol.
    aOut.Run(aGap, '0');
  }
}

std::string EncodeCode39(const TppBarCodeSymbol& aSymbol, TPixelWriter& aOut, int32_t aResolution) {
  // Works on a copy, so the start and stop asterisks do not show up in the symbol's Data. Data
  // that already carries them is not given a second pair.
  std::string text = aSymbol.Data;
  if (!text.starts_with('*')) text.insert(text.begin(), '*');
  if (!text.ends_with('*')) text += '*';
  // Two bar widths, rounded once from inches: 0.0115 inch at 300 pixels per inch gives 6.9, so 7
  // pixels, although the narrow element is 3.
  const auto gap = static_cast<int32_t>(Round(aSymbol.BarWidth * 2.0f * static_cast<float>(aResolution)));
  CharacterElements(aOut, kCode39, text, gap);
  return aOut.Take();
}

std::string EncodeCodabar(const TppBarCodeSymbol& aSymbol, TPixelWriter& aOut) {
  // No start or stop character is added here; the letters A to D that frame a Codabar symbol have
  // to be in Data.
  CharacterElements(aOut, kCodabar, aSymbol.Data, aOut.Narrow());
  return aOut.Take();
}

std::string EncodeMSI(const TppBarCodeSymbol& aSymbol, TPixelWriter& aOut) {
  std::string text = aSymbol.Data;
  // The check digit goes into the local copy, so Data stays without it and a second encoding does
  // not add another.
  if (aSymbol.CalcCheckDigit) text += ppMSICheckDigit(text);
  aOut.Modules("110");
  for (char c : text) {
    if (!IsDigit(c))
      continue;
    // The four bits of the digit, highest first, with a wide bar for 1 and a narrow bar for 0.
    // Digit 5 is 0101 and gives 100 110 100 110.
    for (int bit = 3; bit >= 0; --bit) aOut.Modules((DigitValue(c) >> bit) & 1 ? "110" : "100");
  }
  aOut.Modules("100100");
  return aOut.Take();
}

// POSTNET: five bars per digit, 1 full height.
constexpr std::array<const char*, 10> kPostnet = {"11000", "00011", "00101", "00110", "01001",
                                                  "01010", "01100", "10001", "10010", "10100"};

std::string EncodePostnet(const TppBarCodeSymbol& aSymbol, TPixelWriter& aOut) {
  const int32_t bar = aOut.Narrow();
  // The space follows from the bar's pixel width: a bar of 3 pixels gives 4.125, so 4 pixels.
  const auto gap = static_cast<int32_t>(Round(bar * 1.375));
  auto digit = [&](char d) {
    for (const char* b = kPostnet[DigitValue(d)]; *b; ++b) {
      // The column value carries the bar height, 2 for full and 1 for short; bar and space widths
      // stay the same for all digits.
      aOut.Run(bar, *b == '1' ? '2' : '1');
      aOut.Run(gap, '0');
    }
  };
  aOut.Run(bar, '2');
  aOut.Run(gap, '0');
  for (char c : aSymbol.Data)
    if (IsDigit(c)) digit(c);
  // The check digit is drawn whatever CalcCheckDigit says, and Data is left without it. Characters
  // skipped in the loop above count as 0 in its sum.
  digit(ppPostnetCheckDigit(aSymbol.Data));
  aOut.Run(bar, '2');
  return aOut.Take();
}

std::string EncodeFIM(const TppBarCodeSymbol& aSymbol, TPixelWriter& aOut) {
  const char* pattern = nullptr;
  switch (Upper(CharAt(aSymbol.Data, 0))) {
    case 'A': pattern = "110010011"; break;
    case 'B': pattern = "101101101"; break;
    case 'C': pattern = "110101011"; break;
    // A first character other than these three letters gives no columns, but CodeOK stays as it
    // was.
    default: return {};
  }
  // A space module follows each position, so two adjacent ones stay separate bars and a zero
  // becomes a gap of two more modules.
  for (const char* p = pattern; *p; ++p) aOut.Modules(std::string{*p, '0'});
  return aOut.Take();
}

// Code 128: the element widths of the symbols of values 0 to 105.
constexpr std::array<const char*, 106> kCode128 = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213", "221312",
    "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132", "221231", "213212",
    "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211", "212123", "212321", "232121",
    "111323", "131123", "131321", "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331",
    "132131", "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131", "311123",
    "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111", "111224", "111422", "121124",
    "121421", "141122", "141221", "112214", "112412", "122114", "122411", "142112", "142211", "241211", "221114",
    "413111", "241112", "134111", "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112",
    "421211", "212141", "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
    "113141", "114131", "311141", "411131", "211412", "211214", "211232"};
constexpr const char* kCode128Stop = "1100011101011";

// Spells out alternating bar and space widths, bar first: value 0 is 212222 and gives 11011001100.
// The table is indexed without a check, so the value must lie within 0 to 105.
std::string Code128Modules(int aValue) {
  std::string modules;
  bool bar = true;
  for (const char* w = kCode128[static_cast<std::size_t>(aValue)]; *w; ++w) {
    modules.append(static_cast<std::size_t>(*w - '0'), bar ? '1' : '0');
    bar = !bar;
  }
  return modules;
}

// Reads the control string symbol by symbol and keeps the checksum.
class TCode128Reader {
public:
  // The set, shift and checksum state is not reset between calls, so one reader encodes one
  // string.
  explicit TCode128Reader(TPixelWriter& aOut) : FOut(aOut) {}

  std::string Encode(std::string_view aData) {
    const unsigned char start = aData.empty() ? 0 : Byte(aData[0]);
    if (start < 208 || start > 210) Fail(ppLoadStr(451));
    FSet = "ABC"[start - 208];
    // The start symbols for sets A, B and C have the values 103, 104 and 105. The start value
    // enters the checksum with weight 1 and does not advance the position, so the first symbol
    // after it also has weight 1.
    FOut.Modules(Code128Modules(start - 208 + 103));
    FChecksum = start - 208 + 103;
    // Symbol answers the last position it used, and the loop's increment steps past it, which is
    // how a digit pair in set C consumes two characters.
    for (std::size_t i = 1; i < aData.size(); ++i) i = Symbol(aData, i);
    // For start B followed by the letter A the sum is 104 + 33 * 1 = 137, and 137 % 103 = 34 is
    // drawn as the check symbol.
    FOut.Modules(Code128Modules(FChecksum % 103));
    FOut.Modules(kCode128Stop);
    return FOut.Take();
  }

private:
  // The symbol at aPos; answers the position of its last character.
  std::size_t Symbol(std::string_view aData, std::size_t aPos) {
    const char c = aData[aPos];
    const unsigned char b = Byte(c);
    // A start code is accepted at the first position alone; inside the data the set changes
    // through the switch codes.
    if (b >= 208 && b <= 210) Fail(ppLoadStr(452));
    // Sets A and B give these characters the same values. Set C has to pass on to the pair test
    // below, since there the digits count two at a time.
    if (FSet != 'C' && b >= 32 && b <= 95) {
      Emit(b - 32);
    } else if (b >= 96 && b <= 127) {
      if (FSet != 'B') Fail(ppLoadStrFormat(453, {std::string(1, c)}));
      Emit(b - 32);
    } else if (b >= 211 && b <= 242) {
      if (FSet != 'A') Fail(ppLoadStr(454));
      // Bytes 211 to 242 stand for the ASCII control characters 0 to 31, which set A holds at
      // values 64 to 95: 211 - 147 = 64.
      Emit(b - 147);
    } else if (FSet == 'C' && (b < 201 || b > 207)) {
      if (aPos + 1 >= aData.size()) Fail(ppLoadStr(455));
      if (!IsDigit(c) || !IsDigit(aData[aPos + 1])) Fail(ppLoadStr(456));
      // Two digits make one symbol whose value is the number they form: 4 and 7 give 47.
      Emit(DigitValue(c) * 10 + DigitValue(aData[aPos + 1]));
      return aPos + 1;
    } else if (b >= 201 && b <= 207) {
      Function(b);
    }
    // In sets A and B a byte that matched no branch, such as 200, ends here without drawing a
    // symbol.
    return aPos;
  }

  void Function(unsigned char aCode) {
    // In set C the values 96 to 99 are digit pairs, so FNC3, FNC2, shift and the switch to C
    // itself cannot be expressed there.
    if (FSet == 'C' && aCode <= 204) Fail(ppLoadStr(457));
    switch (aCode) {
      case 201: Emit(96); return;
      case 202: Emit(97); return;
      case 203:
        if (FShifted) Fail(ppLoadStr(458));
        // Bypasses Emit, which would end the shift at once. The set is changed for the next
        // symbol, and Emit changes it back afterwards.
        AddToChecksum(98);
        FShifted = true;
        Toggle();
        return;
      case 204: Emit(99, 'C'); return;
      case 205: Emit(100, 'B'); return;
      case 206: Emit(101, 'A'); return;
      default: Emit(102); return;
    }
  }

  // One symbol other than SHIFT; a pending shift ends with it.
  void Emit(int aValue, char aNewSet = 0) {
    // The symbol is drawn and counted before the set changes, because a switch code still belongs
    // to the set it leaves.
    AddToChecksum(aValue);
    if (aNewSet) FSet = aNewSet;
    if (FShifted) {
      FShifted = false;
      Toggle();
    }
  }

  void AddToChecksum(int aValue) {
    FOut.Modules(Code128Modules(aValue));
    // The weight grows by one per symbol, starting at 1; shifts, switches and function codes take
    // a weight like data does.
    FChecksum += aValue * ++FPosition;
  }

  void Toggle() {
    // Set C has no counterpart to shift to, so it stays; a switch to C during a pending shift
    // therefore keeps C.
    if (FSet != 'C') FSet = FSet == 'A' ? 'B' : 'A';
  }

  TPixelWriter& FOut;
  char FSet = 'B';
  bool FShifted = false;
  int FChecksum = 0;
  // Number of symbols after the start code, and the weight of the latest one.
  int FPosition = 0;
};

std::string EncodeCode128(TppBarCodeSymbol& aSymbol, TPixelWriter& aOut) {
  // The automatic encoder drops start, switch and shift codes before it sets its own, so encoding
  // its output again gives the same string. Without AutoEncode, Data has to be a control string
  // already, beginning with a start code.
  if (aSymbol.AutoEncode) aSymbol.Data = ppAutoEncodeCode128(aSymbol.Data);
  return TCode128Reader(aOut).Encode(aSymbol.Data);
}

std::string EncodeSymbol(TppBarCodeSymbol& aSymbol, TPixelWriter& aOut, int32_t aResolution) {
  switch (aSymbol.BarCodeType) {
    case TppBarCodeType::bcUPC_A: return EncodeHalves(aSymbol, aOut, 12, 0, "A");
    case TppBarCodeType::bcUPC_E: return EncodeUPCE(aSymbol, aOut);
    case TppBarCodeType::bcEAN_13:
      // The leading digit is read before EncodeHalves changes Data; cutting or appending the check
      // digit does not touch position 0.
      return EncodeHalves(aSymbol, aOut, 13, 1, kEAN13Parity[DigitValue(CharAt(aSymbol.Data, 0))]);
    case TppBarCodeType::bcEAN_8: return EncodeHalves(aSymbol, aOut, 8, 0, "A");
    case TppBarCodeType::bcInt2of5: return EncodeInt2of5(aSymbol, aOut);
    case TppBarCodeType::bcCode128: return EncodeCode128(aSymbol, aOut);
    case TppBarCodeType::bcCode39: return EncodeCode39(aSymbol, aOut, aResolution);
    case TppBarCodeType::bcPostnet: return EncodePostnet(aSymbol, aOut);
    case TppBarCodeType::bcFIM: return EncodeFIM(aSymbol, aOut);
    case TppBarCodeType::bcCodabar: return EncodeCodabar(aSymbol, aOut);
    case TppBarCodeType::bcMSI: return EncodeMSI(aSymbol, aOut);
  }
  return {};
}

// The flags of the automatic Code 128 encoder at each position of the data.
struct TCode128Flags {
  // One flag per character: whether set A or set B can hold it, and whether it is half of a digit
  // pair for set C.
  std::vector<bool> InA, InB, PairC;

  explicit TCode128Flags(std::string_view aData) : InA(aData.size()), InB(aData.size()), PairC(aData.size()) {
    for (std::size_t i = 0; i < aData.size(); ++i) {
      const unsigned char b = Byte(aData[i]);
      InA[i] = (b >= 32 && b <= 95) || b == 201 || b == 202 || b == 206 || b == 207 || (b >= 211 && b <= 242);
      InB[i] = (b >= 32 && b <= 127) || b == 201 || b == 202 || b == 205 || b == 207;
    }
    // FNC1 never halves a pair: a set C run ends before it.
    for (std::size_t i = 0; i + 1 < aData.size();) {
      // Pairs are formed from the left, so in 12345 the pairs are 12 and 34 and the 5 stays
      // single.
      if (IsDigit(aData[i]) && IsDigit(aData[i + 1])) {
        PairC[i] = PairC[i + 1] = true;
        i += 2;
      } else {
        ++i;
      }
    }
  }
};

class TCode128AutoEncoder {
public:
  explicit TCode128AutoEncoder(std::string aData) : FData(std::move(aData)), FFlags(FData) {}

  std::string Encode() {
    const std::size_t n = FData.size();
    ChooseSet(0, true);
    for (std::size_t i = 0; i < n;) {
      if (FFlags.PairC[i]) {
        // A switch to C pays when another pair follows or the data ends with this one. A lone pair
        // in the middle, as in AB12cd, stays in the current set as two characters, which both A
        // and B can hold.
        if (FSet != 'C' && (i + 2 >= n || FFlags.PairC[i + 2])) Switch('C', ppCode128::CodeC);
        FOut.append(FData, i, 2);
        i += 2;
        continue;
      }
      // A single character cannot be drawn in set C. ChooseSet cannot pick C again here, since
      // this position is not part of a pair.
      if (FSet == 'C') ChooseSet(i, false);
      const bool last = i + 1 == n;
      if (FSet == 'A' && !FFlags.InA[i]) {
        // Switches when the next character fits set B as well or there is none. A character
        // followed by one that B lacks gets a shift instead, which covers one symbol and leaves
        // FSet at A; the branch for set B mirrors this.
        if (last || FFlags.InB[i + 1]) Switch('B', ppCode128::CodeB);
        else FOut += ppCode128::Shift;
      } else if (FSet == 'B' && !FFlags.InB[i]) {
        if (last || FFlags.InA[i + 1]) Switch('A', ppCode128::CodeA);
        else FOut += ppCode128::Shift;
      }
      FOut += FData[i++];
    }
    return FOut;
  }

private:
  void ChooseSet(std::size_t aPos, bool aStart) {
    bool canA = true, canB = true, canC = true;
    std::size_t i = aPos;
    for (; i < FData.size(); ++i) {
      canA = canA && FFlags.InA[i];
      canB = canB && FFlags.InB[i];
      canC = canC && FFlags.PairC[i];
      // Looks ahead until at most one set still fits, or stops at once when a digit pair comes
      // first. For ABc both A and B fit until the c, which leaves B.
      if (canA + canB + canC <= 1 || (i == aPos && canC)) break;
    }
    if (i == FData.size() && aPos < FData.size()) {
      canA = FFlags.InA[aPos];
      canB = FFlags.InB[aPos];
      canC = FFlags.PairC[aPos];
    }
    // Text that fits A and B to its end gets A, and B also serves when no set fits. Empty data
    // gets C, so its control string is a start code alone.
    const char set = canC ? 'C' : canA ? 'A' : 'B';
    if (aStart) {
      FOut += set == 'C' ? ppCode128::StartC : set == 'A' ? ppCode128::StartA : ppCode128::StartB;
      FSet = set;
    } else {
      Switch(set, set == 'C' ? ppCode128::CodeC : set == 'A' ? ppCode128::CodeA : ppCode128::CodeB);
    }
  }

  void Switch(char aSet, char aCode) {
    FOut += aCode;
    FSet = aSet;
  }

  // Must stay declared before FFlags, whose constructor reads it during member initialisation.
  std::string FData;
  TCode128Flags FFlags;
  std::string FOut;
  char FSet = 'B';
};

}  // namespace

bool ppIsUPCEAN(TppBarCodeType aType) {
  return aType == TppBarCodeType::bcUPC_A || aType == TppBarCodeType::bcUPC_E || aType == TppBarCodeType::bcEAN_13 ||
         aType == TppBarCodeType::bcEAN_8;
}

int32_t ppModuleWidth(float aBarWidth, int32_t aResolution) {
  // At 0.013 inch and 300 pixels per inch the product is 3.9, so 4 pixels. A product that rounds
  // to 0 makes the writer add no columns for narrow modules.
  return static_cast<int32_t>(Round(aBarWidth * static_cast<float>(aResolution)));
}

std::string ppEncodeModules(TppBarCodeSymbol& aSymbol, int32_t aResolution) {
  // CodeOK is tested but not set back to true here; after a failure the caller has to reset it
  // before another encoding can give columns.
  if (!aSymbol.CodeOK || Trim(aSymbol.Data).empty()) return {};
  TPixelWriter out(aSymbol.BarWidth, aSymbol.WideBarRatio, aResolution);
  try {
    return EncodeSymbol(aSymbol, out, aResolution);
  } catch (const TEncodeError& e) {
    // Columns drawn before the error are discarded with the writer, but Data keeps what the
    // encoder has already written to it.
    aSymbol.CodeOK = false;
    aSymbol.Message = e.Message;
    return {};
  }
}

std::string ppEncodeAddOn(TppBarCodeSymbol& aSymbol, int32_t aResolution) {
  const std::string& code = aSymbol.AddOnCode;
  // A supplement of another length, or one on another barcode type, is left out without marking
  // the symbol as bad.
  if (code.empty() || !ppIsUPCEAN(aSymbol.BarCodeType) || (code.size() != 2 && code.size() != 5)) return {};
  for (char c : code) {
    if (IsDigit(c)) continue;
    aSymbol.CodeOK = false;
    aSymbol.Message = ppLoadStr(424);
    return {};
  }
  std::string_view parity;
  if (code.size() == 2) {
    // The two-digit value modulo 4 picks the sets: 34 % 4 = 2 gives BA.
    parity = kAddOn2Parity[(DigitValue(code[0]) * 10 + DigitValue(code[1])) % 4];
  } else {
    // For 52495 this is 3 * (5 + 4 + 5) + 9 * (2 + 9) = 141, so row 1, BABAA. The supplement has
    // no check digit of its own; the parity carries it.
    const int sum = 3 * (DigitValue(code[0]) + DigitValue(code[2]) + DigitValue(code[4])) +
                    9 * (DigitValue(code[1]) + DigitValue(code[3]));
    parity = kAddOn5Parity[sum % 10];
  }
  TPixelWriter out(aSymbol.BarWidth, aSymbol.WideBarRatio, aResolution);
  out.Modules("1011");
  for (std::size_t i = 0; i < code.size(); ++i) {
    // The separator stands between digits, and no guard closes the supplement, so two digits take
    // 4 + 7 + 2 + 7 = 20 modules.
    if (i > 0) out.Modules("01");
    out.Modules(DigitModules(code[i], parity[i]));
  }
  return out.Take();
}

std::string ppAutoEncodeCode128(const std::string& aData) {
  std::string data;
  for (char c : aData) {
    const unsigned char b = Byte(c);
    // Set choices already in the data are dropped because the encoder makes its own; the function
    // codes FNC1, FNC2 and FNC3 carry content and stay.
    if ((b >= 203 && b <= 206) || (b >= 208 && b <= 210)) continue;
    data += c;
  }
  return TCode128AutoEncoder(std::move(data)).Encode();
}

char ppMod10CheckDigit(std::string_view aDigits) {
  int sum = 0;
  int weight = 3;
  for (auto it = aDigits.rbegin(); it != aDigits.rend(); ++it) {
    sum += weight * DigitValue(*it);
    // Alternates between 3 and 1. A non-digit adds nothing but still uses up a weight.
    weight = 4 - weight;
  }
  // The outer modulo turns 10 into 0 when the sum is a multiple of 10. For 03600029145 the sum is
  // 58, which gives 2.
  return static_cast<char>('0' + (10 - sum % 10) % 10);
}

std::string ppExpandUPCE(std::string_view aDigits) {
  std::string s(aDigits);
  const char last = CharAt(s, 5);
  // The position is limited to the string's length, since inserting past the end would throw for
  // short input.
  auto insert = [&s](std::size_t aPos, const char* aText) { s.insert(std::min(aPos, s.size()), aText); };
  // The sixth digit tells where the zeros were removed. 425261 ends in 1, so 10000 goes in after
  // 42, giving 42100005261.
  switch (last) {
    case '0': insert(2, "00000"); break;
    case '1': insert(2, "10000"); break;
    case '2': insert(2, "20000"); break;
    case '3': insert(3, "00000"); break;
    case '4': insert(4, "00000"); break;
    default: insert(5, "0000"); break;
  }
  // The leading 0 is the number system. With a sixth digit of 0 to 4 the string now has twelve
  // characters and the cut removes that digit; otherwise it has eleven and the digit stays as part
  // of the message.
  return ("0" + s).substr(0, 11);
}

char ppMSICheckDigit(std::string_view aDigits) {
  int sum = 0;
  bool doubled = true;
  for (auto it = aDigits.rbegin(); it != aDigits.rend(); ++it) {
    int d = DigitValue(*it);
    if (doubled) {
      d *= 2;
      // Subtracting 9 equals adding the two digits of the doubled value: 7 becomes 14, then 5.
      if (d >= 9) d -= 9;
    }
    sum += d;
    doubled = !doubled;
  }
  // No digit adds more than 9, so ten times the length keeps the difference from going negative.
  // For 1234567 the sum is 26, and 70 - 26 = 44 gives 4.
  return static_cast<char>('0' + (10 * static_cast<int>(aDigits.size()) - sum) % 10);
}

char ppPostnetCheckDigit(std::string_view aData) {
  int sum = 0;
  for (char c : aData) sum += DigitValue(c);
  // Brings the digit sum up to a multiple of 10: 12345 sums to 15 and gets 5.
  return static_cast<char>('0' + (10 - sum % 10) % 10);
}
