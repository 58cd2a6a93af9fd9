#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Object.h"

inline constexpr const char* SReadError = "Stream read error";
inline constexpr const char* SWriteError = "Stream write error";
inline constexpr const char* SFCreateErrorEx = "Cannot create file \"%s\". %s";
inline constexpr const char* SFOpenErrorEx = "Cannot open file \"%s\". %s";

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

// Byte stream with a position. Read and Write move as far as they can and say
// how far; ReadBuffer and WriteBuffer insist on the whole count. An object of
// the object model (no state of its own there), so scripts can hand streams on.
class TStream : public TObject {
  DECLARE_CLASSINFO()
public:
  virtual int64_t Read(void* buffer, int64_t count) = 0;
  virtual int64_t Write(const void* buffer, int64_t count) = 0;
  virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;

  void ReadBuffer(void* buffer, int64_t count);
  void WriteBuffer(const void* buffer, int64_t count);
  // Copies count bytes from source's position; count 0 copies all of source from its start.
  int64_t CopyFrom(TStream& source, int64_t count);

  int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
  void SetPosition(int64_t position) { Seek(position, TSeekOrigin::soBeginning); }
  virtual int64_t Size();
  virtual void SetSize(int64_t size);
  // The published Position and Size, as Integers (larger values read as the largest).
  int32_t PublishedPosition() const;
  int32_t PublishedSize() const;
};

// Stream over an open file descriptor that it does not own.
class THandleStream : public TStream {
  DECLARE_CLASSINFO()
public:
  explicit THandleStream(int handle) : FHandle(handle) {}
  int Handle() const { return FHandle; }
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  void SetSize(int64_t size) override;

protected:
  int FHandle;
};

// Open modes of TFileStream; the share flags are accepted and have no effect here.
inline constexpr uint16_t fmCreate = 0xFF00;
inline constexpr uint16_t fmOpenRead = 0x0000;
inline constexpr uint16_t fmOpenWrite = 0x0001;
inline constexpr uint16_t fmOpenReadWrite = 0x0002;
inline constexpr uint16_t fmShareCompat = 0x0000;
inline constexpr uint16_t fmShareExclusive = 0x0010;
inline constexpr uint16_t fmShareDenyWrite = 0x0020;
inline constexpr uint16_t fmShareDenyRead = 0x0030;
inline constexpr uint16_t fmShareDenyNone = 0x0040;

// A file opened (or, with fmCreate, created or emptied) by name and closed with the stream.
class TFileStream : public THandleStream {
  DECLARE_CLASSINFO()
public:
  TFileStream(const std::string& fileName, uint16_t mode);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;
  const std::string& FileName() const { return FFileName; }

private:
  std::string FFileName;
};

// The whole content of a file; EFOpenError when it cannot be opened (a folder
// included), EReadError when reading it fails.
std::string ReadWholeFile(const std::string& fileName);

// Growable block of memory.
class TMemoryStream : public TStream {
  DECLARE_CLASSINFO()
public:
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override { return FSize; }
  void SetSize(int64_t size) override;

  uint8_t* Memory() { return FData.data(); }
  const uint8_t* Memory() const { return FData.data(); }
  void Clear();
  void LoadFromStream(TStream& stream);
  void LoadFromFile(const std::string& fileName);
  void SaveToStream(TStream& stream);
  void SaveToFile(const std::string& fileName);

private:
  std::vector<uint8_t> FData;  // capacity; the first FSize bytes are the content
  int64_t FSize = 0;
  int64_t FPosition = 0;
};

// Stream over a string of bytes.
class TStringStream : public TStream {
  DECLARE_CLASSINFO()
public:
  explicit TStringStream(std::string data = {}) : FDataString(std::move(data)) {}
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override { return static_cast<int64_t>(FDataString.size()); }
  void SetSize(int64_t size) override;

  const std::string& DataString() const { return FDataString; }
  // Up to count bytes from the position.
  std::string ReadString(int64_t count);
  void WriteString(const std::string& text);

private:
  std::string FDataString;
  int64_t FPosition = 0;
};

// Writes to another stream in blocks: what is written waits in memory until the block is full,
// the position leaves the block, or Flush. Going back within the block (a length filled in
// after its data) stays in memory. The other stream's errors come from Flush (EWriteError when
// it takes less than it was given); what is not flushed goes with the buffer.
class TBufferedWriteStream : public TStream {
public:
  explicit TBufferedWriteStream(TStream& target, size_t capacity = 64 * 1024);
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override;
  void SetSize(int64_t size) override;

  void Flush();
  // Forgets what waits, for output that is dropped.
  void Discard() { FUsed = FCursor = 0; }

private:
  TStream& FTarget;
  std::vector<uint8_t> FBlock;
  size_t FUsed = 0;    // bytes of the block that wait
  size_t FCursor = 0;  // the position, within the block
  int64_t FStart = 0;  // the target's position, where the block goes
};
