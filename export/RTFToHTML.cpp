/*
 * Walks the RTF token by token and appends HTML to one output string. Text collects until another
 * kind of token arrives, then goes out escaped and wrapped in its own style tags, so a control
 * word affects just the text after it. The current character and list state lives in one object
 * that the parser stores at "{" and gives back at "}". Font tags are tracked in that state, while
 * a paragraph reset or alignment word ends the current div and starts the next.
 */
#include "export/RTFToHTML.h"

#include <algorithm>
#include <memory>

#include "export/ExtraUtils.h"
#include "export/HTMLFormat.h"
#include "platform/core/CodePage.h"
#include "platform/core/SysUtils.h"
#include "platform/richedit/RTFParser.h"

namespace {

// Must match the start of FontTag's result: Division cuts these 13 characters off and keeps the
// declarations together with the closing quote and bracket.
constexpr size_t kFontTagHead = 13;  // "<font style=\""

class TConverter {
public:
  TConverter(const std::string& aRTF, bool aXHTML) : FParser(aRTF), FXHTML(aXHTML), FState(Fresh()) {}

  std::string Run() {
    FOut = "<div>";
    for (int kind = FParser.TokenKind(); kind != rtEndOfInput; kind = FParser.NextToken()) {
      if (kind == rtText) {
        // Consecutive pieces (two \'hh of one double-byte character among them) go out as one.
        const std::string& text = FParser.TokenText();
        const size_t skipped = std::min<size_t>(FSkip, text.size());
        FSkip -= static_cast<int32_t>(skipped);
        FText.append(text, skipped);
        continue;
      }
      // Pending text has to go out before the token changes the state, or it would take on the
      // formatting that follows it.
      FlushText();
      // A control word inside the fallback counts as one skipped character, but is still carried
      // out.
      if (kind == rtControlWord && FSkip > 0) --FSkip;
      if (kind == rtControlWord) ControlWord(FParser.TokenText(), FParser.Parameter(), FParser.HasParameter());
      else if (FParser.TokenText() == "{") Open();
      else if (FParser.TokenText() == "}") Close();
    }
    FlushText();
    CloseFont();
    return FOut + "</div>";
  }

private:
  static std::unique_ptr<TRTFState> Fresh() { return std::make_unique<TRTFState>(); }

  void CloseFont() {
    if (!FState->FontTagOpen) return;
    FOut += "</font>";
    FState->FontTagOpen = false;
  }
  void OpenFont() {
    FOut += FontTag(FState->FontName, FState->Color, FState->FontSize);
    FState->FontTagOpen = true;
  }
  void CloseList() {
    if (!FState->ListOpen) return;
    FOut += "</ul>";
    FState->ListOpen = false;
  }
  // The style repeats the current font because the callers have just closed the font tag; text
  // that follows without a new \f, \cf or \fs still gets its face, colour and size.
  void Division(const char* aAlign) {
    FOut += "</div>";
    FOut += "<div align=\"";
    FOut += aAlign;
    FOut += "\" style=\"position:relative;";
    FOut += FontTag(FState->FontName, FState->Color, FState->FontSize).substr(kFontTagHead);
  }
  void Open() {
    FState = FParser.PushState(std::move(FState));
    // A tag opened outside the group belongs to the saved state; with the flag left set, the
    // group's "}" would close it too early.
    FState->FontTagOpen = false;
  }
  void Close() {
    // Has to come before the pop, since afterwards the flag tells about the outer group's tag.
    CloseFont();
    FState = FParser.PopState();
    // More closing braces than opening ones: go on with the plain state.
    if (!FState) FState = Fresh();
  }

  void ControlWord(const std::string& w, int32_t p, bool hasP) {
    // A switch is on without a parameter or with a nonzero one: \b and \b1 start bold, \b0 ends
    // it.
    const bool on = !(hasP && p == 0);
    if (w == "deff") {
      FDefaultFont = p;
    } else if (w == "fonttbl") {
      // Relies on \deff having come earlier; otherwise font number 0 is looked up.
      FState->FontName = FParser.FontNameAt(FDefaultFont);
    } else if (w == "tab" || w == "cell") {
      for (int i = 0; i < 8; ++i) FOut += FXHTML ? "&#160;" : "&nbsp;";  // XML knows no &nbsp;
    } else if (w == "par" || w == "row") {
      if (FState->ListItemOpen) {
        FOut += "</li>\r\n";
        FState->ListItemOpen = false;
      }
      FOut += FXHTML ? "<br />\r\n" : "<br>\r\n";
    } else if (w == "pard") {
      CloseFont();
      CloseList();
      Division("left");
    } else if (w == "ql" || w == "qr" || w == "qc") {
      CloseFont();
      Division(w == "ql" ? "left" : w == "qr" ? "right" : "center");
    } else if (w == "f" || w == "cf" || w == "fs") {
      // One tag carries face, colour and size together, so a change of one closes the tag and
      // opens another with all three. \fs counts half points: \fs24 becomes 12pt.
      CloseFont();
      if (w == "f") FState->FontName = FParser.FontNameAt(p);
      if (w == "cf") FState->Color = FParser.ColorAt(p);
      if (w == "fs") FState->FontSize = p / 2;
      OpenFont();
    } else if (w == "pntext") {
      // This group's "}" is skipped with it: the state its "{" saved comes back now.
      FState = FParser.PopState();
      if (!FState) FState = Fresh();
      if (!FState->ListOpen) {
        FOut += "<ul>";
        FState->ListOpen = true;
      }
      // The next text then starts a new list item in Emit; ReadGroup passes over the bullet's own
      // text, as the HTML list draws its marker itself.
      FState->ListItemOpen = false;
      FParser.ReadGroup();
    } else if (w == "li") {
      // The first 720 twips count as the list's normal indent, so \li720 gives a margin of 0 and
      // \li1440 the pixels of 720 twips.
      if (FState->ListOpen) FState->ListIndent = TwipsToPixels(p - 720);
    } else if (w == "b") {
      FState->Bold = on;
    } else if (w == "ul") {
      FState->Underline = on;
    } else if (w == "i") {
      FState->Italic = on;
    } else if (w == "ulnone") {
      FState->Underline = false;
    } else if (w == "uc") {
      FUnicodeSkip = std::clamp(p, 0, 8);
    } else if (w == "u") {
      Unicode(p);
    } else if (w == "plain") {
      // \plain resets the colour too: a run after a coloured one is written without \cf.
      FState->Bold = FState->Underline = FState->Italic = false;
      FState->Color = clBlack;
      CloseFont();
      CloseList();
    }
  }

