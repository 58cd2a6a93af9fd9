// Reading and writing Windows bitmap files.
#include <cmath>
#include <istream>
#include <iterator>
#include <ostream>

#include "platform/graphics/Bitmap.h"

namespace {

const char* const SInvalidBitmap = "Bitmap image is not valid";

// The top byte is widened before its shift; as a plain int, a byte of 0x80 or more would be
// shifted into the sign bit.
uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Low byte first. Put32 builds on it with the low half first, so 0x12345678 is written as 78 56 34
// 12.
void Put16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// Position of the lowest set bit: 0x07E0 gives 5. The test for a zero mask ends the loop, which
// would otherwise never find a set bit.
int ShiftOf(uint32_t mask) {
  int s = 0;
  while (mask && !(mask & 1)) mask >>= 1, ++s;
  return s;
}
// Length of the unbroken run of ones that starts at the lowest set bit: 0x07E0 gives 6, a zero
// mask gives 0.
int BitsOf(uint32_t mask) {
  int n = 0;
  for (mask >>= ShiftOf(mask); mask & 1; mask >>= 1) ++n;
  return n;
}
// Takes one colour channel out of a pixel and brings it to 0..255. Narrow channels are scaled with
// rounding: 16 of 5 bits becomes (16 * 255 + 15) / 31 = 132, and 31 becomes 255. Channels of eight
// or more bits keep their top eight, and an absent channel reads as 0.
uint8_t Channel(uint32_t v, uint32_t mask) {
  int bits = BitsOf(mask);
  if (!bits) return 0;
  uint32_t c = (v & mask) >> ShiftOf(mask);
  return static_cast<uint8_t>(bits >= 8 ? c >> (bits - 8) : (c * 255 + ((1u << bits) - 1) / 2) / ((1u << bits) - 1));
}

}  // namespace

