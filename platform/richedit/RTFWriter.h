#pragma once
#include <cstdint>
#include <string>

#include "platform/richedit/RichDocument.h"

// Writes a document (or a range of it) as RTF: a font table with the runs' character sets, a
// colour table, paragraph and character formats, and text as \uN with the \'hh bytes of the
// run's code page as fallback.
class TRTFWriter {
public:
  static std::string Write(const TRichDocument& aDocument, int32_t aStart = 0, int32_t aCount = -1);
};
