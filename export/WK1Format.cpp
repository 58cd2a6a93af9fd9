/*
 * Turns each group of report items into one row of binary records, between a begin record that
 * carries the version and an empty end record. StartDocument has to run first, because it copies
 * the options that WriteItems reads the column spacing from. RowIndex addresses the row and moves
 * on only after a group that held a text.
 */
#include "export/WK1Format.h"

#include "export/ExtraUtils.h"

namespace {

std::string Cell(int32_t aColumn, int32_t aRow) {
  return Word2(static_cast<uint32_t>(aColumn)) + Word2(static_cast<uint32_t>(aRow));
}

}  // namespace

TExtraFormatOptions& TWK1Format::TakeOptions() {
  FOptions.AssignFrom(GlobalOptions.Lotus.get());
  return FOptions;
}

// Fills this class's own FOptions, not the base's private one. Settings is overridden along with
// it, so WriteItems reads the spacing from the copy filled here.
TExtraFormatOptions& TWQ1Format::TakeOptions() {
  FOptions.AssignFrom(GlobalOptions.Quattro.get());
  return FOptions;
}

void TWK1Format::StartDocument() {
  TExtraFormat::StartDocument();
  RowGrouping = true;
  ItemsToExport = TakeOptions().ItemsToExport;
  WriteText(SheetRecord(0x0000, Word2(Version())));
}

void TWK1Format::WriteItems(const std::vector<TReportItem*>& aItems) {
  const int32_t spacing = Settings().ColSpacing;
  // -1 means that no column of this row is taken yet.
  int32_t previous = -1;
  bool used = false;
  std::string out;  // one write for the row
  for (const TReportItem* entry : aItems) {
    if (entry->Kind != ikText && entry->Kind != ikRichText) continue;
    previous = SheetColumn(entry->Left, spacing, previous);
    used = true;
    if (entry->Kind == ikRichText) {
      out += LabelRecord(RichTextLabel(static_cast<const TReportRichTextItem&>(*entry)), previous);
      continue;
    }
    const auto& item = static_cast<const TReportTextItem&>(*entry);
    if (item.DataKind == 3 || item.DataKind == 4) {
      const char format = item.DataKind == 4 ? '\x82' : '\x80';
      out += SheetRecord(0x000E, format + Cell(previous, RowIndex) + TextToDouble8(item.Text));
      continue;
    }
    // Line feeds of a memo stay; its carriage returns become blanks.
    const std::string label = CellLabel(item.IsMemo ? ReplaceEvery(item.WrappedText.Text(), "\r", " ")
                                                    : ReplaceEvery(item.Text, "\r\n", " "));
    out += LabelRecord(label, previous);
  }
  WriteText(out);
  if (used) ++RowIndex;
}

std::string TWK1Format::LabelRecord(const std::string& aLabel, int32_t aColumn) const {
  // Column 2, row 5 gives the bytes FF 02 00 05 00, the apostrophe and then the body, which the
  // derived class may replace.
  return SheetRecord(0x000F, '\xFF' + Cell(aColumn, RowIndex) + '\'' + LabelBody(aLabel));
}

void TWK1Format::EndDocument() {
  WriteText(SheetRecord(0x0001, ""));
  TExtraFormat::EndDocument();
}
