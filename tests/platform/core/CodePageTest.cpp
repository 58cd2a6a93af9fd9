#include "platform/core/CodePage.h"

#include "platform/core/Exceptions.h"

#include <gtest/gtest.h>

#include "tests/support/CodePageScope.h"

namespace {

// 功 (A5 5C: trail "\"), 許 (B3 5C), 一 (A4 40), 年 (A6 7E), 地 (A6 61: trail "a").
const std::string kBig5 = "A\xA5\x5C" "B\xB3\x5C\xA4\x40\xA6\x7E\xA6\x61" "z";

TEST(CodePage, DefaultIsBig5) { EXPECT_EQ(ActiveCodePage(), CP_BIG5); }

TEST(CodePage, StepsOverBig5TrailBytes) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < kBig5.size(); i = NextCharIndex(kBig5, i)) starts.push_back(i);
  EXPECT_EQ(starts, (std::vector<std::size_t>{0, 1, 3, 4, 6, 8, 10, 12}));
  EXPECT_EQ(CharCount(kBig5), 8u);
  EXPECT_EQ(ByteType(kBig5, 1), TMbcsByteType::mbLeadByte);
  EXPECT_EQ(ByteType(kBig5, 2), TMbcsByteType::mbTrailByte);  // the "\" of 功
  EXPECT_EQ(ByteType(kBig5, 3), TMbcsByteType::mbSingleByte);
  EXPECT_EQ(ByteType(kBig5, 11), TMbcsByteType::mbTrailByte);  // the "a" of 地
  EXPECT_EQ(CharBoundary(kBig5, 2), 1u);
  EXPECT_EQ(CharBoundary(kBig5, 5), 4u);
  EXPECT_EQ(TruncateChars(kBig5, 3), "A\xA5\x5C");
  EXPECT_EQ(TruncateChars(kBig5, 2), "A");
  EXPECT_EQ(CharLength("\xA5", 0), 1u);  // a lone lead byte at the end
}

TEST(CodePage, ConvertsBig5ToUnicodeAndBack) {
  const std::string utf8 = "A功B許一年地z";
  EXPECT_EQ(ToUTF8(kBig5), utf8);
  EXPECT_EQ(FromUTF8(utf8), kBig5);
  EXPECT_EQ(ToUTF16(kBig5), u"A功B許一年地z");
  EXPECT_EQ(FromUTF16(u"A功B許一年地z"), kBig5);
  EXPECT_EQ(ToUTF32(kBig5), U"A功B許一年地z");
}

TEST(CodePage, UnconvertibleBytesBecomeSubstitutes) {
  EXPECT_EQ(ToUTF8("a\xA5"), "a\xEF\xBF\xBD");                // truncated pair
  EXPECT_EQ(ToUTF8("a\xFF" "b"), "a\xEF\xBF\xBD" "b");        // not a CP950 byte
  EXPECT_EQ(FromUTF8("x\xC3\xA9y"), "x?y");                    // é has no Big5 form
  EXPECT_EQ(FromUTF8("x\xFFy"), "x?y");                        // broken UTF-8
}

TEST(CodePage, OtherCodePages) {
  EXPECT_EQ(ConvertCodePage("caf\xE9", CP_LATIN1, CP_UTF8), "caf\xC3\xA9");
  EXPECT_EQ(ConvertCodePage("\xA6\x7E", CP_BIG5, CP_LATIN1), "?");
  EXPECT_THROW(SetActiveCodePage(12345), EConvertError);
  {
    TCodePageScope latin(CP_LATIN1);
    EXPECT_EQ(CharCount(kBig5), kBig5.size());
    EXPECT_EQ(ToUTF8("\xE9"), "\xC3\xA9");
  }
  {
    TCodePageScope utf8(CP_UTF8);
    const std::string text = "a\xE5\x8A\x9F\xF0\x9F\x98\x80" "b";  // a 功 😀 b
    EXPECT_EQ(CharCount(text), 4u);
    EXPECT_EQ(TruncateChars(text, 6), "a\xE5\x8A\x9F");
    EXPECT_EQ(ToUTF8(text), text);
  }
  EXPECT_EQ(CodePageCharsetName(CP_BIG5), "big5");
}

}  // namespace
