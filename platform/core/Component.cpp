/*
 * Keeps a tree of components in which an owner frees what it owns, and tells interested components
 * when another goes away. InsertComponent and RemoveComponent add checks and notifications around
 * Insert and Remove, which keep the owner's list, the back pointer and the TOwnedIndex lookups in
 * step. A name or alias change must take the component out of the index under its old value before
 * entering the new one. Free notifications are links held on both sides, so whichever component
 * dies first can undo them.
 */
#include "platform/core/Component.h"

#include <algorithm>
#include <unordered_map>

#include "platform/core/Filer.h"
#include "platform/core/NameNumbers.h"

IMPLEMENT_CLASSINFO(TComponent, (TClassInfo::Define<TComponent, TPersistent>("TComponent")
                                     .Property("Name", &TComponent::Name, &TComponent::SetName)
                                     .Stored(false)
                                     .Property("Tag", &TComponent::Tag, &TComponent::SetTag)
                                     .Default(0)))

namespace {

// Folds ASCII letters only, whatever the locale. Stored keys and lookups both pass through here,
// so they agree.
std::string NameKey(const std::string& name) {
  std::string key = name;
  for (char& c : key)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return key;
}

// From the back: owners free and remove their components last first.
void Erase(std::vector<TComponent*>& list, TComponent* c) {
  auto it = std::find(list.rbegin(), list.rend(), c);
  // base() of a reverse iterator points one past its element, so stepping on once first gives the
  // forward iterator to the element itself.
  if (it != list.rend()) list.erase(std::next(it).base());
}

}  // namespace

// The pointers in these tables are borrowed; FComponents decides what gets freed.
struct TComponent::TOwnedIndex {
  // Owned components by lower-case name: streams look up thousands of them.
  std::unordered_map<std::string, TComponent*> Names;
  TNameNumbers Numbers;
  std::unordered_map<std::string, std::vector<TComponent*>> Aliases;
  std::vector<TComponent*> Computed;
  // Only counts up, so removals leave gaps but the numbers still sort in owning order.
  uint64_t NextOrder = 0;

  void AddAlias(TComponent* c) {
    if (c->FAliasComputed)
      Computed.push_back(c);
    else if (!c->FAlias.empty())
      Aliases[c->FAlias].push_back(c);
  }

  // Call this while FAlias and FAliasComputed still hold what AddAlias saw, since they pick the
  // list to search.
  void RemoveAlias(TComponent* c) {
    if (c->FAliasComputed) {
      Erase(Computed, c);
      return;
    }
    auto it = Aliases.find(c->FAlias);
    if (it == Aliases.end()) return;
    Erase(it->second, c);
    if (it->second.empty()) Aliases.erase(it);
  }
};

