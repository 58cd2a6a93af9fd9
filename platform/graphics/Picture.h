#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphic.h"

// Holds one graphic of any registered format; reads files by their extension and
// streams the graphic as its class name followed by its data.
class TPicture : public TGraphicsObject {
  DECLARE_CLASSINFO()
public:
  TPicture();
  TPicture(const TPicture& other);
  ~TPicture() override;
  TPicture& operator=(const TPicture&) = delete;

  using TPersistent::Assign;
  void Assign(const TPersistent* source) override;

  TGraphic* GetGraphic() const { return FGraphic.get(); }
  // Keeps a copy of the graphic (none clears the picture).
  void SetGraphic(const TGraphic* graphic);
  // The picture as a bitmap: a graphic of another kind is replaced by an empty bitmap.
  TBitmap& Bitmap();
  int32_t GetWidth() const { return FGraphic ? FGraphic->GetWidth() : 0; }
  int32_t GetHeight() const { return FGraphic ? FGraphic->GetHeight() : 0; }

  // By extension (.bmp, .jpg, .jpeg, .ico, ...); an unknown one raises EInvalidGraphic
  // "Unknown picture file extension (.xyz)".
  void LoadFromFile(const std::filesystem::path& path);
  void SaveToFile(const std::filesystem::path& path) const;

  // The streamed form: the graphic's class name as a short string, then its data,
  // kept in the binary defined property "Data".
  std::string WriteData() const;
  void ReadData(const std::string& data);
  void DefineProperties(TFiler& filer) override;

  using TGraphicFactory = std::function<std::unique_ptr<TGraphic>()>;
  static void RegisterFileFormat(const std::string& extension, const std::string& description,
                                 const std::string& className, TGraphicFactory factory);
  static void UnregisterFileFormat(const std::string& extension);

private:
  std::unique_ptr<TGraphic> FGraphic;
  void Adopt(std::unique_ptr<TGraphic> graphic);
};
