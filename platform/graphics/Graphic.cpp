#include "platform/graphics/Graphic.h"

#include <fstream>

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
  out.flush();
  if (!out) throw EInvalidGraphicOperation("Cannot write file \"" + path.string() + "\".");
}
