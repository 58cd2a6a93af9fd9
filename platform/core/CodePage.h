#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// Text in the runtime is bytes of the active ANSI code page. These helpers
// step through it by characters and convert it to Unicode where glyphs are
// needed. Code pages are named by their Windows numbers.
constexpr int CP_BIG5 = 950;
constexpr int CP_LATIN1 = 1252;
constexpr int CP_UTF8 = 65001;

// The process's active code page (default CP950). Unknown numbers raise EConvertError.
int ActiveCodePage();
void SetActiveCodePage(int codePage);
bool IsSupportedCodePage(int codePage);

// Byte kinds of a multi-byte code page, as the class library's ByteType.
enum class TMbcsByteType { mbSingleByte, mbLeadByte, mbTrailByte };

bool IsLeadByte(unsigned char c);
bool IsLeadByte(int codePage, unsigned char c);

// Bytes taken by the character that begins at index (1 for a lone lead byte at
// the end of the text); 0 at or past the end.
std::size_t CharLength(std::string_view text, std::size_t index);
// Index of the next character after the one at index.
std::size_t NextCharIndex(std::string_view text, std::size_t index);
// The largest character boundary not above index (scans from the start, the
// only reliable way in a double-byte code page).
std::size_t CharBoundary(std::string_view text, std::size_t index);
// Kind of the byte at index, counted from the start of the text.
TMbcsByteType ByteType(std::string_view text, std::size_t index);
std::size_t CharCount(std::string_view text);
// At most maxBytes bytes of the text, never ending inside a character.
std::string_view TruncateChars(std::string_view text, std::size_t maxBytes);

// Conversions between the active (or a given) code page and Unicode. Bytes
// that do not convert become "?" (U+FFFD on the Unicode side).
std::string ToUTF8(std::string_view ansi);
std::string FromUTF8(std::string_view utf8);
std::u16string ToUTF16(std::string_view ansi);
std::string FromUTF16(std::u16string_view utf16);
std::u32string ToUTF32(std::string_view ansi);
// The same for a given code page.
std::u32string ToUTF32(std::string_view text, int codePage);
std::string FromUTF32(std::u32string_view utf32, int codePage);
// The code page of a font character set (136 -> 950, 134 -> 936, 128 -> 932, 0 -> 1252 ...);
// defaultCodePage for DEFAULT_CHARSET, SYMBOL_CHARSET and sets without a code page here.
int CharsetCodePage(int charset, int defaultCodePage);
std::string ConvertCodePage(std::string_view text, int fromCodePage, int toCodePage);
// The charset name of a code page as HTML and PDF writers declare it ("big5", "windows-1252", "utf-8").
std::string CodePageCharsetName(int codePage);
// The font character set of a code page as fonts and RTF declare it (136 for CP950;
// 1, the default character set, for UTF-8, which has none).
int CodePageFontCharset(int codePage);
