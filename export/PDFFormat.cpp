/*
 * Writes a report as a PDF in one forward pass, object by object. StartDocument writes the header
 * and catalog, each page goes through StartPage, WriteItems and EndPage in that order, and
 * EndDocument adds fonts, information, page tree and cross-reference table. Output runs through
 * WriteText and WriteRaw, which count bytes in FBytes or, between BeginStream and EndStream,
 * gather them in FCapture for compression and encryption. Objects refer to each other by number,
 * so a number is often handed out before its object is written. New output must use these methods,
 * or the recorded offsets no longer match.
 */
#include "export/PDFFormat.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "export/ExtraUtils.h"
#include "platform/core/DateFormat.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exception.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/Jpeg.h"

namespace {

// Distance of a Bezier control point from the end of a quarter circle, as a fraction of the
// radius: 4/3 * (sqrt(2) - 1), rounded.
constexpr long double kKappa = 0.5523L;

std::string F(long double aValue) { return FloatToPDF(static_cast<double>(aValue)); }
std::string Black() { return ColorToPDFRGB(clBlack); }
// Both sides go through ColorToRGB, so a system colour that resolves to black counts as black too.
bool IsBlack(TColor aColor) { return ColorToRGB(aColor) == ColorToRGB(clBlack); }

// Returns the data in zlib format, which /FlateDecode reads. Empty input still gives a short valid
// stream, so a page without drawn items needs no special case.
std::string Compress(const std::string& aData, int aLevel) {
  // compressBound gives the largest size the result can have; compress2 then replaces size with
  // the bytes really used, and the resize below cuts off the rest.
  uLongf size = compressBound(static_cast<uLong>(aData.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(aData.data()),
                static_cast<uLong>(aData.size()), aLevel) != Z_OK)
    throw Exception("Cannot compress a PDF stream");
  out.resize(size);
  return out;
}

// Tells which items become image objects. WriteItems relies on it to decide whether a rich text
// item is drawn as a picture or as text, so both paths must use the same option.
bool IsImageKind(const TReportItem& aItem, bool aRichTextAsImage) {
  return aItem.Kind == ikImage || aItem.Kind == ikBarCode || aItem.Kind == ikCheckBox ||
         (aItem.Kind == ikRichText && aRichTextAsImage);
}

// Rich text is shown as text in Arial 9 unless it is drawn as a picture.
TFont RichTextFont() {
  TFont font;
  font.SetName("Arial");
  font.SetSize(9);
  return font;
}

bool HasLink(const TReportItem& aItem) {
  if (aItem.Kind != ikText) return false;
  const auto& text = static_cast<const TReportTextItem&>(aItem);
  // Upper-casing makes the search ignore case, and the match may stand anywhere in the text.
  return !text.IsMemo && UpperCase(text.Text).find("HTTP://") != std::string::npos;
}

}  // namespace

TPDFFormat::TPDFFormat() = default;
TPDFFormat::~TPDFFormat() = default;

long double TPDFFormat::Points(int32_t aMicrons) const { return MicronsToPointsExact(aMicrons); }
// PDF measures y upwards from the bottom of the page, the report downwards from the top. On a page
// 842 points high, 25400 microns (72 points) from the top becomes y = 770.
long double TPDFFormat::PageTop(int32_t aMicrons) const { return FPageHeight - MicronsToPointsExact(aMicrons); }

// Output primitives

void TPDFFormat::WriteText(const std::string& aText) {
  // While a stream is captured nothing reaches the output and FBytes stands still. The line end is
  // left out of raw streams, where it would corrupt binary data.
  if (FCapturing) {
    FCapture += aText;
    if (!FRaw) FCapture += "\r\n";
    return;
  }
  WriteRaw(aText);
  WriteRaw("\r\n");
}

void TPDFFormat::WriteRaw(const std::string& aText) {
  if (FCapturing) {
    FCapture += aText;
    return;
  }
  // The base class is named explicitly because the unqualified call would run this class's
  // WriteText, which calls back here. The count must grow by exactly what is written, since object
  // offsets are read from it.
  TExtraFormat::WriteText(aText);
  FBytes += static_cast<int64_t>(aText.size());
}

