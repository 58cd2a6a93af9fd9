/*
 * Breaks a character range into lines of positioned pieces and draws them. Layout walks the
 * paragraphs and gets each line from LayoutLine or, for a table row, from LayoutRow, which runs
 * LayoutLine again inside each cell. Measuring is done in twips with fonts at one reference
 * resolution, and Draw converts positions to pixels only at the end, so lines break alike on every
 * device. Widths and font metrics are cached per format until the document's version changes.
 * Lines refer to the document by character position and format number, so they have to be drawn
 * before the document is edited.
 */
#include "platform/richedit/RichLayout.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "platform/core/CodePage.h"
#include "platform/graphics/FontEngine.h"

namespace {

constexpr int32_t kReferencePpi = 96;
// 1440 / 96 = 15, a whole number, so widths in reference pixels turn into twips without rounding.
constexpr int32_t kTwipsPerPixel = 1440 / kReferencePpi;
constexpr int32_t kDefaultTab = 720;

// Scripts get two thirds of their size, rounded down but at least 1: 20 half points become 13.
int32_t ScaledHalfPoints(const TRichCharFormat& f) { return f.Script ? std::max(f.SizeHalfPoints * 2 / 3, 1) : f.SizeHalfPoints; }

TFontFace& FaceFor(const TRichCharFormat& f, int32_t aPpi) {
  return FontEngine::Face(f.FaceName, RichFontHeight(f, aPpi), f.Bold, f.Italic);
}

bool IsBlank(char32_t c) { return c == U' ' || c == 0x3000; }

// Text is drawn in the active code page: list symbols it lacks are drawn as a look-alike it has.
char32_t Drawable(char32_t c) {
  struct TLookAlike {
    char32_t Char, Instead;
  };
  static constexpr TLookAlike kLookAlikes[] = {{0x2022, 0x2027}, {0x25AA, 0x25A0}, {0x2713, 0x221A}, {0x27A2, 0x2192},
                                               {0x2751, 0x25A1}, {0x2756, 0x25C6}, {0x25FB, 0x25A1}, {0x21D2, 0x2192},
                                               {0x22C5, 0x00B7}, {0x2663, 0x25CF}, {0x2666, 0x25C6}, {0x2665, 0x25CF},
                                               {0x2660, 0x25CF}};
  // The table has no entry below this, so ordinary text skips the search and the trial conversion.
  if (c < 0x2000) return c;
  for (const TLookAlike& l : kLookAlikes)
    if (l.Char == c) return FromUTF32(std::u32string(1, c), ActiveCodePage()) == "?" ? l.Instead : c;
  return c;
}

// CharWidth and Draw both convert through here, so a replaced symbol is measured as the character
// that is drawn.
std::string DrawableBytes(std::u32string aText) {
  for (char32_t& c : aText) c = Drawable(c);
  return FromUTF32(aText, ActiveCodePage());
}

// Closing punctuation of East Asian text stays with the character before it.
bool IsClosingPunctuation(char32_t c) {
  static constexpr char32_t kClosing[] = {0x3001, 0x3002, 0xFF0C, 0xFF0E, 0xFF1A, 0xFF1B, 0xFF01, 0xFF1F,
                                          0xFF09, 0x300D, 0x300F, 0x3009, 0x300B, 0x3011, 0xFE50, 0xFE51, 0xFE52};
  return std::find(std::begin(kClosing), std::end(kClosing), c) != std::end(kClosing);
}

// Pieces end at format changes, blanks, tabs and ideographs, so that each starts where the
// reference layout put it on every device.
bool StartsPiece(const std::u32string& aText, int32_t i, int32_t aStart, uint32_t aFormat, uint32_t aPrevious) {
  // The line's first character has to start a piece, because LayoutLine otherwise extends the last
  // piece of a list that is still empty. It also keeps the look at the character before from
  // reaching outside the line.
  if (i == aStart || aFormat != aPrevious) return true;
  const char32_t c = aText[i], before = aText[i - 1];
  // A blank closes the piece it follows, so "ab cd" gives "ab " and "cd"; a tab is a piece by
  // itself.
  return before == rcTab || c == rcTab || IsBlank(before) || IsIdeograph(c) || IsIdeograph(before);
}

}  // namespace

