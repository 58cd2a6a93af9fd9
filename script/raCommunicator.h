#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Persistent.h"

// Operation codes that script nodes send each other.
inline constexpr int raopDestroying = 0;
inline constexpr int raopSourceChanged = 6;
inline constexpr int raopValueChanged = 7;

class TraCommunicator;
class TraStatement;
// The notification callback: receiving node, sending node, operation.
using TraNotifyEvent = std::function<void(TraCommunicator* receiver, TraCommunicator* sender, int operation)>;

// A node of a compiled script's own object tree that tells the nodes linked
// with it of its destruction and of its changes. Links are symmetric.
class TraCommunicator : public TPersistent {
  DECLARE_CLASSINFO()
public:
  TraCommunicator() = default;
  TraCommunicator(const TraCommunicator&) = delete;
  TraCommunicator& operator=(const TraCommunicator&) = delete;
  ~TraCommunicator() override;

  void AddNotify(TraCommunicator* other);
  void RemoveNotify(TraCommunicator* other);
  // Notify on every linked node, from the last linked to the first.
  void SendNotify(TraCommunicator* sender, int operation);
  virtual void Notify(TraCommunicator* sender, int operation);

  int NotifyCount() const { return FLinks ? static_cast<int>(FLinks->size()) : 0; }
  bool HasNotifyList() const { return FLinks != nullptr; }
  bool IsLinkedWith(const TraCommunicator* other) const;
  void SetOnNotify(TraNotifyEvent event) { FOnNotify = std::move(event); }

private:
  void Link(TraCommunicator* other);
  void Unlink(TraCommunicator* other);
  std::unique_ptr<std::vector<TraCommunicator*>> FLinks;
  TraNotifyEvent FOnNotify;
};

// A communicator with one parent and owned children, filed by the parent
// according to their ChildType. Subclasses keep special children in slots of
// their own and pass ordinary ones to this base list.
class TraRelative : public TraCommunicator {
  DECLARE_CLASSINFO()
public:
  TraRelative() = default;
  ~TraRelative() override;

  int32_t GetChildType() const { return FChildType; }
  // Leaves the parent, takes the number and joins again, so it is re-filed.
  void SetChildType(int32_t value);
  TraRelative* Parent() const { return FParent; }

  virtual int ChildCount() const { return static_cast<int>(FChildren.size()); }
  virtual TraRelative* GetChild(int index) const;
  // Leaves the old parent and joins the new one; nullptr detaches.
  virtual void SetParent(TraRelative* parent);
  virtual void AddChild(TraRelative* child);
  virtual void InsertChild(int index, TraRelative* child);
  virtual int IndexOfChild(const TraRelative* child) const;
  virtual int RemoveChild(TraRelative* child);
  // The node as a statement, or nullptr; cheaper than a cast where rounds count.
  virtual TraStatement* AsStatement() { return nullptr; }

protected:
  // The base list of ordinary children, in insertion order.
  const std::vector<TraRelative*>& Children() const { return FChildren; }
  // Frees the children of a slot or list a subclass keeps, last first.
  template <class T>
  static void FreeChildren(std::vector<T*>& list) {
    while (!list.empty()) delete list.back();  // each child's destructor takes itself out
  }
  template <class T>
  static void FreeChild(T*& slot) {
    delete slot;  // the child's destructor clears the slot through RemoveChild
    slot = nullptr;
  }
  // Takes `child` out of `list` when it is there; its former index or -1.
  template <class T>
  static int RemoveFrom(std::vector<T*>& list, const TraRelative* child) {
    for (size_t i = list.size(); i-- > 0;)
      if (list[i] == child) {
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        return static_cast<int>(i);
      }
    return -1;
  }

private:
  TraRelative* FParent = nullptr;
  int32_t FChildType = 0;
  std::vector<TraRelative*> FChildren;
};
