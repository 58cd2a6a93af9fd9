/*
 * Checks the memory, string, file and buffered streams through their shared operations: read,
 * write, seek, resize and copy. Position is the state that matters in most tests, because reads
 * and writes start there and move it. Read may return fewer bytes than asked, whereas ReadBuffer
 * and WriteBuffer raise an error instead. The buffered stream is compared with a plain memory
 * stream that receives the same steps.
 */
#include "platform/core/Streams.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

std::filesystem::path TempPath(const std::string& name) {
  return std::filesystem::temp_directory_path() / ("streams_test_" + std::to_string(::getpid()) + "_" + name);
}

std::string Content(TMemoryStream& stream) {
  // The size is passed explicitly because the content may contain zero bytes, where a C string
  // would end.
  return std::string(reinterpret_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
}

}  // namespace

TEST(MemoryStream, WritesSeeksAndGrowsWithZerosPastTheEnd) {
  TMemoryStream stream;
  stream.WriteBuffer("abcdef", 6);
  EXPECT_EQ(stream.Position(), 6);
  stream.SetPosition(2);
  char two[2];
  stream.ReadBuffer(two, 2);
  EXPECT_EQ(std::string(two, 2), "cd");
  EXPECT_EQ(stream.Seek(-1, TSeekOrigin::soEnd), 5);

  // Writing beyond the end fills the gap with zero bytes.
  stream.Seek(8, TSeekOrigin::soBeginning);
  stream.WriteBuffer("z", 1);
  // The length 9 is needed for the literal's embedded zeros: six letters, two bytes of gap at
  // offsets 6 and 7, and the z at 8.
  EXPECT_EQ(Content(stream), std::string("abcdef\0\0z", 9));

  // Shrinking and growing again does not bring back old bytes.
  stream.SetSize(2);
  stream.SetSize(4);
  EXPECT_EQ(Content(stream), std::string("ab\0\0", 4));
  // Shrinking to 2 pulled the position back from 9, and growing again did not move it.
  EXPECT_EQ(stream.Position(), 2);
}

TEST(MemoryStream, ReadBufferPastTheEndRaisesReadError) {
  TMemoryStream stream;
  stream.WriteBuffer("abc", 3);
  stream.SetPosition(1);
  char buffer[4];
  // From offset 1 two bytes are left, so Read reports 2 of the 4. ReadBuffer from the same place
  // must raise.
  EXPECT_EQ(stream.Read(buffer, 4), 2);
  stream.SetPosition(1);
  try {
    stream.ReadBuffer(buffer, 4);
    FAIL() << "no error";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), "Stream read error");
  }
}

TEST(StringStream, ReadsAndOverwritesItsString) {
  TStringStream stream("hello world");
  EXPECT_EQ(stream.ReadString(5), "hello");
  stream.WriteString("!!");
  // Writing replaces in place: after "hello" the two marks cover the blank and the w, and the
  // length stays 11.
  EXPECT_EQ(stream.DataString(), "hello!!orld");
  EXPECT_EQ(stream.ReadString(100), "orld");
  stream.SetSize(3);
  EXPECT_EQ(stream.DataString(), "hel");
  EXPECT_EQ(stream.Position(), 3);
}

TEST(FileStream, CreatesReadsAndCopies) {
  const std::string path = TempPath("copy").string();
  {
    TFileStream file(path, fmCreate);
    file.WriteBuffer("0123456789", 10);
    EXPECT_EQ(file.Size(), 10);
    file.SetSize(8);
  }
  TMemoryStream memory;
  memory.LoadFromFile(path);
  EXPECT_EQ(Content(memory), "01234567");

  TFileStream file(path, fmOpenRead | fmShareDenyNone);
  file.SetPosition(3);
  TMemoryStream part;
  EXPECT_EQ(part.CopyFrom(file, 4), 4);
  EXPECT_EQ(Content(part), "3456");
  TMemoryStream whole;
  // A count of 0 means the whole source from its start, although the file's position is 7 after
  // the previous copy.
  whole.CopyFrom(file, 0);
  EXPECT_EQ(Content(whole), "01234567");
  std::filesystem::remove(path);
}

