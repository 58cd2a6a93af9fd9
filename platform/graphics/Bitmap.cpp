/*
 * Keeps a bitmap in two forms: packed rows in its own pixel format (FBits) and a 32-bit cairo
 * surface for drawing (FSurface). Two flags tell which form is current, and EnsureBits and
 * EnsureSurface convert only when the needed one is stale. Drawing through the canvas makes the
 * bits stale, and handing out a scan line makes the surface stale. Code that changes one form must
 * first bring it up to date and then mark the other stale, or pixels are lost. The canvas borrows
 * the surface and has to release it before it is destroyed.
 */
#include "platform/graphics/Bitmap.h"

#include <cstring>
#include <unordered_map>

#include "platform/graphics/CairoLibrary.h"

// Brings the surface up to date before drawing, since a scan line may have been written, or the
// surface replaced, since the last use.
void TBitmapCanvas::Changing() {
  FOwner.EnsureSurface();
  Rebind();
}

// The flush completes cairo's pending drawing before the pixels are read directly; the bits are
// then rebuilt on next need.
void TBitmapCanvas::Changed() {
  if (Surface()) Cairo().cairo_surface_flush(Surface());
  FOwner.FBitsCurrent = false;
}

// Binds only when the surface differs, so a new resolution or format reaches the canvas only after
// its surface was released.
void TBitmapCanvas::Rebind() {
  if (Surface() != FOwner.FSurface) {
    BindSurface(FOwner.FSurface, FOwner.FWidth, FOwner.FHeight, FOwner.FPpiX, FOwner.FPpiY, FOwner.BitsPerPixel());
    // Smoothed edges would yield greys that a two-colour bitmap cannot keep.
    SetAntialias(FOwner.FFormat != TPixelFormat::pf1bit);
  }
}