void TPDFFormat::RecordObjectOffset(int32_t aNumber) {
  // Objects are not written in number order: 2 and 3 come near the end of the document. The table
  // therefore grows to fit the number, and the slots skipped hold 0 until their object is opened.
  if (FOffsets.size() <= static_cast<size_t>(aNumber)) FOffsets.resize(static_cast<size_t>(aNumber) + 1, 0);
  FOffsets[static_cast<size_t>(aNumber)] = FBytes;
}

// Must not be called between BeginStream and EndStream: the header would land in the stream's data
// and the offset would be that of the stream's start.
void TPDFFormat::OpenObject(int32_t aNumber) {
  RecordObjectOffset(aNumber);
  WriteText(std::to_string(aNumber) + " 0 obj");
}

// The caller has already written the stream's dictionary, with its /Length as a reference, because
// the length is known only after compression. "stream" is written before capturing starts so that
// it goes to the output and not into the data.
void TPDFFormat::BeginStream(bool aRaw) {
  WriteText("stream");
  FCapturing = true;
  FRaw = aRaw;
  FCapture.clear();
}

// Finishes the object that holds the stream, then writes the object that its /Length refers to.
// aNumber must be the number of the stream's own object, since the encryption is given it.
void TPDFFormat::EndStream(int32_t aNumber, int32_t aLengthNumber) {
  // Capturing ends first, because the writes below must reach the output.
  FCapturing = false;
  std::string data = Compress(FCapture, Options.FastCompression ? 1 : 9);
  FCapture.clear();
  // clear() alone would keep the buffer's memory, which can be large after an image.
  FCapture.shrink_to_fit();
  // Encryption comes after compression, and the size written below is that of the final data, so
  // /Length matches the bytes in the file.
  FSecurity->EncryptStream(data, aNumber, 0);
  WriteRaw(data);
  // Puts a line end between the data and "endstream"; it is not part of the length.
  WriteText("");
  WriteText("endstream");
  WriteText("endobj");
  OpenObject(aLengthNumber);
  WriteText(std::to_string(data.size()));
  WriteText("endobj");
}

// Document

void TPDFFormat::StartDocument() {
  TExtraFormat::StartDocument();
  // The options are copied anew for each document, and ItemsToExport and the security object below
  // depend on them.
  Options.AssignFrom(GlobalOptions.PDF.get());
  ItemsToExport = Options.ItemsToExport;
  FFonts = std::make_unique<TPDFFontTable>(*this);
  FOffsets.clear();
  FNodes.clear();
  FImageNumbers.clear();
  FSecurity = std::make_unique<TPDFEncryption>(Options.OwnerPassword, Options.UserPassword, Options.Permissions,
                                               Options.Title + Options.Creator + Options.Author + Options.Keywords);
  FSecurity->Prepare();
  // Numbers 1 to 3 are fixed: 1 is the catalog, 2 the information dictionary and 3 the root of the
  // page tree. Other objects take their numbers from 4 up.
  FNextObject = 4;
  FBytes = 0;
  FPageTotal = 0;
  WriteText("%PDF-1.2");
  WriteCatalog();
}

void TPDFFormat::WriteCatalog() {
  OpenObject(1);
  WriteText("<< /Type /Catalog ");
  WriteText("/Pages 3 0 R ");
  WriteText("/ViewerPreferences << ");
  const TPDFViewerPreferences& p = Options.ViewerPreferences;
  if (p.Contains(TPDFViewerPreference::pvHideToolbar)) WriteText("/HideToolbar true ");
  if (p.Contains(TPDFViewerPreference::pvHideMenuBar)) WriteText("/HideMenubar true ");
  if (p.Contains(TPDFViewerPreference::pvHideWindowUI)) WriteText("/HideWindowUI true ");
  if (p.Contains(TPDFViewerPreference::pvFitWindow)) WriteText("/FitWindow true ");
  if (p.Contains(TPDFViewerPreference::pvCenterWindow)) WriteText("/CenterWindow true ");
  WriteText(">>");
  WriteText(">> ");
  WriteText("endobj");
}

