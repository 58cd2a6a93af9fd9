#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Graphic.h"

enum class TPixelFormat : uint8_t { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };

struct TPaletteEntry {
  uint8_t Red = 0, Green = 0, Blue = 0;
  friend bool operator==(const TPaletteEntry&, const TPaletteEntry&) = default;
};
using TPalette = std::vector<TPaletteEntry>;

// Where a transparent bitmap's left-out colour comes from: its bottom-left pixel, or a fixed colour.
PUBLISHED_ENUM(TTransparentMode, tmAuto, tmFixed);

class TBitmap;

// The canvas of a bitmap: draws on the bitmap's pixels at the bitmap's resolution.
class TBitmapCanvas : public TCanvas {
public:
  explicit TBitmapCanvas(TBitmap& owner) : FOwner(owner) {}

protected:
  void Changing() override;
  void Changed() override;

private:
  friend class TBitmap;
  TBitmap& FOwner;
  void Rebind();
};

// A device-independent bitmap in one of the class library's pixel formats. Drawing goes
// through its canvas; ScanLine gives the rows in the pixel format (top row first).
class TBitmap : public TGraphic {
  DECLARE_CLASSINFO()
public:
  TBitmap();
  TBitmap(int32_t width, int32_t height, TPixelFormat format = TPixelFormat::pf24bit);
  TBitmap(const TBitmap& other);
  ~TBitmap() override;
  TBitmap& operator=(const TBitmap&) = delete;

  std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TBitmap>(*this); }
  using TPersistent::Assign;
  void Assign(const TPersistent* source) override;
  void Assign(const TBitmap& source);
  // Any other graphic is drawn into a 24-bit bitmap of its size.
  void Assign(const TGraphic& source);

  bool Empty() const override { return FWidth == 0 || FHeight == 0; }
  int32_t GetWidth() const override { return FWidth; }
  int32_t GetHeight() const override { return FHeight; }
  void SetWidth(int32_t value) override { SetSize(value, FHeight); }
  void SetHeight(int32_t value) override { SetSize(FWidth, value); }
  void SetSize(int32_t width, int32_t height);

  TPixelFormat GetPixelFormat() const { return FFormat; }
  void SetPixelFormat(TPixelFormat format);
  int32_t BitsPerPixel() const;
  bool GetMonochrome() const;
  void SetMonochrome(bool value);
  const TPalette& GetPalette() const { return FPalette; }
  void SetPalette(const TPalette& palette);
  // The colour of a transparent bitmap that is left out: its bottom-left pixel, unless
  // a colour was fixed (clDefault returns to the bottom-left pixel).
  TColor TransparentColor();
  void SetTransparentColor(TColor color) { FTransparentColor = color; }
  TTransparentMode GetTransparentMode() const {
    return FTransparentColor == clDefault ? TTransparentMode::tmAuto : TTransparentMode::tmFixed;
  }
  // Fixing keeps the colour the bitmap uses now.
  void SetTransparentMode(TTransparentMode mode) {
    SetTransparentColor(mode == TTransparentMode::tmAuto ? clDefault : TransparentColor());
  }

  // Resolution of the canvas (and of the file's pixels per metre).
  int32_t PixelsPerInchX() const { return FPpiX; }
  int32_t PixelsPerInchY() const { return FPpiY; }
  void SetPixelsPerInch(int32_t x, int32_t y);

  TCanvas& Canvas();
  uint8_t* ScanLine(int32_t row);
  int32_t BytesPerScanLine() const;

  void LoadFromStream(std::istream& stream) override;
  void SaveToStream(std::ostream& stream) const override;

  // Reads a PNG file's pixels (pictures of rich text); EInvalidGraphic when they cannot be read.
  void LoadFromPng(std::string_view data);
  // Writes the pixels as a PNG file (for previews and checks; the system's formats are BMP and JPEG).
  void SaveToPngFile(const std::filesystem::path& path);

  // The pixels as a cairo image surface (for the drawing layer and image writers).
  _cairo_surface* CairoSurface();

protected:
  void Draw(TCanvas& canvas, const TRect& rect) override;

private:
  friend class TBitmapCanvas;
  int32_t FWidth = 0, FHeight = 0;
  int32_t FPpiX = ScreenPixelsPerInch, FPpiY = ScreenPixelsPerInch;
  TPixelFormat FFormat = TPixelFormat::pf24bit;
  TColor FTransparentColor = clDefault;
  TPalette FPalette;
  mutable std::vector<uint8_t> FBits;  // rows in the pixel format, top row first
  mutable _cairo_surface* FSurface = nullptr;
  mutable bool FBitsCurrent = true, FSurfaceCurrent = true;
  std::unique_ptr<TBitmapCanvas> FCanvas;

  void Allocate();
  void BitsFromSurface() const;
  void SurfaceFromBits() const;
  void EnsureSurface() const;
  void EnsureBits() const;
  uint8_t NearestIndex(uint32_t rgb) const;
};

// A PNG file's pixels as a new cairo image surface that the caller destroys; none when the
// bytes cannot be read.
_cairo_surface* DecodePng(std::string_view data);

// The default palette of an indexed pixel format.
TPalette DefaultPalette(TPixelFormat format);
