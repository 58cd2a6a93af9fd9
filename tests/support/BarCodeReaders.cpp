/*
 * Runs the command-line barcode tools and reshapes their output into strings that a test can
 * compare directly. A tool that cannot run gives no output, and the readers then return an empty
 * string. WritePbm goes the other way and turns module columns into a picture for them.
 */
#include "tests/support/BarCodeReaders.h"

#include <fstream>
#include <sstream>
#include <vector>

#include "tests/support/ExternalTools.h"

namespace barcode_test {

namespace {

// Each hex digit becomes four bits, and the zeros after the last bar are cut off as padding: "A8"
// gives 10101000 and then 10101.
std::vector<std::string> HexRows(const std::string& aDump) {
  std::vector<std::string> rows;
  std::istringstream lines(aDump);
  for (std::string line; std::getline(lines, line);) {
    std::string bits;
    for (char c : line) {
      if (c == ' ') continue;
      const int v = std::stoi(std::string(1, c), nullptr, 16);
      for (int b = 3; b >= 0; --b) bits += (v >> b) & 1 ? '1' : '0';
    }
    if (!bits.empty()) rows.push_back(bits.substr(0, bits.find_last_of('1') + 1));
  }
  return rows;
}

}  // namespace

std::string ZintModules(const std::string& aOptions, bool aHeights) {
  const std::vector<std::string> rows = HexRows(RunTool("zint --dump " + aOptions));
  if (rows.empty()) return {};
  if (!aHeights) return rows.back();
  std::string modules = rows.back();
  // The last row crosses every bar, the first one only the tall bars. With 10001 on top and 10101
  // below the result is 20102. The top row may be shorter after trimming, hence the size check.
  for (std::size_t i = 0; i < modules.size(); ++i)
    if (modules[i] == '1') modules[i] = i < rows.front().size() && rows.front()[i] == '1' ? '2' : '1';
  return modules;
}

// Samples the first column of each module, so 111000111 at width 3 gives 101. The width must be at
// least 1 or the loop never advances.
std::string Collapse(const std::string& aColumns, int aModuleWidth) {
  std::string modules;
  for (std::size_t i = 0; i < aColumns.size(); i += static_cast<std::size_t>(aModuleWidth)) modules += aColumns[i];
  return modules;
}

std::string ZbarRead(const std::filesystem::path& aImage) {
  return RunTool("zbarimg --quiet -Supca.enable -Supce.enable " + Quoted(aImage.string()));
}

std::string ZXingRead(const std::filesystem::path& aImage) {
  const std::string out = RunTool("ZXingReader -1 " + Quoted(aImage.string()));
  return out.substr(0, out.find('\n'));
}

std::string ZXingBytes(const std::filesystem::path& aImage) {
  std::istringstream lines(RunTool("ZXingReader " + Quoted(aImage.string())));
  std::string format, bytes;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string key;
    fields >> key;
    if (key == "Format:") fields >> format;
    if (key != "Bytes:") continue;
    for (std::string hex; fields >> hex;) bytes += static_cast<char>(std::stoi(hex, nullptr, 16));
  }
  return format.empty() ? std::string() : format + ":" + bytes;
}

void WritePbm(const std::filesystem::path& aFile, const std::string& aColumns, int aHeight) {
  const std::string row = std::string(10, '0') + aColumns + std::string(10, '0');
  std::ofstream out(aFile);
  out << "P1\n" << row.size() << ' ' << aHeight << '\n';
  for (int y = 0; y < aHeight; ++y) {
    // In a plain PBM 1 is black, so anything but '0' is drawn as a bar, including the '2' of a
    // tall one.
    for (char c : row) out << (c == '0' ? "0 " : "1 ");
    out << '\n';
  }
}

}  // namespace barcode_test
