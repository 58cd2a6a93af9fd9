/*
 * Writes a little-endian TIFF with one or more pages to a stream. The constructor puts down the
 * header, AddPage writes a page's pixel data at once and keeps its directory entries in memory,
 * and Finish writes the directories behind the data and links them. Offsets are filled into the
 * entries as the data they point to is about to be written. Finish therefore comes last, after at
 * least one page, and the stream must be seekable with the header at its start.
 */
#include "export/TIFImage.h"

#include <algorithm>

namespace {

// A short takes two bytes, a long four, a rational two longs: numerator, then denominator.
enum : uint16_t { ftShort = 3, ftLong = 4, ftRational = 5 };
enum : uint16_t {
  tgImageWidth = 256, tgImageLength = 257, tgBitsPerSample = 258, tgCompression = 259, tgPhotometric = 262,
  tgStripOffsets = 273, tgSamplesPerPixel = 277, tgRowsPerStrip = 278, tgStripByteCounts = 279,
  tgXResolution = 282, tgYResolution = 283, tgResolutionUnit = 296, tgColorMap = 320
};

}  // namespace

TTIFImage::TTIFImage(TStream& aStream) : FStream(aStream) {
  WriteBytes("II", 2);
  Write16(42);
  // Holds the place of the first directory's offset, which Finish overwrites once it is known.
  Write32(8);
}

// Taking the bytes out by shifts gives the low byte first on any machine, as the "II" mark
// promises.
void TTIFImage::Write16(uint16_t v) {
  const uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
  WriteBytes(b, 2);
}

void TTIFImage::Write32(uint32_t v) {
  const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                        static_cast<uint8_t>(v >> 24)};
  WriteBytes(b, 4);
}

void TTIFImage::WriteBytes(const void* aData, size_t aCount) {
  if (aCount) FStream.WriteBuffer(aData, static_cast<int64_t>(aCount));
}

void TTIFImage::Add(uint16_t aTag, uint16_t aType, uint32_t aCount, uint32_t aValue) {
  FEntries.push_back({0, false, aTag, aType, aCount, aValue});
}

// Searches from the current page's first entry, so equal tags of earlier pages stay untouched. The
// tag must already have been added for this page. The reference holds just until the next Add,
// which may move the entries.
TDirItem& TTIFImage::Entry(uint16_t aTag) {
  return *std::find_if(FEntries.begin() + static_cast<std::ptrdiff_t>(FPageStart), FEntries.end(),
                       [aTag](const TDirItem& e) { return e.Tag == aTag; });
}

// A rational is too large for an entry's four value bytes, so the entry gets the offset of its
// eight bytes here. 300 pixels per inch is written as 3000 over 10.
void TTIFImage::WriteResolution() {
  for (uint16_t tag : {tgXResolution, tgYResolution}) {
    Entry(tag).Value = Position();
    Write32(static_cast<uint32_t>(PixelsPerInch) * 10);
    Write32(10);
  }
}

