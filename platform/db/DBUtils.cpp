/*
 * Converts GUIDs and binary data to and from text and compares key text. The two GUID directions
 * share kTextToMemory, and the two Base64 directions share kBase64, so each pair must change
 * together. Malformed text raises EConvertError, except in TryStringToGUID, which returns false.
 */
#include "platform/db/DBUtils.h"

#include "platform/core/CodePage.h"
#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"

const Variant& NullVariant() {
  static const Variant null = Variant::Null();
  return null;
}

namespace {

// Gives -1 for a character that is not a hex digit, which the GUID parser takes as a failure.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Memory position of each byte in text order.
constexpr int kTextToMemory[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

bool TryStringToGUID(std::string_view text, TGUID& guid) {
  std::string_view s = text;
  if (s.size() == 38 && s.front() == '{' && s.back() == '}') s = s.substr(1, 36);
  if (s.size() != 36 || s[8] != '-' || s[13] != '-' || s[18] != '-' || s[23] != '-') return false;
  TGUID g;
  int byte = 0;
  for (size_t i = 0; i < s.size(); i += 2) {
    if (s[i] == '-') ++i;
    int hi = HexValue(s[i]), lo = HexValue(s[i + 1]);
    if (hi < 0 || lo < 0) return false;
    // The first group is stored low byte first: text "00112233" fills Bytes[3], [2], [1], [0] in
    // turn, leaving 33 22 11 00 in memory.
    g.Bytes[kTextToMemory[byte++]] = static_cast<uint8_t>(hi * 16 + lo);
  }
  // The caller's guid is written at the very end, so a failed parse leaves it untouched.
  guid = g;
  return true;
}

TGUID StringToGUID(std::string_view text) {
  TGUID g;
  if (!TryStringToGUID(text, g)) throw EConvertError("'" + std::string(text) + "' is not a valid GUID value");
  return g;
}

std::string GUIDToString(const TGUID& guid) {
  static const char* hex = "0123456789ABCDEF";
  std::string s = "{";
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) s += '-';
    uint8_t b = guid.Bytes[kTextToMemory[i]];
    s += hex[b >> 4];
    s += hex[b & 15];
  }
  return s + "}";
}

bool MatchKeyText(std::string_view have, std::string_view want, bool ignoreCase, bool partial) {
  if (partial) {
    if (want.size() > have.size()) return false;
    // The prefix must end on a character boundary of `have`.
    if (CharBoundary(have, want.size()) != want.size()) return false;
    // From here a prefix match is a whole match against the start of `have`.
    have = have.substr(0, want.size());
  }
  return ignoreCase ? SameText(have, want) : have == want;
}

std::string Base64Encode(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t n = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 2]);
    out += kBase64[(n >> 18) & 63];
    out += kBase64[(n >> 12) & 63];
    // '=' stands in for a missing input byte: the single byte "A" (0x41) gives the sextets 16 and
    // 16 and so "QQ==".
    out += i + 1 < bytes.size() ? kBase64[(n >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kBase64[n & 63] : '=';
  }
  return out;
}

std::string Base64Decode(std::string_view text) {
  std::string out;
  uint32_t acc = 0;
  int bits = 0;
  size_t padding = 0;
  for (char c : text) {
    if (static_cast<unsigned char>(c) <= ' ') continue;
    if (c == '=') {
      ++padding;
      continue;
    }
    const char* p = padding ? nullptr : std::char_traits<char>::find(kBase64, 64, c);
    if (!p) throw EConvertError("Invalid Base64 data");
    // Old bits shift out at the top of acc, which does no harm because just the lowest unread bits
    // are used. "QQ" gives 12 bits, of which the upper 8 make 0x41 and the other 4 are dropped.
    acc = (acc << 6) | static_cast<uint32_t>(p - kBase64);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((acc >> bits) & 0xFF);
    }
  }
  if (padding > 2) throw EConvertError("Invalid Base64 data");
  return out;
}
