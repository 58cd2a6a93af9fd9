/*
 * Splits the text form of a component stream into tokens, with one current token at a time. The
 * constructor loads the rest of the stream into memory and reads the first token; NextToken then
 * replaces it, and the check and value methods look only at the current one. Symbols and numbers
 * keep their source text, strings their decoded UTF-16 units. HexToBinary scans the source itself
 * and must be called right after an opening brace. Destruction puts the stream back at the start
 * of the current token.
 */
#include "platform/core/Parser.h"

#include <charconv>

#include "platform/core/CodePage.h"
#include "platform/core/TypInfo.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsSymbolStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsSymbolChar(char c) { return IsSymbolStart(c) || IsDigit(c); }

// Expects a hexadecimal digit. Setting bit 0x20 turns capitals into small letters, so 'A' and 'a'
// both give 10.
int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  return (c | 0x20) - 'a' + 10;
}

std::string Replace(std::string format, const std::string& value) {
  const size_t at = format.find("%s");
  if (at != std::string::npos) format.replace(at, 2, value);
  return format;
}

}  // namespace

TParser::TParser(TStream& stream) : FStream(stream), FOrigin(stream.Position()) {
  FSource.resize(static_cast<size_t>(std::max<int64_t>(stream.Size() - FOrigin, 0)));
  // Shrinks the buffer to what was really read, so a short read leaves no zero bytes to be
  // scanned.
  FSource.resize(static_cast<size_t>(stream.Read(FSource.data(), static_cast<int64_t>(FSource.size()))));
  NextToken();
}

TParser::~TParser() { FStream.SetPosition(FOrigin + static_cast<int64_t>(FTokenStart)); }

void TParser::SkipBlanks() {
  while (FPos < FSource.size()) {
    const char c = FSource[FPos];
    if (c == '\n') ++FSourceLine;
    else if (static_cast<uint8_t>(c) > ' ') return;
    ++FPos;
  }
}

char TParser::NextToken() {
  SkipBlanks();
  FTokenStart = FPos;
  FFloatType = 0;
  FText.clear();
  FWide.clear();
  if (FPos >= FSource.size()) return FToken = toEOF;
  const char c = FSource[FPos];
  if (IsSymbolStart(c)) {
    while (FPos < FSource.size() && IsSymbolChar(FSource[FPos])) ++FPos;
    FToken = toSymbol;
  } else if (c == '#' || c == '\'') {
    ReadStringToken();
    return FToken;
  } else if (c == '$') {
    ++FPos;
    while (FPos < FSource.size() && IsHexDigit(FSource[FPos])) ++FPos;
    FToken = toInteger;
  } else if (c == '-' || IsDigit(c)) {
    ++FPos;
    while (FPos < FSource.size() && IsDigit(FSource[FPos])) ++FPos;
    // An integer until a point, exponent or sign follows: "12" stays an integer, "12.5" and "1E5"
    // become floats.
    FToken = toInteger;
    while (FPos < FSource.size() && (IsDigit(FSource[FPos]) || FSource[FPos] == '.' || FSource[FPos] == 'e' ||
                                     FSource[FPos] == 'E' || FSource[FPos] == '+' || FSource[FPos] == '-')) {
      ++FPos;
      FToken = toFloat;
    }
    if (FPos < FSource.size()) {
      const char suffix = static_cast<char>(FSource[FPos] | 0x20);
      if (suffix == 's' || suffix == 'c' || suffix == 'd') {
        // The text is taken before stepping over the suffix: "1.5S" gives text "1.5" and type 's'.
        // A suffix makes even "5c" a float.
        FText.assign(FSource, FTokenStart, FPos - FTokenStart);
        FFloatType = suffix;
        ++FPos;
        return FToken = toFloat;
      }
    }
  } else {
    // The character is its own kind. It cannot collide with the named kinds 0 to 5, since bytes up
    // to the space were skipped as blanks.
    ++FPos;
    FToken = c;
  }
  FText.assign(FSource, FTokenStart, FPos - FTokenStart);
  return FToken;
}