void TTIFImage::AddPage(const TBitmap& aBitmap) {
  ++FPageCount;
  // Must be set before the first Add, as Entry looks no further back.
  FPageStart = FEntries.size();
  Add(tgImageWidth, ftShort, 1, 0);
  FEntries.back().FirstOfPage = true;
  Add(tgImageLength, ftShort, 1, 0);
  // PackBits is the starting value; the one-bit and 24-bit cases below change it to 1,
  // uncompressed.
  Add(tgCompression, ftShort, 1, 32773);
  Add(tgPhotometric, ftShort, 1, 2);
  Add(tgStripOffsets, ftLong, 1, 0);
  Add(tgRowsPerStrip, ftLong, 1, 0);
  Add(tgStripByteCounts, ftLong, 1, 0);
  Add(tgXResolution, ftRational, 1, 0);
  Add(tgYResolution, ftRational, 1, 0);
  Add(tgResolutionUnit, ftShort, 1, 2);

  const auto width = static_cast<uint32_t>(aBitmap.GetWidth());
  const auto height = static_cast<uint32_t>(aBitmap.GetHeight());
  Entry(tgImageWidth).Value = width;
  Entry(tgImageLength).Value = height;
  // The whole page is a single strip, hence one offset and one byte count.
  Entry(tgRowsPerStrip).Value = height;

  // The rows are read from a copy: reading them from the page would make its next drawing convert every pixel.
  TBitmap copy(aBitmap);
  TBitmap* source = &copy;
  TPixelFormat format = copy.GetPixelFormat();
  // Brings the remaining device, 15, 16 and 32-bit formats to 24 bits, so the switch needs cases
  // for 1, 4, 8 and 24 bits alone.
  if (format == TPixelFormat::pfDevice || format == TPixelFormat::pf15bit || format == TPixelFormat::pf16bit ||
      format == TPixelFormat::pf32bit) {
    copy.SetPixelFormat(TPixelFormat::pf24bit);
    format = TPixelFormat::pf24bit;
  }

  switch (format) {
    case TPixelFormat::pf1bit: {
      // Rows are padded to whole bytes: a width of 10 takes 2 bytes.
      const uint32_t b = (width + 7) / 8;
      Entry(tgCompression).Value = 1;
      Entry(tgPhotometric).Value = 1;
      Entry(tgStripByteCounts).Value = b * height;
      // Writes to the stream itself, so the strip's offset may be taken only after it.
      WriteResolution();
      Entry(tgStripOffsets).Value = Position();
      // Our one-bit rows hold palette indices: 0 black, 1 white, as "black is zero" wants.
      for (uint32_t y = 0; y < height; ++y) WriteBytes(source->ScanLine(static_cast<int32_t>(y)), b);
      break;
    }
    case TPixelFormat::pf4bit:
    case TPixelFormat::pf8bit: {
      const bool four = format == TPixelFormat::pf4bit;
      const uint32_t n = four ? 16 : 256;
      // Two pixels share a byte at four bits, rounded up: 5 pixels take 3 bytes.
      const uint32_t b = four ? (width + 1) / 2 : width;
      Add(tgBitsPerSample, ftShort, 1, four ? 4 : 8);
      Add(tgColorMap, ftShort, 3 * n, 0);
      Entry(tgPhotometric).Value = 3;
      TPalette palette = source->GetPalette();
      // The colour map's length is fixed by the bit depth, 3 * 16 or 3 * 256 values, so the
      // palette is brought to that length whatever the bitmap supplies.
      palette.resize(n);
      Entry(tgColorMap).Value = Position();
      std::string map;
      map.reserve(6 * n);
      // The map is stored by channel: the reds of the whole palette, then the greens, then the
      // blues. The zero byte comes first because the low byte leads, so 0x80 becomes 0x8000.
      for (int channel = 0; channel < 3; ++channel)
        for (const TPaletteEntry& e : palette) {
          const uint8_t v = channel == 0 ? e.Red : channel == 1 ? e.Green : e.Blue;
          map += '\0';
          map += static_cast<char>(v);  // the component times 256
        }
      WriteBytes(map.data(), map.size());
      WriteResolution();
      Entry(tgStripOffsets).Value = Position();
      uint32_t total = 0;
      std::string strip;
      strip.reserve(static_cast<size_t>(b) * height / 4);
      // Rows are packed one at a time, so no run reaches across a row's end, as TIFF asks of
      // PackBits.
      for (uint32_t y = 0; y < height; ++y) PackBits(source->ScanLine(static_cast<int32_t>(y)), b, strip);
      total = static_cast<uint32_t>(strip.size());
      WriteBytes(strip.data(), strip.size());
      // The packed size is known only now; the entry can still change because directories are not
      // written before Finish.
      Entry(tgStripByteCounts).Value = total;
      break;
    }
    case TPixelFormat::pf24bit: {
      std::string strip;
      if (GrayScale) {
        Add(tgBitsPerSample, ftShort, 1, 8);
        Entry(tgCompression).Value = 1;
        Entry(tgStripByteCounts).Value = width * height;
        Entry(tgPhotometric).Value = 1;
        WriteResolution();
        Entry(tgStripOffsets).Value = Position();
        strip.resize(static_cast<size_t>(width) * height);
        // The weights add up to one, and the fraction is cut off: pure red, 255 * 0.299 = 76.245,
        // becomes 76.
        for (uint32_t y = 0; y < height; ++y) {
          const uint8_t* row = source->ScanLine(static_cast<int32_t>(y));  // blue, green, red
          for (uint32_t x = 0; x < width; ++x)
            strip[y * width + x] = static_cast<char>(
                static_cast<uint8_t>(row[3 * x + 2] * 0.299 + row[3 * x + 1] * 0.587 + row[3 * x] * 0.114));
        }
      } else {
        // Three shorts need six bytes and do not fit in the entry, so its value becomes the offset
        // of the three eights written below.
        Add(tgBitsPerSample, ftShort, 3, 0);
        Add(tgSamplesPerPixel, ftShort, 1, 3);
        Entry(tgStripByteCounts).Value = width * 3 * height;
        Entry(tgCompression).Value = 1;
        WriteResolution();
        Entry(tgBitsPerSample).Value = Position();
        for (int i = 0; i < 3; ++i) Write16(8);
        Entry(tgStripOffsets).Value = Position();
        strip.resize(static_cast<size_t>(width) * 3 * height);
        for (uint32_t y = 0; y < height; ++y) {
          const uint8_t* row = source->ScanLine(static_cast<int32_t>(y));
          char* out = strip.data() + static_cast<size_t>(y) * width * 3;
          for (uint32_t x = 0; x < width; ++x) {
            // Bitmap rows run blue, green, red; the file wants red first.
            out[3 * x] = static_cast<char>(row[3 * x + 2]);
            out[3 * x + 1] = static_cast<char>(row[3 * x + 1]);
            out[3 * x + 2] = static_cast<char>(row[3 * x]);
          }
        }
      }
      WriteBytes(strip.data(), strip.size());
      break;
    }
    default: break;  // pfCustom: the entries stay empty
  }
}

