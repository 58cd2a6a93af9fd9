#pragma once
#include "report/model/ppRelative.h"

// A generic ordered tree on the report object tree: the children are the
// relative's children, in order.
class TppTreeNode : public TppRelative {
  DECLARE_CLASSINFO()
public:
  explicit TppTreeNode(TComponent* aOwner = nullptr);

  virtual bool AcceptsChildren() const { return true; }
  // A new node of this node's class, owned by and made the last child of this node.
  virtual TppTreeNode* Add();

  // A copy of this node (owner none) under aNewParent; with aRecurse its
  // children are copied under the copy, in order.
  TppTreeNode* CloneNode(TppTreeNode* aNewParent, bool aRecurse) const;
  // A tree node has no data of its own: assigning another node copies
  // nothing instead of refusing, so that nodes clone. Subclasses copy theirs.
  void Assign(const TPersistent* aSource) override;

  TppTreeNode* ParentNode() const;
  void SetParentNode(TppTreeNode* aParent) { SetParent(aParent); }
  int ChildNodeCount() const { return ChildCount(); }
  TppTreeNode* ChildNodes(int aIndex) const;
  int AbsoluteChildNodeCount() const;
  int Level() const;

  TppTreeNode* GetFirstChild() const;
  TppTreeNode* GetLastChild() const;
  TppTreeNode* GetLastChildDescendent() const;
  TppTreeNode* GetNextSibling() const;
  TppTreeNode* GetPreviousSibling() const;
  TppTreeNode* GetNext() const;
  TppTreeNode* GetPrevious() const;

private:
  TppTreeNode* Sibling(int aStep) const;
};
