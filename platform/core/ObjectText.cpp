/*
 * Turns the binary record of a component tree into indented text, and such text back into a
 * record. TTextWriter pulls typed values from a TReader and appends them to one string;
 * TTextReader takes tokens from a TParser and passes values to a TWriter. The two classes mirror
 * each other, object, property and value in turn, so a change to the notation on one side needs
 * its counterpart on the other. Single, currency and date values carry their type in a suffix
 * letter. In a text list, the token after a component's last "end" is where the next conversion
 * starts.
 */
#include "platform/core/ObjectText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "platform/core/Filer.h"
#include "platform/core/Parser.h"
#include "platform/core/CodePage.h"
#include "platform/core/FormatSettings.h"

namespace {

constexpr size_t kLineLength = 64;
constexpr size_t kBytesPerLine = 32;

// Significant digits and decimal exponent of a value, as to_chars gives them in scientific form.
struct TDecimal {
  bool negative = false;
  std::string digits;
  int exponent = 0;
};

// to_chars counts the digits after the point, hence precision - 1: 1500 with precision 3 gives
// "1.50e+03", so digits "150" and exponent 3. Rounding happens here, so a carry from 9.99 to 10
// already shows in the exponent.
template <typename T> TDecimal ToDecimal(T value, int precision) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, precision - 1);
  std::string text(buffer, result.ptr);
  TDecimal d;
  size_t i = 0;
  if (text[0] == '-') {
    d.negative = true;
    i = 1;
  }
  const size_t e = text.find('e');
  for (; i < e; ++i) {
    if (text[i] != '.') d.digits += text[i];
  }
  d.exponent = std::stoi(text.substr(e + 1));
  return d;
}

// "1.5E20", "1E-7": the scientific form of the general format.
std::string Scientific(const TDecimal& d) {
  // Trailing zeros go, but one digit stays: "150" with exponent 20 becomes "1.5E20", and "100"
  // becomes "1E20" without a point.
  std::string digits = d.digits;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::string text = d.negative ? "-" : "";
  text += digits[0];
  if (digits.size() > 1) text += "." + digits.substr(1);
  return text + "E" + std::to_string(d.exponent);
}

// NaN is tested first because it compares false with everything and would otherwise come out as
// "INF".
std::string SpecialFloat(long double value) {
  if (std::isnan(value)) return "NAN";
  return value < 0 ? "-INF" : "INF";
}

// Extended: fixed notation, 16 significant digits, 18 decimals.
std::string FormatExtended(long double value) {
  if (!std::isfinite(value)) return SpecialFloat(value);
  // A value that is a double has the same digits as that double, which formats far faster.
  const auto narrow = static_cast<double>(value);
  const TDecimal d = static_cast<long double>(narrow) == value ? ToDecimal(narrow, 16) : ToDecimal(value, 16);
  // Sixteen digits reach the units place up to exponent 15; from 10^16 on they no longer do, so
  // the form changes.
  if (d.exponent >= 16) return Scientific(d);
  std::string text;
  if (d.exponent >= -2) {
    text = d.negative ? "-" : "";
    // 12.5 has exponent 1, so two digits go before the point. 0.05 has exponent -2: no integer
    // digits, one zero ahead of the 16 digits, then padding to 18 decimals.
    const size_t integerDigits = d.exponent >= 0 ? static_cast<size_t>(d.exponent) + 1 : 0;
    text += integerDigits ? d.digits.substr(0, integerDigits) : "0";
    std::string fraction = d.exponent >= 0 ? d.digits.substr(integerDigits) : std::string(static_cast<size_t>(-d.exponent - 1), '0') + d.digits;
    fraction.resize(18, '0');
    return text + "." + fraction;
  }
  // Below 0.001 the 18 decimals, not the 16 digits, limit the precision.
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 18);
  return std::string(buffer, result.ptr);
}

// General format with up to 15 significant digits (Single and Date values).
std::string FormatGeneral(double value) {
  if (!std::isfinite(value)) return SpecialFloat(value);
  TDecimal d = ToDecimal(value, 15);
  if (d.exponent >= 15 || d.exponent < -4) return Scientific(d);
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  std::string text = d.negative ? "-" : "";
  if (d.exponent < 0) return text + "0." + std::string(static_cast<size_t>(-d.exponent - 1), '0') + d.digits;
  const size_t integerDigits = static_cast<size_t>(d.exponent) + 1;
  // Zeros stripped above may belong to the integer part: 1500 is down to "15" with four integer
  // digits, so two zeros return.
  if (d.digits.size() <= integerDigits) return text + d.digits + std::string(integerDigits - d.digits.size(), '0');
  return text + d.digits.substr(0, integerDigits) + "." + d.digits.substr(integerDigits);
}

