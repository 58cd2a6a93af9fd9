/*
 * Keeps the list of component classes for the designer and registers the same classes for streams.
 * The entry points go through two routine pointers in a single unit object that is built on first
 * use, so start-up registrations work in whatever order they run. Entries are heap objects held in
 * a list under their class name, and the code here frees them on replacement, removal or program
 * end. Standard classes take their toolbar place from a fixed table and then follow the same path.
 */
#include "report/model/ppRegComponent.h"

#include <memory>

#include "platform/core/Exceptions.h"
#include "report/model/ppRegList.h"

IMPLEMENT_CLASSINFO(TppRegComponent, (TClassInfo::Define<TppRegComponent, TObject>("TppRegComponent")))

namespace {

using TRegisterRoutine = void (*)(const TClassInfo&, const std::string&, int, int, const std::string&, uintptr_t);
using TUnregisterRoutine = void (*)(const TClassInfo*);

// The registry unit: its routines stand behind the entry points from the
// first use on (start-up registrations of any unit find them installed).
struct TRegistryUnit {
  TRegistryUnit();
  // This body runs before the List member is destroyed, so the entries can still be reached and
  // deleted.
  ~TRegistryUnit() { ppFreeComponentRegistry(); }
  TRegisterRoutine Register = nullptr;
  TUnregisterRoutine Unregister = nullptr;
  std::unique_ptr<TppRegList> List;
};

TRegistryUnit& Unit() {
  static TRegistryUnit unit;
  return unit;
}

// Compares the class itself, not just its name, so a different class known to streams under the
// same name stays registered.
void RemoveStreamClass(const TClassInfo& aClass) {
  if (GetClass(aClass.ClassName()) == &aClass) UnRegisterClass(aClass);
}

// The object is freed first because the list holds the pointer to it; Delete then tells the
// subscribers, who no longer find the entry.
void DeleteEntry(TppRegList& aList, int aIndex) {
  delete aList.Objects(aIndex);
  aList.Delete(aIndex);
}

void RegisterRoutine(const TClassInfo& aClass, const std::string& aToolbarName, int aPosition, int aHintNo,
                     const std::string& aHint, uintptr_t aResourceInstance) {
  TRegistryUnit& unit = Unit();
  if (!unit.List) unit.List = std::make_unique<TppRegList>();
  const std::string& key = aClass.ClassName();
  // Replacing is a delete followed by an add, so subscribers are told twice.
  if (int index = unit.List->IndexOf(key); index >= 0) {
    DeleteEntry(*unit.List, index);
    RemoveStreamClass(aClass);
  }
  auto* entry = new TppRegComponent(aClass, aToolbarName, aPosition, aHintNo, aHint, aResourceInstance);
  if (!GetClass(key)) RegisterClass(aClass);
  unit.List->AddObject(key, entry);
}

void UnregisterRoutine(const TClassInfo* aClass) {
  if (!aClass) return;
  // Runs before the list check, so the class leaves the streams even when no list exists.
  RemoveStreamClass(*aClass);
  TRegistryUnit& unit = Unit();
  if (!unit.List) return;
  if (int index = unit.List->IndexOf(aClass->ClassName()); index >= 0) DeleteEntry(*unit.List, index);
}

TRegistryUnit::TRegistryUnit() : Register(&RegisterRoutine), Unregister(&UnregisterRoutine) {}

// Positions start at 0 on each toolbar, and a row has either a nonzero hint number or a hint text,
// not both.
constexpr TppStandardComponent kStandardComponents[] = {
    {"TppLabel", "Standard Components", 0, 172, ""},
    {"TppMemo", "Standard Components", 1, 175, ""},
    {"TppRichText", "Standard Components", 2, 351, ""},
    {"TppSystemVariable", "Standard Components", 3, 491, ""},
    {"TppVariable", "Standard Components", 4, 492, ""},
    {"TppImage", "Standard Components", 5, 170, ""},
    {"TppShape", "Standard Components", 6, 178, ""},
    {"TppLine", "Standard Components", 7, 174, ""},
    {"TppBarCode", "Standard Components", 8, 460, ""},
    {"Tpp2DBarCode", "Standard Components", 10, 0, "2DBarCode"},
    {"TppDBText", "Data Components", 0, 167, ""},
    {"TppDBMemo", "Data Components", 1, 166, ""},
    {"TppDBRichText", "Data Components", 2, 352, ""},
    {"TppDBCalc", "Data Components", 3, 164, ""},
    {"TppDBImage", "Data Components", 4, 165, ""},
    {"TppDBBarCode", "Data Components", 5, 461, ""},
    {"TppDB2DBarCode", "Data Components", 10, 0, "DB2DBarCode"},
    {"TppRegion", "Advanced Components", 0, 368, ""},
    {"TppSubReport", "Advanced Components", 1, 369, ""},
    {"TppPageBreak", "Advanced Components", 2, 1151, ""},
};

}  // namespace

TppRegComponent::TppRegComponent(const TClassInfo& aComponentClass, std::string aToolbarName, int aToolbarPosition,
                                 int aHintNo, std::string aHint, uintptr_t aResourceInstance)
    : FResourceInstance(aResourceInstance),
      FComponentClass(&aComponentClass),
      FToolbarPosition(aToolbarPosition),
      FToolbarName(std::move(aToolbarName)),
      FHint(std::move(aHint)),
      FHintNo(aHintNo) {}

void ppRegisterComponent(const TClassInfo& aComponentClass, const std::string& aToolbarName, int aToolbarPosition,
                         int aHintNo, const std::string& aHint, uintptr_t aResourceInstance) {
  TRegistryUnit& unit = Unit();
  if (!unit.Register) throw EComponentError("Unable to register component classes.");
  unit.Register(aComponentClass, aToolbarName, aToolbarPosition, aHintNo, aHint, aResourceInstance);
}

void ppUnRegisterComponent(const TClassInfo* aComponentClass) {
  TRegistryUnit& unit = Unit();
  if (!unit.Unregister) throw EComponentError("Unable to unregister component classes.");
  unit.Unregister(aComponentClass);
}

TppRegList* ppComponentRegistry() { return Unit().List.get(); }

// Deletes from the back, telling subscribers at each step, then drops the list and its
// subscriptions with it. A later registration starts a new list, so pointers from
// ppComponentRegistry must not be kept across this call.
void ppFreeComponentRegistry() {
  TRegistryUnit& unit = Unit();
  if (!unit.List) return;
  while (unit.List->Count() > 0) DeleteEntry(*unit.List, unit.List->Count() - 1);
  unit.List.reset();
}

// Switches only the routine pointers; entries already in the list stay there and remain visible
// through ppComponentRegistry.
void ppInstallComponentRegistry(bool aInstall) {
  TRegistryUnit& unit = Unit();
  unit.Register = aInstall ? &RegisterRoutine : nullptr;
  unit.Unregister = aInstall ? &UnregisterRoutine : nullptr;
}

const TppStandardComponent* ppFindStandardComponent(const std::string& aClassName) {
  for (const TppStandardComponent& c : kStandardComponents)
    if (aClassName == c.ClassName) return &c;
  return nullptr;
}

bool ppRegisterStandardComponent(const TClassInfo& aComponentClass) {
  // For example, TppDBText is found with toolbar "Data Components", position 0 and hint number
  // 167, and is registered with the default resource instance 0.
  const TppStandardComponent* c = ppFindStandardComponent(aComponentClass.ClassName());
  if (!c) return false;
  ppRegisterComponent(aComponentClass, c->ToolbarName, c->ToolbarPosition, c->HintNo, c->Hint);
  return true;
}
