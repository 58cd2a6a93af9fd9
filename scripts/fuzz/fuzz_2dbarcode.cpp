// 2-D barcode data: the first bytes choose the symbology and its options, the
// rest (up to 3,000 bytes) is the data, encoded and drawn for a device.
#include <cstdint>
#include <string>

#include "platform/core/Exceptions.h"
#include "platform/graphics/Bitmap.h"
#include "report/page/ppStMaxiCodeBarcode.h"
#include "report/page/ppStPDF417Barcode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3 || size > 3003) return 0;
  const std::string code(reinterpret_cast<const char*>(data) + 3, size - 3);
  try {
    TBitmap target;
    if (data[0] & 1) {
      TppStMaxiCodeBarcode maxi;
      maxi.SetMode(static_cast<TStMaxiCodeMode>(data[1] % 5));
      maxi.SetCarrierPostalCode(code.substr(0, data[2] % 12));
      maxi.SetCode(code);
      maxi.PaintToBitmap(target, 203, 98);
    } else {
      TppStPDF417Barcode pdf;
      pdf.SetECCLevel(static_cast<TStPDF417ECCLevels>(data[1] % 10));
      pdf.SetNumColumns(data[2] % 31);
      pdf.SetNumRows((data[0] >> 1) % 91);
      pdf.SetTruncated(data[0] & 2);
      pdf.SetCode(code);
      pdf.PaintToBitmap(target, 300, 300);
    }
  } catch (const E2DBarcodeError&) {
  } catch (const EConvertError&) {
  }
  return 0;
}
