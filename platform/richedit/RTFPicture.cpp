/*
 * Turns the body of a \pict group into a TRichPicture and writes one back as hex. Read walks the
 * group once, collecting size words, the kind and the raw bytes, then works out the shown size in
 * twips and hands the bytes to Decode. Decode picks a loader by kind; bare bitmaps, and the bitmap
 * found inside a metafile, go through DIBPicture, which puts a file header in front. A picture
 * that Decode answers with null keeps its size and bytes, so it can still be written out.
 */
#include "platform/richedit/RTFPicture.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <sstream>

#include "platform/core/SysUtils.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Jpeg.h"

namespace {

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

uint32_t U32(std::string_view d, size_t at) {
  if (at + 4 > d.size()) return 0;
  return static_cast<uint8_t>(d[at]) | static_cast<uint8_t>(d[at + 1]) << 8 | static_cast<uint8_t>(d[at + 2]) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(d[at + 3])) << 24;
}

uint16_t U16(std::string_view d, size_t at) {
  if (at + 2 > d.size()) return 0;
  return static_cast<uint16_t>(static_cast<uint8_t>(d[at]) | static_cast<uint8_t>(d[at + 1]) << 8);
}

// A device-independent bitmap read through the bitmap file reader, with a file header in front.
std::shared_ptr<TGraphic> DIBPicture(std::string_view aDIB) {
  const uint32_t header = U32(aDIB, 0), bpp = U16(aDIB, 14), compression = U32(aDIB, 16), used = U32(aDIB, 32);
  if (header < 12 || header > aDIB.size()) return nullptr;
  // A zero count means a full palette for up to 8 bits per pixel: 256 entries at 8 bits, none at
  // 24.
  const uint64_t colors = used ? used : bpp <= 8 ? 1u << bpp : 0;
  const uint64_t masks = compression == 3 && header == 40 ? 12 : 0;
  // Where the pixels start in the built file: a 40-byte header with 8 bits per pixel and no count
  // gives 14 + 40 + 0 + 256 * 4 = 1078.
  const uint64_t offBits = 14 + header + masks + colors * (header == 12 ? 3 : 4);
  std::string file = "BM";
  for (uint64_t v : {uint64_t{14 + aDIB.size()}, uint64_t{0}, offBits})
    for (int k = 0; k < 4; ++k) file.push_back(static_cast<char>(v >> (8 * k) & 0xFF));
  file.append(aDIB);
  auto bitmap = std::make_shared<TBitmap>();
  std::istringstream in(file);
  bitmap->LoadFromStream(in);
  return bitmap;
}

// The bitmap a Windows metafile stretches onto its page: its first bitmap record.
std::shared_ptr<TGraphic> MetafileBitmap(std::string_view aData) {
  struct TBitmapRecord {
    uint16_t Function;
    size_t DIBAt;  // after the record's size and function
  };
  static constexpr TBitmapRecord kRecords[] = {{0x0F43, 22}, {0x0B41, 20}, {0x0940, 16}, {0x0D33, 18}};
  size_t at = U16(aData, 2) * 2u;  // the header's length in words
  while (at + 6 <= aData.size()) {
    const uint64_t size = uint64_t{U32(aData, at)} * 2;
    const uint16_t function = U16(aData, at + 4);
    // A size below the 6 bytes of the record's own header would stall or misplace the walk, so it
    // ends here, as at function 0.
    if (size < 6 || function == 0) break;
    for (const TBitmapRecord& r : kRecords)
      if (function == r.Function && size > 6 + r.DIBAt + 40 && at + size <= aData.size())
        return DIBPicture(aData.substr(at + 6 + r.DIBAt, size - 6 - r.DIBAt));
    at += size;
  }
  return nullptr;
}

uint16_t U16BigEndian(std::string_view d, size_t at) {
  return at + 2 <= d.size() ? static_cast<uint16_t>(static_cast<uint8_t>(d[at]) << 8 | static_cast<uint8_t>(d[at + 1])) : 0;
}