int32_t RichFontHeight(const TRichCharFormat& aFormat, int32_t aPixelsPerInch) {
  // Half points run 144 to the inch: 20 of them at 96 pixels per inch are 13.3, giving -13. The
  // negative sign asks for a character height rather than a cell height, and the minimum of 1
  // avoids 0, which would select a default size.
  return -std::max<int32_t>(1, static_cast<int32_t>(std::lround(ScaledHalfPoints(aFormat) * aPixelsPerInch / 144.0)));
}

int32_t RichTwipsToPixels(int32_t aTwips, int32_t aPixelsPerInch) {
  // The product is formed as a double because large positions at printer resolutions can exceed 32
  // bits.
  return static_cast<int32_t>(std::lround(aTwips * static_cast<double>(aPixelsPerInch) / 1440));
}

void TRichLayout::CheckCache() {
  // Cached values are keyed by format number, which is only good for the document version it was
  // read from.
  if (FVersion == FDoc.Version()) return;
  FVersion = FDoc.Version();
  FWidths.clear();
  FMetrics.clear();
}

const TRichLayout::TMetrics& TRichLayout::Metrics(uint32_t aFormat) {
  CheckCache();
  auto found = FMetrics.find(aFormat);
  if (found != FMetrics.end()) return found->second;
  // A picture stands on the baseline.
  if (const TRichPicture* picture = FDoc.PictureOf(FDoc.CharFormat(aFormat)))
    return FMetrics[aFormat] = {picture->Height, 0};
  const TTextMetric& tm = FaceFor(FDoc.CharFormat(aFormat), kReferencePpi).Metrics();
  return FMetrics[aFormat] = {tm.tmAscent * kTwipsPerPixel, tm.tmDescent * kTwipsPerPixel};
}

int32_t TRichLayout::Ascent(uint32_t aFormat) { return Metrics(aFormat).Ascent; }
int32_t TRichLayout::Descent(uint32_t aFormat) { return Metrics(aFormat).Descent; }

int32_t TRichLayout::CharWidth(uint32_t aFormat, char32_t c) {
  // Control characters take no width here. A tab's width depends on where it stands, so callers
  // get it from NextTab.
  if (c == rcParagraph || c == rcLineBreak || c < 0x20) return 0;
  CheckCache();
  // The format fills the upper 32 bits and the character the lower, so no two pairs share a key.
  const uint64_t key = uint64_t{aFormat} << 32 | c;
  auto found = FWidths.find(key);
  if (found != FWidths.end()) return found->second;
  if (const TRichPicture* picture = FDoc.PictureOf(FDoc.CharFormat(aFormat)); picture && c == rcObject)
    return FWidths[key] = picture->Width;
  const std::string bytes = DrawableBytes(std::u32string(1, c));
  const int32_t width = FaceFor(FDoc.CharFormat(aFormat), kReferencePpi).TextWidth(bytes) * kTwipsPerPixel;
  return FWidths[key] = width;
}

int32_t TRichLayout::NextTab(const TRichParaFormat& aPara, int32_t aX) const {
  // Takes the first stop beyond aX in stored order, so the nearest one is found when the stops
  // ascend.
  for (int32_t tab : aPara.Tabs)
    if (tab > aX) return tab;
  // Past the paragraph's own stops, tabs go to the next multiple of 720, never staying in place:
  // 800 goes to 1440, and so does 720 itself.
  return (aX / kDefaultTab + 1) * kDefaultTab;
}

