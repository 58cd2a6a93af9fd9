#pragma once
#include <memory>
#include <string_view>
#include <vector>

#include "script/raTokens.h"

// The lexer: turns a program's whole source into tokens with line and column
// and collects the tokens it cannot read. It never raises. Line breaks are
// LF, CR LF or a lone CR, each counted once.
class TraParser {
public:
  bool DropComments = true;
  bool StripQuotes = true;

  void Tokenize(std::string_view source);

  int TokenCount() const { return static_cast<int>(FTokens.size()); }
  TraToken* Tokens(int index) const { return FTokens[static_cast<size_t>(index)].get(); }
  int SyntaxErrorCount() const { return static_cast<int>(FSyntaxErrors.size()); }
  TraToken* SyntaxErrors(int index) const { return FSyntaxErrors[static_cast<size_t>(index)]; }

private:
  std::unique_ptr<TraToken> CreateToken(unsigned char first) const;
  void Advance(const TraToken& token, std::string_view source, size_t start, size_t end);

  int32_t FLine = 1;
  int32_t FColumn = 0;
  std::vector<std::unique_ptr<TraToken>> FTokens;
  std::vector<TraToken*> FSyntaxErrors;  // also in FTokens
};
