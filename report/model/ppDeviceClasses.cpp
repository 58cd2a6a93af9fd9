/*
 * Keeps an ordered list that ties device classes to the functions returning their names, and
 * answers lookups in both directions needed by a device choice: all names, or the class for one
 * name.
 */
#include "report/model/ppDeviceClasses.h"

#include <algorithm>
#include <vector>

#include "platform/core/StringList.h"
#include "platform/core/SysUtils.h"

namespace {

struct TDeviceClassEntry {
  const TClassInfo* Class;
  TppDeviceNameFunc DeviceName;
};

// Filled while units initialise and emptied as they finalise; no lock.
std::vector<TDeviceClassEntry>& DeviceClasses() {
  static std::vector<TDeviceClassEntry> list;
  return list;
}

}  // namespace

void ppRegisterDeviceClass(const TClassInfo* aClass, TppDeviceNameFunc aDeviceName) {
  if (!aClass || !aDeviceName) return;
  auto& list = DeviceClasses();
  // The first registration of a class wins; a repeated one changes neither its name function nor
  // its place.
  if (std::any_of(list.begin(), list.end(), [&](const TDeviceClassEntry& e) { return e.Class == aClass; })) return;
  RegisterClass(*aClass);
  list.push_back({aClass, aDeviceName});
}

void ppUnregisterDeviceClass(const TClassInfo* aClass) {
  if (!aClass) return;
  // Leaves the streaming registry even when the class isn't in this list.
  UnRegisterClass(*aClass);
  auto& list = DeviceClasses();
  list.erase(std::remove_if(list.begin(), list.end(), [&](const TDeviceClassEntry& e) { return e.Class == aClass; }),
             list.end());
}

void ppGetDeviceNames(TStrings& aList) {
  aList.Clear();
  for (const TDeviceClassEntry& entry : DeviceClasses()) aList.Add(entry.DeviceName());
}

const TClassInfo* ppDeviceClassForName(const std::string& aDeviceName) {
  // When two classes share a name, the one registered first is found.
  for (const TDeviceClassEntry& entry : DeviceClasses())
    if (SameText(entry.DeviceName(), aDeviceName)) return entry.Class;
  return nullptr;
}
