/*
 * Checks how a cache manager keeps one record per object and page in streams, and what happens
 * when writing fails. Objects with equal record sizes share a stream, where a record lies at (page
 * * objects of that size + position) * size. The manager gets its objects from a report on Reset
 * or directly through SetCacheables; SavePage and RestorePage then call back into the objects,
 * which write or read their own records. Small limited streams stand in for full memory or a full
 * disk.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>

#include "report/model/ppCache.h"
#include "report/model/ppExceptions.h"

namespace {

// Saves (object id, page) as its state and takes it back on restore.
class TTestCacheable : public TppCacheable {
public:
  TTestCacheable(int32_t recordSize, int id) : Id(id) { SetCacheRecordSize(recordSize); }
  int Id;
  int32_t StatePage = -1;
  std::vector<int> Dumps;
  void SaveToCache(int page) override {
    // The two int32 values take 8 bytes, so a test's record size must be at least 8; the rest of
    // the record stays zero.
    std::vector<char> record(static_cast<size_t>(CacheRecordSize()), 0);
    const int32_t values[2] = {Id, page};
    std::memcpy(record.data(), values, sizeof values);
    WriteCacheRecord(page, record.data());
  }
  void RestoreFromCache(int page) override {
    std::vector<char> record(static_cast<size_t>(CacheRecordSize()), 0);
    // An id of -1 matches no test object. If the read leaves the buffer as it is, as for a page
    // never saved, the check on the id fails and StatePage keeps its value.
    int32_t values[2] = {-1, StatePage};
    std::memcpy(record.data(), values, sizeof values);
    ReadCacheRecord(page, record.data());
    std::memcpy(values, record.data(), sizeof values);
    if (values[0] == Id) StatePage = values[1];
  }
  void DumpCache(int page) override { Dumps.push_back(page); }
};

class TTestReport : public TppCommunicator, public IppCacheReport {
public:
  TTestReport() : TppCommunicator(nullptr) {}
  std::vector<TppCacheable*> Objects;
  std::vector<TppCacheManager*> Managers;
  int Stops = 0;
  void AddCacheManager(TppCacheManager* m) override { Managers.push_back(m); }
  void RemoveCacheManager(TppCacheManager* m) override { std::erase(Managers, m); }
  void CollectCacheables(std::vector<TppCacheable*>& list) override {
    list.insert(list.end(), Objects.begin(), Objects.end());
  }
  void StopGeneration() override { ++Stops; }
};

// A memory stream that refuses to grow past a limit: memory running out.
class TLimitedStream : public TMemoryStream {
public:
  explicit TLimitedStream(int64_t limit) : FLimit(limit) {}
  int64_t Write(const void* buffer, int64_t count) override {
    // A write that would cross the limit is refused whole, before a byte is stored; one that ends
    // exactly at the limit passes.
    if (Position() + count > FLimit) throw EWriteError(SWriteError);
    return TMemoryStream::Write(buffer, count);
  }

private:
  int64_t FLimit;
};

// Memory fails after a number of bytes; files optionally fail too.
class TTestCacheManager : public TppCacheManager {
public:
  using TppCacheManager::TppCacheManager;
  int64_t MemoryLimit = 1 << 30;
  bool FilesFail = false;

protected:
  std::unique_ptr<TStream> CreateMemoryStream() override { return std::make_unique<TLimitedStream>(MemoryLimit); }
  std::unique_ptr<TStream> CreateFileStream() override {
    if (FilesFail) return std::make_unique<TLimitedStream>(0);
    return TppCacheManager::CreateFileStream();
  }
};

class ppCache : public ::testing::Test {
protected:
  void SetUp() override {
    // Process id and test name keep tests that run at the same time out of each other's directory,
    // which would upset FileCount.
    Dir = std::filesystem::temp_directory_path() /
          ("ppCacheTest" + std::to_string(::getpid()) + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(Dir);
  }
  void TearDown() override { std::filesystem::remove_all(Dir); }
  int FileCount() const {
    return static_cast<int>(std::distance(std::filesystem::directory_iterator(Dir), {}));
  }
  static std::string Bytes(TStream& stream) {
    std::string data(static_cast<size_t>(stream.Size()), '\0');
    stream.SetPosition(0);
    stream.ReadBuffer(data.data(), stream.Size());
    return data;
  }
  static int32_t IntAt(const std::string& data, size_t offset) {
    int32_t v;
    std::memcpy(&v, data.data() + offset, sizeof v);
    return v;
  }
  std::filesystem::path Dir;
};

TEST_F(ppCache, RecordsOfOneSizeInterleavePageByPage) {
  TTestReport report;
  TTestCacheable a(20, 1), engine(68, 2), b(20, 3);
  report.Objects = {&a, &engine, &b};
  TppCacheManager manager(&report);
  ASSERT_EQ(report.Managers, std::vector<TppCacheManager*>{&manager});
  manager.Reset();

  EXPECT_EQ(manager.CacheStreamCount(), 2);
  EXPECT_EQ(a.CachePosition(), 0);
  EXPECT_EQ(b.CachePosition(), 1);
  EXPECT_EQ(b.CacheCount(), 2);
  EXPECT_EQ(engine.CacheCount(), 1);
  EXPECT_EQ(a.CacheStream(), b.CacheStream());
  EXPECT_NE(a.CacheStream(), engine.CacheStream());

  // Four pages, 0 to 3. CachePageCount gives the last page's index, so 3 here and -1 when nothing
  // is cached.
  for (int page = 0; page <= 3; ++page) manager.SavePage(page);
  EXPECT_EQ(manager.CachePageCount(), 3);
  const std::string data = Bytes(*b.CacheStream());
  // 4 pages * 2 objects * 20 bytes; the engine's 68-byte records are in a stream of their own.
  ASSERT_EQ(data.size(), 160u);
  EXPECT_EQ(IntAt(data, 140), 3);      // (3 * 2 + 1) * 20: b's record of page 3
  EXPECT_EQ(IntAt(data, 144), 3);
  EXPECT_EQ(IntAt(data, 120), 1);      // a's record of page 3
  EXPECT_EQ(engine.CacheStream()->Size(), 4 * 68);

  manager.RestorePage(1);
  EXPECT_EQ(a.StatePage, 1);
  EXPECT_EQ(b.StatePage, 1);
  EXPECT_EQ(engine.StatePage, 1);
  // A page never saved leaves the state alone.
  manager.RestorePage(7);
  EXPECT_EQ(b.StatePage, 1);
}

TEST_F(ppCache, ARecordBeyondTheEndGoesToItsOwnOffset) {
  TTestCacheable a(8, 1), b(8, 2);
  TppCacheManager manager;
  manager.SetCacheables({&a, &b});
  // b's record of page 2 on an empty stream: index 5, offset 40.
  b.SaveToCache(2);
  const std::string data = Bytes(*b.CacheStream());
  ASSERT_EQ(data.size(), 48u);
  // Records 0 to 4 were never written, and the gap before offset 40 reads as zeros.
  EXPECT_EQ(data.substr(0, 40), std::string(40, '\0'));
  EXPECT_EQ(IntAt(data, 40), 2);
  EXPECT_EQ(IntAt(data, 44), 2);
  a.SaveToCache(0);
  b.RestoreFromCache(2);
  EXPECT_EQ(b.StatePage, 2);
  a.RestoreFromCache(0);
  EXPECT_EQ(a.StatePage, 0);
}

TEST_F(ppCache, TruncateKeepsTheFirstPages) {
  TTestCacheable a(20, 1), b(20, 2), engine(68, 3);
  TppCacheManager manager;
  manager.TruncatePages(1);  // nothing cached: nothing happens
  EXPECT_EQ(manager.CachePageCount(), -1);

  manager.SetCacheables({&a, &b, &engine});
  // Starts the list of dumped pages afresh after SetCacheables, so that the check below sees just
  // what comes from saving and truncating.
  a.Dumps.clear();
  for (int page = 0; page <= 2; ++page) manager.SavePage(page);
  manager.TruncatePages(2);
  // The argument is a number of pages to keep: 2 keeps pages 0 and 1, so the last index is 1 and
  // the objects are told 2, the first page dropped.
  EXPECT_EQ(manager.CachePageCount(), 1);
  EXPECT_EQ(a.CacheStream()->Size(), 20 * 2 * 2);
  EXPECT_EQ(engine.CacheStream()->Size(), 68 * 2);
  EXPECT_EQ(a.Dumps, std::vector<int>{2});
  EXPECT_EQ(a.CachePageCount(), 1);
}

TEST_F(ppCache, FailedWriteMovesTheCachesToPrivateFiles) {
  TTestReport report;
  TTestCacheable a(16, 1), b(16, 2), engine(8, 3);
  report.Objects = {&a, &b, &engine};
  auto manager = std::make_unique<TTestCacheManager>(&report);
  manager->SetCachePath(Dir.string() + "/");
  // Pages 0 and 1 fill the limit exactly, 2 pages * 2 objects * 16 bytes = 64. a's record of page
  // 2 is the first to fail; the 8-byte stream would still have room, yet both streams move to
  // files.
  manager->MemoryLimit = 64;  // page 2 of the 16-byte records does not fit
  manager->Reset();
  manager->SavePage(0);
  manager->SavePage(1);
  EXPECT_EQ(manager->CacheType(), TppCacheType::ctMemory);
  manager->SavePage(2);

  EXPECT_EQ(manager->CacheType(), TppCacheType::ctFile);
  ASSERT_EQ(manager->CacheFileNames().size(), 2u);
  EXPECT_EQ(FileCount(), 2);
  for (const std::string& name : manager->CacheFileNames()) {
    EXPECT_EQ(std::filesystem::path(name).filename().string().substr(0, 3), "cch");
    struct stat info {};
    ASSERT_EQ(::stat(name.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
  }
  auto* file = dynamic_cast<TFileStream*>(b.CacheStream());
  ASSERT_NE(file, nullptr);
  const std::string data = Bytes(*file);
  ASSERT_EQ(data.size(), 96u);
  EXPECT_EQ(IntAt(data, 0), 1);   // what memory held came along
  EXPECT_EQ(IntAt(data, 64), 1);  // a's retried record at (2 * 2 + 0) * 16
  EXPECT_EQ(IntAt(data, 68), 2);
  EXPECT_EQ(IntAt(data, 80), 2);  // b's, written to the file directly
  manager->RestorePage(1);
  EXPECT_EQ(b.StatePage, 1);

  // Clear deletes the files; the manager stays with files.
  manager->Clear();
  EXPECT_EQ(FileCount(), 0);
  manager->Reset();
  EXPECT_EQ(FileCount(), 2);
  manager.reset();
  EXPECT_EQ(FileCount(), 0);
  EXPECT_TRUE(report.Managers.empty());
}

TEST_F(ppCache, NoRoomForFilesEitherStopsTheReport) {
  TTestReport report;
  TTestCacheable a(16, 1);
  report.Objects = {&a};
  TTestCacheManager manager(&report);
  // Page 0 fits exactly. Page 1 fails in memory, and a file stream with a limit of 0 refuses the
  // first byte, so no fallback is left.
  manager.MemoryLimit = 16;
  manager.FilesFail = true;
  manager.Reset();
  manager.SavePage(0);
  try {
    manager.SavePage(1);
    FAIL() << "no error";
  } catch (const EPrintError& e) {
    EXPECT_EQ(e.Message(), "Not enough disk space to print report.");
  }
  EXPECT_EQ(report.Stops, 1);
}

// A cacheable's place among those of its record size follows the list as
// objects join and leave it between pages.
TEST_F(ppCache, PositionsFollowTheListBetweenPages) {
  TTestCacheable a(20, 1), engine(68, 2);
  auto b = std::make_unique<TTestCacheable>(20, 3);
  TppCacheManager manager;
  manager.SetCacheables({&a, &engine, b.get()});
  manager.SavePage(0);
  EXPECT_EQ(b->CachePosition(), 1);
  TTestCacheable c(20, 4);
  manager.AddCacheable(&c);
  manager.SavePage(1);
  // a, b and c share the 20-byte size and stand at 0, 1 and 2; engine, alone in its size, is not
  // counted.
  EXPECT_EQ(c.CachePosition(), 2);
  // b goes by its destructor and a by an explicit removal; both must close the gap, or c would not
  // get position 0.
  b.reset();
  manager.RemoveCacheable(&a);
  manager.SavePage(2);
  EXPECT_EQ(c.CachePosition(), 0);
  EXPECT_EQ(engine.CachePosition(), 0);
}

TEST_F(ppCache, DestroyedObjectsLeaveTheirManagers) {
  TTestReport report;
  auto a = std::make_unique<TTestCacheable>(20, 1);
  TTestCacheable b(20, 2);
  TppCacheManager manager(&report);
  manager.SetCacheables({a.get(), &b});
  // Destroying an object must take it off the manager's list, since the next SavePage would
  // otherwise call through a dangling pointer.
  a.reset();
  EXPECT_EQ(manager.CacheableCount(), 1);
  manager.SavePage(0);
  EXPECT_EQ(b.CachePosition(), 0);
  manager.RestorePage(0);
  EXPECT_EQ(b.StatePage, 0);
  manager.Clear();
  // Clear also resets the objects themselves: they have no stream left, and the page index is back
  // at -1.
  EXPECT_EQ(b.CacheStream(), nullptr);
  EXPECT_EQ(b.CachePageCount(), -1);
}

}  // namespace
