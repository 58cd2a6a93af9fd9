#pragma once
#include <cstdint>
#include <string>

#include "platform/graphics/Bitmap.h"

// The bytes of a placeable Windows metafile (not enhanced) that draws the
// bitmap at its own size: the 22-byte placeable header, the metafile header,
// the window origin and extent, one stretched device-independent bitmap and
// the end record. aPixelsPerInch is the resolution the bitmap was drawn at.
std::string PlaceableBitmapMetafile(const TBitmap& aBitmap, int32_t aPixelsPerInch);

// Size of the placeable header that comes before the metafile proper.
inline constexpr size_t kPlaceableHeaderSize = 22;
