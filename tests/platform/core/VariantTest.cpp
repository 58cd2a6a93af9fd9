/*
 * Checks how a Variant reports its type, converts, compares and holds text. Conversions are driven
 * by tables and single cases, with failures told apart as a wrong type or an overflow. The last
 * test runs texts of several lengths through copy, move and assignment, because short and long
 * texts are stored differently and each path must keep the bytes and release the old storage.
 */
#include "platform/core/Variant.h"

#include "platform/core/Exceptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Variant, TypeCodes) {
  EXPECT_EQ(VarType(Variant()), varEmpty);
  EXPECT_EQ(VarType(Null()), varNull);
  EXPECT_EQ(VarType(Variant(1)), varInteger);
  EXPECT_EQ(VarType(Variant(int64_t{1})), varInt64);
  EXPECT_EQ(VarType(Variant(1.5)), varDouble);
  EXPECT_EQ(VarType(Variant("x")), varString);
  EXPECT_EQ(VarType(VarFromDateTime(1.0)), varDate);
  EXPECT_EQ(VarType(Variant(Currency::FromInt(1))), varCurrency);
  // The result carries the type asked for, although a Variant built from the same 7 would be
  // varInteger.
  EXPECT_EQ(VarType(VarAsType(Variant(7), varSmallint)), varSmallint);
}

TEST(Variant, WideTextReadsAsText) {
  const Variant wide = Variant("12.5").AsType(varOleStr);
  EXPECT_EQ(VarType(wide), varOleStr);
  EXPECT_EQ(wide.AsString(), "12.5");
  EXPECT_DOUBLE_EQ(wide.AsDouble(), 12.5);
  EXPECT_EQ(Variant("7").AsType(varOleStr).AsInteger(), 7);
  EXPECT_TRUE(Variant("True").AsType(varOleStr).AsBoolean());
  EXPECT_EQ(Variant(std::string(20, 'w')).AsType(varOleStr).AsType(varString).AsString(), std::string(20, 'w'));
}

// Each row reads one value in three ways. True counts as -1, and halves round to the even
// neighbour, so 2.5 gives 2 and 3.5 gives 4. Currency holds ten-thousandths, so a raw 25000 is
// 2.5. A leading space does not stop a text from being read as a number.
TEST(Variant, ConversionTable) {
  // value, as string, as double, as integer
  struct {
    Variant Value;
    const char* Text;
    double Number;
    int32_t Integer;
  } cases[] = {
      {Variant(), "", 0, 0},
      {Variant(true), "True", -1, -1},
      {Variant(false), "False", 0, 0},
      {Variant(42), "42", 42, 42},
      {Variant(2.5), "2.5", 2.5, 2},         // to even
      {Variant(3.5), "3.5", 3.5, 4},
      {Variant(-2.5), "-2.5", -2.5, -2},
      {Variant(Currency::FromRaw(25000)), "2.5", 2.5, 2},
      {Variant(" 12.75"), " 12.75", 12.75, 13},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.Value.AsString(), c.Text);
    EXPECT_EQ(c.Value.AsInteger(), c.Integer) << c.Text;
    EXPECT_DOUBLE_EQ(c.Value.AsDouble(), c.Number) << c.Text;
  }
  EXPECT_EQ(VarFromDateTime(EncodeDate(2026, 3, 4)).AsString(), "2026/03/04");
  EXPECT_DOUBLE_EQ(Variant("2026/03/04").AsDateTime(), EncodeDate(2026, 3, 4));
  EXPECT_EQ(Variant("$10").AsInteger(), 16);  // a hexadecimal integer text is no float text
  EXPECT_THROW(Variant("$10").AsDouble(), EVariantTypeCastError);
  EXPECT_TRUE(Variant("true").AsBoolean());
  EXPECT_TRUE(Variant(0.1).AsBoolean());
  // 1.23456 times 10,000 is 12345.6, which rounds to 12346.
  EXPECT_EQ(Variant("1.23456").AsCurrency().Raw(), 12346);
}

TEST(Variant, ConversionErrors) {
  try {
    Null().AsString();
    FAIL();
  } catch (const EVariantError& e) {
    // The handler takes the base class by reference, so ClassName still tells the class that was
    // thrown.
    EXPECT_STREQ(e.ClassName(), "EVariantTypeCastError");
    EXPECT_EQ(e.Message(), "Could not convert variant of type (Null) into type (String)");
  }
  try {
    Variant("abc").AsDouble();
    FAIL();
  } catch (const EVariantTypeCastError& e) {
    EXPECT_EQ(e.Message(), "Could not convert variant of type (String) into type (Double)");
  }
  // VarToStr gives an empty text for Null, where AsString throws.
  EXPECT_EQ(VarToStr(Null()), "");
  EXPECT_THROW(Variant(int64_t{1} << 40).AsInteger(), EVariantOverflowError);
  // A byte ends at 255, so 300 is reported as an overflow and not cut to 44.
  EXPECT_THROW(VarAsType(Variant(300), varByte), EVariantOverflowError);
  EXPECT_THROW(Variant(1e300).AsInt64(), EVariantOverflowError);
}

