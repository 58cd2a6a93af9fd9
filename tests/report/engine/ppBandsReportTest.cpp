// Reports built from the band classes and groups, printed to the recording
// device.
#include <gtest/gtest.h>

#include "report/components/ppDBCalc.h"
#include "report/components/ppMemo.h"
#include "report/components/ppVar.h"
#include "report/engine/ppBands.h"
#include "report/model/ppExceptions.h"
#include "tests/platform/graphics/GraphicsTestSupport.h"
#include "tests/report/engine/EngineFixture.h"
#include "tests/support/RecordingDevice.h"

using namespace engine_test;

namespace {

// Each test adds its bands to one report over nine records, prints it and compares the texts
// drawn. The components belong to the owner, so the raw pointers hold as long as the fixture does.
class ppBandsReportTest : public ::testing::Test {
protected:
  // Customers "A" x3, "B" x2, "C" x4; Item 1 .. 9.
  void SetUp() override {
    auto* ds = dataSet = new TClientDataSet(&owner);
    ds->FieldDefs().Add("Cust", TFieldType::ftString, 10);
    ds->FieldDefs().Add("Item", TFieldType::ftString, 20);
    ds->CreateDataSet();
    const char* custs[] = {"A", "A", "A", "B", "B", "C", "C", "C", "C"};
    // The records are appended with equal customers side by side, as a group breaks whenever the
    // value changes from one record to the next.
    for (int i = 0; i < 9; ++i) ds->AppendRecord({Variant(custs[i]), Variant("Item " + std::to_string(i + 1))});
    auto* source = new TDataSource(&owner);
    source->SetDataSet(ds);
    pipe = new TppDBPipeline(&owner);
    pipe->SetDataSource(source);
    report = new TEngineReport(&owner);
    report->SetDataPipeline(pipe);
    pipe->InitTraversal({pipe});
  }

  // Adds a band with one text over its full height, so that the text's top is also the band's top.
  // "Cust" and "Item" are read from the pipeline; any other string, such as "End", is printed as
  // it stands.
  template <class T>
  T* Band(int32_t aHeight, const std::string& aField, TppGroup* aGroup = nullptr) {
    auto* band = AddBand<T>(*report, owner, aHeight, aGroup);
    const bool data = aField == "Cust" || aField == "Item";
    AddText(band, owner, 0, aHeight, data ? pipe : nullptr, aField);
    return band;
  }
  // A group that breaks when Cust changes. It has to exist before its header and footer bands,
  // which are attached to it rather than to the report.
  TppGroup* Group() {
    auto* group = new TppGroup(&owner);
    group->SetReport(report);
    group->SetDataPipeline(pipe);
    group->SetBreakName("Cust");
    return group;
  }
  // Text, left and top of every text command of a page.
  struct TPlaced {
    std::string Text;
    int32_t Left, Top;
    // Lets EXPECT_EQ compare whole pages, positions included.
    bool operator==(const TPlaced&) const = default;
  };
  // Keeps the order in which the commands were added to the page, which need not be the order from
  // top to bottom. The expected lists follow the same order.
  static std::vector<TPlaced> Placed(const TppPage& aPage) {
    std::vector<TPlaced> placed;
    for (int i = 0; i < aPage.DrawCommandCount(); ++i)
      if (auto* c = dynamic_cast<const TppDrawText*>(aPage.DrawCommands(i)))
        placed.push_back({c->GetText(), c->GetLeft(), c->GetTop()});
    return placed;
  }
  static std::vector<std::string> Texts(const std::vector<TPlaced>& aPage) {
    std::vector<std::string> texts;
    for (const TPlaced& p : aPage) texts.push_back(p.Text);
    return texts;
  }
  std::vector<std::vector<TPlaced>> PrintPlaced() {
    auto* device = new TRecordingDevice(&owner);
    device->SetPublisher(report->Publisher());
    // Left at its default settings, with which the tests here receive the whole report.
    TppPageRequest request;
    device->SetPageRequest(&request);
    device->RequestPages();
    std::vector<std::vector<TPlaced>> pages;
    for (int p = 0; p < device->PageCount(); ++p) pages.push_back(Placed(device->Page(p)));
    return pages;
  }
  // The texts of every page, page by page.
  std::vector<std::vector<std::string>> Print() {
    std::vector<std::vector<std::string>> pages;
    for (const auto& page : PrintPlaced()) pages.push_back(Texts(page));
    return pages;
  }
  // Drops the page limits, for tests to which only the sequence of texts matters.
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
  // One break for each of the runs A, B and C, the last of which ends with the data.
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
  // Asserted rather than expected, since the pages are indexed below.
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[0], (std::vector<std::string>{"Header", "A", "Item 1", "Item 2", "Item 3", "Footer"}));
  EXPECT_EQ(pages[1], (std::vector<std::string>{"Header", "B", "Item 4", "Item 5", "Footer"}));
  EXPECT_EQ(pages[2].front(), "Header");
  EXPECT_EQ(pages[2][1], "C");
}