  // \uN is the character; the fallback after it is in its font's code page, which need not be
  // the page's: a character the page's code page lacks goes out as a character reference.
  void Unicode(int32_t aUnit) {
    FSkip = FUnicodeSkip;
    // The parameter is a signed 16-bit number, so units above 32767 come in negative: -3913 stands
    // for 61623.
    char32_t c = static_cast<char32_t>(aUnit < 0 ? aUnit + 65536 : aUnit);
    if (c >= 0xD800 && c <= 0xDBFF) {
      FHighSurrogate = c;
      return;
    }
    // For example 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
    if (c >= 0xDC00 && c <= 0xDFFF && FHighSurrogate) c = 0x10000 + ((FHighSurrogate - 0xD800) << 10) + (c - 0xDC00);
    FHighSurrogate = 0;
    // Control characters and surrogates without their partner produce no output.
    if (c < 0x20 || (c >= 0xD800 && c <= 0xDFFF)) return;
    const std::string bytes = FromUTF32(std::u32string(1, c), ActiveCodePage());
    // A "?" from the conversion means the character is lacking in the code page, unless the
    // character itself is a question mark.
    if (bytes != "?" || c == U'?') {
      FText += bytes;
      return;
    }
    // Earlier text goes first to keep the order. The reference bypasses FText because EscapeHTML
    // would escape its ampersand.
    FlushText();
    Emit("&#" + IntToStr(static_cast<int64_t>(c)) + ";");
  }

  void FlushText() {
    if (FText.empty()) return;
    Emit(EscapeHTML(FText, FXHTML));
    FText.clear();
  }

  // Expects finished markup. The list item opens here, at the first output after the bullet, so
  // that a bullet without text leaves no empty item. Style tags open and close around this one
  // piece, in mirrored order, so they stay nested whatever the state does next.
  void Emit(const std::string& aMarkup) {
    if (FState->ListOpen && !FState->ListItemOpen) {
      FOut += "<li style=\"margin-left: " + IntToStr(FState->ListIndent) + "px; list-style-type: disc\">";
      FState->ListItemOpen = true;
    }
    if (FState->Bold) FOut += "<b>";
    if (FState->Underline) FOut += "<u>";
    if (FState->Italic) FOut += "<i>";
    FOut += aMarkup;
    if (FState->Italic) FOut += "</i>";
    if (FState->Underline) FOut += "</u>";
    if (FState->Bold) FOut += "</b>";
  }

  TRTFParser FParser;
  bool FXHTML;
  // The state of the innermost open group; the outer ones are held by the parser. Open and Close
  // replace it as a whole.
  std::unique_ptr<TRTFState> FState;
  int32_t FDefaultFont = 0;
  std::string FOut;
  // Unescaped bytes in the page's code page, waiting for FlushText.
  std::string FText;
  int32_t FUnicodeSkip = 1, FSkip = 0;  // fallback characters after \uN, and those still to skip
  char32_t FHighSurrogate = 0;
};

}  // namespace

std::string FontTag(const std::string& aFontName, TColor aColor, int32_t aSize) {
  return std::string("<font") + " style=" + "\"" + " font-family: " + CSSFontName(aFontName) + ";" + " color: " +
         ColorToHTML(aColor) + ";" + " font-size: " + IntToStr(aSize) + "pt;" + "\"" + ">";
}

std::string RTFToHTML(const std::string& aRTF, bool aXHTML) { return TConverter(aRTF, aXHTML).Run(); }

// An item without RichEdit is converted as empty RTF.
std::string RTFToHTML(TReportRichTextItem& aItem, bool aXHTML) {
  std::string rtf;
  if (aItem.RichEdit) aItem.RichEdit->RTFText(rtf);
  return RTFToHTML(rtf, aXHTML);
}
