#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// The characters that mark up plain text. They sit below the text layout because pages and
// devices take the line-break marker out of finished lines without laying anything out.
class TppTextMarkups {
public:
  static char Tab() { return '\t'; }
  static char CR() { return '\r'; }
  static char LF() { return '\n'; }
  static const std::string& CRLF();
  static char Null() { return '\0'; }
  // "$" and byte 0xB6: a line break in input, the end of a paragraph in justified output.
  static const std::string& ExplicitLineBreak();
  static char Space() { return ' '; }

  // Bytes of the character at aIndex in the active code page. A Big5 lead byte takes its
  // follower only when that is a trail byte, so "$" + 0xB6 before a line end stays the
  // marker while "$" + 費 (B6 4F) stays text.
  static size_t CharLength(std::string_view aText, size_t aIndex);
  // The text without every whole-character occurrence of aPart.
  static std::string RemoveText(const std::string& aText, const std::string& aPart);
};