// The 80 records and three group headers need 83 prints of 5 mm, while 267 mm below the page
// header hold 53. The run of C therefore has to go on to page 2.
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
  // The header comes back once, and the records follow it directly.
  EXPECT_NE(pages[1][2], "C");
}

TEST_F(ppBandsReportTest, PageHeaderSkipsTheFirstPageAndTitleTakesItsOwnPage) {
  auto* title = Band<TppTitleBand>(20000, "Title");
  // The title ends its page, and the page header is held back there, so page 1 shows the title
  // alone.
  title->SetNewPage(true);
  auto* header = Band<TppHeaderBand>(10000, "Header");
  header->SetPrintOnFirstPage(false);
  Band<TppDetailBand>(5000, "Item");
  const auto pages = Print();
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0], (std::vector<std::string>{"Title"}));
  EXPECT_EQ(pages[1].front(), "Header");
  // The page header and all nine records.
  EXPECT_EQ(pages[1].size(), 10u);
}

TEST_F(ppBandsReportTest, DetailPrintsEachRecordBandsPerRecordTimes) {
  auto* detail = Band<TppDetailBand>(5000, "Item");
  detail->SetBandsPerRecord(2);
  const auto texts = Flat(Print());
  // Nine records printed twice each; the copies of a record come one after the other, not as a
  // second round through the data.
  ASSERT_EQ(texts.size(), 18u);
  EXPECT_EQ(texts[0], "Item 1");
  EXPECT_EQ(texts[1], "Item 1");
  EXPECT_EQ(texts[17], "Item 9");
}

TEST_F(ppBandsReportTest, PrintCountLimitsDetailPrintsPerPage) {
  auto* detail = Band<TppDetailBand>(5000, "Item");
  detail->SetPrintCount(4);
  const auto pages = Print();
  // Nine records at four a page make pages of 4, 4 and 1, though far more bands of 5 mm would fit.
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[0].size(), 4u);
  EXPECT_EQ(pages[2], (std::vector<std::string>{"Item 9"}));
}

TEST_F(ppBandsReportTest, BandsPerRecordGoOnWithTheRecordAfterAPageBreak) {
  auto* detail = Band<TppDetailBand>(69250, "Item");  // four prints a page
  // Four prints a page are no multiple of three, so the page break falls after the first print of
  // record 2. Its other two must follow on page 2; a count started afresh there would print it
  // three times more.
  detail->SetBandsPerRecord(3);
  const auto pages = Print();
  ASSERT_GE(pages.size(), 2u);
  EXPECT_EQ(pages[0], (std::vector<std::string>{"Item 1", "Item 1", "Item 1", "Item 2"}));
  EXPECT_EQ(pages[1], (std::vector<std::string>{"Item 2", "Item 2", "Item 3", "Item 3"}));
}

