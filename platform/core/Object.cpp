/*
 * Answers run-time class queries by walking the parent links for ancestry and handlers, by a
 * flattened property list built on first use, and by a registry keyed on lower-cased class names.
 * Classes are compared by address, which works because a class's ClassInfo() returns the same
 * static instance on every call.
 */
#include "platform/core/Object.h"

#include <map>


namespace {

std::string LowerAscii(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return r;
}


// Filled at start-up by the units' registration code; no lock, as in the original.
std::map<std::string, const TClassInfo*>& Registry() {
  // Created on first call, so registrations run by static initialisers find it ready in whatever
  // order the units start.
  static std::map<std::string, const TClassInfo*> registry;
  return registry;
}

}  // namespace

bool TClassInfo::InheritsFrom(const TClassInfo& other) const {
  for (const TClassInfo* c = this; c; c = c->FParent)
    if (c == &other) return true;
  return false;
}

TObject* TClassInfo::Create(TComponent* owner) const { return FFactory ? FFactory(owner) : nullptr; }

size_t TClassInfo::TNameHash::operator()(std::string_view name) const {
  size_t hash = 14695981039346656037u;
  // Names that TNameEqual finds equal must hash alike, so "Left" and "LEFT" both hash as "left".
  for (unsigned char c : name) hash = (hash ^ (c >= 'A' && c <= 'Z' ? c + 32 : c)) * 1099511628211u;
  return hash;
}

bool TClassInfo::TNameEqual::operator()(std::string_view a, std::string_view b) const { return SameIdent(a, b); }

const std::vector<const TPropInfo*>& TClassInfo::Properties() const {
  // Runs once per class, filling the parent's list first through its own flag. The list points
  // into FOwnProps, so no property may be added to the class afterwards.
  std::call_once(FListOnce, [this] {
    if (FParent) FPropList = FParent->Properties();
    for (const TPropInfo& own : FOwnProps) {
      bool replaced = false;
      // With Left and Top inherited and Top and Width declared here, the result is Left, the own
      // Top, Width.
      for (const TPropInfo*& inherited : FPropList)
        if (SameIdent(inherited->Name, own.Name)) {
          inherited = &own;  // a redeclared property keeps its inherited position
          replaced = true;
        }
      if (!replaced) FPropList.push_back(&own);
    }
    for (const TPropInfo* p : FPropList) FPropIndex.emplace(p->Name, p);
  });
  return FPropList;
}

const TPropInfo* TClassInfo::FindProperty(std::string_view name) const {
  // Fills FPropIndex, which is empty until the list has been built.
  Properties();
  auto it = FPropIndex.find(name);
  return it == FPropIndex.end() ? nullptr : it->second;
}

const TMethodEntry* TClassInfo::FindMethod(std::string_view name) const {
  for (const TClassInfo* c = this; c; c = c->FParent)
    for (const TMethodEntry& m : c->FMethods)
      if (SameIdent(m.Name, name)) return &m;
  return nullptr;
}

std::string TClassInfo::MethodName(const TMethod& m) const {
  // Data is left out of the comparison, since the table entries carry no object.
  for (const TClassInfo* c = this; c; c = c->FParent)
    for (const TMethodEntry& e : c->FMethods)
      if (e.Method.Code == m.Code && e.Method.Thunk == m.Thunk) return e.Name;
  return "";
}

const TClassInfo& TObject::ClassInfo() {
  static const TClassInfoBuilder<TObject> root("TObject", nullptr, nullptr);
  return root.Info();
}

void RegisterClass(const TClassInfo& cls) {
  auto [it, inserted] = Registry().emplace(LowerAscii(cls.ClassName()), &cls);
  if (!inserted && it->second != &cls) throw EFilerError("A class named " + cls.ClassName() + " already exists");
}

void UnRegisterClass(const TClassInfo& cls) {
  auto it = Registry().find(LowerAscii(cls.ClassName()));
  // A class that does not hold the name itself must not remove the one registered under it.
  if (it != Registry().end() && it->second == &cls) Registry().erase(it);
}

const TClassInfo* GetClass(std::string_view name) {
  auto it = Registry().find(LowerAscii(name));
  return it == Registry().end() ? nullptr : it->second;
}

const TClassInfo& FindClass(std::string_view name) {
  if (const TClassInfo* c = GetClass(name)) return *c;
  throw EClassNotFound("Class " + std::string(name) + " not found");
}
