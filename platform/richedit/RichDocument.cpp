/*
 * Holds rich text as parallel arrays and keeps them in step through every edit. FCharFormats has
 * one entry per character of FText, an index into the shared list FFormats, and FParas has one
 * entry more than there are paragraph marks, for the text after the last mark. Clear sets up that
 * state, and Append and Replace preserve it. Outside text enters through ToUTF32 and
 * NormalizeBreaks, and GetText converts back. Methods that change text or formatting finish with
 * Changed().
 */
#include "platform/richedit/RichDocument.h"

#include <algorithm>

#include "platform/core/CodePage.h"

namespace {

// Covers ASCII, Latin-1 and full-width capitals, whose small letters all lie 32 higher: 0xC9
// becomes 0xE9. 0xD7 is the multiplication sign and has no small form. Other scripts, such as
// Greek or Cyrillic, compare case-sensitively.
char32_t FoldCase(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c + 32;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  if (c >= 0xFF21 && c <= 0xFF3A) return c + 32;  // full-width Latin
  return c;
}

// Ideographs do not count as word characters, as such text is written without spaces; a whole-word
// search can therefore match between them.
bool IsWordChar(char32_t c) {
  return (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || c == U'_' ||
         (c >= 0xC0 && !IsIdeograph(c) && c != 0x3000);
}

// Paragraph ends of outside text as the document's one character, without other control characters.
std::u32string NormalizeBreaks(std::u32string_view aText) {
  std::u32string out;
  out.reserve(aText.size());
  for (size_t i = 0; i < aText.size(); ++i) {
    // Steps over the CR of a CR LF pair, so that the pair yields one paragraph mark.
    if (aText[i] == U'\r' && i + 1 < aText.size() && aText[i + 1] == U'\n') ++i;
    const char32_t c = aText[i] == U'\n' ? rcParagraph : aText[i];
    // Other control characters have no place in the text (RTF has no form for them).
    if (c >= 0x20 || c == rcParagraph || c == rcTab || c == rcLineBreak) out.push_back(c);
  }
  return out;
}

}  // namespace

bool IsIdeograph(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

int TRichCharFormat::CodePage(int aDefault) const { return CharsetCodePage(Charset, aDefault); }

TRichDocument::TRichDocument() { Clear(); }

void TRichDocument::Clear() {
  FText.clear();
  FCharFormats.clear();
  // Index 0 is the default format from here on, and CharFormatIndexAt returns it for an empty
  // document.
  FFormats.assign(1, FDefault);
  FParas.assign(1, TRichParaFormat{});
  FPictures.clear();
  FLastIndex = 0;
  Changed();
}

// Finds or adds a format, trying the last hit first because neighbouring characters mostly share
// one. Entries are only appended until Clear, so indices already stored in FCharFormats stay
// valid; references into FFormats may not survive an addition.
uint32_t TRichDocument::FormatIndex(const TRichCharFormat& aFormat) {
  if (FFormats[FLastIndex] == aFormat) return FLastIndex;
  for (uint32_t i = 0; i < FFormats.size(); ++i)
    if (FFormats[i] == aFormat) return FLastIndex = i;
  FFormats.push_back(aFormat);
  return FLastIndex = static_cast<uint32_t>(FFormats.size() - 1);
}

uint32_t TRichDocument::CharFormatIndexAt(int32_t aPos) const {
  // Also keeps the clamp below from getting an upper bound of -1. In a text with characters, the
  // position after the end takes the last character's format.
  if (FCharFormats.empty()) return 0;
  return FCharFormats[std::clamp<int32_t>(aPos, 0, Length() - 1)];
}

const TRichCharFormat& TRichDocument::CharFormatAt(int32_t aPos) const {
  return FCharFormats.empty() ? FDefault : FFormats[CharFormatIndexAt(aPos)];
}

// Counts the marks before aPos, so a mark belongs to the paragraph it ends: in "ab", mark, "cd",
// position 2 gives 0 and position 3 gives 1. It walks from the start of the text on each call.
int32_t TRichDocument::ParagraphIndexAt(int32_t aPos) const {
  aPos = std::clamp<int32_t>(aPos, 0, Length());
  return static_cast<int32_t>(std::count(FText.begin(), FText.begin() + aPos, rcParagraph));
}

const TRichParaFormat& TRichDocument::ParaFormatAt(int32_t aPos) const {
  return FParas[std::min<size_t>(ParagraphIndexAt(aPos), FParas.size() - 1)];
}

int32_t TRichDocument::ParagraphStart(int32_t aPos) const {
  aPos = std::clamp<int32_t>(aPos, 0, Length());
  while (aPos > 0 && FText[aPos - 1] != rcParagraph) --aPos;
  return aPos;
}

// The returned index is what a character format carries in Picture; the text itself is not
// touched.
int32_t TRichDocument::AddPicture(TRichPicture aPicture) {
  FPictures.push_back(std::move(aPicture));
  return static_cast<int32_t>(FPictures.size() - 1);
}

// A negative index means no picture. The pointer goes into FPictures, so it must not be kept
// across AddPicture or Clear.
const TRichPicture* TRichDocument::PictureOf(const TRichCharFormat& aFormat) const {
  return aFormat.Picture >= 0 && aFormat.Picture < static_cast<int32_t>(FPictures.size()) ? &FPictures[aFormat.Picture]
                                                                                          : nullptr;
}

// The text is taken as it is, without NormalizeBreaks. Each mark opens a new paragraph that starts
// with the format of the one before.
void TRichDocument::Append(std::u32string_view aText, const TRichCharFormat& aFormat) {
  const uint32_t index = FormatIndex(aFormat);
  for (char32_t c : aText) {
    FText.push_back(c);
    FCharFormats.push_back(index);
    if (c == rcParagraph) FParas.push_back(FParas.back());
  }
  Changed();
}

void TRichDocument::SetCharFormat(int32_t aStart, int32_t aCount, const TRichCharFormat& aFormat) {
  aStart = std::clamp<int32_t>(aStart, 0, Length());
  aCount = std::clamp<int32_t>(aCount, 0, Length() - aStart);
  const uint32_t index = FormatIndex(aFormat);
  std::fill_n(FCharFormats.begin() + aStart, aCount, index);
  Changed();
}

void TRichDocument::SetBackColor(int32_t aStart, int32_t aCount, TColor aColor) {
  aStart = std::clamp<int32_t>(aStart, 0, Length());
  aCount = std::clamp<int32_t>(aCount, 0, Length() - aStart);
  for (int32_t i = aStart; i < aStart + aCount; ++i) {
    // A copy, because the shared entry may serve other characters outside the range, and
    // FormatIndex may reallocate the list.
    TRichCharFormat format = FFormats[FCharFormats[i]];
    format.BackColor = aColor;
    FCharFormats[i] = FormatIndex(format);
  }
  Changed();
}

// Formats apply to whole paragraphs: a count of zero still changes the one that contains aStart.
void TRichDocument::SetParaFormat(int32_t aStart, int32_t aCount, const TRichParaFormat& aFormat) {
  const int32_t first = ParagraphIndexAt(aStart);
  const int32_t last = ParagraphIndexAt(aStart + std::max(aCount, 0));
  for (int32_t i = first; i <= last && i < static_cast<int32_t>(FParas.size()); ++i) FParas[i] = aFormat;
  Changed();
}

// New text takes the format of the first character replaced; a pure insertion continues the
// character before it, or at position 0 uses the format found there.
void TRichDocument::Replace(int32_t aStart, int32_t aCount, std::u32string_view aText) {
  aStart = std::clamp<int32_t>(aStart, 0, Length());
  aCount = std::clamp<int32_t>(aCount, 0, Length() - aStart);
  // Text put in place of a picture is text, in the picture's character format.
  TRichCharFormat like = CharFormatAt(aCount > 0 || aStart == 0 ? aStart : aStart - 1);
  like.Picture = -1;
  const uint32_t format = FormatIndex(like);
  // Paragraphs: the removed ends take their paragraphs' formats with them, the inserted ends
  // repeat the format of the paragraph they are inserted into.
  const int32_t para = ParagraphIndexAt(aStart);
  // Must be counted before FText changes. Removing the first mark of a text with paragraph formats
  // A, B, C gives para 0 and one removed end: B is erased, and the joined paragraph keeps A.
  const auto removedEnds = std::count(FText.begin() + aStart, FText.begin() + aStart + aCount, rcParagraph);
  FParas.erase(FParas.begin() + para + 1, FParas.begin() + para + 1 + removedEnds);
  const auto addedEnds = std::count(aText.begin(), aText.end(), rcParagraph);
  FParas.insert(FParas.begin() + para + 1, addedEnds, FParas[para]);
  FText.replace(aStart, aCount, aText);
  FCharFormats.erase(FCharFormats.begin() + aStart, FCharFormats.begin() + aStart + aCount);
  FCharFormats.insert(FCharFormats.begin() + aStart, aText.size(), format);
  Changed();
}

void TRichDocument::ReplaceText(int32_t aStart, int32_t aCount, std::string_view aText) {
  Replace(aStart, aCount, NormalizeBreaks(ToUTF32(aText)));
}

// The result can differ in length from aCount, so offsets in it are not document positions: a
// break becomes two characters, and a picture's placeholder disappears.
std::string TRichDocument::GetText(int32_t aStart, int32_t aCount) const {
  aStart = std::clamp<int32_t>(aStart, 0, Length());
  aCount = std::clamp<int32_t>(aCount, 0, Length() - aStart);
  std::u32string text;
  text.reserve(aCount);
  for (char32_t c : std::u32string_view(FText).substr(aStart, aCount)) {
    if (c == rcParagraph || c == rcLineBreak) text += U"\r\n";
    else if (c == rcCell) text.push_back(U'\t');
    else if (c != rcObject) text.push_back(c);
  }
  return FromUTF32(text, ActiveCodePage());
}

void TRichDocument::LoadPlainText(std::string_view aText) {
  Clear();
  Append(NormalizeBreaks(ToUTF32(aText)), FDefault);
}

// Returns a document position, or -1. The pattern is normalized like inserted text, so a CR LF in
// it matches a single paragraph mark. A match must end within the searched range.
int32_t TRichDocument::FindText(std::string_view aText, int32_t aStart, int32_t aLength, bool aWholeWord,
                                bool aMatchCase) const {
  const std::u32string pattern = NormalizeBreaks(ToUTF32(aText));
  aStart = std::clamp<int32_t>(aStart, 0, Length());
  const int32_t end = aLength < 0 ? Length() : std::clamp<int32_t>(aStart + aLength, aStart, Length());
  // An empty pattern would match everywhere, and front() and back() below need at least one
  // character.
  if (pattern.empty()) return -1;
  auto same = [aMatchCase](char32_t a, char32_t b) { return aMatchCase ? a == b : FoldCase(a) == FoldCase(b); };
  for (int32_t i = aStart; i + static_cast<int32_t>(pattern.size()) <= end; ++i) {
    if (!std::equal(pattern.begin(), pattern.end(), FText.begin() + i, same)) continue;
    if (aWholeWord) {
      const int32_t after = i + static_cast<int32_t>(pattern.size());
      // Neighbours are checked in the whole text, even outside the searched range. "cat" is
      // refused inside "concat", but a pattern edge that is not a word character needs no
      // boundary.
      if (i > 0 && IsWordChar(FText[i - 1]) && IsWordChar(pattern.front())) continue;
      if (after < Length() && IsWordChar(FText[after]) && IsWordChar(pattern.back())) continue;
    }
    return i;
  }
  return -1;
}