// Currency exactly, without trailing zeros.
std::string FormatCurrency(int64_t value) {
  const bool negative = value < 0;
  // Negating in unsigned arithmetic also works for the smallest int64_t, whose magnitude no
  // int64_t can hold.
  const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  std::string text = (negative ? "-" : "") + std::to_string(magnitude / 10000);
  std::string fraction = std::to_string(magnitude % 10000);
  // Padding on the left keeps the place value: 10500 leaves a remainder of 500, which becomes
  // "0500" and then "05", so the result is "1.05" and not "1.5".
  fraction.insert(0, 4 - fraction.size(), '0');
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  return fraction.empty() ? text : text + "." + fraction;
}

// ---------------------------------------------------------------- binary to text

class TTextWriter {
public:
  TTextWriter(TReader& reader, size_t sizeHint) : FReader(reader) { FText.reserve(sizeHint); }
  std::string& Text() { return FText; }

  // Reads in stream order: prefix, class name, object name, properties, children. The two lists
  // each have their own end, and both must be read here, or the caller would take the second for
  // the end of its own list.
  void ConvertObject() {
    const TNestingLevel level(FDepth);
    uint8_t flags;
    int32_t position;
    FReader.ReadPrefix(flags, position);
    const std::string className = FReader.ReadStr();
    const std::string objectName = FReader.ReadStr();
    WriteIndent();
    FText += (flags & ffInherited) ? "inherited " : (flags & ffInline) ? "inline " : "object ";
    if (!objectName.empty()) FText += objectName + ": ";
    FText += className;
    if (flags & ffChildPos) FText += " [" + std::to_string(position) + "]";
    FText += "\r\n";
    ++FNesting;
    while (!FReader.EndOfList()) ConvertProperty();
    FReader.ReadListEnd();
    while (!FReader.EndOfList()) ConvertObject();
    FReader.ReadListEnd();
    --FNesting;
    WriteIndent();
    FText += "end\r\n";
  }

private:
  void WriteIndent() { FText.append(FNesting * 2, ' '); }
  void NewLine() {
    FText += "\r\n";
    WriteIndent();
  }

  void ConvertProperty() {
    WriteIndent();
    FText += FReader.ReadStr();
    FText += " = ";
    ConvertValue();
    FText += "\r\n";
  }

  // NextValue only looks at the type. The typed read calls take it from the stream themselves,
  // while the list, binary and collection cases consume it with ReadValue first.
  void ConvertValue() {
    const TNestingLevel level(FDepth);
    switch (FReader.NextValue()) {
      case TValueType::vaList:
        FReader.ReadValue();
        FText += '(';
        ++FNesting;
        while (!FReader.EndOfList()) {
          NewLine();
          ConvertValue();
        }
        FReader.ReadListEnd();
        --FNesting;
        FText += ')';
        break;
      case TValueType::vaInt8:
      case TValueType::vaInt16:
      case TValueType::vaInt32:
      case TValueType::vaInt64: FText += std::to_string(FReader.ReadInt64()); break;
      case TValueType::vaExtended: FText += FormatExtended(FReader.ReadFloat()); break;
      // The suffixes s, c and d come back through FloatType and select the binary type in
      // ConvertFloat; a float token without one is written as extended.
      case TValueType::vaSingle: FText += FormatGeneral(FReader.ReadSingle()) + "s"; break;
      case TValueType::vaCurrency: FText += FormatCurrency(FReader.ReadCurrency()) + "c"; break;
      case TValueType::vaDate: FText += FormatGeneral(FReader.ReadDate()) + "d"; break;
      case TValueType::vaString:
      case TValueType::vaLString: ConvertAnsiString(FReader.ReadString()); break;
      case TValueType::vaWString:
      case TValueType::vaUTF8String: ConvertWideString(FReader.ReadWideString()); break;
      case TValueType::vaIdent:
      case TValueType::vaFalse:
      case TValueType::vaTrue:
      case TValueType::vaNil:
      case TValueType::vaNull: FText += FReader.ReadIdent(); break;
      case TValueType::vaBinary: ConvertBinary(); break;
      case TValueType::vaSet: {
        FText += '[';
        const char* separator = "";
        for (const std::string& name : FReader.ReadSet()) {
          FText += separator + name;
          separator = ", ";
        }
        FText += ']';
        break;
      }
      case TValueType::vaCollection: ConvertCollection(); break;
      default: throw EReadError(SInvalidPropertyValue);
    }
  }