TRichLine TRichLayout::LayoutLine(int32_t aPos, int32_t aEnd, int32_t aWidth, const TRichParaFormat& aPara,
                                  bool aFirst, bool& aEndsParagraph) {
  const std::u32string& text = FDoc.Text();
  const int32_t left = aPara.LeftIndent + (aFirst ? aPara.FirstIndent : 0);
  // Indents wider than the page still leave one twip, so the right edge stays beyond the left one.
  const int32_t right = std::max(aWidth - aPara.RightIndent, left + 1);
  aEndsParagraph = false;
  // breakAt is the latest position where the line may end, or -1 while there is none; lineEnd
  // stays -1 until the line's end is decided.
  int32_t x = left, i = aPos, lineEnd = -1, breakAt = -1;
  while (i < aEnd) {
    const char32_t c = text[i];
    if (c == rcParagraph || c == rcLineBreak) {
      aEndsParagraph = c == rcParagraph;
      lineEnd = i + 1;
      break;
    }
    if (IsIdeograph(c) && !IsClosingPunctuation(c) && i > aPos) breakAt = i;
    const int32_t w = c == rcTab ? NextTab(aPara, x) - x : CharWidth(FDoc.CharFormatIndexAt(i), c);
    // Blanks may hang over the right edge and do not force a break. The first character is taken
    // however wide it is, so each line makes progress. With 1000 twips and "ab cd", letters of 250
    // and a blank of 150, "d" would reach 1150, so the line ends after the blank. Without a place
    // to break, the word is cut at i.
    if (x + w > right && !IsBlank(c) && i > aPos) {
      lineEnd = breakAt > aPos ? breakAt : i;
      break;
    }
    x += w;
    if (IsBlank(c) || c == rcTab || IsIdeograph(c)) breakAt = i + 1;
    ++i;
  }
  if (lineEnd < 0) lineEnd = i;

  TRichLine line;
  line.Start = aPos;
  line.End = lineEnd;
  // The characters are walked again because only now is it known which ones stay; a large
  // character moved to the next line must not add to this one's height.
  int32_t ascent = 0, descent = 0, width = 0;
  x = left;
  uint32_t previous = 0;
  for (int32_t k = aPos; k < lineEnd; ++k) {
    const char32_t c = text[k];
    const uint32_t format = FDoc.CharFormatIndexAt(k);
    const TRichCharFormat& f = FDoc.CharFormat(format);
    // Offset is in half points of 10 twips: 6 raises the characters by 60 twips and asks for that
    // much more ascent, while -6 adds to the descent instead.
    ascent = std::max(ascent, Ascent(format) + std::max(f.Offset, 0) * 10);
    descent = std::max(descent, Descent(format) - std::min(f.Offset, 0) * 10);
    // An end mark counts for the line's height but gets no piece.
    if (c == rcParagraph || c == rcLineBreak) break;
    if (StartsPiece(text, k, aPos, format, previous)) line.Pieces.push_back({k, k + 1, x, format});
    else line.Pieces.back().End = k + 1;
    previous = format;
    x += c == rcTab ? NextTab(aPara, x) - x : CharWidth(format, c);
    // Trailing blanks stay out of the width, so right-aligned and centered lines are placed by
    // what is visible.
    if (!IsBlank(c)) width = x - left;
  }
  if (ascent == 0) {
    // An empty line takes the height of its end mark (or of the character before the end).
    const uint32_t format = FDoc.CharFormatIndexAt(std::min(aPos, FDoc.Length() - 1));
    ascent = Ascent(format);
    descent = Descent(format);
  }
  int32_t shift = 0;
  const int32_t room = right - left - width;
  if (aPara.Alignment == TRichAlignment::raRight) shift = room;
  if (aPara.Alignment == TRichAlignment::raCenter) shift = room / 2;
  // Content wider than the line gives a negative shift, which is dropped so that the text does not
  // move left of its indent.
  for (TRichPiece& piece : line.Pieces) piece.X += std::max(shift, 0);
  // The last line of a paragraph (and a line ended by a line break) keeps to the left.
  const bool lastLine = lineEnd >= FDoc.Length() || text[lineEnd - 1] == rcParagraph ||
                        text[lineEnd - 1] == rcLineBreak || text[lineEnd] == rcCell;
  if (aPara.Alignment == TRichAlignment::raJustify && !lastLine && room > 0) Justify(line, room);
  int32_t height = ascent + descent;
  if (aPara.LineSpacing < 0) height = -aPara.LineSpacing;
  else if (aPara.LineSpacing > 0 && aPara.LineSpacingMultiple) height = height * aPara.LineSpacing / 240;
  else if (aPara.LineSpacing > 0) height = std::max(height, aPara.LineSpacing);
  // Extra height goes above the text: ascent 240 and descent 60 in a height of 450 give an ascent
  // of 390. An exact height below the text's own leaves the ascent at 240, so lines then move
  // closer together and may overlap.
  line.Ascent = ascent + std::max(height - ascent - descent, 0);
  line.Height = height;
  return line;
}

