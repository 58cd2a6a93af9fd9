#pragma once
#include <vector>

#include "report/model/ppCommunicator.h"

// A communicator with one parent and an ordered list of children that it
// owns: the report object tree that templates stream. A child is freed by its
// parent even when its component owner is another object; freeing the child
// first takes it out of the parent's list, so either order is safe.
class TppRelative : public TppCommunicator {
  DECLARE_CLASSINFO()
public:
  explicit TppRelative(TComponent* owner = nullptr);
  ~TppRelative() override;

  // True for reports and data pipelines: only they stream a design position.
  virtual bool IsTopLevel() const { return false; }
  virtual void AfterChange() {}

  TppRelative* Parent() const { return FParent; }
  // Leaves the present parent and joins the new one (at the end, or where its
  // AddChild files it); setting the same parent again moves to the end. A
  // parent that is this object or one of its descendants raises
  // EReruduDezuvevError. Nothing happens when HasParent is False.
  virtual void SetParent(TppRelative* parent);

  virtual int ChildCount() const { return static_cast<int>(FChildren.size()); }
  virtual TppRelative* ChildAt(int index) const;
  virtual int IndexOfChild(const TppRelative* child) const;
  virtual void AddChild(TppRelative* child);
  virtual void InsertChild(int index, TppRelative* child);
  // The index the child had, -1 when it was not a child.
  virtual int RemoveChild(TppRelative* child);
  const std::vector<TppRelative*>& ChildList() const { return FChildren; }

  // Takes the source's place and children: its parent, its ordered-children
  // flag and, after freeing its own children, each of the source's children
  // in order. Sources of another class are ignored.
  virtual void Transfer(TPersistent* source);
  // Frees the children last first; FreeingChildren is True meanwhile.
  void FreeChildren();
  bool FreeingChildren() const { return FFreeingChildren; }
  bool OrderedChildren() const { return FOrderedChildren; }

  // Index in the parent, -1 without one. While reading only stores the value
  // for RestoreChildOrder; otherwise moves the object there.
  int Position() const;
  void SetPosition(int position);
  int ChildType() const { return FChildType; }
  // Files the object again with its parent under the new type.
  void SetChildType(int childType);
  // After reading: with ordered children on, moves each child to the position
  // it was read with (a later child with the same position wins).
  void RestoreChildOrder();

  void PropertyChanged() override;
  void ChangeOwner(TComponent* newOwner) override;

  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override { return FParent; }
  void SetParentComponent(TComponent* component) override;
  void GetChildren(const TGetChildProc& proc, TComponent* root) override;
  // A top-level object streams what a component streams; every relative
  // reads the legacy "ChildType" unless its class publishes one.
  void DefineProperties(TFiler& filer) override;
  // Objects outside the child list that must be streamed with this one.
  virtual void GetStreamedChildren(const TGetChildProc&, TComponent*) {}

protected:
  void SetOrderedChildren(bool ordered) { FOrderedChildren = ordered; }
  // Empties the list and clears each child's parent, telling neither: for a parent that frees
  // them all at once, so that no child looks for itself in the list on its way out.
  std::vector<TppRelative*> TakeChildren();

private:
  void MoveToPosition(int requested);

  std::vector<TppRelative*> FChildren;
  int FChildType = 0;
  bool FFreeingChildren = false;
  bool FOrderedChildren = false;
  TppRelative* FParent = nullptr;
  int FStoredPosition = -1;
};
