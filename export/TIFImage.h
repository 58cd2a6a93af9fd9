#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Exception.h"
#include "platform/core/Streams.h"
#include "platform/graphics/Bitmap.h"

// One entry of a page's image directory.
struct TDirItem {
  int64_t Position = 0;  // where the entry was written
  bool FirstOfPage = false;
  uint16_t Tag = 0;
  uint16_t FieldType = 0;  // 3 SHORT, 4 LONG, 5 RATIONAL
  uint32_t Count = 0;
  uint32_t Value = 0;  // value or offset
};

DECLARE_EXCEPTION(ETIFError, Exception);

// Writes a little-endian multi-page TIFF into a stream: the header at once,
// each page's data as it is added, and the directories of all pages at Finish.
class TTIFImage {
public:
  explicit TTIFImage(TStream& aStream);
  // Writes the page's image data and keeps its directory entries.
  void AddPage(const TBitmap& aBitmap);
  // Writes the directories; a file without pages is not a valid TIFF and is refused.
  void Finish();
  // Appends one row encoded as TIFF PackBits (compression 32773).
  static void PackBits(const uint8_t* aRow, size_t aCount, std::string& aOut);

  bool GrayScale = false;
  int32_t PixelsPerInch = ScreenPixelsPerInch;  // recorded as the resolution of every page
  int PageCount() const { return FPageCount; }

private:
  TDirItem& Entry(uint16_t aTag);
  void Add(uint16_t aTag, uint16_t aType, uint32_t aCount, uint32_t aValue);
  void WriteResolution();
  void Write16(uint16_t aValue);
  void Write32(uint32_t aValue);
  void WriteBytes(const void* aData, size_t aCount);
  uint32_t Position() const { return static_cast<uint32_t>(FStream.Position()); }

  TStream& FStream;
  std::vector<TDirItem> FEntries;
  size_t FPageStart = 0;  // index of the current page's first entry
  int FPageCount = 0;
};
