#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Turns code-page text into code points where glyphs are needed. Text elsewhere
// stays in the active ANSI code page; only the drawing layer sees Unicode.
namespace TextDecoder {

// The code page glyphs are looked up in: 950 (Big5, the default), 1252 or 65001 (UTF-8).
void SetCodePage(int codePage);
int CodePage();

// Byte length of the character that starts at text[i] (never past the end).
size_t CharLength(std::string_view text, size_t i);

// The code point of the character at text[i]; i moves past it. Bytes that are
// no character of the code page give U+FFFD.
char32_t NextChar(std::string_view text, size_t& i);

// The text as UTF-8, for the font configuration and other Unicode interfaces.
std::string ToUtf8(std::string_view text);

}  // namespace TextDecoder
