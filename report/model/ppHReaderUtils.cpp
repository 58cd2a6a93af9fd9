/*
 * Scans a component's properties as name and value pairs until the wanted name turns up, while a
 * scope guard undoes the reads on each way out, exceptions included.
 */
#include "report/model/ppHReaderUtils.h"

#include "platform/core/Filer.h"

namespace {

// Puts the reader back where it stood when the guard was made.
class TReaderPositionGuard {
public:
  explicit TReaderPositionGuard(TReader& aReader) : FReader(aReader), FPosition(aReader.Position()) {}
  ~TReaderPositionGuard() { FReader.SetPosition(FPosition); }
  TReaderPositionGuard(const TReaderPositionGuard&) = delete;
  TReaderPositionGuard& operator=(const TReaderPositionGuard&) = delete;

private:
  TReader& FReader;
  int64_t FPosition;
};

}  // namespace

std::string TppHReaderUtils::ReadIdentProperty(TReader& aReader, const std::string& aPropertyName) {
  TReaderPositionGuard guard(aReader);
  while (!aReader.EndOfList()) {
    if (aReader.ReadStr() != aPropertyName) {
      // The value has to be skipped whole, or the next ReadStr would take part of it for a
      // property name.
      aReader.SkipValue();
      continue;
    }
    if (aReader.NextValue() != TValueType::vaIdent) return std::string();
    std::string ident = aReader.ReadIdent();
    std::size_t dot = ident.rfind('.');
    // "Form1.Pipe1" has its last dot at index 5, so substr(6) gives "Pipe1".
    return dot == std::string::npos ? ident : ident.substr(dot + 1);
  }
  return std::string();
}
