// The report outline built while a grouped report prints to the recording
// device: the nodes, the copy every page carries, and what the settings and
// the report's handler change.
#include <gtest/gtest.h>

#include "platform/core/Filer.h"
#include "platform/core/Streams.h"
#include "report/engine/ppBands.h"
#include "report/engine/ppOutline.h"
#include "report/page/ppOutlineNode.h"
#include "report/engine/ppOutlineReportNodeCreator.h"
#include "report/model/ppExceptions.h"
#include "report/model/ppSettings.h"
#include "tests/report/engine/EngineFixture.h"
#include "tests/support/RecordingDevice.h"

using namespace engine_test;

namespace {

// Captions and page references of the tree below aNode, depth first:
// "Main@1(A@1(Page 1@1) ...)".
std::string Describe(const TppOutlineNode& aNode) {
  // aNode itself is not printed, only what hangs below it. A node without children gets no
  // brackets, so "C@2" means that C has no page nodes.
  std::string text;
  for (int i = 0; i < aNode.ChildNodeCount(); ++i) {
    const TppOutlineNode* child = aNode.OutlineChild(i);
    if (i > 0) text += " ";
    text += child->GetCaption() + "@" + std::to_string(child->GetPageReference());
    if (child->ChildNodeCount() > 0) text += "(" + Describe(*child) + ")";
  }
  return text;
}

// Builds a report grouped by country and turns the outline carried by each page into a string that
// tests can compare.
class ppOutlineTest : public ::testing::Test {
protected:
  // Countries A, B and C with the given numbers of records; the body of a
  // page (277 mm) takes 27 details of 10 mm below a group header.
  void Build(const std::vector<std::pair<std::string, int>>& aRuns) {
    auto* ds = new TClientDataSet(&owner);
    ds->FieldDefs().Add("Country", TFieldType::ftString, 10);
    ds->FieldDefs().Add("Item", TFieldType::ftString, 20);
    ds->CreateDataSet();
    // The number runs on across the countries, so each item is unique in the whole report.
    int item = 0;
    for (const auto& [country, count] : aRuns)
      for (int i = 0; i < count; ++i) ds->AppendRecord({Variant(country), Variant("Item " + std::to_string(++item))});
    auto* source = new TDataSource(&owner);
    source->SetDataSet(ds);
    pipe = new TppDBPipeline(&owner);
    pipe->SetDataSource(source);
    pipe->SetUserName("Countries");
    report = new TEngineReport(&owner);
    report->SetDataPipeline(pipe);
    pipe->InitTraversal({pipe});
    // The group has to exist before its header and footer bands, which are created with it.
    group = new TppGroup(&owner);
    group->SetReport(report);
    group->SetDataPipeline(pipe);
    group->SetBreakName("Country");
    // A group that continues on the next page gets no second header, so its details start at the
    // top there and the page counts below hold.
    group->SetReprintOnSubsequentPage(false);
    Band<TppGroupHeaderBand>(10000, "Country", group);
    Band<TppGroupFooterBand>(5000, "End", group);
    Band<TppDetailBand>(10000, "Item");
    device = new TRecordingDevice(&owner);
    device->SetPublisher(report->Publisher());
  }
  // Adds a band with one text as tall as the band itself. "End" is no field of the dataset, so
  // that text gets no pipeline.
  template <class T>
  void Band(int32_t aHeight, const std::string& aField, TppGroup* aGroup = nullptr) {
    auto* band = AddBand<T>(*report, owner, aHeight, aGroup);
    AddText(band, owner, 0, aHeight, aField == "End" ? nullptr : pipe, aField);
  }
  void Request(TppPageSettingType aSetting = TppPageSettingType::psAll, int aPage = 1) {
    TppPageRequest request;
    request.SetPageSetting(aSetting);
    request.SetPageRequested(aPage);
    device->SetPageRequest(&request);
    device->RequestPages();
  }
  // Returns the first outline command, or null when the page has none. The pointer leads into the
  // page, so it must not be used after the device drops that page.
  static const TppOutlineDrawCommand* OutlineOf(const TppPage& aPage) {
    for (int i = 0; i < aPage.DrawCommandCount(); ++i)
      if (auto* outline = dynamic_cast<const TppOutlineDrawCommand*>(aPage.DrawCommands(i))) return outline;
    return nullptr;
  }
  // A page without an outline command and one whose command has no node both give "none".
  std::string PageOutline(int aIndex) const {
    const TppOutlineDrawCommand* outline = OutlineOf(device->Page(aIndex));
    return outline && outline->GetOutlineNode() ? Describe(*outline->GetOutlineNode()) : "none";
  }
  // Needs at least one page on the device, as the index is the count minus one.
  std::string LastOutline() const { return PageOutline(device->PageCount() - 1); }

