#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/graphics/Canvas.h"
#include "platform/richedit/RichDocument.h"

// A piece of a line drawn with one TextOut: characters [Start, End) of one format.
struct TRichPiece {
  int32_t Start = 0, End = 0;
  int32_t X = 0;  // twips from the box's left edge
  uint32_t Format = 0;
  int32_t Y = 0;  // twips its baseline lies below the line's (the lines of a table row's cells)
};

// One laid-out line: characters [Start, End), its end mark included; lengths in twips from the
// top of the laid-out range.
struct TRichLine {
  int32_t Start = 0, End = 0;
  int32_t Top = 0, Height = 0, Ascent = 0;
  int32_t Next = 0;  // where the next line's space begins (after the paragraph's space after)
  std::vector<TRichPiece> Pieces;
};

// Lays out a document's text in twips with the reference canvas's metrics (96 pixels per inch,
// integer advances), so that every device breaks lines alike, and draws laid-out lines on any
// canvas at its own resolution. Lines break after blanks and before or after ideographs, and
// inside a word only when the word alone is wider than the line.
class TRichLayout {
public:
  explicit TRichLayout(const TRichDocument& aDocument) : FDoc(aDocument) {}

  // Lines of [aStart, aEnd) in a box aWidth twips wide, while they fit aHeight twips (all lines
  // when aHeight < 0); aNext becomes the first character not laid out.
  std::vector<TRichLine> Layout(int32_t aStart, int32_t aEnd, int32_t aWidth, int32_t aHeight, int32_t& aNext);
  // Draws the lines with the box's top-left corner at aOrigin, in pixels of the canvas at aResolution.
  void Draw(TCanvas& aCanvas, const std::vector<TRichLine>& aLines, TPoint aOrigin, TPoint aResolution);
  // The height of the lines, space after the last included.
  static int32_t Height(const std::vector<TRichLine>& aLines);

  // Reference metrics of a format, in twips.
  int32_t CharWidth(uint32_t aFormat, char32_t c);
  int32_t Ascent(uint32_t aFormat);
  int32_t Descent(uint32_t aFormat);

private:
  struct TMetrics {
    int32_t Ascent = 0, Descent = 0;
  };
  const TMetrics& Metrics(uint32_t aFormat);
  static void DrawPicture(TCanvas& aCanvas, const TRichPicture& aPicture, int32_t aLeft, int32_t aBaseline,
                          TPoint aResolution);
  void DrawBackgrounds(TCanvas& aCanvas, const TRichLine& aLine, TPoint aOrigin, TPoint aResolution);
  static void SelectFont(TCanvas& aCanvas, const TRichCharFormat& aFormat, int32_t aPpi);
  void CheckCache();
  int32_t NextTab(const TRichParaFormat& aPara, int32_t aX) const;
  // A table row as one line: its cells side by side between their edges, each with its own lines.
  TRichLine LayoutRow(int32_t aPos, int32_t aEnd, const TRichParaFormat& aPara, bool& aEndsParagraph);
  TRichLine LayoutLine(int32_t aPos, int32_t aEnd, int32_t aWidth, const TRichParaFormat& aPara, bool aFirst,
                       bool& aEndsParagraph);
  // Spreads the room left of a justified line over its gaps between words and ideographs.
  void Justify(TRichLine& aLine, int32_t aRoom) const;

  const TRichDocument& FDoc;
  uint64_t FVersion = ~uint64_t{0};
  std::unordered_map<uint64_t, int32_t> FWidths;
  std::unordered_map<uint32_t, TMetrics> FMetrics;
};

// Twips as pixels at a resolution, rounded.
int32_t RichTwipsToPixels(int32_t aTwips, int32_t aPixelsPerInch);

// The pixel height of a format's font at a resolution (negative: the em height, as GDI takes it).
int32_t RichFontHeight(const TRichCharFormat& aFormat, int32_t aPixelsPerInch);
