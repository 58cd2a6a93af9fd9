#include "tests/support/TestData.h"

std::filesystem::path TestDataPath(const std::string& name) {
  return std::filesystem::path(TEST_DATA_DIR) / name;
}