TEST(FileStream, ErrorsNameTheFileAndTheCause) {
  const std::string missing = TempPath("missing/none.rtm").string();
  try {
    TFileStream file(missing, fmOpenRead);
    FAIL() << "opened";
  } catch (const EFOpenError& e) {
    EXPECT_EQ(e.Message(), "Cannot open file \"" + missing + "\". No such file or directory");
  }
  try {
    TFileStream file(missing, fmCreate);
    FAIL() << "created";
  } catch (const EFCreateError& e) {
    EXPECT_EQ(e.Message(), "Cannot create file \"" + missing + "\". No such file or directory");
  }
}

TEST(FileStream, AFolderIsNoFileToRead) {
  const std::filesystem::path folder = TempPath("folder.rtm");
  std::filesystem::create_directory(folder);
  // The plus turns each lambda into a plain function pointer. Both then have one type, which the
  // braced list of the loop requires.
  for (auto read : {+[](const std::string& name) { TFileStream file(name, fmOpenRead); },
                    +[](const std::string& name) { ReadWholeFile(name); }}) {
    try {
      read(folder.string());
      ADD_FAILURE() << "opened";
    } catch (const EFOpenError& e) {
      EXPECT_EQ(e.Message(), "Cannot open file \"" + folder.string() + "\". Is a directory");
    }
  }
  std::filesystem::remove(folder);
}

TEST(FileStream, WriteToAReadOnlyStreamRaisesWriteError) {
  const std::string path = TempPath("ro").string();
  std::ofstream(path) << "x";
  TFileStream file(path, fmOpenRead);
  try {
    file.WriteBuffer("y", 1);
    FAIL() << "written";
  } catch (const EWriteError& e) {
    EXPECT_EQ(e.Message(), "Stream write error");
  }
  std::filesystem::remove(path);
}

// The same writes and seeks through a small buffer and straight to memory give the same bytes
// and positions: patches within the block, seeks behind it, writes larger than the block.
TEST(BufferedWriteStream, GivesTheBytesOfTheWritesInTheirPlaces) {
  TMemoryStream direct, target;
  target.WriteBuffer("ab", 2);
  direct.WriteBuffer("ab", 2);
  // The target already holds two bytes and stands at position 2, so offsets inside the block and
  // in the target differ. A block of 8 bytes makes the steps below cross its borders.
  TBufferedWriteStream buffered(target, 8);
  // Each step runs on both streams, and the result, a byte count or a position, must agree before
  // anything has been flushed.
  auto both = [&](auto&& step) {
    const int64_t expected = step(static_cast<TStream&>(direct));
    EXPECT_EQ(step(static_cast<TStream&>(buffered)), expected);
  };
  auto write = [&](std::string text) {
    both([&](TStream& s) { return s.Write(text.data(), static_cast<int64_t>(text.size())); });
  };
  auto seek = [&](int64_t offset, TSeekOrigin origin) { both([&](TStream& s) { return s.Seek(offset, origin); }); };
  write("len=    ;");
  // Offset 6 is the first blank: two bytes of prefix plus "len=". The 42 is thus patched into the
  // placeholder.
  seek(6, TSeekOrigin::soBeginning);
  write("42");
  seek(0, TSeekOrigin::soEnd);
  write("0123456789abcdef");  // larger than the block
  write("xyz");
  // Two back from offset 30 is 28, the y of "xyz".
  seek(-2, TSeekOrigin::soCurrent);
  write("Y");
  seek(3, TSeekOrigin::soBeginning);  // behind the block
  write("!");
  seek(0, TSeekOrigin::soEnd);
  write("end");
  // By hand the steps give "abl!n=42  ;0123456789abcdefxYzend", with both positions at 33.
  EXPECT_EQ(buffered.Position(), direct.Position());
  buffered.Flush();
  EXPECT_EQ(Content(target), Content(direct));
  EXPECT_EQ(target.Position(), direct.Position());
}

TEST(BufferedWriteStream, SmallWritesWaitForFlushAndItsErrors) {
  const std::string path = TempPath("buffered_ro").string();
  std::ofstream(path) << "x";
  TFileStream file(path, fmOpenRead);
  TBufferedWriteStream buffered(file);
  // The target cannot be written, yet this call succeeds because the byte just waits in the block.
  // Position already counts it.
  buffered.WriteBuffer("y", 1);
  EXPECT_EQ(buffered.Position(), 1);
  EXPECT_THROW(buffered.Flush(), EWriteError);
  std::filesystem::remove(path);
}
