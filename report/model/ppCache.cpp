/*
 * Keeps the state of report objects page by page, so that a page can be restored after later ones
 * were generated. Objects with equal record sizes share one stream, in which a page is a run of
 * records, one slot per object. The manager gives each object its stream, slot and slot count
 * before it saves or restores, and the object then reads or writes its own record. Streams begin
 * in memory; when a write fails the object sends an event, the manager moves the streams to
 * temporary files, and the write is tried again.
 */
#include "report/model/ppCache.h"

#include <algorithm>
#include <filesystem>

#include "report/model/ppExceptions.h"
#include "report/model/ppResourceManager.h"
#include "report/model/ppUtils.h"

namespace {

constexpr int kDiskFullString = 284;  // "Not enough disk space to print report."

}  // namespace

// Cacheable.

TppCacheable::TppCacheable(TComponent* aOwner) : TppRelative(aOwner) {}

// With 3 objects in the stream, slot 1 and records of 20 bytes, page 2 gives index 2 * 3 + 1 = 7
// and offset 140. Widening before the multiplication keeps long reports from overflowing 32 bits.
int64_t TppCacheable::RecordOffset(int aPageNo) const {
  const int64_t index = static_cast<int64_t>(aPageNo) * FCacheCount + FCachePosition;
  return index * FCacheRecordSize;
}

// Returns without touching the buffer when there is nothing to read, so callers should fill it
// with the current values first.
void TppCacheable::ReadCacheRecord(int aPageNo, void* aBuffer) {
  if (!FCacheStream || FCacheRecordSize <= 0) return;
  const int64_t offset = RecordOffset(aPageNo);
  // A page never saved leaves the object as it is.
  if (offset < 0 || offset + FCacheRecordSize > FCacheStream->Size()) return;
  FCacheStream->SetPosition(offset);
  FCacheStream->ReadBuffer(aBuffer, FCacheRecordSize);
}

void TppCacheable::WriteAt(int64_t aOffset, const void* aBuffer) {
  TStream& stream = *FCacheStream;
  // A record beyond the end goes to its own place, never to the end: pages
  // saved out of order keep their offsets, and the gap reads as zeros.
  if (aOffset > stream.Size()) stream.SetSize(aOffset);
  stream.SetPosition(aOffset);
  stream.WriteBuffer(aBuffer, FCacheRecordSize);
}

// Tries the write up to twice, with the move to files in between. The offset is computed once and
// stays valid, because the move changes neither slots nor record sizes.
void TppCacheable::WriteCacheRecord(int aPageNo, const void* aBuffer) {
  if (!FCacheStream || FCacheRecordSize <= 0) return;
  const int64_t offset = RecordOffset(aPageNo);
  try {
    WriteAt(offset, aBuffer);
    return;
  } catch (...) {
  }
  // The manager moves every cache to a file and hands this object its new stream.
  SendEventNotify(this, TppEventID::evCacheWriteFailed, nullptr);
  // Read again, since the event handler may have replaced the stream.
  if (FCacheStream) {
    try {
      WriteAt(offset, aBuffer);
      return;
    } catch (...) {
    }
  }
  // The manager raises the disk-full error; without one the object does.
  SendEventNotify(this, TppEventID::evCacheDiskFull, nullptr);
  throw EPrintError(ppLoadStr(kDiskFullString));
}

// Manager.

TppCacheManager::TppCacheManager(TppCommunicator* aReport) : TppCommunicator(nullptr), FReport(aReport) {
  // These are the two events WriteCacheRecord sends and EventNotify acts on.
  EventMask().Include(TppEventID::evCacheWriteFailed);
  EventMask().Include(TppEventID::evCacheDiskFull);
  FCachePath = ppGetTempPath();
  if (FReport) {
    AddReference(FReport);
    if (auto* report = dynamic_cast<IppCacheReport*>(FReport)) report->AddCacheManager(this);
  }
}

