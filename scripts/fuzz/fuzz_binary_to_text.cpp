// A binary component stream converted to the text form, and that text back
// (names the text form cannot hold, such as "T]", may stop the way back).
#include <cstdint>
#include <string>

#include "platform/core/Exception.h"
#include "platform/core/ObjectText.h"
#include "platform/core/Streams.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TStringStream input(std::string(reinterpret_cast<const char*>(data), size));
  TStringStream text;
  TStringStream binary;
  try {
    ObjectBinaryToText(input, text);
    text.SetPosition(0);
    ObjectTextToBinary(text, binary);
  } catch (const Exception&) {
  }
  return 0;
}
