#pragma once
#include <string_view>

#include "platform/core/Object.h"
#include "script/raTokens.h"

class TraValue;
class TraVariableValue;

// What the compiler needs of the object values, built-in functions and
// system constants that live above the language core. Every operation makes
// a new value that the caller owns, or nullptr; the defaults know nothing.
// The runtime installs its library once while the program starts.
class TraLanguageLibrary {
public:
  virtual ~TraLanguageLibrary() = default;
  virtual bool IsSystemConstant(std::string_view name) const;
  virtual TraValue* CreateSystemConstant(std::string_view name) const;
  // A call value of a built-in function (or, with procedures, procedure).
  virtual TraValue* CreateFunctionCall(std::string_view name, bool procedures) const;
  // A class value holding a report object, named as the script named it.
  virtual TraValue* CreateObjectValue(TObject* object, std::string_view name) const;
  virtual TraValue* CreateClassReference(const TClassInfo& cls) const;
  // A typecast value for a type-name token.
  virtual TraValue* CreateTypecast(const TraToken& typeName) const;
  // The storage of a daObject or daClass variable, parameter or result.
  virtual TraValue* CreateClassValue(const TClassInfo* cls) const;
  // A value that reaches the members of the object a variable holds.
  virtual TraValue* CreateObjectReference(TraVariableValue& variable) const;
};

// The installed library (a default that knows nothing when none is set);
// nullptr restores the default.
const TraLanguageLibrary& raLanguageLibrary();
void raSetLanguageLibrary(const TraLanguageLibrary* library);
