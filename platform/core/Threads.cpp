/*
 * Passes work between threads: other threads leave calls in one locked queue that the main thread
 * empties, and pool workers take tasks from their own queue and report through futures. The
 * reader/writer lock keeps the total of reads under its mutex and each thread's share in
 * thread-local storage, which lets a thread tell its own reads from those of others.
 */
#include "platform/core/Threads.h"

#include <unordered_map>
#include <vector>

namespace {
// Captured while static objects are built, which happens on the thread that starts the program.
const std::thread::id kMainThread = std::this_thread::get_id();
}  // namespace

std::thread::id MainThreadID() { return kMainThread; }
bool IsMainThread() { return std::this_thread::get_id() == kMainThread; }

namespace {

struct TSyncQueue {
  std::mutex Lock;
  std::vector<std::function<void()>> Calls;
};

// Never destroyed: a worker may still queue its end while the program's statics go.
TSyncQueue& SyncQueue() {
  static TSyncQueue& queue = *new TSyncQueue;
  return queue;
}

}  // namespace

void QueueOnMainThread(std::function<void()> aCall) {
  TSyncQueue& queue = SyncQueue();
  std::lock_guard guard(queue.Lock);
  queue.Calls.push_back(std::move(aCall));
}

// The queue is swapped out under the lock and run after its release, so a call may itself queue
// another without blocking on the non-recursive mutex.
bool CheckSynchronize() {
  if (!IsMainThread()) return false;
  TSyncQueue& queue = SyncQueue();
  std::vector<std::function<void()>> calls;
  {
    std::lock_guard guard(queue.Lock);
    calls.swap(queue.Calls);
  }
  // A call may queue more: those run at the next check.
  for (auto& call : calls) call();
  return !calls.empty();
}

// Gives this thread's own read count for this lock, 0 at first use; the map is thread-local, so it
// needs no mutex.
int& TMultiReadExclusiveWriteSynchronizer::ThreadReads() {
  thread_local std::unordered_map<const TMultiReadExclusiveWriteSynchronizer*, int> reads;
  return reads[this];
}

void TMultiReadExclusiveWriteSynchronizer::BeginRead() {
  int& mine = ThreadReads();
  std::unique_lock lock(FMutex);
  auto self = std::this_thread::get_id();
  // A thread that already reads or writes goes on, so nesting never deadlocks.
  if (mine == 0 && FWriter != self) FChanged.wait(lock, [&] { return FWriteDepth == 0; });
  ++mine;
  ++FReaders;
}

void TMultiReadExclusiveWriteSynchronizer::EndRead() {
  int& mine = ThreadReads();
  std::lock_guard lock(FMutex);
  if (mine == 0) return;
  --mine;
  --FReaders;
  // Readers and writers wait on one condition with different tests, so all are woken.
  FChanged.notify_all();
}

void TMultiReadExclusiveWriteSynchronizer::BeginWrite() {
  int mine = ThreadReads();
  std::unique_lock lock(FMutex);
  auto self = std::this_thread::get_id();
  if (FWriter != self) {
    // Own reads do not block: a thread holding 2 of 3 reads waits until FReaders falls to 2.
    FChanged.wait(lock, [&] { return FWriteDepth == 0 && FReaders == mine; });
    FWriter = self;
  }
  ++FWriteDepth;
}

void TMultiReadExclusiveWriteSynchronizer::EndWrite() {
  std::lock_guard lock(FMutex);
  if (FWriter != std::this_thread::get_id() || FWriteDepth == 0) return;
  if (--FWriteDepth == 0) {
    FWriter = std::thread::id();
    FChanged.notify_all();
  }
}

TMultiReadExclusiveWriteSynchronizer& GlobalNameSpace() {
  static TMultiReadExclusiveWriteSynchronizer sync;
  return sync;
}

// Returns with the lock held; the same thread must call UnlockList once for each LockList.
TList& TThreadList::LockList() {
  FLock.Acquire();
  return FList;
}

void TThreadList::UnlockList() { FLock.Release(); }

void TThreadList::Add(void* item) {
  std::lock_guard guard(FLock);
  if (FList.IndexOf(item) < 0) FList.Add(item);
}

void TThreadList::Remove(void* item) {
  std::lock_guard guard(FLock);
  FList.Remove(item);
}

void TThreadList::Clear() {
  std::lock_guard guard(FLock);
  FList.Clear();
}

// TWorkerThreads

TWorkerThreads::TWorkerThreads(unsigned aCount) {
  for (unsigned i = 0; i < aCount; ++i) FThreads.emplace_back([this] { Work(); });
}

TWorkerThreads::~TWorkerThreads() {
  {
    // Set under the lock, so a worker cannot miss the wake between its test and its wait.
    std::lock_guard guard(FLock);
    FStopping = true;
  }
  FWake.notify_all();
  for (std::thread& thread : FThreads) thread.join();
}

std::future<void> TWorkerThreads::Run(std::function<void()> aCall) {
  std::packaged_task<void()> task(std::move(aCall));
  std::future<void> result = task.get_future();
  {
    std::lock_guard guard(FLock);
    FCalls.push_back(std::move(task));
  }
  FWake.notify_one();
  return result;
}

void TWorkerThreads::Work() {
  for (;;) {
    std::packaged_task<void()> task;
    {
      std::unique_lock guard(FLock);
      FWake.wait(guard, [this] { return FStopping || !FCalls.empty(); });
      // Stopping ends a worker only once the queue is empty, so calls already given still run.
      if (FCalls.empty()) return;
      task = std::move(FCalls.front());
      FCalls.pop_front();
    }
    // Runs unlocked so that other workers can take calls; an exception ends up in the future.
    task();
  }
}
