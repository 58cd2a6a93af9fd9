/*
 * Keeps an icon file's bytes as they came and decodes one image from them for drawing. Loading and
 * assigning replace the bytes, run Decode and then notify the owner; saving writes the bytes back,
 * so the images not chosen survive too. Decode picks an entry from the file's directory and hands
 * it to the PNG reader or to DecodeDib, which borrows the bitmap reader for the colours and adds
 * the transparency itself. The resulting Cairo surface belongs to the icon.
 */
#include "platform/graphics/Icon.h"

#include <cstring>
#include <istream>
#include <iterator>
#include <ostream>
#include <sstream>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/CairoLibrary.h"

IMPLEMENT_CLASSINFO(TIcon, (TClassInfo::Define<TIcon, TGraphic>("TIcon")))

namespace {

const char* const SInvalidIcon = "Icon image is not valid";

// Little-endian. The top byte is widened to unsigned first, as shifting it as an int could run
// into the sign bit.
uint32_t U32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// An image of the icon from its device-independent bitmap and AND mask.
cairo_surface_t* DecodeDib(const unsigned char* dib, size_t size) {
  if (size < 40) return nullptr;
  uint32_t headerSize = U32(dib);
  int32_t width = static_cast<int32_t>(U32(dib + 4));
  // The stored height covers the colour rows and the mask rows together: a 32-pixel icon says 64.
  int32_t height = static_cast<int32_t>(U32(dib + 8)) / 2;
  uint16_t bpp = U16(dib + 14);
  uint32_t colors = U32(dib + 32);
  if (headerSize < 40 || width <= 0 || height <= 0 || width > 1024 || height > 1024) return nullptr;
  // Zero stands for a full palette, so 4 bits per pixel mean 16 entries.
  if (bpp <= 8 && colors == 0) colors = 1u << bpp;
  if (bpp > 8) colors = 0;
  // Rows are padded to whole 32-bit words: 17 pixels of 24 bits are 408 bits, which take 13 words
  // or 52 bytes.
  size_t xorLine = ((static_cast<size_t>(bpp) * width + 31) / 32) * 4;
  size_t andLine = ((static_cast<size_t>(width) + 31) / 32) * 4;
  size_t bitsAt = headerSize + colors * 4;
  if (bitsAt + xorLine * height > size) return nullptr;
  // Reuse the bitmap reader: a file header in front and the real height in the header.
  std::string file = "BM";
  uint32_t fileSize = static_cast<uint32_t>(14 + size);
  uint32_t offBits = static_cast<uint32_t>(14 + bitsAt);
  for (uint32_t v : {fileSize, 0u, offBits})
    for (int k = 0; k < 4; ++k) file += static_cast<char>((v >> (8 * k)) & 0xFF);
  file.append(reinterpret_cast<const char*>(dib), size);
  // Byte 22 of the new file is the header's height field; left doubled, it would make the reader
  // expect mask rows as colour rows.
  for (int k = 0; k < 4; ++k) file[14 + 8 + k] = static_cast<char>((height >> (8 * k)) & 0xFF);
  TBitmap bitmap;
  std::istringstream in(file);
  bitmap.LoadFromStream(in);
  // Created only after the bitmap has loaded, so an exception from the reader leaves no surface
  // behind.
  cairo_surface_t* image = Cairo().cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_surface_t* rgb = bitmap.CairoSurface();
  // Cairo requires a flush before the pixels are read directly, and a mark_dirty after they are
  // written.
  Cairo().cairo_surface_flush(rgb);
  const unsigned char* src = Cairo().cairo_image_surface_get_data(rgb);
  unsigned char* dst = Cairo().cairo_image_surface_get_data(image);
  int ss = Cairo().cairo_image_surface_get_stride(rgb), ds = Cairo().cairo_image_surface_get_stride(image);
  const unsigned char* mask = dib + bitsAt + xorLine * height;
  // The mask may be missing; without it and without alpha the image is opaque.
  bool haveMask = bitsAt + (xorLine + andLine) * height <= size;
  // Alpha counts only if some pixel has a nonzero value. A 32-bit image whose fourth bytes are all
  // zero would otherwise vanish, so it uses the mask.
  bool alpha = false;
  if (bpp == 32)
    for (int32_t y = 0; y < height && !alpha; ++y)
      for (int32_t x = 0; x < width && !alpha; ++x) alpha = dib[bitsAt + y * xorLine + 4 * x + 3] != 0;
  for (int32_t y = 0; y < height; ++y) {
    // The file stores its bottom row first, the surface its top row.
    int32_t fileRow = height - 1 - y;
    for (int32_t x = 0; x < width; ++x) {
      uint32_t p = reinterpret_cast<const uint32_t*>(src + y * ss)[x] & 0xFFFFFF;
      uint32_t a = 255;
      if (alpha) a = dib[bitsAt + fileRow * xorLine + 4 * x + 3];
      else if (haveMask && (mask[fileRow * andLine + x / 8] & (0x80 >> (x % 8)))) a = 0;
      // Cairo's ARGB32 wants colours multiplied by alpha: 200 at alpha 128 becomes 100.
      uint32_t r = ((p >> 16) & 0xFF) * a / 255, g = ((p >> 8) & 0xFF) * a / 255, b = (p & 0xFF) * a / 255;
      reinterpret_cast<uint32_t*>(dst + y * ds)[x] = a << 24 | r << 16 | g << 8 | b;
    }
  }
  Cairo().cairo_surface_mark_dirty(image);
  return image;
}

}  // namespace

