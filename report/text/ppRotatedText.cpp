/*
 * Works out how much room a line of text needs once it is turned, where the turned line starts,
 * and draws it. CalcOrigin and CalcBounds share one path: MeasureRotatedText gives the text size
 * in microns, CalcRotatedBox turns that into a TppRotatedBox, and the origin or bounds are derived
 * from the box. The quadrant of the angle decides which corner the line starts from. No state is
 * kept between calls.
 */
#include "report/text/ppRotatedText.h"

#include <cmath>

#include "report/model/ppBorder.h"
#include "report/model/ppFonts.h"
#include "report/model/ppUnits.h"

namespace {

// Nearest integer, halves to the even neighbour.
int32_t Rnd(double aValue) { return static_cast<int32_t>(std::nearbyint(aValue)); }
// Rounding turns the tiny remainder of the cosine of 90 degrees (about 6e-17) into a true 0, so
// CalcRotatedBox can compare its factors with 0 directly.
double ThreePlaces(double aValue) { return std::round(aValue * 1000) / 1000; }

// Quadrants I to IV as 1 to 4: I = 1..90, II = 91..180, III = 181..270, IV = the rest.
int Quadrant(int aAngle) {
  if (aAngle >= 1 && aAngle <= 90) return 1;
  if (aAngle >= 91 && aAngle <= 180) return 2;
  if (aAngle >= 181 && aAngle <= 270) return 3;
  return 4;
}

// The corner of the box that stays where the rotated line starts.
TPoint Placement(int aAngle, int aAlignment, TPoint aLeftTop, int32_t aDx, int32_t aDy) {
  int32_t l = aLeftTop.X, t = aLeftTop.Y;
  if (aAlignment == 2) return {l - aDx / 2, t - aDy / 2};
  bool right = aAlignment == 1;
  switch (Quadrant(aAngle)) {
    case 1: return right ? TPoint{l - aDx, t} : TPoint{l, t - aDy};
    case 2: return right ? TPoint{l, t} : TPoint{l - aDx, t - aDy};
    case 3: return right ? TPoint{l, t - aDy} : TPoint{l - aDx, t};
    default: return right ? TPoint{l - aDx, t - aDy} : TPoint{l, t};
  }
}

}  // namespace

TLogFont TppRotatedText::CreateRotatedFont(const TFont& aFont, int aAngle) {
  return ppCreateRotatedFont(aFont, aAngle);
}

void TppRotatedText::MeasureRotatedText(TCanvas& aCanvas, const std::string& aText, int32_t& aWidth,
                                        int32_t& aHeight, int aAlignment, int aAngle, const TFont& aFont) {
  TLogFont rotated = CreateRotatedFont(aFont, aAngle);
  const TLogFont* previous = aCanvas.SelectedLogFont();
  // The font is copied before the selection changes, so restoring does not rely on what the
  // pointer refers to afterwards. Null means no such font was selected and is put back as null.
  TLogFont saved = previous ? *previous : TLogFont{};
  aCanvas.SelectLogFont(&rotated);
  uint32_t format = DT_CALCRECT | DT_EXPANDTABS | DT_NOPREFIX;
  format |= aAlignment == 1 ? DT_RIGHT : aAlignment == 2 ? DT_CENTER : DT_LEFT;
  TRect r{0, 0, 0, 0};
  aCanvas.DrawText(aText, r, format);
  aCanvas.SelectLogFont(previous ? &saved : nullptr);
  aWidth = ppToMMThousandths(TppUnitType::utScreenPixels, ppHorizontal, nullptr, static_cast<float>(r.Right));
  aHeight = ppToMMThousandths(TppUnitType::utScreenPixels, ppVertical, nullptr, static_cast<float>(r.Bottom));
}

