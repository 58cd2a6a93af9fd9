/*
 * Measures and draws ranges of rich text by handing pixel rectangles, converted to twips, to a
 * rich-edit control. Measuring and drawing share FormatRange, so both see the same layout.
 * Paginate asks it how far a range gets and, when all of it fits, has CalcRangeHeight search for
 * the height used. The methods call each other while holding the lock, which is why it is
 * recursive.
 */
#include "report/page/ppRTFEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/graphics/FontEngine.h"
#include "platform/richedit/RichLayout.h"

namespace {

TppRichEditFactory& Factory() {
  // Created on first use, so a factory can be set even during static initialisation.
  static TppRichEditFactory factory;
  return factory;
}

int32_t Descent(const TRichCharFormat& aFormat, int32_t aPixelsPerInch) {
  return FontEngine::Face(aFormat.FaceName, RichFontHeight(aFormat, aPixelsPerInch), aFormat.Bold, aFormat.Italic)
      .Metrics()
      .tmDescent;
}

// Font size in pixels: half points divided by 144 are inches, so 24 half points at 96 pixels per
// inch give 16. The sign of the size is ignored.
int32_t LineStep(const TRichCharFormat& aFormat, int32_t aPixelsPerInch) {
  return static_cast<int32_t>(std::lround(aPixelsPerInch * std::abs(aFormat.SizeHalfPoints) / 144.0));
}

}  // namespace

void ppSetRichEditClass(TppRichEditFactory aFactory) { Factory() = std::move(aFactory); }

std::unique_ptr<TRichEdit> ppCreateRichEdit() {
  if (Factory()) return Factory()();
  return std::make_unique<TppRichEdit>();
}

std::recursive_mutex& TppRTFEngine::Lock() {
  static std::recursive_mutex lock;
  return lock;
}

// The reference stays valid until a call with different text replaces the control.
TRichEdit& TppRTFEngine::Loaded(const std::string& aRTF) {
  std::lock_guard guard(Lock());
  static std::unique_ptr<TRichEdit> control;
  static std::string loaded;
  if (!control || loaded != aRTF) {
    // Cleared before loading, so after a failed load the same text is loaded again instead of
    // being taken for present.
    loaded.clear();
    control = ppCreateRichEdit();
    control->LoadFromString(aRTF);
    loaded = aRTF;
  }
  return *control;
}

int32_t TppRTFEngine::DrawRichText(TRichEdit& aControl, TCanvas& aCanvas, TPoint aResolution, int32_t aStart,
                                   int32_t aEnd, const TRect& aRect) {
  return FormatRange(aControl, &aCanvas, aResolution, true, aStart, aEnd, aRect);
}

int32_t TppRTFEngine::FormatRange(TRichEdit& aControl, TCanvas* aCanvas, TPoint aResolution, bool aRender,
                                  int32_t aStart, int32_t aEnd, const TRect& aRect) {
  std::lock_guard guard(Lock());
  // At least 1, since both values are divisors below.
  const int32_t dpiX = std::max(aResolution.X, 1), dpiY = std::max(aResolution.Y, 1);
  // At 96 pixels per inch, a left edge of 96 pixels becomes 1440 + 45 = 1485 twips.
  const TRect twips{aRect.Left * 1440 / dpiX + 45, aRect.Top * 1440 / dpiY, aRect.Right * 1440 / dpiX,
                    aRect.Bottom * 1440 / dpiY};
  // The control takes an exclusive end, hence the added one.
  return aControl.FormatRange(aCanvas, {dpiX, dpiY}, aRender, std::max(aStart, 0), aEnd + 1, twips);
}