// The palette a format starts with; formats that store colours directly get an empty one.
TPalette DefaultPalette(TPixelFormat format) {
  static const TPaletteEntry vga[16] = {
      {0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0}, {0, 0, 128},   {128, 0, 128},
      {0, 128, 128},   {192, 192, 192}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0},  {255, 255, 0},
      {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
  switch (format) {
    case TPixelFormat::pf1bit: return {{0, 0, 0}, {255, 255, 255}};
    case TPixelFormat::pf4bit: return TPalette(vga, vga + 16);
    case TPixelFormat::pf8bit: {
      TPalette p(vga, vga + 16);
      // A cube of six steps per channel, 51 apart from 0 to 255, follows the 16 base colours. The
      // steps (1, 2, 3) land at 16 + 36 + 12 + 3 = 67.
      for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
          for (int b = 0; b < 6; ++b)
            p.push_back({static_cast<uint8_t>(r * 51), static_cast<uint8_t>(g * 51), static_cast<uint8_t>(b * 51)});
      // 16 + 216 leaves 24 places, filled with greys from 8 to 238.
      for (int i = 0; p.size() < 256; ++i) {
        auto v = static_cast<uint8_t>(8 + i * 10);
        p.push_back({v, v, v});
      }
      return p;
    }
    default: return {};
  }
}

IMPLEMENT_CLASSINFO(TBitmap, (TClassInfo::Define<TBitmap, TGraphic>("TBitmap")))

TBitmap::TBitmap() = default;

TBitmap::TBitmap(int32_t width, int32_t height, TPixelFormat format) {
  FFormat = format;
  FPalette = DefaultPalette(format);
  SetSize(width, height);
}

TBitmap::TBitmap(const TBitmap& other) : TGraphic() { Assign(other); }

TBitmap::~TBitmap() {
  // The canvas goes first because it is bound to the surface.
  FCanvas.reset();
  if (FSurface) Cairo().cairo_surface_destroy(FSurface);
}

// Copies only the packed bits and drops this bitmap's surface, which is rebuilt from them when
// next needed.
void TBitmap::Assign(const TBitmap& s) {
  if (&s == this) return;
  // The source may have been drawn on since its bits were last written.
  s.EnsureBits();
  FWidth = s.FWidth;
  FHeight = s.FHeight;
  FPpiX = s.FPpiX;
  FPpiY = s.FPpiY;
  FFormat = s.FFormat;
  FPalette = s.FPalette;
  FTransparentColor = s.FTransparentColor;
  FBits = s.FBits;
  SetTransparent(s.GetTransparent());
  if (FCanvas) FCanvas->ReleaseSurface();
  if (FSurface) Cairo().cairo_surface_destroy(FSurface);
  FSurface = nullptr;
  FBitsCurrent = true;
  FSurfaceCurrent = false;
  NotifyChanged();
}

void TBitmap::Assign(const TPersistent* source) {
  if (auto* g = dynamic_cast<const TGraphic*>(source)) Assign(*g);
  else TPersistent::Assign(source);
}

void TBitmap::Assign(const TGraphic& source) {
  // Another bitmap passes on its own format and palette; other graphics are rendered through the
  // canvas.
  if (auto* b = dynamic_cast<const TBitmap*>(&source)) {
    Assign(*b);
    return;
  }
  FFormat = TPixelFormat::pf24bit;
  FPalette.clear();
  SetSize(source.GetWidth(), source.GetHeight());
  Canvas().StretchDraw(Rect(0, 0, FWidth, FHeight), const_cast<TGraphic&>(source));
}

int32_t TBitmap::BitsPerPixel() const {
  switch (FFormat) {
    case TPixelFormat::pf1bit: return 1;
    case TPixelFormat::pf4bit: return 4;
    case TPixelFormat::pf8bit: return 8;
    case TPixelFormat::pf15bit:
    case TPixelFormat::pf16bit: return 16;
    case TPixelFormat::pf32bit: return 32;
    default: return 24;
  }
}

// Rows are padded to whole 32-bit units. Ten pixels at 24 bits are 240 bits, which round up to 8
// units or 32 bytes.
int32_t TBitmap::BytesPerScanLine() const { return ((BitsPerPixel() * FWidth + 31) / 32) * 4; }

// Uses the size and format already stored in the object, so callers set those first. The old
// pixels are gone afterwards.
void TBitmap::Allocate() {
  if (FCanvas) FCanvas->ReleaseSurface();
  if (FSurface) Cairo().cairo_surface_destroy(FSurface);
  FSurface = nullptr;
  FBits.assign(static_cast<size_t>(BytesPerScanLine()) * FHeight, 0);
  FBitsCurrent = true;
  FSurfaceCurrent = false;
}

void TBitmap::SetSize(int32_t width, int32_t height) {
  if (width < 0 || height < 0) throw EInvalidGraphicOperation("Invalid image size");
  // The same size is skipped only if pixels exist, so the first call on a new object still
  // allocates.
  if (width == FWidth && height == FHeight && (!FBits.empty() || FSurface)) return;
  // Keep what was drawn, as the class library does when a bitmap grows or shrinks.
  std::unique_ptr<TBitmap> old;
  // The copy must be taken before the size changes, since the bits can only be read with the old
  // row length.
  if (!Empty()) old = std::make_unique<TBitmap>(*this);
  FWidth = width;
  FHeight = height;
  if (FPalette.empty()) FPalette = DefaultPalette(FFormat);
  Allocate();
  // New pixels are white, as a new bitmap's canvas is.
  EnsureSurface();
  cairo_t* cr = Cairo().cairo_create(FSurface);
  Cairo().cairo_set_source_rgb(cr, 1, 1, 1);
  Cairo().cairo_paint(cr);
  if (old) {
    old->EnsureSurface();
    // The old picture is painted at the top left over the white. Going from 10 to 20 pixels wide
    // leaves the right half white, and shrinking clips.
    Cairo().cairo_set_source_surface(cr, old->FSurface, 0, 0);
    Cairo().cairo_paint(cr);
  }
  Cairo().cairo_destroy(cr);
  Cairo().cairo_surface_flush(FSurface);
  FBitsCurrent = false;
  NotifyChanged();
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
  if (format == FFormat) return;
  // Must come before the format changes: the bits are still laid out in the old format, and the
  // surface carries the colours across.
  EnsureSurface();
  FFormat = format;
  FPalette = DefaultPalette(format);
  FBits.assign(static_cast<size_t>(BytesPerScanLine()) * FHeight, 0);
  FBitsCurrent = false;
  if (FCanvas) FCanvas->ReleaseSurface();
  // The pixels take the new format's colours at once, so drawing shows what saving writes.
  EnsureBits();
  // The surface still shows the unreduced colours; marking it stale makes the next use rebuild it
  // from the converted bits.
  FSurfaceCurrent = false;
  NotifyChanged();
}

bool TBitmap::GetMonochrome() const {
  return FFormat == TPixelFormat::pf1bit && FPalette.size() == 2 && FPalette[0] == TPaletteEntry{0, 0, 0} &&
         FPalette[1] == TPaletteEntry{255, 255, 255};
}

void TBitmap::SetMonochrome(bool value) {
  if (value == GetMonochrome()) return;
  if (value) {
    SetPixelFormat(TPixelFormat::pf1bit);
    // Needed when the bitmap already has one bit per pixel but other colours, as SetPixelFormat
    // then returns without touching the palette.
    SetPalette(DefaultPalette(TPixelFormat::pf1bit));
  } else {
    SetPixelFormat(TPixelFormat::pf24bit);
  }
}

void TBitmap::SetPalette(const TPalette& palette) {
  // Drawn pixels must become indexes under the old palette first. The indexes then stay and only
  // their colours change.
  EnsureBits();
  FPalette = palette;
  FSurfaceCurrent = false;
  NotifyChanged();
}

void TBitmap::SetPixelsPerInch(int32_t x, int32_t y) {
  // Zero and negative values select the screen's resolution.
  FPpiX = x > 0 ? x : ScreenPixelsPerInch;
  FPpiY = y > 0 ? y : ScreenPixelsPerInch;
  // Makes the next Rebind bind again with the new resolution.
  if (FCanvas) FCanvas->ReleaseSurface();
}

// Creates the canvas on first use. The bitmap owns it, and the reference lasts as long as the
// bitmap.
TCanvas& TBitmap::Canvas() {
  if (!FCanvas) FCanvas = std::make_unique<TBitmapCanvas>(*this);
  EnsureSurface();
  FCanvas->Rebind();
  return *FCanvas;
}

_cairo_surface* TBitmap::CairoSurface() {
  EnsureSurface();
  return FSurface;
}

namespace {

struct TPngReader {
  std::string_view Data;
  size_t At = 0;
};

// Cairo asks for exactly this many bytes, so a short remainder is an error and not a partial read.
// At never passes the end, which keeps the unsigned subtraction from wrapping.
cairo_status_t ReadPng(void* closure, unsigned char* data, unsigned int length) {
  auto* r = static_cast<TPngReader*>(closure);
  if (length > r->Data.size() - r->At) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, r->Data.data() + r->At, length);
  r->At += length;
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

// The caller owns the returned surface and must destroy it. Undecodable data gives null; cairo's
// error surface is released here.
_cairo_surface* DecodePng(std::string_view data) {
  TPngReader reader{data};
  cairo_surface_t* image = Cairo().cairo_image_surface_create_from_png_stream(ReadPng, &reader);
  if (Cairo().cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) return image;
  Cairo().cairo_surface_destroy(image);
  return nullptr;
}

void TBitmap::LoadFromPng(std::string_view data) {
  cairo_surface_t* image = DecodePng(data);
  if (!image) throw EInvalidGraphic("PNG image is not valid");
  const int32_t width = Cairo().cairo_image_surface_get_width(image), height = Cairo().cairo_image_surface_get_height(image);
  // The bitmap becomes 24-bit before the picture is painted, so its colours are not reduced to a
  // palette.
  SetPixelFormat(TPixelFormat::pf24bit);
  SetSize(width, height);
  // Transparent pixels show white, as on paper.
  Canvas().Brush().SetStyle(TBrushStyle::bsSolid);
  Canvas().Brush().SetColor(clWhite);
  Canvas().FillRect(TRect{0, 0, width, height});
  Canvas().PaintSurface(image, TRect{0, 0, width, height}, TRect{0, 0, width, height}, cmSrcCopy);
  Cairo().cairo_surface_destroy(image);
}

void TBitmap::SaveToPngFile(const std::filesystem::path& path) {
  EnsureSurface();
  if (Cairo().cairo_surface_write_to_png(FSurface, path.c_str()) != CAIRO_STATUS_SUCCESS)
    throw EInvalidGraphicOperation("Cannot write file \"" + path.string() + "\".");
}

// The pointer is good for reading and writing until the bits are next rebuilt or resized. Ask for
// it again after drawing or after the surface was used, because later writes through an old
// pointer are not noticed.
uint8_t* TBitmap::ScanLine(int32_t row) {
  if (row < 0 || row >= FHeight) throw EInvalidGraphicOperation("Scan line index out of range");
  EnsureBits();
  FSurfaceCurrent = false;
  return FBits.data() + static_cast<size_t>(row) * BytesPerScanLine();
}

// Without a colour set, the bottom left pixel decides.
TColor TBitmap::TransparentColor() {
  if (FTransparentColor != clDefault) return FTransparentColor;
  if (Empty()) return clNone;
  return Canvas().GetPixel(0, FHeight - 1);
}

void TBitmap::EnsureSurface() const {
  if (!FSurface) {
    // Cairo gets at least 1 by 1, so that an empty bitmap still has a surface to draw on.
    FSurface = Cairo().cairo_image_surface_create(CAIRO_FORMAT_RGB24, std::max(FWidth, 1), std::max(FHeight, 1));
    FSurfaceCurrent = false;
  }
  if (!FSurfaceCurrent) {
    SurfaceFromBits();
    FSurfaceCurrent = true;
  }
}

void TBitmap::EnsureBits() const {
  if (!FBitsCurrent) {
    if (FSurface) BitsFromSurface();
    FBitsCurrent = true;
  }
}

// Finds the palette entry with the smallest weighted squared distance, green counting most and
// blue least. With black and white, grey 128 is 147456 from black and 145161 from white, so it
// becomes white. On a tie the lower index wins.
uint8_t TBitmap::NearestIndex(uint32_t rgb) const {
  int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  int best = 0, bestDistance = 1 << 30;
  for (size_t i = 0; i < FPalette.size(); ++i) {
    int dr = r - FPalette[i].Red, dg = g - FPalette[i].Green, db = b - FPalette[i].Blue;
    int d = dr * dr * 3 + dg * dg * 4 + db * db * 2;
    if (d < bestDistance) {
      bestDistance = d;
      best = static_cast<int>(i);
    }
  }
  return static_cast<uint8_t>(best);
}

// Rewrites all packed rows from the surface. The rows must start at zero, since the one- and
// four-bit cases only add bits.
void TBitmap::BitsFromSurface() const {
  Cairo().cairo_surface_flush(FSurface);
  const uint8_t* data = Cairo().cairo_image_surface_get_data(FSurface);
  int stride = Cairo().cairo_image_surface_get_stride(FSurface);
  int32_t line = BytesPerScanLine();
  FBits.assign(static_cast<size_t>(line) * FHeight, 0);
  // Pictures repeat colours, so each one is searched in the palette once per conversion.
  std::unordered_map<uint32_t, uint8_t> nearest;
  auto index = [&](uint32_t rgb) {
    auto it = nearest.find(rgb);
    if (it != nearest.end()) return it->second;
    return nearest[rgb] = NearestIndex(rgb);
  };
  for (int32_t y = 0; y < FHeight; ++y) {
    auto* src = reinterpret_cast<const uint32_t*>(data + y * stride);
    uint8_t* dst = FBits.data() + static_cast<size_t>(y) * line;
    for (int32_t x = 0; x < FWidth; ++x) {
      // The top byte is unused in this surface format and is masked off, or equal colours could
      // miss each other in the cache.
      uint32_t p = src[x] & 0xFFFFFF;
      uint8_t r = p >> 16, g = (p >> 8) & 0xFF, b = p & 0xFF;
      switch (FFormat) {
        case TPixelFormat::pf1bit:
          // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
          if (index(p)) dst[x >> 3] |= 0x80 >> (x & 7);
          break;
        // Even pixels take the high half of the byte, odd ones the low half.
        case TPixelFormat::pf4bit: dst[x >> 1] |= index(p) << ((x & 1) ? 0 : 4); break;
        case TPixelFormat::pf8bit: dst[x] = index(p); break;
        case TPixelFormat::pf15bit: {
          // Five bits per channel, low byte first: (255, 128, 8) gives 31, 16 and 1, packed as
          // 0x7E01.
          uint16_t v = static_cast<uint16_t>((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
          dst[2 * x] = v & 0xFF;
          dst[2 * x + 1] = v >> 8;
          break;
        }
        case TPixelFormat::pf16bit: {
          // Green has six bits here, so the same colour packs as 0xFC01.
          uint16_t v = static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
          dst[2 * x] = v & 0xFF;
          dst[2 * x + 1] = v >> 8;
          break;
        }
        case TPixelFormat::pf32bit:
          dst[4 * x] = b, dst[4 * x + 1] = g, dst[4 * x + 2] = r, dst[4 * x + 3] = 0;
          break;
        default: dst[3 * x] = b, dst[3 * x + 1] = g, dst[3 * x + 2] = r; break;
      }
    }
  }
}

// The reverse of BitsFromSurface; the bit positions and byte order of each format must match
// there.
void TBitmap::SurfaceFromBits() const {
  Cairo().cairo_surface_flush(FSurface);
  uint8_t* data = Cairo().cairo_image_surface_get_data(FSurface);
  int stride = Cairo().cairo_image_surface_get_stride(FSurface);
  int32_t line = BytesPerScanLine();
  auto entry = [&](size_t i) -> uint32_t {
    // An index beyond the palette shows black.
    if (i >= FPalette.size()) return 0;
    return 0xFF000000u | FPalette[i].Red << 16 | FPalette[i].Green << 8 | FPalette[i].Blue;
  };
  // Repeating the high bits at the bottom lets the range reach both ends: 31 becomes 255 and 16
  // becomes 132, where a plain shift would stop at 248.
  auto expand5 = [](uint32_t v) { return (v << 3) | (v >> 2); };
  for (int32_t y = 0; y < FHeight && !FBits.empty(); ++y) {
    auto* dst = reinterpret_cast<uint32_t*>(data + y * stride);
    const uint8_t* src = FBits.data() + static_cast<size_t>(y) * line;
    for (int32_t x = 0; x < FWidth; ++x) {
      switch (FFormat) {
        case TPixelFormat::pf1bit: dst[x] = entry((src[x >> 3] >> (7 - (x & 7))) & 1); break;
        case TPixelFormat::pf4bit: dst[x] = entry((src[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF); break;
        case TPixelFormat::pf8bit: dst[x] = entry(src[x]); break;
        case TPixelFormat::pf15bit: {
          uint32_t v = src[2 * x] | src[2 * x + 1] << 8;
          dst[x] = 0xFF000000u | expand5((v >> 10) & 31) << 16 | expand5((v >> 5) & 31) << 8 | expand5(v & 31);
          break;
        }
        case TPixelFormat::pf16bit: {
          uint32_t v = src[2 * x] | src[2 * x + 1] << 8;
          uint32_t g = (v >> 5) & 63;
          dst[x] = 0xFF000000u | expand5((v >> 11) & 31) << 16 | ((g << 2) | (g >> 4)) << 8 | expand5(v & 31);
          break;
        }
        case TPixelFormat::pf32bit:
          dst[x] = 0xFF000000u | src[4 * x + 2] << 16 | src[4 * x + 1] << 8 | src[4 * x];
          break;
        default: dst[x] = 0xFF000000u | src[3 * x + 2] << 16 | src[3 * x + 1] << 8 | src[3 * x]; break;
      }
    }
  }
  // Cairo has to be told that the pixels were written behind its back.
  Cairo().cairo_surface_mark_dirty(FSurface);
}

// An opaque bitmap is painted with the canvas's copy mode; a transparent one goes through a masked
// copy that lives only for this call.
void TBitmap::Draw(TCanvas& canvas, const TRect& rect) {
  EnsureSurface();
  TRect source = Rect(0, 0, FWidth, FHeight);
  if (!GetTransparent()) {
    canvas.PaintSurface(FSurface, source, rect, canvas.GetCopyMode());
    return;
  }
  // The transparent colour becomes clear in a copy with an alpha channel.
  uint32_t key = 0;
  {
    TColor c = ColorToRGB(TransparentColor());
    // Arranged as the surface stores its pixels, so that the two compare directly; pure red is
    // 0xFF0000.
    key = static_cast<uint32_t>(GetRValue(c)) << 16 | GetGValue(c) << 8 | GetBValue(c);
  }
  cairo_surface_t* masked = Cairo().cairo_image_surface_create(CAIRO_FORMAT_ARGB32, FWidth, FHeight);
  const uint8_t* src = Cairo().cairo_image_surface_get_data(FSurface);
  uint8_t* dst = Cairo().cairo_image_surface_get_data(masked);
  int ss = Cairo().cairo_image_surface_get_stride(FSurface), ds = Cairo().cairo_image_surface_get_stride(masked);
  for (int32_t y = 0; y < FHeight; ++y)
    for (int32_t x = 0; x < FWidth; ++x) {
      uint32_t p = reinterpret_cast<const uint32_t*>(src + y * ss)[x] & 0xFFFFFF;
      // Only an exact match turns clear. Cairo expects colours multiplied by alpha, which holds
      // here because alpha is either 0 with no colour or full.
      reinterpret_cast<uint32_t*>(dst + y * ds)[x] = p == key ? 0 : (0xFF000000u | p);
    }
  Cairo().cairo_surface_mark_dirty(masked);
  canvas.PaintSurface(masked, source, rect, cmSrcCopy);
  Cairo().cairo_surface_destroy(masked);
}
