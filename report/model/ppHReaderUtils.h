#pragma once
#include <string>

class TReader;

// Looks ahead into a component stream without moving the reader.
class TppHReaderUtils {
public:
  // The identifier value of the current component's property aPropertyName
  // (matched exactly), without everything up to its last "."; empty when the
  // component has no such property or its value is no identifier. The reader
  // stands where it stood before, also when the stream is broken.
  static std::string ReadIdentProperty(TReader& aReader, const std::string& aPropertyName);
};