void TRichLayout::Justify(TRichLine& aLine, int32_t aRoom) const {
  const std::u32string& text = FDoc.Text();
  // Room goes into the gaps after blanks and beside ideographs, after the line's last tab and
  // before its trailing blanks.
  int32_t from = aLine.Start, ink = aLine.Start;
  for (int32_t k = aLine.Start; k < aLine.End; ++k) {
    if (text[k] == rcTab) from = k + 1;
    if (!IsBlank(text[k]) && text[k] >= 0x20) ink = k + 1;
  }
  // StartsPiece begins a piece after each blank and on both sides of an ideograph, so testing
  // piece starts finds the gaps. A piece right at the line's start or after its last tab is no gap
  // and keeps its place.
  auto isGap = [&](const TRichPiece& aPiece) {
    const int32_t k = aPiece.Start;
    return k > from && k < ink && (IsBlank(text[k - 1]) || IsIdeograph(text[k]) || IsIdeograph(text[k - 1]));
  };
  const auto gaps = static_cast<int32_t>(std::count_if(aLine.Pieces.begin(), aLine.Pieces.end(), isGap));
  int32_t passed = 0;
  for (TRichPiece& piece : aLine.Pieces) {
    if (isGap(piece)) ++passed;
    // Each piece moves by the share of all gaps passed so far, computed from the total so that
    // rounding does not add up: a room of 100 over 3 gaps gives shifts of 33, 66 and 100.
    if (gaps > 0) piece.X += static_cast<int32_t>(int64_t{aRoom} * passed / gaps);
  }
}

TRichLine TRichLayout::LayoutRow(int32_t aPos, int32_t aEnd, const TRichParaFormat& aPara, bool& aEndsParagraph) {
  constexpr int32_t kDefaultGap = 60;
  const std::u32string& text = FDoc.Text();
  int32_t rowEnd = aPos;
  while (rowEnd < aEnd && text[rowEnd] != rcParagraph) ++rowEnd;
  aEndsParagraph = rowEnd < aEnd;
  TRichLine row;
  row.Start = aPos;
  row.End = aEndsParagraph ? rowEnd + 1 : rowEnd;
  // A range may begin inside the row: at the cell that holds its start.
  const int32_t rowStart = FDoc.ParagraphStart(aPos);
  // The cell ends between the row's start and aPos give the index of the cell to go on with.
  auto cell = static_cast<size_t>(std::count(text.begin() + rowStart, text.begin() + aPos, rcCell));
  const int32_t gap = aPara.CellGap > 0 ? aPara.CellGap : kDefaultGap;
  TRichParaFormat cellPara = aPara;
  // The cell's edges replace the paragraph's indents, while alignment, tabs and line spacing still
  // apply within each cell.
  cellPara.Cells.clear();
  cellPara.LeftIndent = cellPara.RightIndent = cellPara.FirstIndent = 0;
  int32_t height = 0;
  for (int32_t pos = aPos; pos < rowEnd; ++cell) {
    int32_t cellEnd = pos;
    while (cellEnd < rowEnd && text[cellEnd] != rcCell) ++cellEnd;
    // Cells past the row's definition take the width of its last cell.
    const size_t n = aPara.Cells.size();
    // Layout calls this only for paragraphs with cells, so n is at least 1. With right edges 1000
    // and 2500 the last width is 1500; a third cell spans 2500 to 4000 and a fourth 4000 to 5500.
    const int32_t last = aPara.Cells[n - 1] - (n > 1 ? aPara.Cells[n - 2] : 0);
    const int32_t right = cell < n ? aPara.Cells[cell] : aPara.Cells[n - 1] + last * static_cast<int32_t>(cell - n + 1);
    const int32_t left = cell == 0 ? 0 : cell - 1 < n ? aPara.Cells[cell - 1] : right - last;
    // The gap is kept on both sides: a cell of 1500 with a gap of 60 leaves 1380 for text.
    const int32_t width = std::max(right - left - 2 * gap, 1);
    int32_t y = 0;
    for (int32_t p = pos; p < cellEnd;) {
      bool ends = false;
      TRichLine line = LayoutLine(p, cellEnd, width, cellPara, p == pos || text[p - 1] == rcLineBreak, ends);
      for (TRichPiece& piece : line.Pieces) {
        piece.X += left + gap;
        // Cells have lines of different heights, so each piece carries its own baseline, measured
        // from the top of the row.
        piece.Y = y + line.Ascent;
        row.Pieces.push_back(piece);
      }
      y += line.Height;
      p = line.End;
    }
    height = std::max(height, y);
    // Steps over the cell's end mark. An empty cell adds no pieces but still advances the cell
    // index.
    pos = cellEnd + 1;
  }
  if (height == 0) {
    // A row of empty cells is as high as the font of its end.
    const uint32_t format = FDoc.CharFormatIndexAt(std::min(aPos, FDoc.Length() - 1));
    height = Ascent(format) + Descent(format);
  }
  // The whole row counts as a single line, so Layout either takes it entire or leaves it for the
  // next call.
  row.Height = height;
  return row;
}

