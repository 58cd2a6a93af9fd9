/*
 * Declares an exception class with DECLARE_EXCEPTION and checks that a handler for the base
 * Exception still sees the message and the derived class name.
 */
#include "platform/core/Exception.h"

#include <gtest/gtest.h>

DECLARE_EXCEPTION(ETestError, Exception);

TEST(Exception, CarriesMessageAndClassName) {
  try {
    throw ETestError("List index out of bounds (3)");
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "List index out of bounds (3)");
    EXPECT_STREQ(e.ClassName(), "ETestError");
    EXPECT_STREQ(e.what(), "List index out of bounds (3)");
  }
}
