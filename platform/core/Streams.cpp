/*
 * Implements byte streams over descriptors, files, memory and strings, plus a block buffer in
 * front of another stream. Derived streams supply Read, Write and Seek; the base class builds
 * position, size, exact-count transfers and CopyFrom on them. Read and Write report a shortfall as
 * a smaller count, which ReadBuffer and WriteBuffer turn into an exception. TMemoryStream lets the
 * position pass the end, while TStringStream keeps it inside the string. A TBufferedWriteStream
 * needs a Flush before it goes away, since its destruction writes nothing.
 */
#include "platform/core/Streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {

// Fills the first "%s" with the path and the second with the system's text. The error comes in by
// value, so resolving the path cannot disturb it.
std::string FileError(const char* format, const std::string& fileName, int error) {
  std::string path = std::filesystem::absolute(fileName).string();
  std::string text = format;
  text.replace(text.find("%s"), 2, path);
  text.replace(text.find("%s"), 2, std::strerror(error));
  return text;
}

// Position after a seek within [0, limit] semantics of memory streams: may pass the end, never before 0.
int64_t SeekTarget(int64_t offset, TSeekOrigin origin, int64_t position, int64_t size) {
  // No limit is applied here: TMemoryStream cuts the result at 0, TStringStream at both ends.
  switch (origin) {
    case TSeekOrigin::soBeginning: return offset;
    case TSeekOrigin::soCurrent: return position + offset;
    case TSeekOrigin::soEnd: return size + offset;
  }
  return position;
}

}  // namespace

IMPLEMENT_CLASSINFO(TStream, (TClassInfo::Define<TStream, TObject>("TStream")
                                  .Property("Position", &TStream::PublishedPosition, &TStream::SetPosition)
                                  .Property("Size", &TStream::PublishedSize, &TStream::SetSize)))
IMPLEMENT_CLASSINFO(THandleStream, (TClassInfo::Define<THandleStream, TStream>("THandleStream")))
IMPLEMENT_CLASSINFO(TFileStream, (TClassInfo::Define<TFileStream, THandleStream>("TFileStream")))
IMPLEMENT_CLASSINFO(TMemoryStream, (TClassInfo::Define<TMemoryStream, TStream>("TMemoryStream")))
IMPLEMENT_CLASSINFO(TStringStream, (TClassInfo::Define<TStringStream, TStream>("TStringStream")))

