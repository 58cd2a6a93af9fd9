/*
 * Runs an archive device over hand-built pages and checks the bytes and files it leaves behind.
 * The main test parses the finished archive with a small reader of its own and compares each page
 * with the one that was fed in. The tests of a job's stages call StartJob, ReceivePage and EndJob
 * or CancelJob themselves, because they watch the temporary page file while the job runs. They
 * take its name from the device during the job, since GetPageFileName is empty once a job has
 * ended.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Filer.h"
#include "report/devices/ppArchiveDevice.h"
#include "report/page/ppDrawBarCode.h"
#include "report/model/ppExceptions.h"
#include "tests/report/devices/FileDeviceFixture.h"

namespace {

// Copies the four bytes rather than casting the pointer, so aOffset needs no alignment. The bytes
// are taken in the machine's own order and without a bounds check: aOffset + 4 must not pass the
// end of aBytes.
int32_t IntegerAt(const std::string& aBytes, size_t aOffset) {
  int32_t value = 0;
  std::memcpy(&value, aBytes.data() + aOffset, sizeof value);
  return value;
}

// Reads an archive as the layout says: header, index, then the page streams.
struct TArchive {
  // Position where the index ends and the page streams begin. The values in Offsets count from
  // here, not from the start of the file.
  int32_t PageBlock = 0;
  std::vector<int32_t> Offsets, PageNumbers;
  std::vector<std::unique_ptr<TppPage>> Pages;

  explicit TArchive(const std::string& aBytes) {
    PageBlock = IntegerAt(aBytes, 0);
    // An index entry takes 8 bytes, the offset and then the page number. A PageBlock of 28 gives
    // entries at 4, 12 and 20, and a PageBlock of 4 gives none.
    for (size_t at = 4; at < static_cast<size_t>(PageBlock); at += 8) {
      Offsets.push_back(IntegerAt(aBytes, at));
      PageNumbers.push_back(IntegerAt(aBytes, at + 4));
    }
    for (size_t i = 0; i < Offsets.size(); ++i) {
      const size_t from = static_cast<size_t>(PageBlock + Offsets[i]);
      // The index holds no lengths: a page runs up to the next page's offset, and the last one up
      // to the end of the file.
      const size_t to = i + 1 < Offsets.size() ? static_cast<size_t>(PageBlock + Offsets[i + 1]) : aBytes.size();
      TMemoryStream stream;
      stream.Write(aBytes.data() + from, static_cast<int64_t>(to - from));
      // Writing leaves the position at the end, and the reader has to start at the first byte.
      stream.SetPosition(0);
      auto page = std::make_unique<TppPage>();
      TReader reader(stream);
      reader.ReadSignature();
      reader.ReadComponent(page.get());
      page->Loaded();
      Pages.push_back(std::move(page));
    }
  }
};

// A command's published and defined properties as a component stream holds them.
std::string Streamed(TppDrawCommand& aCommand) {
  TMemoryStream stream;
  {
    // The writer has a block of its own, so it is flushed and destroyed before the stream's bytes
    // are taken.
    TWriter writer(stream);
    writer.WriteRootComponent(&aCommand);
    writer.FlushBuffer();
  }
  return StreamBytes(stream);
}

// A differing command count leaves this function at once, so the loop cannot index past the
// shorter list. Commands are compared through IsEqual and again by their streamed bytes, which
// also shows a difference in a streamed property that IsEqual passes over.
void ExpectSamePage(const TppPage& aRead, const TppPage& aOriginal) {
  EXPECT_EQ(aRead.GetAbsolutePageNo(), aOriginal.GetAbsolutePageNo());
  EXPECT_EQ(aRead.GetLastPage(), aOriginal.GetLastPage());
  EXPECT_EQ(aRead.GetDocumentName(), aOriginal.GetDocumentName());
  EXPECT_TRUE(aRead.GetPageDef()->IsEqual(*aOriginal.GetPageDef()));
  ASSERT_EQ(aRead.DrawCommandCount(), aOriginal.DrawCommandCount());
  for (int i = 0; i < aRead.DrawCommandCount(); ++i) {
    EXPECT_EQ(aRead.DrawCommands(i)->ClassName(), aOriginal.DrawCommands(i)->ClassName());
    EXPECT_TRUE(aRead.DrawCommands(i)->IsEqual(*aOriginal.DrawCommands(i))) << "command " << i;
    EXPECT_EQ(Streamed(*aRead.DrawCommands(i)), Streamed(*aOriginal.DrawCommands(i))) << "command " << i;
  }
}

class ppArchiveDevice : public TTempFolderTest {
protected:
  void SetUp() override {
    TTempFolderTest::SetUp();
    device.SetFileName(PathOf("pages.raf"));
    device.SetPublisher(&publisher);
  }

  // Order matters here: feeder is built on publisher, and device, declared last, is destroyed
  // before both.
  TppPublisher publisher;
  TPageFeeder feeder{publisher};
  TppArchiveDevice device;
};

TEST_F(ppArchiveDevice, ArchivedPagesReadBackAsTheOriginals) {
  for (int no = 1; no <= 3; ++no) {
    TppPage& page = feeder.AddPage();
    AddText(page, "page " + std::to_string(no), 1000 * no, 2000, 30000);
    TppDrawText* memo = AddText(page, "memo", 0, 9000, 50000, 2, "Arial", 12);
    // Bytes above 0x7F mixed with 0x5C, the backslash code, have to come back unchanged.
    memo->GetWrappedText()->Add("\xB3\x5C\xA5\x5C line");
    auto* line = new TppDrawLine();
    line->SetWeight(0.5f);
    page.AddDrawCommand(line);
    auto* bar = new TppDrawBarCode();
    bar->SetBarCodeType(TppBarCodeType::bcEAN_8);
    bar->SetData("1234567" + std::to_string(no));
    bar->SetAddOnCode("12");
    bar->SetBarWidth(330);
    bar->SetBarColor(clNavy);
    bar->SetOrientation(TppBarCodeOrientation::orBottomToTop);
    bar->SetTransparent(true);
    bar->GetFont()->SetName("Courier New");
    page.AddDrawCommand(bar);
    // All three pages are given an outline command, yet only the last archived page may still have
    // one. The originals are compared as they stand after the job.
    page.AddDrawCommand(new TppOutlineDrawCommand());
  }

  device.RequestPages();
  const TArchive archive(ReadFileBytes(PathOf("pages.raf")));

  // 4 bytes of header plus 3 index entries of 8 bytes make 28.
  EXPECT_EQ(archive.PageBlock, 28);
  EXPECT_EQ(archive.PageNumbers, (std::vector<int32_t>{1, 2, 3}));
  ASSERT_EQ(archive.Pages.size(), 3u);
  EXPECT_EQ(archive.Offsets[0], 0);
  EXPECT_LT(archive.Offsets[0], archive.Offsets[1]);
  EXPECT_LT(archive.Offsets[1], archive.Offsets[2]);
  for (size_t i = 0; i < 3; ++i) ExpectSamePage(*archive.Pages[i], *feeder.Pages[i]);
  // Only the last page keeps the report's outline.
  EXPECT_EQ(archive.Pages[0]->GetOutlineDrawCommand(), nullptr);
  EXPECT_EQ(archive.Pages[1]->GetOutlineDrawCommand(), nullptr);
  EXPECT_NE(archive.Pages[2]->GetOutlineDrawCommand(), nullptr);
  EXPECT_EQ(device.GetPageFileName(), "");
}

TEST_F(ppArchiveDevice, AReportWithoutPagesIsTheHeaderAlone) {
  device.StartJob();
  const std::string pageFile = device.GetPageFileName();
  EXPECT_TRUE(std::filesystem::exists(pageFile));
  EXPECT_EQ(std::filesystem::path(pageFile).filename().string().substr(0, 3), "arc");
  device.EndJob();

  // The length 4 is needed because a plain C string would end at the first zero byte. The value 4
  // says that the page block would start right after the header, so the index is empty.
  EXPECT_EQ(ReadFileBytes(PathOf("pages.raf")), std::string("\x04\x00\x00\x00", 4));
  EXPECT_FALSE(std::filesystem::exists(pageFile));
}

TEST_F(ppArchiveDevice, ACancelledJobLeavesNoFile) {
  AddText(feeder.AddPage(), "one", 0, 0, 1000);
  device.StartJob();
  device.ReceivePage(feeder.Pages[0].get());
  const std::string pageFile = device.GetPageFileName();
  device.CancelJob();

  EXPECT_FALSE(std::filesystem::exists(pageFile));
  EXPECT_FALSE(std::filesystem::exists(PathOf("pages.raf")));
}

TEST_F(ppArchiveDevice, AWriteFailureReleasesTheArchiveAndRemovesTheTemporaryFile) {
  AddText(feeder.AddPage(), "one", 0, 0, 1000);
  TShortStream stream;
  device.SetStream(&stream);
  device.StartJob();
  const std::string pageFile = device.GetPageFileName();

  EXPECT_THROW(device.ReceivePage(feeder.Pages[0].get()), EWriteError);
  // Checked before EndJob, so it is the failed write itself that must remove the temporary file.
  // EndJob afterwards must still return without throwing.
  EXPECT_FALSE(std::filesystem::exists(pageFile));
  device.EndJob();
}

TEST_F(ppArchiveDevice, AnUncreatableArchiveRaisesPrintError) {
  // The folder "missing" is never created, so the file cannot be opened.
  const std::string name = PathOf("missing/pages.raf");
  device.SetFileName(name);
  try {
    device.StartJob();
    FAIL() << "no error";
  } catch (const EPrintError& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to open file: " + name + ".");
  }
}

}  // namespace
