#include "report/data/ppDataType.h"

#include <gtest/gtest.h>

// Templates store data types by name and rules test ordinal ranges, so both
// the names and the order must hold.
TEST(ppDataType, NamesInStoredOrder) {
  const TEnumInfo& info = EnumInfoOf(TppDataType{});
  ASSERT_EQ(info.Count(), 19);
  EXPECT_EQ(info.NameOf(0), "dtBoolean");
  EXPECT_EQ(info.NameOf(10), "dtString");
  EXPECT_EQ(info.NameOf(16), "dtNotKnown");
  EXPECT_EQ(info.NameOf(18), "dtGUID");
  EXPECT_EQ(info.ValueOf("dtlargeint"), 17);
}
