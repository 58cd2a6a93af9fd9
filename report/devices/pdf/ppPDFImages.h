#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Bitmap.h"
#include "report/devices/pdf/ppPDFObjects.h"

class TppDrawImage;

// One drawing of an image: the resource name it is drawn under and the image object it uses.
struct TppPDFImage {
  bool IsNew = false;  // this drawing made the image object
  std::string Name;
  int32_t PageNo = 0;
  int32_t ObjectNumber = 0;
};

// The drawings of images in the order they were made.
class TppPDFImageManager {
public:
  void AddImage(const TppPDFImage& aImage) { FImages.push_back(aImage); }
  int Count() const { return static_cast<int>(FImages.size()); }
  const TppPDFImage& Images(int aIndex) const { return FImages[aIndex]; }
  bool HasImage(const std::string& aName) const { return ObjectNumberOf(aName) != 0; }
  // The object of the last drawing of that name, 0 when none.
  int32_t ObjectNumberOf(const std::string& aName) const;

private:
  std::vector<TppPDFImage> FImages;
};

// An image object: the picture's pixels, compressed once when the object is numbered.
class TppPDFXObject : public TppPDFBufferedObject {
public:
  // The draw image is read only while the object is numbered.
  void SetDrawImage(const TppDrawImage* aImage) { FDrawImage = aImage; }
  void SetCompressionLevel(TppCompressionLevel aLevel) { FCompressionLevel = aLevel; }
  void SetScaleImages(bool aValue) { FScaleImages = aValue; }
  void WriteObject(TStream* aStream, int32_t aNumber) override;

  const std::string& GetImageName() const { return FImageName; }
  // The picture drawn into a bitmap: full size, else a quarter, else one white pixel.
  static std::unique_ptr<TBitmap> ConvertToBitmap(TGraphic& aGraphic);
  static std::unique_ptr<TBitmap> ScaleToBox(TBitmap& aSource, int32_t aWidth, int32_t aHeight);
  // The box in screen pixels is smaller than the picture.
  static bool LargerThanBox(const TppDrawImage& aImage, int32_t aPictureWidth, int32_t aPictureHeight);

private:
  void WriteImage();
  void WriteImageData(TBitmap& aSource);

  const TppDrawImage* FDrawImage = nullptr;
  TppCompressionLevel FCompressionLevel = TppCompressionLevel::clDefault;
  bool FScaleImages = true;
  std::string FImageName;
};
