/*
 * Collects the fonts a PDF document uses and writes them as font objects. Register gives a font
 * its position and object number; Runs turns text into strings to show and, for composite fonts,
 * notes each glyph drawn along with its text and width. WriteFontObjects comes last, since
 * subsets, width lists and Unicode maps are built from the glyphs noted until then. Simple fonts
 * show single bytes through an encoding, composite ones show glyph numbers of two bytes. Objects
 * refer to each other by numbers reserved from the writer before the objects themselves are
 * written.
 */
#include "export/PDFFonts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "export/PDFFormat.h"
#include "platform/core/CodePage.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/FontFile.h"

namespace {


// The mask keeps the result at exactly four digits, the width of one code in a composite font's
// strings: 36 becomes "0024".
std::string Hex4(uint32_t aValue) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", aValue & 0xFFFF);
  return text;
}

bool IsBold(TFontStyles aStyle) { return aStyle.Contains(TFontStyle::fsBold); }
bool IsItalic(TFontStyles aStyle) { return aStyle.Contains(TFontStyle::fsItalic); }

// Character sets and code pages whose text a simple font's 256 codes cannot hold.
bool IsDoubleByteCharSet(uint8_t aCharSet) {
  return aCharSet == 128 || aCharSet == 129 || aCharSet == 134 || aCharSet == 136;
}
// With UTF-8 as the active code page, Register makes every embeddable TrueType font that has a
// file composite, whatever its character set.
bool IsMultiByteCodePage(int aCodePage) {
  return aCodePage == 932 || aCodePage == 936 || aCodePage == 949 || aCodePage == 950 || aCodePage == CP_UTF8;
}

std::string StyleSuffix(TFontStyles aStyle) {
  // The combined case has to be tested first; otherwise a bold italic font would end up as
  // ",Bold".
  if (IsBold(aStyle) && IsItalic(aStyle)) return ",BoldItalic";
  if (IsBold(aStyle)) return ",Bold";
  if (IsItalic(aStyle)) return ",Italic";
  return "";
}

std::string NoBlanks(const std::string& aText) {
  std::string out;
  for (char c : aText)
    if (c != ' ') out += c;
  return out;
}

// A standard font's four variants: plain, bold, italic, bold italic.
std::string StyleVariant(TFontStyles aStyle, const char* aPlain, const char* aBold, const char* aItalic,
                    const char* aBoldItalic) {
  if (IsBold(aStyle) && IsItalic(aStyle)) return aBoldItalic;
  if (IsBold(aStyle)) return aBold;
  if (IsItalic(aStyle)) return aItalic;
  return aPlain;
}

// Lines of numbers of at most about 80 characters: a line is written once it is longer.
class TNumberLines {
public:
  explicit TNumberLines(TPDFFormat& aWriter) : FWriter(aWriter) {}
  // A piece is never split, so a line can pass 80 by part of its last piece: 78 characters plus
  // "500 " are written as one line of 82. Pieces bring their own trailing blank.
  void Add(const std::string& aPiece) {
    FLine += aPiece;
    if (FLine.size() > 80) Flush();
  }
  // Needed once more after the last Add, as nothing else writes a remainder of 80 characters or
  // less. With nothing collected it writes no line.
  void Flush() {
    if (!FLine.empty()) FWriter.WriteText(FLine);
    FLine.clear();
  }

private:
  TPDFFormat& FWriter;
  std::string FLine;
};

// Exactly one blank may stand between words: PDFDifferences splits at every blank, so a double one
// would add an empty word and shift all later pairs.
struct TDifferences {
  uint8_t CharSet;
  const char* Entries;  // code and glyph name pairs, separated by blanks
};

