/*
 * Finds fixtures under the compiled-in TEST_DATA_DIR and reads whole files in binary mode, so line
 * endings stay as stored.
 */
#include "tests/support/TestData.h"

#include <fstream>
#include <iterator>

std::filesystem::path TestDataPath(const std::string& name) {
  return std::filesystem::path(TEST_DATA_DIR) / name;
}

std::string ReadFileBytes(const std::filesystem::path& aPath) {
  std::ifstream file(aPath, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
