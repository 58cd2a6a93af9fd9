/*
 * Writes report pages as RTF, with rows of texts as tabbed paragraphs and pictures, shapes and
 * lines as drawing objects placed on the page. The body is buffered while items register their
 * fonts and colours, and EndDocument writes the finished tables ahead of it. FPosition tracks in
 * twips how far down the page the paragraphs reach, and Advance fills gaps with empty paragraphs
 * of exact height. FBreakBefore holds a page break until the next paragraph start takes it. Rich
 * text is tokenized and its font and colour numbers are rewritten to those of this document's
 * tables.
 */
#include "export/RTFFormat.h"

#include <algorithm>
#include <cstdio>

#include "export/ExtraUtils.h"
#include "export/WindowsMetafileFile.h"
#include "platform/richedit/RTFParser.h"
#include "platform/core/CodePage.h"
#include "platform/core/SysUtils.h"
#include "report/text/ppPlainText.h"

namespace {

const std::string kCRLF = "\r\n";
const std::string kDefaultFont = "Times New Roman";
constexpr int32_t kDefaultSize = 12;
constexpr int32_t kMinTabGap = 28;  // twips between two tab stops at least

std::string Num(int64_t aValue) { return std::to_string(aValue); }
int32_t Twips(int32_t aMicrons) { return MicronsToTwips(aMicrons); }

bool IsTextKind(const TReportItem& aItem) { return aItem.Kind == ikText || aItem.Kind == ikCheckBox; }

std::string HexByte(unsigned char c) {
  char text[5];
  std::snprintf(text, sizeof text, "\\'%02x", c);
  return text;
}

// "\dplinecor" + red + "\dplinecog" + green + ... with three-digit components.
std::string ColorWords(const std::string& aPrefix, TColor aColor) {
  const std::string digits = ColorToDigits(aColor);
  return aPrefix + "r" + digits.substr(0, 3) + aPrefix + "g" + digits.substr(3, 3) + aPrefix + "b" + digits.substr(6, 3);
}

std::string Frame(int32_t x, int32_t y, int32_t w, int32_t h) {
  return "\\dpx" + Num(x) + "\\dpy" + Num(y) + "\\dpxsize" + Num(w) + "\\dpysize" + Num(h);
}

const std::string kInvisibleFrame =
    "\\dplinehollow\\dplinecor0\\dplinecog0\\dplinecob0\\dplinew0\\dpfillfgcr0\\dpfillfgcg0\\dpfillfgcb0"
    "\\dpfillbgcr0\\dpfillbgcg0\\dpfillbgcb0\\dpfillpat0";

}  // namespace

std::string EscapeRTF(const std::string& aText) {
  std::string out;
  out.reserve(aText.size() + aText.size() / 4);
  for (size_t i = 0; i < aText.size();) {
    // At least 1, so the loop moves on whatever CharLength returns.
    const size_t length = std::max<size_t>(1, CharLength(aText, i));
    for (size_t k = 0; k < length; ++k) {
      const auto c = static_cast<unsigned char>(aText[i + k]);
      // A trail byte may be "\", "{" or "}": only as an escape does it stay part of its character.
      if (length > 1 || c > 127)
        out += HexByte(c);
      else if (c == '\\' || c == '{' || c == '}')
        out += '\\', out += static_cast<char>(c);
      else
        out += static_cast<char>(c);
    }
    i += length;
  }
  return out;
}

void TRTFFormat::StartDocument() {
  TExtraFormat::StartDocument();
  RowGrouping = true;
  FOptions.AssignFrom(GlobalOptions.RTF.get());
  ItemsToExport = FOptions.ItemsToExport;
  FFonts.clear();
  FColors.clear();
  FMarginTop = FMarginLeft = FMarginRight = FMarginBottom = 0;
  // Registered first so that it becomes font 0, the one \deff0 names; TextPiece counts on this
  // when it writes no \f for the default font.
  RegisterRTFFont(kDefaultFont, DEFAULT_CHARSET);
  RegisterColor(clBlack);
  // The code page declared is the one of the text's bytes.
  WriteText("{\\rtf1\\ansi\\ansicpg" + Num(ActiveCodePage()) + "\\deff0\\deftab720");
}