void TPDFFormat::EndDocument() {
  // Fonts come last because later pages can still add fonts and glyphs. The pages already refer to
  // them through the object numbers in the font table.
  FFonts->WriteFontObjects(Options.AutoEmbedFonts, [this] {
    std::vector<std::string> names;
    for (int i = 0; i < Options.FontsToEmbed.Count(); ++i) names.push_back(Options.FontsToEmbed[i]);
    return names;
  }());
  WriteInformation();
  WritePageTree();
  // 0 stands for no encryption, and WriteCrossReference then leaves /Encrypt out of the trailer.
  int32_t encryption = 0;
  if (FSecurity->IsSecured()) {
    encryption = NextObjectNumber();
    OpenObject(encryption);
    WriteText(FSecurity->EncryptionDictionary());
    WriteText("endobj");
  }
  // Nothing may open an object after this call, because the table lists the offsets recorded so
  // far. The font table and security object are released only afterwards; the trailer still needs
  // the file identifier.
  WriteCrossReference(encryption);
  FFonts.reset();
  FSecurity.reset();
  FOffsets.clear();
  FNodes.clear();
  FImageNumbers.clear();
  TExtraFormat::EndDocument();
}

// aOpening ends with "<", which the ">" here closes. Hexadecimal lets the encrypted text hold any
// byte without escaping. The 2 is the number of the information object and must agree with the
// OpenObject call in WriteInformation.
std::string TPDFFormat::InfoEntry(const std::string& aOpening, const std::string& aText) {
  return aOpening + TPDFEncryption::ToHex(FSecurity->EncryptString(aText, 2, 0)) + ">";
}

void TPDFFormat::WriteInformation() {
  OpenObject(2);
  WriteText("<<");
  WriteText(InfoEntry("/Creator <", Options.Creator));
  // In this format "mm" is the month and "nn" the minutes.
  WriteText(InfoEntry("/CreationDate <", "D:" + FormatDateTime("yyyymmddhhnnss", Now())));
  WriteText(InfoEntry("/Title <", Options.Title));
  WriteText(InfoEntry("/Author <", Options.Author));
  WriteText(InfoEntry("/Producer <", "TVivarErozuva"));
  WriteText(InfoEntry("/Keywords <", Options.Keywords));
  WriteText(InfoEntry("/Subject <", Options.Subject));
  WriteText(">>");
  WriteText("endobj");
}

// Writes a tree of two levels: object 3 lists the nodes, and each node lists up to ten pages. The
// root's /Count is the number of pages, not of nodes: 23 pages give three nodes with counts 10, 10
// and 3, and a root count of 23.
void TPDFFormat::WritePageTree() {
  OpenObject(3);
  WriteText("<< /Type /Pages ");
  std::string kids = "/Kids [ ";
  for (const TPageNode& node : FNodes) kids += PDFRef(node.Number) + " ";
  WriteText(kids + " ] ");
  WriteText("/Count " + std::to_string(FPageTotal) + " >> ");
  WriteText("endobj");
  for (const TPageNode& node : FNodes) {
    OpenObject(node.Number);
    WriteText("<< /Type /Pages ");
    std::string pages = "/Kids [";
    for (int32_t page : node.Pages) pages += " " + PDFRef(page);
    WriteText(pages + " ] ");
    WriteText("/Count " + std::to_string(node.Pages.size()) + " ");
    WriteText("/Parent 3 0 R >> ");
    WriteText("endobj");
  }
}

void TPDFFormat::WriteCrossReference(int32_t aEncryption) {
  // Taken before "xref" is written, since startxref must give the position of that word.
  const int64_t start = FBytes;
  // The highest number handed out. Entry 0, the head of the free list, is extra, so both the
  // section header and /Size use entries + 1.
  const int32_t entries = FNextObject - 1;
  WriteText("xref");
  WriteText("0 " + std::to_string(entries + 1));
  WriteText("0000000000 65535 f");
  char line[32];
  for (int32_t n = 1; n <= entries; ++n) {
    const int64_t offset = static_cast<size_t>(n) < FOffsets.size() ? FOffsets[static_cast<size_t>(n)] : 0;
    // A cross-reference entry must be exactly 20 bytes: these 18 characters and the two of the
    // line end. Readers find an entry by multiplying its number by 20.
    std::snprintf(line, sizeof line, "%010lld 00000 n", static_cast<long long>(offset));
    WriteText(line);
  }
  WriteText("trailer");
  WriteText("<< /Root 1 0 R ");
  if (aEncryption) WriteText("/Encrypt " + PDFRef(aEncryption) + " ");
  const std::string id = FSecurity->FileIdentifier();
  WriteText("/ID [<" + id + "><" + id + ">] ");
  WriteText("/Info 2 0 R ");
  WriteText("/Size " + std::to_string(entries + 1) + " >> ");
  WriteText("startxref");
  WriteText(std::to_string(start));
  WriteRaw("%%EOF");
}

