/*
 * Checks how dataset fields convert, store and display values. Most tests call Make, which builds
 * a one-field dataset with a new record open for editing, then write through one accessor and read
 * through others. The table of TypeCase values runs one shared test body over many field types.
 * Date and time texts depend on the global format settings, which the fixture fixes before a test
 * and restores after it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FormatSettings.h"
#include "platform/db/DBClient.h"

namespace {

// One record with one field of the given type, in edit state.
class FieldTest : public ::testing::Test {
protected:
  // Texts of dates and times follow the user's formats: fix them here.
  void SetUp() override {
    FormatSettings().ShortDateFormat = "yyyy/mm/dd";
    FormatSettings().LongTimeFormat = "hh:nn:ss";
  }
  void TearDown() override { FormatSettings() = Saved; }
  // Copied while the fixture is constructed, before SetUp changes the global settings, so TearDown
  // puts back the values found at the start.
  TFormatSettings Saved = FormatSettings();
  // Append must follow CreateDataSet, because a value can be set only in a record under edit. The
  // record is left unposted; a test that needs the stored value calls Post itself.
  TField* Make(TFieldType type, int size = 0) {
    ds.FieldDefs().Add("F", type, size);
    ds.CreateDataSet();
    ds.Append();
    return ds.FieldByName("F");
  }
  TClientDataSet ds{nullptr};
};

TEST_F(FieldTest, NullReadsAsEmptyValues) {
  TField* f = Make(TFieldType::ftInteger);
  EXPECT_TRUE(f->IsNull());
  EXPECT_EQ(f->AsInteger(), 0);
  EXPECT_EQ(f->AsString(), "");
  EXPECT_EQ(f->DisplayText(), "");
  EXPECT_TRUE(f->AsVariant().IsNull());
  f->SetAsInteger(7);
  EXPECT_FALSE(f->IsNull());
  f->SetAsString("");  // empty text clears a number
  EXPECT_TRUE(f->IsNull());
  f->SetAsVariant(Variant(3));
  f->Clear();
  EXPECT_TRUE(f->IsNull());
}

struct TypeCase {
  TFieldType Type;
  int Size;
  Variant Input;
  std::string AsString;
  // NaN marks a type whose numeric reading is not checked; the test body skips the comparison
  // then, since NaN equals nothing, itself included.
  double AsFloat;
};

class FieldTypeTest : public FieldTest, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(FieldTypeTest, ConvertsToItsTypeAndReadsBack) {
  const TypeCase& c = GetParam();
  TField* f = Make(c.Type, c.Size);
  EXPECT_EQ(f->DataType(), c.Type);
  f->SetAsVariant(c.Input);
  EXPECT_EQ(f->AsString(), c.AsString);
  if (!std::isnan(c.AsFloat)) {
    EXPECT_DOUBLE_EQ(f->AsFloat(), c.AsFloat);
  }
  ds.Post();
  EXPECT_EQ(ds.FieldByName("F")->AsString(), c.AsString);  // the stored value, after posting
}

const double kNoFloat = std::numeric_limits<double>::quiet_NaN();

// The expected values show the conversion rules: BCD with size 4 rounds 3.14159 to 3.1416, a date
// drops the .75 of day 45000.75, and a time keeps only the .5 of 45000.5, which is noon. The text
// 06:00:00 is a quarter of a day, hence 45000.25.
INSTANTIATE_TEST_SUITE_P(
    Types, FieldTypeTest,
    ::testing::Values(TypeCase{TFieldType::ftString, 5, Variant("abcdefg"), "abcde", kNoFloat},
                      TypeCase{TFieldType::ftInteger, 0, Variant("42"), "42", 42},
                      TypeCase{TFieldType::ftSmallint, 0, Variant(2.5), "2", 2},  // half to even
                      TypeCase{TFieldType::ftLargeint, 0, Variant(int64_t{1} << 40), "1099511627776", 1099511627776.0},
                      TypeCase{TFieldType::ftWord, 0, Variant(65535), "65535", 65535},
                      TypeCase{TFieldType::ftFloat, 0, Variant("1.25"), "1.25", 1.25},
                      TypeCase{TFieldType::ftCurrency, 0, Variant(12.5), "12.5", 12.5},
                      TypeCase{TFieldType::ftBCD, 4, Variant("3.14159"), "3.1416", 3.1416},
                      TypeCase{TFieldType::ftDate, 0, Variant::FromDateTime(45000.75), "2023/03/15", 45000},
                      TypeCase{TFieldType::ftTime, 0, Variant::FromDateTime(45000.5), "12:00:00", 0.5},
                      TypeCase{TFieldType::ftDateTime, 0, Variant("2023/03/15 06:00:00"), "2023/03/15 06:00:00", 45000.25},
                      TypeCase{TFieldType::ftBoolean, 0, Variant("t"), "True", kNoFloat},
                      TypeCase{TFieldType::ftMemo, 0, Variant("long\r\ntext"), "long\r\ntext", kNoFloat},
                      TypeCase{TFieldType::ftBlob, 0, Variant(std::string("\0\x01", 2)), std::string("\0\x01", 2), kNoFloat},
                      TypeCase{TFieldType::ftGraphic, 0, Variant("BM"), "BM", kNoFloat},
                      TypeCase{TFieldType::ftGuid, 38, Variant("{6F9619FF-8B86-D011-B42D-00C04FC964FF}"),
                               "{6F9619FF-8B86-D011-B42D-00C04FC964FF}", kNoFloat}));

TEST_F(FieldTest, StringCutToSizeKeepsDoubleByteCharactersWhole) {
  TField* f = Make(TFieldType::ftString, 4);
  f->SetAsString("A\xB3\x5C\xA5\x5C");  // A許功: five bytes into four
  // A takes one byte and the first double-byte character two; the next would need bytes four and
  // five, so the cut falls after three bytes instead of leaving a lone lead byte.
  EXPECT_EQ(f->AsString(), "A\xB3\x5C");
  EXPECT_EQ(f->Size(), 4);
  EXPECT_EQ(f->DisplayWidth(), 4);
}

TEST_F(FieldTest, RangeAndConversionErrors) {
  TField* f = Make(TFieldType::ftSmallint);
  // 40000 lies above 32767, the largest 16-bit signed value. A refused assignment of either kind
  // leaves the field null, as the last check shows.
  EXPECT_THROW(f->SetAsInteger(40000), EDatabaseError);
  EXPECT_THROW(f->SetAsString("abc"), EConvertError);
  EXPECT_TRUE(f->IsNull());
}

TEST_F(FieldTest, GuidFieldRefusesOtherText) {
  TField* f = Make(TFieldType::ftGuid, 38);
  EXPECT_THROW(f->SetAsString("not a guid"), EConvertError);
}

TEST_F(FieldTest, BooleanDisplayValues) {
  auto* f = static_cast<TBooleanField*>(Make(TFieldType::ftBoolean));
  EXPECT_FALSE(f->HasDisplayValues());
  // The text before the semicolon stands for true and the one after it for false. The letter n is
  // enough to select No, while a text matching neither word is refused.
  f->SetDisplayValues("Yes;No");
  EXPECT_TRUE(f->HasDisplayValues());
  f->SetAsString("n");
  EXPECT_FALSE(f->AsBoolean());
  EXPECT_EQ(f->DisplayText(), "No");
  f->SetAsBoolean(true);
  EXPECT_EQ(f->AsString(), "Yes");
  EXPECT_THROW(f->SetAsString("maybe"), EDatabaseError);
}

TEST_F(FieldTest, DisplayFormatAndBlobTexts) {
  // This test does without Make because it needs three fields; AppendRecord fills them in the
  // order of their definitions.
  ds.FieldDefs().Add("N", TFieldType::ftFloat);
  ds.FieldDefs().Add("M", TFieldType::ftMemo);
  ds.FieldDefs().Add("D", TFieldType::ftDate);
  ds.CreateDataSet();
  ds.AppendRecord({Variant(1234.5), Variant("memo"), Variant::FromDateTime(EncodeDate(2024, 1, 2))});
  TField* n = ds.FieldByName("N");
  n->SetDisplayFormat("#,##0.00");
  EXPECT_EQ(n->DisplayText(), "1,234.50");
  EXPECT_EQ(n->Text(), "1234.5");
  EXPECT_EQ(n->Alignment(), TAlignment::taRightJustify);
  EXPECT_EQ(ds.FieldByName("M")->DisplayText(), "(MEMO)");
  EXPECT_EQ(ds.FieldByName("M")->AsString(), "memo");
  EXPECT_TRUE(ds.FieldByName("M")->IsBlob());
  TField* d = ds.FieldByName("D");
  d->SetDisplayFormat("yyyy-mm-dd");
  EXPECT_EQ(d->DisplayText(), "2024-01-02");
}

}  // namespace