// Reads the stream to its end and checks the headers, palette and pixel range before it touches a
// member, so a file rejected with EInvalidGraphic leaves the old picture as it was.
void TBitmap::LoadFromStream(std::istream& stream) {
  std::string file((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
  const auto* p = reinterpret_cast<const uint8_t*>(file.data());
  size_t size = file.size();
  // 26 bytes are the 14-byte file header plus the smallest bitmap header of 12, which covers the
  // reads up to offset 25.
  if (size < 26 || p[0] != 'B' || p[1] != 'M') throw EInvalidGraphic(SInvalidBitmap);
  uint32_t offBits = U32(p + 10);
  uint32_t headerSize = U32(p + 14);
  if (headerSize < 12 || 14 + headerSize > size) throw EInvalidGraphic(SInvalidBitmap);
  int64_t width, height;
  uint32_t bpp, compression = 0, colorsUsed = 0;
  int32_t ppmX = 0, ppmY = 0;
  size_t paletteEntrySize = 4;
  // The short header has 16-bit sizes, palette entries of three bytes, and neither a resolution
  // nor a colour count.
  if (headerSize == 12) {
    width = U16(p + 18);
    height = static_cast<int16_t>(U16(p + 20));
    bpp = U16(p + 24);
    paletteEntrySize = 3;
  } else {
    if (size < 54) throw EInvalidGraphic(SInvalidBitmap);
    width = static_cast<int32_t>(U32(p + 18));
    height = static_cast<int32_t>(U32(p + 22));
    bpp = U16(p + 28);
    compression = U32(p + 30);
    ppmX = static_cast<int32_t>(U32(p + 38));
    ppmY = static_cast<int32_t>(U32(p + 42));
    colorsUsed = U32(p + 46);
  }
  // A negative height marks rows stored top first. The sign is noted before it is dropped, and the
  // 64-bit type has room for the magnitude of the smallest 32-bit value.
  bool topDown = height < 0;
  height = std::llabs(height);
  if (width <= 0 || height <= 0 || width > 65535 || height > 65535) throw EInvalidGraphic(SInvalidBitmap);
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) throw EInvalidGraphic(SInvalidBitmap);
  // Channel masks: given after the header for bit fields, else the defaults of the depth.
  uint32_t masks[3] = {0, 0, 0};
  if (compression == 3) {
    // Masks sit at offset 54 both when they follow a 40-byte header and when a header of 52 bytes
    // or more contains them.
    size_t at = 14 + (headerSize >= 52 ? 40 : headerSize);
    if (headerSize == 40) {
      if (54 + 12 > size) throw EInvalidGraphic(SInvalidBitmap);
      at = 54;
    }
    masks[0] = U32(p + at), masks[1] = U32(p + at + 4), masks[2] = U32(p + at + 8);
  } else if (compression != 0) {
    throw EInvalidGraphic(SInvalidBitmap);  // run-length encodings are not written by the system
  } else if (bpp == 16) {
    masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
  } else if (bpp == 32) {
    masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
  }
  // Rows in the file are padded to four bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 =
  // 4 words, so 16 bytes.
  size_t line = ((bpp * width + 31) / 32) * 4;
  // The offset is compared with the size first, because the unsigned subtraction after it would
  // wrap round for an offset beyond the end.
  if (offBits > size || line * height > size - offBits) throw EInvalidGraphic(SInvalidBitmap);

  TPixelFormat format;
  switch (bpp) {
    case 1: format = TPixelFormat::pf1bit; break;
    case 4: format = TPixelFormat::pf4bit; break;
    case 8: format = TPixelFormat::pf8bit; break;
    // Only the width of green tells the two 16-bit formats apart: six bits at 0x07E0 make pf16bit.
    case 16: format = masks[1] == 0x07E0 ? TPixelFormat::pf16bit : TPixelFormat::pf15bit; break;
    case 24: format = TPixelFormat::pf24bit; break;
    default: format = TPixelFormat::pf32bit; break;
  }
  TPalette palette;
  if (bpp <= 8) {
    // A count of zero stands for the full palette, 16 entries at 4 bits. Larger counts are cut to
    // what the depth can index.
    size_t count = colorsUsed ? colorsUsed : (1u << bpp);
    count = std::min<size_t>(count, 1u << bpp);
    size_t at = 14 + headerSize + (compression == 3 && headerSize == 40 ? 12 : 0);
    // The palette has to end before the pixels start, and as offBits is already known to lie
    // within the file, the entries do too.
    if (at + count * paletteEntrySize > offBits) throw EInvalidGraphic(SInvalidBitmap);
    for (size_t i = 0; i < count; ++i) {
      const uint8_t* e = p + at + i * paletteEntrySize;
      palette.push_back({e[2], e[1], e[0]});
    }
  }
  // With these layouts a row can be copied as it stands; other masks are converted pixel by pixel
  // through Channel.
  bool standardMasks = bpp == 24 || bpp <= 8 ||
                       (bpp == 16 && masks[2] == 0x1F && (masks[1] == 0x3E0 || masks[1] == 0x7E0)) ||
                       (bpp == 32 && masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF);
  // A 16-bit file with unusual masks grows to 24 bits, so that its channels fit without loss of
  // their range.
  if (!standardMasks) format = bpp == 16 ? TPixelFormat::pf24bit : TPixelFormat::pf32bit;

  FWidth = static_cast<int32_t>(width);
  FHeight = static_cast<int32_t>(height);
  FFormat = format;
  FPalette = palette.empty() ? DefaultPalette(format) : palette;
  // From pixels per metre to pixels per inch: 3780 * 0.0254 = 96.01, so 96. Without a positive
  // value the bitmap keeps the resolution it had.
  if (ppmX > 0) FPpiX = static_cast<int32_t>(std::lround(ppmX * 0.0254));
  if (ppmY > 0) FPpiY = static_cast<int32_t>(std::lround(ppmY * 0.0254));
  // Size and format have to be set by now, since the rows are written into FBits straight after
  // this.
  Allocate();
  int32_t dstLine = BytesPerScanLine();
  for (int64_t y = 0; y < height; ++y) {
    // Bottom-up files are turned over here: with three rows, y = 0 reads the file's row 2.
    const uint8_t* src = p + offBits + line * (topDown ? y : height - 1 - y);
    uint8_t* dst = FBits.data() + dstLine * y;
    if (standardMasks) {
      std::copy(src, src + std::min<size_t>(line, dstLine), dst);
      continue;
    }
    for (int64_t x = 0; x < width; ++x) {
      uint32_t v = bpp == 16 ? U16(src + 2 * x) : U32(src + 4 * x);
      uint8_t* d = dst + x * (bpp == 16 ? 3 : 4);
      d[0] = Channel(v, masks[2]), d[1] = Channel(v, masks[1]), d[2] = Channel(v, masks[0]);
    }
  }
  NotifyChanged();
}

// Builds the whole file in memory and hands it to the stream in a single write. EnsureBits comes
// first because the canvas draws on the surface, which can be ahead of FBits.
void TBitmap::SaveToStream(std::ostream& stream) const {
  EnsureBits();
  int32_t bpp = const_cast<TBitmap*>(this)->BitsPerPixel();
  bool bitFields = FFormat == TPixelFormat::pf16bit;
  uint32_t paletteCount = bpp <= 8 ? static_cast<uint32_t>(FPalette.size()) : 0;
  uint32_t line = static_cast<uint32_t>(BytesPerScanLine());
  // Also the offset of the pixels: 54 + 256 * 4 = 1078 for a full 8-bit palette, 66 for pf16bit
  // with its three masks.
  uint32_t headerBytes = 14 + 40 + (bitFields ? 12 : 0) + paletteCount * 4;
  uint32_t imageBytes = line * FHeight;
  std::string out;
  out.reserve(headerBytes + imageBytes);
  out += "BM";
  Put32(out, headerBytes + imageBytes);
  Put32(out, 0);
  Put32(out, headerBytes);
  Put32(out, 40);
  Put32(out, static_cast<uint32_t>(FWidth));
  Put32(out, static_cast<uint32_t>(FHeight));
  Put16(out, 1);
  Put16(out, static_cast<uint32_t>(bpp));
  // pf16bit needs its masks written out: an uncompressed 16-bit file is read as 5-5-5, which would
  // garble its six-bit green.
  Put32(out, bitFields ? 3 : 0);
  Put32(out, imageBytes);
  // The reverse of the conversion in LoadFromStream: 96 / 0.0254 rounds to 3780, which loads as 96
  // again.
  Put32(out, static_cast<uint32_t>(std::lround(FPpiX / 0.0254)));
  Put32(out, static_cast<uint32_t>(std::lround(FPpiY / 0.0254)));
  Put32(out, paletteCount);
  Put32(out, 0);
  if (bitFields) {
    Put32(out, 0xF800);
    Put32(out, 0x07E0);
    Put32(out, 0x001F);
  }
  for (uint32_t i = 0; i < paletteCount; ++i) {
    out += static_cast<char>(FPalette[i].Blue);
    out += static_cast<char>(FPalette[i].Green);
    out += static_cast<char>(FPalette[i].Red);
    out += '\0';
  }
  // The height was written as a positive number, which promises the bottom row first.
  for (int32_t y = FHeight - 1; y >= 0; --y)
    out.append(reinterpret_cast<const char*>(FBits.data()) + static_cast<size_t>(y) * line, line);
  stream.write(out.data(), static_cast<std::streamsize>(out.size()));
}
