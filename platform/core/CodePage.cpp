/*
 * Steps through byte strings by character and converts them between code pages and Unicode.
 * Stepping rests on the lead-byte ranges in IsLeadByte and on Utf8SequenceLength, and finding a
 * boundary means scanning from the start, because a double-byte trail byte can look like a plain
 * character. The conversions all end in Convert, which borrows a per-thread iconv descriptor; bad
 * text yields substitutes, while an unsupported code page throws. The active code page is one
 * process-wide number that SetActiveCodePage checks before storing.
 */
#include "platform/core/CodePage.h"

#include "platform/core/Exceptions.h"

#include <atomic>
#include <cerrno>
#include <iconv.h>
#include <map>
#include <utility>

namespace {

// Relaxed order is enough because no other data is published along with this number.
std::atomic<int> gActiveCodePage{CP_BIG5};

struct TCodePageInfo {
  int Number;
  const char* IconvName;
  const char* Charset;
  int FontCharset;
};

// FindCodePage scans this table, and a number absent here counts as unsupported. The FontCharset
// values, except that of UTF-8, have their reverse entries in CharsetCodePage, so the two tables
// must change together.
constexpr TCodePageInfo kCodePages[] = {
    {932, "CP932", "shift_jis", 128},         {936, "CP936", "gb2312", 134},
    {949, "CP949", "ks_c_5601-1987", 129},    {950, "CP950", "big5", 136},
    {1250, "CP1250", "windows-1250", 238},    {1251, "CP1251", "windows-1251", 204},
    {1252, "CP1252", "windows-1252", 0},      {1253, "CP1253", "windows-1253", 161},
    {1254, "CP1254", "windows-1254", 162},    {1255, "CP1255", "windows-1255", 177},
    {1256, "CP1256", "windows-1256", 178},    {1257, "CP1257", "windows-1257", 186},
    {1258, "CP1258", "windows-1258", 163},    {CP_UTF8, "UTF-8", "utf-8", 1},
};

// Pseudo code pages for the Unicode sides of a conversion.
constexpr int kUTF16 = -16;
// Negative, so they match no table row and Convert can tell a Unicode source by its sign.
constexpr int kUTF32 = -32;

const TCodePageInfo* FindCodePage(int codePage) {
  for (const auto& info : kCodePages)
    if (info.Number == codePage) return &info;
  return nullptr;
}

// Also serves as a check: it throws for an unsupported number, and some callers drop the result.
const char* IconvName(int codePage) {
  if (codePage == kUTF16) return "UTF-16LE";
  if (codePage == kUTF32) return "UTF-32LE";
  const TCodePageInfo* info = FindCodePage(codePage);
  if (!info) throw EConvertError("Code page " + std::to_string(codePage) + " is not supported");
  return info->IconvName;
}

// iconv descriptors are not safe to share between threads; each thread keeps its own.
class TConverterCache {
public:
  ~TConverterCache() {
    for (auto& [key, cd] : FConverters) iconv_close(cd);
  }
  iconv_t Get(int from, int to) {
    auto found = FConverters.find({from, to});
    if (found != FConverters.end()) return found->second;
    // iconv_open takes the target first. A throw from either name lookup leaves the cache as it
    // was.
    iconv_t cd = iconv_open(IconvName(to), IconvName(from));
    if (cd == reinterpret_cast<iconv_t>(-1))
      throw EConvertError("Cannot convert from code page " + std::to_string(from) + " to " + std::to_string(to));
    FConverters.emplace(std::make_pair(from, to), cd);
    return cd;
  }

private:
  std::map<std::pair<int, int>, iconv_t> FConverters;
};

// Bytes of the substitute for an unconvertible character, in the target encoding.
std::string_view Substitute(int to) {
  using namespace std::string_view_literals;
  if (to == kUTF16) return "\xFD\xFF"sv;
  // The sv suffix keeps the two zero bytes; a plain C string would end before them and break the
  // four-byte units.
  if (to == kUTF32) return "\xFD\xFF\0\0"sv;
  if (to == CP_UTF8) return "\xEF\xBF\xBD"sv;
  return "?"sv;
}

std::size_t CharLengthIn(int codePage, std::string_view text, std::size_t index);

// Equal code pages give an unchecked copy, invalid bytes included. Otherwise each pass converts
// what fits in the buffer, and a bad sequence costs one substitute and a skip of at least one
// byte, so the loop ends.
std::string Convert(std::string_view input, int from, int to) {
  if (from == to) return std::string(input);
  thread_local TConverterCache cache;
  iconv_t cd = cache.Get(from, to);
  // The cached descriptor may carry state from an earlier conversion on this thread.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  std::string out;
  out.reserve(input.size() * 2 + 8);
  char buffer[1024];
  char* in = const_cast<char*>(input.data());
  std::size_t inLeft = input.size();
  while (inLeft > 0) {
    char* dst = buffer;
    std::size_t dstLeft = sizeof buffer;
    std::size_t rc = iconv(cd, &in, &inLeft, &dst, &dstLeft);
    out.append(buffer, dst - buffer);
    // E2BIG only means the buffer filled up; in and inLeft have advanced, so the next pass carries
    // on from there.
    if (rc != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
    // An invalid or truncated sequence: substitute it and go on with the next character.
    out.append(Substitute(to));
    std::size_t skip = 1;
    if (from > 0) {
      std::string_view rest(in, inLeft);
      std::size_t len = CharLengthIn(from, rest, 0);
      // A double-byte lead byte takes its partner along only if that is 0x40 or above. When CP950
      // rejects A4 followed by 0A, just the A4 is replaced and the line break survives.
      if (from == CP_UTF8 || !IsLeadByte(from, static_cast<unsigned char>(rest[0]))) skip = len ? len : 1;
      else if (len == 2 && static_cast<unsigned char>(rest[1]) >= 0x40) skip = 2;  // an unmapped pair
    } else {
      skip = from == kUTF16 ? 2 : 4;
    }
    // The tail can be shorter than one unit, and inLeft is unsigned, so a longer skip would wrap
    // it round.
    if (skip > inLeft) skip = inLeft;
    in += skip;
    inLeft -= skip;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  char* dst = buffer;
  std::size_t dstLeft = sizeof buffer;
  // Null input with a real output buffer makes iconv write out whatever it still holds back.
  iconv(cd, nullptr, nullptr, &dst, &dstLeft);
  out.append(buffer, dst - buffer);
  return out;
}

std::size_t Utf8SequenceLength(std::string_view text, std::size_t index);

// A lead byte followed by any byte counts as two; the range of the second byte is not checked.
std::size_t CharLengthIn(int codePage, std::string_view text, std::size_t index) {
  if (index >= text.size()) return 0;
  if (codePage == CP_UTF8) return Utf8SequenceLength(text, index);
  if (IsLeadByte(codePage, static_cast<unsigned char>(text[index])) && index + 1 < text.size()) return 2;
  return 1;
}

// Needs index inside the text. Counts the continuation bytes really present, so E4 BD followed by
// 41 gives 2, not the 3 that E4 announces.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t index) {
  auto c = static_cast<unsigned char>(text[index]);
  std::size_t want = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 1;
  // F5 to FF pass the c >= 0xE0 test above and would otherwise ask for 3 bytes.
  if (c > 0xF4) want = 1;
  std::size_t len = 1;
  while (len < want && index + len < text.size() &&
         (static_cast<unsigned char>(text[index + len]) & 0xC0) == 0x80)
    ++len;
  return len;
}

}  // namespace

int ActiveCodePage() { return gActiveCodePage.load(std::memory_order_relaxed); }

// Throws before storing, so a rejected number leaves the former code page active.
void SetActiveCodePage(int codePage) {
  if (!IsSupportedCodePage(codePage))
    throw EConvertError("Code page " + std::to_string(codePage) + " is not supported");
  gActiveCodePage.store(codePage, std::memory_order_relaxed);
}

bool IsSupportedCodePage(int codePage) { return FindCodePage(codePage) != nullptr; }

// Single-byte code pages fall to the default and have no lead bytes. The UTF-8 range covers
// exactly the bytes after which Utf8SequenceLength looks for more.
bool IsLeadByte(int codePage, unsigned char c) {
  switch (codePage) {
    case 932: return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    case 936:
    case 949:
    case 950: return c >= 0x81 && c <= 0xFE;
    case CP_UTF8: return c >= 0xC2 && c <= 0xF4;
    default: return false;
  }
}

bool IsLeadByte(unsigned char c) { return IsLeadByte(ActiveCodePage(), c); }

std::size_t CharLength(std::string_view text, std::size_t index) {
  // No supported code page has a lead byte below 0x80.
  if (index < text.size() && static_cast<unsigned char>(text[index]) < 0x80) return 1;
  return CharLengthIn(ActiveCodePage(), text, index);
}

// Moves at least one byte while index is inside the text and never beyond its end; the loops in
// CharBoundary and CharCount end because of that.
std::size_t NextCharIndex(std::string_view text, std::size_t index) {
  if (index >= text.size()) return text.size();
  return static_cast<unsigned char>(text[index]) < 0x80 ? index + 1 : index + CharLength(text, index);
}

// With the CP950 bytes A4 40 41 and index 1, the first step goes from 0 to 2, past the index, so 0
// is returned. The cost grows with index, so asking for each position of a long text is quadratic.
std::size_t CharBoundary(std::string_view text, std::size_t index) {
  if (index >= text.size()) return text.size();
  std::size_t at = 0;
  while (true) {
    std::size_t next = NextCharIndex(text, at);
    if (next > index) return at;
    at = next;
  }
}

// A byte is a trail byte when the character holding it begins earlier. An index equal to the size
// yields mbSingleByte, since CharLength is 0 there.
TMbcsByteType ByteType(std::string_view text, std::size_t index) {
  std::size_t start = CharBoundary(text, index);
  if (start != index) return TMbcsByteType::mbTrailByte;
  return CharLength(text, index) > 1 ? TMbcsByteType::mbLeadByte : TMbcsByteType::mbSingleByte;
}

std::size_t CharCount(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); i = NextCharIndex(text, i)) ++count;
  return count;
}

