/*
 * Checks how the parser splits script source into tokens, numbers, strings and comments, and how
 * it words its messages. Tests call Tokenize and then read the tokens and the syntax errors, which
 * stay in the parser until the next call. Options such as StripQuotes and DropComments are set
 * before Tokenize. Source is Big5 text, so several cases hold characters whose second byte looks
 * like an ASCII symbol.
 */
#include "script/raParser.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using T = TraTokenType;

struct TLexed {
  T Type;
  std::string Text;
};

// Tokenizes with a throwaway parser, or with keep when the caller also wants to read its errors.
// Type and text are copied out, so the result outlives the local parser.
std::vector<TLexed> Lex(const std::string& source, TraParser* keep = nullptr) {
  TraParser local;
  TraParser& parser = keep ? *keep : local;
  parser.Tokenize(source);
  std::vector<TLexed> tokens;
  for (int i = 0; i < parser.TokenCount(); ++i) tokens.push_back({parser.Tokens(i)->TokenType, parser.Tokens(i)->Text});
  return tokens;
}

// Gives the token types as numbers, each followed by a space, so a source without tokens gives an
// empty string.
std::string Codes(const std::string& source) {
  std::string codes;
  for (const TLexed& t : Lex(source)) codes += std::to_string(static_cast<int>(t.Type)) + " ";
  return codes;
}

}  // namespace

TEST(raParser, TokenCodesOfWordsAndSymbols) {
  struct TCase {
    const char* Source;
    std::vector<T> Codes;
  };
  // Two-character symbols need adjacent characters: ":=" is one token and ": =" is two. "1..5"
  // must not read "1." as a number, and "(*" and "//" open no comment.
  const TCase cases[] = {
      {"BEGIN Begin begin", {T::ttBegin, T::ttBegin, T::ttBegin}},
      {"Integer INTEGER Foo", {T::ttType, T::ttType, T::ttIdentifier}},
      {"a:=b", {T::ttIdentifier, T::ttColonEqual, T::ttIdentifier}},
      {"a: =b", {T::ttIdentifier, T::ttColon, T::ttEqual, T::ttIdentifier}},
      {"x<>y", {T::ttIdentifier, T::ttNe, T::ttIdentifier}},
      {"><", {T::ttGt, T::ttLt}},
      {"1..5", {T::ttNumber, T::ttDotDot, T::ttNumber}},
      {"1.5-2", {T::ttNumber, T::ttMinus, T::ttNumber}},
      {"a.b", {T::ttIdentifier, T::ttPeriod, T::ttIdentifier}},
      {"(* x *) //", {T::ttLParen, T::ttStar, T::ttIdentifier, T::ttStar, T::ttRParen, T::ttSlash, T::ttSlash}},
      {"^ ! }", {T::ttUnknown, T::ttUnknown, T::ttUnknown}},
      {"Boolean TppUnitType", {T::ttType, T::ttType}},
  };
  for (const TCase& c : cases) {
    TraParser parser;
    std::vector<TLexed> tokens = Lex(c.Source, &parser);
    ASSERT_EQ(tokens.size(), c.Codes.size()) << c.Source;
    for (size_t i = 0; i < tokens.size(); ++i) EXPECT_EQ(tokens[i].Type, c.Codes[i]) << c.Source << " #" << i;
    // Characters the language does not use, such as ^ and !, come out as ttUnknown tokens and are
    // not counted as syntax errors.
    EXPECT_EQ(parser.SyntaxErrorCount(), 0) << c.Source;
  }
  EXPECT_EQ(Lex("Foo")[0].Text, "Foo");
  TraParser parser;
  parser.Tokenize("TppUnitType");
  EXPECT_EQ(parser.Tokens(0)->DataType, TraDataType::daEnum);
  EXPECT_EQ(static_cast<TraWordToken*>(parser.Tokens(0))->TypeName, "TppUnitType");
}

TEST(raParser, Numbers) {
  struct TCase {
    const char* Source;
    TraDataType Type;
    long double Value;
  };
  // A point or an exponent makes a number extended even when its value is whole, as in "7." and
  // "2e3".
  for (TCase c : {TCase{"42", TraDataType::daInteger, 42}, TCase{"1.5", TraDataType::daExtended, 1.5L},
                  TCase{"1.5E-3", TraDataType::daExtended, 0.0015L}, TCase{"2e3", TraDataType::daExtended, 2000},
                  TCase{"2147483647", TraDataType::daInteger, 2147483647}, TCase{"7.", TraDataType::daExtended, 7}}) {
    TraParser parser;
    parser.Tokenize(c.Source);
    ASSERT_EQ(parser.TokenCount(), 1) << c.Source;
    const TraToken& t = *parser.Tokens(0);
    EXPECT_EQ(t.TokenType, T::ttNumber) << c.Source;
    EXPECT_EQ(t.DataType, c.Type) << c.Source;
    // The data type decides which value field is read. The tolerance covers fractions such as
    // 0.0015 that have no exact binary form.
    EXPECT_NEAR(static_cast<double>(t.DataType == TraDataType::daInteger ? t.IntValue : t.FloatValue),
                static_cast<double>(c.Value), 1e-12)
        << c.Source;
  }
  // 2147483648 is one above the largest 32-bit integer and is refused instead of becoming
  // extended. An exponent needs digits and must keep the value in range.
  for (const char* bad : {"1.2.3", "2147483648", "99999999999999999999", "1e", "1e+", "1e99999"}) {
    TraParser parser;
    parser.Tokenize(bad);
    ASSERT_EQ(parser.SyntaxErrorCount(), 1) << bad;
    EXPECT_EQ(parser.SyntaxErrors(0)->TokenType, T::ttError) << bad;
  }
}

