#include "platform/core/PendingFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/core/Format.h"

namespace {

// Paths for the signal handler, in slots it reads without locks or allocation.
// A slot is taken by a strdup'ed path and given back before the path is freed.
using TSlots = std::array<std::atomic<char*>, 512>;
TSlots gFiles;
TSlots gFolders;

void Track(TSlots& slots, const std::string& path) {
  char* copy = ::strdup(path.c_str());
  for (std::atomic<char*>& slot : slots) {
    char* expected = nullptr;
    if (slot.compare_exchange_strong(expected, copy)) return;
  }
  std::free(copy);  // more at once than ever happens: that path is left to the normal removal
}

void Untrack(TSlots& slots, const std::string& path) {
  for (std::atomic<char*>& slot : slots) {
    char* current = slot.load();
    if (current && path == current && slot.compare_exchange_strong(current, nullptr)) {
      std::free(current);
      return;
    }
  }
}

std::atomic<unsigned> gCounter{0};

std::string TempNameFor(const std::filesystem::path& fileName) {
  const std::filesystem::path folder = fileName.parent_path();
  const std::string name = "." + fileName.filename().string() + "." + std::to_string(::getpid()) + "." +
                           std::to_string(gCounter.fetch_add(1)) + ".tmp";
  return (folder / name).string();
}

}  // namespace

TPendingFile::TPendingFile(std::string fileName) : FFileName(std::move(fileName)) {
  for (int attempt = 0; FHandle < 0; ++attempt) {
    FTempName = TempNameFor(FFileName);
    // Known to the signal handler before it exists, so that a stop right after the open leaves nothing.
    Track(gFiles, FTempName);
    FHandle = ::open(FTempName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (FHandle >= 0) break;
    const int error = errno;
    Untrack(gFiles, FTempName);
    if (error != EEXIST || attempt >= 100) {
      const std::string reason = std::strerror(error);
      throw EFCreateError(Format(SFCreateErrorEx, {std::filesystem::absolute(FFileName).string(), reason}));
    }
  }
}

TPendingFile::~TPendingFile() { Discard(); }

void TPendingFile::Discard() {
  if (FHandle < 0) return;
  ::close(FHandle);
  FHandle = -1;
  ::unlink(FTempName.c_str());
  Untrack(gFiles, FTempName);
}

void TPendingFile::Commit() {
  if (FHandle < 0) throw EWriteError(SWriteError);
  const bool synced = ::fsync(FHandle) == 0;
  const bool closed = ::close(FHandle) == 0;
  FHandle = -1;
  if (!synced || !closed || ::rename(FTempName.c_str(), FFileName.c_str()) != 0) {
    ::unlink(FTempName.c_str());
    Untrack(gFiles, FTempName);
    throw EWriteError(SWriteError);
  }
  Untrack(gFiles, FTempName);
  // The rename itself reaches the disk with the folder.
  const std::filesystem::path folder = std::filesystem::path(FFileName).parent_path();
  const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

TPendingFileStream::TPendingFileStream(std::string fileName) : THandleStream(-1), FFile(std::move(fileName)) {
  FHandle = FFile.Handle();
}

int64_t TPendingFileStream::Write(const void* buffer, int64_t count) {
  constexpr int64_t kWriteBackBlock = 128 * 1024;
  const int64_t written = THandleStream::Write(buffer, count);
  FWaiting += std::max<int64_t>(written, 0);
  if (FWaiting >= kWriteBackBlock) {
    // The whole file's waiting pages, without waiting for them: a failure shows at the sync.
    ::sync_file_range(FHandle, 0, 0, SYNC_FILE_RANGE_WRITE);
    FWaiting = 0;
  }
  return written;
}

void RemovePendingFiles() {
  for (const std::atomic<char*>& slot : gFiles)
    if (const char* path = slot.load()) ::unlink(path);
  for (const std::atomic<char*>& slot : gFolders)
    if (const char* path = slot.load()) ::rmdir(path);
}

void RemoveOnSignal(const std::string& folder) { Track(gFolders, folder); }
void KeepOnSignal(const std::string& folder) { Untrack(gFolders, folder); }
