/*
 * Turns a report picture into a PDF image object and finds the object a picture name was last
 * drawn with. Numbering an image object does all the work in one call: the picture becomes a
 * bitmap, is shrunk to its drawn box if asked, and its dictionary and compressed pixels go to the
 * object's own buffer. The inherited WriteToFile copies that buffer to the file later.
 */
#include "report/devices/pdf/ppPDFImages.h"

#include <algorithm>

#include "report/devices/pdf/ppPDFUtils.h"
#include "report/page/ppDrawCommands.h"

using U = TppPDFUtils;

// The search runs from the back, so the newest of several drawings with one name wins. The object
// table numbers from 1, which leaves 0 free for "none".
int32_t TppPDFImageManager::ObjectNumberOf(const std::string& aName) const {
  for (auto it = FImages.rbegin(); it != FImages.rend(); ++it)
    if (it->Name == aName) return it->ObjectNumber;
  return 0;
}

std::unique_ptr<TBitmap> TppPDFXObject::ConvertToBitmap(TGraphic& aGraphic) {
  const int32_t width = aGraphic.GetWidth(), height = aGraphic.GetHeight();
  try {
    auto bitmap = std::make_unique<TBitmap>(width, height);
    bitmap->Canvas().Draw(0, 0, aGraphic);
    return bitmap;
  } catch (const std::exception&) {
    // drawn smaller below
  }
  // Each side is quartered, so 4000 x 3000 becomes 1000 x 750 and needs a sixteenth of the pixels.
  try {
    auto bitmap = std::make_unique<TBitmap>(width / 4, height / 4);
    bitmap->Canvas().StretchDraw(TRect{0, 0, width / 4, height / 4}, aGraphic);
    return bitmap;
  } catch (const std::exception&) {
    // The dictionary still needs pixels: one white one.
    auto bitmap = std::make_unique<TBitmap>(1, 1);
    bitmap->Canvas().SetPixel(0, 0, clWhite);
    return bitmap;
  }
}

std::unique_ptr<TBitmap> TppPDFXObject::ScaleToBox(TBitmap& aSource, int32_t aWidth, int32_t aHeight) {
  // A box that rounds to 0 pixels still yields a bitmap one pixel wide or high.
  auto bitmap = std::make_unique<TBitmap>(std::max(1, aWidth), std::max(1, aHeight));
  bitmap->Canvas().StretchDraw(TRect{0, 0, bitmap->GetWidth(), bitmap->GetHeight()}, aSource);
  return bitmap;
}

// One short side is enough: a 200 x 300 picture in a 100 x 400 box counts as larger, and
// ScaleToBox then also stretches its height to 400.
bool TppPDFXObject::LargerThanBox(const TppDrawImage& aImage, int32_t aPictureWidth, int32_t aPictureHeight) {
  return U::MicronsToScreenPixels(aImage.GetWidth()) < aPictureWidth ||
         U::MicronsToScreenPixels(aImage.GetHeight()) < aPictureHeight;
}

void TppPDFXObject::WriteObject(TStream* aStream, int32_t aNumber) {
  // Must come first, as it sets the number that ObjectLine prints.
  TppPDFObject::WriteObject(aStream, aNumber);
  FImageName = FDrawImage->GetImageName();
  WriteImage();
  FDrawImage = nullptr;
}

void TppPDFXObject::WriteImage() {
  TGraphic& graphic = *FDrawImage->GetPicture()->GetGraphic();
  std::unique_ptr<TBitmap> converted;
  auto* source = dynamic_cast<TBitmap*>(&graphic);
  if (!source) {
    converted = ConvertToBitmap(graphic);
    source = converted.get();
  }
  if (FScaleImages && FDrawImage->GetStretch() && LargerThanBox(*FDrawImage, source->GetWidth(), source->GetHeight())) {
    // ScaleToBox has finished reading the source before the assignment frees the bitmap that
    // converted held, which may be that very source.
    converted = ScaleToBox(*source, U::MicronsToScreenPixels(FDrawImage->GetWidth()),
                           U::MicronsToScreenPixels(FDrawImage->GetHeight()));
    source = converted.get();
  }
  // Taken from the final bitmap; WriteImageData makes the same test, so the dictionary matches the
  // pixels.
  const bool monochrome = source->BitsPerPixel() == 1;
  BufferLine(ObjectLine());
  BufferLine("<< /Type /XObject");
  BufferLine("/Subtype /Image");
  BufferLine("/Width " + std::to_string(source->GetWidth()));
  BufferLine("/Height " + std::to_string(source->GetHeight()));
  BufferLine("/Filter /FlateDecode");
  BufferLine(monochrome ? "/ColorSpace /DeviceGray" : "/ColorSpace /DeviceRGB");
  BufferLine(monochrome ? "/BitsPerComponent 1" : "/BitsPerComponent 8");
  TppPDFLengthPlaceholder length;
  length.Begin(Buffer(), "/Length ");
  BufferLine(">>");
  BufferLine("stream");
  const int64_t start = Buffer().Position();
  WriteImageData(*source);
  // Measured before the line end that follows, so the length counts just the compressed bytes.
  const int64_t end = Buffer().Position();
  BufferLine("");
  BufferLine("endstream");
  BufferLine("endobj");
  length.Fill(Buffer(), end - start);
}

void TppPDFXObject::WriteImageData(TBitmap& aSource) {
  TMemoryStream data;
  const int32_t width = aSource.GetWidth();
  if (aSource.BitsPerPixel() == 1) {
    // Rows are padded to whole bytes: a width of 10 takes 2.
    const int64_t rowBytes = (width + 7) / 8;
    for (int32_t row = 0; row < aSource.GetHeight(); ++row) data.Write(aSource.ScanLine(row), rowBytes);
  } else {
    TBitmap rgb(aSource);
    rgb.SetPixelFormat(TPixelFormat::pf24bit);
    std::vector<uint8_t> line(static_cast<size_t>(width) * 3);
    for (int32_t row = 0; row < rgb.GetHeight(); ++row) {
      const uint8_t* bgr = rgb.ScanLine(row);
      for (int32_t x = 0; x < width; ++x) {
        // Scan lines hold blue first, while DeviceRGB wants red first: 10 20 30 becomes 30 20 10.
        line[3 * x] = bgr[3 * x + 2];
        line[3 * x + 1] = bgr[3 * x + 1];
        line[3 * x + 2] = bgr[3 * x];
      }
      data.Write(line.data(), static_cast<int64_t>(line.size()));
    }
  }
  U::Compress(data, FCompressionLevel);
  U::CopyBuffer(data, Buffer());
}
