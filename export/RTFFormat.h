#pragma once
#include <string>
#include <vector>

#include "export/ExtraFormat.h"

class TRTFParser;

// The text as RTF body text: "\", "{" and "}" escaped, every byte of a
// character of more bytes, and every byte above 127, as a hexadecimal escape.
std::string EscapeRTF(const std::string& aText);

// Writes the whole report as one RTF document: each row of texts a paragraph
// placed with tab stops and exact line spacing, pictures as metafiles in
// page-anchored text boxes, lines and shapes as drawing objects, a page break
// after each page. The body collects in Buffer; the font and colour tables,
// complete only at the end, go before it.
class TRTFFormat : public TExtraFormat {
public:
  void WriteItems(const std::vector<TReportItem*>& aItems) override;
  void StartDocument() override;
  void EndDocument() override;
  void StartPage() override;
  void EndPage() override;
  std::string DefaultExtension() const override { return "RTF"; }

  // The font's number in the font table, entered when new (names compare without regard to case).
  std::string RegisterRTFFont(const std::string& aName, int32_t aCharset);
  // The colour's number in the colour table, entered when new.
  std::string RegisterColor(TColor aColor);
  // The item's RTF as a fragment of this document: its header words dropped, its
  // fonts and colours renumbered into the document's tables.
  std::string MergeRichText(TReportRichTextItem& aItem);

private:
  struct TFontEntry {
    std::string Key, Name;
    int32_t Charset;
  };

  // The spacing paragraph down to aTop, when it lies below what is written; what is written
  // then reaches down to aTop + aHeight.
  std::string Advance(int32_t aTop, int32_t aHeight);
  // "\pagebb" for the first paragraph of a page after the first, else nothing.
  std::string ParagraphStart();
  std::string TabStops(const std::vector<TReportTextItem*>& aTexts, size_t& aFirstTabbed) const;
  std::string TextPiece(const TReportTextItem& aItem, int32_t aLine);
  std::string DrawingObject(TReportItem& aItem, size_t aIndex);
  std::string PictureObject(TReportImageItem& aItem);
  std::string RichTextObject(TReportRichTextItem& aItem);
  // A merged control word's parameter: fonts and colours by their numbers in this document.
  std::string MergedParameter(const TRTFParser& aParser, const std::string& aWord);
  // The bitmap as a metafile picture in a text box over the item's box.
  std::string PictureBox(const TBitmap& aBitmap, const TReportItem& aItem) const;
  std::string ShapeObject(const TReportShapeItem& aItem, size_t aIndex);
  std::string LineObject(const TReportLineItem& aItem);
  std::string FontTable() const;
  std::string ColorTable() const;

  TRTFFormatOptions FOptions;
  std::vector<TFontEntry> FFonts;
  std::vector<std::string> FColors;
  int32_t FMarginTop = 0, FMarginLeft = 0, FMarginRight = 0, FMarginBottom = 0;
  int32_t FPosition = 0;
  bool FBreakBefore = false;
};