TEST(raParser, StringLiterals) {
  // A doubled quote inside a literal stands for one quote.
  EXPECT_EQ(Lex("'it''s'")[0].Text, "it's");
  EXPECT_EQ(Lex("''")[0].Text, "");
  EXPECT_EQ(Lex("''")[0].Type, T::ttString);
  EXPECT_EQ(Lex("'x'")[0].Type, T::ttString);
  TraParser quoted;
  // With StripQuotes off, the outer quotes and the doubled one stay as written.
  quoted.StripQuotes = false;
  quoted.Tokenize("'a''b'");
  EXPECT_EQ(quoted.Tokens(0)->Text, "'a''b'");

  TraParser parser;
  parser.Tokenize("'abc\r\nx");
  ASSERT_EQ(parser.SyntaxErrorCount(), 1);
  // An unclosed string ends with its line; the error's text keeps the CR but not the LF.
  EXPECT_EQ(parser.SyntaxErrors(0)->Text, "'abc\r");
  EXPECT_EQ(parser.Tokens(1)->Line, 2);  // the rest goes on on the next line
  // Tokenizing again starts afresh, so the count is 1 and not 2.
  parser.Tokenize("'open");
  EXPECT_EQ(parser.SyntaxErrorCount(), 1);
}

TEST(raParser, Big5TextKeepsTrailBytesInsideItsTokens) {
  // 中文 許 功 名稱 (trail bytes 0x5C, 0x57) and a comment holding 0xA57D, whose trail byte is "}".
  const std::string text = "\xa4\xa4\xa4\xe5\xb3\\\xa5\x5c";
  const std::string name = "\xa6W\xba\xd9";
  // Read byte by byte, the comment would end at the "}" inside 0xA57D and the words after it would
  // become tokens. Read by character, five tokens remain: name, :=, string, + and 1.
  std::vector<TLexed> tokens = Lex(name + " := '" + text + "' { \xa5} still comment } + 1");
  ASSERT_EQ(tokens.size(), 5u);
  EXPECT_EQ(tokens[0].Type, T::ttIdentifier);
  EXPECT_EQ(tokens[0].Text, name);
  EXPECT_EQ(tokens[2].Type, T::ttString);
  EXPECT_EQ(tokens[2].Text, text);
  EXPECT_EQ(tokens[3].Type, T::ttPlus);
  // 0xA55B has the trail byte "[", 0xA440 the trail byte "@".
  tokens = Lex("\xa5[\xa4@ x");
  ASSERT_EQ(tokens.size(), 2u);
  EXPECT_EQ(tokens[0].Text, "\xa5[\xa4@");
}

TEST(raParser, LinesAndColumnsCountLfAndCrLfAlike) {
  for (const char* br : {"\n", "\r\n", "\r"}) {
    const std::string b = br;
    TraParser parser;
    parser.Tokenize("a" + b + "  bc d" + b + "{ one" + b + "two }  e");
    ASSERT_EQ(parser.TokenCount(), 4);
    EXPECT_EQ(parser.Tokens(1)->Line, 2);
    EXPECT_EQ(parser.Tokens(1)->Column, 2);
    EXPECT_EQ(parser.Tokens(2)->Column, 5);
    EXPECT_EQ(parser.Tokens(3)->Line, 4);
    EXPECT_EQ(parser.Tokens(3)->Column, 7);
  }
  TraParser parser;
  parser.DropComments = false;
  parser.Tokenize("{c}x");
  ASSERT_EQ(parser.TokenCount(), 2);
  EXPECT_EQ(parser.Tokens(0)->TokenType, T::ttComment);
  EXPECT_EQ(parser.Tokens(1)->Column, 3);
  // An unclosed comment swallows the rest of the source and leaves no token.
  EXPECT_EQ(Codes("{ never closed"), "");
}

TEST(raParser, ExpectedTokenMessages) {
  TraParser parser;
  parser.Tokenize("x");
  const TraToken* x = parser.Tokens(0);
  // The order of the alternatives in the message does not follow the order in which they are
  // passed.
  EXPECT_EQ(TraToken::ErrorMessage(x, {T::ttComma, T::ttColon}, ceExpected),
            "Expected: ':' or ',', but found 'x' instead.");
  EXPECT_EQ(TraToken::ErrorMessage(x, {T::ttSemiColon}, ceExpected), "Expected: ';', but found 'x' instead.");
  // ttUnaryMinus is passed too but gets no mention in the text.
  EXPECT_EQ(TraToken::ErrorMessage(x, {T::ttIdentifier, T::ttNumber, T::ttUnaryMinus, T::ttEnd}, ceExpected),
            "Expected: identifier, number or 'end', but found 'x' instead.");
  EXPECT_EQ(TraToken::ErrorMessage(x, {}, ceUndeclaredIdentifier), "Undeclared identifier: 'x'.");
  EXPECT_EQ(TraToken::ErrorMessage(nullptr, {}, ceUnexpectedEnd), "Unexpected end of source.");
  EXPECT_EQ(TraToken::ErrorMessage(x, {}, 99), "");
}