void TRTFFormat::StartPage() {
  TExtraFormat::StartPage();
  FMarginTop = Twips(PageInfo.MarginTop);
  FMarginLeft = Twips(PageInfo.MarginLeft);
  FMarginRight = Twips(PageInfo.MarginRight);
  FMarginBottom = Twips(PageInfo.MarginBottom);
  FPosition = FMarginTop;
  // A page break written after a page filled to its foot would leave a blank
  // page: the page's first paragraph breaks before itself instead, which it does
  // not when it is at the top of a page already. Without text boxes each page is
  // a section, whose break starts the next page.
  FBreakBefore = PageCount > 1 && FOptions.UseTextBox;
  if (PageCount > 1 && !FOptions.UseTextBox) WriteBuffered("\\sect " + kCRLF);
  // The group opened here is closed by EndPage under the same option.
  if (!FOptions.UseTextBox)
    WriteBuffered("\\sectd \\sectdefaultcl \\marglsxn" + Num(FMarginLeft) + "\\margrsxn" + Num(FMarginRight) +
                  "\\margtsxn" + Num(FMarginTop) + "\\margbsxn" + Num(FMarginBottom) + "{ ");
}

void TRTFFormat::EndPage() {
  TExtraFormat::EndPage();
  // A break still pending means no paragraph of this page has taken it; an empty paragraph does so
  // now, or the page would run into the next.
  if (FBreakBefore) WriteBuffered("\\pard" + ParagraphStart() + "\\par " + kCRLF);
  if (!FOptions.UseTextBox) WriteBuffered("\\pard }");
}

void TRTFFormat::EndDocument() {
  if (Stream) {
    // The tables can be written only now, when all pages have registered their fonts and colours.
    // The margins are those of the last page started.
    std::string setup = FontTable() + ColorTable();
    const int32_t width = Twips(PageInfo.Width), height = Twips(PageInfo.Height);
    // 12240 by 15840 twips is 8.5 by 11 inches, the paper size RTF assumes when none is given.
    if (width != 12240) setup += "\\paperw" + Num(width);
    if (height != 15840) setup += "\\paperh" + Num(height);
    setup += "\\margl" + Num(FMarginLeft) + "\\margr" + Num(FMarginRight) + "\\margt" + Num(FMarginTop) + "\\margb" +
             Num(FMarginBottom) + kCRLF;
    if (PageInfo.Landscape) setup += "\\landscape\\lndscpsxn";
    WriteText(setup);
    WriteBuffer(*Buffer);
    WriteText("\\viewkind1}" + kCRLF);
  }
  FFonts.clear();
  FColors.clear();
  TExtraFormat::EndDocument();
}

std::string TRTFFormat::FontTable() const {
  // Readers take a font of the default character set as one of their own code
  // page, not the document's: it is declared in the code page of the text.
  const int32_t textCharset = CodePageFontCharset(ActiveCodePage());
  std::string table = "{\\fonttbl";
  // A font's number is its index here, the same one RegisterRTFFont returned, so entries must not
  // be reordered or removed while a document is being written.
  for (size_t n = 0; n < FFonts.size(); ++n) {
    const int32_t charset = FFonts[n].Charset == DEFAULT_CHARSET ? textCharset : FFonts[n].Charset;
    table += "{\\f" + Num(static_cast<int64_t>(n)) + "\\fnil\\fcharset" + Num(charset) + " " +
             EscapeRTF(FFonts[n].Name) + ";}";
  }
  return table + "}";
}

std::string TRTFFormat::ColorTable() const {
  // The lone semicolon is entry 0, the reader's automatic colour, which is why RegisterColor
  // numbers from 1.
  std::string table = "{\\colortbl;";
  for (const std::string& digits : FColors)
    table += "\\red" + digits.substr(0, 3) + "\\green" + digits.substr(3, 3) + "\\blue" + digits.substr(6, 3) + ";";
  return table + "}";
}

