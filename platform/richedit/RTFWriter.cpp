/*
 * Turns a range of a rich document into one RTF string. Write clamps the range and hands it to a
 * TWriter, whose Run gathers the fonts and colours in use, builds the body character by character,
 * and finally puts the header and tables in front of it. The tables must be complete before the
 * body starts, since character formats refer to their entries by position. FSkip remembers the
 * fallback length last announced to the reader, so characters have to be produced in output order.
 */
#include "platform/richedit/RTFWriter.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/core/CodePage.h"
#include "platform/core/SysUtils.h"
#include "platform/richedit/RTFPicture.h"

namespace {

// Counted in characters before the tab: a tab at aPos + 8 still passes, one at aPos + 9 makes the
// paragraph a plain one.
constexpr size_t kMaxBulletLength = 8;

// Good for one Run: the tables and FSkip build up and are not reset. It keeps a reference to the
// document, which must outlive it unchanged.
class TWriter {
public:
  TWriter(const TRichDocument& aDoc, int32_t aStart, int32_t aEnd) : FDoc(aDoc), FStart(aStart), FEnd(aEnd) {}

  std::string Run() {
    CollectTables();
    std::string body;
    int32_t paraStart = FStart;
    for (int32_t i = FStart; i < FEnd; ++i) {
      bool newFormat = i == paraStart;
      if (i == paraStart) {
        body += ParagraphFormat(FDoc.ParaFormatAt(i));
        // The bullet and its tab may use up the whole range. If text follows, newFormat is still
        // set, because the format written inside the bullet's group ended with that group.
        i = Bullet(body, i);
        if (i == FEnd) break;
      }
      const uint32_t format = FDoc.CharFormatIndexAt(i);
      // Equal formats share one index in the document, so comparing indices is enough to find
      // where a run changes.
      if (newFormat || i == FStart || format != FDoc.CharFormatIndexAt(i - 1)) body += CharFormat(format);
      const char32_t c = FDoc.Text()[i];
      if (c == rcParagraph) {
        // A paragraph with cells is a table row, so its mark closes the row instead of a
        // paragraph.
        body += FDoc.ParaFormatAt(i).Cells.empty() ? "\\par\r\n" : "\\row\r\n";
        paraStart = i + 1;
      } else {
        Char(body, c, FDoc.CharFormat(format));
      }
    }
    // A reader takes the last paragraph mark for the end of the document: a text that ends with
    // a paragraph end gets one more.
    if (FEnd > FStart && FDoc.Text()[FEnd - 1] == rcParagraph) body += "\\par\r\n";
    std::string out = "{\\rtf1\\ansi\\ansicpg" + IntToStr(ActiveCodePage()) + "\\deff0\\uc1{\\fonttbl";
    for (size_t i = 0; i < FFonts.size(); ++i)
      out += "{\\f" + IntToStr(static_cast<int64_t>(i)) + "\\fnil\\fcharset" + IntToStr(FFonts[i].Charset) + " " +
             Escape(FromActive(FFonts[i])) + ";}";
    // The lone semicolon is the empty entry 0, the automatic colour, so FColors[0] becomes colour
    // number 1.
    out += "}\r\n{\\colortbl ;";
    for (TColor color : FColors) {
      // Red sits in the lowest byte: 0x0000FF gives \red255\green0\blue0.
      out += "\\red" + IntToStr(color & 0xFF) + "\\green" + IntToStr(color >> 8 & 0xFF) + "\\blue" +
             IntToStr(color >> 16 & 0xFF) + ";";
    }
    out += "}\r\n" + body + "}\r\n";
    return out;
  }

private:
  struct TFontEntry {
    std::string Name;
    int32_t Charset;
  };

  // The default font goes in first, so that \deff0 refers to it. Black text and a clNone
  // background are not collected because CharFormat writes no colour word for them; the conditions
  // in both places must stay the same.
  void CollectTables() {
    auto addFont = [this](const TRichCharFormat& f) {
      for (const TFontEntry& e : FFonts)
        if (e.Name == f.FaceName && e.Charset == f.Charset) return;
      FFonts.push_back({f.FaceName, f.Charset});
    };
    addFont(FDoc.DefaultCharFormat());
    for (int32_t i = FStart; i < FEnd; ++i) {
      const TRichCharFormat& f = FDoc.CharFormatAt(i);
      addFont(f);
      if (f.Color != clBlack) AddColor(f.Color);
      if (f.BackColor != clNone) AddColor(f.BackColor);
    }
  }

