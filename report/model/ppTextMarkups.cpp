/*
 * Finds and removes markup strings in plain text without splitting a multibyte character, with
 * RemoveText stepping through the text by the lengths CharLength reports.
 */
#include "report/model/ppTextMarkups.h"

#include "platform/core/CodePage.h"

namespace {

bool IsBig5Trail(unsigned char c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0xA1 && c <= 0xFE); }

}  // namespace

const std::string& TppTextMarkups::CRLF() {
  static const std::string value = "\r\n";
  return value;
}

const std::string& TppTextMarkups::ExplicitLineBreak() {
  static const std::string value = "$\xB6";
  return value;
}

size_t TppTextMarkups::CharLength(std::string_view aText, size_t aIndex) {
  if (aIndex >= aText.size()) return 0;
  int codePage = ActiveCodePage();
  if (codePage == CP_UTF8) return ::CharLength(aText, aIndex);
  auto c = static_cast<unsigned char>(aText[aIndex]);
  if (IsLeadByte(codePage, c) && aIndex + 1 < aText.size() &&
      IsBig5Trail(static_cast<unsigned char>(aText[aIndex + 1])))
    return 2;
  // A lead byte without a valid trail byte counts as one, so a scan always advances.
  return 1;
}

std::string TppTextMarkups::RemoveText(const std::string& aText, const std::string& aPart) {
  if (aPart.empty()) return aText;
  std::string result = aText;
  // Each removal restarts the scan, since the joined ends can form a new match: taking "ab" out of
  // "aabb" leaves "ab", then nothing.
  bool removed = true;
  while (removed) {
    removed = false;
    // Only whole characters match: the marker's 0xB6 is never the lead byte of 費.
    for (size_t at = 0; at < result.size(); at += CharLength(result, at)) {
      if (result.compare(at, aPart.size(), aPart) != 0) continue;
      size_t end = at;
      while (end < at + aPart.size()) end += CharLength(result, end);
      // A match that ends inside a character is passed over.
      if (end != at + aPart.size()) continue;
      result.erase(at, aPart.size());
      removed = true;
      break;
    }
  }
  return result;
}
