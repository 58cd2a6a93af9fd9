/*
 * Reads facts about PDF files for the tests by running pdfinfo and pdftotext and parsing what they
 * print, and unpacks zlib streams in memory. A command that fails counts as having printed
 * nothing, which the callers turn into an empty result.
 */
#include "tests/support/PdfInfo.h"

#include <zlib.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

// Output gathered before a failure is thrown away, so a nonzero exit status never leads to
// half-read data.
std::string Run(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  std::array<char, 512> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) out.append(buf.data(), n);
  if (pclose(pipe) != 0) out.clear();
  return out;
}

std::string Quote(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

}  // namespace

bool HavePdfInfo() { return std::system("command -v pdfinfo >/dev/null 2>&1") == 0; }

std::optional<TPdfInfo> ReadPdfInfo(const std::filesystem::path& file) {
  // The page range makes pdfinfo print a size line for every page, up to 9999, instead of a single
  // one.
  std::string out = Run("pdfinfo -f 1 -l 9999 " + Quote(file) + " 2>/dev/null");
  if (out.empty()) return std::nullopt;
  TPdfInfo info;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("Pages:", 0) == 0) info.Pages = std::stoi(line.substr(6));
    if (line.rfind("Title:", 0) == 0) info.Title = line.substr(line.find_first_not_of(' ', 6));
    int page;
    double w, h;
    // Only a line such as "Page 1 size: 595 x 842 pts" fills all three fields; blanks in the
    // pattern match any run of spaces.
    if (std::sscanf(line.c_str(), "Page %d size: %lf x %lf", &page, &w, &h) == 3)
      info.Sizes.emplace_back(w, h);
  }
  return info;
}


std::vector<std::string> ReadPdfPageTexts(const std::filesystem::path& file) {
  std::string out = Run("pdftotext -layout " + Quote(file) + " - 2>/dev/null");
  std::vector<std::string> pages;
  std::istringstream in(out);
  std::string page;
  const auto trim = [](const std::string& aText) {
    const size_t first = aText.find_first_not_of(" \n");
    return first == std::string::npos ? std::string() : aText.substr(first, aText.find_last_not_of(" \n") - first + 1);
  };
  while (std::getline(in, page, '\f')) pages.push_back(trim(page));
  // The form feed ends every page, so nothing follows the last one.
  if (!pages.empty() && pages.back().empty()) pages.pop_back();
  return pages;
}

std::string Inflate(const std::string& aData) {
  // The unpacked size is not known beforehand, so the buffer starts with a guess and grows
  // fourfold while it is too small: 100 bytes start with 1824 and go on to 7296.
  std::string out(aData.size() * 8 + 1024, '\0');
  for (;;) {
    // uncompress takes the room available and gives back the size used in the same variable, so it
    // is set anew on each try.
    uLongf size = out.size();
    const int rc = uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                              reinterpret_cast<const Bytef*>(aData.data()), aData.size());
    if (rc == Z_BUF_ERROR) {
      out.resize(out.size() * 4);
      continue;
    }
    if (rc != Z_OK) return std::string();
    out.resize(size);
    return out;
  }
}