// The pixel size a PNG or JPEG file declares, read before decoding: a few bytes may declare
// a picture larger than the memory there is.
bool DeclaredSizeReadable(const std::string& aKind, std::string_view aData) {
  constexpr uint64_t kMaxPixels = 64u << 20;
  uint64_t width = 0, height = 0;
  if (aKind == "pngblip") {
    // PNG keeps the width at bytes 16 to 19 and the height at 20 to 23, behind the signature and
    // the first chunk's length and type. Shorter data gives 0 and is refused below.
    width = uint64_t{U16BigEndian(aData, 16)} << 16 | U16BigEndian(aData, 18);
    height = uint64_t{U16BigEndian(aData, 20)} << 16 | U16BigEndian(aData, 22);
  } else if (aKind == "jpegblip") {
    // The first start-of-frame marker (0xFFC0 to 0xFFCF but for the tables C4, C8 and CC).
    for (size_t at = 2; at + 9 <= aData.size(); at += 2 + U16BigEndian(aData, at + 2)) {
      // Here at stands on a marker's 0xFF; the next one is 2 bytes plus the segment's length
      // further, so a length of 16 at offset 2 leads to 20. A length of 0 still moves on by 2.
      const auto marker = static_cast<uint8_t>(aData[at + 1]);
      if (static_cast<uint8_t>(aData[at]) != 0xFF) return false;
      if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
        height = U16BigEndian(aData, at + 5);
        width = U16BigEndian(aData, at + 7);
        break;
      }
    }
  } else {
    return true;  // the bytes hold every pixel
  }
  // Two 32-bit factors cannot overflow 64 bits; 8192 x 8192 is exactly the limit and passes.
  return width > 0 && height > 0 && width * height <= kMaxPixels;
}

// Gives null for kinds without a loader, for refused sizes and after EInvalidGraphic; other
// exceptions pass to the caller. Kinds may end in a number, such as "wmetafile8", hence the prefix
// tests.
std::shared_ptr<TGraphic> Decode(const std::string& aKind, const std::string& aData) {
  if (!DeclaredSizeReadable(aKind, aData)) return nullptr;
  try {
    if (aKind == "pngblip") {
      auto bitmap = std::make_shared<TBitmap>();
      bitmap->LoadFromPng(aData);
      return bitmap;
    }
    if (aKind == "jpegblip") {
      auto jpeg = std::make_shared<TJPEGImage>();
      std::istringstream in(aData);
      jpeg->LoadFromStream(in);
      return jpeg;
    }
    if (aKind.starts_with("dibitmap")) return DIBPicture(aData);
    if (aKind.starts_with("wmetafile")) return MetafileBitmap(aData);
  } catch (const EInvalidGraphic&) {
    // An unreadable picture keeps its place, blank.
  }
  return nullptr;
}

// The twips a picture is shown at: its goal size scaled, else its pixels at the screen's 96 per inch.
int32_t ShownSize(int32_t aGoal, int32_t aPixels, int32_t aScale) {
  // One pixel is 1440 / 96 = 15 twips: no goal, 100 pixels and a scale of 50 give 1500 * 50 / 100
  // = 750.
  const int64_t size = aGoal > 0 ? aGoal : int64_t{aPixels} * 15;
  return static_cast<int32_t>(std::clamp<int64_t>(size * std::clamp(aScale, 1, 1000) / 100, 0, 31680));
}

}  // namespace

