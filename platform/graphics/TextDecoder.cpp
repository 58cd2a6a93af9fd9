/*
 * Decodes text of the active code page one character at a time and can re-encode it as UTF-8.
 * CharLength finds how many bytes a character takes, NextChar turns them into a code point and
 * moves on, and ToUtf8 repeats that over the whole text. The code page is one setting for the
 * whole program, read at each call, so text must be decoded while its own page is active.
 */
#include "platform/graphics/TextDecoder.h"

#include <iconv.h>

#include <array>

namespace TextDecoder {
namespace {

int ActiveCodePage = 950;

// Big5 (CP950) double-byte table: lead 0x81-0xFE, trail 0x40-0x7E and 0xA1-0xFE.
struct Big5Table {
  // Lead 0xA4 with trail 0x40 lands at 0x2440. A zero entry means that the pair has no character.
  std::array<char16_t, 0x8000> Codes{};  // index: (lead - 0x80) << 8 | trail
  Big5Table() {
    iconv_t cd = iconv_open("UTF-32LE", "CP950");
    // Without the converter the table stays all zero, and each double-byte character then decodes
    // to U+FFFD.
    if (cd == reinterpret_cast<iconv_t>(-1)) return;
    for (int lead = 0x81; lead <= 0xFE; ++lead)
      for (int trail = 0x40; trail <= 0xFE; ++trail) {
        char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        char32_t out = 0;
        char* pin = in;
        char* pout = reinterpret_cast<char*>(&out);
        size_t inLeft = 2, outLeft = 4;
        // Resets the converter so that a rejected pair cannot affect the next one.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        // Entries are 16 bits wide, so larger code points are left at zero.
        if (iconv(cd, &pin, &inLeft, &pout, &outLeft) != static_cast<size_t>(-1) && out < 0x10000)
          Codes[(lead - 0x80) << 8 | trail] = static_cast<char16_t>(out);
      }
    iconv_close(cd);
  }
};

// Filled at the first double-byte lookup, since it takes 126 * 191 = 24066 conversions; later
// calls reuse it.
const Big5Table& Big5() {
  static const Big5Table table;
  return table;
}

// Windows-1252 0x80-0x9F; the rest of the page is Latin-1.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

bool IsBig5Lead(uint8_t b) { return b >= 0x81 && b <= 0xFE; }

size_t Utf8Length(uint8_t b) {
  if (b < 0xC0) return 1;
  if (b < 0xE0) return 2;
  if (b < 0xF0) return 3;
  return 4;
}

}  // namespace

void SetCodePage(int codePage) { ActiveCodePage = codePage; }
int CodePage() { return ActiveCodePage; }

size_t CharLength(std::string_view text, size_t i) {
  uint8_t b = static_cast<uint8_t>(text[i]);
  size_t n = 1;
  if (ActiveCodePage == 950 && IsBig5Lead(b)) n = 2;
  else if (ActiveCodePage == 65001) n = Utf8Length(b);
  // Cuts a character off at the end of the text: a Big5 lead in the last byte gives 1. The index
  // must lie inside the text, and the result is then at least 1, so loops always advance.
  return i + n <= text.size() ? n : text.size() - i;
}

char32_t NextChar(std::string_view text, size_t& i) {
  uint8_t b = static_cast<uint8_t>(text[i]);
  size_t n = CharLength(text, i);
  size_t start = i;
  i += n;
  if (b < 0x80 && n == 1) return b;
  switch (ActiveCodePage) {
    case 950: {
      // Either a lead byte with nothing after it or a high byte that is no lead.
      if (n < 2) return 0xFFFD;
      char16_t c = Big5().Codes[(b - 0x80) << 8 | static_cast<uint8_t>(text[start + 1])];
      return c ? c : 0xFFFD;
    }
    case 65001: {
      static constexpr uint8_t masks[5] = {0, 0x7F, 0x1F, 0x0F, 0x07};
      char32_t c = b & masks[n];
      // Each further byte adds six bits: E4 B8 80 gives 4, then 0x138, then 0x4E00.
      for (size_t k = 1; k < n; ++k) c = (c << 6) | (static_cast<uint8_t>(text[start + k]) & 0x3F);
      return c;
    }
    case 1252:
      return b < 0xA0 ? Cp1252High[b - 0x80] : b;
    // With another page number, the byte value itself is the code point, as in Latin-1.
    default:
      return b;
  }
}

std::string ToUtf8(std::string_view text) {
  std::string out;
  // A Big5 pair usually grows from two bytes to three, hence half as much again.
  out.reserve(text.size() * 3 / 2);
  for (size_t i = 0; i < text.size();) {
    char32_t c = NextChar(text, i);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace TextDecoder
