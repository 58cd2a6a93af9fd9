#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Persistent.h"


PUBLISHED_ENUM(TComponentStateItem, csLoading, csReading, csWriting, csDestroying, csDesigning, csAncestor,
               csUpdating, csFixups, csFreeNotification, csInline, csDesignInstance);
using TComponentState = TSet<TComponentStateItem>;

PUBLISHED_ENUM(TOperation, opInsert, opRemove);

class TReader;
class TWriter;

// An owned, named object: the owner frees what it owns; a referrer asks to be
// told of removal (FreeNotification) and clears its reference in Notification.
class TComponent : public TPersistent {
  DECLARE_CLASSINFO()
public:
  using TGetChildProc = std::function<void(TComponent* child)>;

  explicit TComponent(TComponent* owner);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  TComponent* Owner() const { return FOwner; }
  const std::string& Name() const { return FName; }
  // Raises EComponentError for a name that is no identifier or is taken in the owner.
  virtual void SetName(const std::string& name);
  int32_t Tag() const { return FTag; }
  void SetTag(int32_t tag) { FTag = tag; }

  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  TComponent* Components(int index) const;
  int ComponentIndex() const;
  // The owned component of that name (case-insensitive), or nullptr.
  TComponent* FindComponent(const std::string& name) const;
  void InsertComponent(TComponent* component);
  void RemoveComponent(TComponent* component);
  // The first n >= 1 that no owned component but `except`, of its class or
  // below (of any class without it), carries after `stem` ("Label01" carries 1).
  int64_t FirstFreeNameNumber(const std::string& stem, const TComponent* except) const;
  // The owned components whose alias may be `alias` (case-insensitive), in
  // owning order: those that keep it and those whose alias is computed.
  std::vector<TComponent*> AliasCandidates(const std::string& alias) const;
  // Frees every owned component, last first.
  void DestroyComponents();
  // Marks this component and those it owns as being destroyed.
  void Destroying();

  const TComponentState& ComponentState() const { return FComponentState; }
  bool InState(TComponentStateItem item) const { return FComponentState.Contains(item); }
  // State changes made by the filer (reading, loading) and the designer.
  void SetState(TComponentStateItem item, bool on);
  void SetDesigning(bool designing, bool children = true);

  // Asks `component` to be told when this one goes, and the other way round.
  void FreeNotification(TComponent* component);
  void RemoveFreeNotification(TComponent* component);
  // Told of insertions into and removals from its own list and of freed
  // components that asked for it; passes removals on to the owned components.
  virtual void Notification(TComponent* component, TOperation operation);

  // Called when the whole stream has been read.
  virtual void Loaded();
  // Reading and writing of this component's record: properties, then children.
  virtual void ReadState(TReader& reader);
  virtual void WriteState(TWriter& writer);
  // Owner and parent of the children read from this component's record; no owner means the root.
  virtual TComponent* GetChildOwner() { return nullptr; }
  virtual TComponent* GetChildParent() { return this; }
  // Moves a child read with a stored position there.
  virtual void SetChildOrder(TComponent*, int) {}
  // An owned object published as a property: streamed inside its owner, never by reference.
  bool IsSubComponent() const { return FSubComponent; }
  void SetSubComponent(bool value) { FSubComponent = value; }
  // Designer position of a component without a window: Left in the low 16 bits, Top in the high.
  int32_t DesignInfo() const { return FDesignInfo; }
  void SetDesignInfo(int32_t value) { FDesignInfo = value; }
  // Streams the designer position as the defined properties "Left" and "Top".
  void DefineProperties(TFiler& filer) override;
  // Streaming's view of the parent (a band for a label, a report for a band).
  virtual bool HasParent() const { return false; }
  virtual TComponent* GetParentComponent() const { return nullptr; }
  virtual void SetParentComponent(TComponent*) {}
  // The components a writer stores as this one's children.
  virtual void GetChildren(const TGetChildProc& proc, TComponent* root);
  std::string GetNamePath() const override { return FName; }

protected:
  TPersistent* GetOwner() const override { return FOwner; }
  virtual void ValidateRename(TComponent* component, const std::string& curName, const std::string& newName);
  // A second, user-facing name the owner finds this component by; a component
  // that computes it each time is always a candidate instead.
  void SetAlias(const std::string& alias);
  void SetAliasComputed();

private:
  struct TOwnedIndex;

  void Insert(TComponent* component);
  void Remove(TComponent* component);
  TOwnedIndex& Owned() const;

  TComponent* FOwner = nullptr;
  std::string FName;
  int32_t FTag = 0;
  int32_t FDesignInfo = 0;
  bool FSubComponent = false;
  TComponentState FComponentState;
  std::vector<TComponent*> FComponents;
  // Owned components by name, name number and alias, made when first needed: most components
  // (a page's draw commands) own none.
  mutable std::unique_ptr<TOwnedIndex> FOwned;
  std::string FAlias;
  bool FAliasComputed = false;
  // Place in the owner's list: later joiners have higher numbers.
  uint64_t FOrder = 0;
  std::vector<TComponent*> FFreeNotifies;
};

bool IsValidIdent(const std::string& ident);