  void ConvertBinary() {
    FReader.ReadValue();
    uint32_t count;
    FReader.Read(&count, 4);
    const std::string bytes = FReader.ReadBytes(count);
    static const char kHex[] = "0123456789ABCDEF";
    FText += '{';
    ++FNesting;
    // 31 bytes stay on the line of the opening brace; 32 start a new line, and 40 make one line of
    // 32 and one of 8.
    const bool multiLine = count >= kBytesPerLine;
    for (size_t i = 0; i < bytes.size(); ++i) {
      if (multiLine && i % kBytesPerLine == 0) NewLine();
      const auto b = static_cast<uint8_t>(bytes[i]);
      FText += kHex[b >> 4];
      FText += kHex[b & 15];
    }
    --FNesting;
    FText += '}';
  }

  // An item is an optional integer, then a property list between a list begin and a list end. The
  // collection has one more list end after its last item.
  void ConvertCollection() {
    FReader.ReadValue();
    FText += '<';
    ++FNesting;
    while (!FReader.EndOfList()) {
      NewLine();
      FText += "item";
      const TValueType next = FReader.NextValue();
      if (next == TValueType::vaInt8 || next == TValueType::vaInt16 || next == TValueType::vaInt32) {
        FText += " [" + std::to_string(FReader.ReadInteger()) + "]";
      }
      FText += "\r\n";
      FReader.ReadListBegin();
      ++FNesting;
      while (!FReader.EndOfList()) ConvertProperty();
      FReader.ReadListEnd();
      --FNesting;
      WriteIndent();
      FText += "end";
    }
    FReader.ReadListEnd();
    --FNesting;
    FText += '>';
  }

  // Quoted runs and "#" codes, cut into lines of at most 64 characters of the value.
  // quotable(i) tells whether character i goes between apostrophes; joined(i) whether
  // a cut before i would separate the two bytes of a double-byte character.
  template <typename Code, typename Quotable, typename Joined>
  void ConvertQuoted(size_t length, Code code, Quotable quotable, Joined joined) {
    if (length == 0) {
      FText += "''";
      return;
    }
    ++FNesting;
    // A value that needs several lines starts below the property name; exactly 64 characters still
    // stay beside it.
    if (length > kLineLength) NewLine();
    size_t i = 0;
    size_t lineStart = 0;
    while (i < length) {
      bool lineBreak = false;
      if (quotable(i)) {
        const size_t runStart = i;
        do {
          ++i;
        } while (i < length && quotable(i) && i - lineStart < kLineLength);
        // A line ends before a double-byte character rather than inside it; a trail
        // byte that cannot be quoted (a control character, an apostrophe) follows
        // as a code whatever the line.
        if (i < length && joined(i) && quotable(i)) --i;
        // Happens when codes have used 63 places of the line and a double-byte character comes
        // next: its lead byte fits, its trail byte does not. Moving lineStart gives both bytes
        // room in the next round.
        if (i == runStart) {
          // The run would begin with a character that no longer fits on this line.
          i = runStart;
          FText += " +";
          NewLine();
          lineStart = i;
          continue;
        }
        // The second test covers a run cut one short, at 63 characters, ahead of a double-byte
        // character. Without a break the next run would open right after this closing apostrophe,
        // and the parser reads two apostrophes in a row as one quoted apostrophe.
        lineBreak = i - lineStart >= kLineLength || (i < length && quotable(i));
        FText += '\'';
        // No apostrophe needs doubling here: both callers declare it not quotable, so it goes out
        // as #39.
        for (size_t k = runStart; k < i; ++k) FText += static_cast<char>(code(k));
        FText += '\'';
      } else {
        FText += '#';
        FText += std::to_string(code(i));
        ++i;
        lineBreak = i - lineStart >= kLineLength;
      }
      // After a plus the reading side insists on another string, so none follows the last
      // character. 70 plain characters give lines of 64 and 6.
      if (lineBreak && i < length) {
        FText += " +";
        NewLine();
        lineStart = i;
      }
    }
    --FNesting;
  }

