/*
 * Splits RTF bytes into tokens on demand, one per NextToken call, and keeps the current one in
 * FKind, FText, FParameter, FHasParameter and FSkipped until the next call. Reading moves one
 * cursor, FPos, shared by the scanners for text, keywords, tables and skipped groups.
 * ReadControlWord decides whether a keyword goes to the caller or its table or group is consumed
 * here, filling FFonts and FColors. FDepth follows the braces on all these paths, so a scanner
 * that consumes a closing brace must also call CloseGroup. The stack of TRTFState objects is
 * separate and moves when the caller pushes or pops.
 */
#include "platform/richedit/RTFParser.h"

#include <algorithm>
#include <cstdio>

#include "platform/core/CodePage.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/core/SysUtils.h"

namespace {

// Destinations whose whole group is skipped and answered as its closing "}".
constexpr std::string_view kSkipped[] = {"info",    "footer", "footerf", "footerl",  "footerr",  "footnote", "ftncn",
                                         "ftnsep",  "ftnsepc", "header", "headerf",  "headerl",  "headerr",  "pict",
                                         "private1", "rxe",    "stylesheet", "tc",    "txe",      "xe"};

bool IsLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsTextStop(unsigned char c) { return c == 0 || c == '\\' || c == '{' || c == '}'; }

int HexValue(unsigned char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Keeps a colour as nine digits, three per component, so that ColorAt can cut it at fixed places:
// (300, 0, 16) is clamped and becomes "255000016".
std::string ColorEntry(int r, int g, int b) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%03d%03d%03d", std::clamp(r, 0, 255), std::clamp(g, 0, 255),
                std::clamp(b, 0, 255));
  return buffer;
}

}  // namespace

TRTFParser::TRTFParser(std::string data) : FData(std::move(data)), FCodePage(ActiveCodePage()) {
  // A zero byte ends the input, as in the original's byte reader.
  FData.resize(std::min(FData.size(), FData.find('\0')));
  // The first token is read here, so a caller looks at TokenKind before it calls NextToken.
  NextToken();
}

TRTFParser::~TRTFParser() = default;

unsigned char TRTFParser::ReadByte() {
  // Zero can serve as the end mark because the constructor cut the data at its first zero byte.
  if (FPos >= FData.size()) return 0;
  return static_cast<unsigned char>(FData[FPos++]);
}

unsigned char TRTFParser::PeekByte() const {
  return FPos < FData.size() ? static_cast<unsigned char>(FData[FPos]) : 0;
}

void TRTFParser::OpenGroup() {
  if (++FDepth > MaxDepth) throw ERTFError("RTF groups are nested deeper than " + IntToStr(MaxDepth) + " levels");
}

void TRTFParser::CloseGroup() { --FDepth; }

int TRTFParser::NextToken() {
  FText.clear();
  FSkipped.clear();
  FParameter = 0;
  FHasParameter = false;
  for (;;) {
    const unsigned char c = ReadByte();
    switch (c) {
      case 0: return FKind = rtEndOfInput;
      case '\n':
      case '\r': continue;
      case '{':
        OpenGroup();
        FText = "{";
        return FKind = rtGroup;
      case '}':
        CloseGroup();
        FText = "}";
        return FKind = rtGroup;
      case '\\': {
        const unsigned char next = PeekByte();
        if (next == '\\' || next == '{' || next == '}') {
          // The escaped character starts an ordinary text run, so "\{ab" gives the one token
          // "{ab".
          ReadText(ReadByte());
          return FKind = rtText;
        }
        if (next == '\'') {
          ReadByte();
          ReadEscapedByte(FText);
          return FKind = rtText;
        }
        if (next == 0) return FKind = rtEndOfInput;
        ReadControlWord();
        return FKind;
      }
      default: ReadText(c); return FKind = rtText;
    }
  }
}

void TRTFParser::ReadText(unsigned char aFirst) {
  FText.clear();
  // Raw double-byte characters of the document's code page keep their trail byte, also a
  // backslash or brace.
  auto take = [this](unsigned char c) {
    FText.push_back(static_cast<char>(c));
    if (c >= 0x80 && IsLeadByte(FCodePage, c) && FPos < FData.size()) FText.push_back(static_cast<char>(ReadByte()));
  };
  take(aFirst);
  while (!IsTextStop(PeekByte())) {
    const unsigned char c = ReadByte();
    if (c != '\n' && c != '\r') take(c);
  }
}