// Accepts ASCII letters, digits and underscores with no digit first: Label01 passes, 1Label and
// the empty string fail.
bool IsValidIdent(const std::string& ident) {
  if (ident.empty()) return false;
  auto alpha = [](unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (!alpha(ident[0])) return false;
  return std::all_of(ident.begin() + 1, ident.end(), [&](unsigned char c) { return alpha(c) || (c >= '0' && c <= '9'); });
}

// The owner is notified while only the TComponent part of this object exists, so virtual calls
// made on it then do not reach a derived class.
TComponent::TComponent(TComponent* owner) {
  if (owner) owner->InsertComponent(this);
}

// Listeners are told first, while the owned components and the owner link are still in place; then
// the owned components go, and the owner lets go last.
TComponent::~TComponent() {
  Destroying();
  while (!FFreeNotifies.empty()) {
    TComponent* other = FFreeNotifies.back();
    // Both ends of the link are cut before the call, so each pass shrinks the list and the
    // listener may change its own links meanwhile.
    FFreeNotifies.pop_back();
    Erase(other->FFreeNotifies, this);
    other->Notification(this, TOperation::opRemove);
  }
  if (!FComponents.empty()) DestroyComponents();
  // FOwner is already null when the owner's DestroyComponents does the deleting, so this runs only
  // for a component freed on its own.
  if (FOwner) FOwner->RemoveComponent(this);
}

TComponent* TComponent::Components(int index) const {
  if (index < 0 || index >= ComponentCount())
    throw EComponentError("List index out of bounds (" + std::to_string(index) + ")");
  return FComponents[index];
}

int TComponent::ComponentIndex() const {
  if (!FOwner) return -1;
  auto& list = FOwner->FComponents;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

TComponent* TComponent::FindComponent(const std::string& name) const {
  if (name.empty() || !FOwned) return nullptr;
  auto it = FOwned->Names.find(NameKey(name));
  return it == FOwned->Names.end() ? nullptr : it->second;
}

void TComponent::SetName(const std::string& name) {
  // The comparison is exact, so a change of case alone still goes through.
  if (name == FName) return;
  if (!name.empty() && !IsValidIdent(name)) throw EComponentError("'" + name + "' is not a valid component name");
  // Checks come before the index is touched, so a throw leaves the old name in force. Without an
  // owner the component's own ValidateRename is asked with nullptr, which the base version
  // accepts.
  if (FOwner) {
    FOwner->ValidateRename(this, FName, name);
  } else {
    ValidateRename(nullptr, FName, name);
  }
  if (FOwner) {
    TOwnedIndex& owned = FOwner->Owned();
    // Must run before FName changes, since the old name is the key.
    owned.Names.erase(NameKey(FName));
    owned.Numbers.Remove(FName, this);
  }
  FName = name;
  if (FOwner && !FName.empty()) {
    TOwnedIndex& owned = FOwner->Owned();
    owned.Names[NameKey(FName)] = this;
    owned.Numbers.Add(FName, this);
  }
}

TComponent::TOwnedIndex& TComponent::Owned() const {
  if (!FOwned) FOwned = std::make_unique<TOwnedIndex>();
  return *FOwned;
}

int64_t TComponent::FirstFreeNameNumber(const std::string& stem, const TComponent* except) const {
  // Without except there is no class to filter by, and the lambda below accepts each component.
  const TClassInfo* cls = except ? &except->ClassType() : nullptr;
  return Owned().Numbers.FirstFree(stem, cls, except, except ? except->FName : std::string(),
                                   [cls](const TComponent* c) { return !cls || c->InheritsFrom(*cls); });
}

std::vector<TComponent*> TComponent::AliasCandidates(const std::string& alias) const {
  if (!FOwned) return {};
  std::vector<TComponent*> found = FOwned->Computed;
  if (auto it = FOwned->Aliases.find(NameKey(alias)); it != FOwned->Aliases.end())
    found.insert(found.end(), it->second.begin(), it->second.end());
  // Merges both lists by FOrder: a computed one at 4 and stored ones at 2 and 7 come out as 2, 4,
  // 7. The computed ones have not been compared with alias; that is left to the caller.
  std::sort(found.begin(), found.end(), [](const TComponent* a, const TComponent* b) { return a->FOrder < b->FOrder; });
  return found;
}

// Only the folded form is kept, so the original case cannot be read back.
void TComponent::SetAlias(const std::string& alias) {
  std::string key = NameKey(alias);
  if (key == FAlias) return;
  if (FOwner) FOwner->Owned().RemoveAlias(this);
  FAlias = std::move(key);
  if (FOwner) FOwner->Owned().AddAlias(this);
}

void TComponent::SetAliasComputed() {
  if (FAliasComputed) return;
  // Has to precede the flag change, or RemoveAlias would search Computed and leave a stale pointer
  // in Aliases.
  if (FOwner) FOwner->Owned().RemoveAlias(this);
  FAliasComputed = true;
  if (FOwner) FOwner->Owned().AddAlias(this);
}

// Names that SameIdent treats as equal skip the lookup, which would find the component itself. An
// empty new name finds nothing and passes.
void TComponent::ValidateRename(TComponent* component, const std::string& curName, const std::string& newName) {
  if (component && !SameIdent(curName, newName) && FindComponent(newName))
    throw EComponentError("A component named " + newName + " already exists");
}

void TComponent::InsertComponent(TComponent* component) {
  if (component->FOwner) component->FOwner->RemoveComponent(component);
  // Checked before Insert, which would overwrite the index entry of a component with the same
  // name.
  ValidateRename(component, "", component->FName);
  Insert(component);
  if (InState(TComponentStateItem::csDesigning)) component->SetDesigning(true);
  Notification(component, TOperation::opInsert);
}

// Notifies first, so handlers still find the component in the list with its owner set.
void TComponent::RemoveComponent(TComponent* component) {
  Notification(component, TOperation::opRemove);
  Remove(component);
}

void TComponent::Insert(TComponent* component) {
  FComponents.push_back(component);
  component->FOwner = this;
  TOwnedIndex& owned = Owned();
  component->FOrder = owned.NextOrder++;
  owned.AddAlias(component);
  if (component->FName.empty()) return;
  owned.Names[NameKey(component->FName)] = component;
  owned.Numbers.Add(component->FName, component);
}

void TComponent::Remove(TComponent* component) {
  component->FOwner = nullptr;
  Erase(FComponents, component);
  TOwnedIndex& owned = Owned();
  auto it = owned.Names.find(NameKey(component->FName));
  // Erases the entry only if it is this component's own; the key may belong to another.
  if (it != owned.Names.end() && it->second == component) owned.Names.erase(it);
  owned.RemoveAlias(component);
  owned.Numbers.Remove(component->FName, component);
}

void TComponent::DestroyComponents() {
  while (!FComponents.empty()) {
    TComponent* c = FComponents.back();
    // Detaching before the delete keeps the child's destructor from calling RemoveComponent here,
    // so only components linked by FreeNotification hear of it, not each remaining sibling.
    Remove(c);
    delete c;
  }
}

void TComponent::Destroying() {
  // Stops a subtree from being walked again when the destructors below call this in turn.
  if (InState(TComponentStateItem::csDestroying)) return;
  FComponentState.Include(TComponentStateItem::csDestroying);
  for (TComponent* c : FComponents) c->Destroying();
}

void TComponent::SetState(TComponentStateItem item, bool on) {
  if (on) {
    FComponentState.Include(item);
  } else {
    FComponentState.Exclude(item);
  }
}

void TComponent::SetDesigning(bool designing, bool children) {
  SetState(TComponentStateItem::csDesigning, designing);
  if (children)
    for (TComponent* c : FComponents) c->SetDesigning(designing, true);
}

void TComponent::FreeNotification(TComponent* component) {
  if (!component || component == this) return;
  // Links are made and cut on both sides together, so one list is enough to spot a duplicate.
  if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), component) == FFreeNotifies.end()) {
    FFreeNotifies.push_back(component);
    component->FFreeNotifies.push_back(this);
  }
  FComponentState.Include(TComponentStateItem::csFreeNotification);
}

