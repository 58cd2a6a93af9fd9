/*
 * Keeps an ordered vector of untyped pointers and tells descendants of changes through the virtual
 * Notify, called once the vector already reflects the change. Remove, Clear and a shrinking
 * SetCount go through Delete and so share its notification, while Exchange, Move, Pack and Sort
 * change the vector silently. Add, Insert, Delete and Put send nothing for nil items.
 */
#include "platform/core/List.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"

#include <algorithm>

IMPLEMENT_CLASSINFO(TList, (TClassInfo::Define<TList, TObject>("TList")))

TList::~TList() { Clear(); }

void TList::Error(const char* message, int data) { throw EListError(Format(message, {data})); }

void TList::CheckIndex(int index) const {
  if (index < 0 || index >= Count()) Error(SListIndexError, index);
}

int TList::Add(void* item) {
  FItems.push_back(item);
  if (item) Notify(item, TListNotification::lnAdded);
  return Count() - 1;
}

void TList::Insert(int index, void* item) {
  // An index equal to Count() is allowed and appends.
  if (index < 0 || index > Count()) Error(SListIndexError, index);
  FItems.insert(FItems.begin() + index, item);
  if (item) Notify(item, TListNotification::lnAdded);
}

void TList::Delete(int index) {
  CheckIndex(index);
  void* item = FItems[index];
  FItems.erase(FItems.begin() + index);
  if (item) Notify(item, TListNotification::lnDeleted);
}

int TList::Remove(void* item) {
  int index = IndexOf(item);
  if (index >= 0) Delete(index);
  return index;
}

void* TList::Extract(void* item) {
  int index = IndexOf(item);
  if (index < 0) return nullptr;
  // Bypasses Delete so that descendants hear lnExtracted and not lnDeleted.
  FItems.erase(FItems.begin() + index);
  Notify(item, TListNotification::lnExtracted);
  return item;
}

void TList::Clear() {
  while (!FItems.empty()) Delete(Count() - 1);
  FItems.shrink_to_fit();
}

void TList::Exchange(int index1, int index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  std::swap(FItems[index1], FItems[index2]);
}

void TList::Move(int curIndex, int newIndex) {
  if (curIndex == newIndex) return;
  CheckIndex(newIndex);
  void* item = Get(curIndex);
  FItems.erase(FItems.begin() + curIndex);
  // newIndex is the item's final position, counted after the erase: moving 0 to 2 in A B C D
  // leaves B C D, then B C A D.
  FItems.insert(FItems.begin() + newIndex, item);
}

int TList::IndexOf(void* item) const {
  auto found = std::find(FItems.begin(), FItems.end(), item);
  return found == FItems.end() ? -1 : static_cast<int>(found - FItems.begin());
}

void TList::Pack() { std::erase(FItems, nullptr); }

void TList::Sort(TListSortCompare compare) {
  std::stable_sort(FItems.begin(), FItems.end(), [compare](void* a, void* b) { return compare(a, b) < 0; });
}

void* TList::Get(int index) const {
  CheckIndex(index);
  return FItems[index];
}

void TList::Put(int index, void* item) {
  CheckIndex(index);
  void* old = FItems[index];
  // Storing the same pointer again sends nothing, so a descendant that frees items on lnDeleted
  // does not free one still in the list.
  if (old == item) return;
  FItems[index] = item;
  if (old) Notify(old, TListNotification::lnDeleted);
  if (item) Notify(item, TListNotification::lnAdded);
}

void TList::SetCount(int count) {
  if (count < 0) Error(SListCountError, count);
  while (Count() > count) Delete(Count() - 1);
  FItems.resize(count, nullptr);
}

void TList::SetCapacity(int capacity) {
  if (capacity < Count()) Error(SListCapacityError, capacity);
  FItems.reserve(capacity);
}

// Calls made while ~TList clears the list end here, since a descendant's override is gone by then.
void TList::Notify(void*, TListNotification) {}