void TRTFParser::ReadEscapedByte(std::string& aInto) {
  const int high = HexValue(PeekByte());
  // Without a hex digit nothing is consumed and nothing is added; with one digit, as in \'4g, the
  // byte is 4 and the g is left as text.
  if (high < 0) return;
  ReadByte();
  const int low = HexValue(PeekByte());
  if (low < 0) {
    aInto.push_back(static_cast<char>(high));
    return;
  }
  ReadByte();
  aInto.push_back(static_cast<char>(high * 16 + low));
}

void TRTFParser::ReadKeyword(std::string& aKeyword, int32_t& aParameter, bool& aHasParameter) {
  aKeyword.clear();
  aParameter = 0;
  aHasParameter = false;
  if (!IsLetter(PeekByte())) {
    // A control symbol: one character, no parameter.
    if (PeekByte() != 0) aKeyword.push_back(static_cast<char>(ReadByte()));
    return;
  }
  while (IsLetter(PeekByte()) && aKeyword.size() < 32) aKeyword.push_back(static_cast<char>(ReadByte()));
  bool negative = false;
  // A hyphen is a sign only before a digit; in "\b-x" it stays in the input as text.
  if (PeekByte() == '-' && FPos + 1 < FData.size() && IsDigit(static_cast<unsigned char>(FData[FPos + 1]))) {
    negative = true;
    ReadByte();
  }
  int64_t value = 0;
  while (IsDigit(PeekByte())) {
    aHasParameter = true;
    // The value stops at INT32_MAX while the remaining digits are still consumed, so a long number
    // neither overflows nor leaks digits into the text.
    value = std::min<int64_t>(value * 10 + (ReadByte() - '0'), INT32_MAX);
  }
  aParameter = static_cast<int32_t>(negative ? -value : value);
  if (PeekByte() == ' ') ReadByte();
}

void TRTFParser::ReadControlWord() {
  ReadKeyword(FText, FParameter, FHasParameter);
  FKind = rtControlWord;
  if (FText == "ansicpg" && IsSupportedCodePage(FParameter)) FCodePage = FParameter;
  // The tables are consumed through their closing brace, yet the token stays a control word. No
  // "}" token follows, so the caller must close the group itself.
  if (FText == "fonttbl") {
    ReadFontTable();
  } else if (FText == "colortbl") {
    ReadColorTable();
  } else if (FText == "bin") {
    FPos = std::min(FData.size(), FPos + static_cast<size_t>(std::max(FParameter, 0)));
  } else if (FText == "*") {
    // A drawing object stays open to its caller: a text box's text is body text.
    if (FData.compare(FPos, 3, "\\do") == 0 && !IsLetter(FPos + 3 < FData.size() ? FData[FPos + 3] : 0)) return;
    FText = "\\*" + ReadGroup();
    FKind = rtGroup;
  } else if (std::find(std::begin(kSkipped), std::end(kSkipped), FText) != std::end(kSkipped)) {
    // The keyword is put back in front of the skipped rest, so a caller can tell a picture from a
    // footer and read its bytes: "{\pict\pngblip 89}" leaves "pict\pngblip 89}".
    FSkipped = FText + ReadGroup();
    FText = "}";
    FKind = rtGroup;
  }
}

// Counts braces from inside the current group, so the first unmatched "}" ends it. ReadKeyword
// consumes "\{" and "\}" as control symbols, which keeps escaped braces out of the count. When the
// input ends first, the rest is returned and the group is closed all the same.
std::string TRTFParser::ReadGroup() {
  const size_t start = FPos;
  int nested = 0;
  for (;;) {
    const unsigned char c = ReadByte();
    if (c == 0) break;
    if (c == '\\') {
      // The bytes of \binN are data, braces among them.
      std::string keyword;
      int32_t count = 0;
      bool hasCount = false;
      ReadKeyword(keyword, count, hasCount);
      if (keyword == "bin") FPos = std::min(FData.size(), FPos + static_cast<size_t>(std::max(count, 0)));
    } else if (c == '{') {
      ++nested;
    } else if (c == '}') {
      if (nested-- == 0) break;
    }
  }
  CloseGroup();
  return FData.substr(start, FPos - start);
}