TIcon::TIcon() = default;

// Decodes a surface of its own, because each icon destroys its surface. Empty data is skipped, as
// Decode would throw on it.
TIcon::TIcon(const TIcon& other) : TGraphic(), FData(other.FData) {
  if (!FData.empty()) Decode();
}

TIcon::~TIcon() {
  if (FImage) Cairo().cairo_surface_destroy(FImage);
}

void TIcon::Assign(const TPersistent* source) {
  auto* icon = dynamic_cast<const TIcon*>(source);
  if (!icon) {
    TPersistent::Assign(source);
    return;
  }
  FData = icon->FData;
  Decode();
  NotifyChanged();
}

void TIcon::SetWidth(int32_t) { throw EInvalidGraphicOperation("Cannot change the size of an icon"); }
void TIcon::SetHeight(int32_t) { throw EInvalidGraphicOperation("Cannot change the size of an icon"); }

void TIcon::LoadFromStream(std::istream& stream) {
  FData.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
  Decode();
  NotifyChanged();
}

// The old image goes first, so after a failure the icon has no image and size 0.
void TIcon::Decode() {
  if (FImage) Cairo().cairo_surface_destroy(FImage);
  FImage = nullptr;
  FWidth = FHeight = 0;
  const auto* p = reinterpret_cast<const unsigned char*>(FData.data());
  size_t size = FData.size();
  // The header is a zero word, type 1 for icons or 2 for cursors, and a count of 16-byte directory
  // entries.
  if (size < 6 || U16(p) != 0 || (U16(p + 2) != 1 && U16(p + 2) != 2) || U16(p + 4) == 0)
    throw EInvalidGraphic(SInvalidIcon);
  unsigned count = U16(p + 4);
  if (6 + 16 * count > size) throw EInvalidGraphic(SInvalidIcon);
  // The largest image, the deepest of equal sizes.
  unsigned best = 0;
  long bestScore = -1;
  for (unsigned i = 0; i < count; ++i) {
    const unsigned char* e = p + 6 + 16 * i;
    // A side of 256 does not fit the byte and is stored as 0.
    long w = e[0] ? e[0] : 256, h = e[1] ? e[1] : 256;
    // The factor 64 keeps bit depth a mere tie-breaker: 48x48 at 4 bits scores 147460, 32x32 at 32
    // bits 65568.
    long score = w * h * 64 + U16(e + 6);
    if (score > bestScore) bestScore = score, best = i;
  }
  const unsigned char* e = p + 6 + 16 * best;
  uint32_t length = U32(e + 8), offset = U32(e + 12);
  // Testing the offset first keeps the subtraction from wrapping around.
  if (offset >= size || length > size - offset) throw EInvalidGraphic(SInvalidIcon);
  cairo_surface_t* image = nullptr;
  if (length >= 8 && std::memcmp(p + offset, "\x89PNG", 4) == 0) {
    image = DecodePng(std::string_view(reinterpret_cast<const char*>(p + offset), length));
  } else {
    try {
      image = DecodeDib(p + offset, length);
    } catch (const EInvalidGraphic&) {
      // A failed bitmap read ends in the same error as a null result.
      image = nullptr;
    }
  }
  if (!image) throw EInvalidGraphic(SInvalidIcon);
  FImage = image;
  // The size comes from the decoded image, not from the directory.
  FWidth = Cairo().cairo_image_surface_get_width(image);
  FHeight = Cairo().cairo_image_surface_get_height(image);
}

void TIcon::SaveToStream(std::ostream& stream) const {
  stream.write(FData.data(), static_cast<std::streamsize>(FData.size()));
}

void TIcon::Draw(TCanvas& canvas, const TRect& rect) {
  if (FImage) canvas.PaintSurface(FImage, Rect(0, 0, FWidth, FHeight), rect, cmSrcCopy);
}
