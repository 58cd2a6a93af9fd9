/*
 * Reads script source into tokens and supplies the word tables and message texts around them. A
 * token's ReadFrom starts at a given position, fills in text, code and value, and returns the
 * position where the next token starts. Words and symbols are looked up in one sorted table; words
 * then go on to the type names, so a reserved word wins over a type and a type over an identifier.
 * A malformed number or string gets the code ttError and still covers the text it used up. The
 * message functions turn token codes back into names for compile errors.
 */
#include "script/raTokens.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <ostream>
#include <utility>
#include <vector>

#include "platform/core/CodePage.h"
#include "platform/core/SysUtils.h"
#include "report/model/ppResourceManager.h"
#include "script/ppRTTI.h"
#include "script/raEnumTypes.h"

namespace {

using T = TraTokenType;
using D = TraDataType;

struct TWord {
  const char* Text;
  T Code;
};

// Sorted by text, for a binary search of the lowered word.
std::vector<TWord> SortedWords() {
  // Symbols and words share one table, so special tokens are found by the same search as words.
  // Entries must be lower case, because the search lowers the word it looks for.
  std::vector<TWord> words = {
      {"^", T::ttUpArrow},   {"*", T::ttStar},         {"(", T::ttLParen},     {")", T::ttRParen},
      {"-", T::ttMinus},     {"+", T::ttPlus},         {"=", T::ttEqual},      {"[", T::ttLBracket},
      {"]", T::ttRBracket},  {":", T::ttColon},        {";", T::ttSemiColon},  {"<", T::ttLt},
      {">", T::ttGt},        {",", T::ttComma},        {".", T::ttPeriod},     {"/", T::ttSlash},
      {":=", T::ttColonEqual}, {"<=", T::ttLe},        {">=", T::ttGe},        {"<>", T::ttNe},
      {"..", T::ttDotDot},   {"and", T::ttAnd},        {"as", T::ttAs},        {"begin", T::ttBegin},
      {"case", T::ttCase},   {"const", T::ttConst},    {"div", T::ttDiv},      {"do", T::ttDo},
      {"downto", T::ttDownTo}, {"else", T::ttElse},    {"end", T::ttEnd},      {"for", T::ttFor},
      {"function", T::ttFunction}, {"if", T::ttIf},    {"in", T::ttIn},        {"is", T::ttIs},
      {"mod", T::ttMod},     {"not", T::ttNot},        {"of", T::ttOf},        {"or", T::ttOr},
      {"procedure", T::ttProcedure}, {"repeat", T::ttRepeat}, {"then", T::ttThen}, {"to", T::ttTo},
      {"until", T::ttUntil}, {"var", T::ttVar},        {"while", T::ttWhile},
  };
  // Compared as string_view, since comparing the char pointers would order addresses.
  // raFindReservedWord searches by the same byte order, and the two must stay alike.
  std::sort(words.begin(), words.end(),
            [](const TWord& a, const TWord& b) { return std::string_view(a.Text) < std::string_view(b.Text); });
  return words;
}

// The reserved-word list is read under its own lock: scripts compile on
// background print threads too.
std::mutex& ReservedWordLock() {
  static std::mutex lock;
  return lock;
}

// Callers hold ReservedWordLock. The list is sorted on the first call and does not change after
// it.
const std::vector<TWord>& ReservedWords() {
  static const std::vector<TWord> words = SortedWords();
  return words;
}

struct TTypeName {
  const char* Name;
  D DataType;
};
// Searched before the enumerated types and the classes. Several names may share a data type: color
// and tcolor are plain integers. Boolean is absent because raFindTypeName takes it from the
// enumerated types.
constexpr TTypeName kTypeNames[] = {
    {"integer", D::daInteger},   {"string", D::daString},     {"char", D::daChar},
    {"color", D::daInteger},     {"single", D::daSingle},     {"double", D::daDouble},
    {"extended", D::daExtended}, {"currency", D::daCurrency}, {"datetime", D::daDateTime},
    {"date", D::daDate},         {"time", D::daTime},         {"variant", D::daVariant},
    {"tcolor", D::daInteger},    {"tdatetime", D::daDateTime}, {"tdate", D::daDate},
};

// Language string numbers of compile messages 0 to 13 (resource = 43000 + n).
constexpr int kMessageStrings[] = {994, 995, 996, 991, 992, 993, 997, 998, 999, 1901, 1902, 1903, 1904, 1905};
constexpr int kExpectedOne = 938;
constexpr int kExpectedMany = 937;
constexpr int kButFound = 908;

const std::vector<std::string>& CompileMessages() {
  // Read once, in the language current at first use.
  static const std::vector<std::string> messages = [] {
    // The position in this list is the message code, so kMessageStrings must keep the order of
    // TraCompileError: entry 11 is the text of ceUndeclaredIdentifier.
    std::vector<std::string> list;
    for (int n : kMessageStrings) list.push_back(ppLoadStr(n));
    return list;
  }();
  return messages;
}

// Tests the characters after the first, where digits are allowed: a1 is one word.
bool IsWordOrDigit(unsigned char c) {
  TraCharClass k = raCharClass(c);
  return k == TraCharClass::ccWord || k == TraCharClass::ccDigit;
}

// The bytes of the character at pos: a lead byte takes its trail byte along,
// whatever class the trail byte has on its own.
size_t CharAt(std::string_view text, size_t pos) { return std::max<size_t>(1, CharLength(text, pos)); }

}  // namespace

