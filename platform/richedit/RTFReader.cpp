#include "platform/richedit/RTFReader.h"

#include <algorithm>
#include <vector>

#include "platform/core/CodePage.h"
#include "platform/core/SysUtils.h"
#include "platform/richedit/RTFParser.h"

namespace {

// Destinations of the reader's own that carry no body text (besides the tokenizer's).
constexpr std::string_view kNoBody[] = {"themedata", "colorschememapping", "latentstyles", "datastore",
                                        "xmlnstbl",  "listtable",          "listoverridetable", "revtbl",
                                        "object",    "objdata",            "fldinst",   "pgdsctbl",
                                        "rsidtbl",   "generator",          "userprops", "nonshppict"};

// Lengths beyond 22 inches either way are taken as that much, as word processors do.
int32_t Twips(int32_t aValue) { return std::clamp(aValue, -31680, 31680); }

struct TGroupState {
  TRichCharFormat Char;
  TRichParaFormat Para;
  int CodePage = CP_LATIN1;
  int32_t UnicodeSkip = 1;
  bool DoubleByte = false;  // \dbch: the associated properties (\ab, \ai) are the text's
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
    FState = FStack.back();
    FStack.pop_back();
  }

  void Text(const std::string& aBytes) {
    size_t skip = std::min<size_t>(FSkip, aBytes.size());
    FSkip -= static_cast<int32_t>(skip);
    if (FPendingCodePage != FState.CodePage || !(FPendingFormat == FState.Char)) Flush();
    FPendingCodePage = FState.CodePage;
    FPendingFormat = FState.Char;
    FPending.append(aBytes, skip);
  }

  void Flush() {
    if (FPending.empty()) return;
    std::u32string text = ToUTF32(FPending, FPendingCodePage);
    FPending.clear();
    // Control characters other than tabs are not text.
    text.erase(std::remove_if(text.begin(), text.end(), [](char32_t c) { return c < 0x20 && c != rcTab; }), text.end());
    FDoc.Append(text, FPendingFormat);
    FLastPara = FState.Para;
  }

  void AppendChar(char32_t c) {
    // A high surrogate waits for its low half (\uN of characters beyond U+FFFF).
    if (FHighSurrogate && c >= 0xDC00 && c <= 0xDFFF) c = 0x10000 + ((FHighSurrogate - 0xD800) << 10) + (c - 0xDC00);
    FHighSurrogate = 0;
    if (c >= 0xD800 && c <= 0xDBFF) {
      FHighSurrogate = c;
      return;
    }
    FDoc.Append(std::u32string_view(&c, 1), FState.Char);
    FLastPara = FState.Para;
  }

  void EndParagraph() {
    FDoc.SetLastParaFormat(FState.Para);
    AppendChar(rcParagraph);
  }


  void SelectFont(int32_t aNumber) {
    const TRTFFont* font = FParser.FontByNumber(aNumber);
    if (!font) return;
    FState.Char.Charset = font->Charset;
    FState.CodePage = CharsetCodePage(font->Charset, FDocCodePage);
    FState.Char.FaceName = ConvertCodePage(font->Name, FState.CodePage, ActiveCodePage());
  }

  void PlainCharFormat() {
    FState.Char = TRichCharFormat{};
    FState.Char.SizeHalfPoints = 24;
    FState.CodePage = FDocCodePage;
    SelectFont(FDefaultFont);
  }

  void ControlWord(const std::string& w, int32_t p, bool hasP) {
    TRichCharFormat& c = FState.Char;
    TRichParaFormat& para = FState.Para;
    const bool on = !hasP || p != 0;
    if (FSkip > 0) --FSkip;
    if (std::find(std::begin(kNoBody), std::end(kNoBody), w) != std::end(kNoBody)) {
      FParser.ReadGroup();
      Group("}");
    } else if (w == "ansicpg") {
      if (IsSupportedCodePage(p)) FDocCodePage = FState.CodePage = p;
    } else if (w == "deff") {
      FDefaultFont = p;
    } else if (w == "fonttbl" || w == "colortbl") {
      // The tokenizer read the table through its closing brace.
      Group("}");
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
      c.Color = p > 0 && p < FParser.ColorCount() ? FParser.ColorAt(p) : clBlack;
    } else if (w == "highlight" || w == "cb" || w == "chcbpat") {
      c.BackColor = p > 0 && p < FParser.ColorCount() ? FParser.ColorAt(p) : clNone;
    } else if (w == "super") {
      c.Script = true;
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
      para = TRichParaFormat{};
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
      if (p > 0 && para.Tabs.size() < 64) para.Tabs.insert(std::upper_bound(para.Tabs.begin(), para.Tabs.end(), Twips(p)), Twips(p));
    } else if (w == "par" || w == "row") {
      EndParagraph();
    } else if (w == "line") {
      AppendChar(rcLineBreak);
    } else if (w == "tab" || w == "cell") {
      AppendChar(rcTab);
    } else if (w == "u") {
      // A signed 16-bit unit; other values are no character.
      const auto c = static_cast<char32_t>(p < 0 ? p + 65536 : p);
      if (p >= -32768 && p <= 65535 && c >= 0x20) AppendChar(c);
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
};

}  // namespace

bool TRTFReader::IsRTF(std::string_view aData) { return aData.substr(0, 5) == "{\\rtf"; }

void TRTFReader::Read(std::string_view aData, TRichDocument& aDocument) {
  if (aData.size() > MaxSize)
    throw ERTFError("RTF text of " + IntToStr(static_cast<int64_t>(aData.size())) + " bytes exceeds the limit of " +
                    IntToStr(static_cast<int64_t>(MaxSize)) + " bytes");
  if (!IsRTF(aData)) {
    aDocument.LoadPlainText(aData.substr(0, std::min(aData.size(), aData.find('\0'))));
    return;
  }
  TReader(aData, aDocument).Run();
}
