#pragma once

// Registers the reflection adapters of every scriptable class, with the
// classes and enumerated types their units add, and removes them again.
void raRegisterAdapters();
void raUnregisterAdapters();
