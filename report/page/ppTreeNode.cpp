/*
 * Builds, copies and walks a tree of report objects. Parent lookups filter by class, so a parent
 * that is no tree node ends a climb just as a missing one does. The forward and backward walks
 * combine the child and sibling lookups and visit a node before its children.
 */
#include "report/page/ppTreeNode.h"

IMPLEMENT_CLASSINFO(TppTreeNode, (TClassInfo::Define<TppTreeNode, TppRelative>("TppTreeNode")))

TppTreeNode::TppTreeNode(TComponent* aOwner) : TppRelative(aOwner) {}

TppTreeNode* TppTreeNode::Add() {
  auto* node = static_cast<TppTreeNode*>(ClassType().Create(this));
  node->SetParent(this);
  return node;
}

TppTreeNode* TppTreeNode::CloneNode(TppTreeNode* aNewParent, bool aRecurse) const {
  // Creating through ClassType gives the copy this node's own class, so a subclass's Assign is the
  // one that runs on it.
  auto* node = static_cast<TppTreeNode*>(ClassType().Create(nullptr));
  node->SetParent(aNewParent);
  node->Assign(this);
  if (aRecurse)
    for (int i = 0; i < ChildNodeCount(); ++i)
      if (TppTreeNode* child = ChildNodes(i)) child->CloneNode(node, true);
  return node;
}

void TppTreeNode::Assign(const TPersistent* aSource) {
  if (dynamic_cast<const TppTreeNode*>(aSource)) return;
  TppRelative::Assign(aSource);
}

TppTreeNode* TppTreeNode::ParentNode() const { return dynamic_cast<TppTreeNode*>(Parent()); }

TppTreeNode* TppTreeNode::ChildNodes(int aIndex) const { return ClassCast<TppTreeNode>(ChildAt(aIndex)); }

int TppTreeNode::AbsoluteChildNodeCount() const {
  int count = ChildNodeCount();
  for (int i = 0; i < ChildNodeCount(); ++i)
    if (TppTreeNode* child = ChildNodes(i)) count += child->AbsoluteChildNodeCount();
  return count;
}

int TppTreeNode::Level() const {
  int level = 0;
  for (TppTreeNode* p = ParentNode(); p; p = p->ParentNode()) ++level;
  return level;
}

TppTreeNode* TppTreeNode::GetFirstChild() const { return ChildNodeCount() > 0 ? ChildNodes(0) : nullptr; }

TppTreeNode* TppTreeNode::GetLastChild() const {
  return ChildNodeCount() > 0 ? ChildNodes(ChildNodeCount() - 1) : nullptr;
}

TppTreeNode* TppTreeNode::GetLastChildDescendent() const {
  TppTreeNode* node = GetLastChild();
  while (node && node->GetLastChild()) node = node->GetLastChild();
  return node;
}

TppTreeNode* TppTreeNode::Sibling(int aStep) const {
  TppTreeNode* parent = ParentNode();
  if (!parent) return nullptr;
  // Stepping 1 from index 2 of 3 children gives 3, which is out of range and returns null.
  const int index = parent->IndexOfChild(this) + aStep;
  return index >= 0 && index < parent->ChildNodeCount() ? parent->ChildNodes(index) : nullptr;
}

TppTreeNode* TppTreeNode::GetNextSibling() const { return Sibling(1); }

TppTreeNode* TppTreeNode::GetPreviousSibling() const { return Sibling(-1); }

// With a root holding A and B, and A holding A1, the step from A1 finds no child or sibling,
// climbs to A and returns B. From B the climb ends at the root with null.
TppTreeNode* TppTreeNode::GetNext() const {
  if (TppTreeNode* first = GetFirstChild()) return first;
  for (const TppTreeNode* node = this; node->ParentNode(); node = node->ParentNode())
    if (TppTreeNode* next = node->GetNextSibling()) return next;
  return nullptr;
}

// In the same tree B leads back to A1, the deepest last node under A, and A leads back to the
// root.
TppTreeNode* TppTreeNode::GetPrevious() const {
  TppTreeNode* previous = GetPreviousSibling();
  if (!previous) return ParentNode();
  TppTreeNode* last = previous->GetLastChildDescendent();
  return last ? last : previous;
}
