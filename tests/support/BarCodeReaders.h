#pragma once
// Independent readers and writers of barcodes for checking ours: zint draws
// the same data, zbarimg and ZXingReader decode our images.
#include <filesystem>
#include <string>
#include <unistd.h>

namespace barcode_test {

// A picture file for the readers, removed at the end of the test.
class TempFile {
public:
  TempFile() : FPath(std::filesystem::temp_directory_path() / ("drawbars" + std::to_string(getpid()) + ".bmp")) {}
  ~TempFile() { std::filesystem::remove(FPath); }
  const std::filesystem::path& Path() const { return FPath; }

private:
  std::filesystem::path FPath;
};

// zint's symbol, one character per module with the quiet zones left out:
// '1' bar, '0' space; with aHeights a full bar is '2' and a short one '1'.
std::string ZintModules(const std::string& aOptions, bool aHeights = false);
// The module string of pixel columns aModuleWidth wide each.
std::string Collapse(const std::string& aColumns, int aModuleWidth);
// zbarimg's readings of the image, "TYPE:data" per line; empty when none.
std::string ZbarRead(const std::filesystem::path& aImage);
// ZXingReader's reading of the image: "FORMAT:text", empty when none.
std::string ZXingRead(const std::filesystem::path& aImage);
// ZXingReader's reading as "FORMAT:bytes", the bytes as the symbol holds them.
std::string ZXingBytes(const std::filesystem::path& aImage);
// A black-on-white picture of the columns, aHeight rows high, with ten white
// columns either side.
void WritePbm(const std::filesystem::path& aFile, const std::string& aColumns, int aHeight);

}  // namespace barcode_test
