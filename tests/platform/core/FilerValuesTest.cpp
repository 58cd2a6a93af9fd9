/*
 * Checks the binary form of single values: TWriter puts a type code before each value and TReader
 * uses it to decode, convert, skip or reject. Small helpers turn writer calls into a byte string
 * and a byte string into a readable stream, so tests can compare exact bytes or feed in damaged
 * ones. Multi-byte numbers are stored low byte first.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/core/Filer.h"

namespace {

std::string Bytes(TMemoryStream& stream) {
  return std::string(reinterpret_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
}

// Runs the given writer calls on a new stream and returns the bytes they produce.
template <typename Write> std::string Written(Write write) {
  TMemoryStream stream;
  {
    TWriter writer(stream);
    write(writer);
    // Moves what the writer still buffers into the stream before Bytes copies it.
    writer.FlushBuffer();
  }
  return Bytes(stream);
}

struct TBytesStream : TMemoryStream {
  explicit TBytesStream(const std::string& bytes) {
    WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    // Writing leaves the position at the end, so it is set back for a reader to start at the first
    // byte.
    SetPosition(0);
  }
};

// Big5 text whose trail bytes include 0x5C and the 0x40-0x7E range.
const std::string kBig5 = "\xB3\x5C\xA5\x5C\xBB\x5C\xA4\x40\xA4\x41";  // 許功蓋一乙

}  // namespace

TEST(WriterValues, IntegersTakeTheSmallestCode) {
  // Codes 02, 03, 04 and 13 are followed by 1, 2, 4 and 8 bytes. 128 no longer fits a signed byte
  // and takes two; -32769 is FFFF7FFF in 32 bits, stored as FF 7F FF FF. The explicit lengths keep
  // zero bytes, at which a plain C string would end.
  const struct {
    int64_t value;
    std::string bytes;
  } cases[] = {
      {127, std::string("\x02\x7F", 2)},
      {-128, std::string("\x02\x80", 2)},
      {128, std::string("\x03\x80\x00", 3)},
      {-32768, std::string("\x03\x00\x80", 3)},
      {-32769, std::string("\x04\xFF\x7F\xFF\xFF", 5)},
      {INT32_MAX, std::string("\x04\xFF\xFF\xFF\x7F", 5)},
      {int64_t{INT32_MAX} + 1, std::string("\x13\x00\x00\x00\x80\x00\x00\x00\x00", 9)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Written([&](TWriter& w) { w.WriteInteger(c.value); }), c.bytes) << c.value;
  }
}

TEST(WriterValues, StringsTakeTheShortestFaithfulForm) {
  const std::string chinese = kBig5;
  // The sizes decide the type. "ab" with one Chinese character takes 5 bytes in UTF-8 and 6 in
  // UTF-16, so UTF-8 wins; the five characters of kBig5 take 15 against 10, so UTF-16 wins. The
  // 300 letters are too long for the one-byte length of vaString.
  const struct {
    std::string text;
    TValueType type;
  } cases[] = {
      {"Caption", TValueType::vaString},
      {std::string(300, 'x'), TValueType::vaLString},
      {"ab\xA4\xA4", TValueType::vaUTF8String},  // two letters and one Chinese character
      {chinese, TValueType::vaWString},          // Chinese only: UTF-8 would need 3 bytes a character
      {"", TValueType::vaString},
      {"ab\xA4", TValueType::vaString},  // a lone lead byte cannot be mapped and stays a byte
  };
  for (const auto& c : cases) {
    const std::string bytes = Written([&](TWriter& w) { w.WriteString(c.text); });
    EXPECT_EQ(static_cast<TValueType>(bytes[0]), c.type) << c.text;
    TBytesStream stream(bytes);
    TReader reader(stream);
    EXPECT_EQ(reader.ReadString(), c.text);
  }
  // The first four Big5 bytes are two characters. After code 12 comes a four-byte count of
  // characters, not bytes, then U+8A31 and U+529F with the low byte first.
  EXPECT_EQ(Written([&](TWriter& w) { w.WriteString(chinese.substr(0, 4)); }),
            std::string("\x12\x02\x00\x00\x00\x31\x8A\x9F\x52", 9));
}

TEST(WriterValues, EveryValueReadsBack) {
  const std::string bytes = Written([](TWriter& w) {
    w.WriteListBegin();
    w.WriteInteger(-5);
    w.WriteInteger(1234567890123);
    w.WriteFloat(2.75L);
    w.WriteSingle(1.25f);
    w.WriteCurrency(123456);
    w.WriteDate(45000.25);
    w.WriteBoolean(true);
    w.WriteBoolean(false);
    w.WriteIdent("clWhite");
    w.WriteIdent("nil");
    w.WriteChar('A');
    w.WriteSet({"fsBold", "fsItalic"});
    w.WriteBinary([](TStream& s) { s.WriteBuffer("\x01\x02\x03", 3); });
    w.WriteString(kBig5);
    w.WriteListEnd();
  });
  TBytesStream stream(bytes);
  TReader r(stream);
  // Values carry no names, so the reads must follow the order of the writes. The floating-point
  // samples are exact in binary, which lets them be compared for equality.
  r.ReadListBegin();
  EXPECT_EQ(r.ReadInteger(), -5);
  EXPECT_EQ(r.ReadInt64(), 1234567890123);
  EXPECT_EQ(r.ReadFloat(), 2.75L);
  EXPECT_EQ(r.ReadSingle(), 1.25f);
  EXPECT_EQ(r.ReadCurrency(), 123456);
  EXPECT_EQ(r.ReadDate(), 45000.25);
  EXPECT_TRUE(r.ReadBoolean());
  EXPECT_FALSE(r.ReadBoolean());
  EXPECT_EQ(r.ReadIdent(), "clWhite");
  EXPECT_EQ(r.ReadIdent(), "nil");
  EXPECT_EQ(r.ReadChar(), 'A');
  EXPECT_EQ(r.ReadSet(), (std::vector<std::string>{"fsBold", "fsItalic"}));
  // Binary data is skipped here and read through DefineBinaryProperty elsewhere.
  r.SkipValue();
  EXPECT_EQ(r.ReadString(), kBig5);
  // EndOfList only looks ahead: the end marker is still there for ReadListEnd to consume.
  EXPECT_TRUE(r.EndOfList());
  r.ReadListEnd();
  EXPECT_EQ(r.Position(), static_cast<int64_t>(bytes.size()));
}

TEST(ReaderValues, IntegersWidenToFloatsButNotTheOtherWay) {
  // The bytes hold the 16-bit integer 0x012C, which is 300, and then the one-letter string "x".
  TBytesStream stream(std::string("\x03\x2C\x01\x06\x01x", 6));
  TReader r(stream);
  EXPECT_EQ(r.ReadFloat(), 300.0L);
  try {
    r.ReadInteger();
    FAIL() << "a string read as an integer";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), "Invalid property value");
  }
}

TEST(ReaderValues, TruncatedValuesAndBadSignatures) {
  // The first value promises four bytes and has two, the second announces 16 and has three, the
  // third lacks its length byte. "abc" is a separate literal because its letters are hex digits
  // and would join the escape before it.
  const std::string truncated[] = {std::string("\x04\x01\x02", 3), std::string("\x0C\x10\x00\x00\x00" "abc", 8),
                                   std::string("\x06", 1)};
  for (const std::string& bytes : truncated) {
    TBytesStream stream(bytes);
    TReader r(stream);
    try {
      r.SkipValue();
      FAIL() << "read past the end";
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Message(), "Stream read error");
    }
  }
  TBytesStream stream("TPF1");
  TReader r(stream);
  try {
    r.ReadSignature();
    FAIL() << "signature accepted";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), "Invalid stream format");
  }
}

TEST(ReaderValues, LeavesTheStreamRightAfterWhatItRead) {
  // Two integers of two bytes each lie in the stream and one is read. Once the reader is gone the
  // position must be 2, where the second value starts, however far the reader buffered ahead.
  TBytesStream stream(std::string("\x02\x07\x02\x08", 4));
  {
    TReader r(stream);
    EXPECT_EQ(r.ReadInteger(), 7);
  }
  EXPECT_EQ(stream.Position(), 2);
}
