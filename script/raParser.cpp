/*
 * Turns source text into tokens in one pass: the class of the first character picks the token, the
 * token reads itself and returns where it ended, and the running line and column are then moved
 * past it. Blanks move the position but yield no token. Lines count from 1 and columns from 0.
 */
#include "script/raParser.h"

std::unique_ptr<TraToken> TraParser::CreateToken(unsigned char first) const {
  switch (raCharClass(first)) {
    case TraCharClass::ccWord: return std::make_unique<TraWordToken>();
    case TraCharClass::ccDigit: return std::make_unique<TraNumberToken>();
    case TraCharClass::ccSpecial: return std::make_unique<TraSpecialToken>();
    case TraCharClass::ccQuote: return std::make_unique<TraStringToken>(StripQuotes);
    case TraCharClass::ccComment: return std::make_unique<TraCommentToken>();
    default: return std::make_unique<TraErrorToken>();
  }
}

void TraParser::Advance(const TraToken& token, std::string_view source, size_t start, size_t end) {
  if (token.TokenType == TraTokenType::ttComment) {
    const auto& comment = static_cast<const TraCommentToken&>(token);
    FLine = comment.EndLine;
    FColumn = comment.EndColumn;
    return;
  }
  // A bad string literal ends with its line break.
  if (end > start && (source[end - 1] == '\n' || source[end - 1] == '\r')) {
    // A CR with an LF right after it adds nothing here: the LF is still unread, and Tokenize
    // counts it as the next blank.
    if (!(source[end - 1] == '\r' && end < source.size() && source[end] == '\n')) ++FLine;
    FColumn = 0;
    return;
  }
  FColumn += static_cast<int32_t>(end - start);
}

void TraParser::Tokenize(std::string_view source) {
  FTokens.clear();
  FSyntaxErrors.clear();
  FLine = 1;
  FColumn = 0;
  size_t pos = 0;
  while (pos < source.size()) {
    char c = source[pos];
    if (raCharClass(static_cast<unsigned char>(c)) == TraCharClass::ccBlank) {
      bool lineBreak = c == '\n' || (c == '\r' && !(pos + 1 < source.size() && source[pos + 1] == '\n'));
      if (lineBreak) {
        ++FLine;
        FColumn = 0;
      } else if (c != '\r') {
        ++FColumn;
      }
      ++pos;
      continue;
    }
    std::unique_ptr<TraToken> token = CreateToken(static_cast<unsigned char>(c));
    token->Line = FLine;
    token->Column = FColumn;
    size_t start = pos;
    size_t end = token->ReadFrom(source, start);
    if (token->TokenType == TraTokenType::ttError) {
      // Whatever token failed, a plain error token of the same length and position takes its
      // place. Its type is set again after the read, so it ends as ttError.
      auto replacement = std::make_unique<TraErrorToken>(end - start);
      replacement->Line = token->Line;
      replacement->Column = token->Column;
      replacement->ReadFrom(source, start);
      replacement->TokenType = TraTokenType::ttError;
      token = std::move(replacement);
      FSyntaxErrors.push_back(token.get());
    }
    Advance(*token, source, start, end);
    pos = end;
    // Advance has already run, so a dropped comment still shifts what follows.
    if (token->TokenType == TraTokenType::ttComment && DropComments) continue;
    FTokens.push_back(std::move(token));
  }
}