// Four columns across, 9 records of 100 mm: two rows a page. Every column
// gets its header before its first print on a page, and its footer once no
// further row fits, or at the page end.
TEST_F(ppBandsReportTest, DetailAcrossFillsRowsWithColumnHeadersAndFooters) {
  report->SetColumns(4);
  Band<TppColumnHeaderBand>(5000, "CH");
  Band<TppColumnFooterBand>(5000, "CF");
  Band<TppDetailBand>(100000, "Item")->SetColumnTraversal(TppColumnTraversalType::ctLeftToRight);
  const auto pages = PrintPlaced();
  ASSERT_EQ(pages.size(), 2u);
  // The page is 190 mm wide between its margins, so each of the four columns takes 47500 and
  // starts that much after the one before.
  const int32_t left[] = {10000, 57500, 105000, 152500};
  std::vector<TPlaced> first;
  for (int c = 0; c < 4; ++c) {
    first.push_back({"CH", left[c], 10000});
    // The column header takes 10000 to 15000, and the first row starts right below it.
    first.push_back({"Item " + std::to_string(c + 1), left[c], 15000});
  }
  // The footer prints while the row's band generates, before the band draws.
  for (int c = 0; c < 4; ++c) {
    // The second row ends at 215000, and a third would need to reach 315000, past the body's
    // bottom at 287000. So the footers are due in this row, at 287000 - 5000 = 282000.
    first.push_back({"CF", left[c], 282000});
    first.push_back({"Item " + std::to_string(c + 5), left[c], 115000});
  }
  EXPECT_EQ(pages[0], first);
  // Item 9 fills only the first column. That column alone gets a header, but all four get their
  // footer at the end of the page.
  EXPECT_EQ(Texts(pages[1]), (std::vector<std::string>{"CH", "Item 9", "CF", "CF", "CF", "CF"}));
  // Index 3 is the second of the footers, so it belongs to the second column.
  EXPECT_EQ(pages[1][3].Left, left[1]);
}

// Three columns across, groups A x3, B x2, C x4: a row after a group break
// starts below the group footer and header printed since the last row; the
// record after a break in mid-row takes the next column at that height.
TEST_F(ppBandsReportTest, DetailAcrossStartsRowsBelowTheGroupBands) {
  report->SetColumns(3);
  TppGroup* group = Group();
  Band<TppGroupHeaderBand>(5000, "Cust", group);
  Band<TppGroupFooterBand>(5000, "GF", group);
  Band<TppDetailBand>(10000, "Item")->SetColumnTraversal(TppColumnTraversalType::ctLeftToRight);
  const auto pages = PrintPlaced();
  ASSERT_EQ(pages.size(), 1u);
  // A third of 190000, cut to 63333, lies between the columns. Item 6 stands in the third one
  // because Items 4 and 5 used the first two. It starts at 55000, below the header of C at 50000,
  // and the next row follows 10000 lower.
  const int32_t left[] = {10000, 73333, 136666};
  // One line per row of the page.
  EXPECT_EQ(pages[0], (std::vector<TPlaced>{
                          {"A", left[0], 10000},
                          {"Item 1", left[0], 15000}, {"Item 2", left[1], 15000}, {"Item 3", left[2], 15000},
                          {"GF", left[0], 25000}, {"B", left[0], 30000},
                          {"Item 4", left[0], 35000}, {"Item 5", left[1], 35000},
                          {"GF", left[0], 45000}, {"C", left[0], 50000},
                          {"Item 6", left[2], 55000},
                          {"Item 7", left[0], 65000}, {"Item 8", left[1], 65000}, {"Item 9", left[2], 65000},
                          {"GF", left[0], 75000},
                      }));
}

TEST_F(ppBandsReportTest, MissingColumnPositionsStopTheReport) {
  report->SetColumns(2);
  TStringList positions;
  // One position for two columns, so the search fails at column 2.
  positions.Add("0.5");
  report->SetColumnPositions(&positions);
  Band<TppDetailBand>(5000, "Item")->SetColumnTraversal(TppColumnTraversalType::ctLeftToRight);
  try {
    // The error has to pass from the engine through the device's request to the caller.
    Print();
    FAIL() << "no error";
  } catch (const EPrintError& e) {
    EXPECT_EQ(e.Message(), "Cannot generate report.\r\n\r\nUnable to find position for column 2.");
  }
}

