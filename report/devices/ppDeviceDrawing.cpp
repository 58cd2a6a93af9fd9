/*
 * Builds lines and borders out of one-pixel strokes and works out the sizes and places that go
 * with them. A caller turns a weight into a stroke count with ppLineThickness and passes it to
 * ppDrawLineStrokes or ppDrawBorderStrokes, which both end in ppDrawStrokes. Nothing is kept
 * between calls except what they set on the canvas's pen and brush.
 */
#include "report/devices/ppDeviceDrawing.h"

#include <algorithm>

#include "platform/core/SysUtils.h"
#include "report/model/ppDeviceCanvas.h"
#include "report/text/ppPlainText.h"

int32_t ppLineThickness(double aPixelsPerInch, float aWeight) {
  // At 600 pixels per inch a weight of 1 gives 8.33, so 8 strokes; at 96 a weight of 0.25 gives
  // 0.33, which rounds to 0 and is raised to 1.
  return std::max<int32_t>(1, static_cast<int32_t>(Round(aPixelsPerInch * aWeight / 72.0)));
}

void ppDrawStrokes(TCanvas& aCanvas, const TRect& aRect, TppBorderPositionType aSide, int32_t aCount) {
  for (int32_t i = 0; i < aCount; ++i) {
    switch (aSide) {
      case TppBorderPositionType::bpTop:
        aCanvas.MoveTo(aRect.Left, aRect.Top + i);
        aCanvas.LineTo(aRect.Right, aRect.Top + i);
        break;
      case TppBorderPositionType::bpBottom:
        aCanvas.MoveTo(aRect.Left, aRect.Bottom - i);
        aCanvas.LineTo(aRect.Right, aRect.Bottom - i);
        break;
      case TppBorderPositionType::bpLeft:
        aCanvas.MoveTo(aRect.Left + i, aRect.Top);
        aCanvas.LineTo(aRect.Left + i, aRect.Bottom);
        break;
      case TppBorderPositionType::bpRight:
        aCanvas.MoveTo(aRect.Right - i, aRect.Top);
        aCanvas.LineTo(aRect.Right - i, aRect.Bottom);
        break;
    }
  }
}

void ppFillSolid(TCanvas& aCanvas, TColor aColor, const TRect& aRect) {
  aCanvas.Brush().SetStyle(TBrushStyle::bsSolid);
  aCanvas.Brush().SetColor(aColor);
  aCanvas.FillRect(aRect);
}

TppBorderPositionType ppLineSide(TppLinePositionType aPosition) {
  switch (aPosition) {
    case TppLinePositionType::lpBottom: return TppBorderPositionType::bpBottom;
    case TppLinePositionType::lpLeft: return TppBorderPositionType::bpLeft;
    case TppLinePositionType::lpRight: return TppBorderPositionType::bpRight;
    default: return TppBorderPositionType::bpTop;
  }
}

// The gap runs from the first stroke of one line to the first stroke of the other, so it must
// exceed aCount to leave a space: from top 0, count 3 and gap 6 fill rows 0 to 2 and 6 to 8.
void ppDrawLineStrokes(TCanvas& aCanvas, TRect aRect, TppBorderPositionType aSide, int32_t aCount, bool aDouble,
                       int32_t aGap) {
  ppDrawStrokes(aCanvas, aRect, aSide, aCount);
  if (!aDouble) return;
  switch (aSide) {
    case TppBorderPositionType::bpTop: aRect.Top += aGap; break;
    case TppBorderPositionType::bpBottom: aRect.Bottom -= aGap; break;
    case TppBorderPositionType::bpLeft: aRect.Left += aGap; break;
    case TppBorderPositionType::bpRight: aRect.Right -= aGap; break;
  }
  ppDrawStrokes(aCanvas, aRect, aSide, aCount);
}

void ppDrawBorderStrokes(TCanvas& aCanvas, const TppBorder& aBorder, const TRect& aRect, int32_t aVertical,
                         int32_t aHorizontal, int32_t aRightBottom) {
  aCanvas.Pen().SetStyle(aBorder.GetStyle());
  aCanvas.Pen().SetColor(aBorder.GetColor());
  // The thickness comes from the number of strokes; a wider pen would add to it.
  aCanvas.Pen().SetWidth(1);
  const TppBorderPositions sides = aBorder.GetBorderPositions();
  using P = TppBorderPositionType;
  if (sides.Contains(P::bpLeft)) ppDrawStrokes(aCanvas, aRect, P::bpLeft, aVertical);
  if (sides.Contains(P::bpTop)) ppDrawStrokes(aCanvas, aRect, P::bpTop, aHorizontal);
  if (sides.Contains(P::bpRight))
    ppDrawStrokes(aCanvas, TRect{aRect.Left, aRect.Top, aRect.Right, aRightBottom}, P::bpRight, aVertical);
  if (sides.Contains(P::bpBottom)) ppDrawStrokes(aCanvas, aRect, P::bpBottom, aHorizontal);
}

TRect ppFitPicture(const TRect& aRect, int32_t aWidth, int32_t aHeight, bool aCenter) {
  const float scale = ppGetFitScale(aRect.Width(), aRect.Height(), aWidth, aHeight);
  // Cut rather than rounded, so a fraction cannot push the picture past the rectangle. A 200 x 50
  // picture at scale 0.5 becomes 100 x 25 and, centred in a 100 x 100 rectangle, starts 37 pixels
  // down.
  const auto w = static_cast<int32_t>(aWidth * scale), h = static_cast<int32_t>(aHeight * scale);
  const int32_t dx = aCenter ? (aRect.Width() - w) / 2 : 0;
  const int32_t dy = aCenter ? (aRect.Height() - h) / 2 : 0;
  return TRect{aRect.Left + dx, aRect.Top + dy, aRect.Left + dx + w, aRect.Top + dy + h};
}

bool ppJustifiesLine(const std::string& aLine, bool aParagraphEnd, bool aForceLastLine) {
  // Lines inside a paragraph are spread even when they hold a single word; the word count matters
  // for the closing line alone.
  if (!aParagraphEnd) return true;
  return aForceLastLine && TppPlainText::WordCount(aLine) > 1;
}
