/*
 * Copying is dispatched twice: Assign hands over to the source's AssignTo, and unless a subclass
 * overrides one of them, the target raises EConvertError naming both classes.
 */
#include "platform/core/Persistent.h"

IMPLEMENT_CLASSINFO(TPersistent, (TClassInfo::Define<TPersistent, TObject>("TPersistent")))

void TPersistent::Assign(const TPersistent* source) {
  if (source) {
    source->AssignTo(this);
  } else {
    AssignError(nullptr);
  }
}

void TPersistent::AssignTo(TPersistent* dest) const { dest->AssignError(this); }

void TPersistent::AssignError(const TPersistent* source) const {
  std::string from = source ? source->ClassName() : "nil";
  throw EConvertError("Cannot assign a " + from + " to a " + ClassName());
}

std::string TPersistent::GetNamePath() const {
  std::string path = ClassName();
  // Recurses up the owners: an owner path "A.B" and class TFont give "A.B.TFont".
  if (TPersistent* owner = GetOwner()) {
    std::string ownerPath = owner->GetNamePath();
    if (!ownerPath.empty()) path = ownerPath + "." + path;
  }
  return path;
}

void TPersistent::DefineProperties(TFiler&) {}