void TppRotatedText::CalcRotatedBox(int32_t aWidth, int32_t aHeight, int32_t aTextWidth, int32_t aTextHeight,
                                    TppRotatedBox& aBox, const TppBorder* aBorder, bool aAutoSize, double aAngle) {
  double c3 = ThreePlaces(std::cos(aAngle)), s3 = ThreePlaces(std::sin(aAngle));
  // Among whole degrees the cosine rounds to 0 only at 90 and 270, where the tangent is unusable.
  // t3 is then 0, as for a horizontal line, and s3 or c3 tells the two apart.
  double t3 = c3 == 0 ? 0 : ThreePlaces(std::tan(aAngle));
  double W = aWidth, H = aHeight, Tw = aTextWidth, Th = aTextHeight;
  aBox.Width = aWidth;
  aBox.Height = aHeight;
  aBox.TextHeightCos = Th * c3;
  aBox.TextHeightSin = Th * s3;
  double dc = std::fabs(aBox.TextHeightCos), ds = std::fabs(aBox.TextHeightSin);
  double p, q;
  if (aAutoSize) {
    aBox.RunLength = aTextWidth;
    p = Tw * c3;
    q = Tw * s3;
  } else {
    // A fixed size takes the longest run that fits, limited by the shorter side first and by the
    // other side if that overshoots. For W 10000, H 5000, text height 1000 and 45 degrees, dc and
    // ds are 707, p and q are 4293 and RunLength is 6071.
    if (H < W) {
      q = H - dc;
      if (t3 != 0) p = q / t3;
      else if (s3 != 0) p = 0;
      else p = W, q = 0;
      if (Rnd(std::fabs(p) + ds) > W) {
        p = W - ds;
        q = t3 * p;
      }
    } else {
      if (c3 == 0) {
        p = 0;
        q = H;
      } else {
        p = W - ds;
        q = t3 * p;
      }
      if (Rnd(dc + std::fabs(q)) > H) {
        q = H - dc;
        p = t3 != 0 ? q / t3 : 0;
      }
    }
    aBox.RunLength = Rnd(std::sqrt(p * p + q * q));
  }
  aBox.TextHeight = aTextHeight;
  aBox.RunHorizontal = p;
  aBox.RunVertical = q;
  aBox.BoxWidth = Rnd(std::fabs(p) + ds);
  aBox.BoxHeight = Rnd(dc + std::fabs(q));
  if (aAutoSize) {
    int32_t border = aBorder && aBorder->GetVisible() ? 2 * ppGetBordermmWeight(*aBorder) : 0;
    aBox.Width = aBox.BoxWidth + border;
    aBox.Height = aBox.BoxHeight + border;
  }
  // An empty text under auto size has a run of 0. The width replaces it, and the divisions below
  // are still skipped if that is 0 too.
  if (aBox.RunLength == 0) aBox.RunLength = aBox.Width;
  aBox.HorizontalFraction = aBox.RunLength ? std::fabs(p) / aBox.RunLength : 0;
  aBox.VerticalFraction = aBox.RunLength ? std::fabs(q) / aBox.RunLength : 0;
}

TPoint TppRotatedText::CalcRotatedOrigin(int aAngle, int aAlignment, const TppRotatedBox& aBox, int32_t aTextWidth,
                                         TPoint aSpare) {
  // The auto size and fixed size formulas give the run different signs in quadrant III, so only
  // magnitudes are used here and the quadrant supplies the direction.
  double P = std::fabs(aBox.RunHorizontal), Q = std::fabs(aBox.RunVertical);
  double kh = aTextWidth * aBox.HorizontalFraction, kv = aTextWidth * aBox.VerticalFraction;
  int32_t dc = Rnd(std::fabs(aBox.TextHeightCos)), ds = Rnd(std::fabs(aBox.TextHeightSin));
  int32_t sx = aSpare.X, sy = aSpare.Y;
  int32_t A = aBox.Width, B = aBox.Height + sy;
  int32_t rP = Rnd(P), rQ = Rnd(Q), rkh = Rnd(kh), rkv = Rnd(kv);
  int32_t hP = Rnd(P / 2), hQ = Rnd(Q / 2), hkh = Rnd(kh / 2), hkv = Rnd(kv / 2);
  // Quadrant returns 4 for an angle of 0, but here it counts as quadrant I, so an unturned line
  // starts dc above the lower edge.
  int quadrant = aAngle == 0 ? 1 : Quadrant(aAngle);
  bool right = aAlignment == 1, centre = aAlignment == 2;
  switch (quadrant) {
    case 1:
      // Right alignment moves the start along the run by the length the text leaves free, centring
      // by half of it. In the 10000 by 5000 case at 45 degrees, with text 2000 wide and no spare,
      // left starts at 0,4293 and right at 2879,1414.
      if (right) return {sx + rP - rkh, B + rkv - rQ - dc};
      if (centre) return {sx + hP - hkh, B + hkv - hQ - dc};
      return {sx, B - dc};
    case 2:
      if (right) return {A + sx - ds + rkh - rP, B + rkv - rQ};
      if (centre) return {A + sx - ds + hkh - hP, B + hkv - hQ};
      return {A + sx - ds, B};
    case 3:
      if (right) return {A + sx + rkh - rP, sy + dc + rQ - rkv};
      if (centre) return {A + sx + hkh - hP, sy + dc + hQ - hkv};
      return {A + sx, sy + dc};
    default:
      if (right) return {sx + ds + rP - rkh, sy + rQ - rkv};
      if (centre) return {sx + ds + hP - hkh, sy + hQ - hkv};
      return {sx + ds, sy};
  }
}

