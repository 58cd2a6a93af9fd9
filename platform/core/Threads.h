#pragma once
#include "platform/core/List.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

// The class library's critical section: a lock the owning thread may take again.
class TCriticalSection {
public:
  void Acquire() { FMutex.lock(); }
  void Release() { FMutex.unlock(); }
  void Enter() { Acquire(); }
  void Leave() { Release(); }
  bool TryEnter() { return FMutex.try_lock(); }
  // For std::lock_guard / std::unique_lock.
  void lock() { Acquire(); }
  void unlock() { Release(); }

private:
  std::recursive_mutex FMutex;
};

// Many readers or one writer. A thread may nest reads and writes, read while it
// writes, and ask to write while it reads (it waits for the other readers).
class TMultiReadExclusiveWriteSynchronizer {
public:
  void BeginRead();
  void EndRead();
  void BeginWrite();
  void EndWrite();

private:
  int& ThreadReads();

  std::mutex FMutex;
  std::condition_variable FChanged;
  std::thread::id FWriter;
  int FWriteDepth = 0;
  int FReaders = 0;  // read locks held, by all threads
};

// The process-wide name-space lock that reading and writing component streams hold.
TMultiReadExclusiveWriteSynchronizer& GlobalNameSpace();

// Holds a read or write lock for a scope.
class TReadLock {
public:
  explicit TReadLock(TMultiReadExclusiveWriteSynchronizer& sync) : FSync(sync) { FSync.BeginRead(); }
  ~TReadLock() { FSync.EndRead(); }
  TReadLock(const TReadLock&) = delete;
  TReadLock& operator=(const TReadLock&) = delete;

private:
  TMultiReadExclusiveWriteSynchronizer& FSync;
};

class TWriteLock {
public:
  explicit TWriteLock(TMultiReadExclusiveWriteSynchronizer& sync) : FSync(sync) { FSync.BeginWrite(); }
  ~TWriteLock() { FSync.EndWrite(); }
  TWriteLock(const TWriteLock&) = delete;
  TWriteLock& operator=(const TWriteLock&) = delete;

private:
  TMultiReadExclusiveWriteSynchronizer& FSync;
};

// The thread that started the program (the one that ran static initialisation).
std::thread::id MainThreadID();
bool IsMainThread();

// Calls that other threads leave for the main thread, as the class library's
// thread synchronisation does: the main thread runs them from its message loop
// (Application::ProcessMessages) or from CheckSynchronize.
void QueueOnMainThread(std::function<void()> aCall);
// On the main thread, runs the calls queued so far; true when there were any.
// Elsewhere it does nothing.
bool CheckSynchronize();

// A TList behind a critical section: LockList gives the list, UnlockList lets go.
class TThreadList {
public:
  TList& LockList();
  void UnlockList();
  void Add(void* item);
  void Remove(void* item);
  void Clear();

private:
  TCriticalSection FLock;
  TList FList;
};

// A few threads that take calls in the order given, for work whose result the caller collects
// later (a page compressed while the next one is drawn). Freeing it waits for the calls given.
class TWorkerThreads {
public:
  explicit TWorkerThreads(unsigned aCount);
  ~TWorkerThreads();
  TWorkerThreads(const TWorkerThreads&) = delete;
  TWorkerThreads& operator=(const TWorkerThreads&) = delete;

  // The future holds the call's exception, if it raised one.
  std::future<void> Run(std::function<void()> aCall);
  unsigned Count() const { return static_cast<unsigned>(FThreads.size()); }

private:
  void Work();

  std::mutex FLock;
  std::condition_variable FWake;
  std::deque<std::packaged_task<void()>> FCalls;
  bool FStopping = false;
  std::vector<std::thread> FThreads;
};
