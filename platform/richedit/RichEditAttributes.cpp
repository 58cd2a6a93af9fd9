/*
 * Turns property writes into edits of the control's document over the current selection. A setter
 * hands a small function to its class's Change, which takes a copy of each format in reach, lets
 * the function alter one aspect and stores the copy, so mixed formatting survives. Numbering goes
 * its own way through SetBullet, because it adds or removes characters and then has to move the
 * selection along. Without a control, writes do nothing and reads come from a default format.
 */
#include "platform/richedit/RichEditAttributes.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"

IMPLEMENT_CLASSINFO(TTextAttributes, (TClassInfo::Define<TTextAttributes, TPersistent>("TTextAttributes")
                                          .Property("Charset", &TTextAttributes::GetCharset, &TTextAttributes::SetCharset)
                                          .Property("Color", &TTextAttributes::GetColor, &TTextAttributes::SetColor)
                                          .Property("Name", &TTextAttributes::GetName, &TTextAttributes::SetName)
                                          .Property("Size", &TTextAttributes::GetSize, &TTextAttributes::SetSize)
                                          .Property("Style", &TTextAttributes::GetStyle, &TTextAttributes::SetStyle)))

IMPLEMENT_CLASSINFO(TParaAttributes,
                    (TClassInfo::Define<TParaAttributes, TPersistent>("TParaAttributes")
                         .Property("Alignment", &TParaAttributes::GetAlignment, &TParaAttributes::SetAlignment)
                         .Property("FirstIndent", &TParaAttributes::GetFirstIndent, &TParaAttributes::SetFirstIndent)
                         .Property("LeftIndent", &TParaAttributes::GetLeftIndent, &TParaAttributes::SetLeftIndent)
                         .Property("Numbering", &TParaAttributes::GetNumbering, &TParaAttributes::SetNumbering)
                         .Property("RightIndent", &TParaAttributes::GetRightIndent, &TParaAttributes::SetRightIndent)))

namespace {

// 1440 twips to the inch over 72 points to the inch.
constexpr int32_t kTwipsPerPoint = 20;
// SetBullet inserts and removes exactly these two characters, so both ways of the change have to
// agree on them.
constexpr std::u32string_view kBullet = U"\u2022\t";

// The starts of the paragraphs that [aStart, aStart + aLength) touches, in order.
std::vector<int32_t> ParagraphStarts(const TRichDocument& aDocument, int32_t aStart, int32_t aLength) {
  std::vector<int32_t> starts{aDocument.ParagraphStart(aStart)};
  const std::u32string& text = aDocument.Text();
  // A paragraph end inside the range brings in the paragraph after it. In "ab", paragraph end,
  // "cd", a range from 1 of length 2 covers the end at 2 and gives the starts 0 and 3; with length
  // 1 it gives only 0.
  for (size_t pos = text.find(rcParagraph, static_cast<size_t>(aStart));
       pos != std::u32string::npos && static_cast<int32_t>(pos) < aStart + aLength; pos = text.find(rcParagraph, pos + 1))
    starts.push_back(static_cast<int32_t>(pos) + 1);
  return starts;
}

// Puts the bullet in front of the paragraph at aStart, or takes it out; how many characters
// that added (negative: removed).
int32_t SetBullet(TRichDocument& aDocument, int32_t aStart, bool aBullet) {
  TRichParaFormat format = aDocument.ParaFormatAt(aStart);
  // A paragraph already in the wanted state is left alone, so setting bullets twice does not
  // insert a second one.
  if ((format.Numbering == TRichNumbering::rnBullet) == aBullet) return 0;
  format.Numbering = aBullet ? TRichNumbering::rnBullet : TRichNumbering::rnNone;
  const auto size = static_cast<int32_t>(kBullet.size());
  int32_t shift = 0;
  if (aBullet) {
    // An insertion takes the format of the character before it, which here belongs to the previous
    // paragraph. The bullet therefore gets the format of the paragraph's own first character, read
    // before the text moves.
    const TRichCharFormat chars = aDocument.CharFormatAt(aStart);
    aDocument.Replace(aStart, 0, kBullet);
    aDocument.SetCharFormat(aStart, size, chars);
    shift = size;
  } else if (std::u32string_view(aDocument.Text()).substr(static_cast<size_t>(aStart)).starts_with(kBullet)) {
    // Only a prefix that matches in full is taken out; a paragraph marked as bulleted without it
    // loses just the mark, and the shift stays 0.
    aDocument.Replace(aStart, size, U"");
    shift = -size;
  }
  aDocument.SetParaFormat(aStart, 0, format);
  return shift;
}

// GetTab and SetTab call this before anything else, so a bad index raises even when there is no
// control.
void CheckTabIndex(int32_t aIndex) {
  if (aIndex < 0 || aIndex >= TParaAttributes::MaxTabStops) throw EListError(Format(SListIndexError, {aIndex}));
}

}  // namespace