// Pages

void TPDFFormat::StartPage() {
  TExtraFormat::StartPage();
  FLinks.clear();
  // Whole points, used both for /MediaBox and for turning every y coordinate around, so the
  // drawing and the page box agree.
  FPageHeight = MicronsToPointsRounded(PageInfo.Height);
  FPageWidth = MicronsToPointsRounded(PageInfo.Width);
  // Pages 1, 11, 21 and so on start a new node. Its number is reserved now because the page names
  // it as /Parent, but the node is written in WritePageTree, once its pages are known.
  if (FPageTotal % 10 == 0) FNodes.push_back(TPageNode{NextObjectNumber(), {}});
  ++FPageTotal;
  const int32_t page = NextObjectNumber();
  FNodes.back().Pages.push_back(page);
  // The page dictionary stays open here; WriteItems completes and closes it. No other object may
  // be written in between.
  OpenObject(page);
  WriteText("<< /Type /Page ");
  WriteText("/Parent " + PDFRef(FNodes.back().Number) + " ");
}

// Prepares everything the page's content refers to, then draws the items into the content stream.
// The stream is still being captured on return, and EndPage closes it.
void TPDFFormat::WriteItems(const std::vector<TReportItem*>& aItems) {
  // The page dictionary and the resources name these objects before they are written. The numbers
  // of the content, its length and the procedure set are still needed in EndPage.
  FContent = NextObjectNumber();
  FContentLength = NextObjectNumber();
  FProcSet = NextObjectNumber();
  FResources = NextObjectNumber();
  FAnnotations = NextObjectNumber();

  // These lists and imageOf run parallel to aItems. A font position of 0 is a real font, so fontOf
  // counts only for items shown as text.
  std::vector<int> fontOf(aItems.size(), 0);
  std::vector<std::string> richTextOf(aItems.size());
  const TFont richTextFont = RichTextFont();
  for (size_t i = 0; i < aItems.size(); ++i) {
    if (aItems[i]->Kind == ikRichText && !Options.RichTextAsImage) {
      auto& richText = static_cast<TReportRichTextItem&>(*aItems[i]);
      if (richText.RichEdit) richText.RichEdit->PlainText(richTextOf[i]);
      fontOf[i] = FFonts->Register(richTextFont);
      // The runs themselves are not needed yet; the call enters any fallback font before the
      // resources are written.
      FFonts->Runs(fontOf[i], richTextFont, richTextOf[i]);
    }
    if (aItems[i]->Kind != ikText) continue;
    auto& text = static_cast<TReportTextItem&>(*aItems[i]);
    fontOf[i] = FFonts->Register(text.Font);
    // Characters drawn by a fallback face need its font among this page's resources.
    FFonts->Runs(fontOf[i], text.Font, text.IsMemo || text.WordWrap ? text.WrappedText.Text() : text.Text);
  }

  WriteText("/MediaBox [0 0 " + std::to_string(FPageWidth) + " " + std::to_string(FPageHeight) + "] ");
  WriteText("/Resources " + PDFRef(FResources));
  WriteText("/Annots " + PDFRef(FAnnotations));
  WriteText("/Contents " + PDFRef(FContent) + " >> ");
  WriteText("endobj");

  FHasImages = false;
  // 0 means that the item has no image, which is free for this use because image numbers start
  // above 3. Images are written here, after the page dictionary is closed and before the content
  // stream opens, since each is an object of its own.
  std::vector<int32_t> imageOf(aItems.size(), 0);
  for (size_t i = 0; i < aItems.size(); ++i)
    if (IsImageKind(*aItems[i], Options.RichTextAsImage)) {
      FHasImages = true;
      imageOf[i] = ImageObject(*aItems[i]);
    }
  // Each link is written as an object first, and the annotation array then lists the numbers
  // gathered in FLinks. A page without links gets an empty array.
  for (TReportItem* item : aItems)
    if (HasLink(*item)) WriteLink(static_cast<const TReportTextItem&>(*item));

  OpenObject(FAnnotations);
  WriteText("[ ");
  for (int32_t link : FLinks) WriteText(PDFRef(link) + " ");
  WriteText("] ");
  WriteText("endobj");

  OpenObject(FResources);
  WriteText("<<");
  if (FFonts->Count() > 0) {
    WriteText("/Font << ");
    // Lists all fonts the document has used so far, including those of earlier pages. The name is
    // the table position, so /F3 means the same font on every page.
    for (size_t i = 0; i < FFonts->Count(); ++i)
      WriteText("/F" + std::to_string(i) + " " + PDFRef((*FFonts)[static_cast<int>(i)].ObjectNumber) + " ");
    WriteText(">>");
  }
  if (FHasImages) {
    WriteText("/XObject << ");
    // An image that several items share is one entry: a name appears once in a dictionary.
    std::vector<int32_t> listed;
    for (int32_t number : imageOf)
      if (number && std::find(listed.begin(), listed.end(), number) == listed.end()) {
        listed.push_back(number);
        WriteText("/Im" + std::to_string(number) + " " + PDFRef(number) + " ");
      }
    WriteText(">>");
  }
  WriteText("/ProcSet " + PDFRef(FProcSet));
  WriteText(">>");
  WriteText("endobj");

  OpenObject(FContent);
  WriteText("<< /Length " + PDFRef(FContentLength) + " /Filter /FlateDecode >> ");
  BeginStream(false);
  FTextState = 0;
  for (size_t i = 0; i < aItems.size(); ++i) {
    TReportItem& item = *aItems[i];
    if (item.Kind == ikDropped) continue;
    // PDF allows no path, cm or Do operator inside a text object, so open text is ended before an
    // item of another kind is drawn.
    if (item.Kind != ikText) CloseTextAll();
    switch (item.Kind) {
      case ikText: DrawTextItem(static_cast<TReportTextItem&>(item), fontOf[i]); break;
      case ikShape: DrawShape(static_cast<const TReportShapeItem&>(item)); break;
      case ikLine: DrawLine(static_cast<const TReportLineItem&>(item)); break;
      case ikRichText:
        if (imageOf[i])
          DrawImage(item, imageOf[i]);
        else
          DrawRichTextAsText(item, fontOf[i], richTextFont, richTextOf[i]);
        break;
      default:
        if (imageOf[i]) DrawImage(item, imageOf[i]);
        break;
    }
  }
  CloseTextAll();
}