  // Bytes from 128 up are quoted as they are, never written as codes, because a code of 128 or
  // more makes the parser take the whole literal for a wide string.
  void ConvertAnsiString(const std::string& text) {
    // Characters are found from the start, the only way the code page can be read.
    std::vector<bool> inside(text.size(), false);
    const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<uint8_t>(c) < 0x80; });
    if (!ascii) {
      // All bytes start as inside a character, and the walk clears the first byte of each. A
      // two-byte character at index 4 leaves inside[5] set.
      inside.assign(text.size(), true);
      for (size_t i = 0; i < text.size(); i = NextCharIndex(text, i)) inside[i] = false;
    }
    ConvertQuoted(
        text.size(), [&](size_t i) { return static_cast<uint8_t>(text[i]); },
        [&](size_t i) { return static_cast<uint8_t>(text[i]) >= ' ' && text[i] != '\''; },
        [&](size_t i) { return static_cast<bool>(inside[i]); });
  }

  // Units above 127 go out as codes, such as #8364 for U+20AC, and these mark the literal as wide
  // when it is read. A value without such units carries no mark and reads back as a byte string. A
  // surrogate pair becomes two codes.
  void ConvertWideString(const std::u16string& text) {
    ConvertQuoted(
        text.size(), [&](size_t i) { return static_cast<uint32_t>(text[i]); },
        [&](size_t i) { return text[i] >= u' ' && text[i] != u'\'' && text[i] <= 127; },
        [](size_t) { return false; });
  }

  TReader& FReader;
  std::string FText;
  size_t FNesting = 0;  // indentation
  int FDepth = 0;       // recursion
};

// ---------------------------------------------------------------- text to binary

