/*
 * Links report objects so that they can tell each other of destruction, renaming and events.
 * References are mutual and carry SendNotify; listeners are an ordered subset that also receives
 * events, each filtered by its own mask. Both lists exist only while they have entries, so code
 * that calls out has to test them again afterwards. User names, the design hub and the form
 * designer are looked up through the chain of parent communicators, so a nested object shares the
 * answers of its topmost parent.
 */
#include "report/model/ppCommunicator.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/core/SysUtils.h"
#include "report/model/ppExceptions.h"
#include "report/model/ppUtils.h"

IMPLEMENT_CLASSINFO(TppCommunicator, (TClassInfo::Define<TppCommunicator, TComponent>("TppCommunicator")))
IMPLEMENT_CLASSINFO(TppDesignEventHub, (TClassInfo::Define<TppDesignEventHub, TppCommunicator>("TppDesignEventHub")))

namespace {

bool IsDigit1To9(char c) { return c >= '1' && c <= '9'; }

// The listeners one dispatch has visited. A pipeline's list holds every
// data-aware component of the report: a few dozen stay off the heap.
class TVisited {
public:
  void Add(TppCommunicator* c) {
    if (FCount < FFew.size())
      FFew[FCount++] = c;
    else
      FMany.push_back(c);
  }
  // The first 64 visited are in the array and the rest in the vector. Entries are only compared,
  // never dereferenced, so a listener destroyed during the dispatch may stay among them.
  bool Contains(TppCommunicator* c) const {
    return std::find(FFew.begin(), FFew.begin() + FCount, c) != FFew.begin() + FCount ||
           std::find(FMany.begin(), FMany.end(), c) != FMany.end();
  }

private:
  std::array<TppCommunicator*, 64> FFew;  // only the first FCount are read
  size_t FCount = 0;
  std::vector<TppCommunicator*> FMany;
};

}  // namespace

TppCommunicator::TppCommunicator(TComponent* owner) : TComponent(owner) {}

// The references are told while the lists still exist. Their Notify then drops this object from
// their own references and listeners, which keeps them from holding a dead pointer.
TppCommunicator::~TppCommunicator() {
  Destroying();
  SendNotify(this, TppOperationType::opDestroyed);
  FReferences.reset();
  FListeners.reset();
}

bool TppCommunicator::Erase(std::unique_ptr<TList>& list, TppCommunicator* item) {
  if (!list) return false;
  auto it = std::find(list->begin(), list->end(), item);
  if (it == list->end()) return false;
  list->erase(it);
  // An emptied list is freed, so a caller may find the pointer null after this.
  if (list->empty()) list.reset();
  return true;
}

int TppCommunicator::AddReference(TppCommunicator* other) {
  if (!FReferences) FReferences = std::make_unique<TList>();
  auto it = std::find(FReferences->begin(), FReferences->end(), other);
  if (it != FReferences->end()) return static_cast<int>(it - FReferences->begin());
  // Our entry has to be in place before the other side is called, because it ends the recursion: A
  // adds B, B adds A, and A then finds B already listed and returns.
  FReferences->push_back(other);
  other->AddReference(this);
  // The other side may have linked back already; find our entry again.
  return static_cast<int>(std::find(FReferences->begin(), FReferences->end(), other) - FReferences->begin());
}

void TppCommunicator::RemoveReference(TppCommunicator* other) {
  // Erasing first ends the mutual calls in the same way: the second call on this object finds
  // nothing to erase.
  if (Erase(FReferences, other)) other->RemoveReference(this);
}

TppCommunicator* TppCommunicator::GetReference(int index) const {
  if (!FReferences) return nullptr;
  // Without a list any index gives null; with one, an index out of range throws.
  return FReferences->at(index);
}

// Walks from the last to the first, so a reference that removes itself while being told shifts
// only entries that have already had their turn.
void TppCommunicator::SendNotify(TppCommunicator* sender, TppOperationType operation) {
  // The list may shrink or vanish while the references are told.
  for (int i = GetReferenceCount() - 1; i >= 0; --i)
    if (i < GetReferenceCount()) (*FReferences)[i]->Notify(sender, operation);
}

void TppCommunicator::Notify(TppCommunicator* sender, TppOperationType operation) {
  if (operation == TppOperationType::opDestroyed) {
    if (FDesignEventHub == sender) FDesignEventHub = nullptr;
    // Erase and not RemoveReference: the latter would call back into the dying sender and alter
    // the list its SendNotify is walking.
    Erase(FReferences, sender);
    if (Erase(FListeners, sender)) ++FListenerChanges;
  }
  if (OnNotify) OnNotify(this, sender, operation);
}

