#pragma once
#include <string>

#include "platform/core/Streams.h"

// A file written under a temporary name in its own folder (a dot name ending
// in ".tmp", which programs watching the folder ignore) and renamed onto its
// name only when it is complete. Until then an earlier file of that name stays
// as it was; a pending file that is not committed is removed, also when the
// process is stopped by a signal (RemovePendingFiles).
class TPendingFile {
public:
  // Creates the temporary file, exclusively; EFCreateError when it cannot.
  explicit TPendingFile(std::string fileName);
  ~TPendingFile();
  TPendingFile(const TPendingFile&) = delete;
  TPendingFile& operator=(const TPendingFile&) = delete;

  const std::string& FileName() const { return FFileName; }
  const std::string& TempName() const { return FTempName; }
  // Open for reading and writing on the temporary file until Commit.
  int Handle() const { return FHandle; }
  // Puts the data on the disk and renames the temporary file onto the name;
  // EWriteError "Stream write error" when that fails (the temporary goes).
  void Commit();

private:
  void Discard();

  std::string FFileName;
  std::string FTempName;
  int FHandle = -1;
};

// A stream over a pending file: what is written appears under the file name on Commit.
class TPendingFileStream : public THandleStream {
public:
  explicit TPendingFileStream(std::string fileName);
  // Starts the disk's writing of what was written once a few blocks wait, so that the sync at
  // Commit has little left.
  int64_t Write(const void* buffer, int64_t count) override;
  const std::string& FileName() const { return FFile.FileName(); }
  void Commit() {
    FHandle = -1;
    FFile.Commit();
  }

private:
  TPendingFile FFile;
  int64_t FWaiting = 0;  // bytes written since the disk's writing was last started
};

// Removes every pending file not yet committed and every folder registered with
// RemoveOnSignal that is empty. Safe in a signal handler.
void RemovePendingFiles();
// A folder the program made for its output: RemovePendingFiles removes it when empty.
void RemoveOnSignal(const std::string& folder);
void KeepOnSignal(const std::string& folder);