void TppRotatedText::CalcOrigin(TCanvas& aCanvas, const std::string& aText, const TFont& aFont, int32_t aWidth,
                                int32_t aHeight, int aAngle, bool aAutoSize, int aAlignment,
                                const TppBorder* aBorder, TPoint& aOrigin) {
  int32_t tw, th;
  MeasureRotatedText(aCanvas, aText, tw, th, aAlignment, aAngle, aFont);
  TppRotatedBox box;
  CalcRotatedBox(aWidth, aHeight, tw, th, box, aBorder, aAutoSize, aAngle * M_PI / 180);
  // The spare is what the component has over the box, negative when the text outgrows it. A fixed
  // size needs none, because the box then keeps the component's size.
  TPoint spare = aAutoSize ? TPoint{aWidth - box.BoxWidth, aHeight - box.BoxHeight} : TPoint{0, 0};
  aOrigin = CalcRotatedOrigin(aAngle, aAlignment, box, tw, spare);
}

void TppRotatedText::CalcBounds(TCanvas& aCanvas, const std::string& aText, const TFont& aFont, int32_t aWidth,
                                int32_t aHeight, int aAngle, bool aAutoSize, int aAlignment,
                                const TppBorder* aBorder, int32_t aLeft, int32_t aTop, TRect& aBounds) {
  int32_t tw, th;
  MeasureRotatedText(aCanvas, aText, tw, th, aAlignment, aAngle, aFont);
  TppRotatedBox box;
  CalcRotatedBox(aWidth, aHeight, tw, th, box, aBorder, aAutoSize, aAngle * M_PI / 180);
  if (aAutoSize) AlignBox(aAngle, aWidth, aBounds, box, aAlignment, {aLeft, aTop}, aHeight);
  else aBounds = {aLeft, aTop, aWidth, aHeight};
}

void TppRotatedText::AlignBox(int aAngle, int32_t aWidth, TRect& aBounds, const TppRotatedBox& aBox,
                              int aAlignment, TPoint aLeftTop, int32_t aHeight) {
  TPoint at = Placement(aAngle, aAlignment, aLeftTop, aBox.BoxWidth - aWidth, aBox.BoxHeight - aHeight);
  aBounds = {at.X, at.Y, aBox.BoxWidth, aBox.BoxHeight};
}

TRect TppRotatedText::CalcAlignedRect(int aAngle, int aAlignment, int32_t aLeft, int32_t aTop, int32_t aWidth,
                                      int32_t aHeight, int32_t aBoxWidth, int32_t aBoxHeight) {
  TPoint at = Placement(aAngle, aAlignment, {aLeft, aTop}, aBoxWidth - aWidth, aBoxHeight - aHeight);
  return {at.X, at.Y, at.X + aBoxWidth, at.Y + aBoxHeight};
}

TPoint TppRotatedText::AlignOrigin(TPoint aOrigin, int aAngle, int aAlignment, int32_t aSpare1, int32_t aSpare2) {
  double d = aAlignment == 2 ? 2 : 1;
  int32_t a = Rnd(aSpare1 / d), b = Rnd(aSpare2 / d);
  switch (Quadrant(aAngle)) {
    // Each case moves the start back against the run, aSpare1 vertically and aSpare2 horizontally.
    // In quadrant I, centred spares of 100 and 60 move it 30 left and 50 down.
    case 1: return {aOrigin.X - b, aOrigin.Y + a};
    case 2: return {aOrigin.X + b, aOrigin.Y + a};
    case 3: return {aOrigin.X + b, aOrigin.Y - a};
    default: return {aOrigin.X - b, aOrigin.Y - a};
  }
}

void TppRotatedText::TextRect(TCanvas& aCanvas, const TFont& aFont, const TRect& aRect, int32_t aX, int32_t aY,
                              int aAngle, const std::string& aText) {
  TBrushStyle brushStyle = aCanvas.Brush().GetStyle();
  const TLogFont* previous = aCanvas.SelectedLogFont();
  TLogFont saved = previous ? *previous : TLogFont{};
  TLogFont rotated = CreateRotatedFont(aFont, aAngle);
  aCanvas.Brush().SetStyle(TBrushStyle::bsClear);
  aCanvas.SelectLogFont(&rotated);
  try {
    aCanvas.TextRect(aRect, aX, aY, aText);
  } catch (...) {
    // Font and brush belong to the caller's canvas, so they are put back on the failure path as
    // well.
    aCanvas.SelectLogFont(previous ? &saved : nullptr);
    aCanvas.Brush().SetStyle(brushStyle);
    throw;
  }
  aCanvas.SelectLogFont(previous ? &saved : nullptr);
  aCanvas.Brush().SetStyle(brushStyle);
}