// Each character keeps its other attributes, as the control's masked change does.
template <class F>
void TTextAttributes::Change(F aChange) {
  if (!FControl) return;
  TRichDocument& document = FControl->Document();
  const int32_t start = FControl->GetSelStart(), end = start + FControl->GetSelLength();
  // Goes one character at a time, since neighbours may differ in the attributes that have to stay.
  // The format is copied because characters with equal formats can share one stored entry.
  for (int32_t pos = start; pos < end; ++pos) {
    TRichCharFormat format = document.CharFormatAt(pos);
    aChange(format);
    document.SetCharFormat(pos, 1, format);
  }
}

void TTextAttributes::SetCharset(int32_t aValue) {
  Change([&](TRichCharFormat& f) { f.Charset = aValue; });
}

void TTextAttributes::SetColor(TColor aValue) {
  Change([&](TRichCharFormat& f) { f.Color = aValue; });
}

void TTextAttributes::SetName(const std::string& aValue) {
  Change([&](TRichCharFormat& f) { f.FaceName = aValue; });
}

void TTextAttributes::SetSize(int32_t aValue) {
  // Sizes are kept in half points: 12 points are stored as 24. GetSize rounds down, so a stored 21
  // reads as 10, and writing that back stores 20.
  Change([&](TRichCharFormat& f) { f.SizeHalfPoints = aValue * 2; });
}

TFontStyles TTextAttributes::GetStyle() const {
  const TRichCharFormat f = Format();
  TFontStyles styles;
  if (f.Bold) styles.Include(TFontStyle::fsBold);
  if (f.Italic) styles.Include(TFontStyle::fsItalic);
  if (f.Underline) styles.Include(TFontStyle::fsUnderline);
  if (f.StrikeOut) styles.Include(TFontStyle::fsStrikeOut);
  return styles;
}

void TTextAttributes::SetStyle(TFontStyles aValue) {
  // All four flags are written, so a style absent from the set is switched off.
  Change([&](TRichCharFormat& f) {
    f.Bold = aValue.Contains(TFontStyle::fsBold);
    f.Italic = aValue.Contains(TFontStyle::fsItalic);
    f.Underline = aValue.Contains(TFontStyle::fsUnderline);
    f.StrikeOut = aValue.Contains(TFontStyle::fsStrikeOut);
  });
}

// Every paragraph the selection touches, the caret's without one, keeps its
// other attributes.
template <class F>
void TParaAttributes::Change(F aChange) {
  if (!FControl) return;
  TRichDocument& document = FControl->Document();
  const int32_t start = FControl->GetSelStart(), end = start + std::max(FControl->GetSelLength(), 0);
  // The end is the position after the selection, so selecting a paragraph together with its end
  // mark also reaches the paragraph that follows.
  const int32_t first = document.ParagraphIndexAt(start), last = document.ParagraphIndexAt(end);
  // pos and i advance together: i picks the format to copy, pos tells SetParaFormat where that
  // paragraph is. This holds as long as aChange leaves the text alone.
  for (int32_t pos = document.ParagraphStart(start), i = first; i <= last; ++i) {
    TRichParaFormat format = document.ParaFormatOf(i);
    aChange(format);
    document.SetParaFormat(pos, 0, format);
    // The document's last paragraph has no end to find; npos then turns into -1 and pos into 0,
    // which is not used because the loop is over.
    pos = static_cast<int32_t>(document.Text().find(rcParagraph, static_cast<size_t>(pos))) + 1;
  }
}

TAlignment TParaAttributes::GetAlignment() const {
  switch (Format().Alignment) {
    case TRichAlignment::raRight: return TAlignment::taRightJustify;
    case TRichAlignment::raCenter: return TAlignment::taCenter;
    default: return TAlignment::taLeftJustify;
  }
}

void TParaAttributes::SetAlignment(TAlignment aValue) {
  Change([&](TRichParaFormat& f) {
    // Values other than right and center become left, so writing back what was read from a
    // justified paragraph ends its justification.
    f.Alignment = aValue == TAlignment::taRightJustify ? TRichAlignment::raRight
                  : aValue == TAlignment::taCenter     ? TRichAlignment::raCenter
                                                       : TRichAlignment::raLeft;
  });
}