void TPDFFormat::EndPage() {
  TExtraFormat::EndPage();
  // Closes the content stream opened in WriteItems. It has to precede the procedure set, which
  // would otherwise be captured as page content.
  EndStream(FContent, FContentLength);
  OpenObject(FProcSet);
  WriteText(FHasImages ? "[ /PDF /Text /ImageC ] " : "[ /PDF /Text ] ");
  WriteText("endobj");
}

// Images

int32_t TPDFFormat::ImageObject(TReportItem& aItem) {
  const bool mask = aItem.Kind == ikCheckBox, richText = aItem.Kind == ikRichText;
  const bool oneBit = Options.PixelFormat == TPixelFormat::pf1bit ||
                      (richText && Options.RichEditPixelFormat == TPixelFormat::pf1bit);
  const TPixelFormat format = oneBit ? TPixelFormat::pf1bit : TPixelFormat::pf24bit;
  const int32_t ppi = Options.PixelsPerInch;
  TRect box{0, 0, MicronsToPixels(aItem.Width, ppi), MicronsToPixels(aItem.Height, ppi)};
  TBitmap bitmap(1, 1, format);
  if (mask) {
    RenderTextBitmap(bitmap, static_cast<const TReportTextItem&>(aItem), ppi, box);
  } else if (richText) {
    bitmap.SetSize(std::max(1, box.Width()), std::max(1, box.Height()));
    FillWhite(bitmap);
    DrawRichText(&bitmap, bitmap.Canvas(), ppi, false, box, static_cast<TReportRichTextItem&>(aItem));
  } else {
    auto& image = static_cast<TReportImageItem&>(aItem);
    const bool natural = aItem.Kind == ikBarCode || !Options.ScaleImages;
    // Only a scaled image has its bitmap sized to the item's box in advance; for natural size the
    // bitmap goes to RenderImage as it was made.
    if (!natural) bitmap.SetSize(box.Width(), box.Height());
    RenderImage(&bitmap, bitmap.Canvas(), ppi, format, natural, aItem.Kind == ikBarCode, natural, box, image);
  }
  const int found = FindImage(bitmap, std::string(), true);
  // The position FindImage returns indexes FImageNumbers, so a number has to be appended for each
  // new bitmap, in the order in which they come.
  if (found >= 0) return FImageNumbers[static_cast<size_t>(found)];
  const int32_t number = NextObjectNumber();
  FImageNumbers.push_back(number);
  WriteImageObject(number, bitmap, mask);
  return number;
}