// Packs one row and appends it to aOut. A literal stretch of n bytes is written as n - 1 and the
// bytes, a run of n as 257 - n and the byte once. The row A A A B C becomes 254 A, 0 B, 0 C: the
// last byte of a row, when it stands alone, gets its own literal.
void TTIFImage::PackBits(const uint8_t* aRow, size_t aCount, std::string& aOut) {
  // Pending literal bytes are always a stretch of the row: [literal, literal + pending).
  const uint8_t* literal = aRow;
  size_t pending = 0;
  auto flushLiteral = [&] {
    if (pending == 0) return;
    aOut += static_cast<char>(pending - 1);
    aOut.append(reinterpret_cast<const char*>(literal), pending);
    pending = 0;
  };
  auto emitRun = [&](uint8_t aByte, int aLength) {
    aOut += static_cast<char>(257 - aLength);
    aOut += static_cast<char>(aByte);
  };
  if (aCount == 0) return;
  uint8_t run = aRow[0];
  int length = 1;
  for (size_t i = 1; i < aCount; ++i) {
    const uint8_t b = aRow[i];
    // A run stops at 128, the longest the count byte can express; 200 equal bytes become runs of
    // 128 and 72.
    if (b == run && length < 128) {
      // Literals found before this run must precede it in the output. The run's first byte is not
      // among them, as it joins only when a different byte follows.
      flushLiteral();
      ++length;
      continue;
    }
    if (length == 1) {
      // The byte before this one has proved to be single, so a new literal stretch starts there.
      if (pending == 0) literal = aRow + i - 1;
      // 128 is the limit for a literal too, giving the count byte 127.
      if (++pending == 128) flushLiteral();
    } else {
      emitRun(run, length);
    }
    run = b;
    length = 1;
  }
  // The stretch still pending lies before the row's last byte, so it goes out first.
  flushLiteral();
  if (length == 1) {
    aOut += '\0';
    aOut += static_cast<char>(run);
  } else {
    emitRun(run, length);
  }
}

void TTIFImage::Finish() {
  // Thrown before anything more is written.
  if (FPageCount == 0) throw ETIFError("TIFF file has no pages.");
  int64_t firstDirectory = 0;
  for (size_t start = 0; start < FEntries.size();) {
    // A page's entries reach up to the next one marked as first of its page.
    size_t end = start + 1;
    while (end < FEntries.size() && !FEntries[end].FirstOfPage) ++end;
    // TIFF wants a directory's tags in ascending order, while AddPage appends some late, such as
    // bits per sample (258) after the resolution unit (296). The width has the lowest tag, so the
    // marked entry stays in front.
    std::stable_sort(FEntries.begin() + static_cast<std::ptrdiff_t>(start),
                     FEntries.begin() + static_cast<std::ptrdiff_t>(end),
                     [](const TDirItem& a, const TDirItem& b) { return a.Tag < b.Tag; });
    if (start == 0) firstDirectory = FStream.Position();
    Write16(static_cast<uint16_t>(end - start));
    for (size_t i = start; i < end; ++i) {
      TDirItem& e = FEntries[i];
      e.Position = FStream.Position();
      Write16(e.Tag);
      Write16(e.FieldType);
      Write32(e.Count);
      // A single short lies in the first two of the four value bytes, the rest zero. Otherwise the
      // four bytes hold a long or the offset of data written earlier.
      if (e.FieldType == ftShort && e.Count == 1) {
        Write16(static_cast<uint16_t>(e.Value));
        Write16(0);
      } else {
        Write32(e.Value);
      }
    }
    // The next directory begins right behind this four-byte link, hence the current position plus
    // 4.
    if (end < FEntries.size()) Write32(static_cast<uint32_t>(FStream.Position() + 4));
    start = end;
  }
  // A zero link ends the chain after the last page.
  Write32(0);
  const int64_t end = FStream.Position();
  // Byte 4 is where the constructor left room for the first directory's offset; afterwards the
  // stream goes back to its end, so that later writes do not land in the header.
  FStream.SetPosition(4);
  Write32(static_cast<uint32_t>(firstDirectory));
  FStream.SetPosition(end);
}
