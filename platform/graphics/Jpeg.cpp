/*
 * Converts between JPEG data and a 24-bit bitmap through libjpeg. Loading reads the whole stream,
 * lets Decode fill an RGB buffer, copies that into a bitmap in blue-green-red order and only then
 * replaces the held picture. Saving runs the other way: pixels are taken from the bitmap's Cairo
 * surface, packed as RGB or gray, and handed to Encode with the quality, progressive and
 * resolution settings. Both helpers return 0 or an error code rather than throw, because libjpeg
 * reports failure by a jump; the calling methods turn the code into an exception.
 */
#include "platform/graphics/Jpeg.h"

#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstdio>
#include <istream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "platform/graphics/CairoLibrary.h"

IMPLEMENT_CLASSINFO(TJPEGImage, (TClassInfo::Define<TJPEGImage, TGraphic>("TJPEGImage")))

namespace {

// libjpeg reports errors by a jump back here; no C++ object lives across the jump.
struct TJpegError {
  // Must stay the first member: libjpeg hands back a pointer to this manager, and OnError casts it
  // to the whole TJpegError.
  jpeg_error_mgr Manager;
  std::jmp_buf Jump;
  // The libjpeg message number of the failure, set just before the jump; 0 until then.
  int Code;
};

// libjpeg requires that error_exit does not return, so this stores the code and jumps back to the
// setjmp of the running Decode or Encode.
void OnError(j_common_ptr info) {
  auto* error = reinterpret_cast<TJpegError*>(info->err);
  error->Code = error->Manager.msg_code;
  std::longjmp(error->Jump, 1);
}

// Replaces libjpeg's own handler for warnings and traces. Recoverable damage is reported here and
// decoding goes on, so such data can still give a picture.
void OnMessage(j_common_ptr, int) {}

// Decodes into rgb (3 bytes per pixel); returns 0 or the libjpeg error code.
int Decode(const unsigned char* data, size_t size, std::vector<unsigned char>& rgb, int& width, int& height,
           bool& gray) {
  jpeg_decompress_struct info;
  TJpegError error;
  // The error manager has to be in place before jpeg_create_decompress, which can itself report an
  // error.
  info.err = jpeg_std_error(&error.Manager);
  error.Manager.error_exit = OnError;
  error.Manager.emit_message = OnMessage;
  error.Code = 0;
  // setjmp gives 0 on the first pass and 1 after a jump from OnError. The result must be nonzero
  // for a failure, so a message number of 0 becomes -1.
  if (setjmp(error.Jump)) {
    jpeg_destroy_decompress(&info);
    return error.Code ? error.Code : -1;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, const_cast<unsigned char*>(data), static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  // Taken from the colour space stored in the file, before the output is forced to RGB; a gray
  // file is expanded to three equal bytes per pixel.
  gray = info.jpeg_color_space == JCS_GRAYSCALE;
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  // The output size is only settled once jpeg_start_decompress has run, so the buffer cannot be
  // sized earlier.
  width = static_cast<int>(info.output_width);
  height = static_cast<int>(info.output_height);
  rgb.resize(static_cast<size_t>(width) * height * 3);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = rgb.data() + static_cast<size_t>(info.output_scanline) * width * 3;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return 0;
}

// Compresses tightly packed rows of 1 or 3 bytes per pixel. With out null on entry libjpeg
// allocates the buffer by malloc, and the caller releases it with free.
int Encode(const std::vector<unsigned char>& pixels, int width, int height, int components, int quality,
           bool progressive, int ppiX, int ppiY, unsigned char*& out, unsigned long& outSize) {
  jpeg_compress_struct info;
  TJpegError error;
  info.err = jpeg_std_error(&error.Manager);
  error.Manager.error_exit = OnError;
  error.Manager.emit_message = OnMessage;
  error.Code = 0;
  if (setjmp(error.Jump)) {
    jpeg_destroy_compress(&info);
    return error.Code ? error.Code : -1;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &out, &outSize);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = components;
  info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  // The defaults depend on in_color_space, so that comes first; quality, progression and density
  // follow, since this call would overwrite them.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  if (progressive) jpeg_simple_progression(&info);
  // Unit 1 means the two densities are dots per inch.
  info.density_unit = 1;
  info.X_density = static_cast<UINT16>(ppiX);
  info.Y_density = static_cast<UINT16>(ppiY);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    auto row = const_cast<JSAMPROW>(pixels.data() + static_cast<size_t>(info.next_scanline) * width * components);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return 0;
}

}  // namespace

TJPEGImage::TJPEGImage() = default;

// The base is default-constructed, so what TGraphic itself holds is not taken over from the other
// picture.
TJPEGImage::TJPEGImage(const TJPEGImage& other)
    : TGraphic(), FQuality(other.FQuality), FGrayscale(other.FGrayscale), FProgressive(other.FProgressive) {
  FBitmap.Assign(other.FBitmap);
}

// A JPEG source is tested first because it is also a TGraphic, and only it has the three save
// settings to pass on. Another graphic is converted to 24 bits and leaves the present settings
// alone.
void TJPEGImage::Assign(const TPersistent* source) {
  if (auto* jpeg = dynamic_cast<const TJPEGImage*>(source)) {
    FBitmap.Assign(jpeg->FBitmap);
    FQuality = jpeg->FQuality;
    FGrayscale = jpeg->FGrayscale;
    FProgressive = jpeg->FProgressive;
  } else if (auto* graphic = dynamic_cast<const TGraphic*>(source)) {
    FBitmap.Assign(*graphic);
    FBitmap.SetPixelFormat(TPixelFormat::pf24bit);
  } else {
    TPersistent::Assign(source);
    return;
  }
  NotifyChanged();
}

void TJPEGImage::SetWidth(int32_t) { throw EInvalidGraphicOperation("Cannot change the size of a JPEG image"); }
void TJPEGImage::SetHeight(int32_t) { throw EInvalidGraphicOperation("Cannot change the size of a JPEG image"); }

// Out-of-range values are clamped, not refused: 0 becomes 1 and 250 becomes 100.
void TJPEGImage::SetCompressionQuality(int32_t value) { FQuality = std::clamp(value, 1, 100); }

void TJPEGImage::LoadFromStream(std::istream& stream) {
  std::string data((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
  std::vector<unsigned char> rgb;
  int width = 0, height = 0;
  bool gray = false;
  // An empty stream never reaches libjpeg and is reported as error -1.
  int code = data.empty() ? -1 : Decode(reinterpret_cast<const unsigned char*>(data.data()), data.size(), rgb,
                                        width, height, gray);
  if (code != 0 || width <= 0 || height <= 0) throw EInvalidGraphic("JPEG error #" + std::to_string(code));
  TBitmap decoded(width, height, TPixelFormat::pf24bit);
  for (int y = 0; y < height; ++y) {
    uint8_t* dst = decoded.ScanLine(y);
    const unsigned char* src = rgb.data() + static_cast<size_t>(y) * width * 3;
    for (int x = 0; x < width; ++x) {
      // libjpeg delivers red first, while the 24-bit scan line holds blue first, so bytes 0 and 2
      // change places.
      dst[3 * x] = src[3 * x + 2];
      dst[3 * x + 1] = src[3 * x + 1];
      dst[3 * x + 2] = src[3 * x];
    }
  }
  // Reached only after a full decode, so a failed load leaves the earlier picture and its gray
  // flag as they were. Keeping the flag lets a gray file be saved as gray again.
  FBitmap.Assign(decoded);
  FGrayscale = gray;
  NotifyChanged();
}

void TJPEGImage::SaveToStream(std::ostream& stream) const {
  if (FBitmap.Empty()) throw EInvalidGraphicOperation("Cannot save an empty JPEG image");
  TBitmap& bitmap = const_cast<TBitmap&>(FBitmap);
  int width = bitmap.GetWidth(), height = bitmap.GetHeight();
  int components = FGrayscale ? 1 : 3;
  std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * components);
  cairo_surface_t* surface = bitmap.CairoSurface();
  // Cairo may hold back drawing; the flush completes it before the pixel memory is read directly.
  Cairo().cairo_surface_flush(surface);
  const unsigned char* data = Cairo().cairo_image_surface_get_data(surface);
  int stride = Cairo().cairo_image_surface_get_stride(surface);
  for (int y = 0; y < height; ++y) {
    auto* src = reinterpret_cast<const uint32_t*>(data + y * stride);
    unsigned char* dst = pixels.data() + static_cast<size_t>(y) * width * components;
    for (int x = 0; x < width; ++x) {
      unsigned r = (src[x] >> 16) & 0xFF, g = (src[x] >> 8) & 0xFF, b = src[x] & 0xFF;
      if (FGrayscale) {
        // The weights add up to 1000, and 500 rounds to nearest: pure red gives (255 * 299 + 500)
        // / 1000 = 76, and white stays 255.
        dst[x] = static_cast<unsigned char>((r * 299 + g * 587 + b * 114 + 500) / 1000);
      } else {
        dst[3 * x] = static_cast<unsigned char>(r);
        dst[3 * x + 1] = static_cast<unsigned char>(g);
        dst[3 * x + 2] = static_cast<unsigned char>(b);
      }
    }
  }
  unsigned char* out = nullptr;
  unsigned long size = 0;
  int code = Encode(pixels, width, height, components, FQuality, FProgressive, bitmap.PixelsPerInchX(),
                    bitmap.PixelsPerInchY(), out, size);
  if (code == 0) stream.write(reinterpret_cast<const char*>(out), static_cast<std::streamsize>(size));
  // The buffer is released before the throw below, so the error path does not leak it.
  std::free(out);
  if (code != 0) throw EInvalidGraphicOperation("JPEG error #" + std::to_string(code));
}

void TJPEGImage::Draw(TCanvas& canvas, const TRect& rect) {
  // Painted directly: a recording canvas has already recorded this picture.
  canvas.PaintSurface(FBitmap.CairoSurface(), Rect(0, 0, FBitmap.GetWidth(), FBitmap.GetHeight()), rect,
                      canvas.GetCopyMode());
}