void TRTFParser::ReadFontTable() {
  const int tableDepth = FDepth;
  TRTFFont font;
  bool pending = false;
  auto commit = [&] {
    // An entry may be ended by ";" or by its group's brace; pending keeps "{\f0 Arial;}" from
    // being added twice.
    if (pending) FFonts.push_back(font);
    font.Name.clear();
    pending = false;
  };
  while (FDepth >= tableDepth && FPos < FData.size()) {
    const unsigned char c = ReadByte();
    if (c == '\n' || c == '\r') continue;
    if (c == ';') {
      commit();
    } else if (c == '{') {
      OpenGroup();
    } else if (c == '}') {
      if (FDepth > tableDepth) commit();
      CloseGroup();
    } else if (c == '\\') {
      if (PeekByte() == '\'') {
        ReadByte();
        ReadEscapedByte(font.Name);
        pending = true;
        continue;
      }
      std::string keyword;
      int32_t parameter;
      bool hasParameter;
      ReadKeyword(keyword, parameter, hasParameter);
      if (keyword == "f") {
        font = TRTFFont{parameter, 1, {}};
        pending = true;
      } else if (keyword == "fcharset") {
        font.Charset = parameter;
      } else if (keyword == "*") {
        // Takes the whole starred group, such as an alternative name, so its text does not run
        // into font.Name; ReadGroup also undoes the OpenGroup of its brace.
        ReadGroup();
      }
      while (PeekByte() == ' ') ReadByte();
    } else {
      font.Name.push_back(static_cast<char>(c));
      while (PeekByte() != 0 && PeekByte() != ';' && !IsTextStop(PeekByte())) {
        const unsigned char b = ReadByte();
        if (b != '\n' && b != '\r') font.Name.push_back(static_cast<char>(b));
      }
      pending = true;
    }
  }
}

void TRTFParser::ReadColorTable() {
  const int tableDepth = FDepth;
  int red = 0, green = 0, blue = 0;
  while (FDepth >= tableDepth && FPos < FData.size()) {
    const unsigned char c = ReadByte();
    if (c == ';') {
      // A semicolon adds an entry even with no components before it: "\colortbl;\red255;" gives
      // black at 0 and red at 1, which keeps \cf numbers in step with positions.
      FColors.push_back(ColorEntry(red, green, blue));
      red = green = blue = 0;
    } else if (c == '{') {
      OpenGroup();
    } else if (c == '}') {
      CloseGroup();
    } else if (c == '\\') {
      std::string keyword;
      int32_t parameter;
      bool hasParameter;
      ReadKeyword(keyword, parameter, hasParameter);
      if (keyword == "red") red = parameter;
      else if (keyword == "green") green = parameter;
      else if (keyword == "blue") blue = parameter;
      while (PeekByte() == ' ') ReadByte();
    }
    // Any other byte (blanks between entries among them) is passed over.
  }
}

const std::string& TRTFParser::FontNameAt(int n) const {
  if (n < 0 || n >= static_cast<int>(FFonts.size())) throw EStringListError(Format(SListIndexError, {n}));
  return FFonts[n].Name;
}

// With duplicate \f numbers the first entry in the table wins.
const TRTFFont* TRTFParser::FontByNumber(int32_t n) const {
  for (const TRTFFont& font : FFonts)
    if (font.Number == n) return &font;
  return nullptr;
}

TColor TRTFParser::ColorAt(int n) const {
  if (n < 0 || n >= static_cast<int>(FColors.size())) throw EStringListError(Format(SListIndexError, {n}));
  const std::string& entry = FColors[n];
  const int r = std::stoi(entry.substr(0, 3)), g = std::stoi(entry.substr(3, 3)), b = std::stoi(entry.substr(6, 3));
  // Red is the lowest byte: the entry "255000016" gives 0x1000FF.
  return static_cast<TColor>(r | g << 8 | b << 16);
}

// Takes ownership of aState, which must not be null, and has to copy it before the move empties
// the pointer. The copy keeps ListOpen and the font settings.
std::unique_ptr<TRTFState> TRTFParser::PushState(std::unique_ptr<TRTFState> aState) {
  auto copy = std::make_unique<TRTFState>(*aState);
  copy->ListItemOpen = false;
  copy->ListIndent = 0;
  FStates.push_back(std::move(aState));
  return copy;
}

std::unique_ptr<TRTFState> TRTFParser::PopState() {
  if (FStates.empty()) return nullptr;
  auto top = std::move(FStates.back());
  FStates.pop_back();
  return top;
}