// The character set is part of the key, so one font name used with two sets gets two entries and
// two numbers.
std::string TRTFFormat::RegisterRTFFont(const std::string& aName, int32_t aCharset) {
  const std::string key = aName + " " + Num(aCharset);
  for (size_t n = 0; n < FFonts.size(); ++n)
    if (SameText(FFonts[n].Key, key)) return Num(static_cast<int64_t>(n));
  FFonts.push_back({key, aName, aCharset});
  return Num(static_cast<int64_t>(FFonts.size() - 1));
}

std::string TRTFFormat::RegisterColor(TColor aColor) {
  const std::string digits = ColorToDigits(aColor);
  auto found = std::find(FColors.begin(), FColors.end(), digits);
  if (found == FColors.end()) found = FColors.insert(FColors.end(), digits);
  return Num(found - FColors.begin() + 1);
}

void TRTFFormat::WriteItems(const std::vector<TReportItem*>& aItems) {
  std::vector<TReportTextItem*> texts;
  for (TReportItem* item : aItems)
    if (IsTextKind(*item)) texts.push_back(static_cast<TReportTextItem*>(item));
  std::string objects;
  // Built before the row's own Advance: rich text placed in the flow already moves FPosition here,
  // and a row of texts starting above the new position then gets no gap.
  for (size_t i = 0; i < aItems.size(); ++i) objects += DrawingObject(*aItems[i], i);
  if (texts.empty()) return WriteBuffered(objects);

  const int32_t first = Twips(texts.front()->Top);
  int32_t tallest = 0, lines = 1;
  for (const TReportTextItem* text : texts) {
    tallest = std::max(tallest, Twips(text->Height));
    // Each wrapped line of the tallest text becomes a paragraph of its own; items with fewer lines
    // contribute empty pieces to the later ones.
    if (text->IsMemo || text->WordWrap) lines = std::max(lines, text->WrappedText.Count());
  }
  WriteBuffered(Advance(first, tallest));
  size_t firstTabbed = texts.size();
  const std::string tabs = TabStops(texts, firstTabbed);
  // A negative \sl is an exact line height, so the row keeps its height whatever the fonts: 720
  // twips over 3 lines gives \sl-240. A row of zero height gets no paragraph at all.
  if (tallest > 0) WriteBuffered(ParagraphStart() + "\\sl-" + Num(tallest / lines));
  WriteBuffered(objects);
  for (int32_t j = 0; j < lines; ++j) {
    std::string line = tabs;
    for (size_t i = 0; i < texts.size(); ++i) {
      // The tab is written even when the piece is empty on this line, so that later texts still
      // reach their own stops.
      if (i >= firstTabbed) line += "\\tab ";
      line += TextPiece(*texts[i], j);
    }
    if (tallest > 0) line += "\\par ";
    WriteBuffered(line);
  }
  if (tallest > 0) WriteBuffered("\\pard " + kCRLF);
}

std::string TRTFFormat::Advance(int32_t aTop, int32_t aHeight) {
  // A row that begins above the position reached adds no space and leaves FPosition unchanged.
  if (aTop < FPosition) return std::string();
  const int32_t gap = aTop - FPosition;
  // The row's height is counted before the row is written. With FPosition 1440, a top of 1800 and
  // a height of 240, the gap paragraph is 360 high and FPosition becomes 2040.
  FPosition = aTop + aHeight;
  return gap > 0 ? "\\pard" + ParagraphStart() + "\\sl-" + Num(gap) + "\\par " + kCRLF : std::string();
}

// Hands out the pending page break once. Advance calls it only when there is a gap to fill;
// otherwise the break is left for the row's own paragraph.
std::string TRTFFormat::ParagraphStart() {
  if (!FBreakBefore) return std::string();
  FBreakBefore = false;
  return "\\pagebb";
}