// The format keeps RTF's indents: every line's left indent, and the first line's from it.
int32_t TParaAttributes::GetFirstIndent() const {
  const TRichParaFormat f = Format();
  // A left indent of 720 with a first indent of -360 puts the first line at 360 twips, which reads
  // as 18 points.
  return (f.LeftIndent + f.FirstIndent) / kTwipsPerPoint;
}

void TParaAttributes::SetFirstIndent(int32_t aValue) {
  // Moves the paragraph as a whole, keeping the distance between the first line and the others.
  // With a first indent of -360, 36 points give a left indent of 720 + 360 = 1080, and the first
  // line starts at 720.
  Change([&](TRichParaFormat& f) { f.LeftIndent = aValue * kTwipsPerPoint - f.FirstIndent; });
}

// The sign turns because a negative first indent means the other lines start further right: -360
// reads as 18 points.
int32_t TParaAttributes::GetLeftIndent() const { return -Format().FirstIndent / kTwipsPerPoint; }

// The first line stays where it is.
void TParaAttributes::SetLeftIndent(int32_t aValue) {
  Change([&](TRichParaFormat& f) {
    // The first line's position has to be taken before either indent changes. From 720 and -360 it
    // is 360; setting 36 points makes the first indent -720 and the left indent 1080, and their
    // sum is still 360.
    const int32_t first = f.LeftIndent + f.FirstIndent;
    f.FirstIndent = -aValue * kTwipsPerPoint;
    f.LeftIndent = first - f.FirstIndent;
  });
}

int32_t TParaAttributes::GetRightIndent() const { return Format().RightIndent / kTwipsPerPoint; }

void TParaAttributes::SetRightIndent(int32_t aValue) {
  Change([&](TRichParaFormat& f) { f.RightIndent = aValue * kTwipsPerPoint; });
}

TNumberingStyle TParaAttributes::GetNumbering() const {
  return Format().Numbering == TRichNumbering::rnBullet ? TNumberingStyle::nsBullet : TNumberingStyle::nsNone;
}

// Last paragraph first, so that the starts found before stay where they are.
void TParaAttributes::SetNumbering(TNumberingStyle aValue) {
  if (!FControl) return;
  TRichDocument& document = FControl->Document();
  const int32_t start = FControl->GetSelStart(), length = std::max(FControl->GetSelLength(), 0);
  const std::vector<int32_t> starts = ParagraphStarts(document, start, length);
  // Only the first paragraph starts at or before the selection, so its shift moves the selection's
  // start; the shifts of the later ones fall inside the selection and change its length. Bulleting
  // two paragraphs moves the start by 2 and lengthens the selection by 2.
  int32_t startShift = 0, lengthShift = 0;
  for (auto it = starts.rbegin(); it != starts.rend(); ++it)
    (*it <= start ? startShift : lengthShift) += SetBullet(document, *it, aValue == TNumberingStyle::nsBullet);
  // A caret inside a bullet that was removed would land before its paragraph: 1 - 2 = -1 becomes
  // the paragraph's start. The start is set before the length, which is clipped to the text after
  // it.
  FControl->SetSelStart(std::max(start + startShift, starts.front()));
  FControl->SetSelLength(length + lengthShift);
}

int32_t TParaAttributes::GetTab(int32_t aIndex) const {
  CheckTabIndex(aIndex);
  const std::vector<int32_t> tabs = Format().Tabs;
  return aIndex < static_cast<int32_t>(tabs.size()) ? tabs[static_cast<size_t>(aIndex)] / kTwipsPerPoint : 0;
}

void TParaAttributes::SetTab(int32_t aIndex, int32_t aValue) {
  CheckTabIndex(aIndex);
  Change([&](TRichParaFormat& f) {
    // Stops skipped over are filled with 0: setting index 3 where one stop exists leaves indexes 1
    // and 2 at 0.
    if (aIndex >= static_cast<int32_t>(f.Tabs.size())) f.Tabs.resize(static_cast<size_t>(aIndex) + 1);
    f.Tabs[static_cast<size_t>(aIndex)] = aValue * kTwipsPerPoint;
  });
}

void TParaAttributes::SetTabCount(int32_t aValue) {
  // The clamp comes before the cast, where a negative count would turn into a huge size. A smaller
  // count drops the last stops.
  Change([&](TRichParaFormat& f) { f.Tabs.resize(static_cast<size_t>(std::clamp(aValue, 0, MaxTabStops))); });
}
