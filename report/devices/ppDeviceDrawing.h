#pragma once
#include <cstdint>
#include <string>

#include "platform/graphics/Canvas.h"
#include "report/model/ppBorder.h"
#include "report/page/ppDrawCommands.h"

// Drawing steps that the raster devices (screen, printer) share.

// The thickness in pixels of a line or border weight in points: round(ppi x weight / 72),
// at least one pixel.
int32_t ppLineThickness(double aPixelsPerInch, float aWeight);

// aCount one-pixel strokes stepping inward from one side of the rectangle, with the canvas's pen.
void ppDrawStrokes(TCanvas& aCanvas, const TRect& aRect, TppBorderPositionType aSide, int32_t aCount);

// Fills the rectangle with a solid colour.
void ppFillSolid(TCanvas& aCanvas, TColor aColor, const TRect& aRect);

// The side of the rectangle a line is drawn along.
TppBorderPositionType ppLineSide(TppLinePositionType aPosition);

// A line: aCount strokes inward from aSide and, for a double line, as many again aGap further in.
void ppDrawLineStrokes(TCanvas& aCanvas, TRect aRect, TppBorderPositionType aSide, int32_t aCount, bool aDouble,
                       int32_t aGap);

// The sides of a visible border as strokes: aVertical pixels thick on the left and right,
// aHorizontal on the top and bottom. The right side reaches down to aRightBottom.
void ppDrawBorderStrokes(TCanvas& aCanvas, const TppBorder& aBorder, const TRect& aRect, int32_t aVertical,
                         int32_t aHorizontal, int32_t aRightBottom);

// A picture of aWidth x aHeight stretched into aRect keeping its aspect ratio, at the
// top-left corner or, with aCenter, in the middle.
TRect ppFitPicture(const TRect& aRect, int32_t aWidth, int32_t aHeight, bool aCenter);

// Whether a line of full-justified text is spread over its width: not the last line of a
// paragraph unless aForceLastLine, and never a single word there.
bool ppJustifiesLine(const std::string& aLine, bool aParagraphEnd, bool aForceLastLine);
