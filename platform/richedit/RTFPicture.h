#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "platform/richedit/RichDocument.h"

// Pictures of RTF text (\pict groups): PNG, JPEG and device-independent bitmaps, and Windows
// metafiles whose drawing is one such bitmap, read as pictures; other kinds keep their size
// and bytes without a picture.
class TRTFPicture {
public:
  // The picture of a group's text after its \pict control word (through its closing brace);
  // none without picture bytes.
  static std::optional<TRichPicture> Read(std::string_view aGroup);
  // The picture as a \pict group.
  static std::string Write(const TRichPicture& aPicture);
};