void TPDFFormat::WriteImageObject(int32_t aNumber, TBitmap& aBitmap, bool aMask) {
  const int32_t length = NextObjectNumber();
  const bool oneBit = aBitmap.GetPixelFormat() == TPixelFormat::pf1bit;
  // JPEG is kept for colour pictures; masks and one-bit bitmaps are stored as plain rows.
  const bool jpeg = Options.ImageFormat == TReportImageFormat::riJPEG && !aMask && !oneBit;
  OpenObject(aNumber);
  WriteText("<< /Type /XObject /Subtype /Image");
  WriteText("/Name /Im" + std::to_string(aNumber));
  WriteText("/Width " + std::to_string(aBitmap.GetWidth()) + " /Height " + std::to_string(aBitmap.GetHeight()));
  if (aMask) {
    WriteText("/ImageMask true");
    WriteText("/BitsPerComponent 1");
    WriteText("/Decode [0 1]");
    WriteText("/Interpolate true");
  } else if (oneBit) {
    WriteText("/BitsPerComponent 1");
    WriteText("/ColorSpace /DeviceGray");
  } else {
    WriteText("/BitsPerComponent 8");
    WriteText("/ColorSpace /DeviceRGB");
  }
  // Filters are listed in decoding order. EndStream compresses every stream, so JPEG data is
  // inflated first and then decoded as JPEG.
  WriteText(jpeg ? "/Filter [ /FlateDecode /DCTDecode ]" : "/Filter /FlateDecode");
  WriteText("/Length " + PDFRef(length) + " >> ");
  BeginStream(true);
  if (jpeg) {
    TJPEGImage image;
    image.Assign(&aBitmap);
    std::ostringstream data;
    image.SaveToStream(data);
    WriteRaw(data.str());
  } else {
    const int32_t w = aBitmap.GetWidth();
    // One-bit rows are rounded up to whole bytes: a width of 10 takes (10 + 7) / 8 = 2 bytes. At
    // 24 bits the same width takes 30. Only this many bytes of each scan line are stored, without
    // padding.
    const size_t rowBytes = oneBit ? static_cast<size_t>((w + 7) / 8) : static_cast<size_t>(w) * 3;
    FCapture.reserve(rowBytes * static_cast<size_t>(aBitmap.GetHeight()));
    for (int32_t y = 0; y < aBitmap.GetHeight(); ++y) {
      const uint8_t* row = aBitmap.ScanLine(y);
      if (oneBit) {
        FCapture.append(reinterpret_cast<const char*>(row), rowBytes);
        continue;
      }
      for (int32_t x = 0; x < w; ++x) {
        // /DeviceRGB expects red first, so the three bytes are stored in reverse.
        const uint8_t* p = row + 3 * x;  // blue, green, red
        FCapture += static_cast<char>(p[2]);
        FCapture += static_cast<char>(p[1]);
        FCapture += static_cast<char>(p[0]);
      }
    }
  }
  EndStream(aNumber, length);
}

void TPDFFormat::DrawImage(const TReportItem& aItem, int32_t aNumber) {
  const int32_t w = MicronsToPointsRounded(aItem.Width), h = MicronsToPointsRounded(aItem.Height);
  const int32_t x = MicronsToPointsRounded(aItem.Left);
  // The lower edge of the image: with a page height of 842, a top of 100 and a height of 50, y is
  // 692.
  const int32_t y = FPageHeight - MicronsToPointsRounded(aItem.Top) - h;
  WriteText("q");
  // An image mask is painted in the current fill colour, so black is set explicitly.
  WriteText(Black() + " rg");
  // PDF draws an image into a square of one unit; this matrix stretches it to w by h and moves its
  // lower left corner to x, y. The q and Q around it keep the matrix from affecting later items.
  WriteText(std::to_string(w) + " 0 0 " + std::to_string(h) + " " + std::to_string(x) + " " + std::to_string(y) + " cm");
  WriteText("/Im" + std::to_string(aNumber) + " Do");
  WriteText("Q");
}

