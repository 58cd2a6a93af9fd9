/*
 * Runs whole reports through the engine into a recording device and compares the drawn texts and
 * their positions with figures worked out by hand. Each test calls Build for data, report, layout
 * and device, adjusts settings or handlers, then calls Request, which sends a page request through
 * the report's publisher and leaves the pages on the device. Positions are in thousandths of a
 * millimetre. The order of draw commands matters, because the tests pick title, header, details,
 * summary and footer by index.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "report/model/ppExceptions.h"
#include "tests/report/engine/EngineFixture.h"
#include "tests/support/RecordingDevice.h"

using namespace engine_test;

namespace {

// One drawn text: where it is and what it says.
using TDrawn = std::tuple<int32_t, int32_t, std::string>;

// Flattens a page into top, left and text, in drawing order. Outline commands are left out so that
// the indices count only what the bands drew.
std::vector<TDrawn> Commands(const TppPage& aPage) {
  std::vector<TDrawn> drawn;
  for (int i = 0; i < aPage.DrawCommandCount(); ++i) {
    if (aPage.DrawCommands(i)->Is<TppOutlineDrawCommand>()) continue;  // the outline's tests check it
    auto* text = dynamic_cast<TppDrawText*>(aPage.DrawCommands(i));
    // A command that is no text still gets an entry, with an empty string, so an unexpected shape
    // shows up in the size checks instead of vanishing.
    drawn.emplace_back(aPage.DrawCommands(i)->GetTop(), aPage.DrawCommands(i)->GetLeft(), text ? text->GetText() : "");
  }
  return drawn;
}

// The raw pointers belong to owner, which is declared first and therefore destroyed after the
// other members.
class ppEngineTest : public ::testing::Test {
protected:
  // A negative aRecords builds the layout without a pipeline, while 0 keeps the pipeline and gives
  // it no records. The two cases lead to different results: one detail without a pipeline, no page
  // at all without records.
  void Build(int aRecords, int aTexts = 1) {
    data = MakeData(owner, aRecords);
    report = new TEngineReport(&owner);
    layout = MakeLayout(*report, owner, aRecords >= 0 ? data.Pipeline : nullptr, aTexts);
    device = new TRecordingDevice(&owner);
    // The device has to be tied to the publisher before the first request, since that is how the
    // engine's pages reach it.
    device->SetPublisher(report->Publisher());
  }
  // The device gets the address of a local request, so the pages are asked for before the function
  // returns. Pages from earlier requests stay on the device until a test calls Clear.
  void Request(TppPageSettingType aSetting, int aPage = 1, const std::vector<std::string>& aList = {}) {
    TppPageRequest request;
    request.SetPageSetting(aSetting);
    request.SetPageRequested(aPage);
    for (const std::string& entry : aList) request.GetPageList()->Add(entry);
    device->SetPageRequest(&request);
    device->RequestPages();
  }
  std::vector<int> DrawnPages() const { return device->PageNumbers(); }

  TComponent owner{nullptr};
  TTestData data{};
  TEngineReport* report = nullptr;
  TTestLayout layout;
  TRecordingDevice* device = nullptr;
};

// 1,000 records, 5 mm each: 47 on page 1 below title and header, 51 on every
// further page, 35 on page 20 followed by the summary.
constexpr int kPages = 20;

// ResetLeftPosition replaces only the left value: {1, 2, 3, 4} becomes {6350, 2, 3, 4}. The second
// half saves the page, alters it and copies it back.
TEST_F(ppEngineTest, ItsPageGivesTheLeftMarginAndIsCopiedForAGroupKeptTogether) {
  Build(1);
  TppEngine* engine = ppEngineOf(report);
  ASSERT_NE(engine->GetPage(), nullptr);
  EXPECT_EQ(engine->GetPage()->Owner(), nullptr);
  engine->SetPrintPosition(1, 2, 3, 4);
  engine->GetPage()->GetPageDef()->mmMarginLeft = 6350;
  engine->ResetLeftPosition();
  EXPECT_EQ(engine->PrintPosition(), (TppPrintPosition{6350, 2, 3, 4}));

  std::unique_ptr<TPersistent> copy = engine->NewPage();
  engine->GetPage()->SetPageNo(7);
  engine->CopyPageTo(*copy);
  // Both values change after the copy was taken. Getting 7 and 6350 back shows that the copy holds
  // its own page number and page definition and does not share them with the engine's page.
  engine->GetPage()->SetPageNo(8);
  engine->GetPage()->GetPageDef()->mmMarginLeft = 0;
  engine->CopyPageFrom(*copy);
  EXPECT_EQ(engine->GetPage()->GetPageNo(), 7);
  EXPECT_EQ(engine->GetPage()->GetPageDef()->mmMarginLeft, 6350);
}

// Pins the exact layout of a long report. The record count adds up as 47 on page 1, 18 pages of
// 51, which makes 965, and 35 on page 20.
TEST_F(ppEngineTest, OnePassPlacesEveryBandOnEveryPage) {
  Build(1000);
  Request(TppPageSettingType::psAll);
  ASSERT_EQ(device->PageCount(), kPages);
  const TppPage& first = device->Page(0);
  std::vector<TDrawn> page1 = Commands(first);
  ASSERT_EQ(page1.size(), 2u + 47u + 1u);
  EXPECT_EQ(page1[0], TDrawn(10000, 10000, "Title"));
  EXPECT_EQ(page1[1], TDrawn(30000, 10000, "Header"));
  EXPECT_EQ(page1[2], TDrawn(40000, 10000, "1"));
  // Record 47 starts at 270000 and ends at 275000. Another 5000 would reach 280000, past the
  // footer's top at 277000, so record 48 opens page 2.
  EXPECT_EQ(page1[48], TDrawn(40000 + 46 * 5000, 10000, "47"));
  EXPECT_EQ(page1[49], TDrawn(277000, 10000, "Footer"));

  std::vector<TDrawn> page2 = Commands(device->Page(1));
  ASSERT_EQ(page2.size(), 1u + 51u + 1u);
  EXPECT_EQ(page2[0], TDrawn(10000, 10000, "Header"));
  EXPECT_EQ(page2[1], TDrawn(20000, 10000, "48"));
  // Without the title the details start 20000 higher, which gives room for four more: the 51st
  // again starts at 270000.
  EXPECT_EQ(page2[51], TDrawn(20000 + 50 * 5000, 10000, "98"));

  std::vector<TDrawn> last = Commands(device->Page(kPages - 1));
  ASSERT_EQ(last.size(), 1u + 35u + 1u + 1u);
  EXPECT_EQ(last[1], TDrawn(20000, 10000, "966"));
  EXPECT_EQ(last[35], TDrawn(20000 + 34 * 5000, 10000, "1000"));
  // The summary follows the last detail directly: 20000 + 35 * 5000 = 195000.
  EXPECT_EQ(last[36], TDrawn(195000, 10000, "Summary"));
  EXPECT_EQ(last[37], TDrawn(277000, 10000, "Footer"));

  for (int i = 0; i < kPages; ++i) {
    EXPECT_EQ(device->Page(i).GetAbsolutePageNo(), i + 1);
    EXPECT_EQ(device->Page(i).GetPageNo(), i + 1);
    // One pass: the count grows with the pages generated so far.
    EXPECT_EQ(device->Page(i).GetPageCount(), i + 1);
  }
  EXPECT_TRUE(device->Page(kPages - 1).GetLastPage());
}

// Serving page 3 moves the dataset to that page's records, so the engine has to put it back on the
// record where the user left it. The position is set between two requests, on a record page 3 does
// not show.
TEST_F(ppEngineTest, ARequestLeavesTheDatasetWhereItWas) {
  Build(1000);
  Request(TppPageSettingType::psAll);
  data.DataSet->First();
  data.DataSet->MoveBy(500);
  const int before = data.DataSet->FieldByName("N")->AsInteger();
  Request(TppPageSettingType::psSinglePage, 3);
  // The device was not cleared and still holds the 20 pages of the first run, so only the last
  // entry belongs to this request.
  EXPECT_EQ(DrawnPages().back(), 3);
  EXPECT_EQ(data.DataSet->FieldByName("N")->AsInteger(), before);
}

// With two passes the total is known before the first page is sent, so page 1 already says 20,
// where a single pass would say 1.
TEST_F(ppEngineTest, TwoPassesKnowThePageCountOnEveryPage) {
  Build(1000);
  report->SetPassSetting(TppPassSettingType::psTwoPass);
  int firstPassStarts = 0, secondPassStarts = 0;
  struct TCounter : TObject {
    int* Count;
    void Handle(TObject*) { ++*Count; }
  } first, second;
  first.Count = &firstPassStarts;
  second.Count = &secondPassStarts;
  // Both handlers are set before the first request, otherwise the first pass would go by
  // uncounted.
  report->OnStartFirstPass = TNotifyEvent(&first, &TCounter::Handle);
  report->OnStartSecondPass = TNotifyEvent(&second, &TCounter::Handle);
  Request(TppPageSettingType::psAll);
  ASSERT_EQ(device->PageCount(), kPages);
  for (int i = 0; i < kPages; ++i) {
    EXPECT_EQ(device->Page(i).GetPageCount(), kPages) << "page " << i + 1;
    EXPECT_EQ(device->Page(i).GetAbsolutePageCount(), kPages);
    EXPECT_TRUE(device->Page(i).GetFinal());
  }
  std::vector<TDrawn> page2 = Commands(device->Page(1));
  EXPECT_EQ(page2[1], TDrawn(20000, 10000, "48"));
  EXPECT_EQ(firstPassStarts, 1);
  EXPECT_EQ(secondPassStarts, 1);

  // A later request reuses the run: no first pass again.
  device->Clear();
  Request(TppPageSettingType::psSinglePage, 7);
  EXPECT_EQ(DrawnPages(), std::vector<int>{7});
  EXPECT_EQ(firstPassStarts, 1);
}

// A page generated out of order must equal the one from the straight run, command by command,
// which checks that the engine resumes from the right record and band.
TEST_F(ppEngineTest, PagesRequestedInAnyOrderMatchTheStraightRun) {
  Build(1000);
  Request(TppPageSettingType::psAll);
  std::vector<std::vector<TDrawn>> straight;
  for (int i = 0; i < device->PageCount(); ++i) straight.push_back(Commands(device->Page(i)));
  ASSERT_EQ(straight.size(), static_cast<size_t>(kPages));

  // The order mixes steps back, jumps ahead, the last page and the same page twice in a row, as
  // each reaches its page from a different starting state.
  for (int page : {5, 2, 9, 1, 20, 13, 13, 3}) {
    device->Clear();
    Request(TppPageSettingType::psSinglePage, page);
    ASSERT_EQ(DrawnPages(), std::vector<int>{page});
    EXPECT_EQ(Commands(device->Page(0)), straight[page - 1]) << "page " << page;
  }
}

// Nothing has been generated yet, so the engine has to work through pages 1 to 5 to find where
// page 6 begins. Its first record is 47 + 4 * 51 + 1 = 252.
TEST_F(ppEngineTest, FreshRunServesAPageAheadByCalculatingThePagesBefore) {
  Build(1000);
  Request(TppPageSettingType::psSinglePage, 6);
  EXPECT_EQ(DrawnPages(), std::vector<int>{6});
  EXPECT_EQ(device->ReceivedPageNumbers().back(), 6);
  EXPECT_EQ(Commands(device->Page(0))[1], TDrawn(20000, 10000, std::to_string(47 + 4 * 51 + 1)));
}

// One request and the pages it must leave on the device. Name becomes part of the test's name, so
// it has to be unique and free of spaces. Page counts only for the single page setting and List
// only for the page list.
struct RequestCase {
  const char* Name;
  TppPageSettingType Setting;
  int Page;
  std::vector<std::string> List;
  std::vector<int> Drawn;
};

class ppEngineRequestTest : public ppEngineTest, public ::testing::WithParamInterface<RequestCase> {};

// The 190 records split into 47, 51, 51 and 41.
TEST_P(ppEngineRequestTest, DrawsOnlyTheRequestedPages) {
  Build(190);  // 4 pages
  const RequestCase& c = GetParam();
  Request(c.Setting, c.Page, c.List);
  EXPECT_EQ(DrawnPages(), c.Drawn);
}

// Page 9 of a list is passed over without an error as the report has only 4 pages, and a single
// page of 0 or -3 is served as page 1.
INSTANTIATE_TEST_SUITE_P(
    Settings, ppEngineRequestTest,
    ::testing::Values(RequestCase{"List", TppPageSettingType::psPageList, 1, {"1", "3"}, {1, 3}},
                      RequestCase{"ListBeyondTheEnd", TppPageSettingType::psPageList, 1, {"2", "9"}, {2}},
                      RequestCase{"First", TppPageSettingType::psFirstPage, 1, {}, {1}},
                      RequestCase{"Last", TppPageSettingType::psLastPage, 1, {}, {4}},
                      RequestCase{"PageZero", TppPageSettingType::psSinglePage, 0, {}, {1}},
                      RequestCase{"Negative", TppPageSettingType::psSinglePage, -3, {}, {1}}),
    [](const auto& info) { return std::string(info.param.Name); });

// A range has no meaning for the engine: it generates every page once and
// stops; the devices keep the pages of their ranges.
TEST_F(ppEngineTest, ARangeRequestGeneratesEveryPageAndEnds) {
  Build(190);
  Request(TppPageSettingType::psPageRange);
  EXPECT_EQ(device->ReceivedPageNumbers().back(), 4);
  EXPECT_TRUE(report->GetEngine()->DonePrinting());
}

// The first request makes the page count known, so 99 can be brought down to 4. It has to come
// before Clear, which empties only the device.
TEST_F(ppEngineTest, ASinglePageBeyondAKnownCountGivesTheLastPage) {
  Build(190);
  Request(TppPageSettingType::psAll);
  device->Clear();
  Request(TppPageSettingType::psSinglePage, 99);
  EXPECT_EQ(DrawnPages(), std::vector<int>{4});
}

// A detail of 300 mm fits nowhere: the room above the footer is 237 mm on page 1 and 257 mm on
// later pages. The engine has to raise an error instead of moving the band from page to page.
TEST_F(ppEngineTest, ABandTallerThanThePageEndsWithAnError) {
  Build(10);
  layout.Detail->SetmmHeight(300000);
  try {
    Request(TppPageSettingType::psAll);
    // FAIL returns from the test and throws nothing, so the handler below cannot swallow it.
    FAIL() << "no error";
  } catch (const EPrintError& e) {
    EXPECT_NE(e.Message().find("Cannot generate report."), std::string::npos);
    EXPECT_NE(e.Message().find("does not fit on an empty page"), std::string::npos);
  }
  // The busy state has to end even though the request was left by an exception.
  EXPECT_FALSE(report->GetEngine()->Busy());
}

// An EDataError from a band's handler reaches the caller as an EPrintError: the general sentence,
// an empty line, then the original message.
TEST_F(ppEngineTest, AnErrorRaisedWhileABandGeneratesStopsTheReport) {
  Build(10);
  struct TFailing : TObject {
    void Handle(TObject*) { throw EDataError("Field N cannot be read."); }
  } failing;
  layout.Detail->BeforePrint = TNotifyEvent(&failing, &TFailing::Handle);
  try {
    Request(TppPageSettingType::psAll);
    FAIL() << "no error";
  } catch (const EPrintError& e) {
    EXPECT_EQ(e.Message(), "Cannot generate report.\r\n\r\nField N cannot be read.");
  }
  EXPECT_FALSE(report->GetEngine()->Busy());
}

class ppEngineNoPipelineTest : public ppEngineTest, public ::testing::WithParamInterface<bool> {};

// Without a pipeline there are no records to step through, so the detail prints a single time
// whatever AutoStop says.
TEST_P(ppEngineNoPipelineTest, TheDetailPrintsOnceWithOrWithoutAutoStop) {
  Build(-1);
  report->AutoStop = GetParam();
  Request(TppPageSettingType::psAll);
  ASSERT_EQ(device->PageCount(), 1);
  std::vector<TDrawn> page = Commands(device->Page(0));
  // Title, header, one detail, summary and footer. The detail's text has no pipeline to read from
  // and shows the field's name.
  ASSERT_EQ(page.size(), 5u);
  EXPECT_EQ(page[2], TDrawn(40000, 10000, "N"));
  EXPECT_EQ(page[3], TDrawn(45000, 10000, "Summary"));
}

INSTANTIATE_TEST_SUITE_P(AutoStop, ppEngineNoPipelineTest, ::testing::Bool());

// Zero records is not an error: the engine reports that it is done without having sent a page.
TEST_F(ppEngineTest, NoDataWithTheDefaultBehaviourGeneratesNoPage) {
  Build(0);
  Request(TppPageSettingType::psAll);
  EXPECT_EQ(device->PageCount(), 0);
  EXPECT_TRUE(report->GetEngine()->DonePrinting());
}

TEST_F(ppEngineTest, NoDataOnABlankReportCentresTheMessage) {
  Build(0);
  report->SetNoDataBehaviors({TppNoDataBehaviorType::ndBlankReport, TppNoDataBehaviorType::ndMessageOnPage});
  Request(TppPageSettingType::psAll);
  ASSERT_EQ(device->PageCount(), 1);
  const TppPage& page = device->Page(0);
  // The message is drawn after the bands, so it is the last command of the page.
  const auto* message = dynamic_cast<const TppDrawText*>(page.DrawCommands(page.DrawCommandCount() - 1));
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->GetText(), "No Data Found");
  // Centring splits the free width evenly: a message 30000 wide would start at (190000 - 30000) /
  // 2 = 80000.
  EXPECT_EQ(message->GetLeft(), (190000 - message->GetWidth()) / 2);
}

}  // namespace
