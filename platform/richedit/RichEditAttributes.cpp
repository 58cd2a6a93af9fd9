#include "platform/richedit/RichEditAttributes.h"

#include <algorithm>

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
                         .Property("RightIndent", &TParaAttributes::GetRightIndent, &TParaAttributes::SetRightIndent)))

namespace {
constexpr int32_t kTwipsPerPoint = 20;
}  // namespace

// Each character keeps its other attributes, as the control's masked change does.
template <class F>
void TTextAttributes::Change(F aChange) {
  if (!FControl) return;
  TRichDocument& document = FControl->Document();
  const int32_t start = FControl->GetSelStart(), end = start + FControl->GetSelLength();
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
  const int32_t first = document.ParagraphIndexAt(start), last = document.ParagraphIndexAt(end);
  for (int32_t pos = document.ParagraphStart(start), i = first; i <= last; ++i) {
    TRichParaFormat format = document.ParaFormatOf(i);
    aChange(format);
    document.SetParaFormat(pos, 0, format);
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
    f.Alignment = aValue == TAlignment::taRightJustify ? TRichAlignment::raRight
                  : aValue == TAlignment::taCenter     ? TRichAlignment::raCenter
                                                       : TRichAlignment::raLeft;
  });
}

// The format keeps RTF's indents: every line's left indent, and the first line's from it.
int32_t TParaAttributes::GetFirstIndent() const {
  const TRichParaFormat f = Format();
  return (f.LeftIndent + f.FirstIndent) / kTwipsPerPoint;
}

void TParaAttributes::SetFirstIndent(int32_t aValue) {
  Change([&](TRichParaFormat& f) { f.LeftIndent = aValue * kTwipsPerPoint - f.FirstIndent; });
}

int32_t TParaAttributes::GetLeftIndent() const { return -Format().FirstIndent / kTwipsPerPoint; }

// The first line stays where it is.
void TParaAttributes::SetLeftIndent(int32_t aValue) {
  Change([&](TRichParaFormat& f) {
    const int32_t first = f.LeftIndent + f.FirstIndent;
    f.FirstIndent = -aValue * kTwipsPerPoint;
    f.LeftIndent = first - f.FirstIndent;
  });
}

int32_t TParaAttributes::GetRightIndent() const { return Format().RightIndent / kTwipsPerPoint; }

void TParaAttributes::SetRightIndent(int32_t aValue) {
  Change([&](TRichParaFormat& f) { f.RightIndent = aValue * kTwipsPerPoint; });
}
