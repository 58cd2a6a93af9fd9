#include "app/FaxPath.h"

#include "platform/core/CodePage.h"

namespace {

bool IsForbiddenChar(unsigned char c) {
  if (c < 0x20) return true;
  switch (c) {
    case '\\': case '/': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
      return true;
    default:
      return false;
  }
}

}  // namespace

bool IsPathComponent(std::string_view text) {
  if (text == "." || text == "..") return false;
  for (std::size_t i = 0; i < text.size(); i = NextCharIndex(text, i)) {
    if (CharLength(text, i) == 1 && IsForbiddenChar(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}
