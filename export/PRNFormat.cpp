/*
 * Turns each page's texts into lines of characters for a dot-matrix printer. WriteItems has Place
 * convert every text to a grid line and column with its style codes and gathers the results, and
 * WriteGrid merges them into padded output lines once the page is complete. StartDocument must run
 * first, because it sets the pitches that all grid positions are computed with. EndPage empties
 * the gathered texts before calling the base class, so the texts it prints are those that arrive
 * during that call.
 */
#include "export/PRNFormat.h"

#include <algorithm>
#include <cmath>

#include "export/ExtraUtils.h"

namespace {

std::string Esc(char aCode) { return std::string{'\x1B', aCode}; }

int32_t GridPosition(int32_t aMicrons, int32_t aPerInch) {
  // Cuts toward zero: 1.25 inches at 10 per inch is 12.5 and lands in column 12.
  return static_cast<int32_t>(std::truncl(MicronsToInches(aMicrons) * aPerInch));
}

// Must agree with CharPitchCode: this number places the columns, that code sets the pitch the
// printer really uses.
int32_t CharsPerInchOf(TPRNCharSpacing aSpacing) {
  switch (aSpacing) {
    case TPRNCharSpacing::cs12CPI: return 12;
    case TPRNCharSpacing::cs15CPI: return 15;
    case TPRNCharSpacing::csCondensed: return 17;
    default: return 10;
  }
}

std::string CharPitchCode(TPRNCharSpacing aSpacing) {
  switch (aSpacing) {
    case TPRNCharSpacing::cs12CPI: return Esc('M');
    case TPRNCharSpacing::cs15CPI: return Esc('g');
    case TPRNCharSpacing::csCondensed: return "\x0F";
    default: return Esc('P');
  }
}

}  // namespace

void TPRNFormat::WriteText(const std::string& aText) { TExtraFormat::WriteText(ToOEM(aText)); }

void TPRNFormat::StartDocument() {
  TExtraFormat::StartDocument();
  RowGrouping = true;
  FOptions.AssignFrom(GlobalOptions.DotMatrix.get());
  ItemsToExport = FOptions.ItemsToExport;
  FCharsPerInch = CharsPerInchOf(FOptions.CharsPerInch);
  FLinesPerInch = FOptions.LinesPerInch == TPRNLineSpacing::ls8LPI ? 8 : 6;
  if (Codes())
    WriteText(Esc('@') + CharPitchCode(FOptions.CharsPerInch) +
              (FOptions.LinesPerInch == TPRNLineSpacing::ls8LPI ? Esc('0') : Esc('2')));
}

// A form feed goes between pages: the printer stands at the top of the first one.
void TPRNFormat::EndPage() {
  if (Codes() && !FOptions.ContinousPaper && PageCount > 1) WriteText("\x0C");
  FTexts.clear();
  FLastLine = 0;
  TExtraFormat::EndPage();
  WriteGrid();
}

void TPRNFormat::WriteItems(const std::vector<TReportItem*>& aItems) {
  for (const TReportItem* item : aItems) {
    if (item->Kind != ikText) continue;
    const auto& text = static_cast<const TReportTextItem&>(*item);
    FTexts.push_back(Place(text));
    // The lowest bottom edge on the page decides how many lines WriteGrid writes.
    FLastLine = std::max(FLastLine, GridPosition(text.Top + text.Height, FLinesPerInch));
  }
}

TPRNFormat::TGridText TPRNFormat::Place(const TReportTextItem& aItem) const {
  TGridText text;
  text.Line = GridPosition(aItem.Top, FLinesPerInch);
  text.Column = GridPosition(aItem.Left + aItem.TextOffset, FCharsPerInch);
  if (aItem.IsMemo || aItem.WordWrap) {
    for (int i = 0; i < aItem.WrappedText.Count(); ++i) text.Lines.push_back(aItem.WrappedText.Get(i));
  } else {
    text.Lines.push_back(aItem.Text);
  }
  const TFontStyles style = aItem.Font.GetStyle();
  if (!Codes()) return text;
  if (style.Contains(TFontStyle::fsBold)) text.On += Esc('E'), text.Off += Esc('F');
  if (style.Contains(TFontStyle::fsItalic)) text.On += Esc('4'), text.Off += Esc('5');
  // The zero byte is appended as a char; as a string literal it would count as empty and be lost.
  if (style.Contains(TFontStyle::fsUnderline)) text.On += Esc('-') + '\x01', text.Off += Esc('-') + '\0';
  return text;
}

// Line by line from the top of the page; on a line, texts by column, then in
// the page's order. A text is never cut: a long one pushes the next along.
void TPRNFormat::WriteGrid() {
  // Sorting by column alone is enough, since WriteGrid picks out each line's texts itself; the
  // stable sort keeps page order for equal columns.
  std::stable_sort(FTexts.begin(), FTexts.end(),
                   [](const TGridText& a, const TGridText& b) { return a.Column < b.Column; });
  std::string out;
  for (int32_t n = 0; n <= FLastLine; ++n) {
    ColumnIndex = 0;
    for (const TGridText& text : FTexts) {
      const int32_t index = n - text.Line;
      if (text.Column < 0 || index < 0 || index >= static_cast<int32_t>(text.Lines.size())) continue;
      if (ColumnIndex < text.Column) out.append(static_cast<size_t>(text.Column - ColumnIndex), ' ');
      const std::string& line = text.Lines[static_cast<size_t>(index)];
      out += text.On + line + text.Off;
      // Style codes take up no column on paper, so only the text's own characters are counted.
      ColumnIndex = text.Column + static_cast<int32_t>(line.size());
    }
    out += "\r\n";
  }
  WriteText(out);
}
