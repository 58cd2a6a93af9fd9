#pragma once
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>

#include "platform/core/Exception.h"
#include "platform/graphics/Graphics.h"

DECLARE_EXCEPTION(EInvalidGraphic, Exception);
DECLARE_EXCEPTION(EInvalidGraphicOperation, Exception);

class TCanvas;

// Base of the picture formats: a size, a transparency flag, streaming, and drawing
// itself stretched into a rectangle of a canvas.
class TGraphic : public TGraphicsObject {
  DECLARE_CLASSINFO()
public:
  virtual std::unique_ptr<TGraphic> Clone() const = 0;
  virtual bool Empty() const = 0;
  virtual int32_t GetWidth() const = 0;
  virtual int32_t GetHeight() const = 0;
  virtual void SetWidth(int32_t value) = 0;
  virtual void SetHeight(int32_t value) = 0;
  bool GetTransparent() const { return FTransparent; }
  void SetTransparent(bool value);

  // Reading a picture that cannot be decoded raises EInvalidGraphic.
  virtual void LoadFromStream(std::istream& stream) = 0;
  virtual void SaveToStream(std::ostream& stream) const = 0;
  void LoadFromFile(const std::filesystem::path& path);
  void SaveToFile(const std::filesystem::path& path) const;

  // The streamed form, kept in the binary defined property "Data": a 4-byte
  // length, then the file's bytes. The bare file's bytes are read too.
  std::string WriteData() const;
  void ReadData(const std::string& data);
  void DefineProperties(TFiler& filer) override;

protected:
  // Whether the streamed form puts the length in front (icons store the bare file).
  virtual bool DataHasLength() const { return true; }

protected:
  friend class TCanvas;
  virtual void Draw(TCanvas& canvas, const TRect& rect) = 0;
  void NotifyChanged() { Changed(); }

private:
  bool FTransparent = false;
};