// The nearest double, widened: a value our writer took from a double then comes back
// as the very same bytes, and 16 digits hold no more than a double does anyway.
// Only values beyond the range of doubles are read at full precision.
long double ParseExtended(const std::string& text) {
  double narrow = 0;
  if (std::from_chars(text.data(), text.data() + text.size(), narrow).ec == std::errc()) return narrow;
  long double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// Currency from decimal text, exactly (ties to even beyond the fourth decimal).
int64_t ParseCurrency(const std::string& text, const TParser& parser) {
  // The digit-by-digit route below has no place for an exponent, so such text goes through long
  // double and is rounded after scaling.
  if (text.find_first_of("eE") != std::string::npos) {
    long double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return static_cast<int64_t>(std::nearbyint(value * 10000));
  }
  const bool negative = !text.empty() && text[0] == '-';
  const size_t point = text.find('.');
  const std::string integer = text.substr(negative ? 1 : 0, point == std::string::npos ? std::string::npos : point - (negative ? 1 : 0));
  std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
  if (fraction.find_first_not_of("0123456789") != std::string::npos || integer.find_first_not_of("0123456789") != std::string::npos) {
    parser.Error(SNumberExpected);
  }
  const std::string rest = fraction.size() > 4 ? fraction.substr(4) : "";
  // The digits beyond the fourth were saved in rest before this cut. Short fractions are padded:
  // "5" becomes "5000", so 1.5 counts as 15000 ten-thousandths.
  fraction.resize(4, '0');
  uint64_t magnitude = 0;
  for (char c : integer + fraction) magnitude = magnitude * 10 + static_cast<uint64_t>(c - '0');
  // 1.23455 has magnitude 12345 and rest "5", a tie on an odd digit, so it becomes 12346. 1.23445
  // is a tie on the even 12344 and stays; 1.234451 is past the tie and goes up to 12345.
  if (!rest.empty() && (rest[0] > '5' || (rest[0] == '5' && (rest.find_first_not_of('0', 1) != std::string::npos || magnitude % 2 == 1)))) {
    ++magnitude;
  }
  return negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
}

// Recursive descent over the tokens that writes as it goes, without building a tree, so the order
// of the writer calls is the order of the binary record.
class TTextReader {
public:
  TTextReader(TParser& parser, TWriter& writer) : FParser(parser), FWriter(writer) {}

  // Properties come first, then children: once a child has begun, anything but "end" or another
  // object header fails in ConvertHeader. Both lists get their end even when empty. The last step
  // leaves the parser on the token after "end".
  void ConvertObject() {
    const TNestingLevel level(FDepth);
    ConvertHeader();
    while (!FParser.TokenSymbolIs("end") && !IsObjectStart()) ConvertProperty();
    FWriter.WriteListEnd();
    while (!FParser.TokenSymbolIs("end")) ConvertObject();
    FWriter.WriteListEnd();
    FParser.NextToken();
  }

private:
  bool IsObjectStart() const {
    return FParser.TokenSymbolIs("object") || FParser.TokenSymbolIs("inherited") || FParser.TokenSymbolIs("inline");
  }

  // "object Button1: TButton [2]" yields class TButton, name Button1 and position 2. The first
  // symbol counts as the class name until a colon shows that it was the object's name; "object
  // TButton" leaves the name empty.
  void ConvertHeader() {
    uint8_t flags = 0;
    if (FParser.TokenSymbolIs("inherited")) flags = ffInherited;
    else if (FParser.TokenSymbolIs("inline")) flags = ffInline;
    else FParser.CheckTokenSymbol("object");
    FParser.NextToken();
    FParser.CheckToken(toSymbol);
    std::string className = FParser.TokenString();
    std::string objectName;
    if (FParser.NextToken() == ':') {
      FParser.NextToken();
      FParser.CheckToken(toSymbol);
      objectName = className;
      className = FParser.TokenString();
      FParser.NextToken();
    }
    int32_t position = 0;
    if (FParser.Token() == '[') {
      FParser.NextToken();
      FParser.CheckToken(toInteger);
      position = static_cast<int32_t>(FParser.TokenInt());
      flags |= ffChildPos;
      FParser.NextToken();
      FParser.CheckToken(']');
      FParser.NextToken();
    }
    // The prefix leads the record but depends on the brackets at the header's end, so nothing is
    // written until the whole header is read.
    FWriter.WritePrefix(flags, position);
    FWriter.WriteStr(className);
    FWriter.WriteStr(objectName);
  }

  void ConvertProperty() {
    FParser.CheckToken(toSymbol);
    std::string name = FParser.TokenString();
    while (FParser.NextToken() == '.') {
      FParser.NextToken();
      FParser.CheckToken(toSymbol);
      name += "." + FParser.TokenString();
    }
    FWriter.WriteStr(name);
    FParser.CheckToken('=');
    FParser.NextToken();
    ConvertValue();
  }

  // Starts on the value's first token and ends on the token after it. The bracketed cases leave
  // their closing bracket current for the common NextToken at the end; strings return early
  // because the search for a plus has already moved on.
  void ConvertValue() {
    const TNestingLevel level(FDepth);
    switch (FParser.Token()) {
      case toString:
      case toWString: ConvertString(); return;
      case toInteger: FWriter.WriteInteger(FParser.TokenInt()); break;
      case toFloat: ConvertFloat(); break;
      case toSymbol: FWriter.WriteIdent(FParser.TokenString()); break;
      case '[': ConvertSet(); break;
      case '(':
        FWriter.WriteListBegin();
        FParser.NextToken();
        while (FParser.Token() != ')') ConvertValue();
        FWriter.WriteListEnd();
        break;
      case '{': {
        const std::string bytes = FParser.HexToBinary();
        FWriter.WriteBinary([&](TStream& data) { data.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size())); });
        break;
      }
      case '<': ConvertCollection(); break;
      default: FParser.Error(SInvalidPropertyValue);
    }
    FParser.NextToken();
  }

  // Joins the parts that ConvertQuoted separates with " +". One wide part makes the whole value
  // wide, wherever it stands.
  void ConvertString() {
    bool wide = false;
    std::u16string units;
    for (;;) {
      wide = wide || FParser.Token() == toWString;
      units += FParser.TokenWideString();
      if (FParser.NextToken() != '+') break;
      if (FParser.NextToken() != toWString) FParser.CheckToken(toString);
    }
    // Without a wide part each unit fits a byte, since quoted characters are byte values and codes
    // are below 128, so the narrowing loses nothing.
    if (wide) FWriter.WriteWideString(units);
    else FWriter.WriteString(std::string(units.begin(), units.end()));
  }

  void ConvertFloat() {
    const std::string& text = FParser.TokenText();
    switch (FParser.FloatType()) {
      case 's': {
        float value = 0;
        std::from_chars(text.data(), text.data() + text.size(), value);
        FWriter.WriteSingle(value);
        break;
      }
      case 'c': FWriter.WriteCurrency(ParseCurrency(text, FParser)); break;
      case 'd': {
        double value = 0;
        std::from_chars(text.data(), text.data() + text.size(), value);
        FWriter.WriteDate(value);
        break;
      }
      default: FWriter.WriteFloat(ParseExtended(text));
    }
  }

  void ConvertSet() {
    std::vector<std::string> names;
    // "[]" writes an empty set. After a comma another name or integer must follow, so "[a, ]"
    // fails.
    if (FParser.NextToken() != ']') {
      for (;;) {
        if (FParser.Token() != toInteger) FParser.CheckToken(toSymbol);
        names.push_back(FParser.TokenString());
        if (FParser.NextToken() == ']') break;
        FParser.CheckToken(',');
        FParser.NextToken();
      }
    }
    FWriter.WriteSet(names);
  }

  void ConvertCollection() {
    FWriter.WriteValue(TValueType::vaCollection);
    FParser.NextToken();
    while (FParser.Token() != '>') {
      FParser.CheckTokenSymbol("item");
      if (FParser.NextToken() == '[') {
        FParser.NextToken();
        FParser.CheckToken(toInteger);
        FWriter.WriteInteger(FParser.TokenInt());
        FParser.NextToken();
        FParser.CheckToken(']');
        FParser.NextToken();
      }
      FWriter.WriteListBegin();
      while (!FParser.TokenSymbolIs("end")) ConvertProperty();
      FWriter.WriteListEnd();
      FParser.NextToken();
    }
    FWriter.WriteListEnd();
  }

  TParser& FParser;
  TWriter& FWriter;
  int FDepth = 0;
};


