#pragma once
#include <dlfcn.h>

#include <string>

// A system library loaded when first needed, for what only some runs use: the
// libraries it brings stay out of every other run's start-up and memory. It is
// never unloaded: the library keeps its state until the process ends. Errors are
// exceptions of the caller's class E, naming the library as aWhat.
template <class E>
void* OpenSharedLibrary(const char* aFile, const std::string& aWhat) {
  void* handle = dlopen(aFile, RTLD_NOW | RTLD_LOCAL);
  if (!handle) throw E(aWhat + " could not be loaded: " + dlerror());
  return handle;
}

template <class E, class F>
void BindSharedSymbol(void* aHandle, F& aEntry, const char* aName, const std::string& aWhat) {
  aEntry = reinterpret_cast<F>(dlsym(aHandle, aName));
  if (!aEntry) throw E(aWhat + " has no " + aName + ".");
}