  TComponent owner{nullptr};
  TppDBPipeline* pipe = nullptr;
  TEngineReport* report = nullptr;
  TppGroup* group = nullptr;
  TRecordingDevice* device = nullptr;
};

// A takes 65 mm with header and footer, B's header ends at 75 mm and 20 of its 30 details still
// fit above 277 mm. The other 10 go to page 2, where C follows.
TEST_F(ppOutlineTest, GroupsGetANodePerBreakValueWithThePagesTheySpan) {
  Build({{"A", 5}, {"B", 30}, {"C", 3}});
  Request();
  ASSERT_EQ(device->PageCount(), 2);
  // Page 1 was sent before B reached page 2 and before C began, so its copy has neither.
  EXPECT_EQ(PageOutline(0), "Main@1(A@1(Page 1@1) B@1(Page 1@1))");
  EXPECT_EQ(LastOutline(), "Main@1(A@1(Page 1@1) B@1(Page 1@1 Page 2@2) C@2(Page 2@2))");
  // Only the copy on the last page is marked as completed.
  EXPECT_FALSE(OutlineOf(device->Page(0))->GetCompleted());
  EXPECT_TRUE(OutlineOf(device->Page(1))->GetCompleted());
  const TppOutlineNode* root = report->Outline()->RootNode();
  EXPECT_EQ(root->GetNodeType(), TppOutlineNodeType::ntRoot);
  EXPECT_EQ(root->OutlineChild(0)->GetNodeType(), TppOutlineNodeType::ntReport);
  EXPECT_EQ(root->OutlineChild(0)->OutlineChild(1)->GetNodeType(), TppOutlineNodeType::ntGroup);
  EXPECT_FALSE(root->OutlineChild(0)->Open);
}

// Three switches and the outline that the last page must then carry.
struct TSettingsCase {
  const char* Name;
  bool PageNodes;
  bool GroupNodes;
  bool Enabled;
  const char* Expected;
};

class ppOutlineSettingsTest : public ppOutlineTest, public ::testing::WithParamInterface<TSettingsCase> {};

// The settings are changed after Build, which creates the report and the group, and before
// Request, which builds the nodes.
TEST_P(ppOutlineSettingsTest, DecideWhatThePagesCopyHolds) {
  const TSettingsCase& c = GetParam();
  Build({{"A", 5}, {"B", 30}, {"C", 3}});
  report->GetOutlineSettings()->SetCreatePageNodes(c.PageNodes);
  report->GetOutlineSettings()->SetEnabled(c.Enabled);
  group->GetOutlineSettings()->SetCreateNode(c.GroupNodes);
  Request();
  EXPECT_EQ(LastOutline(), c.Expected);
  // What follows applies only where group nodes are switched off. Such nodes are created but
  // inactive: the outline keeps all three, and only the copy for the pages leaves them out.
  if (c.GroupNodes) return;
  // The inactive group nodes stay in the outline itself.
  const TppOutlineNode* main = report->Outline()->RootNode()->OutlineChild(0);
  ASSERT_EQ(main->ChildNodeCount(), 3);
  EXPECT_FALSE(main->OutlineChild(2)->GetActive());
  EXPECT_EQ(main->OutlineChild(2)->GetCaption(), "C");
}

// Without page nodes, C still refers to page 2, where it began. Without group nodes, page 1 occurs
// under A and B and page 2 under B and C, yet each is listed once after moving up.
INSTANTIATE_TEST_SUITE_P(
    Outline, ppOutlineSettingsTest,
    ::testing::Values(TSettingsCase{"NoPageNodes", false, true, true, "Main@1(A@1 B@1 C@2)"},
                      // Page nodes of inactive group nodes move up to the report's.
                      TSettingsCase{"NoGroupNodes", true, false, true, "Main@1(Page 1@1 Page 2@2)"},
                      TSettingsCase{"Disabled", true, true, false, "none"}),
    [](const auto& info) { return std::string(info.param.Name); });

// A uses 215 mm and B needs 115 mm, together more than the 277 mm of a page. B moves as a whole to
// page 2, and nothing may be left of a node for it on page 1.
TEST_F(ppOutlineTest, AKeptTogetherGroupMovedToTheNextPageAppearsOnce) {
  Build({{"A", 20}, {"B", 10}});
  group->SetKeepTogether(true);
  Request();
  ASSERT_EQ(device->PageCount(), 2);
  EXPECT_EQ(LastOutline(), "Main@1(A@1(Page 1@1) B@2(Page 2@2))");
}

TEST_F(ppOutlineTest, TheReportsHandlerMayRefuseANode) {
  Build({{"A", 5}, {"B", 30}, {"C", 3}});
  struct THandler : TObject {
    std::vector<std::string> Seen;
    // The answer goes back through the aAccept reference. Refusing by caption hits "Page 2" under
    // B and under C, which leaves C without children.
    void Create(TObject*, TObject*, TppOutlineNode* aNode, bool& aAccept) {
      Seen.push_back(aNode->GetCaption());
      aAccept = aNode->GetCaption() != "Page 2";
    }
  } handler;
  report->OnOutlineNodeCreate = TppOutlineNodeCreateEvent(&handler, &THandler::Create);
  Request();
  EXPECT_EQ(LastOutline(), "Main@1(A@1(Page 1@1) B@1(Page 1@1) C@2)");
  // The report's own node is offered to the handler before those of the groups and pages.
  EXPECT_EQ(handler.Seen.front(), "Main");
}

// Making page 1 again passes the same group and page starts, which must not add their nodes a
// second time.
TEST_F(ppOutlineTest, RegeneratingAnEarlierPageAddsNoNodes) {
  Build({{"A", 5}, {"B", 30}, {"C", 3}});
  Request();
  // The text is read from the device's last page, so it has to be taken before Clear.
  const std::string whole = LastOutline();
  const int nodes = report->Outline()->RootNode()->AbsoluteChildNodeCount();
  device->Clear();
  Request(TppPageSettingType::psSinglePage, 1);
  ASSERT_EQ(device->PageNumbers(), std::vector<int>{1});
  EXPECT_EQ(report->Outline()->RootNode()->AbsoluteChildNodeCount(), nodes);
  // The page made again carries the finished outline, whereas its first version stopped at B's
  // page 1.
  EXPECT_EQ(PageOutline(0), whole);
}

// Pages share the copy of an unchanged tree; a page made after the tree
// changed, however deep, carries the change, and earlier pages keep theirs.
TEST_F(ppOutlineTest, APageAfterAChangeToTheTreeCarriesIt) {
  Build({{"A", 5}, {"B", 30}, {"C", 3}});
  Request();
  TppOutlineNode* main = report->Outline()->RootNode()->OutlineChild(0);
  // The change is made in the report's live outline, three levels down, after all pages have been
  // sent.
  main->OutlineChild(1)->SetCaption("Bee");
  Request(TppPageSettingType::psSinglePage, 2);
  // The device was not cleared: indices 0 and 1 are the pages of the first run, and index 2 is
  // page 2 made after the change.
  ASSERT_EQ(device->PageCount(), 3);
  EXPECT_EQ(PageOutline(1), "Main@1(A@1(Page 1@1) B@1(Page 1@1 Page 2@2) C@2(Page 2@2))");
  EXPECT_EQ(PageOutline(2), "Main@1(A@1(Page 1@1) Bee@1(Page 1@1 Page 2@2) C@2(Page 2@2))");
  main->OutlineChild(0)->SetActive(false);
  Request(TppPageSettingType::psSinglePage, 2);
  // With A inactive, its page node takes A's place directly below Main, and the order of the rest
  // stays.
  EXPECT_EQ(LastOutline(), "Main@1(Page 1@1 Bee@1(Page 1@1 Page 2@2) C@2(Page 2@2))");
}

TEST_F(ppOutlineTest, ThePagesOutlineStreamsWithThePage) {
  Build({{"A", 5}, {"B", 30}, {"C", 3}});
  Request();
  TMemoryStream stream;
  TWriter writer(stream);
  // The writer takes a pointer that is not const, while the device hands out const pages.
  writer.WriteRootComponent(const_cast<TppPage*>(&device->Page(1)));
  // Buffered bytes have to reach the stream before it is set back to the start, or the reader
  // would find it incomplete.
  writer.FlushBuffer();
  stream.SetPosition(0);
  TppPage read;
  TReader reader(stream);
  // The signature stands before the component, so it is read first.
  reader.ReadSignature();
  reader.ReadComponent(&read);
  const TppOutlineDrawCommand* original = OutlineOf(device->Page(1));
  const TppOutlineDrawCommand* copy = OutlineOf(read);
  ASSERT_TRUE(copy && copy->GetOutlineNode());
  // Checked at three levels: the node tree, the whole draw command and the readable text.
  EXPECT_TRUE(copy->GetOutlineNode()->IsSameAs(*original->GetOutlineNode()));
  EXPECT_TRUE(copy->IsEqual(*original));
  EXPECT_EQ(Describe(*copy->GetOutlineNode()), LastOutline());
}

TEST(ppOutline, ReportsWhatItCannotWorkWith) {
  // Runs an action and returns the text of its EOutlineError. Without one the result is an empty
  // string, so a missing error fails the comparison.
  auto message = [](auto&& aAction) -> std::string {
    try {
      aAction();
    } catch (const EOutlineError& e) {
      return e.Message();
    }
    return "";
  };
  TComponent owner(nullptr);
  auto* report = new TEngineReport(&owner);
  TppOutline outline;
  EXPECT_EQ(message([&] { outline.Initialize(); }), "TppOutline.Initialize: Report is nil.");
  // A plain TComponent serves as an owner that cannot take part in an outline.
  EXPECT_EQ(message([&] { outline.CreateNodeCreator(&owner, nullptr); }),
            "TppOutline.CreateNodeCreator: The outline participant does not support the IppOutlineParticipant "
            "interface.");
  // The creator listens to the report but was given no outline, so the error comes only when the
  // report announces its start. Declared after owner, it is destroyed while the report still
  // exists.
  TppOutlineReportNodeCreator creator;
  creator.SetNodeCreatorComponent(report);
  creator.AttachEvents();
  EXPECT_EQ(message([&] { report->NotifyGenerationStart(); }),
            "TppOutlineReportNodeCreator.EventNotify: Outline is nil");
}

}  // namespace
