/*
 * Builds the whole metafile in memory, from the inside out. The drawing records come first,
 * because the metafile header needs their total size and the size of the largest one; the
 * placeable header is then put in front with its checksum. Sizes are counted in 16-bit words, so
 * each part must have an even number of bytes.
 */
#include "export/WindowsMetafileFile.h"

#include <sstream>

#include "export/ExtraUtils.h"

namespace {

// SaveToStream puts a file header before the bitmap; the metafile record takes only what follows
// it.
constexpr size_t kBitmapFileHeaderSize = 14;

std::string DWord(uint32_t aValue) { return Word2(aValue & 0xFFFF) + Word2(aValue >> 16); }

// A record: its size in 16-bit words, its function, its parameters.
std::string Record(uint16_t aFunction, const std::string& aParameters) {
  // The 3 counts the size field (two words) and the function (one). Four bytes of parameters give
  // 3 + 2 = 5 words.
  return DWord(static_cast<uint32_t>(3 + aParameters.size() / 2)) + Word2(aFunction) + aParameters;
}

}  // namespace

std::string PlaceableBitmapMetafile(const TBitmap& aBitmap, int32_t aPixelsPerInch) {
  const uint32_t w = static_cast<uint32_t>(aBitmap.GetWidth()), h = static_cast<uint32_t>(aBitmap.GetHeight());
  std::ostringstream file;
  aBitmap.SaveToStream(file);
  std::string dib = file.str().substr(kBitmapFileHeaderSize);
  // Record halves the byte count, so an odd byte would be left out of the size and shift the
  // records after it.
  if (dib.size() % 2) dib += '\0';

  constexpr uint32_t kSrcCopy = 0x00CC0020;
  const std::string records = Record(0x020B, Word2(0) + Word2(0)) +  // window origin: y, x
                              Record(0x020C, Word2(h) + Word2(w)) +  // window extent: height, width
                              Record(0x0F43, DWord(kSrcCopy) + Word2(0) + Word2(h) + Word2(w) + Word2(0) + Word2(0) +
                                                 Word2(h) + Word2(w) + Word2(0) + Word2(0) + dib) +  // stretched DIB
                              Record(0x0000, std::string());
  uint32_t largest = 0;
  for (size_t at = 0; at < records.size();) {
    const auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(records[at + i])); };
    const uint32_t words = byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
    largest = std::max(largest, words);
    at += words * 2;
  }
  // The 18 is the length of this header in bytes.
  const std::string header = Word2(1) + Word2(9) + Word2(0x0300) +
                             DWord(static_cast<uint32_t>((18 + records.size()) / 2)) + Word2(0) + DWord(largest) +
                             Word2(0);

  std::string placeable = DWord(0x9AC6CDD7) + Word2(0) + Word2(0) + Word2(0) + Word2(w) + Word2(h) +
                          Word2(static_cast<uint32_t>(aPixelsPerInch)) + DWord(0);
  uint16_t checksum = 0;
  for (size_t i = 0; i < placeable.size(); i += 2)
    checksum ^= static_cast<uint16_t>(static_cast<unsigned char>(placeable[i]) |
                                      static_cast<unsigned char>(placeable[i + 1]) << 8);
  return placeable + Word2(checksum) + header + records;
}
