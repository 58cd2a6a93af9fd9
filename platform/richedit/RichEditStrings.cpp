/*
 * Presents the paragraphs of the control's text as list entries. Nothing is cached: Count and Line
 * scan the text for paragraph ends on each call, so edits made elsewhere show at once, while a
 * loop over all entries rescans the text each time. The editing methods turn an index into a
 * character range and replace that range.
 */
#include "platform/richedit/RichEditStrings.h"

#include <algorithm>

#include "platform/core/Exceptions.h"

namespace {
constexpr const char* kParagraphEnd = "\r\n";
}  // namespace

bool TRichEditStrings::EndsWithParagraph() const {
  const std::u32string& text = Document().Text();
  return !text.empty() && text.back() == rcParagraph;
}

// A closing paragraph end starts no line of its own, as a list's text ends with a line break.
int TRichEditStrings::Count() const {
  if (!FControl || Document().Empty()) return 0;
  const std::u32string& text = Document().Text();
  const auto ends = std::count(text.begin(), text.end(), rcParagraph);
  // "a", end, "b" counts 2, and so does the same text with another end after "b".
  return static_cast<int>(ends) + (EndsWithParagraph() ? 0 : 1);
}

TRichEditStrings::TLine TRichEditStrings::Line(int index) const {
  if (index < 0 || index >= Count()) Error(SListIndexError, index);
  const std::u32string& text = Document().Text();
  size_t start = 0;
  for (int i = 0; i < index; ++i) start = text.find(rcParagraph, start) + 1;
  // The last line may have no end; npos is then cut to the text's size.
  const size_t end = std::min(text.find(rcParagraph, start), text.size());
  return {static_cast<int32_t>(start), static_cast<int32_t>(end - start)};
}

std::string TRichEditStrings::Get(int index) const {
  const TLine line = Line(index);
  return Document().GetText(line.Start, line.Length);
}

void TRichEditStrings::Put(int index, const std::string& s) {
  const TLine line = Line(index);
  // Line breaks within s split the paragraph, so the count can grow.
  Document().ReplaceText(line.Start, line.Length, s);
}

void TRichEditStrings::Insert(int index, const std::string& s) {
  const int count = Count();
  if (index < 0 || index > count) Error(SListIndexError, index);
  if (index < count) return Document().ReplaceText(Line(index).Start, 0, s + kParagraphEnd);
  // A closing paragraph end already opens the new line; otherwise one has to go in first.
  if (count == 0 || EndsWithParagraph()) return Document().ReplaceText(Document().Length(), 0, s);
  Document().ReplaceText(Document().Length(), 0, kParagraphEnd + s);
}

// The line goes with the paragraph end after it, or with the one before for the last line.
void TRichEditStrings::Delete(int index) {
  const TLine line = Line(index);
  const bool endFollows = line.Start + line.Length < Document().Length();
  if (endFollows) return Document().Replace(line.Start, line.Length + 1, U"");
  // Deleting "b" from "a", end, "b" removes two characters from position 1 and leaves "a".
  if (line.Start > 0) return Document().Replace(line.Start - 1, line.Length + 1, U"");
  Document().Replace(0, line.Length, U"");
}

void TRichEditStrings::Clear() {
  if (FControl) FControl->Clear();
}