TppCacheManager::~TppCacheManager() {
  // The report is let go before Clear, which needs only the cacheables and the streams.
  if (FReport) {
    if (auto* report = dynamic_cast<IppCacheReport*>(FReport)) report->RemoveCacheManager(this);
    RemoveReference(FReport);
    FReport = nullptr;
  }
  Clear();
}

// The order of adding decides the slots. A duplicate is refused because it would take a second
// slot in each page.
void TppCacheManager::AddCacheable(TppCacheable* aCacheable) {
  if (!aCacheable || std::find(FCacheables.begin(), FCacheables.end(), aCacheable) != FCacheables.end()) return;
  FCacheables.push_back(aCacheable);
  FPositions.clear();
  aCacheable->AddEventNotify(this);
}

void TppCacheManager::RemoveCacheable(TppCacheable* aCacheable) {
  auto it = std::find(FCacheables.begin(), FCacheables.end(), aCacheable);
  if (it == FCacheables.end()) return;
  FCacheables.erase(it);
  FPositions.clear();
  // The manager owns the stream and may free it next; with a null stream the object's reads and
  // writes do nothing.
  aCacheable->SetCacheStream(nullptr);
  aCacheable->RemoveEventNotify(this);
}

void TppCacheManager::RemoveAllCacheables() {
  while (!FCacheables.empty()) RemoveCacheable(FCacheables.back());
}

void TppCacheManager::Reset() {
  Clear();
  CollectCacheables();
}

// Expects an empty manager, as Reset leaves it: AllocateStreams counts each listed object again.
void TppCacheManager::CollectCacheables() {
  if (auto* report = dynamic_cast<IppCacheReport*>(FReport)) {
    std::vector<TppCacheable*> list;
    report->CollectCacheables(list);
    for (TppCacheable* cacheable : list) AddCacheable(cacheable);
  }
  AllocateStreams();
}

void TppCacheManager::SetCacheables(const std::vector<TppCacheable*>& aList) {
  Clear();
  for (TppCacheable* cacheable : aList) AddCacheable(cacheable);
  AllocateStreams();
}

TppCacheManager::TCache* TppCacheManager::FindCache(int32_t aRecordSize) {
  for (TCache& cache : FCaches)
    if (cache.RecordSize == aRecordSize) return &cache;
  return nullptr;
}

const TppCacheManager::TCache* TppCacheManager::FindCache(int32_t aRecordSize) const {
  return const_cast<TppCacheManager*>(this)->FindCache(aRecordSize);
}

TStream* TppCacheManager::CacheStreamFor(int32_t aRecordSize) const {
  const TCache* cache = FindCache(aRecordSize);
  return cache ? cache->Stream.get() : nullptr;
}

// Attached is the highest slot in use, not a count: the first object of a size creates the cache
// with 0, the next raises it to 1. Record sizes 8, 12, 8 get slots 0, 0, 1.
void TppCacheManager::AllocateStream(TppCacheable* aCacheable) {
  const int32_t size = aCacheable->CacheRecordSize();
  TCache* cache = FindCache(size);
  if (!cache) {
    auto stream = FCacheType == TppCacheType::ctMemory ? CreateMemoryStream() : CreateFileStream();
    FCaches.push_back(TCache{size, 0, std::move(stream)});
    cache = &FCaches.back();
  } else {
    ++cache->Attached;
  }
  aCacheable->SetCachePosition(cache->Attached);
  aCacheable->SetCacheStream(cache->Stream.get());
}

void TppCacheManager::AllocateStreams() {
  for (TppCacheable* cacheable : FCacheables) AllocateStream(cacheable);
  // A second pass, because the number of objects sharing a stream is known only once all are
  // attached.
  for (TppCacheable* cacheable : FCacheables) cacheable->SetCacheCount(GetCacheCount(cacheable->CacheRecordSize()));
}