void TParser::ReadStringToken() {
  bool wide = false;
  while (FPos < FSource.size()) {
    if (FSource[FPos] == '#') {
      ++FPos;
      uint32_t code = 0;
      if (FPos >= FSource.size() || !IsDigit(FSource[FPos])) Error(SInvalidString);
      while (FPos < FSource.size() && IsDigit(FSource[FPos])) {
        code = code * 10 + static_cast<uint32_t>(FSource[FPos++] - '0');
        // Tested after each digit, so a long code fails before it can overflow.
        if (code > 0xFFFF) Error(SInvalidString);
      }
      wide = wide || code >= 128;
      FWide += static_cast<char16_t>(code);
    } else if (FSource[FPos] == '\'') {
      ++FPos;
      for (;;) {
        if (FPos >= FSource.size() || FSource[FPos] == '\r' || FSource[FPos] == '\n') Error(SInvalidString);
        if (FSource[FPos] == '\'') {
          ++FPos;
          // Two apostrophes stand for one: 'it''s' gives it's. A single one ends the run, and a
          // code or new run directly behind it continues the same token.
          if (FPos >= FSource.size() || FSource[FPos] != '\'') break;
        }
        FWide += static_cast<char16_t>(static_cast<uint8_t>(FSource[FPos++]));
      }
    } else {
      break;
    }
  }
  FToken = wide ? toWString : toString;
}

void TParser::CheckToken(char token) const {
  if (FToken == token) return;
  // Error does not return, so no case falls through into the next.
  switch (token) {
    case toSymbol: Error(SIdentifierExpected);
    case toString:
    case toWString: Error(SStringExpected);
    case toInteger:
    case toFloat: Error(SNumberExpected);
    default: Error(Replace(SCharExpected, std::string(1, token)));
  }
}

void TParser::CheckTokenSymbol(std::string_view symbol) const {
  if (!TokenSymbolIs(symbol)) Error(Replace(SCharExpected, std::string(symbol)));
}

bool TParser::TokenSymbolIs(std::string_view symbol) const {
  return FToken == toSymbol && SameIdent(FText, symbol);
}

std::string TParser::TokenString() const {
  if (FToken == toWString) return FromUTF16(FWide);
  if (FToken == toString) return std::string(FWide.begin(), FWide.end());
  return FText;
}

int64_t TParser::TokenInt() const {
  int64_t value = 0;
  const char* first = FText.data();
  const char* last = first + FText.size();
  const bool hex = !FText.empty() && FText[0] == '$';
  const auto result = std::from_chars(first + (hex ? 1 : 0), last, value, hex ? 16 : 10);
  // The whole text must be used up, so a lone "-" or "$" fails, as does a number beyond int64_t.
  if (result.ec != std::errc() || result.ptr != last) Error(SNumberExpected);
  return value;
}

// Blanks and line ends may separate pairs but not the two digits of one. "{}" gives an empty
// result.
std::string TParser::HexToBinary() {
  std::string bytes;
  for (;;) {
    SkipBlanks();
    if (FPos >= FSource.size()) Error(SInvalidBinary);
    if (FSource[FPos] == '}') break;
    if (FPos + 1 >= FSource.size() || !IsHexDigit(FSource[FPos]) || !IsHexDigit(FSource[FPos + 1])) {
      Error(SInvalidBinary);
    }
    bytes += static_cast<char>(HexValue(FSource[FPos]) * 16 + HexValue(FSource[FPos + 1]));
    FPos += 2;
  }
  FTokenStart = FPos++;
  FToken = '}';
  FText = "}";
  return bytes;
}

// The line is the one scanning has reached, which for a token just read is the line it stands on.
void TParser::Error(const std::string& message) const {
  std::string text = Replace(SParseError, message);
  text.replace(text.find("%d"), 2, std::to_string(FSourceLine));
  throw EParserError(text);
}
