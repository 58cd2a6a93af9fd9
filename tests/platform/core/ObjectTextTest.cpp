/*
 * Checks the conversion of streamed objects between the binary form and its text form, in both
 * directions. TBin assembles binary fixtures by hand, OneValue and Ended wrap a single property
 * value into a complete object, and ToText and ToBinary run the converters over string streams.
 * Most checks compare whole outputs, so a changed byte, blank or line break fails them. The later
 * tests cover code-page strings, parser messages, nesting limits and lengths that exceed the
 * stream.
 */
#include "platform/core/ObjectText.h"

#include <gtest/gtest.h>

#include "platform/core/Filer.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/Parser.h"

namespace {

std::string ToText(const std::string& binary) {
  TStringStream input(binary);
  TStringStream output;
  ObjectBinaryToText(input, output);
  return output.DataString();
}

std::string ToBinary(const std::string& text) {
  TStringStream input(text);
  TStringStream output;
  ObjectTextToBinary(input, output);
  return output.DataString();
}

// Builds binary streams byte by byte, so that fixtures show the format itself.
struct TBin {
  std::string b;
  TBin& Raw(const std::string& bytes) { b += bytes; return *this; }
  TBin& Byte(int v) { b += static_cast<char>(v); return *this; }
  // The length goes into one byte, so a string here may have at most 255 bytes; longer ones need a
  // value code with a four-byte length.
  TBin& Str(const std::string& s) { return Byte(static_cast<int>(s.size())).Raw(s); }
  // Copies the value as it lies in memory, which gives little-endian bytes on a little-endian
  // machine.
  template <typename T> TBin& Le(T v) { b.append(reinterpret_cast<const char*>(&v), sizeof v); return *this; }
  // Takes the 10 bytes that carry an x87 extended value and leaves out the padding that sizeof
  // would include. This relies on long double having that layout.
  TBin& Ext(long double v) { b.append(reinterpret_cast<const char*>(&v), 10); return *this; }
  TBin& Prop(const std::string& name, int code) { return Str(name).Byte(code); }
};

// "TPF0", class "T", no name, one property "V" of the given code; the value follows.
TBin OneValue(int code) { return TBin().Raw("TPF0").Str("T").Str("").Prop("V", code); }
// The first zero ends the property list, the second the list of children. The builder is taken by
// value, so the caller's copy stays open.
std::string Ended(TBin bin) { return bin.Byte(0).Byte(0).b; }

// Five characters in ten bytes. The first three have 0x5C, the backslash, as second byte, and the
// others have '@' and 'A', so code that looks at single bytes would misread them.
const std::string kBig5 = "\xB3\x5C\xA5\x5C\xBB\x5C\xA4\x40\xA4\x41";  // 許功蓋一乙

// One property of every value code, a collection with and without index, and a child
// with the inherited and child-position prefix.
std::string EveryValueFixture() {
  TBin f;
  f.Raw("TPF0").Str("TTestRoot").Str("Root");
  // Each element carries its own code: 2, 3, 4 and 19 for integers of 1, 2, 4 and 8 bytes. The
  // closing zero ends the list.
  f.Prop("List", 1).Byte(2).Byte(1).Byte(3).Le<int16_t>(300).Byte(4).Le<int32_t>(-70000).Byte(19).Le<int64_t>(5000000000).Byte(0);
  f.Prop("Extended", 5).Ext(1.5L);
  f.Prop("Text", 6).Str("it's\r\n");
  f.Prop("Color", 7).Str("clRed");
  f.Prop("No", 8);
  f.Prop("Yes", 9);
  f.Prop("Data", 10).Le<uint32_t>(3).Raw("\x01\xAB\xFF");
  // A set has no count; the empty string ends its names.
  f.Prop("Style", 11).Str("fsBold").Str("fsItalic").Str("");
  // 300 bytes do not fit a one-byte length, hence code 12 with four length bytes.
  f.Prop("Long", 12).Le<uint32_t>(300).Raw(std::string(300, 'x'));
  f.Prop("Ref", 13);
  // The first item has an index, written as the integer value 0 (bytes 2, 0), before the byte 1
  // that opens it. The second opens directly. Each item ends with a zero, and one more zero ends
  // the collection.
  f.Prop("Items", 14).Byte(2).Byte(0).Byte(1).Prop("Width", 2).Byte(5).Byte(0).Byte(1).Byte(0).Byte(0);
  f.Prop("Single", 15).Le<float>(1.5f);
  // Currency is an integer of ten-thousandths: 123456 stands for 12.3456.
  f.Prop("Money", 16).Le<int64_t>(123456);
  f.Prop("When", 17).Le<double>(45000.5);
  // The length counts 16-bit units, not bytes. In decimal, 0x8A31 is 35377 and 0x529F is 21151,
  // the codes expected in the text.
  f.Prop("Wide", 18).Le<uint32_t>(2).Le<char16_t>(u'\x8A31').Le<char16_t>(u'\x529F');
  // This length counts bytes: two letters plus three bytes that encode U+8A31.
  f.Prop("Utf8", 20).Le<uint32_t>(5).Raw("ab\xE8\xA8\xB1");
  f.Prop("Nothing", 0);
  // Ends the root's properties; what follows are its children.
  f.Byte(0);
  // The prefix byte 0xF3 marks the child as both inherited and positioned, and the position
  // follows as the integer value 4. The two zeros end the child's properties and children; the
  // zero on the next line ends the root's children.
  f.Byte(0xF3).Byte(2).Byte(4).Str("TTestChild").Str("Child").Byte(0).Byte(0);
  f.Byte(0);
  return f.b;
}

// Must stay above kEveryValueText, whose initializer reads it: constants of one source file are
// initialized in the order of their definition. The 300 characters of Long split into 4 * 64 + 44.
const std::string kX64(64, 'x');
const std::string kEveryValueText =
    "object Root: TTestRoot\r\n"
    "  List = (\r\n"
    "    1\r\n"
    "    300\r\n"
    "    -70000\r\n"
    "    5000000000)\r\n"
    "  Extended = 1.500000000000000000\r\n"
    "  Text = 'it'#39's'#13#10\r\n"
    "  Color = clRed\r\n"
    "  No = False\r\n"
    "  Yes = True\r\n"
    "  Data = {01ABFF}\r\n"
    "  Style = [fsBold, fsItalic]\r\n"
    "  Long = \r\n"
    "    '" + kX64 + "' +\r\n    '" + kX64 + "' +\r\n    '" + kX64 + "' +\r\n    '" + kX64 + "' +\r\n"
    "    '" + kX64.substr(0, 44) + "'\r\n"
    "  Ref = nil\r\n"
    "  Items = <\r\n"
    "    item [0]\r\n"
    "      Width = 5\r\n"
    "    end\r\n"
    "    item\r\n"
    "    end>\r\n"
    "  Single = 1.5s\r\n"
    "  Money = 12.3456c\r\n"
    "  When = 45000.5d\r\n"
    "  Wide = #35377#21151\r\n"
    "  Utf8 = 'ab'#35377\r\n"
    "  Nothing = Null\r\n"
    "  inherited Child: TTestChild [4]\r\n"
    "  end\r\n"
    "end\r\n";

}  // namespace