TEST_F(ppBandsReportTest, AStaticDetailBandThatNeverFitsStopsAfterPagesWithoutPrint) {
  Band<TppHeaderBand>(10000, "Header");
  // With 280 mm the band is taller than even the empty page body of 277 mm, so no page could ever
  // take it.
  Band<TppDetailBand>(280000, "Item");
  // Built here instead of through Print, because the pages received before the error are counted
  // after it.
  auto* device = new TRecordingDevice(&owner);
  device->SetPublisher(report->Publisher());
  TppPageRequest request;
  device->SetPageRequest(&request);
  try {
    device->RequestPages();
    FAIL() << "no error";
  } catch (const EPrintError& e) {
    EXPECT_EQ(e.Message(), "Cannot generate report.\r\n\r\nStatic height detail band cannot fit on page");
  }
  // The pages given out before the engine stops carry no detail print, yet they have reached the
  // device.
  EXPECT_EQ(device->PageCount(), 4);
}

TEST(ppDetailBandEngine, BindsOnlyADetailBand) {
  TppDetailBandEngine engine;
  TppHeaderBand header;
  try {
    engine.SetBand(&header);
    FAIL() << "no error";
  } catch (const EReruduDezuvevError& e) {
    EXPECT_EQ(e.Message(), "TppDetailBandEngine.SetBand: Band must be a TppDetailBand.");
  }
  // The refused band must not stay bound after the error.
  EXPECT_EQ(engine.Band(), nullptr);
}

// A dynamic detail band whose 40 mm memo does not fit below the last record
// of a page printed nothing there: listeners are told to undo the print, and
// the band fires AfterPrint once per record only.
TEST_F(ppBandsReportTest, ADynamicDetailBandWithoutRoomAsksListenersToUndoThePrint) {
  LoadProjectFontAliases();
  auto* detail = AddBand<TppDetailBand>(*report, owner, 40000);
  // The failed print and its undoing belong to a band of dynamic height; a static one that does
  // not fit is handled differently, as the test above shows.
  detail->SetPrintHeight(TppPrintHeightType::phDynamic);
  auto* memo = new TppMemo(&owner);
  memo->SetBand(detail);
  memo->SetmmBounds(0, 0, 50000, 40000);
  memo->SetText("Item");
  struct TListener : TppCommunicator {
    // The mask lets through only the event that undoes a print, so EventNotify can count without
    // looking at which event it got.
    TListener() : TppCommunicator(nullptr) { EventMask().Include(TppEventID::evDynamicBandRegenerated); }
    void EventNotify(TppCommunicator*, TppEventID, TraParamList*) override { ++Undone; }
    void Printed(TObject*) { ++AfterPrint; }
    int Undone = 0;
    int AfterPrint = 0;
  } listener;
  report->GetEngine()->AddEventNotify(&listener);
  detail->AfterPrint = TNotifyEvent(&listener, &TListener::Printed);
  const auto pages = Print();
  ASSERT_GE(pages.size(), 2u);
  // Six bands take 240 of the 277 mm, and the seventh does not fit into the 37 left. Each page but
  // the last ends with such an attempt, so there is one event fewer than pages.
  EXPECT_EQ(listener.Undone, static_cast<int>(pages.size()) - 1);
  EXPECT_EQ(listener.AfterPrint, 9);
}

// A count of the records of each group: a data-field count reset with the
// group, or a variable counting each traversal step and reset when a group
// ends or when the next one starts.
struct TGroupCountCase {
  // Becomes the last part of the test's name.
  const char* Name;
  // Chooses the data-field count; Reset then has no effect, as only the variable reads it.
  bool DBCalc;
  TppVarEventType Reset;
};

const TGroupCountCase kGroupCountCases[] = {
    {"DBCalc", true, TppVarEventType::veGroupEnd},
    {"VariableResetAtGroupEnd", false, TppVarEventType::veGroupEnd},
    {"VariableResetAtGroupStart", false, TppVarEventType::veGroupStart},
};

