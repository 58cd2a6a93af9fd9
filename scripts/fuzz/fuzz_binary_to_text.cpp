// A binary component stream converted to the text form, and that text back.
#include <cstdint>
#include <string>

#include "platform/core/Exception.h"
#include "platform/core/ObjectText.h"
#include "platform/core/Streams.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TStringStream input(std::string(reinterpret_cast<const char*>(data), size));
  TStringStream text;
  try {
    ObjectBinaryToText(input, text);
  } catch (const Exception&) {
    return 0;
  }
  text.SetPosition(0);
  TStringStream binary;
  // What the converter wrote, it reads back.
  ObjectTextToBinary(text, binary);
  return 0;
}
