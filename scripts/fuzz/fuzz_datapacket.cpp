// A client-dataset file in either form (binary or XML data packet).
#include <cstdint>
#include <string>

#include "platform/core/Exception.h"
#include "platform/db/DataPacket.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  try {
    datapacket::Read(bytes);
  } catch (const Exception&) {
  }
  return 0;
}
