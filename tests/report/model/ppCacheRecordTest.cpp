/*
 * Checks a cache record written field by field into a byte buffer and read back in the same order.
 * Writer and reader each keep their own position in the caller's vector, so a reader must repeat
 * the writer's skips to stay aligned.
 */
#include "report/model/ppCacheRecord.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

TEST(ppCacheRecordTest, FieldsGoInLayoutOrderAndSkippedBytesKeepWhatTheyHeld) {
  std::vector<uint8_t> record(24, 0xAA);
  TppCacheRecordWriter writer(record);
  // 1 + 1 + 2 + 4 + 8 + 4 + 4 bytes make the 24 of the record; the last skip begins at byte 20.
  writer.Flag(true).Flag(false).Skip(2).Int32(-2).Double(1.5).Single(2.0f).Skip(4);
  EXPECT_EQ(writer.Position(), 24u);
  EXPECT_EQ(std::vector<uint8_t>(record.begin(), record.begin() + 8),
            (std::vector<uint8_t>{1, 0, 0xAA, 0xAA, 0xFE, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(record[20], 0xAA);

  TppCacheRecordReader reader(record);
  EXPECT_TRUE(reader.Flag());
  EXPECT_FALSE(reader.Flag());
  EXPECT_EQ(reader.Skip(2).Int32(), -2);
  EXPECT_EQ(reader.Double(), 1.5);
  EXPECT_EQ(reader.Single(), 2.0f);
}

TEST(ppCacheRecordTest, IntegersAreLittleEndianAndExtendedKeepsTenBytes) {
  std::vector<uint8_t> record(18, 0);
  TppCacheRecordWriter(record).Int64(0x0102030405060708).Extended(-3.25L);
  EXPECT_EQ(record[0], 0x08);
  EXPECT_EQ(record[7], 0x01);
  TppCacheRecordReader reader(record);
  EXPECT_EQ(reader.Int64(), 0x0102030405060708);
  EXPECT_EQ(reader.Extended(), -3.25L);
}

TEST(ppCacheRecordTest, ALayoutLongerThanItsRecordIsRefused) {
  std::vector<uint8_t> record(3, 0);
  TppCacheRecordWriter writer(record);
  // After one skipped byte two are left, and Int32 needs four.
  EXPECT_THROW(writer.Skip(1).Int32(1), std::logic_error);
  TppCacheRecordReader reader(record);
  EXPECT_THROW(reader.Int32(), std::logic_error);
}

}  // namespace
