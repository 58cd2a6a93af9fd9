#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// What pdfinfo reads from a PDF file; none when pdfinfo is missing or fails.
struct TPdfInfo {
  int Pages = 0;
  std::vector<std::pair<double, double>> Sizes;  // each page's width and height in points
  std::string Title;
};
bool HavePdfInfo();
std::optional<TPdfInfo> ReadPdfInfo(const std::filesystem::path& file);

// The text of each page as pdftotext -layout lays it out, trimmed; empty when pdftotext fails.
std::vector<std::string> ReadPdfPageTexts(const std::filesystem::path& file);

// A zlib stream's data uncompressed; empty when it is not zlib data.
std::string Inflate(const std::string& aData);
