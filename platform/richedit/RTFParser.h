#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Exception.h"
#include "platform/graphics/Graphics.h"

// Raised for RTF that is nested too deeply or too large to read.
DECLARE_EXCEPTION(ERTFError, Exception);

// Token kinds of TRTFParser.
constexpr int rtEndOfInput = 0, rtControlWord = 1, rtText = 3, rtGroup = 4;

// The formatting state a converter keeps per group on the parser's stack.
struct TRTFState {
  bool Bold = false, Underline = false, Italic = false;
  bool ListOpen = false, ListItemOpen = false;
  int32_t ListIndent = 0;  // pixels
  bool FontTagOpen = false;
  int32_t FontSize = 8;  // points
  TColor Color = clBlack;
  std::string FontName = "Arial";
};

// One entry of the font table: its \f number, \fcharset and name (bytes of the font's code page).
struct TRTFFont {
  int32_t Number = 0;
  int32_t Charset = 1;
  std::string Name;
};

// A pull tokenizer over RTF bytes. It reads the font and colour tables itself, skips the
// destinations that carry no body text and keeps a stack of states for its caller.
// Input ends at the end of the bytes or at a zero byte; every read is bounds-checked. Raw text
// bytes step by characters of the document's code page (\ansicpg, else the active one).
class TRTFParser {
public:
  static constexpr int MaxDepth = 512;

  // Reads the first token.
  explicit TRTFParser(std::string data);
  ~TRTFParser();
  TRTFParser(const TRTFParser&) = delete;
  TRTFParser& operator=(const TRTFParser&) = delete;

  // Reads the next token and answers its kind. A control word's keyword is its letters (or the one
  // symbol character of a control symbol); its parameter is an optional "-" and digits, and one
  // blank after it belongs to the control word.
  int NextToken();
  int TokenKind() const { return FKind; }
  const std::string& TokenText() const { return FText; }
  int32_t Parameter() const { return FParameter; }
  bool HasParameter() const { return FHasParameter; }
  int Depth() const { return FDepth; }

  // The n-th font name of the table (by position); EStringListError beyond it.
  const std::string& FontNameAt(int n) const;
  // The font whose \f number is n, else none.
  const TRTFFont* FontByNumber(int32_t n) const;
  const std::vector<TRTFFont>& Fonts() const { return FFonts; }
  // Entry n of the colour table; EStringListError beyond it.
  TColor ColorAt(int n) const;
  int ColorCount() const { return static_cast<int>(FColors.size()); }

  // Keeps the given state on the stack and answers a new one that copies its formatting (list item
  // and indent start at zero).
  std::unique_ptr<TRTFState> PushState(std::unique_ptr<TRTFState> aState);
  // The top state, or none when the stack is empty.
  std::unique_ptr<TRTFState> PopState();

  // Every byte from the current position up to and including the "}" that closes the current
  // group; the group counts as closed.
  std::string ReadGroup();
  // The destination the last token skipped (answered as its "}"): its keyword and the rest of
  // its group; empty after any other token.
  const std::string& SkippedDestination() const { return FSkipped; }

private:
  unsigned char ReadByte();
  unsigned char PeekByte() const;
  void OpenGroup();
  void CloseGroup();
  void ReadText(unsigned char aFirst);
  void ReadControlWord();
  void ReadFontTable();
  void ReadColorTable();
  void ReadEscapedByte(std::string& aInto);
  void ReadKeyword(std::string& aKeyword, int32_t& aParameter, bool& aHasParameter);

  std::string FData;
  size_t FPos = 0;
  int FCodePage;
  int FDepth = 0;
  int FKind = rtEndOfInput;
  std::string FText;
  std::string FSkipped;
  int32_t FParameter = 0;
  bool FHasParameter = false;
  std::vector<TRTFFont> FFonts;
  std::vector<std::string> FColors;
  std::vector<std::unique_ptr<TRTFState>> FStates;
};
