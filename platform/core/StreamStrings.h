#pragma once
#include <cstdint>
#include <string>

// Conversions between the code-page bytes of the runtime and the Unicode forms
// that component streams store (UTF-16 and UTF-8 string values).

// UTF-16 of ANSI text; exact is set False when the bytes do not convert back to
// themselves (bytes the code page cannot map, a lone lead byte).
std::u16string StreamAnsiToWide(const std::string& text, bool* exact = nullptr);
std::string StreamWideToAnsi(const std::u16string& text);
std::string StreamWideToUtf8(const std::u16string& text);
std::u16string StreamUtf8ToWide(const std::string& text);
// True when the byte starts a double-byte character of the active code page.
bool StreamIsLeadByte(uint8_t byte);
