/*
 * Converts text between CP950 bytes, UTF-16 and UTF-8 for component streams. The code-page
 * directions copy pure ASCII straight across and send the rest through a converter kept per
 * thread, while the UTF-8 directions are computed here by bit arithmetic. Input that cannot be
 * converted does not raise an error: a replacement character takes its place, and StreamAnsiToWide
 * can report the loss through exact.
 */
#include "platform/core/StreamStrings.h"

#include <iconv.h>

#include <algorithm>
#include <stdexcept>

namespace {

bool IsAscii(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<uint8_t>(c) < 0x80; });
}

// One converter per direction and thread: opening iconv is far dearer than converting a caption.
class TConverter {
public:
  TConverter(const char* to, const char* from) : FHandle(iconv_open(to, from)) {
    if (FHandle == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("code page converter unavailable");
  }
  ~TConverter() { iconv_close(FHandle); }
  TConverter(const TConverter&) = delete;
  TConverter& operator=(const TConverter&) = delete;

  // Converts as much as it can; unconvertible input units become replacement, and ok goes False.
  std::string Convert(const char* data, size_t size, size_t unit, const std::string& replacement, bool& ok) {
    // A first guess at the room needed; when it falls short, iconv stops with E2BIG and the loop
    // below doubles it.
    std::string out(size * 4 + 8, '\0');
    char* in = const_cast<char*>(data);
    size_t inLeft = size;
    char* dst = out.data();
    size_t outLeft = out.size();
    // The converter is reused from call to call, so any shift state an earlier text left behind is
    // reset first.
    iconv(FHandle, nullptr, nullptr, nullptr, nullptr);
    while (inLeft > 0) {
      if (iconv(FHandle, &in, &inLeft, &dst, &outLeft) != static_cast<size_t>(-1)) break;
      if (errno == E2BIG) {
        // Resizing may move the buffer, so the write position is kept as an offset and dst is
        // rebuilt from it.
        const size_t used = static_cast<size_t>(dst - out.data());
        out.resize(out.size() * 2);
        dst = out.data() + used;
        outLeft = out.size() - used;
        continue;
      }
      ok = false;
      // Reached for an invalid sequence and for one cut off at the end. Skipping a whole unit (1
      // for code-page bytes, 2 for UTF-16) keeps the input aligned.
      const size_t skip = std::min(unit, inLeft);
      in += skip;
      inLeft -= skip;
      if (outLeft < replacement.size() + 8) {
        const size_t used = static_cast<size_t>(dst - out.data());
        out.resize(out.size() * 2 + replacement.size());
        dst = out.data() + used;
        outLeft = out.size() - used;
      }
      std::copy(replacement.begin(), replacement.end(), dst);
      dst += replacement.size();
      outLeft -= replacement.size();
    }
    out.resize(static_cast<size_t>(dst - out.data()));
    return out;
  }

private:
  iconv_t FHandle;
};

constexpr const char* kCodePage = "CP950";

std::u16string BytesToWide(const std::string& bytes) {
  // An odd last byte is dropped by the division. The plain byte copy relies on a little-endian
  // machine, where char16_t has the layout of UTF-16LE.
  std::u16string result(bytes.size() / 2, u'\0');
  std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(result.size() * 2),
            reinterpret_cast<char*>(result.data()));
  return result;
}

std::string WideToBytes(const std::u16string& text) {
  return std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
}

}  // namespace

std::u16string StreamAnsiToWide(const std::string& text, bool* exact) {
  if (exact) *exact = true;
  if (IsAscii(text)) return std::u16string(text.begin(), text.end());
  thread_local TConverter toWide("UTF-16LE", kCodePage);
  bool ok = true;
  // The replacement is "?" in UTF-16LE, two bytes with an embedded zero, hence the explicit
  // length.
  const std::u16string wide = BytesToWide(toWide.Convert(text.data(), text.size(), 1, std::string("?\0", 2), ok));
  // Converting back also catches bytes that map without error to a character whose preferred code
  // is different.
  if (exact) *exact = ok && StreamWideToAnsi(wide) == text;
  return wide;
}

std::string StreamWideToAnsi(const std::u16string& text) {
  if (std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; })) return std::string(text.begin(), text.end());
  thread_local TConverter toAnsi(kCodePage, "UTF-16LE");
  bool ok = true;
  const std::string bytes = WideToBytes(text);
  return toAnsi.Convert(bytes.data(), bytes.size(), 2, "?", ok);
}

std::string StreamWideToUtf8(const std::u16string& text) {
  std::string out;
  out.reserve(text.size() * 3);
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    // D83D DE00 joins to 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A surrogate without its partner
    // falls through to the three-byte form.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    }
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

std::u16string StreamUtf8ToWide(const std::string& text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const uint8_t b = static_cast<uint8_t>(text[i]);
    const int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    uint32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    // The length check comes before any continuation byte is read, so a sequence cut off by the
    // end of the text counts as invalid.
    bool valid = extra >= 0 && i + static_cast<size_t>(extra) < text.size();
    for (int k = 1; valid && k <= extra; ++k) {
      const uint8_t t = static_cast<uint8_t>(text[i + static_cast<size_t>(k)]);
      valid = (t & 0xC0) == 0x80;
      c = (c << 6) | (t & 0x3F);
    }
    if (!valid) {
      // Only one byte is consumed, so decoding resumes at the next one: a final E4 B8 gives two
      // U+FFFD, one for each byte.
      out += u'\xFFFD';
      ++i;
      continue;
    }
    i += static_cast<size_t>(extra) + 1;
    if (c >= 0x10000) {
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

// Judges the value alone. Trail bytes can fall in the same range, so text has to be walked from
// its start to tell them apart.
bool StreamIsLeadByte(uint8_t byte) { return byte >= 0x81 && byte <= 0xFE; }
