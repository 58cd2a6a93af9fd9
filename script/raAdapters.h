#pragma once
#include <vector>

class TraRTTI;

// Every adapter of the family, in registration order.
const std::vector<const TraRTTI*>& raAdapterFamily();

// Registers the reflection adapters of every scriptable class, with the
// class and enumerated types their units add, and removes them again.
void raRegisterAdapters();
void raUnregisterAdapters();