TEST(ObjectText, EveryValueCodeConvertsToTextAndBack) {
  const std::string binary = EveryValueFixture();
  EXPECT_EQ(ToText(binary), kEveryValueText);
  // Equal bytes mean that the way back also picks the same value codes, for example two bytes for
  // 300 and four for -70000.
  EXPECT_EQ(ToBinary(kEveryValueText), binary);
}

TEST(ObjectText, LeavesTheStreamsAtTheEndOfTheObject) {
  // The extra signature stands for a following object. The converter must stop in front of it, so
  // that a caller can go on reading from the same stream.
  TStringStream input(EveryValueFixture() + "TPF0");
  TStringStream output;
  ObjectBinaryToText(input, output);
  EXPECT_EQ(input.Position(), static_cast<int64_t>(EveryValueFixture().size()));

  TStringStream text(kEveryValueText + "object Next: TTestRoot\r\nend\r\n");
  TStringStream binary;
  ObjectTextToBinary(text, binary);
  // The position must be exactly at the next object's first word, past the line break after "end".
  EXPECT_EQ(text.DataString().substr(static_cast<size_t>(text.Position()), 6), "object");
}

TEST(ObjectText, ATextListBecomesABinaryListWithItsEnd) {
  const std::string second = "object Next: TTestRoot\r\nend\r\n";
  TStringStream text(kEveryValueText + "\r\n  " + second + "\r\n\r\n");
  TStringStream binary;
  ObjectTextListToBinary(text, binary);
  // The objects stand one after another, and a single zero byte ends the list. Blank lines and
  // indentation between them leave no trace, and text of blanks alone gives just that zero.
  EXPECT_EQ(binary.DataString(), ToBinary(kEveryValueText) + ToBinary(second) + std::string(1, '\0'));
  TStringStream empty(" \r\n"), nothing;
  ObjectTextListToBinary(empty, nothing);
  EXPECT_EQ(nothing.DataString(), std::string(1, '\0'));
}