// Only codes whose glyph departs from the base encoding need an entry. A character set without a
// table here simply gets no /Differences array.
const TDifferences kDifferences[] = {
    {161, "161 dieresistonos 162 Alphatonos 175 afii00208 180 tonos 184 Epsilontonos 185 Etatonos 186 Iotatonos 188 Omicrontonos 190 Upsilontonos 191 Omegatonos 192 iotadieresistonos 193 Alpha 194 Beta 195 Gamma 196 Delta 197 Epsilon 198 Zeta 199 Eta 200 Theta 201 Iota 202 Kappa 203 Lambda 204 Mu 205 Nu 206 Xi 207 Omicron 208 Pi 209 Rho 211 Sigma 212 Tau 213 Upsilon 214 Phi 215 Chi 216 Psi 217 Omega 218 Iotadieresis 219 Upsilondieresis 220 alphatonos 221 epsilontonos 222 etatonos 223 iotatonos 224 upsilondieresistonos 225 alpha 226 beta 227 gamma 228 delta 229 epsilon 230 zeta 231 eta 232 theta 233 iota 234 kappa 235 lambda 236 mu 237 nu 238 xi 239 omicron 240 pi 241 rho 242 sigma1 243 sigma 244 tau 245 upsilon 246 phi 247 chi 248 psi 249 omega 250 iotadieresis 251 upsilondieresis 252 omicrontonos 253 upsilontonos 254 omegatonos"},
    {238, "140 Sacute 141 Tcaron 143 Zacute 156 sacute 157 tcaron 159 zacute 161 caron 162 breve 163 Lslash 165 Aogonek 170 Scedilla 175 Zdotaccent 178 ogonek 179 lslash 185 aogonek 186 scedilla 188 Lcaron 189 hungarumlaut 190 lcaron 191 zdotaccent 192 Racute 195 Abreve 197 Lacute 198 Cacute 200 Ccaron 202 Eogonek 204 Ecaron 207 Dcaron 208 Dcroat 209 Nacute 210 Ncaron 213 Ohungarumlaut 216 Rcaron 217 Uring 219 Uhungarumlaut 222 Tcedilla 224 racute 227 abreve 229 lacute 230 cacute 232 ccaron 234 eogonek 236 ecaron 239 dcaron 240 dcroat 241 nacute 242 ncaron 245 ohungarumlaut 248 rcaron 249 uring 251 uhungarumlaut 254 tcedilla 255 dotaccent"},
    {204, "128 afii10051 129 afii10052 131 afii10100 136 Euro 138 afii10058 140 afii10059 141 afii10061 142 afii10060 143 afii10145 144 afii10099 154 afii10106 156 afii10107 157 afii10109 158 afii10108 159 afii10193 161 afii10062 162 afii10110 163 afii10057 165 afii10050 168 afii10023 170 afii10053 175 afii10056 178 afii10055 179 afii10103 180 afii10098 184 afii10071 185 afii61352 186 afii10101 188 afii10105 189 afii10054 190 afii10102 191 afii10104 192 afii10017 193 afii10018 194 afii10019 195 afii10020 196 afii10021 197 afii10022 198 afii10024 199 afii10025 200 afii10026 201 afii10027 202 afii10028 203 afii10029 204 afii10030 205 afii10031 206 afii10032 207 afii10033 208 afii10034 209 afii10035 210 afii10036 211 afii10037 212 afii10038 213 afii10039 214 afii10040 215 afii10041 216 afii10042 217 afii10043 218 afii10044 219 afii10045 220 afii10046 221 afii10047 222 afii10048 223 afii10049 224 afii10065 225 afii10066 226 afii10067 227 afii10068 228 afii10069 229 afii10070 230 afii10072 231 afii10073 232 afii10074 233 afii10075 234 afii10076 235 afii10077 236 afii10078 237 afii10079 238 afii10080 239 afii10081 240 afii10082 241 afii10083 242 afii10084 243 afii10085 244 afii10086 245 afii10087 246 afii10088 247 afii10089 248 afii10090 249 afii10091 250 afii10092 251 afii10093 252 afii10094 253 afii10095 254 afii10096 255 afii10097"},
    {177, "164 afii57636 170 multiply 186 divide 192 afii57799 193 afii57801 194 afii57800 195 afii57802 196 afii57793 197 afii57794 198 afii57795 199 afii57798 200 afii57797 201 afii57806 203 afii57796 204 afii57807 205 afii57839 206 afii57645 207 afii57841 208 afii57842 209 afii57804 210 afii57803 211 afii57658 212 afii57716 213 afii57717 214 afii57718 224 afii57664 225 afii57665 226 afii57666 227 afii57667 228 afii57668 229 afii57669 230 afii57670 231 afii57671 232 afii57672 233 afii57673 234 afii57674 235 afii57675 236 afii57676 237 afii57677 238 afii57678 239 afii57679 240 afii57680 241 afii57681 242 afii57682 243 afii57683 244 afii57684 245 afii57685 246 afii57686 247 afii57687 248 afii57688 249 afii57689 250 afii57690 253 afii299 254 afii300"},
    {186, "141 dieresis 142 caron 143 cedilla 157 macron 158 ogonek 168 Oslash 170 Rcommaaccent 175 AE 184 oslash 186 rcommaaccent 191 ae 192 Aogonek 193 Iogonek 194 Amacron 195 Cacute 198 Eogonek 199 Emacron 200 Ccaron 202 Zacute 203 Edotaccent 204 Gcommaaccent 205 Kcommaaccent 206 Imacron 207 Lcommaaccent 208 Scaron 209 Nacute 210 Ncommaaccent 212 Omacron 216 Uogonek 217 Lslash 218 Sacute 219 Umacron 221 Zdotaccent 222 Zcaron 224 aogonek 225 iogonek 226 amacron 227 cacute 230 eogonek 231 emacron 232 ccaron 234 zacute 235 edotaccent 236 gcommaaccent 237 kcommaaccent 238 imacron 239 lcommaaccent 240 scaron 241 nacute 242 ncommaaccent 244 omacron 248 uogonek 249 lslash 250 sacute 251 umacron 253 zdotaccent 254 zcaron 255 dotaccent"},
    {162, "208 Gbreve 221 Idotaccent 222 Scedilla 240 gbreve 253 dotlessi 254 scedilla"},
    {178, "129 afii57506 138 afii57511 141 afii57507 142 afii57508 143 afii57512 144 afii57509 154 afii57513 157 afii61664 158 afii301 159 afii57514 161 afii57388 186 afii57403 191 afii57407 193 afii57409 194 afii57410 195 afii57411 196 afii57412 197 afii57413 198 afii57414 199 afii57415 200 afii57416 201 afii57417 202 afii57418 203 afii57419 204 afii57420 205 afii57421 206 afii57422 207 afii57423 208 afii57424 209 afii57425 210 afii57426 211 afii57427 212 afii57428 213 afii57429 214 afii57430 216 afii57431 217 afii57432 218 afii57433 219 afii57434 220 afii57440 221 afii57441 222 afii57442 223 afii57443 225 afii57444 227 afii57445 228 afii57446 229 afii57470 230 afii57448 236 afii57449 237 afii57450 240 afii57451 241 afii57452 242 afii57453 243 afii57454 245 afii57455 246 afii57456 248 afii57457 250 afii57458 253 afii299 254 afii300 255 afii57519"},
};

}  // namespace

