#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Streams.h"
#include "report/model/ppCacheRecord.h"
#include "report/model/ppRelative.h"

class TppCacheManager;

// A report object that saves its generation state at the end of every page as
// one fixed-size record in a stream it shares with every cacheable of the same
// record size, so that any page can be generated again from the state before it.
// The record of page p lies at (p * CacheCount + CachePosition) * CacheRecordSize.
class TppCacheable : public TppRelative {
  DECLARE_CLASSINFO()
public:
  explicit TppCacheable(TComponent* aOwner = nullptr);

  int32_t CacheCount() const { return FCacheCount; }
  int32_t CachePageCount() const { return FCachePageCount; }
  int32_t CachePosition() const { return FCachePosition; }
  int32_t CacheRecordSize() const { return FCacheRecordSize; }
  TStream* CacheStream() const { return FCacheStream; }
  void SetCacheCount(int32_t aValue) { FCacheCount = aValue; }
  void SetCachePageCount(int32_t aValue) { FCachePageCount = aValue; }
  void SetCachePosition(int32_t aValue) { FCachePosition = aValue; }
  void SetCacheStream(TStream* aValue) { FCacheStream = aValue; }

  // Hook after the manager discarded the pages from aPageNo on.
  virtual void DumpCache(int /*aPageNo*/) {}
  // Reads and applies the state saved for the page.
  virtual void RestoreFromCache(int /*aPageNo*/) {}
  // Writes the state for the page.
  virtual void SaveToCache(int /*aPageNo*/) {}

  // The page's record; nothing is read when the stream does not reach it.
  void ReadCacheRecord(int aPageNo, void* aBuffer);
  // Writes the page's record at its offset; a gap before it reads as zeros.
  // A failed write moves the caches to temporary files and is retried once;
  // a second failure raises the disk-full error.
  void WriteCacheRecord(int aPageNo, const void* aBuffer);

protected:
  void SetCacheRecordSize(int32_t aValue) { FCacheRecordSize = aValue; }

private:
  int64_t RecordOffset(int aPageNo) const;
  void WriteAt(int64_t aOffset, const void* aBuffer);

  int32_t FCacheCount = 0;
  int32_t FCachePageCount = -1;
  int32_t FCachePosition = 0;
  int32_t FCacheRecordSize = 0;
  TStream* FCacheStream = nullptr;
};

// What a cache manager needs of the report that owns it.
class IppCacheReport {
public:
  virtual ~IppCacheReport() = default;
  // The report keeps a list of its managers.
  virtual void AddCacheManager(TppCacheManager* aManager) = 0;
  virtual void RemoveCacheManager(TppCacheManager* aManager) = 0;
  // Appends the report's cacheables in collection order: the engine, the
  // groups, each band followed by its components, then the child reports.
  virtual void CollectCacheables(std::vector<TppCacheable*>& aList) = 0;
  // Stops the engine when it is processing a page request.
  virtual void StopGeneration() = 0;
};

enum class TppCacheType { ctMemory, ctFile };

// Owns the record streams of a report's cacheables, one per record size, in
// memory until a write fails, then in "cch" temporary files of the user's own
// (mode 0600) that Clear and destruction delete.
class TppCacheManager : public TppCommunicator {
  DECLARE_CLASSINFO()
public:
  // The report may be any communicator; one that is an IppCacheReport is told
  // of the manager and asked for its cacheables.
  explicit TppCacheManager(TppCommunicator* aReport = nullptr);
  ~TppCacheManager() override;

  void AddCacheable(TppCacheable* aCacheable);
  void RemoveCacheable(TppCacheable* aCacheable);
  void RemoveAllCacheables();
  // Clear, then the report's cacheables with their streams.
  void Reset();
  void CollectCacheables();
  // Clear, then these cacheables with their streams (private managers).
  void SetCacheables(const std::vector<TppCacheable*>& aList);

  void SavePage(int aPageNo);
  void RestorePage(int aPageNo);
  // Keeps pages 0 to n-1.
  void TruncatePages(int aPageCount);
  void Clear();

  int GetCacheCount(int32_t aRecordSize) const;
  int GetCachePosition(const TppCacheable* aCacheable) const;
  int32_t CachePageCount() const { return FCachePageCount; }
  TppCacheType CacheType() const { return FCacheType; }
  const std::string& CachePath() const { return FCachePath; }
  void SetCachePath(const std::string& aPath) { FCachePath = aPath; }
  bool DumpNotification() const { return FDumpNotification; }
  void SetDumpNotification(bool aValue) { FDumpNotification = aValue; }
  // The temporary files created so far and not yet deleted.
  const std::vector<std::string>& CacheFileNames() const { return FCacheFileNames; }
  int CacheStreamCount() const { return static_cast<int>(FCaches.size()); }
  TStream* CacheStreamFor(int32_t aRecordSize) const;
  int CacheableCount() const { return static_cast<int>(FCacheables.size()); }
  TppCacheable* Cacheables(int aIndex) const { return FCacheables.at(aIndex); }
  TppCommunicator* Report() const { return FReport; }

  void Notify(TppCommunicator* aSender, TppOperationType aOperation) override;
  void EventNotify(TppCommunicator* aSender, TppEventID aEventID, TraParamList* aParams) override;

protected:
  // Where the memory caches come from; tests put failing streams here.
  virtual std::unique_ptr<TStream> CreateMemoryStream();
  // A new temporary file of the user's own, opened for reading and writing.
  virtual std::unique_ptr<TStream> CreateFileStream();
  void SwitchToFileCache();
  [[noreturn]] void RaiseDiskFull();

private:
  struct TCache {
    int32_t RecordSize;
    int Attached;  // cacheables of this size, less one
    std::unique_ptr<TStream> Stream;
  };
  TCache* FindCache(int32_t aRecordSize);
  const TCache* FindCache(int32_t aRecordSize) const;
  void AllocateStream(TppCacheable* aCacheable);
  void AllocateStreams();
  // Stream, counts and position of the cacheable at aIndex of the list.
  void UpdateCacheInfo(size_t aIndex) const;
  // Its position among the cacheables of its record size, as GetCachePosition.
  int PositionAt(size_t aIndex) const;
  void DeleteCacheFiles();

  std::vector<TppCacheable*> FCacheables;
  mutable std::vector<int> FPositions;  // by index of FCacheables; empty when the list moved
  std::vector<std::string> FCacheFileNames;
  std::string FCachePath;
  std::vector<TCache> FCaches;
  TppCacheType FCacheType = TppCacheType::ctMemory;
  int32_t FCachePageCount = -1;
  bool FDumpNotification = true;
  TppCommunicator* FReport;
};