TEST(ObjectText, FloatsKeepTheirValuesThroughText) {
  // Extended values taken from doubles come back bit for bit when 16 digits show them.
  for (double value : {0.1, -2.5, 1234.5678, 1e20, 0.0, -0.0, 3.0e-7, 0.0254}) {
    const std::string binary = Ended(OneValue(5).Ext(value));
    EXPECT_EQ(ToBinary(ToText(binary)), binary) << ToText(binary);
  }
  const std::string single = Ended(OneValue(15).Le<float>(0.1f));
  // The text shows the float's real value to 15 digits, not 0.1; read back and rounded to single
  // precision, it gives the same four bytes.
  EXPECT_EQ(ToText(single), "object T\r\n  V = 0.100000001490116s\r\nend\r\n");
  EXPECT_EQ(ToBinary(ToText(single)), single);
  EXPECT_EQ(ToText(Ended(OneValue(5).Ext(1e20L))), "object T\r\n  V = 1E20\r\nend\r\n");
  EXPECT_EQ(ToText(Ended(OneValue(17).Le<double>(0.000001))), "object T\r\n  V = 1E-6d\r\nend\r\n");
  EXPECT_EQ(ToText(Ended(OneValue(16).Le<int64_t>(-50000))), "object T\r\n  V = -5c\r\nend\r\n");
}

TEST(ObjectText, Big5StringsSurviveAndLongLinesNeverSplitACharacter) {
  // A raw code-page string of 40 two-byte characters: 80 bytes, cut after 64.
  std::string big5;
  for (int i = 0; i < 8; ++i) big5 += kBig5;
  const std::string odd = "x" + big5;  // shifts every character by one byte
  for (const std::string& text : {big5, odd}) {
    const std::string binary = Ended(OneValue(6).Str(text));
    const std::string converted = ToText(binary);
    const size_t cut = converted.find("' +\r\n");
    ASSERT_NE(cut, std::string::npos) << converted;
    const std::string firstLine = converted.substr(converted.find("'") + 1, cut - converted.find("'") - 1);
    EXPECT_EQ(firstLine, text.substr(0, firstLine.size()));
    // In big5, 64 bytes are 32 whole characters. In odd, the leading x and 31 characters fill 63
    // bytes, so a cut at 64 would part the next character's two bytes, and the line ends one byte
    // sooner.
    EXPECT_EQ(firstLine.size(), text == odd ? 63u : 64u);

    // Back in binary the string takes the Unicode form; its code-page bytes are the same.
    TStringStream input(converted);
    TStringStream output;
    ObjectTextToBinary(input, output);
    output.SetPosition(0);
    TReader reader(output);
    // The reader moves strictly forward: signature, class name and empty object name have to be
    // consumed before the property name can be read.
    reader.ReadSignature();
    reader.ReadStr();
    reader.ReadStr();
    EXPECT_EQ(reader.ReadStr(), "V");
    EXPECT_EQ(reader.ReadString(), text);
  }
}

TEST(ObjectText, BytesTheCodePageCannotMapStayBytesInBothForms) {
  // The byte has no Unicode equivalent, so it must stay raw between the quotes, and the closing
  // quote must not be taken for its second byte.
  const std::string binary = Ended(OneValue(6).Str("ab\xA4"));  // a lead byte without its trail byte
  EXPECT_EQ(ToText(binary), "object T\r\n  V = 'ab\xA4'\r\nend\r\n");
  EXPECT_EQ(ToBinary(ToText(binary)), binary);
}

TEST(ObjectText, BinaryDataOf32BytesOrMoreGoesOnLinesOf32) {
  std::string hex32;
  for (int i = 0; i < 32; ++i) hex32 += "5A";
  const std::string binary = Ended(OneValue(10).Le<uint32_t>(40).Raw(std::string(40, '\x5A')));
  // The 40 bytes make one line of 32, or 64 digits, and one of 8, or 16 digits. Long data starts
  // on the line below the brace.
  EXPECT_EQ(ToText(binary), "object T\r\n  V = {\r\n    " + hex32 + "\r\n    " + hex32.substr(0, 16) + "}\r\nend\r\n");
  EXPECT_EQ(ToBinary(ToText(binary)), binary);
}