class ppGroupCountTest : public ppBandsReportTest, public ::testing::WithParamInterface<TGroupCountCase> {
protected:
  struct TCounter : TObject {
    // Adds one to the value the variable holds, so the reset to zero has to come from the
    // variable. Calls is never reset and so shows a step counted twice.
    void Calc(TObject*, Variant& aValue) {
      aValue = aValue.AsInteger() + 1;
      ++Calls;
    }
    int Calls = 0;
  };
  // Puts the count chosen by the test's parameter on a band. Both kinds get the same bounds and
  // the same group to reset with, so the tests can expect equal texts from them.
  TppComponent* Count(TppBand* aBand, TppGroup* aGroup, bool aLookAhead = false) {
    TppComponent* count = nullptr;
    if (GetParam().DBCalc) {
      auto* calc = new TppDBCalc(&owner);
      calc->SetBand(aBand);
      calc->SetDataPipeline(pipe);
      calc->SetDataField("Item");
      calc->SetDBCalcType(TppDBCalcType::dcCount);
      calc->SetResetGroup(aGroup);
      calc->SetLookAhead(aLookAhead);
      count = calc;
    } else {
      auto* variable = new TppVariable(&owner);
      variable->SetBand(aBand);
      variable->SetDataType(TppDataType::dtInteger);
      // Calculates once for each step through the data, not once for each print of the band.
      variable->SetCalcType(TppVarEventType::veTraversal);
      variable->SetResetType(GetParam().Reset);
      variable->SetResetComponent(aGroup);
      variable->SetLookAhead(aLookAhead);
      variable->OnCalc = TppVarCalcEvent(&counter, &TCounter::Calc);
      count = variable;
    }
    count->SetmmBounds(0, 0, 30000, 5000);
    return count;
  }
  static std::vector<std::string> Counts(const std::vector<std::string>& aTexts) {
    std::vector<std::string> counts;
    // Removes the texts of the records and the page header; whatever is left is taken for a count.
    // A band with another fixed text would spoil the result, which is why the group bands here are
    // added without one.
    for (const std::string& text : aTexts)
      if (text.rfind("Item", 0) != 0 && text != "Header") counts.push_back(text);
    return counts;
  }
  TCounter counter;
};

// A look-ahead count in the group header shows the final count of its own
// group: the values are kept per group break.
TEST_P(ppGroupCountTest, ALookAheadCountInTheHeaderShowsEachGroupsFinalCount) {
  TppGroup* group = Group();
  auto* header = AddBand<TppGroupHeaderBand>(*report, owner, 5000, group);
  // Has neither height nor text, so the header's counts are the only ones on the page.
  AddBand<TppGroupFooterBand>(*report, owner, 0, group);
  Band<TppDetailBand>(5000, "Item");
  Count(header, group, true);
  const auto pages = Print();
  ASSERT_EQ(pages.size(), 1u);
  // The header prints before the records of its group, so without look-ahead it could not know the
  // 3, 2 and 4.
  EXPECT_EQ(Counts(pages[0]), (std::vector<std::string>{"3", "2", "4"}));
}

TEST_P(ppGroupCountTest, ACountInTheFooterShowsItsGroupsRecords) {
  TppGroup* group = Group();
  AddBand<TppGroupHeaderBand>(*report, owner, 5000, group);
  Count(AddBand<TppGroupFooterBand>(*report, owner, 5000, group), group);
  Band<TppDetailBand>(5000, "Item");
  EXPECT_EQ(Counts(Flat(Print())), (std::vector<std::string>{"3", "2", "4"}));
  if (!GetParam().DBCalc) {
    // The nine steps also cover those at which a group changes: such a record is counted for its
    // new group, not for both.
    EXPECT_EQ(counter.Calls, 9);  // each record counted once
  }
}

TEST_P(ppGroupCountTest, ACountInTheDetailRunsWithinItsGroup) {
  TppGroup* group = Group();
  AddBand<TppGroupHeaderBand>(*report, owner, 5000, group);
  AddBand<TppGroupFooterBand>(*report, owner, 5000, group);
  // The detail's count comes out between the header and the footer, so each run has to start at 1
  // again with the first record of its group.
  Count(AddBand<TppDetailBand>(*report, owner, 5000), group);
  EXPECT_EQ(Counts(Flat(Print())), (std::vector<std::string>{"1", "2", "3", "1", "2", "1", "2", "3", "4"}));
}