std::vector<TRichLine> TRichLayout::Layout(int32_t aStart, int32_t aEnd, int32_t aWidth, int32_t aHeight,
                                           int32_t& aNext) {
  std::vector<TRichLine> lines;
  aStart = std::clamp<int32_t>(aStart, 0, FDoc.Length());
  aEnd = std::clamp<int32_t>(aEnd, aStart, FDoc.Length());
  const std::u32string& text = FDoc.Text();
  // Counted up at each paragraph end from here on, which saves a search for every line.
  int32_t paragraph = FDoc.ParagraphIndexAt(aStart);
  int32_t pos = aStart, y = 0;
  while (pos < aEnd) {
    const TRichParaFormat& para = FDoc.ParaFormatOf(paragraph);
    // A range that begins in the middle of a paragraph gets neither the first line's indent nor
    // the space before, as fits text continued from an earlier rectangle.
    const bool first = pos == 0 || text[pos - 1] == rcParagraph;
    bool endsParagraph = false;
    TRichLine line = para.Cells.empty() ? LayoutLine(pos, aEnd, aWidth, para, first, endsParagraph)
                                        : LayoutRow(pos, aEnd, para, endsParagraph);
    line.Top = y + (first ? para.SpaceBefore : 0);
    // A negative height sets no limit. The space after a paragraph does not count: with 100
    // before, a line of 240 and 120 after, a height of 340 is enough although the next line would
    // start at 460. If not even the first line fits, the list is empty and aNext equals the
    // clipped start, so a caller that loops has to watch for a lack of progress.
    if (aHeight >= 0 && line.Top + line.Height > aHeight) break;
    line.Next = line.Top + line.Height + (endsParagraph ? para.SpaceAfter : 0);
    y = line.Next;
    pos = line.End;
    if (endsParagraph) ++paragraph;
    lines.push_back(std::move(line));
  }
  aNext = pos;
  return lines;
}

// Includes the space after a closing paragraph, since Next lies below it.
int32_t TRichLayout::Height(const std::vector<TRichLine>& aLines) { return aLines.empty() ? 0 : aLines.back().Next; }

void TRichLayout::SelectFont(TCanvas& aCanvas, const TRichCharFormat& aFormat, int32_t aPpi) {
  TFont& font = aCanvas.Font();
  font.SetName(aFormat.FaceName);
  font.SetHeight(RichFontHeight(aFormat, aPpi));
  TFontStyles style;
  if (aFormat.Bold) style.Include(TFontStyle::fsBold);
  if (aFormat.Italic) style.Include(TFontStyle::fsItalic);
  if (aFormat.Underline) style.Include(TFontStyle::fsUnderline);
  if (aFormat.StrikeOut) style.Include(TFontStyle::fsStrikeOut);
  font.SetStyle(style);
  font.SetColor(aFormat.Color);
}