// Numbers in component streams always use ".": the process's separator is
// switched for the conversion and put back afterwards, also after a failure.
class TDecimalPoint {
public:
  TDecimalPoint() : FSaved(FormatSettings().DecimalSeparator) { FormatSettings().DecimalSeparator = '.'; }
  ~TDecimalPoint() { FormatSettings().DecimalSeparator = FSaved; }
  TDecimalPoint(const TDecimalPoint&) = delete;
  TDecimalPoint& operator=(const TDecimalPoint&) = delete;

private:
  char FSaved;
};

}  // namespace

void ObjectBinaryToText(TStream& input, TStream& output) {
  TDecimalPoint point;
  std::string text;
  {
    TReader reader(input, 4096);
    reader.ReadSignature();
    // Text takes about twice the bytes of its binary form.
    TTextWriter writer(reader, static_cast<size_t>(std::max<int64_t>(input.Size() - input.Position(), 0)) * 2);
    writer.ConvertObject();
    text = std::move(writer.Text());
  }
  // Nothing is written before the whole conversion has succeeded, so an exception on the way
  // leaves the output as it was.
  output.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
}

// The parser takes in all the remaining input, and its destructor sets the position back to the
// token after the final "end", so a caller can go on from there. Line numbers in errors count from
// where this component's conversion started.
void ObjectTextToBinary(TStream& input, TStream& output) {
  TDecimalPoint point;
  TParser parser(input);
  TWriter writer(output, 4096);
  writer.WriteSignature();
  TTextReader reader(parser, writer);
  reader.ConvertObject();
  writer.FlushBuffer();
}

namespace {

// Steps over blanks and line ends; False at the end of the input.
bool SkipBlanks(TStream& input) {
  char c = 0;
  while (input.Read(&c, 1) == 1)
    if (static_cast<unsigned char>(c) > ' ') {
      input.Seek(-1, TSeekOrigin::soCurrent);
      return true;
    }
  return false;
}

}  // namespace

// Every round puts a new parser on the rest of the input and relies on its destructor to step back
// to the next component. Input with nothing but blanks gives just the end byte.
void ObjectTextListToBinary(TStream& input, TStream& output) {
  while (SkipBlanks(input)) ObjectTextToBinary(input, output);
  const uint8_t endOfList = 0;
  output.WriteBuffer(&endOfList, 1);
}
