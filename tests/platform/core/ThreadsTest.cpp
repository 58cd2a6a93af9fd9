/*
 * Checks the locks, the shared list and the main-thread queue by setting short-lived threads
 * against the test's own. Re-entry is tried on the owning thread and exclusion from another one,
 * since an owner would simply get in again. Where a thread must be seen waiting, the test pauses,
 * checks a flag and releases the lock before it joins; joining first would hang.
 */
#include "platform/core/Threads.h"

#include "platform/core/Application.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <vector>

namespace {

using namespace std::chrono_literals;

TEST(Threads, MainThreadIsTheStartingThread) {
  EXPECT_TRUE(IsMainThread());
  EXPECT_EQ(MainThreadID(), std::this_thread::get_id());
  bool other = true;
  std::thread([&] { other = IsMainThread(); }).join();
  EXPECT_FALSE(other);
}

TEST(Threads, CriticalSectionIsReentrantAndExclusive) {
  TCriticalSection cs;
  cs.Enter();
  cs.Enter();  // the owner may take it again
  bool taken = true;
  std::thread([&] { taken = cs.TryEnter(); }).join();
  EXPECT_FALSE(taken);
  cs.Leave();
  cs.Leave();
  std::thread([&] {
    taken = cs.TryEnter();
    if (taken) cs.Leave();
  }).join();
  EXPECT_TRUE(taken);
}

TEST(Threads, ReadersShareWritersExclude) {
  TMultiReadExclusiveWriteSynchronizer sync;
  sync.BeginRead();
  std::atomic<bool> otherRead{false};
  std::thread reader([&] {
    sync.BeginRead();  // readers share
    otherRead = true;
    sync.EndRead();
  });
  reader.join();
  EXPECT_TRUE(otherRead);

  std::atomic<bool> wrote{false};
  std::thread writer([&] {
    sync.BeginWrite();
    wrote = true;
    sync.EndWrite();
  });
  std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(wrote);  // waits for the reader
  // The other reader has finished, so this thread's own read lock is the only one left and must
  // not block its request to write.
  sync.BeginWrite();    // the reader may ask to write as well
  sync.BeginRead();     // and read while it writes
  sync.EndRead();
  sync.EndWrite();
  // The write lock is gone, but the read lock from the start is still held, so the writer keeps
  // waiting until the last EndRead.
  EXPECT_FALSE(wrote);
  sync.EndRead();
  writer.join();
  EXPECT_TRUE(wrote);
}

TEST(Threads, NameSpaceLockNests) {
  std::atomic<bool> other{false};
  // Declared outside the block so that the join comes after all three guards have released the
  // lock.
  std::thread reader;
  {
    TWriteLock outer(GlobalNameSpace());
    TWriteLock inner(GlobalNameSpace());
    TReadLock read(GlobalNameSpace());
    reader = std::thread([&] {
      TReadLock r(GlobalNameSpace());
      other = true;
    });
    std::this_thread::sleep_for(10ms);
    EXPECT_FALSE(other);  // another thread waits for the writer
  }
  reader.join();
  EXPECT_TRUE(other);
}

TEST(Threads, ThreadListAddsOnce) {
  TThreadList list;
  int a = 1;
  list.Add(&a);
  list.Add(&a);
  EXPECT_EQ(list.LockList().Count(), 1);
  list.UnlockList();
  list.Remove(&a);
  EXPECT_EQ(list.LockList().Count(), 0);
  list.UnlockList();
}

}  // namespace

TEST(Threads, QueuedCallsRunOnTheMainThreadWhenItProcessesMessages) {
  std::vector<std::thread::id> ranOn;
  std::thread([&] {
    // The vector needs no lock: the call runs on the main thread, after this thread has been
    // joined.
    QueueOnMainThread([&] { ranOn.push_back(std::this_thread::get_id()); });
    EXPECT_FALSE(CheckSynchronize());  // only the main thread runs them
  }).join();
  EXPECT_TRUE(ranOn.empty());
  Application::ProcessMessages();
  ASSERT_EQ(ranOn.size(), 1u);
  EXPECT_EQ(ranOn[0], MainThreadID());
  EXPECT_FALSE(CheckSynchronize());
}
