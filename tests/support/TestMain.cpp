/*
 * Registers the runtime libraries once, then runs the GoogleTest tests.
 */
#include <gtest/gtest.h>

#include "tests/support/RuntimeRegistration.h"

int main(int argc, char** argv) {
  RegisterRuntimeLibraries();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