void TppCommunicator::AddEventNotify(TppCommunicator* listener) {
  if (!FListeners) FListeners = std::make_unique<TList>();
  if (std::find(FListeners->begin(), FListeners->end(), listener) != FListeners->end()) return;
  // A listener without a sort key goes to the end, even behind sorted ones, until the next keyed
  // listener makes the whole list be sorted again.
  if (listener->GetEventNotifySortKey().empty())
    FListeners->push_back(listener);
  else
    InsertEventNotifySorted(listener);
  ++FListenerChanges;
  // This link is what brings the news of the listener's destruction, on which Notify takes it off
  // the list.
  AddReference(listener);
}

// Sorts the whole list again by current keys. Listeners with equal keys keep their order, the new
// one last among them, and those with an empty key come first.
void TppCommunicator::InsertEventNotifySorted(TppCommunicator* listener) {
  std::vector<std::pair<std::string, TppCommunicator*>> keyed;
  for (TppCommunicator* l : *FListeners) keyed.emplace_back(l->GetEventNotifySortKey(), l);
  keyed.emplace_back(listener->GetEventNotifySortKey(), listener);
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return CompareText(a.first, b.first) < 0; });
  FListeners->clear();
  for (auto& [key, l] : keyed) FListeners->push_back(l);
}

void TppCommunicator::RemoveEventNotify(TppCommunicator* listener) {
  if (!Erase(FListeners, listener)) return;
  ++FListenerChanges;
  // References are not counted, so this ends the link between the two even where AddReference was
  // also called directly.
  RemoveReference(listener);
}

TppCommunicator* TppCommunicator::GetEventNotify(int index) const {
  if (!FListeners) return nullptr;
  return FListeners->at(index);
}

void TppCommunicator::SendEventNotify(TppCommunicator* sender, TppEventID eventID, TraParamList* params) {
  const int number = ppEventNo(eventID);
  if (!FListeners || number < 0 || number > 255) return;
  // While nobody changes the list the walk is a plain index step. Once a
  // listener changes it, listeners already visited are skipped by identity,
  // so that the one moved into a freed place is still reached and nobody is
  // handed the event twice (a sorted listener may join before the position).
  TVisited visited;
  bool changed = false;
  size_t position = 0;
  while (FListeners && position < FListeners->size()) {
    TppCommunicator* listener = (*FListeners)[position];
    if (changed && visited.Contains(listener)) {
      ++position;
      continue;
    }
    visited.Add(listener);
    if (!listener->FEventMask.Contains(number)) {
      ++position;  // nobody was called, so the list is as it was
      continue;
    }
    // A counter shows changes that the list's size would hide, such as one listener leaving while
    // another joins.
    const uint32_t changes = FListenerChanges;
    listener->EventNotify(sender, eventID, params);
    changed = changed || changes != FListenerChanges;
    // Steps on only if the listener is still in its place. When B of A, B, C removes itself at
    // position 1, C has moved there, so the position stays and C is next. The pointer is only
    // compared, as the handler may have destroyed its object.
    if (FListeners && position < FListeners->size() && (*FListeners)[position] == listener) ++position;
  }
}

bool TppCommunicator::HasListenerFor(TppEventID eventID) const {
  if (!FListeners) return false;
  const int number = ppEventNo(eventID);  // masks hold no number outside 0..255
  for (const TppCommunicator* listener : *FListeners)
    if (listener->FEventMask.Contains(number)) return true;
  return false;
}

void TppCommunicator::EventNotify(TppCommunicator* sender, TppEventID eventID, TraParamList* params) {
  if (OnEventNotify) OnEventNotify(this, sender, eventID, params);
}

// Asks the references, not just the listeners, so it can be True for an event that HasListenerFor
// finds no taker for.
bool TppCommunicator::HasEventNotify(TppEventID eventID) const {
  if (!FReferences) return false;
  return std::any_of(FReferences->begin(), FReferences->end(),
                     [&](const TppCommunicator* r) { return r->FEventMask.Contains(eventID); });
}

// Does nothing when all the bits are set already. Otherwise StateChange gets the bits as passed,
// not only the new ones: adding 3 to state 1 reports 3. RemoveState does likewise when at least
// one of the bits was set.
void TppCommunicator::AddState(TppStateBits bits) {
  if ((FState & bits) == bits) return;
  FState |= bits;
  StateChange(bits);
}

void TppCommunicator::RemoveState(TppStateBits bits) {
  if ((FState & bits) == 0) return;
  FState &= static_cast<TppStateBits>(~bits);
  StateChange(bits);
}