void TComponent::RemoveFreeNotification(TComponent* component) {
  Erase(FFreeNotifies, component);
  if (component) Erase(component->FFreeNotifies, this);
}

void TComponent::Notification(TComponent* component, TOperation operation) {
  if (operation != TOperation::opRemove) return;
  // This also cuts the link when the component merely leaves its owner and lives on.
  if (component) RemoveFreeNotification(component);
  // Only removals go on to the owned components: a reference to the removed one
  // may be anywhere below, while passing every insertion to every sibling would
  // make reading n components cost n * n calls.
  // Last first, and re-checked each step: a component may free others while being told.
  for (size_t i = FComponents.size(); i-- > 0;) {
    // If the list shrinks from 10 to 4 during the call for index 9, i arrives as 8, is set to 4,
    // and the loop goes on with 3. An emptied list sets it to 0 and ends the loop.
    if (i >= FComponents.size()) {
      i = FComponents.size();
      continue;
    }
    FComponents[i]->Notification(component, operation);
  }
}

void TComponent::Loaded() { FComponentState.Exclude(TComponentStateItem::csLoading); }

void TComponent::ReadState(TReader& reader) { reader.ReadData(this); }

void TComponent::WriteState(TWriter& writer) { writer.WriteData(this); }

void TComponent::DefineProperties(TFiler& filer) {
  // The cast to int16_t restores the sign, so a low half of 0xFFFB reads as -5.
  auto half = [this](int shift) { return static_cast<int16_t>(static_cast<uint32_t>(FDesignInfo) >> shift); };
  auto setHalf = [this](int shift, int32_t value) {
    // Clears one half and keeps the other: setting Top to 20 on 0x0000FFFB gives 0x0014FFFB, with
    // Left still -5.
    const uint32_t mask = 0xFFFFu << shift;
    FDesignInfo = static_cast<int32_t>((static_cast<uint32_t>(FDesignInfo) & ~mask) |
                                       ((static_cast<uint32_t>(value) & 0xFFFFu) << shift));
  };
  filer.DefineProperty(
      "Left", [=](TReader& r) { setHalf(0, r.ReadInteger()); }, [=](TWriter& w) { w.WriteInteger(half(0)); },
      half(0) != 0);
  filer.DefineProperty(
      "Top", [=](TReader& r) { setHalf(16, r.ReadInteger()); }, [=](TWriter& w) { w.WriteInteger(half(16)); },
      half(16) != 0);
}

void TComponent::GetChildren(const TGetChildProc&, TComponent*) {}