TraCharClass raCharClass(unsigned char c) {
  // Bytes from 128 up count as letters, so words may hold accented or double-byte characters.
  if (c >= 128 || c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return TraCharClass::ccWord;
  if (c >= '0' && c <= '9') return TraCharClass::ccDigit;
  switch (c) {
    case '(': case ')': case '*': case '+': case ',': case '-': case '.': case '/':
    case ':': case ';': case '<': case '=': case '>': case '[': case ']':
      return TraCharClass::ccSpecial;
    case '\'':
      return TraCharClass::ccQuote;
    case '\t': case '\n': case '\r': case ' ':
      return TraCharClass::ccBlank;
    // Only the opening brace starts a comment; a closing brace met on its own falls to ccOther.
    case '{':
      return TraCharClass::ccComment;
    default:
      return TraCharClass::ccOther;
  }
}

bool raFindReservedWord(std::string_view word, TraTokenType& code) {
  // Lowering first makes BEGIN and begin the same word. code is written only on success, and
  // TraSpecialToken relies on that to keep its default.
  std::string lowered = LowerCase(word);
  std::lock_guard lock(ReservedWordLock());
  const auto& words = ReservedWords();
  auto it = std::lower_bound(words.begin(), words.end(), lowered,
                             [](const TWord& w, const std::string& s) { return std::string_view(w.Text) < s; });
  if (it == words.end() || lowered != it->Text) return false;
  code = it->Code;
  return true;
}

bool raReservedWordText(TraTokenType code, std::string& text) {
  std::lock_guard lock(ReservedWordLock());
  // The table is sorted by text, so finding a code means walking it. Codes without an entry, such
  // as ttUnaryMinus, end with an empty text.
  for (const TWord& w : ReservedWords())
    if (w.Code == code) {
      text = w.Text;
      return true;
    }
  text.clear();
  return false;
}

bool raFindTypeName(std::string_view name, TraDataType& dataType) {
  for (const TTypeName& t : kTypeNames)
    if (SameText(t.Name, name)) {
      dataType = t.DataType;
      return true;
    }
  if (raEnumTypeList().IndexOf(name) >= 0) {
    // Boolean is found through the enumerated types but has a data type of its own, so it is told
    // apart here.
    dataType = SameText(name, "Boolean") ? D::daBoolean : D::daEnum;
    return true;
  }
  if (TraRTTIClassRegistry::FindClassByName(name)) {
    dataType = D::daClass;
    return true;
  }
  return false;
}

std::string raTokenTypeName(TraTokenType code) {
  switch (code) {
    case T::ttIdentifier: return "identifier";
    case T::ttNumber: return "number";
    case T::ttString: return "string";
    case T::ttType: return "type";
    case T::ttUnary: return "unary operator";
    case T::ttOperator: return "operator";
    default: break;
  }
  std::string text;
  // Symbols and reserved words are quoted, as in 'begin', to set them apart from the kinds named
  // above. ttError and ttComment have no text and give an empty name.
  if (!raReservedWordText(code, text)) return {};
  return "'" + text + "'";
}

std::string raCompileMessage(int32_t code) {
  const auto& messages = CompileMessages();
  // Codes outside the list, ceExpected included, give an empty text rather than a read past its
  // end.
  return code >= 0 && code < static_cast<int32_t>(messages.size()) ? messages[static_cast<size_t>(code)]
                                                                    : std::string();
}

std::string raMemberMessage(int32_t code, const std::string& subject) {
  std::string text = raCompileMessage(code);
  // This text takes the quoted subject in a placeholder. The others get the subject after a colon,
  // so a closing full stop is dropped first.
  if (code == ceUndeclaredIdentifier) return ppReplacePlaceholders(text, {"'" + subject + "'"});
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text + ": " + subject;
}

std::string TraToken::ErrorMessage(const TraToken* token, TraTokenSet expected, int32_t code) {
  if (code == ceExpected) {
    std::vector<std::string> names;
    // Walks the ordinals up to ttWhile, the last code, so the names come in ordinal order and not
    // in the order the set was written. A code added after ttWhile would need a new upper limit.
    for (int c = 0; c <= static_cast<int>(T::ttWhile); ++c)
      if (expected.Has(static_cast<T>(c))) {
        std::string name = raTokenTypeName(static_cast<T>(c));
        if (!name.empty()) names.push_back(std::move(name));
      }
    std::string message;
    if (names.size() == 1) {
      message = ppLoadStrFormat(kExpectedOne, {names[0]});
    } else if (names.size() > 1) {
      // The last name has its own placeholder. For identifier, end and then, head becomes
      // "identifier, 'end'" and the last name is 'then'.
      std::string head = names[0];
      for (size_t i = 1; i + 1 < names.size(); ++i) head += ", " + names[i];
      message = ppLoadStrFormat(kExpectedMany, {head, names.back()});
    }
    return message + ppLoadStrFormat(kButFound, {token ? token->Text : std::string()});
  }
  std::string text = raCompileMessage(code);
  if (!token || text.empty()) return text;
  // Substituted, never read as a format: a translated text cannot make it fail.
  return ppReplacePlaceholders(text, {"'" + token->Text + "'"});
}

void TraToken::SetUnary(bool value) {
  // Only plus and minus have unary codes; another operator, such as not, keeps its code and just
  // gets the flag. Clearing the flag leaves the code alone.
  FUnary = value;
  if (!value) return;
  if (TokenType == T::ttPlus) TokenType = T::ttUnaryPlus;
  else if (TokenType == T::ttMinus) TokenType = T::ttUnaryMinus;
}

void TraToken::WriteText(std::ostream& out) const { out << Text; }

size_t TraWordToken::ReadFrom(std::string_view text, size_t pos) {
  size_t end = pos;
  while (end < text.size() && IsWordOrDigit(static_cast<unsigned char>(text[end]))) end += CharAt(text, end);
  // A lead byte cut off at the end of the text could carry end too far.
  end = std::min(end, text.size());
  Text = std::string(text.substr(pos, end - pos));
  TraTokenType code;
  TraDataType dataType;
  if (raFindReservedWord(Text, code)) {
    TokenType = code;
  } else if (raFindTypeName(Text, dataType)) {
    TokenType = T::ttType;
    DataType = dataType;
    // A name like integer is settled by its data type alone; for an enumeration the name is needed
    // to tell which one it is.
    if (dataType == D::daBoolean || dataType == D::daEnum) TypeName = Text;
  } else {
    TokenType = T::ttIdentifier;
  }
  return end;
}

void TraWordToken::WriteDescription(std::ostream& out) const {
  out << (TokenType == T::ttIdentifier ? "identifier: " : "reserved word: ") << Text;
}

size_t TraNumberToken::ReadFrom(std::string_view text, size_t pos) {
  auto isDigit = [&](size_t i) { return i < text.size() && text[i] >= '0' && text[i] <= '9'; };
  // 12.5e-3 is split into 12, 5 and -3 and joined again below as 12.5E-3. A sign in front is not
  // read here, as it is a token of its own.
  size_t end = pos;
  while (isDigit(end)) ++end;
  std::string intPart(text.substr(pos, end - pos));
  bool floating = false, bad = false;
  std::string fraction, exponent;
  // "1..5" is a range: the point then belongs to the next token.
  if (end < text.size() && text[end] == '.' && !(end + 1 < text.size() && text[end + 1] == '.')) {
    floating = true;
    size_t start = ++end;
    while (isDigit(end)) ++end;
    fraction = std::string(text.substr(start, end - start));
    // 1.2.3 is read to its end and marked bad as a whole, so the scan does not go on with a stray
    // .3. In 1.2..3 the two points are left for the range.
    if (end < text.size() && text[end] == '.' && !(end + 1 < text.size() && text[end + 1] == '.')) {
      bad = true;  // a second decimal point
      ++end;
      while (isDigit(end)) ++end;
    }
  }
  // An exponent makes the number a float even without a point, so 1e3 is extended. An e without
  // digits, or with only a sign, is an error.
  if (!bad && end < text.size() && (text[end] == 'E' || text[end] == 'e')) {
    floating = true;
    size_t start = ++end;
    if (end < text.size() && (text[end] == '+' || text[end] == '-')) ++end;
    while (isDigit(end)) ++end;
    exponent = std::string(text.substr(start, end - start));
    if (exponent.empty() || exponent == "+" || exponent == "-") bad = true;
  }
  Text = std::string(text.substr(pos, end - pos));
  TokenType = T::ttNumber;
  if (bad) {
    TokenType = T::ttError;
  } else if (!floating) {
    // strtoll reports overflow through errno and never clears it, so it is reset first. 2147483648
    // is one above the limit: the token becomes ttError and IntValue is held at 2147483647.
    errno = 0;
    long long v = std::strtoll(intPart.c_str(), nullptr, 10);
    if (errno == ERANGE || v > INT32_MAX) TokenType = T::ttError;
    IntValue = static_cast<int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
    FloatValue = IntValue;
    DataType = D::daInteger;
  } else {
    // Parsed with "." whatever the locale: strtold reads the C locale here,
    // and the text holds nothing but digits, one point and the exponent.
    std::string number = intPart + "." + fraction + (exponent.empty() ? "" : "E" + exponent);
    FloatValue = std::strtold(number.c_str(), nullptr);
    // A number too large for long double, such as 1e5000, comes back as infinity and is refused.
    if (!std::isfinite(FloatValue)) TokenType = T::ttError;
    IntValue = 0;
    DataType = D::daExtended;
  }
  return end;
}

void TraNumberToken::WriteText(std::ostream& out) const { out << IntValue; }

void TraNumberToken::WriteDescription(std::ostream& out) const {
  out << (DataType == D::daInteger ? "integer: " : "float: ") << IntValue;
}

size_t TraSpecialToken::ReadFrom(std::string_view text, size_t pos) {
  Text = std::string(1, text[pos]);
  TraTokenType code = T::ttUnknown;
  raFindReservedWord(Text, code);
  TokenType = code;
  size_t end = pos + 1;
  // Only these four can begin a two-character symbol. In a<b the pair <b is not found and the
  // token stays <; in a<=b it becomes <= and end moves one further.
  bool canPair = code == T::ttColon || code == T::ttLt || code == T::ttGt || code == T::ttPeriod;
  if (canPair && end < text.size()) {
    std::string pair = Text + text[end];
    if (raFindReservedWord(pair, code)) {
      Text = pair;
      TokenType = code;
      ++end;
    }
  }
  return end;
}

void TraSpecialToken::WriteDescription(std::ostream& out) const { out << "special: " << Text; }

size_t TraStringToken::ReadFrom(std::string_view text, size_t pos) {
  // Starts as an error and becomes a string only at the closing quote, so a literal broken by a
  // line end or by the end of the text keeps ttError.
  TokenType = T::ttError;
  DataType = D::daString;
  std::string content;
  size_t i = pos + 1;
  while (i < text.size()) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      ++i;  // the bad literal's text ends with the line break
      break;
    }
    if (c == '\'') {
      // A doubled quote stands for one: 'it''s' has the content it's.
      if (i + 1 < text.size() && text[i + 1] == '\'') {
        content += '\'';
        i += 2;
        continue;
      }
      ++i;
      TokenType = T::ttString;
      break;
    }
    // Taking whole characters keeps a trail byte from being read as a quote or a line break.
    size_t n = std::min(CharAt(text, i), text.size() - i);
    content.append(text.substr(i, n));
    i += n;
  }
  // Only a complete literal is stripped. With StripQuotes off, or after an error, Text is the
  // source as written, with its quotes.
  Text = StripQuotes && TokenType == T::ttString ? content : std::string(text.substr(pos, i - pos));
  return i;
}

