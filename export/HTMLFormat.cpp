/*
 * Writes report pages as HTML or XHTML, with each item as an absolutely positioned block. During a
 * page all markup is collected in FPage; EndPage closes the markup, and FlushPage sends it to the
 * page's own pending file or, with single-file output, to the document. WriteItems must register
 * the fonts before the header, because the header carries their style rules. Fonts without a rule
 * there are written inline. Names of finished page files are kept so that a cancelled document can
 * be removed again.
 */
#include "export/HTMLFormat.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "export/ExtraUtils.h"
#include "export/RTFToHTML.h"
#include "platform/core/CodePage.h"
#include "platform/core/Exception.h"

namespace {

const std::string kCRLF = "\r\n";

std::string Num(int64_t aValue) { return std::to_string(aValue); }

int32_t Pixels(int32_t aMicrons) { return MicronsToPixels(aMicrons, ScreenPixelsPerInch); }

// The CSS decoration of underline and strike-out; empty for neither.
std::string Decoration(TFontStyles aStyle) {
  const bool under = aStyle.Contains(TFontStyle::fsUnderline), strike = aStyle.Contains(TFontStyle::fsStrikeOut);
  // Both go into one value, because a second text-decoration would replace the first instead of
  // adding to it.
  if (under && strike) return "underline line-through";
  if (strike) return "line-through";
  return under ? "underline" : std::string();
}

// The bytes of the character at aIndex that are copied as they are. A lead byte
// followed by a byte below 0x40 is a broken character: browsers read that byte
// on its own, so it counts as a character of its own and gets escaped.
size_t CharBytes(const std::string& aText, size_t aIndex) {
  const size_t length = std::max<size_t>(1, CharLength(aText, aIndex));
  for (size_t k = 1; k < length; ++k)
    if (static_cast<unsigned char>(aText[aIndex + k]) < 0x40) return 1;
  return length;
}

std::string FontKey(const TFont& aFont) {
  const TColor rgb = ColorToRGB(aFont.GetColor());
  uint8_t style = 0;
  if (aFont.GetStyle().Contains(TFontStyle::fsBold)) style |= 1;
  if (aFont.GetStyle().Contains(TFontStyle::fsItalic)) style |= 2;
  if (aFont.GetStyle().Contains(TFontStyle::fsUnderline)) style |= 4;
  if (aFont.GetStyle().Contains(TFontStyle::fsStrikeOut)) style |= 8;
  char key[32];
  // Sixteen characters of fixed width come before the name, so different fonts can't run together
  // into one key. Size 10, bold, pure red with charset 0 gives 0000000A01FF0000 and then the name.
  // The size's sign is dropped, as it is in the rules.
  std::snprintf(key, sizeof key, "%04X%04X%02X%02X%02X%02X", aFont.GetCharset() & 0xFFFF,
                std::abs(aFont.GetSize()) & 0xFFFF, style, GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
  return key + aFont.GetName();
}

std::string ClassRule(const TFont& aFont, int aNumber) {
  // The name stands in quotes, which is possible because CSSFontName removes any quote from it.
  // The charset is part of the key but not of the rule, so two classes can have the same content.
  std::string rule = ".F" + Num(aNumber) + " {" + " font-family: \"" + CSSFontName(aFont.GetName()) + "\"; " +
                     " color: " + ColorToHTML(aFont.GetColor()) + "; " + " font-size: " + Num(std::abs(aFont.GetSize())) +
                     "pt; ";
  if (aFont.GetStyle().Contains(TFontStyle::fsBold)) rule += " font-weight: bold; ";
  if (aFont.GetStyle().Contains(TFontStyle::fsItalic)) rule += " font-style: italic; ";
  const std::string decoration = Decoration(aFont.GetStyle());
  if (!decoration.empty()) rule += " text-decoration: " + decoration + "; ";
  return rule + "}";
}

std::string InlineFont(const TFont& aFont) {
  std::string style = "font-size: " + Num(std::abs(aFont.GetSize())) + "pt;" + "font-family: " +
                      CSSFontName(aFont.GetName()) + ";" + "color: " + ColorToHTML(aFont.GetColor()) + ";";
  if (aFont.GetStyle().Contains(TFontStyle::fsItalic)) style += "font-style: italic;";
  if (aFont.GetStyle().Contains(TFontStyle::fsBold)) style += "font-weight: bold;";
  const std::string decoration = Decoration(aFont.GetStyle());
  if (!decoration.empty()) style += "text-decoration: " + decoration + ";";
  return style;
}

bool IsNameChar(char c) {
  // The # admits numeric references such as &#160.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '#';
}

// Markup of the settings with every character reference closed by ";" and every
// other "&" escaped, as XML requires ("&lt&lt" becomes "&lt;&lt;").
std::string CompleteReferences(const std::string& aMarkup) {
  std::string out;
  for (size_t i = 0; i < aMarkup.size(); ++i) {
    if (aMarkup[i] != '&') {
      out += aMarkup[i];
      continue;
    }
    size_t end = i + 1;
    while (end < aMarkup.size() && IsNameChar(aMarkup[end])) ++end;
    // Nothing that could be a name follows, so this is a plain ampersand.
    if (end == i + 1) {
      out += "&amp;";
      continue;
    }
    out.append(aMarkup, i, end - i) += ';';
    // An existing semicolon is skipped, since one was just added; otherwise the step back lets the
    // loop go on at end. For &lt&lt the first name ends at 3, i becomes 2, and the next round
    // starts at the second &.
    i = end < aMarkup.size() && aMarkup[end] == ';' ? end : end - 1;
  }
  return out;
}

}  // namespace

std::string CSSFontName(const std::string& aName) {
  std::string out;
  for (size_t i = 0; i < aName.size();) {
    const size_t length = CharBytes(aName, i);
    // Longer characters are copied whole, because a trail byte can have the value of a backslash
    // or brace without being one. Single characters that could end the name, the rule or the
    // attribute are left out.
    if (length > 1 || std::string_view("\"&<>\\{};").find(aName[i]) == std::string_view::npos)
      out.append(aName, i, length);
    i += length;
  }
  return out;
}

std::string EscapeHTML(const std::string& aText, bool aNumericSpaces) {
  std::string out;
  out.reserve(aText.size() + aText.size() / 8);
  for (size_t i = 0; i < aText.size();) {
    const size_t length = CharBytes(aText, i);
    // Bytes of a multi-byte character are never escaped one by one, which would tear it apart.
    if (length > 1) {
      out.append(aText, i, length);
      i += length;
      continue;
    }
    const auto c = static_cast<unsigned char>(aText[i++]);
    switch (c) {
      case '"': out += "&quot;"; break;
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case 0xB7: out += "&#183;"; break;
      // Line ends must survive, since TextContent turns them into breaks after escaping.
      case '\t':
      case '\r':
      case '\n': out += static_cast<char>(c); break;
      default: out += c < 32 ? ' ' : static_cast<char>(c); break;  // no markup allows the other controls
    }
  }
  // Browsers collapse leading blanks, so these become non-breaking spaces. Counting after the
  // escaping includes controls that were turned into blanks, while an escaped character starts
  // with & and ends the run.
  size_t blanks = 0;
  while (blanks < out.size() && static_cast<unsigned char>(out[blanks]) <= 32) ++blanks;
  std::string spaces;
  // Both forms of the space are six characters long.
  spaces.reserve(blanks * 6);
  for (size_t k = 0; k < blanks; ++k) spaces += aNumericSpaces ? "&#160;" : "&nbsp;";
  return spaces + out.substr(blanks);
}

THTMLFormat::THTMLFormat() : FOptions(std::make_unique<THTMLFormatOptions>()) {}
THTMLFormat::~THTMLFormat() = default;

// Replaces the options the base constructor made; the shared code reads its settings through
// FOptions and so sees these.
TXHTMLFormat::TXHTMLFormat() { FOptions = std::make_unique<TXHTMLFormatOptions>(); }

// Only fills the page buffer; text meant for the document itself has to call
// TExtraFormat::WriteText.
void THTMLFormat::WriteText(const std::string& aText) { FPage += aText; }

void THTMLFormat::StartDocument() {
  TExtraFormat::StartDocument();
  FOptions->AssignFrom(SettingsSection());
  ItemsToExport = FOptions->ItemsToExport;
  // Stays set until the first WriteItems, which also tells EndDocument whether a page was written
  // at all.
  FHeaderPending = true;
  FFontKeys.Clear();
  FFontRules.Clear();
  // Forgets the previous document's files, so cancelling this one doesn't delete them.
  FWrittenFiles.clear();
}

void TXHTMLFormat::StartDocument() {
  THTMLFormat::StartDocument();
  OutputKind = 1;
}

void THTMLFormat::EndDocument() {
  // A document without pages has no header to close.
  if (FOptions->SingleFileOutput && !FHeaderPending) TExtraFormat::WriteText("</body>" + kCRLF + "</html>" + kCRLF);
  FFontKeys.Clear();
  FFontRules.Clear();
  TExtraFormat::EndDocument();
}

void THTMLFormat::CancelDocument() {
  // The page in progress is dropped uncommitted, before the finished files are removed.
  FPageFile.reset();
  FPage.clear();
  // Failures are ignored, so one file that can't be removed doesn't keep the others from going.
  std::error_code ignored;
  for (const std::string& name : FWrittenFiles) std::filesystem::remove(name, ignored);
  for (const TImageCRC& image : ImageCRCs)
    if (!image.FileName.empty()) std::filesystem::remove(FileFolder(FileName) + image.FileName, ignored);
  FWrittenFiles.clear();
}

std::string THTMLFormat::PageFileName(int32_t aNumber, bool aWithFolder) const {
  if (FOptions->UseTextFileName) return NumberedFileName(FileName, aNumber, aWithFolder);
  // Page 2 is RPT0002.HTM here, or report0002.htm above when the document is report.htm. Links use
  // the same function without the folder, so they always match the files.
  return (aWithFolder ? FileFolder(FileName) : std::string()) + NumberedFileName("RPT.HTM", aNumber, false);
}

void THTMLFormat::StartPage() {
  TExtraFormat::StartPage();
  FPage.clear();
  // FPageFile stays null for single-file output, and FlushPage takes that as the sign to write to
  // the document.
  if (FOptions->SingleFileOutput) return;
  const std::string name = PageFileName(PageCount, true);
  try {
    FPageFile = std::make_unique<TPendingFileStream>(name);
  } catch (const std::exception&) {
    throw Exception("File Error: " + name);
  }
}

void THTMLFormat::EndPage() {
  TExtraFormat::EndPage();
  // Closes the cell and table that WriteItems opened, so the navigation comes below the page.
  WriteText("  </td></tr>" + kCRLF + "</table>" + kCRLF);
  if (!FOptions->SingleFileOutput && FOptions->ShowLinks) WriteNavigation();
  if (!FOptions->SingleFileOutput) WriteText("</body>" + kCRLF + "</html>" + kCRLF);
  FlushPage();
}

void THTMLFormat::FlushPage() {
  if (!FPageFile) {
    TExtraFormat::WriteText(FPage);
    FPage.clear();
    return;
  }
  // Copied because FPageFile is gone by the time the name is used.
  const std::string name = FPageFile->FileName();
  try {
    FPageFile->WriteBuffer(FPage.data(), static_cast<int64_t>(FPage.size()));
    FPageFile->Commit();
  } catch (const std::exception&) {
    // Drops the failed file uncommitted; the name isn't recorded, and the next StartPage clears
    // the buffer.
    FPageFile.reset();
    throw Exception("File Error: " + name);
  }
  FPageFile.reset();
  FPage.clear();
  // Recorded only after the Commit, so the list holds just files that this document put in place.
  FWrittenFiles.push_back(name);
}

void THTMLFormat::WriteNavigation() {
  const bool last = PageInfo.LastPage;
  // A lone page has nothing to link to.
  if (PageCount == 1 && last) return;
  const auto link = [&](int32_t aNumber, const std::string& aText) {
    // The link texts are markup from the settings and aren't escaped; XHTML only gets their
    // references completed. The next page's name can be written before its file exists because it
    // depends on the number alone.
    return "<a href=\"" + Escape(FOptions->BaseURL + PageFileName(aNumber, false)) + "\">" +
           (IsXHTML() ? CompleteReferences(aText) : aText) + "</a>";
  };
  std::string links;
  if (PageCount > 1) links = link(PageCount - 1, FOptions->BackLink);
  // Of three pages, the first gets only the forward link, the second both with a blank between,
  // and the third only the back link.
  if (!last) links += (links.empty() ? "" : " ") + link(PageCount + 1, FOptions->ForwardLink);
  WriteText("<h1><b><p align=\"center\">" + links + "</p></b></h1>");
}

std::string THTMLFormat::RegisterFontClass(const TFont& aFont, bool aAdd) {
  const std::string key = FontKey(aFont);
  const int found = IndexOfExact(FFontKeys, key);
  // The two lists run in parallel: the font at index 0 has the rule for class F1.
  if (found >= 0) return "F" + Num(found + 1);
  if (aAdd) {
    FFontKeys.Add(key);
    // The key is already added, so the count is the new font's number.
    FFontRules.Add(ClassRule(aFont, FFontKeys.Count()));
  }
  // Empty even when the font was just added; a caller that needs the class name has to ask again.
  return std::string();
}

void THTMLFormat::WriteItems(const std::vector<TReportItem*>& aItems) {
  // Separate files need a header each, a single file only before its first page. Fonts first met
  // on later pages of a single file are therefore missing from its rules, and TextBlock writes
  // them inline. With separate files the lists keep growing, so a header also carries the rules of
  // earlier pages.
  if (!FOptions->SingleFileOutput || FHeaderPending) {
    for (const TReportItem* item : aItems)
      if (item->Kind == ikText) RegisterFontClass(static_cast<const TReportTextItem*>(item)->Font, true);
    FHeaderPending = false;
    WriteHeader();
  }
  // The blocks are positioned absolutely and take up no room, so this table reserves the page's
  // width and height.
  WriteText("<table border=\"0\" cellpadding=\"0\" cellspacing=\"0\" width=\"" + Num(Pixels(PageInfo.Width)) + "\">" +
            "<tr valign=\"top\">" + kCRLF + "  <td height=\"" + Num(Pixels(PageInfo.Height)) + "\">" + kCRLF);
  // The index becomes the z-index, so later items lie over earlier ones, as in the report.
  for (size_t i = 0; i < aItems.size(); ++i) WriteText(Block(*aItems[i], static_cast<int32_t>(i)));
}

void THTMLFormat::WriteHeader() {
  if (IsXHTML()) {
    // The declared encoding is that of the bytes written: the active code page.
    WriteText("<?xml version=\"1.0\" encoding=\"" + CodePageCharsetName(ActiveCodePage()) + "\"?>" + kCRLF +
              "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" \"xhtml1-transitional.dtd\">" + kCRLF +
              "<html xmlns=\"http://www.w3.org/1999/xhtml\">" + kCRLF);
  } else {
    WriteText("<html>" + kCRLF);
  }
  std::string head = "<head>" + kCRLF + "<title>" + Escape(PageInfo.DocumentName) + "</title>" + kCRLF;
  if (!FOptions->ExternalStyleSheet.empty())
    head += "<LINK rel=\"stylesheet\" href=\"" + Escape(FOptions->ExternalStyleSheet) + "\" type=\"text/css\"" +
            (IsXHTML() ? " />" : ">") + kCRLF;
  // Makes the left and top values of each block count from the page's corner.
  head += "<style>" + kCRLF + "div { position: absolute }" + kCRLF;
  for (int i = 0; i < FFontRules.Count(); ++i) head += FFontRules.Get(i) + kCRLF;
  // Placed after the generated rules, so the user's own rules win where both are equally specific.
  head += FOptions->InlineStyleSheet + kCRLF + "</style>" + kCRLF;
  const auto meta = [&](const std::string& aName, const std::string& aContent) {
    return "<meta name=\"" + aName + "\" content=\"" + Escape(aContent) + "\"></meta>" + kCRLF;
  };
  head += meta("author", FOptions->Author) + meta("description", FOptions->Description) +
          meta("keywords", FOptions->Keywords) + "<meta name=\"generator\" content=\"TVivarErozuva\"></meta>" + kCRLF;
  // Browsers read the bytes in the charset declared here, so it is always the text's code page.
  head += "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=" + CodePageCharsetName(ActiveCodePage()) +
          "\"></meta>" + kCRLF;
  WriteText(head + "</head>" + kCRLF + "<body leftmargin=\"0\" topmargin=\"0\">" + kCRLF);
}

std::string THTMLFormat::Block(TReportItem& aItem, int32_t aIndex) {
  int64_t top = Pixels(aItem.Top);
  if (FOptions->SingleFileOutput) {
    // In a single file the pages lie below each other. On page 3 with a height of 297000 microns
    // the offset is 594000, or 2245 pixels on a 96 per inch screen. The product is formed in 64
    // bits and capped, because Pixels takes 32.
    const int64_t offset = static_cast<int64_t>(PageCount - 1) * PageInfo.Height;
    top += Pixels(static_cast<int32_t>(std::min<int64_t>(offset, INT32_MAX)));
  }
  const int32_t width = Pixels(aItem.Width), height = Pixels(aItem.Height);
  // The style attribute is left open on purpose. Each body may add declarations and must then
  // close the attribute and the tag itself, so a new kind of block has to begin the same way.
  const std::string open = "<div style=\"left: " + Num(Pixels(aItem.Left)) + "px;top: " + Num(top) +
                           "px;width: " + Num(width) + "px;height: " + Num(height) + "px;z-index: " + Num(aIndex) +
                           ";line-height: 1.1;";
  std::string body;
  switch (aItem.Kind) {
    case ikText: body = TextBlock(static_cast<const TReportTextItem&>(aItem), width, height); break;
    case ikImage:
    case ikBarCode: body = PictureBlock(static_cast<TReportImageItem&>(aItem), width, height); break;
    case ikLine:
    case ikShape: body = DrawingBlock(aItem, width, height); break;
    case ikRichText: body = "\">" + RTFToHTML(static_cast<TReportRichTextItem&>(aItem), IsXHTML()); break;
    // Check boxes and dropped items have no block.
    default: return std::string();
  }
  return open + body + "</div>" + kCRLF;
}

std::string THTMLFormat::TextBlock(const TReportTextItem& aItem, int32_t aWidth, int32_t aHeight) {
  const bool wrapped = aItem.IsMemo || aItem.WordWrap;
  std::string style;
  if (!aItem.Transparent) style += "background-color: " + ColorToHTML(aItem.Color) + ";";
  if (!aItem.AutoSize) {
    // Cuts off text that runs beyond a fixed-size item; an AutoSize item may overflow its box.
    style += "clip: rect(0px," + Num(aWidth) + "px," + Num(aHeight) + "px,0px);";
    // The font size in pixels: 12 points give 16 at 96 per inch. Coming later in the same style,
    // it overrides the 1.1 that Block wrote.
    const int32_t lineHeight = std::abs(MulDiv(aItem.Font.GetSize(), ScreenPixelsPerInch, 72));
    if (wrapped) style += "line-height: " + Num(lineHeight) + "px;";
  }
  if (aItem.Alignment == 2) style += "text-align: right;";
  if (aItem.Alignment == 1) style += "text-align: center;";
  // Only a lookup: the header is already out, so a rule added now would be missing from it.
  const std::string fontClass = RegisterFontClass(aItem.Font, false);
  if (fontClass.empty())
    style += InlineFont(aItem.Font) + "\">";
  else
    style += "\" class=\"" + fontClass + "\">";
  return style + TextContent(aItem);
}

std::string THTMLFormat::TextContent(const TReportTextItem& aItem) {
  if (aItem.IsMemo || aItem.WordWrap) {
    // Escaping comes first, or the break tags would be escaped too. The CR becomes the break and
    // the LF is then removed, so a CR LF gives one break and not two.
    const std::string text = ReplaceEvery(Escape(aItem.WrappedText.Text()), "\r", IsXHTML() ? "<br />" : "<br>");
    return ReplaceEvery(text, "\n", "");
  }
  std::string target;
  // The link keeps the whole text as its address but shows only what follows the scheme, so
  // mailto:x appears as x.
  if (GetLinkTarget(aItem.Text, target))
    return "<a href=\"" + Escape(aItem.Text) + "\">" + Escape(target) + "</a>";
  return Escape(aItem.Text);
}

std::string THTMLFormat::ImageTag(const std::string& aName, int32_t aWidth, int32_t aHeight) const {
  return "<img src=\"" + Escape(FOptions->BaseURL + aName) + "\" width=\"" + Num(aWidth) + "\" height=\"" +
         Num(aHeight) + (IsXHTML() ? "\" border=\"0\" />" : "\" border=\"0\">");
}

std::string THTMLFormat::PictureBlock(TReportImageItem& aItem, int32_t aWidth, int32_t aHeight) {
  const TPixelFormat format = FOptions->PixelFormat;
  // Rounding can bring a thin item down to zero pixels, so each side is at least 1.
  const TRect box{0, 0, std::max(1, aWidth), std::max(1, aHeight)};
  TBitmap bitmap(box.Right, box.Bottom, format);
  RenderImage(&bitmap, bitmap.Canvas(), ScreenPixelsPerInch, format, false, false, true, box, aItem);
  const std::string name = SaveImageFile(bitmap, FOptions->UseTextFileName);
  std::string out = "\">";
  if (FOptions->ZoomableImages) {
    TBitmap natural(1, 1, format);
    // The second picture, rendered with other flags, is the target of the link around the first.
    RenderImage(&natural, natural.Canvas(), ScreenPixelsPerInch, format, true, true, true, box, aItem);
    out += "<a href=\"" + Escape(FOptions->BaseURL + SaveImageFile(natural, FOptions->UseTextFileName)) + "\">";
  }
  // The size is read from the bitmap after rendering, not from the item.
  out += ImageTag(name, bitmap.GetWidth(), bitmap.GetHeight());
  return FOptions->ZoomableImages ? out + "</a>" : out;
}

std::string THTMLFormat::DrawingBlock(const TReportItem& aItem, int32_t aWidth, int32_t aHeight) {
  // The bitmap gets a minimum size, but the drawing still uses the item's own box.
  TBitmap bitmap(std::max(1, aWidth), std::max(2, aHeight), FOptions->PixelFormat);
  FillWhite(bitmap);
  const TRect box{0, 0, aWidth, aHeight};
  const bool line = aItem.Kind == ikLine;
  if (line)
    DrawLine(bitmap.Canvas(), static_cast<const TReportLineItem&>(aItem), box);
  else
    DrawShape(bitmap.Canvas(), static_cast<const TReportShapeItem&>(aItem), box);
  const std::string name = SaveImageFile(bitmap, FOptions->UseTextFileName);
  // A horizontal line can be 0 pixels high, and an image of that height wouldn't show, so lines
  // are given one more pixel each way.
  return "\">" + ImageTag(name, line ? aWidth + 1 : aWidth, line ? aHeight + 1 : aHeight);
}