// Links, shapes and lines

void TPDFFormat::WriteLink(const TReportTextItem& aItem) {
  const int32_t number = NextObjectNumber();
  FLinks.push_back(number);
  const long double x1 = Points(aItem.Left + aItem.TextOffset), y2 = PageTop(aItem.Top);
  const long double y1 = y2 - Points(aItem.Height), x2 = x1 + Points(aItem.Width);
  OpenObject(number);
  WriteText("<<");
  WriteText("/Type /Annot /Subtype /Link");
  WriteText("/Rect [" + F(x1) + " " + F(y1) + " " + F(x2) + " " + F(y2) + " ]");
  WriteText("/C [ 0.7 0 0 ]");
  WriteText("/Border [ 0 0 0 ]");
  // The string is encrypted under the number of the annotation that contains it.
  WriteText("/A << /S /URI /URI <" + TPDFEncryption::ToHex(FSecurity->EncryptString(aItem.Text, number, 0)) + "> >>");
  WriteText(">>");
  WriteText("endobj");
}

// Writes only what differs from a solid line. The pattern stays in force until Q, so callers must
// be between q and Q.
void TPDFFormat::PenStyle(TPenStyle aStyle) {
  switch (aStyle) {
    case TPenStyle::psDash: WriteText("[ 10 4 ] 0 d"); break;
    case TPenStyle::psDot: WriteText("[ 2 2 ] 0 d"); break;
    case TPenStyle::psDashDot: WriteText("[ 8 3 2 3 ] 0 d"); break;
    case TPenStyle::psDashDotDot: WriteText("[ 7 3 2 2 2 3 ] 0 d"); break;
    case TPenStyle::psClear: WriteText(ColorToPDFRGB(clWhite) + " RG"); break;
    default: break;
  }
}

// Draws a quarter ellipse from a to b as one Bezier curve; the current point must already be a.
// aHorizontalFirst tells whether the curve leaves a horizontally and reaches b vertically, or the
// reverse. From (0, 10) to (10, 0) with true, the control points are (5.523, 10) and (10, 5.523).
void TPDFFormat::Arc(long double ax, long double ay, long double bx, long double by, bool aHorizontalFirst) {
  const long double c1x = aHorizontalFirst ? ax + kKappa * (bx - ax) : ax;
  const long double c1y = aHorizontalFirst ? ay : ay + kKappa * (by - ay);
  const long double c2x = aHorizontalFirst ? bx : bx + kKappa * (ax - bx);
  const long double c2y = aHorizontalFirst ? by + kKappa * (ay - by) : by;
  std::string line;
  for (long double v : {c1x, c1y, c2x, c2y, bx, by}) line += FormatDot("###0.000", static_cast<double>(v)) + " ";
  WriteText(line + "c");
}

// x, y is the upper left corner, and y falls towards the bottom. The path runs clockwise from the
// top edge and its last arc ends at the starting point, so it closes itself. It is only built
// here; the caller paints it.
void TPDFFormat::RoundRect(long double x, long double y, long double w, long double h, long double rx,
                           long double ry) {
  WriteText(F(x + rx) + " " + F(y) + " m");
  WriteText(F(x + w - rx) + " " + F(y) + " l");
  Arc(x + w - rx, y, x + w, y - ry, true);
  WriteText(F(x + w) + " " + F(y - h + ry) + " l");
  Arc(x + w, y - h + ry, x + w - rx, y - h, false);
  WriteText(F(x + rx) + " " + F(y - h) + " l");
  Arc(x + rx, y - h, x, y - h + ry, true);
  WriteText(F(x) + " " + F(y - ry) + " l");
  Arc(x, y - ry, x + rx, y, false);
}

