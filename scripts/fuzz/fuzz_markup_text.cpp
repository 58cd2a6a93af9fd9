// Data text escaped for HTML, XHTML and RTF in three code pages: the result can
// never open markup, a reference or a group of its own.
#include <cstdint>
#include <cstring>
#include <string>

#include "export/HTMLFormat.h"
#include "export/RTFFormat.h"
#include "platform/core/CodePage.h"

namespace {

// Upper-case digits do not count: \'a4 passes CheckRTF and \'A4 traps.
bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

void CheckHTML(const std::string& aOut) {
  static const char* const kReferences[] = {"&quot;", "&amp;", "&lt;", "&gt;", "&#183;", "&nbsp;", "&#160;"};
  for (size_t i = 0; i < aOut.size(); ++i) {
    const auto c = static_cast<unsigned char>(aOut[i]);
    if (c == '<' || c == '>' || c == '"') __builtin_trap();
    if (c < 32 && c != '\t' && c != '\r' && c != '\n') __builtin_trap();
    if (c != '&') continue;
    bool known = false;
    // The comparison covers just the reference's own length at i. In "&amp;lt;" the ampersand
    // matches "&amp;" and "lt;" then passes as plain characters, while a bare "&" or "&copy;"
    // traps.
    for (const char* reference : kReferences) known = known || aOut.compare(i, std::strlen(reference), reference) == 0;
    if (!known) __builtin_trap();
  }
}

void CheckRTF(const std::string& aOut) {
  for (size_t i = 0; i < aOut.size(); ++i) {
    const char c = aOut[i];
    if (static_cast<unsigned char>(c) > 127 || c == '{' || c == '}') __builtin_trap();
    if (c != '\\') continue;
    if (i + 1 >= aOut.size()) __builtin_trap();
    // Stepping onto the second character uses up the pair, so an escaped brace is not taken for a
    // bare one on the next turn. In \\{ the two backslashes go together and the brace then traps.
    const char next = aOut[++i];
    if (next == '\'') {
      if (i + 2 >= aOut.size() || !IsHex(aOut[i + 1]) || !IsHex(aOut[i + 2])) __builtin_trap();
      // From the quote of \'a4 this moves to the last digit, and the loop's own step goes past it.
      i += 2;
    } else if (next != '\\' && next != '{' && next != '}') {
      __builtin_trap();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const int kCodePages[] = {CP_BIG5, CP_LATIN1, CP_UTF8};
  // The escapes below take no code page argument, so the choice has to be made first; a first byte
  // of 4 gives 4 % 3 = 1, CP_LATIN1.
  SetActiveCodePage(kCodePages[data[0] % 3]);
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  CheckHTML(EscapeHTML(text));
  CheckHTML(EscapeHTML(text, true));
  CheckRTF(EscapeRTF(text));
  return 0;
}