void TppCommunicator::SetUserName(const std::string& value) {
  // A name that is no identifier is dropped without any notice; this also keeps value.back() below
  // from meeting an empty string.
  if (!IsValidIdent(value)) return;
  BeforePropertyChange("UserName");
  if (IsValidUserName(value)) {
    AssignUserName(value);
  } else {
    // A taken name that already ends in a number is refused; any other gets
    // the first free number appended.
    if (IsDigit1To9(value.back())) return;
    for (int n = 1;; ++n) {
      std::string candidate = value + std::to_string(n);
      TppCommunicator* found = FindUserName(candidate);
      // Its own present name counts as free. With "Label" taken elsewhere, an object already
      // called "Label1" that is set to "Label" stays "Label1" if no other holds that name.
      if (!found || found == this) {
        AssignUserName(candidate);
        break;
      }
    }
  }
  SendNotify(this, TppOperationType::opUserNameChanged);
  PropertyChanged();
}

bool TppCommunicator::IsValidUserName(const std::string& name) const {
  if (!IsValidIdent(name)) return false;
  TppCommunicator* found = FindUserName(name);
  return !found || found == this;
}

// The topmost parent searches among its owner's components, so names are compared across that
// owner and not just among siblings.
TppCommunicator* TppCommunicator::FindUserName(const std::string& name) const {
  if (TppCommunicator* parent = GetParentCommunicator()) return parent->FindUserName(name);
  return FindUserNameIn(name, Owner());
}

TppCommunicator* TppCommunicator::FindUserNameIn(const std::string& name, const TComponent* owner) {
  if (!owner) return nullptr;
  // The owner indexes user names that are kept, not empty ones.
  if (name.empty()) {
    for (int i = 0; i < owner->ComponentCount(); ++i)
      if (auto* c = ClassCast<TppCommunicator>(owner->Components(i)); c && c->GetUserName().empty()) return c;
    return nullptr;
  }
  // The lookup relies on AssignUserName passing each new name to SetAlias. Candidates are still
  // checked, both for being communicators and for the name itself.
  for (TComponent* candidate : owner->AliasCandidates(name))
    if (auto* c = ClassCast<TppCommunicator>(candidate); c && ppEqualText(c->GetUserName(), name)) return c;
  return nullptr;
}

void TppCommunicator::AssignUserName(const std::string& value) {
  if (value == FUserName) return;
  // The new name and alias are in place before the parents hear of the change, so they see the new
  // name on the child and get the old one as an argument.
  const std::string old = std::exchange(FUserName, value);
  SetAlias(FUserName);
  if (TppCommunicator* parent = GetParentCommunicator()) parent->ChildUserNameChanged(this, old);
}

void TppCommunicator::ChildUserNameChanged(TppCommunicator* child, const std::string& old) {
  if (TppCommunicator* parent = GetParentCommunicator()) parent->ChildUserNameChanged(child, old);
}

std::string TppCommunicator::GetDefaultUserName() const {
  std::string result = Name();
  const std::string& cls = ClassName();
  // Compares the name's first two characters with the second and third of the class name: for a
  // TppLabel, "ppLabel1" becomes "Label1". If the rest is taken or is no identifier, a generated
  // name replaces it.
  if (result.size() >= 2 && cls.size() >= 3 && result.compare(0, 2, cls, 1, 2) == 0) result.erase(0, 2);
  if (!IsValidUserName(result)) GenerateUserName(this, result);
  return result;
}

void TppCommunicator::GenerateUserName(const TppCommunicator* object, std::string& name) const {
  if (TppCommunicator* parent = GetParentCommunicator()) return parent->GenerateUserName(object, name);
  // The name is made unique within the object's own owner, so an object should have joined its
  // owner before it is numbered.
  name = ppGetUniqueName(object->Owner(), ppClassNameWithoutTpp(object), object);
}

void TppCommunicator::GetUniqueChildName(const TComponent* child, std::string& name) const {
  // Unlike GenerateUserName, this takes the owner from this object, so the child need not have one
  // yet.
  const TComponent* owner = Owner() ? Owner() : this;
  name = ppGetUniqueName(owner, ppClassNameWithoutTpp(child), child);
}

TppCommunicator* TppCommunicator::GetParentCommunicator() const {
  if (!HasParent()) return nullptr;
  // A parent of another class gives null, which ends every walk up the parents there.
  return ClassCast<TppCommunicator>(GetParentComponent());
}

