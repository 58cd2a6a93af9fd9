/*
 * Holds one graphic and chooses its class from a shared table of formats. Files are matched by
 * extension and streamed data by class name; in both cases a factory creates the graphic, the
 * graphic loads itself, and Adopt puts it in place. The table is shared by all pictures and is
 * read and changed under one mutex. Adopt also connects the graphic's change event to the
 * picture's own.
 */
#include "platform/graphics/Picture.h"

#include <algorithm>
#include <mutex>

#include "platform/core/Filer.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/Icon.h"
#include "platform/graphics/Jpeg.h"
#include "platform/graphics/Metafile.h"

IMPLEMENT_CLASSINFO(TPicture, (TClassInfo::Define<TPicture, TGraphicsObject>("TPicture")))

namespace {

struct TFileFormat {
  std::string Extension, Description, ClassName;
  TPicture::TGraphicFactory Factory;
};

// Built on first use, so registration works even from another file's static initialisation.
// Callers must hold FormatsLock while they use the reference.
std::vector<TFileFormat>& Formats() {
  static std::vector<TFileFormat> formats = {
      {"bmp", "Bitmaps", "TBitmap", [] { return std::make_unique<TBitmap>(); }},
      {"jpg", "JPEG Image File", "TJPEGImage", [] { return std::make_unique<TJPEGImage>(); }},
      {"jpeg", "JPEG Image File", "TJPEGImage", [] { return std::make_unique<TJPEGImage>(); }},
      {"ico", "Icons", "TIcon", [] { return std::make_unique<TIcon>(); }},
      {"emf", "Enhanced Metafiles", "TMetafile", [] { return std::make_unique<TMetafile>(); }},
      {"wmf", "Metafiles", "TMetafile", [] { return std::make_unique<TMetafile>(); }},
  };
  return formats;
}

std::mutex& FormatsLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

// The extension is given without its dot, because LoadFromFile strips the dot before comparing. An
// existing entry for the same extension is replaced, and the new one goes to the end of the table.
void TPicture::RegisterFileFormat(const std::string& extension, const std::string& description,
                                  const std::string& className, TGraphicFactory factory) {
  std::lock_guard guard(FormatsLock());
  auto& formats = Formats();
  std::string ext = LowerCase(extension);
  std::erase_if(formats, [&](const TFileFormat& f) { return f.Extension == ext; });
  formats.push_back({ext, description, className, std::move(factory)});
}

void TPicture::UnregisterFileFormat(const std::string& extension) {
  std::lock_guard guard(FormatsLock());
  std::erase_if(Formats(), [&](const TFileFormat& f) { return f.Extension == LowerCase(extension); });
}

TPicture::TPicture() = default;

TPicture::TPicture(const TPicture& other) : TGraphicsObject() {
  if (other.FGraphic) FGraphic = other.FGraphic->Clone();
}

TPicture::~TPicture() = default;

// Takes ownership and replaces the graphic's change handler with one that captures this picture.
// Changed also runs when the picture is cleared.
void TPicture::Adopt(std::unique_ptr<TGraphic> graphic) {
  FGraphic = std::move(graphic);
  if (FGraphic) FGraphic->OnChange = [this](TGraphicsObject*) { Changed(); };
  Changed();
}

void TPicture::Assign(const TPersistent* source) {
  if (!source) {
    Adopt(nullptr);
  } else if (auto* picture = dynamic_cast<const TPicture*>(source)) {
    if (picture != this) SetGraphic(picture->FGraphic.get());
  } else if (auto* graphic = dynamic_cast<const TGraphic*>(source)) {
    SetGraphic(graphic);
  } else {
    TPersistent::Assign(source);
  }
}

// The copy is made before the old graphic is released, so passing the picture's own graphic works.
void TPicture::SetGraphic(const TGraphic* graphic) { Adopt(graphic ? graphic->Clone() : nullptr); }

// The reference is good only until the graphic is replaced, for instance by a load or an
// assignment.
TBitmap& TPicture::Bitmap() {
  if (!dynamic_cast<TBitmap*>(FGraphic.get())) Adopt(std::make_unique<TBitmap>());
  return static_cast<TBitmap&>(*FGraphic);
}

void TPicture::LoadFromFile(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
  // The factory is copied under the lock and run after it is released, so slow file reading does
  // not hold up other users of the table. For "photo.JPG" the key looked up is "jpg".
  TGraphicFactory factory;
  {
    std::lock_guard guard(FormatsLock());
    for (const TFileFormat& f : Formats())
      if (f.Extension == LowerCase(ext)) factory = f.Factory;
  }
  if (!factory) throw EInvalidGraphic("Unknown picture file extension (." + ext + ")");
  std::unique_ptr<TGraphic> graphic = factory();
  graphic->LoadFromFile(path);
  // Only a fully loaded graphic is adopted; an exception before this keeps the earlier one.
  Adopt(std::move(graphic));
}

void TPicture::SaveToFile(const std::filesystem::path& path) const {
  if (FGraphic) FGraphic->SaveToFile(path);
}

// A TBitmap is written as the byte 7, the seven letters of its name and then its data; no graphic
// gives a single zero byte. One length byte allows names of up to 255 characters.
std::string TPicture::WriteData() const {
  if (!FGraphic) return std::string(1, '\0');
  const std::string& name = FGraphic->ClassName();
  return std::string(1, static_cast<char>(name.size())) + name + FGraphic->WriteData();
}

void TPicture::ReadData(const std::string& data) {
  if (data.empty()) throw EInvalidGraphic("Invalid picture data");
  // Read as unsigned so that lengths above 127 do not turn negative.
  size_t length = static_cast<unsigned char>(data[0]);
  if (length == 0) {
    Adopt(nullptr);
    return;
  }
  // A length of 7 needs at least 8 bytes; exactly 8 passes, and the graphic then gets empty data.
  if (1 + length > data.size()) throw EInvalidGraphic("Invalid picture data");
  std::string className = data.substr(1, length);
  TGraphicFactory factory;
  {
    std::lock_guard guard(FormatsLock());
    // The search runs to the end, so the last entry with this class name wins over earlier ones.
    for (const TFileFormat& f : Formats())
      if (SameText(f.ClassName, className)) factory = f.Factory;
  }
  if (!factory) throw EInvalidGraphic("Unknown picture format " + className);
  std::unique_ptr<TGraphic> graphic = factory();
  graphic->ReadData(data.substr(1 + length));
  Adopt(std::move(graphic));
}

void TPicture::DefineProperties(TFiler& filer) {
  TGraphicsObject::DefineProperties(filer);
  DefineBytesProperty(
      filer, "Data", [this](const std::string& data) { ReadData(data); }, [this] { return WriteData(); },
      FGraphic && !FGraphic->Empty());
}