void TStream::ReadBuffer(void* buffer, int64_t count) {
  // By the time this throws, the bytes that did arrive are in the buffer and the position has
  // moved past them.
  if (count != 0 && Read(buffer, count) != count) throw EReadError(SReadError);
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
  if (count != 0 && Write(buffer, count) != count) throw EWriteError(SWriteError);
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
  if (count == 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  const int64_t result = count;
  // At most 0xF000 (61440) bytes are held at once, so 100000 bytes go as 61440 and then 38560. If
  // the source ends early, ReadBuffer throws with the earlier blocks already written.
  std::vector<uint8_t> buffer(static_cast<size_t>(std::min<int64_t>(count, 0xF000)));
  while (count > 0) {
    const int64_t n = std::min<int64_t>(count, static_cast<int64_t>(buffer.size()));
    source.ReadBuffer(buffer.data(), n);
    WriteBuffer(buffer.data(), n);
    count -= n;
  }
  return result;
}

namespace {
// Cuts only at the top: 3000000000 reads as 2147483647.
int32_t ClampToInteger(int64_t aValue) { return static_cast<int32_t>(std::min<int64_t>(aValue, INT32_MAX)); }
}  // namespace

// Reading a position or size leaves the stream as it was.
int32_t TStream::PublishedPosition() const { return ClampToInteger(const_cast<TStream*>(this)->Position()); }
int32_t TStream::PublishedSize() const { return ClampToInteger(const_cast<TStream*>(this)->Size()); }

int64_t TStream::Size() {
  // Measures by seeking to the end and back, which needs a stream that can seek.
  const int64_t position = Seek(0, TSeekOrigin::soCurrent);
  const int64_t size = Seek(0, TSeekOrigin::soEnd);
  Seek(position, TSeekOrigin::soBeginning);
  return size;
}

// By default a request to change the size is ignored without an error.
void TStream::SetSize(int64_t) {}

int64_t THandleStream::Read(void* buffer, int64_t count) {
  int64_t done = 0;
  while (done < count) {
    const ssize_t n = ::read(FHandle, static_cast<char*>(buffer) + done, static_cast<size_t>(count - done));
    // A signal that interrupts the call before any byte has moved only repeats it; the end of the
    // file or another error ends the loop with what was read so far.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

int64_t THandleStream::Write(const void* buffer, int64_t count) {
  int64_t done = 0;
  while (done < count) {
    const ssize_t n = ::write(FHandle, static_cast<const char*>(buffer) + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    // An error such as a full disk shows only as a short count; WriteBuffer makes it an
    // EWriteError.
    if (n <= 0) break;
    done += n;
  }
  return done;
}

int64_t THandleStream::Seek(int64_t offset, TSeekOrigin origin) {
  const int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET
                     : origin == TSeekOrigin::soCurrent ? SEEK_CUR
                                                        : SEEK_END;
  return ::lseek(FHandle, offset, whence);
}

void THandleStream::SetSize(int64_t size) {
  const int64_t position = Position();
  if (::ftruncate(FHandle, size) != 0) throw EStreamError(std::strerror(errno));
  // ftruncate leaves the descriptor's offset alone. Cutting a file to 40 bytes at position 70
  // moves the position to 40, so that the next write leaves no gap.
  if (position > size) SetPosition(size);
}

TFileStream::TFileStream(const std::string& fileName, uint16_t mode) : THandleStream(-1), FFileName(fileName) {
  // Compared as a whole before the access bits are examined: the low two bits of fmCreate are 0
  // and would pass for fmOpenRead.
  if (mode == fmCreate) {
    FHandle = ::open(fileName.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (FHandle < 0) throw EFCreateError(FileError(SFCreateErrorEx, fileName, errno));
    return;
  }
  const int access = (mode & 3) == fmOpenWrite ? O_WRONLY : (mode & 3) == fmOpenReadWrite ? O_RDWR : O_RDONLY;
  FHandle = ::open(fileName.c_str(), access | O_CLOEXEC);
  if (FHandle < 0) throw EFOpenError(FileError(SFOpenErrorEx, fileName, errno));
  // A folder opens for reading but is no file of data.
  struct stat info;
  // The destructor does not run when a constructor throws, so the descriptor has to be closed
  // here.
  if (::fstat(FHandle, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(FHandle);
    FHandle = -1;
    throw EFOpenError(FileError(SFOpenErrorEx, fileName, EISDIR));
  }
}

TFileStream::~TFileStream() {
  if (FHandle >= 0) ::close(FHandle);
}

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
  // With size 10 and position 12 the difference is -2, which clamps to 0 bytes; a negative count
  // also reads nothing.
  const int64_t n = std::clamp<int64_t>(FSize - FPosition, 0, std::max<int64_t>(count, 0));
  if (n > 0) std::memcpy(buffer, FData.data() + FPosition, static_cast<size_t>(n));
  FPosition += n;
  return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  const int64_t end = FPosition + count;
  // Appending within the capacity: the bytes the content gains are the ones written now.
  if (end > FSize && FPosition <= FSize && static_cast<size_t>(end) <= FData.size())
    FSize = end;
  else if (end > FSize)
    SetSize(end);
  // The address is taken only now because SetSize may have moved the block. If the position lay
  // past the end, SetSize has also zeroed the gap before it.
  std::memcpy(FData.data() + FPosition, buffer, static_cast<size_t>(count));
  FPosition = end;
  return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  FPosition = std::max<int64_t>(0, SeekTarget(offset, origin, FPosition, FSize));
  return FPosition;
}

void TMemoryStream::SetSize(int64_t size) {
  // Growing from nothing to 1 byte reserves 8192, and going on to 8193 reserves 24576. Shrinking
  // keeps the capacity; Clear is what releases it.
  size = std::max<int64_t>(size, 0);
  if (static_cast<size_t>(size) > FData.size()) {
    // Grow geometrically so that many small writes stay linear.
    FData.resize(std::max<size_t>(static_cast<size_t>(size), FData.size() * 2 + 0x2000));
  }
  // Bytes that come back into the content after a shrink read as zero, as fresh memory.
  if (size > FSize) std::fill(FData.begin() + FSize, FData.begin() + size, 0);
  FSize = size;
  if (FPosition > FSize) FPosition = FSize;
}

void TMemoryStream::Clear() {
  FData.clear();
  FData.shrink_to_fit();
  FSize = 0;
  FPosition = 0;
}

void TMemoryStream::LoadFromStream(TStream& stream) {
  // The source is rewound, so all of it is loaded wherever it stood, replacing the content here.
  stream.SetPosition(0);
  const int64_t count = stream.Size();
  SetSize(count);
  if (count != 0) stream.ReadBuffer(FData.data(), count);
  FPosition = 0;
}

void TMemoryStream::LoadFromFile(const std::string& fileName) {
  TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(file);
}

std::string ReadWholeFile(const std::string& fileName) {
  TFileStream file(fileName, fmOpenRead);
  std::string bytes;
  char chunk[65536];
  // Reads until the end instead of relying on a reported size, and calls read directly because
  // THandleStream::Read would make an error look like the end of the file.
  for (ssize_t n; (n = ::read(file.Handle(), chunk, sizeof chunk)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw EReadError(FileError(SFOpenErrorEx, fileName, errno));
    bytes.append(chunk, static_cast<size_t>(n));
  }
  return bytes;
}

void TMemoryStream::SaveToStream(TStream& stream) {
  // Saves the whole content at the target's current position; the position of this stream is
  // neither used nor moved.
  if (FSize != 0) stream.WriteBuffer(FData.data(), FSize);
}

void TMemoryStream::SaveToFile(const std::string& fileName) {
  TFileStream file(fileName, fmCreate);
  SaveToStream(file);
}

int64_t TStringStream::Read(void* buffer, int64_t count) {
  const int64_t n = std::clamp<int64_t>(Size() - FPosition, 0, std::max<int64_t>(count, 0));
  if (n > 0) std::memcpy(buffer, FDataString.data() + FPosition, static_cast<size_t>(n));
  FPosition += n;
  return n;
}

int64_t TStringStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  const int64_t end = FPosition + count;
  // Only a write reaching past the end lengthens the string; within it, bytes are overwritten in
  // place.
  if (end > Size()) FDataString.resize(static_cast<size_t>(end));
  std::memcpy(FDataString.data() + FPosition, buffer, static_cast<size_t>(count));
  FPosition = end;
  return count;
}

int64_t TStringStream::Seek(int64_t offset, TSeekOrigin origin) {
  FPosition = std::clamp<int64_t>(SeekTarget(offset, origin, FPosition, Size()), 0, Size());
  return FPosition;
}

void TStringStream::SetSize(int64_t size) {
  FDataString.resize(static_cast<size_t>(std::max<int64_t>(size, 0)));
  if (FPosition > Size()) FPosition = Size();
}

std::string TStringStream::ReadString(int64_t count) {
  std::string result(static_cast<size_t>(std::clamp<int64_t>(Size() - FPosition, 0, std::max<int64_t>(count, 0))), '\0');
  Read(result.data(), static_cast<int64_t>(result.size()));
  return result;
}

void TStringStream::WriteString(const std::string& text) {
  Write(text.data(), static_cast<int64_t>(text.size()));
}

// TBufferedWriteStream

TBufferedWriteStream::TBufferedWriteStream(TStream& target, size_t capacity)
    : FTarget(target), FBlock(capacity), FStart(target.Position()) {}

int64_t TBufferedWriteStream::Read(void* buffer, int64_t count) {
  // Waiting bytes must reach the target first, so that the read starts at the right place and sees
  // them.
  Flush();
  const int64_t done = FTarget.Read(buffer, count);
  FStart += done;
  return done;
}

int64_t TBufferedWriteStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  const auto size = static_cast<size_t>(count);
  // With a capacity of 65536 and the cursor at 65000, a write of 1000 flushes first and then
  // starts the empty block.
  if (FCursor + size > FBlock.size()) {
    Flush();
    // Data as large as the block gains nothing from a copy and goes straight to the target, whose
    // short count is passed on.
    if (size >= FBlock.size()) {
      const int64_t done = FTarget.Write(buffer, count);
      FStart += done;
      return done;
    }
  }
  std::memcpy(FBlock.data() + FCursor, buffer, size);
  FCursor += size;
  // After a step back, overwriting must not shorten what waits, hence the maximum.
  FUsed = std::max(FUsed, FCursor);
  return count;
}

int64_t TBufferedWriteStream::Seek(int64_t offset, TSeekOrigin origin) {
  const int64_t position = origin == TSeekOrigin::soBeginning ? offset
                           : origin == TSeekOrigin::soCurrent ? FStart + static_cast<int64_t>(FCursor) + offset
                                                              : -1;
  // With FStart 1000 and 200 bytes waiting, seeking to 1050 only sets the cursor to 50, while 1201
  // flushes. Seeking from the end always flushes, since waiting bytes may lengthen the target.
  if (origin != TSeekOrigin::soEnd && position >= FStart && position <= FStart + static_cast<int64_t>(FUsed)) {
    FCursor = static_cast<size_t>(position - FStart);
    return position;
  }
  Flush();
  const int64_t result = origin == TSeekOrigin::soEnd ? FTarget.Seek(offset, origin)
                                                      : FTarget.Seek(position, TSeekOrigin::soBeginning);
  // A failed seek leaves FStart at the position the flush established.
  if (result >= 0) FStart = result;
  return result;
}

int64_t TBufferedWriteStream::Size() {
  Flush();
  return FTarget.Size();
}

void TBufferedWriteStream::SetSize(int64_t size) {
  Flush();
  FTarget.SetSize(size);
  // Asked again because the target may have pulled its position back to a smaller size.
  FStart = FTarget.Position();
}

void TBufferedWriteStream::Flush() {
  if (FUsed == 0) return;
  // Saved before Discard sets both to zero; the bytes themselves stay in FBlock.
  const size_t used = FUsed, cursor = FCursor;
  // Emptied first: a block the target refused is not offered again.
  Discard();
  const int64_t start = FStart;
  FStart += static_cast<int64_t>(cursor);
  FTarget.WriteBuffer(FBlock.data(), static_cast<int64_t>(used));
  // All waiting bytes are written even if the cursor stands earlier: from 1000 with 200 waiting
  // and the cursor at 50, the target ends at 1200 and is set back to 1050, matching FStart.
  if (cursor != used) FTarget.SetPosition(start + static_cast<int64_t>(cursor));
}
