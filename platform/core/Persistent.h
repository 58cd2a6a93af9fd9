#pragma once
#include <string>

#include "platform/core/Exceptions.h"
#include "platform/core/Object.h"

class TFiler;


// An object that can be assigned from another and streamed by its published
// properties plus the defined properties it declares.
class TPersistent : public TObject {
  DECLARE_CLASSINFO()
public:
  // Copies `source` into this object; by default asks the source to do it
  // (AssignTo), which refuses with EConvertError "Cannot assign a X to a Y".
  virtual void Assign(const TPersistent* source);
  // The dotted path of this object for messages and the designer.
  virtual std::string GetNamePath() const;
  // The stream's hook for non-published state: call filer.DefineProperty(...).
  virtual void DefineProperties(TFiler& filer);

protected:
  virtual void AssignTo(TPersistent* dest) const;
  // The object that owns this one in the property tree (a component for its Font...).
  virtual TPersistent* GetOwner() const { return nullptr; }
  [[noreturn]] void AssignError(const TPersistent* source) const;
};