TEST(Variant, Comparison) {
  using R = TVariantRelationship;
  EXPECT_EQ(VarCompareValue(Variant(), Variant()), R::vrEqual);
  EXPECT_EQ(VarCompareValue(Null(), Null()), R::vrEqual);
  // Null and empty each equal themselves but not each other, and Null against a number is unequal,
  // not less or greater.
  EXPECT_EQ(VarCompareValue(Null(), Variant()), R::vrNotEqual);
  EXPECT_EQ(VarCompareValue(Variant(1), Null()), R::vrNotEqual);
  EXPECT_EQ(VarCompareValue(Variant(1), Variant(2.5)), R::vrLessThan);
  EXPECT_EQ(VarCompareValue(Variant("10"), Variant(9)), R::vrGreaterThan);  // a text with a number: as numbers
  EXPECT_EQ(VarCompareValue(Variant("10"), Variant("9")), R::vrLessThan);   // two texts: as texts
  // These are 2^53 + 1 and 2^53. As doubles both would be 9007199254740992 and compare equal, so
  // two integers must be compared as integers.
  EXPECT_EQ(VarCompareValue(Variant(int64_t{9007199254740993}), Variant(int64_t{9007199254740992})), R::vrGreaterThan);
  EXPECT_EQ(VarCompareValue(Variant(Currency::FromRaw(1)), Variant(Currency::FromRaw(2))), R::vrLessThan);
  EXPECT_TRUE(Variant(2) == Variant(2.0));
  EXPECT_FALSE(Variant("a") == Variant("A"));
}

}  // namespace

namespace {
TEST(Variant, OtherIntegerTypesAreInt64) {
  EXPECT_EQ(VarType(Variant(static_cast<long long>(5))), varInt64);
  EXPECT_EQ(VarType(Variant(std::size_t{5})), varInt64);
  EXPECT_EQ(VarType(Variant(static_cast<int16_t>(5))), varInteger);
  EXPECT_EQ(VarType(Variant(5u)), varLongWord);
}

// Texts up to 13 bytes lie in the value, longer ones in a block of their own:
// both kinds, and the edge between them, survive copies, moves and conversions.
TEST(Variant, TextsKeepTheirBytesWhereverTheyAreHeld) {
  const std::string big5 = "\xA4\xA4\xA4\xE5\x5C";  // "中文" and a trail-byte backslash
  // Lengths 13 and 14 lie on either side of the limit for text held in the value. The last text
  // has its length given as 10, since a plain literal would end at the nul byte.
  for (const std::string& text : {std::string(), std::string("a"), std::string(13, 'x'), std::string(14, 'y'),
                                  std::string(1000, 'z'), big5, std::string("nul\0inside", 10)}) {
    const Variant original(text);
    Variant copy(original);
    EXPECT_EQ(copy.AsString(), text);
    Variant moved(std::move(copy));
    EXPECT_EQ(moved.AsString(), text);
    EXPECT_EQ(copy.VarType(), varString);  // what a moved text leaves: an empty text
    EXPECT_EQ(copy.AsString(), "");
    Variant assigned(3.5);
    assigned = original;
    EXPECT_EQ(assigned.AsString(), text);
    assigned = Variant(7);  // a long text's block goes, the number takes its place
    EXPECT_EQ(assigned.AsInteger(), 7);
    assigned = original;
    // Assigning a value to itself must not free a long text's block before its bytes are copied.
    assigned = assigned;
    EXPECT_EQ(assigned.AsString(), text);
    EXPECT_EQ(Variant(int32_t(42)).AsType(varString).AsString(), "42");
    EXPECT_EQ(original.AsType(varString).AsString(), text);
    EXPECT_EQ(VarCompareValue(original, Variant(text)), TVariantRelationship::vrEqual);
  }
  // At 40 bytes each element has a block of its own, so growing the vector also tests that the
  // blocks change hands correctly.
  std::vector<Variant> record(3, Variant(std::string(40, 'r')));
  record.resize(100);  // moved on growth
  EXPECT_EQ(record[2].AsString(), std::string(40, 'r'));
  EXPECT_TRUE(record[99].IsEmpty());
}

}  // namespace
