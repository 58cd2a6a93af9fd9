#pragma once
// Draws a page's shape, line and image commands onto a bitmap the way a
// graphic device would, for looking at and comparing pages.
#include <cstdint>
#include <memory>

#include "platform/graphics/Graphics.h"

class TBitmap;
class TppPage;

namespace graphics_test {

// Where a picture of that pixel size lands in the box.
TRect PlaceImage(const TRect& aBox, int32_t aWidth, int32_t aHeight, bool aStretch, bool aCenter, bool aAspect);

// A white bitmap of aWidth x aHeight pixels at aPixelsPerInch with the page drawn on it.
std::unique_ptr<TBitmap> RenderPage(const TppPage& aPage, int32_t aWidth, int32_t aHeight, int32_t aPixelsPerInch);

}  // namespace graphics_test