void TppCommunicator::ChangeOwner(TComponent* newOwner) {
  TComponent* oldOwner = Owner();
  if (newOwner == oldOwner) return;
  if (oldOwner) oldOwner->RemoveComponent(this);
  if (!newOwner) return;
  // Asked before joining, because afterwards the search could find this object itself and take its
  // own name for a clash.
  bool taken = FindUserNameIn(FUserName, newOwner) != nullptr;
  newOwner->InsertComponent(this);
  // Numbered among the new owner's components, which it has joined by now.
  if (!taken) return;
  std::string name = FUserName;
  GenerateUserName(this, name);
  AssignUserName(name);
}

void TppCommunicator::SetName(const std::string& name) {
  const std::string oldName = Name();
  // Must be settled before the base class changes the name. A user name follows while it is empty,
  // equals the old name, or equals it without its first two characters: "Label1" follows
  // "ppLabel1", but "Customer" stays as it is.
  bool follows = FUserName.empty() || FUserName == oldName || (oldName.size() >= 2 && FUserName == oldName.substr(2));
  TComponent::SetName(name);
  bool streaming = InState(TComponentStateItem::csReading) || InState(TComponentStateItem::csLoading);
  // While streaming, neither the user name nor the event follows the component name, unless
  // ppstRestoring is set. Loaded later fills in a user name that is still empty.
  if (streaming && !HasState(ppstRestoring)) return;
  if (follows) SetUserName(GetDefaultUserName());
  SendEventNotify(this, TppEventID::evNameChanged, nullptr);
}

void TppCommunicator::Loaded() {
  TComponent::Loaded();
  if (FUserName.empty() && ClassType().FindProperty("UserName")) SetUserName(GetDefaultUserName());
}

// A hub set on an object that has a parent communicator is passed over, since the topmost parent's
// hub counts.
TppCommunicator* TppCommunicator::GetDesignEventHub() const {
  if (TppCommunicator* parent = GetParentCommunicator()) return parent->GetDesignEventHub();
  return FDesignEventHub;
}

void TppCommunicator::SetDesignEventHub(TppCommunicator* hub) {
  if (hub == FDesignEventHub) return;
  // The static_casts to TppDesignEventHub in the methods below rest on this check.
  if (hub && !hub->Is<TppDesignEventHub>())
    throw EReruduDezuvevError("TppCommunicator.SetDesignEventHub: Value must be of type TppDesignEventHub");
  if (FDesignEventHub) RemoveReference(FDesignEventHub);
  FDesignEventHub = hub;
  // The reference lets Notify clear FDesignEventHub when the hub is destroyed.
  if (hub) AddReference(hub);
}

TppFormDesigner* TppCommunicator::GetFormDesigner() const {
  if (TppFormDesigner* designer = GetDesigner()) return designer;
  if (TppCommunicator* parent = GetParentCommunicator()) return parent->GetFormDesigner();
  return nullptr;
}

void TppCommunicator::PropertyChanged() { DesignChanged(); }

void TppCommunicator::DesignChanged() {
  if (InState(TComponentStateItem::csDestroying)) return;
  if (auto* hub = static_cast<TppDesignEventHub*>(GetDesignEventHub())) hub->ObjectChanged(this);
}

void TppCommunicator::BeforePropertyChange(const std::string& propertyName) {
  if (auto* hub = static_cast<TppDesignEventHub*>(GetDesignEventHub())) hub->PropertyChanging(this, propertyName);
}

void TppCommunicator::SendDesignEvent(int code, int, TObject* sender) {
  if (auto* hub = static_cast<TppDesignEventHub*>(GetDesignEventHub())) hub->DesignEvent(code, sender);
}

TppCommunicatorPickList::TppCommunicatorPickList(const TppCommunicator& communicator, const TClassInfo& cls)
    : FCommunicator(communicator), FClass(cls) {
  Fill();
}

// Starts from an empty list, so it can be called again. With a form designer the candidates come
// from it alone; otherwise they are the owner's components of the class.
void TppCommunicatorPickList::Fill() {
  FItems.clear();
  if (TppFormDesigner* designer = FCommunicator.GetFormDesigner()) {
    designer->GetComponents(FClass, [this](TComponent* c) { Add(c); });
    return;
  }
  if (const TComponent* owner = FCommunicator.Owner())
    for (int i = 0; i < owner->ComponentCount(); ++i)
      if (owner->Components(i)->InheritsFrom(FClass)) Add(owner->Components(i));
}

void TppCommunicatorPickList::Add(TComponent* component) {
  // Components of the class that are no communicators have no user name and are left out.
  if (auto* c = ClassCast<TppCommunicator>(component)) FItems.emplace_back(c->GetUserName(), c);
}

// If several items share a name, the first one is found.
int TppCommunicatorPickList::IndexOf(std::string_view name) const {
  for (int i = 0; i < Count(); ++i)
    if (ppEqualText(FItems[i].first, name)) return i;
  return -1;
}
