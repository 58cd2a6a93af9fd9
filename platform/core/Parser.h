#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/Exception.h"
#include "platform/core/Streams.h"

DECLARE_EXCEPTION(EParserError, Exception);

inline constexpr const char* SParseError = "%s on line %d";
inline constexpr const char* SIdentifierExpected = "Identifier expected";
inline constexpr const char* SStringExpected = "String expected";
inline constexpr const char* SNumberExpected = "Number expected";
inline constexpr const char* SCharExpected = "'%s' expected";
inline constexpr const char* SInvalidBinary = "Invalid binary value";
inline constexpr const char* SInvalidString = "Invalid string constant";

// Token kinds; any other token is the character itself.
inline constexpr char toEOF = 0;
inline constexpr char toSymbol = 1;
inline constexpr char toString = 2;
inline constexpr char toInteger = 3;
inline constexpr char toFloat = 4;
inline constexpr char toWString = 5;

// Tokenizer of the text form of component streams. It takes the rest of the
// stream and, when destroyed, leaves the stream at the start of the current token.
class TParser {
public:
  explicit TParser(TStream& stream);
  ~TParser();
  TParser(const TParser&) = delete;
  TParser& operator=(const TParser&) = delete;

  char Token() const { return FToken; }
  char NextToken();
  void CheckToken(char token) const;
  void CheckTokenSymbol(std::string_view symbol) const;
  bool TokenSymbolIs(std::string_view symbol) const;

  // Symbol or number: its text. String: its bytes; a wide string converted to the code page.
  std::string TokenString() const;
  // String: its UTF-16 units, quoted characters taken as their byte values.
  const std::u16string& TokenWideString() const { return FWide; }
  int64_t TokenInt() const;
  // Suffix of a float token ('s', 'c', 'd', lower case) or 0.
  char FloatType() const { return FFloatType; }
  const std::string& TokenText() const { return FText; }
  int SourceLine() const { return FSourceLine; }

  // After a "{" token: the hexadecimal bytes up to "}", which becomes the current token.
  std::string HexToBinary();

  [[noreturn]] void Error(const std::string& message) const;

private:
  void SkipBlanks();
  void ReadStringToken();

  TStream& FStream;
  int64_t FOrigin;
  std::string FSource;
  size_t FPos = 0;
  size_t FTokenStart = 0;
  int FSourceLine = 1;
  char FToken = toEOF;
  char FFloatType = 0;
  std::string FText;      // symbol and number text
  std::u16string FWide;   // string units
};