void TRichLayout::DrawBackgrounds(TCanvas& aCanvas, const TRichLine& aLine, TPoint aOrigin, TPoint aResolution) {
  const std::u32string& text = FDoc.Text();
  for (size_t i = 0; i < aLine.Pieces.size(); ++i) {
    const TRichPiece& piece = aLine.Pieces[i];
    const TColor back = FDoc.CharFormat(piece.Format).BackColor;
    if (back == clNone) continue;
    int32_t right = piece.X;
    for (int32_t k = piece.Start; k < piece.End; ++k) right += CharWidth(piece.Format, text[k]);
    // A tab's background reaches to where the next piece begins.
    if (text[piece.Start] == rcTab && i + 1 < aLine.Pieces.size()) right = aLine.Pieces[i + 1].X;
    aCanvas.Brush().SetStyle(TBrushStyle::bsSolid);
    aCanvas.Brush().SetColor(back);
    // Both edges are converted from positions rather than adding a rounded width, so pieces that
    // touch in twips also touch in pixels.
    aCanvas.FillRect(TRect{aOrigin.X + RichTwipsToPixels(piece.X, aResolution.X), aOrigin.Y + RichTwipsToPixels(aLine.Top, aResolution.Y),
                           aOrigin.X + RichTwipsToPixels(right, aResolution.X), aOrigin.Y + RichTwipsToPixels(aLine.Top + aLine.Height, aResolution.Y)});
  }
  // Left clear so that the text drawn next does not fill its own background.
  aCanvas.Brush().SetStyle(TBrushStyle::bsClear);
}

void TRichLayout::DrawPicture(TCanvas& aCanvas, const TRichPicture& aPicture, int32_t aLeft, int32_t aBaseline,
                              TPoint aResolution) {
  if (!aPicture.Graphic) return;
  // The picture rises from the baseline by its full height, matching the ascent that Metrics
  // reports for it.
  const TRect r{aLeft, aBaseline - RichTwipsToPixels(aPicture.Height, aResolution.Y),
                aLeft + RichTwipsToPixels(aPicture.Width, aResolution.X), aBaseline};
  aCanvas.StretchDraw(r, *aPicture.Graphic);
  aCanvas.Brush().SetStyle(TBrushStyle::bsClear);
}

void TRichLayout::Draw(TCanvas& aCanvas, const std::vector<TRichLine>& aLines, TPoint aOrigin, TPoint aResolution) {
  const int32_t ppiX = aResolution.X, ppiY = aResolution.Y;
  const std::u32string& text = FDoc.Text();
  aCanvas.Brush().SetStyle(TBrushStyle::bsClear);
  // The start value matches no format, so the first text piece selects its font. Skipping repeated
  // selections relies on nothing else in the loop changing the canvas font.
  uint32_t selected = UINT32_MAX;  // the format the canvas font holds
  int32_t ascent = 0;
  for (const TRichLine& line : aLines) {
    // A line's backgrounds are all painted before its text, so that no piece's background covers
    // glyphs of its neighbour.
    DrawBackgrounds(aCanvas, line, aOrigin, aResolution);
    for (const TRichPiece& piece : line.Pieces) {
      const int32_t baseline = aOrigin.Y + RichTwipsToPixels(line.Top + line.Ascent + piece.Y, ppiY);
      if (const TRichPicture* picture = FDoc.PictureOf(FDoc.CharFormat(piece.Format))) {
        DrawPicture(aCanvas, *picture, aOrigin.X + RichTwipsToPixels(piece.X, ppiX), baseline, aResolution);
        continue;
      }
      std::u32string glyphs;
      for (int32_t k = piece.Start; k < piece.End; ++k)
        if (text[k] >= 0x20) glyphs.push_back(text[k]);
      // Tabs and end marks leave nothing to print; the space of a tab is already in the next
      // piece's X.
      if (glyphs.empty()) continue;
      const TRichCharFormat& f = FDoc.CharFormat(piece.Format);
      if (piece.Format != selected) {
        SelectFont(aCanvas, f, ppiY);
        selected = piece.Format;
        ascent = aCanvas.GetTextMetrics().tmAscent;
      }
      // Text is placed by its top, so the drawn font's ascent is taken off to bring different
      // fonts onto one baseline. With baseline 100, ascent 15 and an offset of 6 half points,
      // which is 4 pixels at 96 per inch, the top is 81.
      const int32_t top = baseline - RichTwipsToPixels(f.Offset * 10, ppiY) - ascent;
      aCanvas.TextOut(aOrigin.X + RichTwipsToPixels(piece.X, ppiX), top, DrawableBytes(std::move(glyphs)));
    }
  }
}
