// RTF text: every token of the tokenizer, then the reader, the writer, the reader again on what
// was written, and a layout of the whole text drawn into a small bitmap (pictures, lists, tables).
#include <cstdint>
#include <string>

#include "platform/core/Exception.h"
#include "platform/graphics/Bitmap.h"
#include "platform/richedit/RTFParser.h"
#include "platform/richedit/RTFWriter.h"
#include "platform/richedit/RichEdit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  try {
    TRTFParser parser(input);
    for (int kind = parser.TokenKind(); kind != rtEndOfInput; kind = parser.NextToken()) {
      if (kind == rtControlWord && parser.TokenText() == "cf") {
        try {
          parser.ColorAt(parser.Parameter());
        } catch (const Exception&) {
        }
      }
    }
  } catch (const Exception&) {
  }
  try {
    TRichEdit edit;
    edit.LoadFromString(input);
    const std::string written = edit.SaveToString();
    TRichEdit again;
    again.LoadFromString(written);
    if (again.TextLength() != edit.TextLength()) __builtin_trap();
    int32_t next = 0;
    edit.Layout().Layout(0, edit.TextLength(), 4000, 20000, next);
    if (next < 0 || next > edit.TextLength()) __builtin_trap();
    TBitmap bitmap(64, 64);
    edit.FormatRange(&bitmap.Canvas(), {96, 96}, true, 0, edit.TextLength(), TRect{0, 0, 4000, 20000});
  } catch (const Exception&) {
  }
  return 0;
}
