#pragma once
#include <cstdint>
#include <string>

#include "platform/graphics/Canvas.h"

class TppBorder;

// The rotated text's box inside a component (microns).
struct TppRotatedBox {
  int32_t Width = 0, Height = 0;
  int32_t RunLength = 0;
  int32_t TextHeight = 0;
  int32_t BoxWidth = 0, BoxHeight = 0;
  double TextHeightCos = 0;    // vertical part of the text height
  double RunVertical = 0;      // q, signed
  double RunHorizontal = 0;    // p, signed
  double TextHeightSin = 0;    // horizontal part of the text height
  double HorizontalFraction = 0;
  double VerticalFraction = 0;
};

// Measuring, placing and drawing one line of text turned by a whole number of degrees
// (counter-clockwise). Alignment: 0 left, 1 right, 2 centre.
class TppRotatedText {
public:
  static TLogFont CreateRotatedFont(const TFont& aFont, int aAngle);
  static void MeasureRotatedText(TCanvas& aCanvas, const std::string& aText, int32_t& aWidth, int32_t& aHeight,
                                 int aAlignment, int aAngle, const TFont& aFont);
  static void CalcRotatedBox(int32_t aWidth, int32_t aHeight, int32_t aTextWidth, int32_t aTextHeight,
                             TppRotatedBox& aBox, const TppBorder* aBorder, bool aAutoSize, double aAngle);
  static TPoint CalcRotatedOrigin(int aAngle, int aAlignment, const TppRotatedBox& aBox, int32_t aTextWidth,
                                  TPoint aSpare);
  static void CalcOrigin(TCanvas& aCanvas, const std::string& aText, const TFont& aFont, int32_t aWidth,
                         int32_t aHeight, int aAngle, bool aAutoSize, int aAlignment, const TppBorder* aBorder,
                         TPoint& aOrigin);
  // Bounds as left, top, width, height (the rectangle's right and bottom carry the size).
  static void CalcBounds(TCanvas& aCanvas, const std::string& aText, const TFont& aFont, int32_t aWidth,
                         int32_t aHeight, int aAngle, bool aAutoSize, int aAlignment, const TppBorder* aBorder,
                         int32_t aLeft, int32_t aTop, TRect& aBounds);
  static void AlignBox(int aAngle, int32_t aWidth, TRect& aBounds, const TppRotatedBox& aBox, int aAlignment,
                       TPoint aLeftTop, int32_t aHeight);
  // The placement of AlignBox for a draw command of that angle and alignment, as a real rectangle.
  static TRect CalcAlignedRect(int aAngle, int aAlignment, int32_t aLeft, int32_t aTop, int32_t aWidth,
                               int32_t aHeight, int32_t aBoxWidth, int32_t aBoxHeight);
  static TPoint AlignOrigin(TPoint aOrigin, int aAngle, int aAlignment, int32_t aSpare1, int32_t aSpare2);
  static void TextRect(TCanvas& aCanvas, const TFont& aFont, const TRect& aRect, int32_t aX, int32_t aY,
                       int aAngle, const std::string& aText);
};
