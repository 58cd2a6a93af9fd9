// The ProgramStream block of a code module, as a template stores it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/core/Exception.h"
#include "platform/core/Streams.h"
#include "script/raCodMod.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TStringStream stream(std::string(reinterpret_cast<const char*>(data), size));
  try {
    raReadProgramStream(stream);
  } catch (const Exception&) {
  }
  return 0;
}