// A font with an explicit character set keeps it; the default one is resolved through the active
// code page, so 1251 gives 204 and with it that set's glyph names. Any code page not listed, UTF-8
// among them, gives 136, which counts as double-byte.
uint8_t PDFCharSet(const TFont& aFont) {
  if (aFont.GetCharset() != DEFAULT_CHARSET) return aFont.GetCharset();
  switch (ActiveCodePage()) {
    case 1250: return 238;
    case 1251: return 204;
    case 1252: return 0;
    case 1253: return 161;
    case 1254: return 162;
    case 1255: return 177;
    case 1256: return 178;
    case 1257: return 186;
    default: return 136;
  }
}

// A TrueType font keeps its own name, "Courier New" in bold becoming "CourierNew,Bold". Any other
// font is mapped to a standard PDF font by a part of its name, regardless of case, and a later
// match overrides an earlier one.
std::string PDFBaseFontName(const std::string& aFaceName, TFontStyles aStyle, bool aTrueType) {
  if (aTrueType) return NoBlanks(ToUTF8(aFaceName)) + StyleSuffix(aStyle);
  const std::string upper = UpperCase(aFaceName);
  std::string name = "Times-Roman";
  if (upper.find("COURIER") != std::string::npos)
    name = StyleVariant(aStyle, "Courier", "Courier-Bold", "Courier-Oblique", "Courier-BoldOblique");
  if (upper.find("ARIAL") != std::string::npos)
    name = StyleVariant(aStyle, "Helvetica", "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique");
  if (upper.find("WINGDINGS") != std::string::npos) name = "ZapfDingbats";
  // The second test catches faces that matched nothing above, so that they get their style too: a
  // bold face of unknown name ends as "Times-Bold", not as the plain default.
  if (upper.find("TIMES") != std::string::npos || name == "Times-Roman")
    name = StyleVariant(aStyle, "Times-Roman", "Times-Bold", "Times-Italic", "Times-BoldItalic");
  return name;
}

