#pragma once
#include <filesystem>
#include <string>

// Path of a fixture under tests/data.
std::filesystem::path TestDataPath(const std::string& name);