std::optional<TRichPicture> TRTFPicture::Read(std::string_view aGroup) {
  TRichPicture picture;
  int32_t goalW = 0, goalH = 0, scaleX = 100, scaleY = 100;
  int high = -1, nested = 0;
  for (size_t i = 0; i < aGroup.size(); ++i) {
    const char c = aGroup[i];
    if (c == '{') {
      ++nested;  // \*\picprop and the like: not the picture's bytes
    } else if (c == '}') {
      if (nested-- == 0) break;
    } else if (nested > 0) {
      if (c == '\\') ++i;
    } else if (c == '\\') {
      size_t end = i + 1;
      while (end < aGroup.size() && IsLetter(aGroup[end])) ++end;
      const std::string word(aGroup.substr(i + 1, end - i - 1));
      size_t digits = end;
      // At most ten characters, sign included, reach stoll, so it cannot overflow; the clamp below
      // then fits the value to 32 bits.
      if (digits + 1 < aGroup.size() && aGroup[digits] == '-' && IsDigit(aGroup[digits + 1])) ++digits;
      while (digits < aGroup.size() && IsDigit(aGroup[digits]) && digits - end < 10) ++digits;
      const int64_t p = digits > end ? std::stoll(std::string(aGroup.substr(end, digits - end))) : 0;
      const auto value = static_cast<int32_t>(std::clamp<int64_t>(p, INT32_MIN, INT32_MAX));
      // Leaves i on the last consumed character, since the loop adds one. A single blank after the
      // word belongs to it, which makes i + 1 the first raw byte of \bin.
      i = digits < aGroup.size() && aGroup[digits] == ' ' ? digits : digits - 1;
      if (word == "picw") picture.PixelWidth = value;
      else if (word == "pich") picture.PixelHeight = value;
      else if (word == "picwgoal") goalW = value;
      else if (word == "pichgoal") goalH = value;
      else if (word == "picscalex") scaleX = value;
      else if (word == "picscaley") scaleY = value;
      else if (word == "pngblip" || word == "jpegblip" || word == "emfblip" || word == "wbitmap" || word == "dibitmap" ||
               word == "wmetafile" || word == "macpict")
        picture.Kind = word + (digits > end ? IntToStr(value) : "");
      else if (word == "bin" && value > 0) {
        // A count beyond the group is cut to what is left, and the jump keeps braces in the raw
        // bytes from being parsed.
        const size_t n = std::min<size_t>(static_cast<size_t>(value), aGroup.size() - i - 1);
        picture.Data.append(aGroup.substr(i + 1, n));
        i += n;
      }
    } else if (const int v = HexValue(c); v >= 0) {
      // The first digit waits in high, so a pair may be split by a line break; other characters
      // are passed over.
      if (high < 0) {
        high = v;
      } else {
        picture.Data.push_back(static_cast<char>(high * 16 + v));
        high = -1;
      }
    }
  }
  if (picture.Data.empty() || picture.Kind.empty()) return std::nullopt;
  picture.Width = ShownSize(goalW, picture.PixelWidth, scaleX);
  picture.Height = ShownSize(goalH, picture.PixelHeight, scaleY);
  picture.Graphic = Decode(picture.Kind, picture.Data);
  // Without a size of its own the picture shows its pixels.
  if (picture.Graphic && picture.Width == 0) picture.Width = ShownSize(0, picture.Graphic->GetWidth(), scaleX);
  if (picture.Graphic && picture.Height == 0) picture.Height = ShownSize(0, picture.Graphic->GetHeight(), scaleY);
  return picture;
}

// Width and Height already include the scaling, so they go out as goals without scale words and
// read back at 100 percent. Kind carries its number with it.
std::string TRTFPicture::Write(const TRichPicture& aPicture) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "{\\pict\\picw" + IntToStr(aPicture.PixelWidth) + "\\pich" + IntToStr(aPicture.PixelHeight) +
                    "\\picwgoal" + IntToStr(aPicture.Width) + "\\pichgoal" + IntToStr(aPicture.Height) + "\\" +
                    aPicture.Kind + "\r\n";
  for (size_t i = 0; i < aPicture.Data.size(); ++i) {
    const auto b = static_cast<uint8_t>(aPicture.Data[i]);
    out += kHex[b >> 4];
    out += kHex[b & 15];
    if (i % 64 == 63) out += "\r\n";
  }
  return out + "}";
}