// Turns a table's words into lines such as "161 /dieresistonos", ready for the /Differences array.
// The result is empty when the character set has no table.
std::vector<std::string> PDFDifferences(uint8_t aCharSet) {
  std::vector<std::string> lines;
  for (const TDifferences& table : kDifferences) {
    if (table.CharSet != aCharSet) continue;
    const std::vector<std::string> words = [&] {
      std::vector<std::string> out;
      std::string word;
      for (const char* p = table.Entries;; ++p) {
        // The end of the text closes a word just as a blank does, so the last glyph name is stored
        // before the loop ends.
        if (*p == ' ' || *p == '\0') {
          out.push_back(word);
          word.clear();
          if (*p == '\0') break;
        } else {
          word += *p;
        }
      }
      return out;
    }();
    // Steps by pairs of code and name; the bound keeps a code without a name from reading past the
    // end.
    for (size_t i = 0; i + 1 < words.size(); i += 2) lines.push_back(words[i] + " /" + words[i + 1]);
  }
  return lines;
}

// Writes bytes that cannot stand in a PDF name as "#" and two hex digits, so "A(B" becomes
// "A#28B". "#" is itself among them, or a reader would take it for the start of such a code. The
// comma of a style suffix passes unchanged.
std::string PDFName(const std::string& aText) {
  static const std::string delimiters = "()<>[]{}/%#";
  std::string out;
  // Unsigned, so that bytes from 0x80 up print as two digits and fit the buffer of four with "#"
  // and the closing null.
  for (unsigned char c : aText) {
    if (c <= 0x20 || c >= 0x7F || delimiters.find(static_cast<char>(c)) != std::string::npos) {
      char code[4];
      std::snprintf(code, sizeof code, "#%02X", c);
      out += code;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// For text between parentheses. Both parentheses are escaped, so they need not balance, and the
// backslash too, since it would otherwise start an escape.
std::string PDFEscape(const std::string& aText) {
  std::string out;
  out.reserve(aText.size());
  for (char c : aText) {
    switch (c) {
      case '(': out += "\\("; break;
      case ')': out += "\\)"; break;
      case '\\': out += "\\\\"; break;
      // A reader turns a bare line end inside a string into a line feed.
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      default: out += c; break;
    }
  }
  return out;
}

// Adds up the advances, given in thousandths of the font size, and scales them: 2500 at size 12
// gives 30. A character of several bytes is measured as one glyph, and a negative size counts by
// its magnitude.
long double TPDFFontTable::TextWidth(const TFont& aFont, const std::string& aText) {
  TFontFace& face = FontEngine::EmFace(aFont);
  long double advance = 0;
  for (size_t i = 0; i < aText.size();) {
    const size_t n = CharLength(aText, i);
    advance += face.GlyphFor(aText, i, n).Advance;
    i += n;
  }
  return std::abs(aFont.GetSize()) * advance / 1000;
}

int32_t TPDFFontTable::LineHeight(const TFont& aFont) {
  const TTextMetric& tm = FontEngine::Face(aFont).Metrics();
  // Converts pixels to points and drops the fraction: 19 pixels at 96 per inch are 14.25, returned
  // as 14. The multiplication comes first because 72 / 96 in whole numbers would be 0.
  return static_cast<int32_t>((tm.tmAscent + tm.tmDescent + tm.tmExternalLeading) * 72 / ScreenPixelsPerInch);
}

// Returns the position of the font stored under aKey, or appends aInfo and returns its new
// position. A known key uses up no object number. The position indexes FFonts and is also the
// number in the font's "/F" name, so entries must not be moved or removed.
int TPDFFontTable::Enter(TFontInfo aInfo, const std::string& aKey) {
  const auto found = FKeys.find(aKey);
  if (found != FKeys.end()) return found->second;
  // Reserved on entry, so the font can be referred to long before WriteFontObjects writes it.
  aInfo.ObjectNumber = FWriter.NextObjectNumber();
  FFonts.push_back(std::move(aInfo));
  const int position = static_cast<int>(FFonts.size()) - 1;
  FKeys[aKey] = position;
  return position;
}

// The base name already carries the style, so bold and plain are separate fonts, while size plays
// no part. Faces mapped to the same standard font share one entry if their character sets agree.
std::string TPDFFontTable::Key(const TFontInfo& aFont) {
  return UpperCase(aFont.BaseFontName + " " + std::to_string(aFont.CharSet));
}

// Gathers what the later steps need to know about a font and enters it, or finds it again. The
// choice between simple and composite is made here and decides both how Runs writes text and which
// objects are written at the end.
int TPDFFontTable::Register(const TFont& aFont) {
  TFontFace& face = FontEngine::EmFace(aFont);
  const uint8_t pitch = face.Metrics().tmPitchAndFamily;
  TFontInfo info;
  info.FaceName = aFont.GetName();
  info.CharSet = PDFCharSet(aFont);
  info.Style = aFont.GetStyle();
  info.TrueType = (pitch & TMPF_TRUETYPE) != 0;
  info.Flags = 32 + ((pitch & 16) ? 2 : 0) + ((pitch & 64) ? 2 : 0) + (IsItalic(info.Style) ? 64 : 0);
  info.BaseFontName = PDFBaseFontName(info.FaceName, info.Style, info.TrueType);
  // The suffix separates the descriptors of one face used with several character sets: "Arial"
  // with set 204 gives "Arial-204", with set 0 just "Arial".
  info.DescriptorFontName = info.BaseFontName + (info.CharSet != 0 ? "-" + std::to_string(info.CharSet) : "");
  info.File = face.File(0);
  info.Embeddable = info.File.Embeddable;
  // A composite font is always written with a subset of its file, so it needs a file that may be
  // embedded and whose path is known. Without one, the font stays simple even for double-byte
  // text.
  info.Composite = info.TrueType && info.Embeddable && !info.File.Path.empty() &&
                   (IsDoubleByteCharSet(info.CharSet) || IsMultiByteCodePage(ActiveCodePage()));
  // Taken before info is moved from, since its strings can't be relied on afterwards.
  const std::string key = Key(info);
  return Enter(std::move(info), key);
}

// The companion entry for characters that the font at aPosition draws from another face. Its key
// is that font's key plus a suffix, so each font has at most one, created when first needed.
int TPDFFontTable::FallbackOf(int aPosition, const TFont& aFont) {
  const TFontInfo& own = FFonts[static_cast<size_t>(aPosition)];
  const std::string key = Key(own) + " FALLBACK";
  if (const auto found = FKeys.find(key); found != FKeys.end()) return found->second;
  // A copy, since Enter may reallocate FFonts and leave own dangling. It also takes over
  // Composite, so the fallback is shown by glyph number as well.
  TFontInfo info = own;
  info.Face = 1;
  info.File = FontEngine::EmFace(aFont).File(1);
  // Glyph numbers belong to one font file; those noted for the first face mean nothing in this
  // one.
  info.Glyphs.clear();
  info.BaseFontName = NoBlanks(info.File.Family) + StyleSuffix(info.Style);
  info.DescriptorFontName = info.BaseFontName;
  return Enter(std::move(info), key);
}

// Splits a text into stretches of one font each, in drawing order. A simple font gives one literal
// string. In a composite font, glyphs 36 and 37 give "<00240025>", and a fallback character
// between them would make three runs. aFont must be the font registered at aPosition, because the
// glyphs are looked up through it.
std::vector<TFontRun> TPDFFontTable::Runs(int aPosition, const TFont& aFont, const std::string& aText) {
  if (!FFonts[static_cast<size_t>(aPosition)].Composite) return {{aPosition, "(" + PDFEscape(aText) + ")"}};
  TFontFace& face = FontEngine::EmFace(aFont);
  std::vector<TFontRun> runs;
  for (size_t i = 0; i < aText.size();) {
    const size_t n = CharLength(aText, i);
    const std::string character = aText.substr(i, n);
    i += n;
    if (n == 1 && static_cast<unsigned char>(character[0]) < 0x20) continue;  // draws nothing
    const TFontFace::Glyph glyph = face.GlyphFor(character, 0, n);
    // May append to FFonts, which is why the next line indexes the vector again and no reference
    // to an entry is held across the loop.
    const int font = glyph.Face == 0 ? aPosition : FallbackOf(aPosition, aFont);
    // Noted per glyph, so a repeated one is stored once. If two characters share a glyph, the
    // later one becomes its text in the Unicode map.
    FFonts[static_cast<size_t>(font)].Glyphs[glyph.Index] = {ToUTF16(character), glyph.Advance};
    if (runs.empty() || runs.back().Font != font) runs.push_back({font, "<"});
    runs.back().Shown += Hex4(glyph.Index);
  }
  // Empty text, or text of control characters alone, still gives one run showing "<>", so callers
  // can count on at least one.
  if (runs.empty()) runs.push_back({aPosition, "<"});
  for (TFontRun& run : runs) run.Shown += ">";
  return runs;
}

// Writes every entered font in order of position. Call it once, after the last text, because
// glyphs noted later would be missing from the subsets.
void TPDFFontTable::WriteFontObjects(bool aAutoEmbed, const std::vector<std::string>& aFontsToEmbed) {
  for (size_t i = 0; i < FFonts.size(); ++i) {
    const TFontInfo& font = FFonts[i];
    if (font.Composite) {
      WriteCompositeFont(static_cast<int>(i));
      continue;
    }
    const bool listed = std::any_of(aFontsToEmbed.begin(), aFontsToEmbed.end(), [&](const std::string& name) {
      return UpperCase(name) == UpperCase(font.FaceName);
    });
    // Automatic embedding covers only fonts with a character set other than 0; a listed face is
    // embedded whatever its set. Neither overrides a font file that forbids embedding, and fonts
    // that aren't TrueType are never embedded.
    const bool embed = font.TrueType && font.Embeddable && ((aAutoEmbed && font.CharSet != 0) || listed);
    WriteSimpleFont(static_cast<int>(i), embed);
  }
}

// Writes the font dictionary, its encoding and, for TrueType, a descriptor. An embedded simple
// font takes its whole file, not a subset.
void TPDFFontTable::WriteSimpleFont(int aPosition, bool aEmbed) {
  const TFontInfo& font = FFonts[static_cast<size_t>(aPosition)];
  FWriter.OpenObject(font.ObjectNumber);
  FWriter.WriteText("<< /Type /Font ");
  FWriter.WriteText("/Name /F" + std::to_string(aPosition) + " ");
  FWriter.WriteText("/BaseFont /" + PDFName(font.BaseFontName) + " ");
  // Only the number is taken here; the encoding object can't be opened until this dictionary is
  // closed.
  const int32_t encoding = FWriter.NextObjectNumber();
  FWriter.WriteText("/Encoding " + PDFRef(encoding));
  int32_t descriptor = 0;
  if (font.TrueType) {
    FWriter.WriteText("/Subtype /TrueType ");
    TFont em;
    em.SetName(font.FaceName);
    em.SetStyle(font.Style);
    TFontFace& face = FontEngine::EmFace(em);
    FWriter.WriteText("/FirstChar 32");
    FWriter.WriteText("/LastChar 255");
    FWriter.WriteText("/Widths [");
    TNumberLines widths(FWriter);
    // Gives 224 widths, one for each code from /FirstChar to /LastChar; changing one of the three
    // means changing all.
    for (int code = 32; code <= 255; ++code) {
      const std::string character(1, static_cast<char>(code));
      widths.Add(std::to_string(face.GlyphFor(character, 0, 1).Advance) + " ");
    }
    widths.Flush();
    FWriter.WriteText("]");
    descriptor = FWriter.NextObjectNumber();
    FWriter.WriteText("/FontDescriptor " + PDFRef(descriptor) + " ");
  } else {
    FWriter.WriteText("/Subtype /Type1 ");
  }
  FWriter.WriteText(">>");
  FWriter.WriteText("endobj");

  FWriter.OpenObject(encoding);
  FWriter.WriteText("<< /Type /Encoding ");
  FWriter.WriteText(font.FaceName == "ZapfDingbats" ? "/BaseEncoding /StandardEncoding "
                                                    : "/BaseEncoding /WinAnsiEncoding ");
  const std::vector<std::string> differences = PDFDifferences(font.CharSet);
  if (!differences.empty()) {
    FWriter.WriteText("/Differences [");
    for (const std::string& line : differences) FWriter.WriteText(line);
    FWriter.WriteText("]");
  }
  FWriter.WriteText(">>");
  FWriter.WriteText("endobj");
  // A standard Type 1 font left descriptor at 0 and gets none. An empty string in place of the
  // file's bytes means the font isn't embedded.
  if (descriptor) WriteDescriptor(font, descriptor, aEmbed ? FontFileBytes(font.File) : std::string());
}

// Describes the font by fixed metrics, apart from its name and flags, and adds the font file as a
// compressed stream when aFontFile isn't empty.
void TPDFFontTable::WriteDescriptor(const TFontInfo& aFont, int32_t aNumber, const std::string& aFontFile) {
  FWriter.OpenObject(aNumber);
  FWriter.WriteText("<< /Type /FontDescriptor ");
  // A composite font's name here must equal its /BaseFont, subset tag included.
  FWriter.WriteText("/FontName /" + PDFName(aFont.Composite ? aFont.BaseFontName : aFont.DescriptorFontName));
  FWriter.WriteText("/FontBBox [ 0 0 0 0 ] ");
  FWriter.WriteText("/Flags " + std::to_string(aFont.Flags));
  FWriter.WriteText("/StemV 84");
  FWriter.WriteText("/ItalicAngle 0");
  FWriter.WriteText("/CapHeight 1000");
  FWriter.WriteText("/Ascent 1000");
  FWriter.WriteText("/Descent -250");
  FWriter.WriteText("/MaxWidth 1000");
  int32_t file = 0;
  if (!aFontFile.empty()) {
    file = FWriter.NextObjectNumber();
    FWriter.WriteText("/FontFile2 " + PDFRef(file));
  }
  FWriter.WriteText(">>");
  FWriter.WriteText("endobj");
  if (!file) return;
  // The compressed size isn't known until the stream has been written, so /Length refers to an
  // object of its own, whose number goes to EndStream. /Length1 is the size before compression.
  const int32_t length = FWriter.NextObjectNumber();
  FWriter.OpenObject(file);
  FWriter.WriteText("<< /Filter /FlateDecode ");
  FWriter.WriteText("/Length " + PDFRef(length) + " /Length1 " + std::to_string(aFontFile.size()));
  FWriter.WriteText(">>");
  FWriter.BeginStream(true);
  FWriter.WriteRaw(aFontFile);
  FWriter.EndStream(file, length);
}

// Writes a chain of objects: the Type0 font refers to a descendant font and a Unicode map, and the
// descendant to a descriptor holding the subset.
void TPDFFontTable::WriteCompositeFont(int aPosition) {
  // The name is changed in place, and Key is built from it, so a font may pass here only once and
  // after the last call of Runs. Position 27 gives the tag "PDFABB"; tags repeat after 676
  // positions.
  TFontInfo& font = FFonts[static_cast<size_t>(aPosition)];
  // A subset's name carries a tag of six capitals.
  font.BaseFontName = std::string("PDFA") + static_cast<char>('A' + aPosition / 26 % 26) +
                      static_cast<char>('A' + aPosition % 26) + "+" + font.BaseFontName;
  const std::string name = PDFName(font.BaseFontName);
  const int32_t descendant = FWriter.NextObjectNumber(), toUnicode = FWriter.NextObjectNumber();
  FWriter.OpenObject(font.ObjectNumber);
  FWriter.WriteText("<< /Type /Font ");
  FWriter.WriteText("/Name /F" + std::to_string(aPosition) + " ");
  FWriter.WriteText("/BaseFont /" + name + " ");
  FWriter.WriteText("/Subtype /Type0 ");
  // With this encoding and the identity map below, a code in the text is directly the glyph number
  // in the file. The subset therefore has to keep the original glyph numbers.
  FWriter.WriteText("/Encoding /Identity-H ");
  FWriter.WriteText("/DescendantFonts [ " + PDFRef(descendant) + " ] ");
  FWriter.WriteText("/ToUnicode " + PDFRef(toUnicode));
  FWriter.WriteText(">>");
  FWriter.WriteText("endobj");

  const int32_t descriptor = FWriter.NextObjectNumber();
  FWriter.OpenObject(descendant);
  FWriter.WriteText("<< /Type /Font /Subtype /CIDFontType2 ");
  FWriter.WriteText("/BaseFont /" + name + " ");
  FWriter.WriteText("/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> ");
  FWriter.WriteText("/CIDToGIDMap /Identity ");
  FWriter.WriteText("/DW 1000 ");
  WriteWidths(font);
  FWriter.WriteText("/FontDescriptor " + PDFRef(descriptor));
  FWriter.WriteText(">>");
  FWriter.WriteText("endobj");

  // Glyph 0, the missing glyph, belongs in every TrueType file, used or not. If the text drew it
  // too, the list holds it twice.
  std::vector<uint32_t> glyphs{0};
  for (const auto& [glyph, info] : font.Glyphs) glyphs.push_back(glyph);
  WriteDescriptor(font, descriptor, SubsetFontFile(font.File, glyphs));
  WriteToUnicode(font, toUnicode);
}

void TPDFFontTable::WriteWidths(const TFontInfo& aFont) {
  FWriter.WriteText("/W [");
  TNumberLines widths(FWriter);
  // Each glyph gets an array of its own, as in "36 [667] ". Glyphs not listed fall back to the /DW
  // width of 1000.
  for (const auto& [glyph, info] : aFont.Glyphs) widths.Add(std::to_string(glyph) + " [" + std::to_string(info.second) + "] ");
  widths.Flush();
  FWriter.WriteText("]");
}

// Writes the map from glyph numbers back to text, which lets a reader search and copy; the page
// itself holds only glyph numbers.
void TPDFFontTable::WriteToUnicode(const TFontInfo& aFont, int32_t aNumber) {
  const int32_t length = FWriter.NextObjectNumber();
  FWriter.OpenObject(aNumber);
  FWriter.WriteText("<< /Length " + PDFRef(length) + " /Filter /FlateDecode >> ");
  FWriter.BeginStream(false);
  FWriter.WriteText("/CIDInit /ProcSet findresource begin");
  FWriter.WriteText("12 dict begin");
  FWriter.WriteText("begincmap");
  FWriter.WriteText("/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def");
  FWriter.WriteText("/CMapName /Adobe-Identity-UCS def");
  FWriter.WriteText("/CMapType 2 def");
  FWriter.WriteText("1 begincodespacerange");
  FWriter.WriteText("<0000> <FFFF>");
  FWriter.WriteText("endcodespacerange");
  // Collected first, because each block has to state its number of entries before them.
  std::vector<std::string> entries;
  for (const auto& [glyph, info] : aFont.Glyphs) {
    if (glyph == 0) continue;  // the missing glyph stands for many characters
    std::string target;
    // A character beyond U+FFFF takes two UTF-16 units and thus eight digits: U+1F600 becomes
    // D83DDE00.
    for (char16_t u : info.first) target += Hex4(u);
    entries.push_back("<" + Hex4(glyph) + "> <" + target + ">");
  }
  // A bfchar block holds at most 100 entries.
  for (size_t first = 0; first < entries.size(); first += 100) {
    // 250 entries give blocks of 100, 100 and 50; without entries no block is written.
    const size_t count = std::min<size_t>(100, entries.size() - first);
    FWriter.WriteText(std::to_string(count) + " beginbfchar");
    for (size_t i = first; i < first + count; ++i) FWriter.WriteText(entries[i]);
    FWriter.WriteText("endbfchar");
  }
  FWriter.WriteText("endcmap");
  FWriter.WriteText("CMapName currentdict /CMap defineresource pop");
  FWriter.WriteText("end");
  FWriter.WriteText("end");
  FWriter.EndStream(aNumber, length);
}

// The generation is fixed at 0, so object 12 is referred to as "12 0 R".
std::string PDFRef(int32_t aNumber) { return std::to_string(aNumber) + " 0 R"; }
