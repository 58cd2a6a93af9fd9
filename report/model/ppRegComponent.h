#pragma once
#include <cstdint>
#include <string>

#include "platform/core/Object.h"

class TppRegList;

// One class of the component registry: the designer shows it on the named
// toolbar at the position, with the hint, and loads its toolbar images (the
// class name, and the class name with "Mask", upper-cased) from the module.
class TppRegComponent : public TObject {
  DECLARE_CLASSINFO()
public:
  TppRegComponent(const TClassInfo& aComponentClass, std::string aToolbarName, int aToolbarPosition, int aHintNo,
                  std::string aHint, uintptr_t aResourceInstance);

  const TClassInfo& ComponentClass() const { return *FComponentClass; }
  const std::string& ToolbarName() const { return FToolbarName; }
  int ToolbarPosition() const { return FToolbarPosition; }
  const std::string& Hint() const { return FHint; }
  int HintNo() const { return FHintNo; }
  uintptr_t ResourceInstance() const { return FResourceInstance; }

private:
  uintptr_t FResourceInstance;
  const TClassInfo* FComponentClass;
  int FToolbarPosition;
  std::string FToolbarName;
  std::string FHint;
  int FHintNo;
};

// Registers a component class for the designer and for streams; a class
// registered again replaces its entry. Raises EComponentError "Unable to
// register component classes." while the registry is not installed.
void ppRegisterComponent(const TClassInfo& aComponentClass, const std::string& aToolbarName, int aToolbarPosition,
                         int aHintNo, const std::string& aHint, uintptr_t aResourceInstance = 0);
// Removes the class from streams and from the registry. Raises
// EComponentError "Unable to unregister component classes." while the
// registry is not installed.
void ppUnRegisterComponent(const TClassInfo* aComponentClass);

// The registry, keyed by class name, each entry's object its
// TppRegComponent; nullptr before the first registration. The designer
// subscribes to it to build its toolbars.
TppRegList* ppComponentRegistry();
// Frees every entry and the list (program end).
void ppFreeComponentRegistry();
// Installs or removes the routines behind the two entry points.
void ppInstallComponentRegistry(bool aInstall);

// Where the report's own component classes go on the designer's toolbars.
struct TppStandardComponent {
  const char* ClassName;
  const char* ToolbarName;
  int ToolbarPosition;
  int HintNo;        // language string of the hint, 0 for a text hint
  const char* Hint;  // the text hint of the classes without a string number
};
// The entry of one of the report's component classes, nullptr for others.
const TppStandardComponent* ppFindStandardComponent(const std::string& aClassName);
// Registers a class of the report with its standard toolbar place: the
// component units call it at start-up and ppUnRegisterComponent at exit.
// False for a class that has no standard place.
bool ppRegisterStandardComponent(const TClassInfo& aComponentClass);
