/*
 * Maintains a tree in which a node points to its parent and keeps an ordered list of its children.
 * SetParent changes both sides together, while the list methods touch only the list. Destroying a
 * node detaches it from its parent and frees its children. Positions read from a stream are stored
 * first and applied by RestoreChildOrder once the siblings are there.
 */
#include "report/model/ppRelative.h"

#include <algorithm>

#include "platform/core/Filer.h"

#include "report/model/ppExceptions.h"

IMPLEMENT_CLASSINFO(TppRelative, (TClassInfo::Define<TppRelative, TppCommunicator>("TppRelative")))

namespace {

}  // namespace

TppRelative::TppRelative(TComponent* owner) : TppCommunicator(owner) {}

TppRelative::~TppRelative() {
  Destroying();
  // Most relatives are page commands that their page has let go of, with no children.
  if (FParent) SetParent(nullptr);
  if (!FChildren.empty()) FreeChildren();
}

void TppRelative::SetParent(TppRelative* parent) {
  if (!HasParent()) return;
  // Walks up from the new parent to the root to catch a cycle. This happens before anything
  // changes, so the tree is intact when it throws. Setting the current parent again passes the
  // check and moves the node to the end of the list.
  for (const TppRelative* p = parent; p; p = p->FParent)
    if (p == this)
      throw EReruduDezuvevError("TppRelative.SetParent: " + ClassName() + " " + Name() +
                                " cannot become a child of itself or of one of its children");
  if (FParent) FParent->RemoveChild(this);
  FParent = parent;
  if (FParent) FParent->AddChild(this);
}

TppRelative* TppRelative::ChildAt(int index) const {
  if (index < 0 || index >= static_cast<int>(FChildren.size()))
    throw EReruduDezuvevError("List index out of bounds (" + std::to_string(index) + ")");
  return FChildren[index];
}

int TppRelative::IndexOfChild(const TppRelative* child) const {
  auto it = std::find(FChildren.begin(), FChildren.end(), child);
  return it == FChildren.end() ? -1 : static_cast<int>(it - FChildren.begin());
}

void TppRelative::AddChild(TppRelative* child) { FChildren.push_back(child); }

void TppRelative::InsertChild(int index, TppRelative* child) {
  // An index equal to the size is allowed and appends.
  if (index < 0 || index > static_cast<int>(FChildren.size()))
    throw EReruduDezuvevError("List index out of bounds (" + std::to_string(index) + ")");
  FChildren.insert(FChildren.begin() + index, child);
}

int TppRelative::RemoveChild(TppRelative* child) {
  // Children are freed from the back, so search from there: freeing stays linear.
  auto it = std::find(FChildren.rbegin(), FChildren.rend(), child);
  if (it == FChildren.rend()) return -1;
  // Turns the reverse iterator into a forward index: for B in {A, B, C}, rend - it is 2, which
  // gives index 1.
  const int index = static_cast<int>(FChildren.rend() - it) - 1;
  FChildren.erase(FChildren.begin() + index);
  return index;
}

// Moves the source's children here instead of copying them, after freeing this node's own, and
// joins the source's parent.
void TppRelative::Transfer(TPersistent* source) {
  auto* from = dynamic_cast<TppRelative*>(source);
  if (!from) return;
  FOrderedChildren = from->FOrderedChildren;
  SetParent(from->FParent);
  FreeChildren();
  // The count is fixed up front because the source list shrinks as children leave it; taking the
  // front one each time keeps their order.
  for (size_t n = from->FChildren.size(); n > 0; --n) {
    TppRelative* child = from->FChildren.front();
    bool sameOwner = child->Owner() == from->Owner();
    child->SetParent(this);
    if (sameOwner) child->ChangeOwner(Owner());
  }
}

void TppRelative::FreeChildren() {
  FFreeingChildren = true;
  // Each child's destructor takes it out of the list.
  while (!FChildren.empty()) {
    TppRelative* child = FChildren.back();
    delete child;
    // A child that did not remove itself is dropped here; otherwise the loop would delete it
    // again.
    if (!FChildren.empty() && FChildren.back() == child) FChildren.pop_back();
  }
  FFreeingChildren = false;
}