std::string TRTFFormat::TabStops(const std::vector<TReportTextItem*>& aTexts, size_t& aFirstTabbed) const {
  std::string tabs;
  int32_t last = 0;
  for (size_t i = 0; i < aTexts.size(); ++i) {
    const TReportTextItem& item = *aTexts[i];
    const int32_t x = Twips(item.Left) - FMarginLeft, w = Twips(item.Width);
    // A left-aligned text at or left of the margin starts where the paragraph does and needs no
    // stop.
    if (x <= 0 && item.Alignment == 0) continue;
    aFirstTabbed = std::min(aFirstTabbed, i);
    switch (item.Alignment) {
      // The stop stands at the text's middle, right edge or left edge according to its alignment.
      // Each is at least kMinTabGap past the one before, so stops ascend: after a stop at 1000, a
      // centred text with its middle at 950 gets 1028.
      case 1: last = std::max(last + kMinTabGap, x + w / 2), tabs += "\\tqc\\tx"; break;
      case 2: last = std::max(last + kMinTabGap, x + w), tabs += "\\tqr\\tx"; break;
      default: last = std::max(last + kMinTabGap, x), tabs += "\\tx"; break;
    }
    tabs += Num(last);
  }
  return tabs;
}

std::string TRTFFormat::TextPiece(const TReportTextItem& aItem, int32_t aLine) {
  const TFont& font = aItem.Font;
  std::string format;
  // Only what differs from the state after \plain is written, and the \plain at the end brings
  // that state back for the next piece.
  if (font.GetName() != kDefaultFont) format += "\\f" + RegisterRTFFont(font.GetName(), font.GetCharset()) + " ";
  if (ColorToRGB(aItem.Color) != ColorToRGB(clWhite) && !aItem.Transparent)
    format += "\\cb" + RegisterColor(aItem.Color) + " ";
  if (ColorToRGB(font.GetColor()) != ColorToRGB(clBlack)) format += "\\cf" + RegisterColor(font.GetColor()) + " ";
  // \fs counts half points, so size 10 becomes \fs20.
  if (font.GetSize() != kDefaultSize) format += "\\fs" + Num(font.GetSize() * 2) + " ";
  if (font.GetStyle().Contains(TFontStyle::fsItalic)) format += "\\i ";
  if (font.GetStyle().Contains(TFontStyle::fsBold)) format += "\\b ";
  if (font.GetStyle().Contains(TFontStyle::fsUnderline)) format += "\\ul ";
  std::string text;
  if (aItem.IsMemo || aItem.WordWrap)
    text = aLine < aItem.WrappedText.Count() ? aItem.WrappedText.Get(aLine) : std::string();
  else if (aLine == 0)
    text = aItem.Text;
  // The markup is removed before escaping, which could change its characters.
  text = EscapeRTF(TppPlainText::RemoveText(text, TppTextMarkups::ExplicitLineBreak()));
  return format + text + (format.empty() ? "" : "\\plain ");
}

std::string TRTFFormat::DrawingObject(TReportItem& aItem, size_t aIndex) {
  switch (aItem.Kind) {
    case ikImage:
    case ikBarCode: return PictureObject(static_cast<TReportImageItem&>(aItem));
    case ikShape: return ShapeObject(static_cast<const TReportShapeItem&>(aItem), aIndex);
    case ikLine: return LineObject(static_cast<const TReportLineItem&>(aItem));
    case ikRichText: return RichTextObject(static_cast<TReportRichTextItem&>(aItem));
    // Texts and check boxes yield nothing here; WriteItems puts them in the row's paragraphs.
    default: return std::string();
  }
}

std::string TRTFFormat::PictureObject(TReportImageItem& aItem) {
  const int32_t ppi = FOptions.PixelsPerInch;
  // At least one pixel each way, so a very thin item still has a bitmap to draw on.
  const TRect box{0, 0, std::max(1, MicronsToPixels(aItem.Width, ppi)), std::max(1, MicronsToPixels(aItem.Height, ppi))};
  TBitmap bitmap(box.Right, box.Bottom, FOptions.PixelFormat);
  RenderImage(&bitmap, bitmap.Canvas(), ppi, FOptions.PixelFormat, false, false, false, box, aItem);
  return PictureBox(bitmap, aItem);
}

