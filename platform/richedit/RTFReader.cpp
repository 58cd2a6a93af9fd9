/*
 * Reads RTF into a TRichDocument: Run pulls tokens from TRTFParser, Text gathers bytes, Group
 * saves or restores state at braces, and ControlWord changes FState or adds characters. Formatting
 * in TGroupState is copied at "{" and comes back at "}", while fields of TReader itself, such as
 * FSkip and FNumber, run on across groups. Text bytes wait in FPending and must be flushed before
 * a token other than text is handled, or they would land behind later characters. Paragraph
 * numbering is turned into text by BeginContent when a paragraph gets its first content.
 */
#include "platform/richedit/RTFReader.h"

#include <algorithm>
#include <cctype>
#include <span>
#include <utility>
#include <vector>

#include "platform/core/CodePage.h"
#include "platform/core/SysUtils.h"
#include "platform/richedit/RTFParser.h"
#include "platform/richedit/RTFPicture.h"

namespace {

// Destinations of the reader's own that carry no body text (besides the tokenizer's).
constexpr std::string_view kNoBody[] = {"themedata", "colorschememapping", "latentstyles", "datastore",
                                        "xmlnstbl",  "listtable",          "listoverridetable", "revtbl",
                                        "object",    "objdata",            "fldinst",   "pgdsctbl",
                                        "rsidtbl",   "generator",          "userprops", "nonshppict"};

// Lengths beyond 22 inches either way are taken as that much, as word processors do.
int32_t Twips(int32_t aValue) { return std::clamp(aValue, -31680, 31680); }

constexpr int32_t kSymbolCharset = 2;

// Characters of the symbol fonts that lists use for bullets, as Unicode: a byte of a symbol
// font (or the private-use character U+F000 + byte that stands for it).
char32_t SymbolChar(unsigned char aByte, const std::string& aFace) {
  struct TSymbol {
    unsigned char Byte;
    char32_t Char;
  };
  static constexpr TSymbol kSymbol[] = {{0xB7, 0x2022}, {0xA7, 0x2663}, {0xA8, 0x2666}, {0xA9, 0x2665},
                                        {0xAA, 0x2660}, {0xAE, 0x2192}, {0xDE, 0x21D2}, {0xB0, 0x00B0},
                                        {0xB4, 0x00D7}, {0xD7, 0x22C5}};
  static constexpr TSymbol kWingdings[] = {{0x6C, 0x25CF}, {0x6E, 0x25A0}, {0x71, 0x2751}, {0x75, 0x25C6},
                                           {0x76, 0x2756}, {0xA7, 0x25AA}, {0xA8, 0x25FB}, {0xD8, 0x27A2},
                                           {0xFC, 0x2713}, {0x9F, 0x2022}};
  // A face whose name contains "Wingdings" uses that table; the rest use the other. An unlisted
  // byte keeps its value, so 0x41 stays "A".
  const bool wingdings = aFace.find("Wingdings") != std::string::npos;
  for (const TSymbol& s : wingdings ? std::span<const TSymbol>(kWingdings) : std::span<const TSymbol>(kSymbol))
    if (s.Byte == aByte) return s.Char;
  return aByte;
}

// How a list written with \pn numbers its paragraphs.
struct TNumbering {
  enum TStyle : uint8_t { nsNone, nsBullet, nsDecimal, nsUpperLetter, nsLowerLetter, nsUpperRoman, nsLowerRoman };
  TStyle Style = nsNone;
  int32_t Start = 1;
  std::string Before, After;  // bytes of the font's code page
  int32_t Font = -1;
};

// Takes the largest value that fits, with pairs such as 900 and 4 in the table: 1994 gives
// "mcmxciv". Zero gives an empty text, and the length test stops a large number such as 32767 from
// growing on.
std::string Roman(int32_t aValue) {
  static constexpr std::pair<int32_t, const char*> kDigits[] = {
      {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"},
      {50, "l"},   {40, "xl"},  {10, "x"},  {9, "ix"},   {5, "v"},   {4, "iv"}, {1, "i"}};
  std::string out;
  for (const auto& [value, digits] : kDigits)
    for (; aValue >= value && out.size() < 32; aValue -= value) out += digits;
  return out;
}

// Counts with no zero digit, hence the minus one: 26 is "z", and 28 gives "b" from 27 % 26 and
// then "a" from 27 / 26, so "ab". Zero gives an empty text.
std::string Letters(int32_t aValue) {
  std::string out;
  for (; aValue > 0 && out.size() < 8; aValue = (aValue - 1) / 26) out.insert(out.begin(), static_cast<char>('a' + (aValue - 1) % 26));
  return out;
}

// The number of the paragraph as its list writes it, without the text around it.
std::string NumberText(TNumbering::TStyle aStyle, int32_t aValue) {
  auto upper = [](std::string s) {
    for (char& c : s) c = static_cast<char>(c - 'a' + 'A');
    return s;
  };
  switch (aStyle) {
    case TNumbering::nsUpperLetter: return upper(Letters(aValue));
    case TNumbering::nsLowerLetter: return Letters(aValue);
    case TNumbering::nsUpperRoman: return upper(Roman(aValue));
    case TNumbering::nsLowerRoman: return Roman(aValue);
    default: return IntToStr(aValue);
  }
}

// What a brace saves and restores. A setting put here ends with its group; one that must outlast
// it belongs in TReader.
struct TGroupState {
  TRichCharFormat Char;
  TRichParaFormat Para;
  int CodePage = CP_LATIN1;
  int32_t UnicodeSkip = 1;
  bool DoubleByte = false;  // \dbch: the associated properties (\ab, \ai) are the text's
  TNumbering Numbering;     // \pn of the paragraphs, until \pard
  bool InTable = false;     // \intbl: paragraph ends inside a cell break its lines
};

class TReader {
public:
  TReader(std::string_view aData, TRichDocument& aDocument) : FParser(std::string(aData)), FDoc(aDocument) {}

  void Run() {
    FDoc.Clear();
    FState.CodePage = FDocCodePage;
    FState.Char.SizeHalfPoints = 24;
    for (int kind = FParser.TokenKind(); kind != rtEndOfInput; kind = FParser.NextToken()) {
      if (kind == rtText) {
        Text(FParser.TokenText());
        continue;
      }
      Flush();
      if (kind == rtGroup) Group(FParser.TokenText());
      else ControlWord(FParser.TokenText(), FParser.Parameter(), FParser.HasParameter());
    }
    Flush();
    // The last "}" has already put FState back to what it was before the text, so the format comes
    // from FLastPara.
    FDoc.SetLastParaFormat(FLastPara);
    // The last paragraph mark of an RTF text closes the document, as in a rich-edit control.
    if (!FDoc.Empty() && FDoc.Text().back() == rcParagraph) FDoc.Replace(FDoc.Length() - 1, 1, U"");
  }

private:
  void Group(const std::string& aText) {
    if (aText == "{") {
      FStack.push_back(FState);
      return;
    }
    // "}" or a skipped destination, which closes its group too.
    if (FStack.empty()) return;
    // State is restored before the group's text is looked at, so a \pn group's numbering and a
    // picture's format belong to the surrounding group.
    FState = FStack.back();
    FStack.pop_back();
    // The character after "\*\pn" must not be a letter, or "\*\pntext" and other longer words
    // would be read as numbering.
    if (aText.starts_with("\\*\\pn") && aText.size() > 5 && !std::isalpha(static_cast<unsigned char>(aText[5]))) {
      FState.Numbering = ReadNumbering(aText.substr(2));
      FNumber = FState.Numbering.Start;
      FState.Para.Numbering =
          FState.Numbering.Style == TNumbering::nsBullet ? TRichNumbering::rnBullet : TRichNumbering::rnNone;
    }
    // A picture: skipped by the tokenizer, or inside the starred group that word processors
    // write it in (with a copy for older readers in a \nonshppict group, which is skipped).
    const std::string& skipped = FParser.SkippedDestination();
    if (skipped.starts_with("pict")) {
      Picture(std::string_view(skipped).substr(4));
    } else if (aText.starts_with("\\*\\shppict")) {
      if (const size_t at = aText.find("{\\pict"); at != std::string::npos) Picture(std::string_view(aText).substr(at + 6));
    }
  }

  void Picture(std::string_view aGroup) {
    std::optional<TRichPicture> picture = TRTFPicture::Read(aGroup);
    if (!picture) return;
    // Comes before the append so that a list number stands in front of the picture.
    BeginContent();
    TRichCharFormat format = FState.Char;
    // The document takes over the picture; one rcObject character, whose format refers to it,
    // marks the place.
    format.Picture = FDoc.AddPicture(std::move(*picture));
    FDoc.Append(std::u32string_view(&rcObject, 1), format);
    FLastPara = FState.Para;
  }

  // The \pn group: its level's style, start and the texts before and after the number.
  TNumbering ReadNumbering(const std::string& aGroup) const {
    TNumbering n;
    // The brace put in front matches the closing one at the group's end, so depth stays balanced
    // in this second parser.
    TRTFParser parser("{" + aGroup);
    std::string* into = nullptr;
    for (int kind = parser.TokenKind(); kind != rtEndOfInput; kind = parser.NextToken()) {
      const std::string& w = parser.TokenText();
      if (kind == rtText) {
        // Text is kept only between \pntxtb or \pntxta and the next brace, and no more is added
        // once 32 bytes are there.
        if (into && into->size() < 32) *into += w;
      } else if (kind == rtGroup) {
        into = nullptr;
      } else if (w == "pnlvlblt") {
        n.Style = TNumbering::nsBullet;
      } else if ((w == "pnlvlbody" || w == "pnlvl") && n.Style == TNumbering::nsNone) {
        n.Style = TNumbering::nsDecimal;
      } else if (w == "pnlvlcont") {
        n.Style = TNumbering::nsNone;
      } else if (n.Style != TNumbering::nsBullet && (w == "pndec" || w == "pncard" || w == "pnord")) {
        n.Style = TNumbering::nsDecimal;
      } else if (n.Style != TNumbering::nsBullet && (w == "pnucltr" || w == "pnlcltr" || w == "pnucrm" || w == "pnlcrm")) {
        n.Style = w == "pnucltr" ? TNumbering::nsUpperLetter : w == "pnlcltr" ? TNumbering::nsLowerLetter
                : w == "pnucrm"  ? TNumbering::nsUpperRoman  : TNumbering::nsLowerRoman;
      } else if (w == "pnstart") {
        n.Start = std::clamp(parser.Parameter(), 0, 32767);
      } else if (w == "pnf") {
        n.Font = parser.Parameter();
      } else if (w == "pntxtb" || w == "pntxta") {
        into = w == "pntxtb" ? &n.Before : &n.After;
      }
    }
    return n;
  }

  // Control characters other than tabs are not text, in a run as in a list's number text.
  static void RemoveControls(std::u32string& aText) {
    aText.erase(std::remove_if(aText.begin(), aText.end(), [](char32_t c) { return c < 0x20 && c != rcTab; }),
                aText.end());
  }

  // A paragraph of a \pn list without a \pntext of its own begins with its number and a tab.
  void BeginContent() {
    // The rest runs once per paragraph, at its first text, picture or character. FNumberWritten is
    // already set after \pntext or \listtext, whose own text then stands as the number.
    if (FParagraphHasContent) return;
    FParagraphHasContent = true;
    const TNumbering& n = FState.Numbering;
    if (n.Style == TNumbering::nsNone || FNumberWritten) return;
    FNumberWritten = true;
    std::u32string number;
    const TRTFFont* font = FParser.FontByNumber(n.Font);
    auto decode = [&](const std::string& aBytes) {
      // The text around the number is in bytes of the \pnf font; without that font the document's
      // code page decodes it.
      if (font && font->Charset == kSymbolCharset) {
        for (unsigned char b : aBytes) number.push_back(SymbolChar(b, font->Name));
      } else {
        number += ToUTF32(aBytes, font ? CharsetCodePage(font->Charset, FDocCodePage) : FDocCodePage);
      }
    };
    if (n.Style == TNumbering::nsBullet) {
      decode(n.Before);
      RemoveControls(number);
      if (number.empty()) number = U"\u2022";
    } else {
      // FNumber advances only for numbers made here: a start of 3 with "(" and ")" gives "(3)" and
      // a tab, then "(4)" in the next such paragraph.
      decode(n.Before + NumberText(n.Style, FNumber++) + n.After);
      RemoveControls(number);
    }
    number.push_back(rcTab);
    FDoc.Append(number, FState.Char);
  }

  void Text(const std::string& aBytes) {
    size_t skip = std::min<size_t>(FSkip, aBytes.size());
    FSkip -= static_cast<int32_t>(skip);
    if (skip == aBytes.size()) return;
    if (FPending.empty()) BeginContent();
    if (FPendingCodePage != FState.CodePage || !(FPendingFormat == FState.Char)) Flush();
    FPendingCodePage = FState.CodePage;
    FPendingFormat = FState.Char;
    FPending.append(aBytes, skip);
  }

  void Flush() {
    if (FPending.empty()) return;
    std::u32string text;
    if (FPendingFormat.Charset == kSymbolCharset) {
      for (unsigned char b : FPending) text.push_back(SymbolChar(b, FPendingFormat.FaceName));
    } else {
      text = ToUTF32(FPending, FPendingCodePage);
    }
    FPending.clear();
    RemoveControls(text);
    FDoc.Append(text, FPendingFormat);
    FLastPara = FState.Para;
  }

  void AppendChar(char32_t c) {
    // A high surrogate waits for its low half (\uN of characters beyond U+FFFF).
    if (FHighSurrogate && c >= 0xDC00 && c <= 0xDFFF) c = 0x10000 + ((FHighSurrogate - 0xD800) << 10) + (c - 0xDC00);
    // For example, 0xD83D and then 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600. A high half
    // whose next character is not a low one is dropped here.
    FHighSurrogate = 0;
    if (c >= 0xD800 && c <= 0xDBFF) {
      FHighSurrogate = c;
      return;
    }
    // Symbol bytes may arrive as 0xF000 + byte: 0xF0B7 becomes byte 0xB7, which is the bullet
    // U+2022 outside Wingdings.
    if (c >= 0xF020 && c <= 0xF0FF) c = SymbolChar(static_cast<unsigned char>(c - 0xF000), FState.Char.FaceName);
    // A paragraph mark is no content, so an empty paragraph of a list gets no number and does not
    // use one up.
    if (c != rcParagraph) BeginContent();
    FDoc.Append(std::u32string_view(&c, 1), FState.Char);
    FLastPara = FState.Para;
  }

  void EndParagraph() {
    // The format in force at the mark counts, not the one at the paragraph's start, and it is set
    // before the mark is added.
    FDoc.SetLastParaFormat(FState.Para);
    AppendChar(rcParagraph);
    FParagraphHasContent = FNumberWritten = false;
  }


  void SelectFont(int32_t aNumber) {
    const TRTFFont* font = FParser.FontByNumber(aNumber);
    if (!font) return;
    FState.Char.Charset = font->Charset;
    // The code page comes first because the face name is converted from it.
    FState.CodePage = CharsetCodePage(font->Charset, FDocCodePage);
    FState.Char.FaceName = ConvertCodePage(font->Name, FState.CodePage, ActiveCodePage());
  }

  void PlainCharFormat() {
    FState.Char = TRichCharFormat{};
    FState.Char.SizeHalfPoints = 24;
    FState.CodePage = FDocCodePage;
    // Must follow the reset, which would otherwise wipe the default font's face and charset.
    SelectFont(FDefaultFont);
  }

  void ControlWord(const std::string& w, int32_t p, bool hasP) {
    TRichCharFormat& c = FState.Char;
    TRichParaFormat& para = FState.Para;
    const bool on = !hasP || p != 0;
    // A control word uses up one fallback character but still takes effect.
    if (FSkip > 0) --FSkip;
    if (std::find(std::begin(kNoBody), std::end(kNoBody), w) != std::end(kNoBody)) {
      // ReadGroup eats the closing brace, so no "}" token will come and the state has to be
      // restored here.
      FParser.ReadGroup();
      Group("}");
    } else if (w == "ansicpg") {
      if (IsSupportedCodePage(p)) FDocCodePage = FState.CodePage = p;
    } else if (w == "deff") {
      FDefaultFont = p;
    } else if (w == "fonttbl" || w == "colortbl") {
      // The tokenizer read the table through its closing brace.
      Group("}");
      // \deff stands before the table, so its font can be looked up only now. This also has to
      // follow the restored group state, or the choice would be lost.
      if (w == "fonttbl") SelectFont(FDefaultFont);
    } else if (w == "plain") {
      PlainCharFormat();
    } else if (w == "f") {
      SelectFont(p);
    } else if (w == "fs") {
      if (p > 0) c.SizeHalfPoints = std::min(p, 3276);
    } else if (w == "b") {
      c.Bold = on;
    } else if (w == "i") {
      c.Italic = on;
    } else if (w == "dbch" || w == "loch" || w == "hich") {
      FState.DoubleByte = w == "dbch";
    } else if (w == "ab" || w == "ai") {
      if (FState.DoubleByte) (w == "ab" ? c.Bold : c.Italic) = on;
    } else if (w == "ul" || w == "uld" || w == "uldb" || w == "ulw" || w == "uldash" || w == "ulth") {
      c.Underline = on;
    } else if (w == "ulnone") {
      c.Underline = false;
    } else if (w == "strike" || w == "striked") {
      c.StrikeOut = on;
    } else if (w == "cf") {
      // Entry 0 and numbers beyond the table mean the default; the check also keeps ColorAt from
      // raising.
      c.Color = p > 0 && p < FParser.ColorCount() ? FParser.ColorAt(p) : clBlack;
    } else if (w == "highlight" || w == "cb" || w == "chcbpat") {
      c.BackColor = p > 0 && p < FParser.ColorCount() ? FParser.ColorAt(p) : clNone;
    } else if (w == "super") {
      c.Script = true;
      // Worked out from the size in force now: 24 half-points give 8 up, or 4 down for \sub, and a
      // later \fs does not change it.
      c.Offset = std::max(c.SizeHalfPoints / 3, 1);
    } else if (w == "sub") {
      c.Script = true;
      c.Offset = -std::max(c.SizeHalfPoints / 5, 1);
    } else if (w == "nosupersub") {
      c.Script = false;
      c.Offset = 0;
    } else if (w == "up") {
      c.Offset = std::clamp(hasP ? p : 6, 0, 3276);
    } else if (w == "dn") {
      c.Offset = -std::clamp(hasP ? p : 6, 0, 3276);
    } else if (w == "pard") {
      // Paragraph settings, numbering and table state go back to their defaults; character
      // formatting and FNumber stay.
      para = TRichParaFormat{};
      FState.Numbering = TNumbering{};
      FState.InTable = false;
    } else if (w == "pntext" || w == "listtext") {
      FNumberWritten = true;
    } else if (w == "ql") {
      para.Alignment = TRichAlignment::raLeft;
    } else if (w == "qr") {
      para.Alignment = TRichAlignment::raRight;
    } else if (w == "qc") {
      para.Alignment = TRichAlignment::raCenter;
    } else if (w == "qj" || w == "qd") {
      para.Alignment = TRichAlignment::raJustify;
    } else if (w == "li") {
      para.LeftIndent = Twips(p);
    } else if (w == "ri") {
      para.RightIndent = Twips(p);
    } else if (w == "fi") {
      para.FirstIndent = Twips(p);
    } else if (w == "sb") {
      para.SpaceBefore = std::max(Twips(p), 0);
    } else if (w == "sa") {
      para.SpaceAfter = std::max(Twips(p), 0);
    } else if (w == "sl") {
      para.LineSpacing = Twips(p);
    } else if (w == "slmult") {
      para.LineSpacingMultiple = p != 0;
    } else if (w == "tx" || w == "tb") {
      // Positions stay sorted, up to 64 of them; equal ones are kept twice.
      if (p > 0 && para.Tabs.size() < 64) para.Tabs.insert(std::upper_bound(para.Tabs.begin(), para.Tabs.end(), Twips(p)), Twips(p));
    } else if (w == "par") {
      // A paragraph inside a cell must not end the row's own paragraph, which \row closes.
      if (FState.InTable) AppendChar(rcLineBreak);
      else EndParagraph();
    } else if (w == "trowd") {
      FRowCells.clear();
      FRowGap = 0;
    } else if (w == "cellx") {
      // Edges never run backwards: \cellx3000 and then \cellx2000 give 3000 twice.
      if (FRowCells.size() < 64) FRowCells.push_back(std::clamp(Twips(p), FRowCells.empty() ? -31680 : FRowCells.back(), 31680));
    } else if (w == "trgaph") {
      FRowGap = std::clamp(Twips(p), 0, 1440);
    } else if (w == "intbl") {
      FState.InTable = true;
    } else if (w == "cell") {
      AppendChar(rcCell);
    } else if (w == "row") {
      // The cells are set just for this paragraph and cleared after it; FRowCells stays, so a
      // further \row without \trowd has the same cells.
      para.Cells = FRowCells;
      para.CellGap = FRowGap;
      EndParagraph();
      para.Cells.clear();
    } else if (w == "line") {
      AppendChar(rcLineBreak);
    } else if (w == "tab") {
      AppendChar(rcTab);
    } else if (w == "u") {
      // A signed 16-bit unit; other values are no character.
      const auto c = static_cast<char32_t>(p < 0 ? p + 65536 : p);
      // Values above 32767 may come as negatives: -3913 + 65536 = 61623, which is 0xF0B7.
      if (p >= -32768 && p <= 65535 && c >= 0x20) AppendChar(c);
      // Set also for a refused unit, so its fallback is dropped as well.
      FSkip = FState.UnicodeSkip;
    } else if (w == "uc") {
      FState.UnicodeSkip = std::clamp(p, 0, 8);
    } else if (w == "~") {
      AppendChar(0xA0);
    } else if (w == "_") {
      AppendChar(U'-');
    } else if (w == "emdash") {
      AppendChar(0x2014);
    } else if (w == "endash") {
      AppendChar(0x2013);
    } else if (w == "bullet") {
      AppendChar(0x2022);
    } else if (w == "lquote") {
      AppendChar(0x2018);
    } else if (w == "rquote") {
      AppendChar(0x2019);
    } else if (w == "ldblquote") {
      AppendChar(0x201C);
    } else if (w == "rdblquote") {
      AppendChar(0x201D);
    }
  }

  TRTFParser FParser;
  TRichDocument& FDoc;
  TGroupState FState;
  std::vector<TGroupState> FStack;
  int FDocCodePage = CP_LATIN1;
  int32_t FDefaultFont = 0;
  int32_t FSkip = 0;  // fallback characters still to skip after \uN
  std::string FPending;  // text bytes not yet decoded, so that a double-byte character may span two \'hh
  int FPendingCodePage = CP_LATIN1;
  TRichCharFormat FPendingFormat;
  TRichParaFormat FLastPara;  // the format in force where text was last added
  char32_t FHighSurrogate = 0;
  bool FParagraphHasContent = false;
  bool FNumberWritten = false;  // the paragraph's number came as \pntext or \listtext, or was made
  int32_t FNumber = 1;          // the next number of the \pn list
  std::vector<int32_t> FRowCells;  // the row being defined (\trowd, \cellx)
  int32_t FRowGap = 0;
};

}  // namespace

// The signature must be the first five bytes; shorter data compares unequal.
bool TRTFReader::IsRTF(std::string_view aData) { return aData.substr(0, 5) == "{\\rtf"; }

void TRTFReader::Read(std::string_view aData, TRichDocument& aDocument) {
  // Checked before the document is touched, and for plain text too.
  if (aData.size() > MaxSize)
    throw ERTFError("RTF text of " + IntToStr(static_cast<int64_t>(aData.size())) + " bytes exceeds the limit of " +
                    IntToStr(static_cast<int64_t>(MaxSize)) + " bytes");
  if (!IsRTF(aData)) {
    aDocument.LoadPlainText(aData.substr(0, std::min(aData.size(), aData.find('\0'))));
    return;
  }
  // The document is cleared and filled in place, so an ERTFError from deep nesting leaves in it
  // what was added up to then.
  TReader(aData, aDocument).Run();
}
