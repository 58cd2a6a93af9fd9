/*
 * Checks the pointer list: the order after each edit, the notifications a descendant gets, and the
 * messages for bad indexes. Items are addresses of three file-level integers, so identity is
 * compared by pointer, and the integers' values matter just for sorting.
 */
#include "platform/core/List.h"

#include "platform/core/Exceptions.h"

#include <gtest/gtest.h>

namespace {

int a = 1, b = 2, c = 3;

// Records the notifications a descendant receives.
class TRecordingList : public TList {
public:
  std::vector<std::pair<void*, TListNotification>> Log;
  // Clearing must happen here, because inside the base destructor a virtual call no longer reaches
  // this class's Notify. Log still exists while this body runs.
  ~TRecordingList() override { Clear(); }

protected:
  void Notify(void* item, TListNotification action) override { Log.emplace_back(item, action); }
};

TEST(TList, EditsAndNotifies) {
  TRecordingList list;
  list.Add(&a);
  list.Add(&c);
  list.Insert(1, &b);
  EXPECT_EQ(list.List(), (std::vector<void*>{&a, &b, &c}));
  list.Move(0, 2);
  EXPECT_EQ(list.List(), (std::vector<void*>{&b, &c, &a}));
  list.Exchange(0, 1);
  EXPECT_EQ(list.First(), &c);
  EXPECT_EQ(list.Last(), &a);
  EXPECT_EQ(list.Remove(&b), 1);
  EXPECT_EQ(list.Remove(&b), -1);
  EXPECT_EQ(list.Extract(&c), &c);
  list.Add(nullptr);
  list.Pack();
  EXPECT_EQ(list.Count(), 1);
  using N = TListNotification;
  // Move, Exchange and the null item added and packed away leave no entry. Removing b logs
  // lnDeleted, extracting c logs lnExtracted.
  EXPECT_EQ(list.Log, (std::vector<std::pair<void*, N>>{
                          {&a, N::lnAdded}, {&c, N::lnAdded}, {&b, N::lnAdded}, {&b, N::lnDeleted}, {&c, N::lnExtracted}}));
  list.Add(&b);
  list.Add(&c);
  // Subtracting x from y sorts downwards: 3, 2, 1.
  list.Sort([](void* x, void* y) { return *static_cast<int*>(y) - *static_cast<int*>(x); });
  EXPECT_EQ(list.List(), (std::vector<void*>{&c, &b, &a}));
}

TEST(TList, IndexErrors) {
  TList list;
  list.Add(&a);
  // With one item, Insert accepts index 0 or 1, so 2 is the first bad one. Last on an empty list
  // reports -1.
  struct {
    std::function<void()> Call;
    const char* Message;
  } cases[] = {
      {[&] { list.Get(1); }, "List index out of bounds (1)"},
      {[&] { list.Delete(-1); }, "List index out of bounds (-1)"},
      {[&] { list.Insert(2, &b); }, "List index out of bounds (2)"},
      {[&] { list.Exchange(0, 5); }, "List index out of bounds (5)"},
      {[&] { list.SetCount(-1); }, "List count out of bounds (-1)"},
      {[&] { TList empty; empty.Last(); }, "List index out of bounds (-1)"},
  };
  for (auto& c : cases) {
    try {
      c.Call();
      ADD_FAILURE() << c.Message;
    } catch (const EListError& e) {
      EXPECT_EQ(e.Message(), c.Message);
    }
  }
  list.SetCount(3);
  EXPECT_EQ(list.Get(2), nullptr);
}

}  // namespace
