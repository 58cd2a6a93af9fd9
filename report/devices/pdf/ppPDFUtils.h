#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Streams.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/FontEngine.h"
#include "platform/graphics/Graphics.h"
#include "report/model/ppBorder.h"
#include "report/model/ppSettings.h"

class TppDrawCommand;

// A rectangle of the report in microns, given as the PDF routines take it.
struct TppPDFBox {
  int32_t Left = 0, Height = 0, Width = 0, Bottom = 0;
};

// Class-level routines shared by the PDF objects and renderers.
class TppPDFUtils {
public:
  static double MicronsToPoints(double aMicrons) { return aMicrons * 0.0000393701 * 72; }
  static double PixelsToPoints(double aPixels, double aPixelsPerInch) { return aPixels / aPixelsPerInch * 72; }
  // Round half to even, at the screen's resolution.
  static int32_t MicronsToScreenPixels(int32_t aMicrons);
  // Rounded to 0 to 5 decimals, ties to even.
  static double RoundTo(double aValue, int aDecimals);
  // One to five decimals, "." whatever the locale: 0 gives 0.0, -250 gives -250.0.
  static std::string FormatNumber(double aValue);
  static void AppendNumber(std::string& aText, double aValue);
  // The room PutNumber may take: the fixed-point text of the largest double.
  static constexpr size_t kNumberRoom = 400;
  // FormatNumber's text written at aOut; the end of it.
  static char* PutNumber(char* aOut, double aValue);
  static void WriteLine(TStream& aStream, std::string_view aText);
  static void WriteText(TStream& aStream, std::string_view aText);
  // A backslash before every "(", ")" and "\": the text of a PDF string, bytes otherwise unchanged.
  static std::string EscapeText(std::string_view aText);
  static void AppendEscaped(std::string& aText, std::string_view aSource);
  // The escaped text written at aOut, which has room for twice its bytes; the end of it.
  static char* PutEscaped(char* aOut, std::string_view aText);
  // Replaces the buffer's content by its zlib stream at the level.
  static void Compress(TMemoryStream& aBuffer, TppCompressionLevel aLevel);
  // Copies the whole buffer to the stream; EWriteError when the stream takes less.
  static void CopyBuffer(TMemoryStream& aBuffer, TStream& aStream);

  // "r g b", each component in thousandths: black 0.0 0.0 0.0.
  static std::string ColorToPDF(TColor aColor);
  // The dash operator of a pen style; empty for the clear and inside-frame pens.
  static std::string PenStyleToDash(TPenStyle aStyle);
  static bool HasBorderCorner(TppBorderPositions aPositions);
  static void DrawBorder(TStream& aStream, const TppBorder& aBorder, const TppPDFBox& aBox, double aPageHeight);

  // The font's PDF name: TrueType names without blanks and with the style appended, other fonts a
  // standard Type 1 font.
  static std::string GetPDFFontName(const TFont& aFont, bool aTrueType);
  static const TTextMetric& GetTextMetrics(const TFont& aFont, TCanvas& aCanvas);

  // The command drawn by the screen device at 100 % on the backdrop, cut to its own rectangle.
  static std::unique_ptr<TBitmap> RasterizeDrawCommand(const TppDrawCommand& aCommand, TColor aBackdrop);
};

// Operators built in place before they are written in one piece: numbers and texts appended
// without temporaries, its memory kept for the next line.
class TppPDFLine {
public:
  void Clear() { FSize = 0; }
  std::string_view Text() const { return {FData.get(), FSize}; }
  void Add(char aChar) {
    *Room(1) = aChar;
    ++FSize;
  }
  void Add(std::string_view aText) {
    std::memcpy(Room(aText.size()), aText.data(), aText.size());
    FSize += aText.size();
  }
  // A page's texts stand in rows and columns: the same edges come again and again, and the
  // texts of recent numbers are kept.
  void AddNumber(double aValue) {
    uint64_t bits;
    std::memcpy(&bits, &aValue, sizeof bits);
    const TNumberText* known = FNumberTexts ? &FNumberTexts[SlotOf(bits)] : nullptr;
    if (!known || known->Size == 0 || known->Bits != bits) return AddNewNumber(aValue, bits);
    AddKept(known->Text, known->Size);
  }
  // The first aSize bytes of a kept text, copied as the whole block of fixed size: the bytes
  // past them are overwritten later.
  template <size_t N>
  void AddKept(const char (&aBlock)[N], size_t aSize) {
    std::memcpy(Room(N), aBlock, N);
    FSize += aSize;
  }
  // A backslash before every "(", ")" and "\".
  void AddEscaped(std::string_view aText);

private:
  // Space for aCount more bytes at the end.
  char* Room(size_t aCount) {
    if (FSize + aCount > FCapacity) Grow(FSize + aCount);
    return FData.get() + FSize;
  }
  void Grow(size_t aCapacity);
  void AddNewNumber(double aValue, uint64_t aBits);

  // A recent number's text, by the number's bits.
  struct TNumberText {
    uint64_t Bits = 0;
    uint8_t Size = 0;  // 0: none yet
    char Text[23];
  };
  static constexpr int kNumberTextBits = 8;  // 256 of them
  static size_t SlotOf(uint64_t aBits) { return (aBits * 0x9E3779B97F4A7C15u) >> (64 - kNumberTextBits); }

  std::unique_ptr<char[]> FData;
  size_t FSize = 0, FCapacity = 0;
  std::unique_ptr<TNumberText[]> FNumberTexts;  // made on the first number
};

// Short operator texts kept by what they are made of: a report's bands stand at the same places
// page after page, and a page's texts in a few rows and columns. A key is looked up from its own
// place on; all are forgotten once three quarters of the places are taken. TKey compares with
// == and gives its Hash().
template <class TKey, size_t Room>
class TppPDFKeptTexts {
  static_assert(Room < 256, "a kept text's size is one byte");

public:
  struct TEntry {
    TKey Key{};
    uint8_t Size = 0;  // 0: free
    char Text[Room];
  };
  // The key's entry, else the free entry where Keep puts it.
  TEntry& Find(const TKey& aKey) {
    if (!FEntries || FCount >= kEntries / 4 * 3) {
      FEntries = std::make_unique<TEntry[]>(kEntries);
      FCount = 0;
    }
    for (size_t slot = (aKey.Hash() * 0x9E3779B97F4A7C15u) >> 54;; slot = (slot + 1) % kEntries) {
      TEntry& entry = FEntries[slot];
      if (entry.Size == 0 || entry.Key == aKey) return entry;
    }
  }
  // A text longer than the room is not kept.
  void Keep(TEntry& aFree, const TKey& aKey, std::string_view aText) {
    if (aText.empty() || aText.size() > Room) return;
    aFree.Key = aKey;
    aFree.Size = static_cast<uint8_t>(aText.size());
    std::memcpy(aFree.Text, aText.data(), aText.size());
    ++FCount;
  }

private:
  static constexpr size_t kEntries = 1024;  // the hash's top ten bits
  std::unique_ptr<TEntry[]> FEntries;       // made on the first look
  size_t FCount = 0;
};
