/*
 * Answers questions about report objects through class names and published properties alone, so a
 * caller needs nothing but a TObject pointer. The stretch, shift and sub-report queries test the
 * class first, which also turns a null object into false or null, and read a property only after
 * IsPublishedProp has confirmed it.
 */
#include "report/engine/ppClasUt.h"

#include "platform/core/SysUtils.h"
#include "platform/core/TypInfo.h"
#include "report/model/ppCommunicator.h"

bool ppIsClass(const TObject* aObject, std::string_view aClassName) {
  if (!aObject) return false;
  for (const TClassInfo* c = &aObject->ClassType(); c; c = c->Parent())
    if (c->ClassName() == aClassName) return true;
  return false;
}

bool ppUserNameNumber(const std::string& aPrefix, const TppCommunicator* aCommunicator, int& aNumber) {
  aNumber = 0;
  if (!aCommunicator) return false;
  const std::string name = aCommunicator->GetUserName();
  if (name.compare(0, aPrefix.size(), aPrefix) != 0) return false;
  // With the prefix "Band", the user name "Band12" gives 12, while "Band" and "BandX" fall back to
  // 0 and so return false.
  aNumber = StrToIntDef(std::string_view(name).substr(aPrefix.size()), 0);
  return aNumber > 0;
}

bool ppIsStretchable(const TObject* aComponent) { return ppIsClass(aComponent, "TppStretchable"); }

bool ppStretches(const TObject* aComponent) {
  return ppIsStretchable(aComponent) && IsPublishedProp(aComponent, "Stretch") &&
         GetOrdProp(aComponent, "Stretch") != 0;
}

TObject* ppShiftRelativeTo(const TObject* aComponent) {
  if (!ppIsStretchable(aComponent) || !IsPublishedProp(aComponent, "ShiftRelativeTo")) return nullptr;
  return GetObjectProp(aComponent, "ShiftRelativeTo");
}

bool ppIsSectionSubReport(const TObject* aComponent) {
  return ppIsClass(aComponent, "TppSubReport") && IsPublishedProp(aComponent, "PrintBehavior") &&
         GetEnumProp(aComponent, "PrintBehavior") == "pbSection";
}

bool ppSubReportResetsPageNo(const TObject* aComponent) {
  return ppIsClass(aComponent, "TppSubReport") && IsPublishedProp(aComponent, "ResetPageNo") &&
         GetOrdProp(aComponent, "ResetPageNo") != 0;
}
