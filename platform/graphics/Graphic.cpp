/*
 * Gives pictures their file and property streaming on top of two virtual methods, LoadFromStream
 * and SaveToStream, which the formats supply. Files pass straight through them; the "Data"
 * property goes through ReadData and WriteData, which handle the optional length in front.
 * Failures to open or write a file surface as exceptions.
 */
#include "platform/graphics/Graphic.h"

#include <fstream>
#include <sstream>

#include "platform/core/Filer.h"

IMPLEMENT_CLASSINFO(TGraphic, (TClassInfo::Define<TGraphic, TGraphicsObject>("TGraphic")))

void TGraphic::SetTransparent(bool value) {
  if (value == FTransparent) return;
  FTransparent = value;
  Changed();
}

void TGraphic::LoadFromFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw EInvalidGraphic("Cannot open file \"" + path.string() + "\".");
  LoadFromStream(in);
}

void TGraphic::SaveToFile(const std::filesystem::path& path) const {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw EInvalidGraphicOperation("Cannot create file \"" + path.string() + "\".");
  SaveToStream(out);
  // Buffered bytes may only reach the disk here, so the check after the flush catches a late
  // failure such as a full disk.
  out.flush();
  if (!out) throw EInvalidGraphicOperation("Cannot write file \"" + path.string() + "\".");
}

std::string TGraphic::WriteData() const {
  std::ostringstream file;
  SaveToStream(file);
  const std::string bytes = file.str();
  if (!DataHasLength()) return bytes;
  const auto size = static_cast<uint32_t>(bytes.size());
  // Lowest byte first on any machine: 300 bytes give 2C 01 00 00.
  char length[4] = {static_cast<char>(size), static_cast<char>(size >> 8), static_cast<char>(size >> 16),
                    static_cast<char>(size >> 24)};
  return std::string(length, 4) + bytes;
}

void TGraphic::ReadData(const std::string& data) {
  size_t start = 0;
  if (data.size() >= 4) {
    uint32_t size = 0;
    for (int i = 3; i >= 0; --i) size = (size << 8) | static_cast<unsigned char>(data[static_cast<size_t>(i)]);
    // Only a number equal to the count of remaining bytes is taken as a length; otherwise those
    // four bytes belong to the picture.
    if (size == data.size() - 4) start = 4;
  }
  std::istringstream in(data.substr(start));
  LoadFromStream(in);
}

void TGraphic::DefineProperties(TFiler& filer) {
  TGraphicsObject::DefineProperties(filer);
  DefineBytesProperty(
      filer, "Data", [this](const std::string& data) { ReadData(data); }, [this] { return WriteData(); }, !Empty());
}