void TraStringToken::WriteDescription(std::ostream& out) const { out << "string: " << Text; }

size_t TraCommentToken::ReadFrom(std::string_view text, size_t pos) {
  TokenType = T::ttComment;
  // Line and Column must be set before the call, since the end position is counted from them.
  EndLine = Line;
  EndColumn = Column;
  size_t i = pos + 1;
  size_t lineStart = pos;
  bool closed = false;
  while (i < text.size() && !closed) {
    char c = text[i];
    if (c == '}') closed = true;
    // A CR with an LF after it is not counted; the LF does it, so the pair is one line break.
    if (c == '\n' || (c == '\r' && !(i + 1 < text.size() && text[i + 1] == '\n'))) {
      ++EndLine;
      lineStart = i + 1;
    }
    i += c == '}' ? 1 : std::min(CharAt(text, i), text.size() - i);
  }
  // Without a line break the length is added: {a} at column 4 ends at 7. Otherwise only the bytes
  // of the last line count. An unclosed comment runs to the end of the text.
  EndColumn = EndLine == Line ? Column + static_cast<int32_t>(i - pos) : static_cast<int32_t>(i - lineStart);
  Text = std::string(text.substr(pos, i - pos));
  return i;
}

void TraCommentToken::WriteDescription(std::ostream& out) const {
  std::string inner = Text.size() >= 2 ? Text.substr(1, Text.size() - 2) : std::string();
  out << "comment: {" << inner.substr(0, 10) << (inner.size() > 10 ? "..." : "") << "}";
}

size_t TraErrorToken::ReadFrom(std::string_view text, size_t pos) {
  // Limited to what is left of the text. pos must not lie past the end, as the subtraction is
  // unsigned.
  size_t n = std::min(std::max<size_t>(FLength, 1), text.size() - pos);
  Text = std::string(text.substr(pos, n));
  return pos + n;
}

void TraErrorToken::WriteDescription(std::ostream& out) const { out << "error: " << Text; }