int TppCacheManager::GetCacheCount(int32_t aRecordSize) const {
  const TCache* cache = FindCache(aRecordSize);
  return cache ? cache->Attached + 1 : 0;
}

int TppCacheManager::GetCachePosition(const TppCacheable* aCacheable) const {
  int position = 0;
  for (const TppCacheable* cacheable : FCacheables) {
    if (cacheable == aCacheable) return position;
    if (cacheable->CacheRecordSize() == aCacheable->CacheRecordSize()) ++position;
  }
  return position;
}

// Gives the same slot as GetCachePosition for a listed object, but computes the whole list once
// and keeps it, sparing a scan per object on each page. An empty FPositions means stale, so code
// that changes FCacheables must clear it.
int TppCacheManager::PositionAt(size_t aIndex) const {
  // Record sizes are set when cacheables are made: only the list moves them.
  if (FPositions.empty()) {
    std::vector<std::pair<int32_t, int>> seen;  // record size, cacheables so far
    for (const TppCacheable* cacheable : FCacheables) {
      auto it = std::find_if(seen.begin(), seen.end(),
                             [&](const auto& entry) { return entry.first == cacheable->CacheRecordSize(); });
      if (it == seen.end()) it = seen.insert(seen.end(), {cacheable->CacheRecordSize(), 0});
      FPositions.push_back(it->second++);
    }
  }
  return FPositions[aIndex];
}

// Refreshes what the object holds from the manager's present state; the stream may have been
// swapped since the last page.
void TppCacheManager::UpdateCacheInfo(size_t aIndex) const {
  TppCacheable* cacheable = FCacheables[aIndex];
  const int32_t size = cacheable->CacheRecordSize();
  cacheable->SetCacheStream(CacheStreamFor(size));
  cacheable->SetCachePageCount(FCachePageCount);
  cacheable->SetCacheCount(GetCacheCount(size));
  cacheable->SetCachePosition(PositionAt(aIndex));
}

// FCachePageCount is the highest page number saved, -1 for none, and is raised only after all
// objects have saved. A failed write may switch the streams midway; the objects still to come then
// get the new ones here.
void TppCacheManager::SavePage(int aPageNo) {
  for (size_t i = 0; i < FCacheables.size(); ++i) {
    UpdateCacheInfo(i);
    FCacheables[i]->SaveToCache(aPageNo);
  }
  FCachePageCount = std::max(FCachePageCount, aPageNo);
}

void TppCacheManager::RestorePage(int aPageNo) {
  for (size_t i = 0; i < FCacheables.size(); ++i) {
    UpdateCacheInfo(i);
    FCacheables[i]->RestoreFromCache(aPageNo);
  }
}

// Keeps pages 0 to aPageCount - 1. For 4 pages of 3 records of 20 bytes a stream is cut to 240
// bytes and the highest page becomes 3.
void TppCacheManager::TruncatePages(int aPageCount) {
  if (FCachePageCount == -1) return;
  if (FDumpNotification) {
    for (size_t i = 0; i < FCacheables.size(); ++i) {
      UpdateCacheInfo(i);
      // Told before the streams shrink, while the dropped records are still there.
      FCacheables[i]->DumpCache(aPageCount);
      FCacheables[i]->SetCachePageCount(aPageCount - 1);
    }
  }
  for (TCache& cache : FCaches)
    cache.Stream->SetSize(static_cast<int64_t>(cache.RecordSize) * (cache.Attached + 1) * aPageCount);
  FCachePageCount = aPageCount - 1;
}

// The order matters: objects are told while their streams exist, then detached, then the streams
// are destroyed, and only then are the files deleted, since they are held open exclusively until
// that point.
void TppCacheManager::Clear() {
  for (size_t i = 0; i < FCacheables.size(); ++i) {
    UpdateCacheInfo(i);
    FCacheables[i]->DumpCache(0);
    FCacheables[i]->SetCachePageCount(-1);
  }
  FCachePageCount = -1;
  RemoveAllCacheables();
  while (!FCaches.empty()) FCaches.pop_back();
  // The manager stays in file mode: later caches are files from the start.
  if (FCacheType == TppCacheType::ctFile) DeleteCacheFiles();
}

