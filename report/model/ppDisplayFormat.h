#pragma once
#include <string>

#include "platform/core/StringList.h"
#include "platform/core/Variant.h"
#include "report/data/ppDataType.h"

// Formats values for display by their data type and a display format string,
// and offers the predefined formats of each type. One process-wide instance
// does the work; a descendant registered in its place changes it everywhere.
class TppDisplayFormat {
public:
  virtual ~TppDisplayFormat() = default;

  // A Null value gives an empty text; conversion errors of the value propagate.
  virtual std::string Format(const std::string& aDisplayFormat, TppDataType aDataType, const Variant& aValue) const;
  // The predefined formats of a type, each as its sample, the character with
  // code 1, and the format; the list is replaced.
  virtual void GetDisplayFormats(TppDataType aDataType, TStrings& aList) const;
};

// The registered display format (TppDisplayFormat unless another was put in
// its place); nullptr puts the built-in one back.
void ppRegisterDisplayFormat(const TppDisplayFormat* aDisplayFormat);
const TppDisplayFormat& ppGetDisplayFormat();

std::string ppFormat(const std::string& aDisplayFormat, TppDataType aDataType, const Variant& aValue);
void ppGetDisplayFormats(TppDataType aDataType, TStrings& aList);
