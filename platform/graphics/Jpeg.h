#pragma once
#include <memory>

#include "platform/graphics/Bitmap.h"

// A JPEG picture: decoded into a bitmap to draw, compressed with a quality to save.
class TJPEGImage : public TGraphic {
  DECLARE_CLASSINFO()
public:
  TJPEGImage();
  TJPEGImage(const TJPEGImage& other);
  TJPEGImage& operator=(const TJPEGImage&) = delete;
  std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TJPEGImage>(*this); }
  using TPersistent::Assign;
  void Assign(const TPersistent* source) override;

  bool Empty() const override { return FBitmap.Empty(); }
  int32_t GetWidth() const override { return FBitmap.GetWidth(); }
  int32_t GetHeight() const override { return FBitmap.GetHeight(); }
  void SetWidth(int32_t) override;
  void SetHeight(int32_t) override;

  // 1 to 100 (default 90), used when the picture is saved.
  int32_t GetCompressionQuality() const { return FQuality; }
  void SetCompressionQuality(int32_t value);
  bool GetGrayscale() const { return FGrayscale; }
  void SetGrayscale(bool value) { FGrayscale = value; }
  bool GetProgressiveEncoding() const { return FProgressive; }
  void SetProgressiveEncoding(bool value) { FProgressive = value; }

  // Raises EInvalidGraphic "JPEG error #N" for data libjpeg cannot decode.
  void LoadFromStream(std::istream& stream) override;
  void SaveToStream(std::ostream& stream) const override;

  TBitmap& Bitmap() { return FBitmap; }

protected:
  void Draw(TCanvas& canvas, const TRect& rect) override;

private:
  TBitmap FBitmap;
  int32_t FQuality = 90;
  bool FGrayscale = false;
  bool FProgressive = false;
};
