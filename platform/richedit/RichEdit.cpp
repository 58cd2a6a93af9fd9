/*
 * Joins the document, its RTF reader and writer and the layout behind one selection. Selection
 * setters clip to the text, and replacing the content puts the caret back at 0.
 */
#include "platform/richedit/RichEdit.h"

#include <algorithm>
#include <cmath>

#include "platform/richedit/RTFReader.h"
#include "platform/richedit/RTFWriter.h"

void TRichEdit::LoadFromString(std::string_view aData) {
  TRTFReader::Read(aData, FDocument);
  FSelStart = FSelLength = 0;
}

std::string TRichEdit::SaveToString() const { return TRTFWriter::Write(FDocument); }

void TRichEdit::Clear() {
  FDocument.Clear();
  FSelStart = FSelLength = 0;
}

void TRichEdit::SetSelStart(int32_t aValue) {
  FSelStart = std::clamp<int32_t>(aValue, 0, TextLength());
  FSelLength = std::min(FSelLength, TextLength() - FSelStart);
}

void TRichEdit::SetSelLength(int32_t aValue) { FSelLength = std::clamp<int32_t>(aValue, 0, TextLength() - FSelStart); }

void TRichEdit::SelectAll() {
  FSelStart = 0;
  FSelLength = TextLength();
}

void TRichEdit::SetSelText(std::string_view aText) {
  const int32_t before = TextLength();
  FDocument.ReplaceText(FSelStart, FSelLength, aText);
  // The growth of the text plus the replaced length is the number of characters inserted: 10
  // characters with 3 selected that become 12 give 12 - 10 + 3 = 5.
  FSelStart += TextLength() - before + FSelLength;
  FSelLength = 0;
}

int32_t TRichEdit::FormatRange(TCanvas* aCanvas, TPoint aResolution, bool aRender, int32_t aStart, int32_t aEnd,
                               const TRect& aTwips) {
  int32_t next = aStart;
  // A negative height would mean "no limit" to Layout, so an inverted rectangle counts as height
  // 0.
  const auto lines = FLayout.Layout(aStart, aEnd, aTwips.Right - aTwips.Left, std::max(aTwips.Bottom - aTwips.Top, 0), next);
  if (aRender && aCanvas) {
    FLayout.Draw(*aCanvas, lines, {RichTwipsToPixels(aTwips.Left, aResolution.X), RichTwipsToPixels(aTwips.Top, aResolution.Y)}, aResolution);
  }
  return next;
}