TppRTFEngine::TPagination TppRTFEngine::Paginate(TRichEdit& aControl, TPoint aResolution, const TRect& aRect,
                                                 int32_t aStart, int32_t aEnd) {
  std::lock_guard guard(Lock());
  TPagination result;
  const int32_t r = FormatRange(aControl, nullptr, aResolution, false, aStart, aEnd, aRect);
  result.Complete = r > aEnd;
  if (result.Complete) {
    result.UsedHeight = CalcRangeHeight(aControl, aResolution, aRect, aStart, aEnd);
    result.LastChar = r;
    return result;
  }
  result.LastChar = r - 1;
  result.UsedHeight = aRect.Bottom - aRect.Top;
  // Only a paragraph end left over: the range is complete after all.
  const std::u32string& text = aControl.Document().Text();
  // Counts what is left from r to the end of the range or text, whichever comes first. With both
  // aEnd and r at 50, in a longer text, one character is left.
  const int32_t rest = std::min<int32_t>(aEnd, aControl.TextLength() - 1) - r + 1;
  if (rest == 1 && (text[r] == rcParagraph || text[r] == rcLineBreak)) result.Complete = true;
  return result;
}

// The full height of aRect is not probed, so the range must already be known to fit it, as
// Paginate has checked.
int32_t TppRTFEngine::CalcRangeHeight(TRichEdit& aControl, TPoint aResolution, const TRect& aRect, int32_t aStart,
                                      int32_t aEnd) {
  std::lock_guard guard(Lock());
  const TRichDocument& doc = aControl.Document();
  // Trailing paragraph ends are passed over, so step and descent come from the last visible
  // character.
  int32_t last = std::min(aEnd, doc.Length() - 1);
  while (last > aStart && (doc.Text()[last] == 0 || doc.Text()[last] == U'\n' || doc.Text()[last] == rcParagraph))
    --last;
  const TRichCharFormat& format = doc.CharFormatAt(last);
  // A character too small to round to a pixel still steps by one, so that the search ends.
  const int32_t step = std::max(LineStep(format, aResolution.Y), 1);
  const int32_t descent = Descent(format, aResolution.Y);
  int32_t lo = 0, hi = aRect.Bottom - aRect.Top, mid = 0;
  bool fits = true;
  // lo is a height that fails and hi one that fits. With height 100, step 16 and a true need of
  // 40, the probes are 50, 25, 37 and 43; the gap is then 13, within one step, and 43 is taken.
  for (;;) {
    mid = lo + (hi - lo) / 2;
    TRect probe = aRect;
    probe.Bottom = probe.Top + mid;
    fits = FormatRange(aControl, nullptr, aResolution, false, aStart, aEnd, probe) > aEnd;
    if (step >= hi - lo) break;
    (fits ? hi : lo) = mid;
  }
  const int32_t h = fits ? mid : hi;
  // A result within one step is a single line, which is measured from its fonts instead.
  return h > step ? h + descent : CalcLineHeight(aControl, aResolution, aStart, aEnd);
}

TppRTFEngine::TBackColor TppRTFEngine::SetSelectionBackColor(TRichEdit& aControl, TColor aColor) {
  std::lock_guard guard(Lock());
  const TRichCharFormat format = aControl.GetSelAttributes();
  TBackColor result{format.BackColor, true};
  // Without a background of its own, the selection gets a guessed one that contrasts with white
  // text. The flag stays true for black and white text.
  if (format.BackColor == clNone) {
    result.Previous = format.Color == clWhite ? clBlack : clWhite;
    result.Flag = format.Color == clWhite || format.Color == clBlack;
  }
  // A colour without an RGB value (none, or past the system colours) puts the previous one back.
  const bool convertible = aColor != clNone && (aColor >= 0 || (aColor & 0xFF) < 31);
  aControl.Document().SetBackColor(aControl.GetSelStart(), aControl.GetSelLength(),
                                   convertible ? ColorToRGB(aColor) : result.Previous);
  return result;
}

// aStart must be a valid position, because its format is read before the loop checks the length.
// Sizes are compared without sign.
int32_t TppRTFEngine::CalcLineHeight(TRichEdit& aControl, TPoint aResolution, int32_t aStart, int32_t aEnd) {
  std::lock_guard guard(Lock());
  const TRichDocument& doc = aControl.Document();
  const TRichCharFormat* largest = &doc.CharFormatAt(aStart);
  for (int32_t i = aStart; i <= aEnd && i < doc.Length(); ++i)
    if (std::abs(doc.CharFormatAt(i).SizeHalfPoints) > std::abs(largest->SizeHalfPoints)) largest = &doc.CharFormatAt(i);
  return LineStep(*largest, aResolution.Y) + Descent(*largest, aResolution.Y);
}
