/*
 * Turns a page's text commands into lines of a text file. WritePage has the commands drawn, and
 * the Draw methods merely queue items in FItems, since texts may be drawn in an order other than
 * top to bottom. The sorted queue then fixes the grid through its first item, and one line buffer
 * at a time is filled by PlaceItem and flushed by EmitLine. Positions stay in thousandths of a
 * millimetre until a division by the cell size turns them into rows and columns.
 */
#include "report/devices/ppReportTextFileDevice.h"

#include <algorithm>

#include "platform/core/CodePage.h"
#include "platform/graphics/Canvas.h"
#include "report/model/ppResourceManager.h"
#include "report/model/ppUnits.h"
#include "report/model/ppUtils.h"
#include "report/page/ppDrawRichText.h"

IMPLEMENT_CLASSINFO(TppReportTextFileDevice,
                    (TClassInfo::Define<TppReportTextFileDevice, TppFileDevice>("TppReportTextFileDevice")))

namespace {

int32_t ScreenPixelsToMicrons(int32_t aPixels, int aDirection) {
  return ppToMMThousandths(TppUnitType::utScreenPixels, aDirection, nullptr, static_cast<float>(aPixels));
}

TSize ZeroExtent(TCanvas& aCanvas, const TFont& aFont) {
  aCanvas.Font().Assign(aFont);
  return aCanvas.TextExtent("0");
}

TSize CellFontZeroExtent(TCanvas& aCanvas, int32_t aSize) {
  TFont font;
  font.SetName(TppReportTextFileDevice::CellFontName());
  font.SetSize(aSize);
  return ZeroExtent(aCanvas, font);
}

// Bytes [aFrom, aFrom + aCount) of the line are about to be replaced: a
// double-byte character cut in two by either edge leaves a blank for its
// other half, so no lone lead or trail byte stays behind.
void BlankCutCharacters(std::string& aLine, size_t aFrom, size_t aCount) {
  // With 'A', lead, trail, 'B' and a replacement of one byte at 2, the character spanning 1 to 3
  // crosses the edge. Both its bytes become blanks, and the one at 1 survives the replacement.
  const size_t end = std::min(aLine.size(), aFrom + aCount);
  // A byte below 0x80 ends a character: then no character crosses that edge.
  auto endsCharacter = [&](size_t aEdge) {
    return aEdge == 0 || aEdge >= aLine.size() || static_cast<unsigned char>(aLine[aEdge - 1]) < 0x80;
  };
  if (endsCharacter(aFrom) && endsCharacter(end)) return;
  // A byte of 0x80 or more may be a lead or a trail byte, so boundaries are found only by walking
  // from the line's start.
  size_t at = 0;
  while (at < aLine.size()) {
    const size_t length = CharLength(aLine, at);
    const size_t next = at + length;
    if (length > 1 && ((at < aFrom && next > aFrom) || (at < end && next > end)))
      for (size_t i = at; i < next; ++i) aLine[i] = ' ';
    if (next > end) break;
    at = next;
  }
}

}  // namespace

TppReportTextFileDevice::TppReportTextFileDevice(TComponent* aOwner) : TppFileDevice(aOwner) {}

std::string TppReportTextFileDevice::DeviceDescription(int) { return ppLoadStr(12); }

bool TppReportTextFileDevice::DrawText(const TppDrawText& aText) {
  const std::vector<TppDrawText::TLine>& lines = aText.GetLines();
  const TFont* font = aText.GetFont();
  if (lines.empty()) {
    FItems.push_back({aText.GetText(), font, aText.GetTop(), aText.GetLeft(), aText.GetWidth(), aText.GetAlignment(),
                      aText.GetAutoSize()});
    return true;
  }
  // Wrapped lines advance by the height of their own font, not by the grid's cell, which isn't
  // known until the page is collected.
  const int32_t pitch = ScreenPixelsToMicrons(ZeroExtent(FCanvas, *font).cy, ppVertical);
  int32_t top = aText.GetTop();
  for (const TppDrawText::TLine& line : lines) {
    FItems.push_back({line.Text, font, top, aText.GetLeft(), aText.GetWidth(), aText.GetAlignment(), false});
    top += pitch;
  }
  return true;
}

bool TppReportTextFileDevice::DrawMemoText(const TppDrawText& aText) { return DrawText(aText); }

// Rich text as its plain lines where the page has them.
bool TppReportTextFileDevice::DrawRichText(const TppDrawRichText& aRichText) {
  // Items keep a pointer to their font, so this one has to outlive the call.
  static const TFont richFont;
  for (const TppDrawRichText::TTextLine& line : aRichText.TextLines())
    FItems.push_back({line.Text, &richFont, aRichText.GetTop() + line.Top, aRichText.GetLeft() + line.Left,
                      aRichText.GetWidth() - line.Left, 0, false});
  return true;
}