  void AddColor(TColor aColor) {
    if (std::find(FColors.begin(), FColors.end(), aColor) == FColors.end()) FColors.push_back(aColor);
  }

  std::string ColorNumber(TColor aColor) const {
    return IntToStr(static_cast<int64_t>(std::find(FColors.begin(), FColors.end(), aColor) - FColors.begin() + 1));
  }

  // A reader decodes a font's name through that font's character set, so the name leaves the
  // active code page before it is escaped.
  static std::string FromActive(const TFontEntry& aFont) {
    return ConvertCodePage(aFont.Name, ActiveCodePage(), CharsetCodePage(aFont.Charset, ActiveCodePage()));
  }

  // Works on bytes already in their target code page: 0xE9 becomes \'e9, and a brace gets a
  // backslash. Double-byte characters come out as two separate units.
  static std::string Escape(const std::string& aBytes) {
    std::string out;
    for (char ch : aBytes) {
      const auto b = static_cast<unsigned char>(ch);
      if (b == '\\' || b == '{' || b == '}') {
        out += '\\';
        out += ch;
      } else if (b < 0x20 || b >= 0x80) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\'%02x", b);
        out += hex;
      } else {
        out += ch;
      }
    }
    return out;
  }

  // \pard resets the paragraph properties, so values of zero can be left out. For a table row the
  // row definition with its right cell edges comes first, and \intbl then puts the paragraph into
  // it.
  std::string ParagraphFormat(const TRichParaFormat& p) const {
    static constexpr const char* kAlign[] = {"\\ql", "\\qr", "\\qc", "\\qj"};
    std::string s;
    if (!p.Cells.empty()) {
      s = "\\trowd\\trgaph" + IntToStr(p.CellGap);
      for (int32_t right : p.Cells) s += "\\cellx" + IntToStr(right);
    }
    s += p.Cells.empty() ? "\\pard" : "\\pard\\intbl";
    // Indexed by the numeric value of Alignment, so the array has to follow the order of that
    // enumeration.
    s += kAlign[static_cast<int>(p.Alignment)];
    if (p.LeftIndent) s += "\\li" + IntToStr(p.LeftIndent);
    if (p.RightIndent) s += "\\ri" + IntToStr(p.RightIndent);
    if (p.FirstIndent) s += "\\fi" + IntToStr(p.FirstIndent);
    if (p.SpaceBefore) s += "\\sb" + IntToStr(p.SpaceBefore);
    if (p.SpaceAfter) s += "\\sa" + IntToStr(p.SpaceAfter);
    if (p.LineSpacing) s += "\\sl" + IntToStr(p.LineSpacing) + "\\slmult" + (p.LineSpacingMultiple ? "1" : "0");
    for (int32_t tab : p.Tabs) s += "\\tx" + IntToStr(tab);
    return s;
  }

  // A bulleted paragraph that begins at aPos with its bullet and a tab is written as a list
  // paragraph with that number text, so that a reader neither makes a second bullet nor loses
  // this one; other paragraphs are plain ones. The position after the bullet.
  int32_t Bullet(std::string& aOut, int32_t aPos) {
    // A range that starts in the middle of a paragraph has no bullet to write, even if the
    // paragraph is a bulleted one.
    if (FDoc.ParaFormatAt(aPos).Numbering != TRichNumbering::rnBullet || FDoc.ParagraphStart(aPos) != aPos) return aPos;
    const std::u32string& text = FDoc.Text();
    const size_t tab = text.find(rcTab, static_cast<size_t>(aPos));
    const size_t end = text.find(rcParagraph, static_cast<size_t>(aPos));
    // When no paragraph mark follows, end is npos, the largest value, and the tab > end test
    // passes as it should for the last paragraph.
    if (tab == std::u32string::npos || tab > end || tab - aPos > kMaxBulletLength || tab >= static_cast<size_t>(FEnd))
      return aPos;
    aOut += "{\\*\\pn\\pnlvlblt}{\\pntext" + CharFormat(FDoc.CharFormatIndexAt(aPos));
    // The fallback count a \\uc sets in the group ends with it.
    const int32_t skip = FSkip;
    for (auto i = static_cast<size_t>(aPos); i <= tab; ++i) Char(aOut, text[i], FDoc.CharFormatAt(static_cast<int32_t>(i)));
    FSkip = skip;
    aOut += "}";
    return static_cast<int32_t>(tab) + 1;
  }

