/*
 * Prints a small layout through the report engine to a recording device and checks where band
 * content lands. The fixture joins data, report, layout and device; a test changes a band, calls
 * PrintAll, then reads text commands back from the recorded pages. Pages are indexed from zero,
 * and positions are in thousandths of a millimetre. The last two tests skip printing and save band
 * state through the cache manager instead.
 */
#include <gtest/gtest.h>

#include "report/model/ppExceptions.h"
#include "tests/report/engine/EngineFixture.h"
#include "tests/support/RecordingDevice.h"

using namespace engine_test;

namespace {

class ppCustomBandTest : public ::testing::Test {
protected:
  void SetUp() override {
    data = MakeData(owner, 190);  // four pages, 41 records on the last
    report = new TEngineReport(&owner);
    report->SetUnits(TppUnitType::utMMThousandths);
    // Needs the report and the data pipeline made above; the device in turn takes its publisher
    // from the report.
    layout = MakeLayout(*report, owner, data.Pipeline);
    device = new TRecordingDevice(&owner);
    device->SetPublisher(report->Publisher());
  }
  void PrintAll() {
    TppPageRequest request;
    device->SetPageRequest(&request);
    device->RequestPages();
  }
  // Top and text of the page's commands that came from the band.
  std::vector<std::pair<int32_t, std::string>> CommandsOf(const TppPage& aPage, const std::string& aText) {
    std::vector<std::pair<int32_t, std::string>> found;
    for (int i = 0; i < aPage.DrawCommandCount(); ++i) {
      auto* text = dynamic_cast<TppDrawText*>(aPage.DrawCommands(i));
      // Matching at position 0 makes this a prefix test, so "T" finds "Title" as well as "T1" to
      // "T11".
      if (text && text->GetText().rfind(aText, 0) == 0) found.emplace_back(text->GetTop(), text->GetText());
    }
    return found;
  }