TEST(ObjectText, TextErrorsNameTheLine) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"object A: T\r\n  P = 'open\r\nend\r\n", "Invalid string constant on line 2"},
      {"object A: T\r\n  P = 1\r\n  = 2\r\nend\r\n", "Identifier expected on line 3"},
      {"object A: T\r\n  P 1\r\nend\r\n", "'=' expected on line 2"},
      {"thing A: T\r\nend\r\n", "'object' expected on line 1"},
      {"object A: T\r\n  P = 'a' +\r\n    5\r\nend\r\n", "String expected on line 3"},
      {"object A: T\r\n  P = {0A1}\r\nend\r\n", "Invalid binary value on line 2"},
      {"object A: T\r\n  P = )\r\nend\r\n", "Invalid property value on line 2"},
      {"object A: T [x]\r\nend\r\n", "Number expected on line 1"},
  };
  for (const auto& c : cases) {
    try {
      ToBinary(c.text);
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const EParserError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
}

TEST(ObjectText, NumbersUseAPointWhateverTheProcessSeparatorAndItComesBack) {
  const char saved = FormatSettings().DecimalSeparator;
  FormatSettings().DecimalSeparator = ',';
  EXPECT_EQ(ToText(Ended(OneValue(5).Ext(0.5L))), "object T\r\n  V = 0.500000000000000000\r\nend\r\n");
  EXPECT_EQ(ToBinary("object T\r\n  V = 0.5\r\nend\r\n"), Ended(OneValue(5).Ext(0.5L)));
  // A conversion that breaks off with an error must leave the comma in place too, as the next
  // check confirms.
  EXPECT_THROW(ToBinary("object T\r\n  V = )\r\nend\r\n"), EParserError);
  EXPECT_EQ(FormatSettings().DecimalSeparator, ',');
  FormatSettings().DecimalSeparator = saved;
}

TEST(ObjectText, ALeadByteBeforeACharacterThatCannotBeQuotedEndsAsCodes) {
  // A line feed or a quote cannot stand plainly inside the quotes, so the string is closed after
  // the lead byte and the character follows as #10 or #39. Joining the lead byte with whatever
  // comes next would lose the boundary. The last case reopens the quotes afterwards.
  const struct {
    std::string value;
    std::string text;
  } cases[] = {
      {"\xA4\n", "'\xA4'#10"},
      {"\xA4'", "'\xA4'#39"},
      {"ab\xA4\r\n", "'ab\xA4'#13#10"},
      {kBig5 + "\xA4'" + kBig5, "'" + kBig5 + "\xA4'#39'" + kBig5 + "'"},
  };
  for (const auto& c : cases) {
    const std::string binary = Ended(OneValue(6).Str(c.value));
    const std::string text = ToText(binary);
    EXPECT_EQ(text, "object T\r\n  V = " + c.text + "\r\nend\r\n");
    EXPECT_EQ(ToBinary(text), binary);
  }
}

TEST(ObjectText, NestingDeeperThanTheLimitIsAReadErrorInBothDirections) {
  const std::string message = "Stream nesting deeper than " + std::to_string(kMaxStreamNesting) + " levels";
  const auto nestedObjects = [](int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "object T\r\n";
    for (int i = 0; i < depth; ++i) text += "end\r\n";
    return text;
  };
  const auto nestedLists = [](int depth) { return "object T\r\n  V = " + std::string(depth, '(') + std::string(depth, ')') + "\r\nend\r\n"; };
  // Depths just inside the limit must pass both ways. Lists get one level less because an object
  // already surrounds them.
  for (const std::string& text : {nestedObjects(kMaxStreamNesting - 1), nestedLists(kMaxStreamNesting - 2)})
    EXPECT_NO_THROW(ToText(ToBinary(text)));
  for (const std::string& text : {nestedObjects(100'000), nestedLists(100'000)}) {
    try {
      ToBinary(text);
      ADD_FAILURE() << "accepted";
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Message(), message);
    }
  }
  // These lists and objects are opened but not closed. The limit therefore has to act before the
  // data runs out, which would also raise EReadError but with another message; hence the check on
  // the text.
  TBin lists = OneValue(1);
  for (int i = 0; i < 100'000; ++i) lists.Byte(1);
  TBin objects = TBin().Raw("TPF0");
  for (int i = 0; i < 100'000; ++i) objects.Str("T").Str("").Byte(0);
  for (const TBin& binary : {lists, objects}) {
    try {
      ToText(binary.b);
      ADD_FAILURE() << "accepted";
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Message(), message);
    }
  }
}

TEST(ObjectText, LengthsBeyondTheStreamAreReadErrorsNotAllocations) {
  // Each length claims far more than the few bytes that follow. For the wide string the claim
  // counts units, so 0x7FFFFFFF asks for twice as many bytes.
  const TBin cases[] = {
      OneValue(12).Le<uint32_t>(0xFFFFFFF0).Raw("abc"),  // long string
      OneValue(10).Le<uint32_t>(0xFFFFFFF0).Raw("abc"),  // binary
      OneValue(18).Le<uint32_t>(0x7FFFFFFF).Raw("abc"),  // wide string
      OneValue(20).Le<uint32_t>(0xFFFFFFF0).Raw("abc"),  // UTF-8 string
  };
  for (const TBin& c : cases) {
    try {
      ToText(Ended(c));
      ADD_FAILURE() << "accepted";
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Message(), "Stream read error");
    }
  }
}

TEST(ObjectText, AnEmptyBinaryBlockConvertsBothWays) {
  const std::string binary = Ended(OneValue(10).Le<uint32_t>(0));
  EXPECT_EQ(ToText(binary), "object T\r\n  V = {}\r\nend\r\n");
  EXPECT_EQ(ToBinary(ToText(binary)), binary);
}
