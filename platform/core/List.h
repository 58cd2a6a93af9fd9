#pragma once
#include "platform/core/Object.h"

#include <vector>

enum class TListNotification { lnAdded, lnExtracted, lnDeleted };

// The class library's list of untyped pointers. Indexes out of range raise
// EListError "List index out of bounds (%d)"; descendants hear of every item
// that comes or goes through Notify.
class TList : public TObject {
  DECLARE_CLASSINFO()
public:
  using TListSortCompare = int (*)(void* item1, void* item2);

  TList() = default;
  ~TList() override;
  TList(const TList&) = delete;
  TList& operator=(const TList&) = delete;

  int Add(void* item);
  void Insert(int index, void* item);
  void Delete(int index);
  // Removes the first occurrence; its former index, or -1.
  int Remove(void* item);
  // Removes the first occurrence without it counting as deleted; the item or nullptr.
  void* Extract(void* item);
  void Clear();
  void Exchange(int index1, int index2);
  void Move(int curIndex, int newIndex);
  int IndexOf(void* item) const;
  void* First() const { return Get(0); }
  void* Last() const { return Get(Count() - 1); }
  // Removes the nil items.
  void Pack();
  void Sort(TListSortCompare compare);

  void* Get(int index) const;
  void Put(int index, void* item);
  void* operator[](int index) const { return Get(index); }
  int Count() const { return static_cast<int>(FItems.size()); }
  // Growing adds nil items; shrinking deletes the items beyond.
  void SetCount(int count);
  int Capacity() const { return static_cast<int>(FItems.capacity()); }
  void SetCapacity(int capacity);
  const std::vector<void*>& List() const { return FItems; }

protected:
  virtual void Notify(void* item, TListNotification action);
  [[noreturn]] static void Error(const char* message, int data);

private:
  void CheckIndex(int index) const;
  std::vector<void*> FItems;
};
