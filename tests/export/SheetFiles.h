#pragma once
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/report/devices/FileDeviceFixture.h"
#include "tests/support/ExternalTools.h"
#include "tests/support/TestData.h"

// The bytes of a hexadecimal fixture; "#" starts a comment.
inline std::string HexFixture(const std::string& aName) {
  std::ifstream file(TestDataPath(aName));
  std::string bytes, line;
  while (std::getline(file, line)) {
    std::istringstream words(line.substr(0, line.find('#')));
    for (std::string word; words >> word;) bytes += static_cast<char>(std::stoi(word, nullptr, 16));
  }
  return bytes;
}

// The records of a little-endian record stream: (id, data) in file order.
inline std::vector<std::pair<uint16_t, std::string>> SheetRecords(const std::string& aBytes) {
  std::vector<std::pair<uint16_t, std::string>> records;
  for (size_t at = 0; at + 4 <= aBytes.size();) {
    const auto byte = [&](size_t i) { return static_cast<uint16_t>(static_cast<unsigned char>(aBytes[at + i])); };
    const uint16_t id = byte(0) | byte(1) << 8, size = byte(2) | byte(3) << 8;
    records.emplace_back(id, aBytes.substr(at + 4, size));
    at += 4u + size;
  }
  return records;
}

// The first sheet as a real spreadsheet reader shows it, in UTF-8 CSV (soffice quotes
// text cells, so numbers stand out as unquoted); empty when
// the reader failed. soffice runs with a profile of its own in aFolder, with the
// input filter given (for formats that cannot declare their code page) or its own choice.
inline std::string SofficeCsv(const std::filesystem::path& aFile, const std::filesystem::path& aFolder,
                              const std::string& aInputFilter = std::string()) {
  const std::filesystem::path out = aFolder / "soffice-out";
  RunTool("soffice -env:UserInstallation=file://" + (aFolder / "soffice-profile").string() + " --headless --norestore" +
          (aInputFilter.empty() ? std::string() : " --infilter=" + Quoted(aInputFilter)) +
          " --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,true' --outdir " + Quoted(out.string()) + " " +
          Quoted(aFile.string()));
  return ReadFileBytes(out / aFile.filename().replace_extension(".csv"));
}

inline std::string SsconvertCsv(const std::filesystem::path& aFile, const std::filesystem::path& aFolder) {
  const std::filesystem::path out = aFolder / (aFile.filename().string() + ".ssconvert.csv");
  RunTool("ssconvert " + Quoted(aFile.string()) + " " + Quoted(out.string()));
  return ReadFileBytes(out);
}
