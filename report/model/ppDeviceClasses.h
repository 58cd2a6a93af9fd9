#pragma once
#include <string>

#include "platform/core/Object.h"

class TStrings;

// The registry of device classes by device name. A class registers with its
// static DeviceName; registering also enters it in the streaming registry.
using TppDeviceNameFunc = std::string (*)();
void ppRegisterDeviceClass(const TClassInfo* aClass, TppDeviceNameFunc aDeviceName);
void ppUnregisterDeviceClass(const TClassInfo* aClass);
template <class T>
void ppRegisterDeviceClass() {
  ppRegisterDeviceClass(&T::ClassInfo(), &T::DeviceName);
}
template <class T>
void ppUnregisterDeviceClass() {
  ppUnregisterDeviceClass(&T::ClassInfo());
}
// The device names in registration order.
void ppGetDeviceNames(TStrings& aList);
// The class registered under the name (case-insensitive), none when there is none.
const TClassInfo* ppDeviceClassForName(const std::string& aDeviceName);
