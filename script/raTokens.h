#pragma once
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

#include "platform/core/TypInfo.h"
#include "report/model/raParamList.h"

// Token codes of the script language; the ordinals are fixed.
PUBLISHED_ENUM(TraTokenType, ttUnknown, ttIdentifier, ttNumber, ttString, ttComment, ttType, ttError, ttUnary,
               ttOperator, ttUnaryPlus, ttUnaryMinus, ttUpArrow, ttStar, ttLParen, ttRParen, ttMinus, ttPlus,
               ttEqual, ttLBracket, ttRBracket, ttColon, ttSemiColon, ttLt, ttGt, ttComma, ttPeriod, ttSlash,
               ttColonEqual, ttLe, ttGe, ttNe, ttDotDot, ttAnd, ttAs, ttBegin, ttCase, ttConst, ttDiv, ttDo,
               ttDownTo, ttElse, ttEnd, ttFor, ttFunction, ttIf, ttIn, ttIs, ttMod, ttNot, ttOf, ttOr,
               ttProcedure, ttRepeat, ttThen, ttTo, ttUntil, ttVar, ttWhile);

// A set of token codes (expected tokens, end tokens, operator classes).
class TraTokenSet {
public:
  constexpr TraTokenSet() = default;
  constexpr TraTokenSet(std::initializer_list<TraTokenType> codes) {
    for (TraTokenType t : codes) FBits |= Bit(t);
  }
  constexpr bool Has(TraTokenType t) const { return (FBits & Bit(t)) != 0; }
  constexpr bool Empty() const { return FBits == 0; }
  constexpr TraTokenSet operator+(TraTokenSet other) const { return FromBits(FBits | other.FBits); }
  constexpr TraTokenSet operator-(TraTokenSet other) const { return FromBits(FBits & ~other.FBits); }
  constexpr bool operator==(const TraTokenSet&) const = default;

private:
  static constexpr uint64_t Bit(TraTokenType t) { return uint64_t{1} << static_cast<unsigned>(t); }
  static constexpr TraTokenSet FromBits(uint64_t bits) {
    TraTokenSet s;
    s.FBits = bits;
    return s;
  }
  uint64_t FBits = 0;
};

// Compile message codes; -1 names the expected tokens.
enum TraCompileError : int32_t {
  ceExpected = -1,
  ceIdentifierRedeclared = 0,
  ceIncompatibleTypes = 1,
  ceInvalidParameter = 2,
  ceSystemConstant = 3,
  ceGlobalVariable = 4,
  ceGlobalConstant = 5,
  ceMissingProcedure = 6,
  ceMissingProgramName = 7,
  ceMissingRightParen = 8,
  ceNotTypeIdentifier = 9,
  ceParserError = 10,
  ceUndeclaredIdentifier = 11,
  ceUnexpectedEnd = 12,
  ceUnexpectedToken = 13,
};

// One token of a program's source, with its line (from 1) and column
// (bytes before it on its line).
class TraToken {
public:
  virtual ~TraToken() = default;

  int32_t Column = 0;
  int32_t Line = 0;
  TraTokenType TokenType = TraTokenType::ttUnknown;
  TraDataType DataType = TraDataType::daUnknown;
  int32_t IntValue = 0;
  long double FloatValue = 0;
  std::string Text;

  // Reads the token from text[pos...]; returns the position after it.
  virtual size_t ReadFrom(std::string_view text, size_t pos) = 0;
  // Debug output: the text (numbers as their integer value), or a labelled description.
  virtual void WriteText(std::ostream& out) const;
  virtual void WriteDescription(std::ostream& out) const = 0;

  bool Unary() const { return FUnary; }
  // A sign in operand position: + and - become the unary codes.
  void SetUnary(bool value);

  // The compile message for `code`; for code -1 the names of the expected set
  // and the found token's text.
  static std::string ErrorMessage(const TraToken* token, TraTokenSet expected, int32_t code);

private:
  bool FUnary = false;
};

class TraWordToken : public TraToken {
public:
  std::string TypeName;  // Boolean and enumeration type names
  size_t ReadFrom(std::string_view text, size_t pos) override;
  void WriteDescription(std::ostream& out) const override;
};

class TraNumberToken : public TraToken {
public:
  size_t ReadFrom(std::string_view text, size_t pos) override;
  void WriteText(std::ostream& out) const override;
  void WriteDescription(std::ostream& out) const override;
};

class TraSpecialToken : public TraToken {
public:
  size_t ReadFrom(std::string_view text, size_t pos) override;
  void WriteDescription(std::ostream& out) const override;
};

class TraStringToken : public TraToken {
public:
  explicit TraStringToken(bool stripQuotes) : StripQuotes(stripQuotes) {}
  bool StripQuotes;
  size_t ReadFrom(std::string_view text, size_t pos) override;
  void WriteDescription(std::ostream& out) const override;
};

class TraCommentToken : public TraToken {
public:
  int32_t EndLine = 0;
  int32_t EndColumn = 0;  // bytes after the comment's last line break
  size_t ReadFrom(std::string_view text, size_t pos) override;
  void WriteDescription(std::ostream& out) const override;
};

class TraErrorToken : public TraToken {
public:
  // 0 reads one character; the replacement of a bad token reads its length.
  explicit TraErrorToken(size_t length = 0) : FLength(length) {}
  size_t ReadFrom(std::string_view text, size_t pos) override;
  void WriteDescription(std::ostream& out) const override;

private:
  size_t FLength;
};

// Character classes that decide how a token starts.
enum class TraCharClass : uint8_t { ccWord, ccDigit, ccSpecial, ccQuote, ccBlank, ccComment, ccOther };
TraCharClass raCharClass(unsigned char c);

// Symbols and reserved words, case-insensitive.
bool raFindReservedWord(std::string_view word, TraTokenType& code);
bool raReservedWordText(TraTokenType code, std::string& text);
// The type-name table, then the enumerated types, then the adapter registry.
bool raFindTypeName(std::string_view name, TraDataType& dataType);
// The name used in "Expected" messages; "" when the code has none.
std::string raTokenTypeName(TraTokenType code);
// The text of compile message `code` (0 to 13) in the current language.
std::string raCompileMessage(int32_t code);
// The message of `code` about one member, `subject` being "Class.Member":
// "Undeclared identifier: 'TppLabel.Nothing'.", "Incompatible types: TppLabel.Visible".
std::string raMemberMessage(int32_t code, const std::string& subject);
