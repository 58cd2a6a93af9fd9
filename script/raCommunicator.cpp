/*
 * Keeps two relations between script nodes: symmetric notification links, and a tree in which a
 * parent owns its children. AddNotify and RemoveNotify edit both ends of a link, so a dying node
 * can reach each node that still points to it. Tree moves go through SetParent, which calls the
 * parents' virtual RemoveChild and AddChild; those edit only the parent's list and leave the
 * child's FParent alone.
 */
#include "script/raCommunicator.h"

#include <algorithm>

#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"

IMPLEMENT_CLASSINFO(TraCommunicator, (TClassInfo::Define<TraCommunicator, TPersistent>("TraCommunicator")))
IMPLEMENT_CLASSINFO(TraRelative, (TClassInfo::Define<TraRelative, TraCommunicator>("TraRelative")
                                      .Property("ChildType", &TraRelative::GetChildType, &TraRelative::SetChildType)))

TraCommunicator::~TraCommunicator() {
  // Receivers take this node out of their lists as they hear of it.
  while (FLinks && !FLinks->empty()) {
    TraCommunicator* other = FLinks->back();
    // Popped before the call, so the loop shrinks even if an override of Notify ignores the
    // message.
    FLinks->pop_back();
    other->Notify(this, raopDestroying);
    other->Unlink(this);
  }
}

bool TraCommunicator::IsLinkedWith(const TraCommunicator* other) const {
  return FLinks && std::find(FLinks->begin(), FLinks->end(), other) != FLinks->end();
}

void TraCommunicator::Link(TraCommunicator* other) {
  if (!FLinks) FLinks = std::make_unique<std::vector<TraCommunicator*>>();
  if (std::find(FLinks->begin(), FLinks->end(), other) == FLinks->end()) FLinks->push_back(other);
}

void TraCommunicator::Unlink(TraCommunicator* other) {
  if (!FLinks) return;
  auto it = std::find(FLinks->begin(), FLinks->end(), other);
  if (it != FLinks->end()) FLinks->erase(it);
  // An emptied list is freed, so callers that loop must test FLinks again after each notification.
  if (FLinks->empty()) FLinks.reset();
}

void TraCommunicator::AddNotify(TraCommunicator* other) {
  if (!other || other == this) return;
  Link(other);
  other->Link(this);
}

void TraCommunicator::RemoveNotify(TraCommunicator* other) {
  if (!other) return;
  Unlink(other);
  other->Unlink(this);
}

void TraCommunicator::SendNotify(TraCommunicator* sender, int operation) {
  // A receiver may unlink while it hears: re-check the bounds every step.
  for (size_t i = NotifyCount(); i-- > 0;)
    if (FLinks && i < FLinks->size()) (*FLinks)[i]->Notify(sender, operation);
}

void TraCommunicator::Notify(TraCommunicator* sender, int operation) {
  if (FOnNotify) FOnNotify(this, sender, operation);
  if (operation == raopDestroying) Unlink(sender);
}

TraRelative::~TraRelative() {
  // Leaving the parent here is what ends a parent's delete loop: each deleted child removes itself
  // from FChildren.
  SetParent(nullptr);
  while (!FChildren.empty()) delete FChildren.back();
}

void TraRelative::SetChildType(int32_t value) {
  TraRelative* parent = FParent;
  // Detached under the old number, so a parent that files by ChildType still finds the child where
  // it put it.
  SetParent(nullptr);
  FChildType = value;
  SetParent(parent);
}

TraRelative* TraRelative::GetChild(int index) const {
  if (index < 0 || index >= static_cast<int>(FChildren.size()))
    throw EListError(Format(SListIndexError, {index}));
  return FChildren[static_cast<size_t>(index)];
}

void TraRelative::SetParent(TraRelative* parent) {
  if (FParent) {
    TraRelative* old = FParent;
    // Cleared first, so a nested SetParent during RemoveChild doesn't remove the child twice.
    FParent = nullptr;
    old->RemoveChild(this);
  }
  FParent = parent;
  if (parent) parent->AddChild(this);
}

void TraRelative::AddChild(TraRelative* child) { FChildren.push_back(child); }

void TraRelative::InsertChild(int index, TraRelative* child) {
  // With 3 children, index 9 becomes 3 (append) and -1 becomes 0.
  index = std::clamp(index, 0, static_cast<int>(FChildren.size()));
  FChildren.insert(FChildren.begin() + index, child);
}

int TraRelative::IndexOfChild(const TraRelative* child) const {
  auto it = std::find(FChildren.begin(), FChildren.end(), child);
  return it == FChildren.end() ? -1 : static_cast<int>(it - FChildren.begin());
}

int TraRelative::RemoveChild(TraRelative* child) { return RemoveFrom(FChildren, child); }