void TppCacheManager::DeleteCacheFiles() {
  for (const std::string& name : FCacheFileNames) {
    std::error_code error;
    // The error code overload keeps a failed deletion from raising an error, as Clear also runs in
    // the destructor.
    std::filesystem::remove(name, error);
  }
  FCacheFileNames.clear();
}

std::unique_ptr<TStream> TppCacheManager::CreateMemoryStream() { return std::make_unique<TMemoryStream>(); }

std::unique_ptr<TStream> TppCacheManager::CreateFileStream() {
  // Created anew and exclusively, readable by the user only.
  const std::string name = ppGetTempFileName(FCachePath, "cch");
  if (name.empty()) RaiseDiskFull();
  // Noted before opening, so that the file is deleted later even if opening it fails.
  FCacheFileNames.push_back(name);
  return std::make_unique<TFileStream>(name, fmOpenReadWrite | fmShareExclusive);
}

void TppCacheManager::SwitchToFileCache() {
  // Already on files, so there is nowhere left to move and the failure is final.
  if (FCacheType == TppCacheType::ctFile) RaiseDiskFull();
  // Set before the copying, so that after a failure halfway Clear still deletes the files made so
  // far.
  FCacheType = TppCacheType::ctFile;
  try {
    for (TCache& cache : FCaches) {
      std::unique_ptr<TStream> file = CreateFileStream();
      if (cache.Stream->Size() > 0) file->CopyFrom(*cache.Stream, 0);
      file->Seek(0, TSeekOrigin::soEnd);
      // Frees the old stream while objects still point to it; the loop at the end hands them the
      // new one before the failed write is retried.
      cache.Stream = std::move(file);
    }
  } catch (const EPrintError&) {
    // Comes from RaiseDiskFull, which has already stopped the report; passing it on avoids doing
    // so twice.
    throw;
  } catch (...) {
    RaiseDiskFull();
  }
  for (size_t i = 0; i < FCacheables.size(); ++i) UpdateCacheInfo(i);
}

// Does not return. Generation is stopped first, because the throw ends the method.
void TppCacheManager::RaiseDiskFull() {
  if (auto* report = dynamic_cast<IppCacheReport*>(FReport)) report->StopGeneration();
  throw EPrintError(ppLoadStr(kDiskFullString));
}

void TppCacheManager::Notify(TppCommunicator* aSender, TppOperationType aOperation) {
  TppCommunicator::Notify(aSender, aOperation);
  if (aOperation != TppOperationType::opDestroyed) return;
  // The destructor then skips unregistering from a report that is gone.
  if (aSender == FReport) FReport = nullptr;
  // The object is half gone: forget it without touching it.
  auto it = std::find(FCacheables.begin(), FCacheables.end(), aSender);
  if (it != FCacheables.end()) {
    FCacheables.erase(it);
    FPositions.clear();
  }
}

void TppCacheManager::EventNotify(TppCommunicator* aSender, TppEventID aEventID, TraParamList* aParams) {
  TppCommunicator::EventNotify(aSender, aEventID, aParams);
  // Acts only for objects on its own list; the streams of others are not its to move.
  if (std::find(FCacheables.begin(), FCacheables.end(), aSender) == FCacheables.end()) return;
  if (aEventID == TppEventID::evCacheWriteFailed)
    SwitchToFileCache();
  else if (aEventID == TppEventID::evCacheDiskFull)
    RaiseDiskFull();
}

IMPLEMENT_CLASSINFO(TppCacheable, (TClassInfo::Define<TppCacheable, TppRelative>("TppCacheable")))
IMPLEMENT_CLASSINFO(TppCacheManager, (TClassInfo::Define<TppCacheManager, TppCommunicator>("TppCacheManager")))