void TPDFFormat::DrawShape(const TReportShapeItem& aItem) {
  const long double X = Points(aItem.Left), Y = PageTop(aItem.Top), W = Points(aItem.Width), H = Points(aItem.Height);
  WriteText("q");
  // Width, colours and pattern are set before the path begins, because PDF permits no such change
  // between building a path and painting it.
  if (aItem.Pen.GetWidth() != 1) WriteText(F(aItem.Pen.GetWidth() * 0.75L) + " w");
  if (!IsBlack(aItem.Pen.GetColor())) WriteText(ColorToPDFRGB(aItem.Pen.GetColor()) + " RG");
  PenStyle(aItem.Pen.GetStyle());
  if (!IsBlack(aItem.Brush.GetColor())) WriteText(ColorToPDFRGB(aItem.Brush.GetColor()) + " rg");
  // Squares use the shorter side and are centred in the box: for W = 100 and H = 60, s is 60 and
  // the square starts 20 points to the right of X, with no shift in y.
  const long double s = std::min(W, H);
  const long double sx = X + (W - s) / 2, sy = Y - (H - s) / 2;
  const long double rx = MicronsToPointsRounded(aItem.XCornerRound) / 2;
  const long double ry = MicronsToPointsRounded(aItem.YCornerRound) / 2;
  switch (aItem.ShapeKind) {
    case skCircle:
    case skEllipse:
      WriteText(F(X + W / 2) + " " + F(Y) + " m");
      Arc(X + W / 2, Y, X + W, Y - H / 2, true);
      Arc(X + W, Y - H / 2, X + W / 2, Y - H, false);
      Arc(X + W / 2, Y - H, X, Y - H / 2, true);
      Arc(X, Y - H / 2, X + W / 2, Y, false);
      break;
    case skSquare: WriteText(F(sx) + " " + F(sy - s) + " " + F(s) + " " + F(s) + " re"); break;
    case skRoundRect: RoundRect(X, Y, W, H, rx, ry); break;
    case skRoundSquare: RoundRect(sx, sy, s, s, rx, ry); break;
    // The re operator takes the lower left corner, hence Y - H.
    default: WriteText(F(X) + " " + F(Y - H) + " " + F(W) + " " + F(H) + " re"); break;
  }
  const bool filled = aItem.Brush.GetStyle() == TBrushStyle::bsSolid;
  // A clear pen draws no outline; dashed and dotted outlines are stroked with their pattern.
  if (aItem.Pen.GetStyle() == TPenStyle::psClear)
    WriteText(filled ? "f" : "n");
  else
    WriteText(filled ? "B" : "S");
  WriteText("Q");
}

void TPDFFormat::DrawLine(const TReportLineItem& aItem) {
  const long double w = aItem.Weight;
  // The path is inset by half the line weight, and the square caps set by "2 J" extend it again by
  // as much. With a left edge of 100, a width of 50 and a weight of 2, it runs from 101 to 149 and
  // the ink covers 100 to 150.
  long double X = Points(aItem.Left) + w / 2, Y = PageTop(aItem.Top) - w / 2;
  const long double W = Points(aItem.Width) - w, H = Points(aItem.Height) - w;
  WriteText("q");
  WriteText(F(w) + " w");
  WriteText("2 J");
  PenStyle(aItem.Pen.GetStyle());
  if (!IsBlack(aItem.Pen.GetColor())) WriteText(ColorToPDFRGB(aItem.Pen.GetColor()) + " RG");
  for (int stroke = 0; stroke < (aItem.DoubleLine ? 2 : 1); ++stroke) {
    switch (aItem.Position) {
      case lpkTop:
        WriteText(F(X) + " " + F(Y) + " m");
        WriteText(F(X + W) + " " + F(Y) + " l");
        // The second stroke moves inwards by the weight plus 3, which leaves a gap of 3 points:
        // for a weight of 1 the centres lie 4 apart. The other sides do the same in their own
        // direction, so a double line grows into the item's box.
        Y -= w + 3;
        break;
      case lpkBottom:
        WriteText(F(X) + " " + F(Y - H + 0.7L) + " m");
        WriteText(F(X + W) + " " + F(Y - H + 0.7L) + " l");
        Y += w + 3;
        break;
      case lpkLeft:
        WriteText(F(X) + " " + F(Y) + " m");
        WriteText(F(X) + " " + F(Y - H) + " l");
        X += w + 3;
        break;
      default:
        WriteText(F(X + W) + " " + F(Y) + " m");
        WriteText(F(X + W) + " " + F(Y - H) + " l");
        X -= w + 3;
        break;
    }
    WriteText("S");
  }
  WriteText("Q");
}