std::string TRTFFormat::RichTextObject(TReportRichTextItem& aItem) {
  if (FOptions.RichTextAsImage) {
    const int32_t ppi = FOptions.PixelsPerInch;
    TRect box{0, 0, std::max(1, MicronsToPixels(aItem.Width, ppi)), std::max(1, MicronsToPixels(aItem.Height, ppi))};
    TBitmap bitmap(box.Right, box.Bottom, FOptions.PixelFormat);
    FillWhite(bitmap);
    DrawRichText(&bitmap, bitmap.Canvas(), ppi, false, box, aItem);
    return PictureBox(bitmap, aItem);
  }
  if (!FOptions.UseTextBox) {
    // In the flow the text takes its place down the page, as a row of texts does, and a range
    // that ends inside a paragraph ends it, so the next row does not run on in it.
    const std::string merged = Advance(Twips(aItem.Top), Twips(aItem.Height)) + MergeRichText(aItem);
    return merged.ends_with("\\par }") ? merged : merged + "\\par " + kCRLF;
  }
  // The frame's words follow the text group, as a picture's do: inside it a reader
  // would take them for text properties and lose the box's place.
  return "{\\*\\do\\dobxpage\\dobypage\\dodhgt8192\\dptxbx{\\dptxbxtext\\pard\\plain " + MergeRichText(aItem) + "}" +
         Frame(Twips(aItem.Left), Twips(aItem.Top), Twips(aItem.Width) + 72, Twips(aItem.Height)) + kInvisibleFrame +
         "}" + kCRLF;
}

std::string TRTFFormat::PictureBox(const TBitmap& aBitmap, const TReportItem& aItem) const {
  const int32_t ppi = FOptions.PixelsPerInch;
  const std::string metafile = PlaceableBitmapMetafile(aBitmap, ppi);
  // The goal size is the picture's box: pixels at the resolution they were drawn at.
  const auto goal = [&](int32_t aPixels) { return Num(static_cast<int64_t>(aPixels) * 1440 / ppi); };
  std::string out = "{\\*\\do\\dobxpage\\dobypage\\dodhgt8192\\dptxbx{\\dptxbxtext\\pard\\plain ";
  // \picw and \pich take hundredths of a millimetre, hence microns divided by 10.
  out += "{\\pict\\wmetafile8\\picw" + Num(aItem.Width / 10) + "\\pich" + Num(aItem.Height / 10) + "\\picwgoal" +
         goal(aBitmap.GetWidth()) + "\\pichgoal" + goal(aBitmap.GetHeight()) + kCRLF + "\\bin" +
         Num(static_cast<int64_t>(metafile.size() - kPlaceableHeaderSize)) + " ";
  out.append(metafile, kPlaceableHeaderSize, std::string::npos);
  return out + "}" + kCRLF + " \\par }" + kCRLF +
         Frame(Twips(aItem.Left), Twips(aItem.Top), Twips(aItem.Width), Twips(aItem.Height)) + kInvisibleFrame + "}" +
         kCRLF;
}

// Copies the item's RTF token by token. Control words before the first font or colour table are
// dropped, but braces are always copied, so groups stay balanced and the whole text remains one
// group. An item without a RichEdit gives an empty result.
std::string TRTFFormat::MergeRichText(TReportRichTextItem& aItem) {
  std::string rtf;
  if (aItem.RichEdit) aItem.RichEdit->RTFText(rtf);
  TRTFParser parser(rtf);
  std::string out, text;
  bool skipping = true;  // the header words before the tables
  for (int kind = parser.TokenKind(); kind != rtEndOfInput; kind = parser.NextToken()) {
    if (kind == rtText) {
      // Pieces in a row go out as one, so the bytes of a double-byte character stay together.
      text += parser.TokenText();
      continue;
    }
    out += EscapeRTF(text);
    text.clear();
    const std::string& word = parser.TokenText();
    if (parser.SkippedDestination().starts_with("pict")) {
      out += "\\" + parser.SkippedDestination();  // a picture of the text goes along whole
    } else if (kind != rtControlWord) {
      out += word;
    } else if (word == "fonttbl" || word == "colortbl") {
      skipping = false;
      // The opening brace has already been copied, so an empty pair is left where the table stood.
      out += "}";  // the table's group, read whole by the tokenizer
    } else if (!skipping) {
      // The space ends the control word, so text after it cannot be read as part of its name or
      // number; readers swallow it.
      out += "\\" + word + MergedParameter(parser, word) + " ";
    }
  }
  return out + EscapeRTF(text);
}

