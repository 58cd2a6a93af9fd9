#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "export/TIFImage.h"
#include "export/ExtraUtils.h"

namespace {

std::string Bytes(TMemoryStream& aStream) {
  return std::string(reinterpret_cast<const char*>(aStream.Memory()), static_cast<size_t>(aStream.Size()));
}

uint32_t U32(const std::string& s, size_t at) {
  uint32_t v;
  std::memcpy(&v, &s[at], 4);
  return v;
}
uint16_t U16(const std::string& s, size_t at) {
  uint16_t v;
  std::memcpy(&v, &s[at], 2);
  return v;
}

// The first directory's entries: tag -> (type, count, value).
std::map<uint16_t, std::tuple<uint16_t, uint32_t, uint32_t>> Directory(const std::string& aFile) {
  std::map<uint16_t, std::tuple<uint16_t, uint32_t, uint32_t>> entries;
  const uint32_t at = U32(aFile, 4);
  for (uint16_t i = 0; i < U16(aFile, at); ++i) {
    const size_t e = at + 2 + 12u * i;
    const uint16_t type = U16(aFile, e + 2);
    const uint32_t count = U32(aFile, e + 4);
    entries[U16(aFile, e)] = {type, count, type == 3 && count == 1 ? U16(aFile, e + 8) : U32(aFile, e + 8)};
  }
  return entries;
}

std::string Pack(std::initializer_list<uint8_t> aRow) {
  const std::vector<uint8_t> row(aRow);
  std::string packed = "=";  // what was there stays
  TTIFImage::PackBits(row.data(), row.size(), packed);
  return packed.substr(1);
}

}  // namespace

TEST(TIFImage, PackBitsRunsAndLiterals) {
  EXPECT_EQ(Pack({0xA, 0xB, 0xB, 0xC}), std::string("\x00\x0A\xFF\x0B\x00\x0C", 6));
  EXPECT_EQ(Pack({7}), std::string("\x00\x07", 2));
  // The literal collects all but the last byte, which ends the row as a one-byte literal.
  EXPECT_EQ(Pack({1, 2, 3}), std::string("\x01\x01\x02\x00\x03", 5));
  const std::vector<uint8_t> run130(130, 0x55);
  std::string packed;
  TTIFImage::PackBits(run130.data(), run130.size(), packed);
  EXPECT_EQ(packed, "\x81\x55\xFF\x55");
}

TEST(TIFImage, OnePalettePageLayout) {
  TMemoryStream stream;
  TBitmap bitmap(20, 3, TPixelFormat::pf8bit);
  FillWhite(bitmap);
  {
    TTIFImage tiff(stream);
    tiff.PixelsPerInch = 300;
    tiff.AddPage(bitmap);
    tiff.Finish();
  }
  const std::string file = Bytes(stream);
  EXPECT_EQ(file.substr(0, 4), std::string("II\x2A\x00", 4));
  // Header, colour map (1536 bytes), two rationals (16), the strip, one directory of 12 entries, four zero bytes.
  const uint32_t directory = U32(file, 4);
  EXPECT_EQ(U16(file, directory), 12);
  EXPECT_EQ(file.size(), directory + 2 + 12 * 12 + 4u);
  EXPECT_EQ(U32(file, file.size() - 4), 0u);
  auto entries = Directory(file);
  EXPECT_EQ(std::get<2>(entries[256]), 20u);
  EXPECT_EQ(std::get<2>(entries[257]), 3u);
  EXPECT_EQ(std::get<2>(entries[259]), 32773u);
  EXPECT_EQ(std::get<2>(entries[262]), 3u);
  EXPECT_EQ(std::get<2>(entries[258]), 8u);
  EXPECT_EQ(std::get<1>(entries[320]), 768u);
  EXPECT_EQ(std::get<2>(entries[320]), 8u);
  const uint32_t xres = std::get<2>(entries[282]);
  EXPECT_EQ(xres, 8u + 1536u);
  EXPECT_EQ(U32(file, xres), 3000u);  // the real resolution, 300 pixels per inch
  EXPECT_EQ(U32(file, xres + 4), 10u);
  // White is palette entry 15: each 20-byte row packs to one run.
  EXPECT_EQ(std::get<2>(entries[279]), 6u);
  EXPECT_EQ(file.substr(std::get<2>(entries[273]), 2), "\xED\x0F");
  // The colour map holds the components times 256: entry 1 is maroon.
  EXPECT_EQ(U16(file, 8 + 2), 128 * 256);
  EXPECT_EQ(U16(file, 8 + 512 + 2), 0);
}

TEST(TIFImage, PixelFormatsChooseThePageKind) {
  struct Case {
    TPixelFormat format;
    bool gray;
    uint32_t photometric, compression, bytes;
  } cases[] = {
      {TPixelFormat::pf1bit, false, 1, 1, 2 * 4},        // ceil(9 / 8) bytes a row
      {TPixelFormat::pf15bit, false, 2, 1, 9 * 3 * 4},   // converted to RGB
      {TPixelFormat::pf24bit, true, 1, 1, 9 * 4},        // grey bytes
      {TPixelFormat::pf24bit, false, 2, 1, 9 * 3 * 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.format));
    TMemoryStream stream;
    TBitmap bitmap(9, 4, c.format);
    FillWhite(bitmap);
    TTIFImage tiff(stream);
    tiff.GrayScale = c.gray;
    tiff.AddPage(bitmap);
    tiff.Finish();
    auto entries = Directory(Bytes(stream));
    EXPECT_EQ(std::get<2>(entries[262]), c.photometric);
    EXPECT_EQ(std::get<2>(entries[259]), c.compression);
    EXPECT_EQ(std::get<2>(entries[279]), c.bytes);
    EXPECT_EQ(entries.count(258), c.format == TPixelFormat::pf1bit ? 0u : 1u);
  }
}

TEST(TIFImage, FourBitRowsOfOddWidthHoldHalfBytes) {
  TMemoryStream stream;
  TBitmap bitmap(5, 1, TPixelFormat::pf4bit);
  FillWhite(bitmap);
  TTIFImage tiff(stream);
  tiff.AddPage(bitmap);
  tiff.Finish();
  const std::string file = Bytes(stream);
  auto entries = Directory(file);
  EXPECT_EQ(std::get<2>(entries[258]), 4u);
  EXPECT_EQ(std::get<1>(entries[320]), 48u);
  // Three bytes FF FF F0 pack to a run of two and a literal.
  EXPECT_EQ(file.substr(std::get<2>(entries[273]), std::get<2>(entries[279])), std::string("\xFF\xFF\x00\xF0", 4));
}

TEST(TIFImage, ADocumentWithoutPagesIsRefused) {
  TMemoryStream stream;
  TTIFImage tiff(stream);
  EXPECT_THROW(tiff.Finish(), ETIFError);
}