// The result points into the caller's text and must not outlive it. Of the CP950 bytes A4 40 A4
// 41, maxBytes 3 keeps the first two.
std::string_view TruncateChars(std::string_view text, std::size_t maxBytes) {
  if (maxBytes >= text.size()) return text;
  std::size_t end = CharBoundary(text, maxBytes);
  return text.substr(0, end);
}

std::string ToUTF8(std::string_view ansi) { return Convert(ansi, ActiveCodePage(), CP_UTF8); }
std::string FromUTF8(std::string_view utf8) { return Convert(utf8, CP_UTF8, ActiveCodePage()); }

std::u16string ToUTF16(std::string_view ansi) {
  std::string bytes = Convert(ansi, ActiveCodePage(), kUTF16);
  std::u16string out(bytes.size() / 2, u'\0');
  // Joining the UTF-16LE bytes by hand keeps the result independent of the machine's byte order.
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                   static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
  return out;
}

// Lays each unit out low byte first, the order that the name UTF-16LE promises to iconv.
std::string FromUTF16(std::u16string_view utf16) {
  std::string bytes;
  bytes.reserve(utf16.size() * 2);
  for (char16_t c : utf16) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return Convert(bytes, kUTF16, ActiveCodePage());
}

std::u32string ToUTF32(std::string_view ansi) { return ToUTF32(ansi, ActiveCodePage()); }

