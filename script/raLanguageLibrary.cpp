/*
 * Keeps the process-wide pointer to the language library in use, with a base library that answers
 * false or nullptr to every query standing in until one is set.
 */
#include "script/raLanguageLibrary.h"

#include <atomic>

namespace {

const TraLanguageLibrary DefaultLibrary;
// Does not own the library, which must outlive its use.
std::atomic<const TraLanguageLibrary*> Installed{nullptr};

}  // namespace

bool TraLanguageLibrary::IsSystemConstant(std::string_view) const { return false; }
TraValue* TraLanguageLibrary::CreateSystemConstant(std::string_view) const { return nullptr; }
TraValue* TraLanguageLibrary::CreateFunctionCall(std::string_view, bool) const { return nullptr; }
TraValue* TraLanguageLibrary::CreateObjectValue(TObject*, std::string_view) const { return nullptr; }
TraValue* TraLanguageLibrary::CreateClassReference(const TClassInfo&) const { return nullptr; }
TraValue* TraLanguageLibrary::CreateTypecast(const TraToken&) const { return nullptr; }
TraValue* TraLanguageLibrary::CreateClassValue(const TClassInfo*) const { return nullptr; }
TraValue* TraLanguageLibrary::CreateObjectReference(TraVariableValue&) const { return nullptr; }

const TraLanguageLibrary& raLanguageLibrary() {
  // Loaded once, so the test and the dereference see the same pointer even if another thread
  // installs a library in between.
  const TraLanguageLibrary* library = Installed.load();
  return library ? *library : DefaultLibrary;
}

void raSetLanguageLibrary(const TraLanguageLibrary* library) { Installed = library; }
