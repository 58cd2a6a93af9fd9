// The text form of a component stream converted to binary, and that back to text.
#include <cstdint>
#include <string>

#include "platform/core/Exception.h"
#include "platform/core/ObjectText.h"
#include "platform/core/Streams.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TStringStream input(std::string(reinterpret_cast<const char*>(data), size));
  TStringStream binary;
  try {
    ObjectTextToBinary(input, binary);
  } catch (const Exception&) {
    return 0;
  }
  binary.SetPosition(0);
  TStringStream text;
  // What the converter wrote, it reads back.
  ObjectBinaryToText(binary, text);
  return 0;
}