std::u32string ToUTF32(std::string_view text, int codePage) {
  IconvName(codePage);
  std::string bytes = Convert(text, codePage, kUTF32);
  std::u32string out(bytes.size() / 4, U'\0');
  for (std::size_t i = 0; i < out.size(); ++i) {
    char32_t c = 0;
    // Starts at the highest byte: 2D 4E 00 00 becomes 0x4E2D.
    for (int b = 3; b >= 0; --b) c = c << 8 | static_cast<unsigned char>(bytes[4 * i + b]);
    out[i] = c;
  }
  return out;
}

std::string FromUTF32(std::u32string_view utf32, int codePage) {
  IconvName(codePage);
  std::string bytes;
  bytes.reserve(utf32.size() * 4);
  for (char32_t c : utf32)
    for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<char>(c >> (8 * b) & 0xFF));
  return Convert(bytes, kUTF32, codePage);
}

int CharsetCodePage(int charset, int defaultCodePage) {
  struct TCharsetCodePage {
    int Charset, CodePage;
  };
  static constexpr TCharsetCodePage kCharsets[] = {
      {0, 1252},   {128, 932},  {129, 949},  {134, 936},  {136, 950},  {161, 1253}, {162, 1254},
      {163, 1258}, {177, 1255}, {178, 1256}, {186, 1257}, {204, 1251}, {238, 1250}};
  for (const auto& entry : kCharsets)
    if (entry.Charset == charset) return entry.CodePage;
  return defaultCodePage;
}

std::string ConvertCodePage(std::string_view text, int fromCodePage, int toCodePage) {
  // Convert copies the text without looking up the numbers when they are equal, so these calls are
  // what rejects an unsupported pair such as 1 and 1.
  IconvName(fromCodePage);
  IconvName(toCodePage);
  return Convert(text, fromCodePage, toCodePage);
}

// An unsupported number gives the UTF-8 name rather than an exception.
std::string CodePageCharsetName(int codePage) {
  const TCodePageInfo* info = FindCodePage(codePage);
  return info ? info->Charset : "utf-8";
}

int CodePageFontCharset(int codePage) {
  const TCodePageInfo* info = FindCodePage(codePage);
  return info ? info->FontCharset : 1;
}
