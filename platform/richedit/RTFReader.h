#pragma once
#include <cstddef>
#include <string_view>

#include "platform/richedit/RichDocument.h"

// Reads RTF into a document: fonts with their character sets (\'hh bytes decode through the
// run's code page), colours, \uN with \ucN, the common character and paragraph control words,
// \par, \line and \tab; destinations without body text are skipped.
class TRTFReader {
public:
  static constexpr size_t MaxSize = 64u << 20;

  // True when the bytes begin as RTF does ("{\rtf").
  static bool IsRTF(std::string_view aData);
  // RTF replaces the document; other bytes load as plain text of the active code page.
  // ERTFError for input over MaxSize or nested too deeply.
  static void Read(std::string_view aData, TRichDocument& aDocument);
};