TppReportTextFileDevice::TCell TppReportTextFileDevice::CalcCharacterGrid(const TppPage& aPage,
                                                                          const TTextItem& aFirst, TCanvas& aCanvas) {
  // The cell font follows the width of the first text's font.
  const int32_t w8 = CellFontZeroExtent(aCanvas, 8).cx;
  const int32_t w10 = CellFontZeroExtent(aCanvas, 10).cx;
  const int32_t wf = ZeroExtent(aCanvas, *aFirst.Font).cx;
  // With w8 = 7 and w10 = 8, a first font 7 wide or less gives size 8, one 8 wide gives 10 and one
  // 9 wide gives 12.
  FFontSize = w8 >= wf ? 8 : wf > w10 ? 12 : 10;
  const TSize zero = CellFontZeroExtent(aCanvas, FFontSize);
  // At least 1, because both sizes are used as divisors.
  const TCell cell{std::max(1, ScreenPixelsToMicrons(zero.cx, ppHorizontal)),
                   std::max(1, ScreenPixelsToMicrons(zero.cy, ppVertical))};
  // The whole paper, margins included.
  const TppPageDef* pageDef = aPage.GetPageDef();
  // Only whole cells count: paper 215900 wide with cells of 2117 gives 101 characters.
  FCharactersPerLine = pageDef->mmWidth / cell.Width;
  FLinesPerPage = pageDef->mmHeight / cell.Height;
  return cell;
}

void TppReportTextFileDevice::PlaceItem(const TTextItem& aItem, const TCell& aCell, std::string& aLine) {
  const std::string& text = aItem.Text;
  const int32_t column = aItem.Left / aCell.Width + 1;
  int32_t width = aItem.Width / aCell.Width + 1;
  // An autosized text widens its field to its full byte length: 9 bytes in a 6-cell field make it
  // 9.
  if (aItem.AutoSize && static_cast<int32_t>(text.size()) >= width) width = static_cast<int32_t>(text.size());
  const std::string field = ppPadString(text, width, aItem.Alignment);
  if (column < 1) {
    aLine.insert(0, field);
  } else if (static_cast<size_t>(column) > aLine.size() + 1) {
    aLine += field;
  } else {
    const size_t from = static_cast<size_t>(column - 1);
    // Has to come before the replacement, while the old bytes still show where characters begin.
    BlankCutCharacters(aLine, from, field.size());
    aLine.replace(from, std::min(field.size(), aLine.size() - from), field);
  }
}

void TppReportTextFileDevice::EmitLine(std::string& aLine, int32_t aLineNo, const TppPage& aPage,
                                       std::string& aOutput) const {
  // The cast keeps bytes from 0x80 up from comparing as negative and being trimmed as blanks.
  size_t end = aLine.size();
  while (end > 0 && static_cast<unsigned char>(aLine[end - 1]) <= ' ') --end;
  aOutput.append(aLine, 0, end);
  if (!(aPage.GetLastPage() && aLineNo == FLinesPerPage)) aOutput += "\r\n";
  aLine.assign(static_cast<size_t>(std::max(0, FCharactersPerLine)), ' ');
}

void TppReportTextFileDevice::WritePage(TppPage* aPage) {
  DrawEveryCommand(*aPage);
  std::vector<TTextItem> items;
  // Leaves FItems empty for the next page, even when this one returns early.
  items.swap(FItems);
  if (items.empty()) return;
  // By top, then left, as numbers: negative positions come first. Equal
  // places keep drawing order, so later texts overwrite earlier ones.
  std::stable_sort(items.begin(), items.end(), [](const TTextItem& a, const TTextItem& b) {
    return a.Top != b.Top ? a.Top < b.Top : a.Left < b.Left;
  });
  const TCell cell = CalcCharacterGrid(*aPage, items.front(), FCanvas);

  std::string output;  // the page goes out in one write
  int32_t lineNo = 1;
  std::string line(static_cast<size_t>(std::max(0, FCharactersPerLine)), ' ');
  size_t next = 0;
  while (next < items.size() && lineNo <= FLinesPerPage) {
    // With cells 4233 high, a top of 10000 falls in row 3. Division truncates towards zero, so -50
    // still lands in row 1, while -5000 gives row 0 and is skipped.
    const int32_t row = items[next].Top / cell.Height + 1;
    if (row == lineNo) {
      PlaceItem(items[next++], cell, line);
    } else if (row < lineNo) {
      ++next;  // above the paper
    } else {
      EmitLine(line, lineNo++, *aPage, output);
    }
  }
  // Flushes the line still being filled, then blank ones, so a page with text always yields
  // FLinesPerPage lines. Items below the last row are left out.
  for (; lineNo <= FLinesPerPage; ++lineNo) EmitLine(line, lineNo, *aPage, output);
  WriteText(output);
}