// Each group on a page of its own; a page generated again from the page
// cache shows the same counts as the first time.
TEST_P(ppGroupCountTest, ACountRegeneratedFromThePageCacheKeepsItsGroupsRecords) {
  TppGroup* group = Group();
  group->SetNewPage(true);
  Band<TppHeaderBand>(10000, "Header");
  AddBand<TppGroupHeaderBand>(*report, owner, 5000, group);
  Count(AddBand<TppGroupFooterBand>(*report, owner, 5000, group), group);
  Count(AddBand<TppDetailBand>(*report, owner, 5000), group);
  const auto pages = Print();
  ASSERT_EQ(pages.size(), 3u);
  // On each page the last figure is the group footer's, which repeats the count of the last
  // record.
  const std::vector<std::vector<std::string>> expected = {
      {"1", "2", "3", "3"}, {"1", "2", "2"}, {"1", "2", "3", "4", "4"}};
  for (int p = 0; p < 3; ++p) EXPECT_EQ(Counts(pages[p]), expected[p]) << "page " << p + 1;
  auto* device = new TRecordingDevice(&owner);
  device->SetPublisher(report->Publisher());
  // Goes back, jumps ahead over a page and asks for page 2 a second time, so the counts cannot
  // come from simply running on.
  for (int page : {2, 1, 3, 2}) {
    TppPageRequest request;
    request.SetPageSetting(TppPageSettingType::psSinglePage);
    request.SetPageRequested(page);
    device->SetPageRequest(&request);
    device->RequestPages();
    // The page just asked for is the last one the device recorded, however many it holds by then.
    const TppPage& last = device->Page(device->PageCount() - 1);
    EXPECT_EQ(Counts(Texts(Placed(last))), expected[page - 1]) << "page " << page << " again";
  }
}

// A kept-together group that does not fit below the first three starts again
// on the next page: the state rolled back to its header counts it afresh.
TEST_P(ppGroupCountTest, AKeptTogetherGroupMovedToTheNextPageCountsAfresh) {
  // Adds 45 records of a fourth group, D. With header and footer it needs 235 mm, which fits on an
  // empty page but not below the first three groups, which take 75 of the 277 mm.
  for (int i = 10; i < 55; ++i) dataSet->AppendRecord({Variant("D"), Variant("Item " + std::to_string(i))});
  TppGroup* group = Group();
  group->SetKeepTogether(true);
  AddBand<TppGroupHeaderBand>(*report, owner, 5000, group);
  Count(AddBand<TppGroupFooterBand>(*report, owner, 5000, group), group);
  Count(AddBand<TppDetailBand>(*report, owner, 5000), group);
  const auto pages = Print();
  ASSERT_EQ(pages.size(), 2u);
  // Nothing of group D may be left on page 1, not even the records that would have had room there.
  EXPECT_EQ(Counts(pages[0]), (std::vector<std::string>{"1", "2", "3", "3", "1", "2", "2", "1", "2", "3", "4", "4"}));
  std::vector<std::string> run;
  for (int i = 1; i <= 45; ++i) run.push_back(std::to_string(i));
  // The footer's count after the 45 of the records. Records tried on page 1 and not taken back
  // would make the run start above 1.
  run.push_back("45");
  EXPECT_EQ(Counts(pages[1]), run);
}

// Runs each test above once for each of the three cases and names it by the case.
INSTANTIATE_TEST_SUITE_P(Counts, ppGroupCountTest, ::testing::ValuesIn(kGroupCountCases),
                         [](const auto& aInfo) { return std::string(aInfo.param.Name); });

TEST_F(ppBandsReportTest, PageStylePrintsOnSelectedPagesOnly) {
  auto* style = Band<TppPageStyle>(5000, "Style");
  style->SetPageSetting(TppPageSettingType::psFirstPage);
  auto* detail = Band<TppDetailBand>(5000, "Item");
  // Four records a page spread the data over three pages, so there are later pages on which the
  // style must be absent.
  detail->SetPrintCount(4);
  const auto pages = Print();
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[0].front(), "Style");
  EXPECT_EQ(pages[1].front(), "Item 5");
  // Passing over a page must not be done by switching Visible off and leaving it so.
  EXPECT_TRUE(style->GetVisible());
}

}  // namespace
