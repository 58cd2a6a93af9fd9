#pragma once
#include <filesystem>
#include <string>

// Path of a fixture under tests/data.
std::filesystem::path TestDataPath(const std::string& name);
// The bytes of a file (empty when it cannot be read).
std::string ReadFileBytes(const std::filesystem::path& aPath);