  // \plain resets the character properties, so only what differs from plain text follows. The
  // closing space ends the last control word and is not text; without it, a following letter or
  // digit would be read as part of that word.
  std::string CharFormat(uint32_t aIndex) const {
    const TRichCharFormat& f = FDoc.CharFormat(aIndex);
    std::string s = "\\plain";
    for (size_t i = 0; i < FFonts.size(); ++i)
      if (FFonts[i].Name == f.FaceName && FFonts[i].Charset == f.Charset) s += "\\f" + IntToStr(static_cast<int64_t>(i));
    s += "\\fs" + IntToStr(f.SizeHalfPoints);
    if (f.Bold) s += "\\b";
    if (f.Italic) s += "\\i";
    if (f.Underline) s += "\\ul";
    if (f.StrikeOut) s += "\\strike";
    if (f.Color != clBlack) s += "\\cf" + ColorNumber(f.Color);
    if (f.BackColor != clNone) s += "\\highlight" + ColorNumber(f.BackColor);
    if (f.Offset > 0) s += f.Script ? "\\super" : "\\up" + IntToStr(f.Offset);
    if (f.Offset < 0) s += f.Script ? "\\sub" : "\\dn" + IntToStr(-f.Offset);
    return s + " ";
  }

  void Char(std::string& aOut, char32_t c, const TRichCharFormat& aFormat) {
    if (c == rcTab) {
      aOut += "\\tab ";
    } else if (c == rcLineBreak) {
      aOut += "\\line ";
    } else if (c == rcCell) {
      aOut += "\\cell ";
    } else if (const TRichPicture* picture = FDoc.PictureOf(aFormat); picture && c == rcObject) {
      aOut += TRTFPicture::Write(*picture);
    } else if (c < 0x80) {
      if (c == U'\\' || c == U'{' || c == U'}') aOut += '\\';
      // Control characters without a branch above are dropped.
      if (c >= 0x20) aOut += static_cast<char>(c);
    } else {
      // Unicode first, the bytes of the run's code page (else of the active one, as a font
      // binding would pick a face that has the character) for readers that skip \u.
      std::string bytes = FromUTF32(std::u32string(1, c), aFormat.CodePage(ActiveCodePage()));
      // The character is at least 0x80 here, so a lone question mark can only stand for a failed
      // conversion.
      if (bytes == "?") bytes = FromUTF32(std::u32string(1, c), ActiveCodePage());
      if (bytes.empty()) bytes = "?";
      if (static_cast<int32_t>(bytes.size()) != FSkip) {
        FSkip = static_cast<int32_t>(bytes.size());
        aOut += "\\uc" + IntToStr(FSkip);
      }
      auto unicode = [&aOut](int32_t unit) { aOut += "\\u" + IntToStr(unit > 0x7FFF ? unit - 65536 : unit); };
      if (c > 0xFFFF) {
        // A surrogate pair, the fallback after its second half.
        if (FSkip != 0) aOut += "\\uc0";
        FSkip = 0;
        unicode(static_cast<int32_t>(0xD800 + ((c - 0x10000) >> 10)));
        aOut += "\\uc" + IntToStr(FSkip = static_cast<int32_t>(bytes.size()));
        unicode(static_cast<int32_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        aOut += Escape(bytes);
        return;
      }
      unicode(static_cast<int32_t>(c));
      aOut += Escape(bytes);
    }
  }

  const TRichDocument& FDoc;
  int32_t FStart, FEnd;
  std::vector<TFontEntry> FFonts;
  std::vector<TColor> FColors;
  int32_t FSkip = 1;
};

}  // namespace

// A negative count means up to the end of the document. An empty range still gives a complete RTF
// document, with the default font in its table.
std::string TRTFWriter::Write(const TRichDocument& aDocument, int32_t aStart, int32_t aCount) {
  aStart = std::clamp<int32_t>(aStart, 0, aDocument.Length());
  const int32_t end = aCount < 0 ? aDocument.Length() : std::clamp<int32_t>(aStart + aCount, aStart, aDocument.Length());
  return TWriter(aDocument, aStart, end).Run();
}