// Hands the children to the caller with their parent pointers cleared directly, without SetParent;
// their owners stay the same.
std::vector<TppRelative*> TppRelative::TakeChildren() {
  std::vector<TppRelative*> children = std::move(FChildren);
  FChildren.clear();
  for (TppRelative* child : children) child->FParent = nullptr;
  return children;
}

int TppRelative::Position() const { return FParent ? FParent->IndexOfChild(this) : -1; }

void TppRelative::SetPosition(int position) {
  // During reading, a move would be clamped to the siblings read so far, so the position is only
  // stored.
  if (InState(TComponentStateItem::csReading)) {
    FStoredPosition = position;
    return;
  }
  MoveToPosition(position);
  PropertyChanged();
}

void TppRelative::MoveToPosition(int requested) {
  if (!FParent) return;
  int current = FParent->IndexOfChild(this);
  int count = FParent->ChildCount();
  int target = std::max(requested, 0);
  // The last valid index is the limit: with three children, a request for 5 becomes 2, which is
  // the end of the list once this child has been taken out.
  if (count > 0 && target >= count) target = count - 1;
  if (current == target) return;
  if (current >= 0) FParent->RemoveChild(this);
  FParent->InsertChild(target, this);
}

void TppRelative::SetChildType(int childType) {
  if (!HasParent() || !FParent) {
    FChildType = childType;
    return;
  }
  TppRelative* parent = FParent;
  // Leaves the list under the old type and re-enters under the new one, so the parent handles each
  // step with the matching type; FParent stays set throughout.
  parent->RemoveChild(this);
  FChildType = childType;
  parent->AddChild(this);
}

void TppRelative::RestoreChildOrder() {
  if (!FOrderedChildren || FChildren.empty()) return;
  const int count = static_cast<int>(FChildren.size());
  // Sorting into slots first keeps the moves from disturbing the loop over FChildren. Out-of-range
  // positions get no slot, and for duplicates the later child wins. With A, B, C stored as 2, 0,
  // 1, the moves give B, A, C and then B, C, A.
  std::vector<TppRelative*> slots(count, nullptr);
  for (TppRelative* child : FChildren)
    if (child->FStoredPosition >= 0 && child->FStoredPosition < count) slots[child->FStoredPosition] = child;
  for (int i = 0; i < count; ++i)
    if (slots[i]) slots[i]->MoveToPosition(i);
}

void TppRelative::PropertyChanged() {
  TppCommunicator::PropertyChanged();
  // The notice climbs to the root before AfterChange runs here, so ancestors finish first.
  if (FParent) FParent->PropertyChanged();
  AfterChange();
}

void TppRelative::ChangeOwner(TComponent* newOwner) {
  TComponent* oldOwner = Owner();
  if (newOwner == oldOwner) return;
  TppCommunicator::ChangeOwner(newOwner);
  // Only children that shared the old owner follow; the loop uses a copy in case the list changes
  // meanwhile.
  for (TppRelative* child : std::vector<TppRelative*>(FChildren))
    if (child->Owner() == oldOwner) child->ChangeOwner(newOwner);
}

void TppRelative::SetParentComponent(TComponent* component) {
  if (auto* parent = dynamic_cast<TppRelative*>(component)) SetParent(parent);
}

void TppRelative::GetChildren(const TGetChildProc& proc, TComponent* root) {
  for (TppRelative* child : FChildren) proc(child);
  GetStreamedChildren(proc, root);
}

void TppRelative::DefineProperties(TFiler& filer) {
  if (IsTopLevel()) TppCommunicator::DefineProperties(filer);
  if (ClassType().FindProperty("ChildType")) return;
  // Has a reader but no writer, so the value is accepted from streams and not written by this
  // definition.
  filer.DefineProperty("ChildType", [this](TReader& reader) { FChildType = reader.ReadInteger(); }, {}, false);
}
