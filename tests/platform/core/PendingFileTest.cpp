/*
 * Checks files that are written under a temporary name and take their real name on Commit. Each
 * test works in its own new folder, and comparing the sorted names in it shows whether a temporary
 * is left over. Without Commit, an earlier file of the same name has to survive unchanged. The
 * process-wide removal of pending files and folders is checked here too.
 */
#include "platform/core/PendingFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

class PendingFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "pendingXXXXXX").string();
    // mkdtemp replaces the X's inside the string itself, so pattern holds the real folder name
    // only after this call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    FDir = pattern;
  }
  void TearDown() override { fs::remove_all(FDir); }
  std::string PathOf(const std::string& name) const { return (FDir / name).string(); }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(FDir)) names.push_back(entry.path().filename().string());
    // Directory order is unspecified. Sorting also puts the temporary first, since '.' comes
    // before letters.
    std::sort(names.begin(), names.end());
    return names;
  }
  static std::string Content(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  void Put(const std::string& name, const std::string& text) const {
    std::ofstream(PathOf(name), std::ios::binary | std::ios::trunc) << text;
  }

  fs::path FDir;
};

TEST_F(PendingFileTest, TheFileAppearsUnderItsNameOnlyOnCommit) {
  Put("bill.txt", "earlier");
  TPendingFileStream stream(PathOf("bill.txt"));
  stream.WriteBuffer("new fax", 7);
  // Meanwhile only a hidden temporary of the same folder holds the new bytes.
  const std::vector<std::string> during = Names();
  ASSERT_EQ(during.size(), 2u);
  EXPECT_EQ(during[0].substr(0, 10), ".bill.txt.");
  EXPECT_EQ(during[0].substr(during[0].size() - 4), ".tmp");
  EXPECT_EQ(Content(PathOf("bill.txt")), "earlier");
  stream.Commit();
  EXPECT_EQ(Names(), std::vector<std::string>{"bill.txt"});
  EXPECT_EQ(Content(PathOf("bill.txt")), "new fax");
}

TEST_F(PendingFileTest, ALargeFileRewrittenInPlacesIsCommittedAsWritten) {
  // Past the blocks whose writing to the disk starts early, with a place written over afterwards.
  std::string expected;
  TPendingFileStream stream(PathOf("bill.pdf"));
  // Block sizes run from 1000 to 1599 bytes, 779,700 in all, so the write boundaries do not fall
  // at regular places.
  for (int i = 0; i < 600; ++i) {
    const std::string block(1000 + i, static_cast<char>('a' + i % 26));
    EXPECT_EQ(stream.Write(block.data(), static_cast<int64_t>(block.size())), static_cast<int64_t>(block.size()));
    expected += block;
  }
  stream.Seek(10, TSeekOrigin::soBeginning);
  stream.WriteBuffer("LENGTH", 6);
  expected.replace(10, 6, "LENGTH");
  // Without this seek the trailer would overwrite the bytes at offset 16, right behind the patch.
  stream.Seek(0, TSeekOrigin::soEnd);
  stream.WriteBuffer("%%EOF", 5);
  expected += "%%EOF";
  stream.Commit();
  EXPECT_EQ(Content(PathOf("bill.pdf")), expected);
}

TEST_F(PendingFileTest, WithoutCommitNothingStaysAndTheEarlierFileIsKept) {
  Put("bill.txt", "earlier");
  {
    TPendingFile first(PathOf("bill.txt"));
    TPendingFile second(PathOf("bill.txt"));  // two pending files of one name do not meet
    EXPECT_NE(first.TempName(), second.TempName());
    ASSERT_EQ(::write(first.Handle(), "x", 1), 1);
  }
  // Both objects are gone by now, and their destructors have removed both temporaries.
  EXPECT_EQ(Names(), std::vector<std::string>{"bill.txt"});
  EXPECT_EQ(Content(PathOf("bill.txt")), "earlier");
}

TEST_F(PendingFileTest, RemovePendingFilesLeavesCommittedFilesAndNonEmptyFolders) {
  const std::string empty = PathOf("empty"), full = PathOf("full");
  fs::create_directory(empty);
  fs::create_directory(full);
  Put("full/kept.txt", "kept");
  RemoveOnSignal(empty);
  RemoveOnSignal(full);
  TPendingFile done(PathOf("done.txt"));
  done.Commit();
  TPendingFile open(PathOf("open.txt"));
  // Called while "open" is still alive: its temporary disappears at once, and its destructor later
  // has to cope with a file that is already gone. The folder "full" stays because it holds a file.
  RemovePendingFiles();
  EXPECT_EQ(Names(), (std::vector<std::string>{"done.txt", "full"}));
  KeepOnSignal(empty);
  KeepOnSignal(full);
}

TEST_F(PendingFileTest, AFolderThatCannotTakeTheFileIsACreateError) {
  // The temporary belongs in the target's folder, so a missing folder already makes the
  // constructor fail, long before any Commit.
  EXPECT_THROW(TPendingFile(PathOf("missing/bill.txt")), EFCreateError);
}

}  // namespace