std::string TRTFFormat::MergedParameter(const TRTFParser& aParser, const std::string& aWord) {
  const int32_t p = aParser.Parameter();
  if (aWord == "f") {
    // The font keeps its character set, so the bytes of its runs keep their code page.
    const TRTFFont* font = aParser.FontByNumber(p);
    return font ? RegisterRTFFont(font->Name, font->Charset) : RegisterRTFFont(aParser.FontNameAt(p), DEFAULT_CHARSET);
  }
  if (aWord == "cf" || aWord == "cb" || aWord == "highlight") return RegisterColor(aParser.ColorAt(p));
  // A parameter of 0 must be kept apart from none: \b turns bold on and \b0 turns it off.
  return aParser.HasParameter() ? Num(p) : std::string();
}

std::string TRTFFormat::ShapeObject(const TReportShapeItem& aItem, size_t aIndex) {
  const int32_t x = Twips(aItem.Left), y = Twips(aItem.Top), w = Twips(aItem.Width), h = Twips(aItem.Height);
  // The item's index in its row is its place in the stacking order.
  std::string out = "{\\do\\dobxpage\\dobypage\\dodhgt" + Num(static_cast<int64_t>(aIndex));
  switch (aItem.ShapeKind) {
    case skCircle:
    case skEllipse: out += "\\dpellipse"; break;
    case skRoundSquare:
    case skRoundRect: out += "\\dprect\\dproundr"; break;
    default: out += "\\dprect"; break;
  }
  out += "\\dpx" + Num(x) + "\\dpy" + Num(y) + "\\dpptx" + Num(w) + "\\dppty" + Num(h) + "\\dpxsize" + Num(w) +
         "\\dpysize" + Num(h) + "\\dplinesolid" + ColorWords("\\dplineco", aItem.Pen.GetColor());
  // Pattern 0 leaves the shape unfilled and pattern 1 fills it solid.
  if (aItem.Brush.GetStyle() == TBrushStyle::bsClear)
    out += "\\dpfillpat0";
  else
    out += ColorWords("\\dpfillbgc", aItem.Brush.GetColor()) + "\\dpfillpat1";
  return out + "\\dplinew" + Num(PixelsToTwips(aItem.Pen.GetWidth())) + "}" + kCRLF;
}

std::string TRTFFormat::LineObject(const TReportLineItem& aItem) {
  const int32_t x = Twips(aItem.Left), y = Twips(aItem.Top), w = Twips(aItem.Width), h = Twips(aItem.Height);
  const bool across = aItem.Position == lpkTop || aItem.Position == lpkBottom;
  int32_t px = x, py = y;
  switch (aItem.Position) {
    // The sum is taken in microns and converted once, so the edge is not shifted by two separate
    // roundings.
    case lpkBottom: py = Twips(aItem.Top + aItem.Height); break;
    case lpkLeft: px = x + 15; break;
    case lpkRight: px = Twips(aItem.Left + aItem.Width) - 15; break;
    default: break;
  }
  // A line spans only one direction: top and bottom lines have no height, left and right ones no
  // width.
  const auto line = [&](int32_t aDepth, int32_t aX, int32_t aY) {
    return "{\\do\\dobxpage\\dobypage\\dodhgt" + Num(aDepth) + "\\dpline\\dpx" + Num(aX) + "\\dpy" + Num(aY) +
           "\\dpptx" + Num(across ? w : 0) + "\\dppty" + Num(across ? 0 : h) + "\\dpxsize" + Num(across ? w : 0) +
           "\\dpysize" + Num(across ? 0 : h) + "\\dplinesolid" + ColorWords("\\dplineco", aItem.Pen.GetColor()) +
           "\\dplinew" + Num(PixelsToTwips(aItem.Weight)) + "}" + kCRLF;
  };
  // Depth 12288 is beyond the 8192 given to picture and text boxes, and the second line of a pair
  // takes the next place.
  std::string out = line(12288, px, py);
  if (!aItem.DoubleLine) return out;
  // The second line lies inside the first: 35 twips below or above, 50 right or left.
  switch (aItem.Position) {
    case lpkTop: py += 35; break;
    case lpkBottom: py -= 35; break;
    case lpkLeft: px += 50; break;
    case lpkRight: px -= 50; break;
  }
  return out + line(12289, px, py);
}