  TComponent owner{nullptr};
  TTestData data{};
  TEngineReport* report = nullptr;
  TTestLayout layout;
  TRecordingDevice* device = nullptr;
};

// Components draw back to front by their place in the band, whatever group
// they generate in, and ZOrder 10 comes after ZOrder 2.
TEST_F(ppCustomBandTest, ComponentsDrawInObjectOrder) {
  // Eleven are needed to reach two-digit names: ordering by text would put T10 before T2. The odd
  // ones shift with their parent, so the two generation groups interleave and drawing in
  // generation order would also show up.
  for (int i = 1; i <= 11; ++i) {
    TTestDataText* text = AddText(layout.Title, owner, 0, 1000, nullptr, "T" + std::to_string(i));
    if (i % 2 == 1) text->SetShiftWithParent(true);  // group 4, generated after the static ones
  }
  PrintAll();
  std::vector<std::string> order;
  for (const auto& [top, text] : CommandsOf(device->Page(0), "T")) order.push_back(text);
  EXPECT_EQ(order, (std::vector<std::string>{"Title", "T1", "T2", "T3", "T4", "T5", "T6", "T7", "T8", "T9", "T10",
                                             "T11"}));
  EXPECT_EQ(layout.Title->GroupCount(), 2);
}

TEST_F(ppCustomBandTest, APrintPositionAboveTheCurrentOneMovesTheBandToANewPage) {
  // The 41 records on the fourth page already reach below 100 mm, so the summary cannot go back
  // up. It moves to a fifth page and prints there at exactly 100000.
  layout.Summary->SetPrintPosition(100000);
  PrintAll();
  ASSERT_EQ(device->PageCount(), 5);
  EXPECT_TRUE(CommandsOf(device->Page(3), "Summary").empty());
  EXPECT_EQ(CommandsOf(device->Page(4), "Summary"), (std::vector<std::pair<int32_t, std::string>>{{100000, "Summary"}}));
}

TEST_F(ppCustomBandTest, APrintPositionAtThePageBottomStopsGeneration) {
  layout.Summary->SetPrintPosition(277000);
  try {
    PrintAll();
    // Reached only when printing ends normally; without it a missing exception would let the test
    // pass.
    FAIL() << "no error";
  } catch (const EPrintError& e) {
    EXPECT_EQ(e.Message(), "Cannot generate report.\r\n\r\nPrintPosition exceeds available page space.");
  }
}

TEST_F(ppCustomBandTest, AnInvisibleBandPlacesNothingAndPrintsOnce) {
  int beforePrint = 0;
  // TNotifyEvent binds an object and one of its methods, so the counter is a small object that
  // points at the local total. The pointer must be set before printing starts.
  struct TCounter : TObject {
    int* Count;
    void Handle(TObject*) { ++*Count; }
  } counter;
  counter.Count = &beforePrint;
  layout.Header->BeforePrint = TNotifyEvent(&counter, &TCounter::Handle);
  layout.Header->SetVisible(false);
  PrintAll();
  EXPECT_TRUE(CommandsOf(device->Page(1), "Header").empty());
  // 49 records below the title on page 1; page 2 starts with record 50 at its top.
  EXPECT_EQ(CommandsOf(device->Page(1), "50"), (std::vector<std::pair<int32_t, std::string>>{{10000, "50"}}));
  // The event still fires once per page although the band is hidden and its count stays at 0.
  EXPECT_EQ(beforePrint, device->PageCount());
  EXPECT_EQ(layout.Header->GetCount(), 0);
}

TEST_F(ppCustomBandTest, StaticAndDynamicBandsAdvanceByHeightOrComponentsPlusOffset) {
  // A dynamic band without components uses only its bottom offset.
  auto* spacer = AddBand<TTestHeaderBand>(*report, owner, 50000);
  spacer->SetPrintHeight(TppPrintHeightType::phDynamic);
  spacer->SetBottomOffset(3000);
  PrintAll();
  // 46 records on page 1; on page 2 the header's 10 mm, the spacer's 3 mm, then record 47.
  EXPECT_EQ(CommandsOf(device->Page(1), "47"), (std::vector<std::pair<int32_t, std::string>>{{23000, "47"}}));
}

TEST_F(ppCustomBandTest, CacheRecordKeepsTheContinuationState) {
  TppCacheManager cache;
  cache.SetCacheables({layout.Summary});
  layout.Summary->SetCurrentGroupIndex(2);
  layout.Summary->SetCurrentObjectIndex(5);
  layout.Summary->SetOverFlow(true);
  layout.Summary->SetPartialAdjustment(-1);
  layout.Summary->SetPrintPositionBreak(true);
  cache.SavePage(3);
  // Overwrites the live state, so the values read after RestorePage must come from the saved
  // record.
  layout.Summary->ResetObjects();
  // Changed by hand as well, so that the true expected below does not depend on what ResetObjects
  // does to this flag.
  layout.Summary->SetPrintPositionBreak(false);
  cache.RestorePage(3);
  EXPECT_EQ(layout.Summary->GetCurrentGroupIndex(), 2);
  EXPECT_EQ(layout.Summary->GetCurrentObjectIndex(), 5);
  EXPECT_TRUE(layout.Summary->GetOverFlow());
  EXPECT_FALSE(layout.Summary->GetPartialGeneration());
  EXPECT_EQ(layout.Summary->GetPartialAdjustment(), -1);
  EXPECT_TRUE(layout.Summary->GetPrintPositionBreak());
  EXPECT_FALSE(layout.Summary->GetPrintingSection());
}

TEST_F(ppCustomBandTest, TheReportBandRecordKeepsItsByteLayout) {
  TppCacheManager cache;
  cache.SetCacheables({layout.Summary});
  layout.Summary->SetCurrentGroupIndex(2);
  // Four different bytes reveal the byte order: the record must hold 4, 3, 2, 1, lowest byte
  // first.
  layout.Summary->SetCurrentObjectIndex(0x01020304);
  layout.Summary->SetOverFlow(true);
  layout.Summary->SetPartialAdjustment(-2);
  layout.Summary->SetPrintingSection(true);
  cache.SavePage(0);

  TStream* stream = cache.CacheStreamFor(TppCustomBand::CacheRecordBytes);
  // One saved page makes exactly one record. A wrong size stops the test here, before the read
  // below asks for that many bytes.
  ASSERT_EQ(stream->Size(), TppCustomBand::CacheRecordBytes);
  std::vector<uint8_t> bytes(TppCustomBand::CacheRecordBytes);
  // Moves back to the start, because reading continues from the stream's current position.
  stream->SetPosition(0);
  stream->ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  // Integers take four bytes each, so -2 appears as FE FF FF FF at offset 12. The two flags set to
  // true are the single 1 bytes at offsets 8 and 17. Adding, removing or reordering a field in the
  // record shifts these bytes and fails the comparison.
  EXPECT_EQ(bytes, (std::vector<uint8_t>{2, 0, 0, 0, 4, 3, 2, 1, 1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 0, 1, 0, 0}));
}

}  // namespace
