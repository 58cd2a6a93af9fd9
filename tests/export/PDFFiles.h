#pragma once
#include "tests/support/GreyMap.h"
#include "tests/support/PdfInfo.h"
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

// Reading back the PDF files the writer makes.

// The text of object N, from its "N 0 obj" line to "endobj".
inline std::string ObjectText(const std::string& aPdf, int aNumber) {
  const std::string head = "\r\n" + std::to_string(aNumber) + " 0 obj\r\n";
  const size_t at = aPdf.find(head);
  if (at == std::string::npos) return std::string();
  const size_t end = aPdf.find("\r\nendobj\r\n", at);
  return aPdf.substr(at + head.size(), end - at - head.size());
}

// The stored data of object N's stream.
inline std::string StreamData(const std::string& aPdf, int aNumber) {
  const std::string object = ObjectText(aPdf, aNumber);
  const size_t at = object.find("stream\r\n");
  const size_t end = object.rfind("\r\nendstream");
  if (at == std::string::npos || end == std::string::npos) return std::string();
  return object.substr(at + 8, end - at - 8);
}

inline std::string Content(const std::string& aPdf, int aNumber) { return Inflate(StreamData(aPdf, aNumber)); }

// The layout rules every file keeps: a cross-reference entry of 20 bytes per object pointing at
// its "N 0 obj" line, every stream's length object equal to its data, and "%%EOF" last.
inline void ExpectSoundLayout(const std::string& aPdf) {
  ASSERT_GE(aPdf.size(), 5u);
  EXPECT_EQ(aPdf.substr(aPdf.size() - 5), "%%EOF");
  const size_t xref = aPdf.rfind("\r\nxref\r\n");
  ASSERT_NE(xref, std::string::npos);
  const size_t start = std::stoul(aPdf.substr(aPdf.rfind("startxref\r\n") + 11));
  EXPECT_EQ(start, xref + 2);
  const size_t countAt = xref + 8;
  const int entries = std::stoi(aPdf.substr(countAt + 2));
  size_t line = aPdf.find("\r\n", countAt) + 2;
  EXPECT_EQ(aPdf.substr(line, 20), "0000000000 65535 f\r\n");
  for (int n = 1; n < entries; ++n) {
    const std::string entry = aPdf.substr(line + 20 * n, 20);
    ASSERT_EQ(entry.substr(10), " 00000 n\r\n") << n;
    const size_t offset = std::stoul(entry.substr(0, 10));
    EXPECT_EQ(aPdf.substr(offset, std::to_string(n).size() + 6), std::to_string(n) + " 0 obj") << n;
  }
  static const std::regex length(R"(/Length (\d+) 0 R)");
  for (auto it = std::sregex_iterator(aPdf.begin(), aPdf.end(), length); it != std::sregex_iterator(); ++it) {
    const size_t objectAt = aPdf.rfind(" 0 obj\r\n", static_cast<size_t>(it->position()));
    const size_t numberAt = aPdf.rfind("\r\n", objectAt) + 2;
    const int object = std::stoi(aPdf.substr(numberAt));
    EXPECT_EQ(std::to_string(StreamData(aPdf, object).size()), ObjectText(aPdf, std::stoi((*it)[1])))
        << "object " << object;
  }
}

inline void SaveBytes(const std::filesystem::path& aPath, const std::string& aBytes) {
  std::ofstream(aPath, std::ios::binary) << aBytes;
}

