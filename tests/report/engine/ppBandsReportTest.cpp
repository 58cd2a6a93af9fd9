// Reports built from the band classes and groups, printed to the recording
// device.
#include <gtest/gtest.h>

#include "report/engine/ppBands.h"
#include "tests/report/engine/EngineFixture.h"
#include "tests/support/RecordingDevice.h"

using namespace engine_test;

namespace {

class ppBandsReportTest : public ::testing::Test {
protected:
  // Customers "A" x3, "B" x2, "C" x4; Item 1 .. 9.
  void SetUp() override {
    auto* ds = dataSet = new TClientDataSet(&owner);
    ds->FieldDefs().Add("Cust", TFieldType::ftString, 10);
    ds->FieldDefs().Add("Item", TFieldType::ftString, 20);
    ds->CreateDataSet();
    const char* custs[] = {"A", "A", "A", "B", "B", "C", "C", "C", "C"};
    for (int i = 0; i < 9; ++i) ds->AppendRecord({Variant(custs[i]), Variant("Item " + std::to_string(i + 1))});
    auto* source = new TDataSource(&owner);
    source->SetDataSet(ds);
    pipe = new TppDBPipeline(&owner);
    pipe->SetDataSource(source);
    report = new TEngineReport(&owner);
    report->SetDataPipeline(pipe);
    pipe->InitTraversal({pipe});
  }

  template <class T>
  T* Band(int32_t aHeight, const std::string& aField, TppGroup* aGroup = nullptr) {
    auto* band = new T(&owner);
    if constexpr (std::is_base_of_v<TppGroupBand, T>)
      band->SetGroup(aGroup);
    else
      band->SetReport(report);
    band->SetmmHeight(aHeight);
    const bool data = aField == "Cust" || aField == "Item";
    AddText(band, owner, 0, aHeight, data ? pipe : nullptr, aField);
    return band;
  }
  TppGroup* Group() {
    auto* group = new TppGroup(&owner);
    group->SetReport(report);
    group->SetDataPipeline(pipe);
    group->SetBreakName("Cust");
    return group;
  }
  // The texts of every page, page by page.
  std::vector<std::vector<std::string>> Print() {
    auto* device = new TRecordingDevice(&owner);
    device->SetPublisher(report->Publisher());
    TppPageRequest request;
    device->SetPageRequest(&request);
    device->RequestPages();
    std::vector<std::vector<std::string>> pages;
    for (int p = 0; p < device->PageCount(); ++p) {
      pages.emplace_back();
      for (int i = 0; i < device->Page(p).DrawCommandCount(); ++i)
        pages.back().push_back(static_cast<TppDrawText*>(device->Page(p).DrawCommands(i))->GetText());
    }
    return pages;
  }
  static std::vector<std::string> Flat(const std::vector<std::vector<std::string>>& aPages) {
    std::vector<std::string> all;
    for (const auto& page : aPages) all.insert(all.end(), page.begin(), page.end());
    return all;
  }

  TComponent owner{nullptr};
  TClientDataSet* dataSet = nullptr;
  TppDBPipeline* pipe = nullptr;
  TEngineReport* report = nullptr;
};

TEST_F(ppBandsReportTest, GroupsBreakOnAFieldWithHeadersAndFooters) {
  TppGroup* group = Group();
  Band<TppGroupHeaderBand>(5000, "Cust", group);
  Band<TppGroupFooterBand>(5000, "End", group);
  Band<TppDetailBand>(5000, "Item");
  const auto texts = Flat(Print());
  const std::vector<std::string> expected = {"A",      "Item 1", "Item 2", "Item 3", "End",    "B",
                                             "Item 4", "Item 5", "End",    "C",      "Item 6", "Item 7",
                                             "Item 8", "Item 9", "End"};
  EXPECT_EQ(texts, expected);
  EXPECT_EQ(group->BreakNo(), 3);
}

// The groups have no footer band: the break still moves on to the new run.
TEST_F(ppBandsReportTest, NewPageGroupsStartPagesAndHeadersReprint) {
  TppGroup* group = Group();
  group->SetNewPage(true);
  Band<TppHeaderBand>(10000, "Header");
  Band<TppGroupHeaderBand>(5000, "Cust", group);
  Band<TppDetailBand>(5000, "Item");
  Band<TppFooterBand>(10000, "Footer");
  const auto pages = Print();
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[0], (std::vector<std::string>{"Header", "A", "Item 1", "Item 2", "Item 3", "Footer"}));
  EXPECT_EQ(pages[1], (std::vector<std::string>{"Header", "B", "Item 4", "Item 5", "Footer"}));
  EXPECT_EQ(pages[2].front(), "Header");
  EXPECT_EQ(pages[2][1], "C");
}

TEST_F(ppBandsReportTest, AGroupHeaderReprintsOnTheNextPageOfItsRun) {
  // Page body: 277 mm; 10 mm header, then 5 mm prints: a run of many records spans pages.
  for (int i = 10; i <= 80; ++i) dataSet->AppendRecord({Variant("C"), Variant("Item " + std::to_string(i))});
  TppGroup* group = Group();
  Band<TppHeaderBand>(10000, "Header");
  Band<TppGroupHeaderBand>(5000, "Cust", group);
  Band<TppDetailBand>(5000, "Item");
  const auto pages = Print();
  ASSERT_GE(pages.size(), 2u);
  EXPECT_EQ(pages[1][0], "Header");
  EXPECT_EQ(pages[1][1], "C");  // reprinted
  EXPECT_NE(pages[1][2], "C");
}

TEST_F(ppBandsReportTest, PageHeaderSkipsTheFirstPageAndTitleTakesItsOwnPage) {
  auto* title = Band<TppTitleBand>(20000, "Title");
  title->SetNewPage(true);
  auto* header = Band<TppHeaderBand>(10000, "Header");
  header->SetPrintOnFirstPage(false);
  Band<TppDetailBand>(5000, "Item");
  const auto pages = Print();
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0], (std::vector<std::string>{"Title"}));
  EXPECT_EQ(pages[1].front(), "Header");
  EXPECT_EQ(pages[1].size(), 10u);
}

TEST_F(ppBandsReportTest, DetailPrintsEachRecordBandsPerRecordTimes) {
  auto* detail = Band<TppDetailBand>(5000, "Item");
  detail->SetBandsPerRecord(2);
  const auto texts = Flat(Print());
  ASSERT_EQ(texts.size(), 18u);
  EXPECT_EQ(texts[0], "Item 1");
  EXPECT_EQ(texts[1], "Item 1");
  EXPECT_EQ(texts[17], "Item 9");
}

TEST_F(ppBandsReportTest, PrintCountLimitsDetailPrintsPerPage) {
  auto* detail = Band<TppDetailBand>(5000, "Item");
  detail->SetPrintCount(4);
  const auto pages = Print();
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[0].size(), 4u);
  EXPECT_EQ(pages[2], (std::vector<std::string>{"Item 9"}));
}

TEST_F(ppBandsReportTest, PageStylePrintsOnSelectedPagesOnly) {
  auto* style = Band<TppPageStyle>(5000, "Style");
  style->SetPageSetting(TppPageSettingType::psFirstPage);
  auto* detail = Band<TppDetailBand>(5000, "Item");
  detail->SetPrintCount(4);
  const auto pages = Print();
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[0].front(), "Style");
  EXPECT_EQ(pages[1].front(), "Item 5");
  EXPECT_TRUE(style->GetVisible());
}

}  // namespace
