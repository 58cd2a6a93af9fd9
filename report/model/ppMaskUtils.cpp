#include "report/model/ppMaskUtils.h"

#include "platform/core/CodePage.h"

#include <vector>

namespace {

enum class TMaskCharKind { Literal, Mask, Directive };

struct TMaskChar {
  TMaskCharKind Kind;
  char Char;
};

// The mask part split into literals and places; the save flag and the
// blank character come from the two fields after it.
struct TParsedMask {
  std::vector<TMaskChar> Chars;
  bool Reverse = false;
  bool SaveLiterals = true;
};

bool IsPlace(char c) {
  switch (c) {
    case 'L': case 'l': case 'A': case 'a': case 'C': case 'c': case '0': case '9': case '#':
      return true;
    default:
      return false;
  }
}

TParsedMask Parse(const std::string& aEditMask, char aDateSeparator, char aTimeSeparator) {
  TParsedMask mask;
  std::string body = aEditMask;
  // The fields "save" and "blank" sit in the last four characters.
  std::size_t first = std::string::npos;
  for (std::size_t i = body.size() >= 4 ? body.size() - 4 : body.size(); i < body.size(); ++i) {
    bool escaped = i > 0 && body[i - 1] == '\\' && !(i > 1 && body[i - 2] == '\\');
    if (body[i] == ';' && !escaped) {
      first = i;
      break;
    }
  }
  if (first != std::string::npos) {
    mask.SaveLiterals = !(first + 1 < body.size() && body[first + 1] == '0');
    body.resize(first);
  }
  for (std::size_t i = 0; i < body.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(body[i]);
    if (CharLength(body, i) == 2) {
      mask.Chars.push_back({TMaskCharKind::Literal, body[i]});
      mask.Chars.push_back({TMaskCharKind::Literal, body[++i]});
    } else if (c == '\\' && i + 1 < body.size()) {
      mask.Chars.push_back({TMaskCharKind::Literal, body[++i]});
    } else if (c == '!' || c == '>' || c == '<') {
      mask.Reverse = mask.Reverse || c == '!';
      mask.Chars.push_back({TMaskCharKind::Directive, body[i]});
    } else if (c == '/' || c == ':') {
      mask.Chars.push_back({TMaskCharKind::Literal, c == '/' ? aDateSeparator : aTimeSeparator});
    } else if (IsPlace(body[i])) {
      mask.Chars.push_back({TMaskCharKind::Mask, body[i]});
    } else {
      mask.Chars.push_back({TMaskCharKind::Literal, body[i]});
    }
  }
  return mask;
}

// The value as characters, a double-byte character staying in one piece.
std::vector<std::string> Characters(const std::string& aText) {
  std::vector<std::string> chars;
  for (std::size_t i = 0; i < aText.size(); i = NextCharIndex(aText, i)) {
    chars.push_back(aText.substr(i, CharLength(aText, i)));
  }
  return chars;
}

std::string Join(const std::vector<std::string>& aChars) {
  std::string text;
  for (const std::string& c : aChars) text += c;
  return text;
}

// The value without literals: each place takes the next character, literals
// go in between; from the left, missing places at the end are blank, or with
// "!" from the right, missing places at the start.
std::string InsertLiterals(const TParsedMask& aMask, const std::vector<std::string>& aValue) {
  std::vector<std::string> result;
  if (!aMask.Reverse) {
    std::size_t next = 0;
    for (const TMaskChar& m : aMask.Chars) {
      if (m.Kind == TMaskCharKind::Literal) result.push_back(std::string(1, m.Char));
      if (m.Kind == TMaskCharKind::Mask) result.push_back(next < aValue.size() ? aValue[next++] : " ");
    }
    // Characters beyond the mask are kept, as typed.
    result.insert(result.end(), aValue.begin() + static_cast<std::ptrdiff_t>(next), aValue.end());
    return Join(result);
  }
  std::size_t remaining = aValue.size();
  for (auto m = aMask.Chars.rbegin(); m != aMask.Chars.rend(); ++m) {
    if (m->Kind == TMaskCharKind::Literal) result.push_back(std::string(1, m->Char));
    if (m->Kind == TMaskCharKind::Mask) result.push_back(remaining > 0 ? aValue[--remaining] : " ");
  }
  std::vector<std::string> ordered(aValue.begin(), aValue.begin() + static_cast<std::ptrdiff_t>(remaining));
  ordered.insert(ordered.end(), result.rbegin(), result.rend());
  return Join(ordered);
}

// The value holds the literals already: literals the value lacks are put in
// and places left empty before a literal or at the end become blanks.
std::string PadLiterals(const TParsedMask& aMask, const std::vector<std::string>& aValue) {
  std::string result;
  std::size_t next = 0;
  for (const TMaskChar& m : aMask.Chars) {
    if (m.Kind == TMaskCharKind::Literal) {
      if (next < aValue.size() && aValue[next] == std::string(1, m.Char)) ++next;
      result += m.Char;
    } else if (m.Kind == TMaskCharKind::Mask) {
      bool atLiteral = false;
      if (next < aValue.size()) {
        for (const TMaskChar& l : aMask.Chars) {
          if (l.Kind == TMaskCharKind::Literal && aValue[next] == std::string(1, l.Char)) atLiteral = true;
        }
      }
      result += (next < aValue.size() && !atLiteral) ? aValue[next++] : " ";
    }
  }
  for (; next < aValue.size(); ++next) result += aValue[next];
  return result;
}

}  // namespace

std::string FormatMaskText(const std::string& aEditMask, const std::string& aValue, char aDateSeparator,
                           char aTimeSeparator) {
  TParsedMask mask = Parse(aEditMask, aDateSeparator, aTimeSeparator);
  std::vector<std::string> value = Characters(aValue);
  return mask.SaveLiterals ? PadLiterals(mask, value) : InsertLiterals(mask, value);
}
