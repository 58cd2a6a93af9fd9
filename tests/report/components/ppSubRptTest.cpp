#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "report/components/ppCtrls.h"
#include "report/components/ppGraphicsReg.h"
#include "report/components/ppTextsReg.h"
#include "report/engine/ppOutline.h"
#include "report/page/ppOutlineNode.h"
#include "report/engine/ppOutlineReportNodeCreator.h"
#include "report/components/ppRegion.h"
#include "report/engine/ppBands.h"
#include "report/components/ppSubRpt.h"
#include "report/devices/ppPrinterDevice.h"
#include "report/model/ppExceptions.h"
#include "tests/report/engine/EngineFixture.h"
#include "tests/report/engine/StretchFixture.h"
#include "tests/report/model/LayoutFixture.h"
#include "tests/report/model/PrinterFixture.h"
#include "tests/support/ExternalTools.h"
#include "tests/support/PdfInfo.h"
#include "tests/support/RecordingDevice.h"

using namespace engine_test;
using namespace stretch_test;

namespace {

// A text command as the tests compare them.
struct TText {
  std::string Text;
  int32_t Top = 0;
  bool operator==(const TText&) const = default;
};

// The child's data texts ("Item n") on a page.
std::vector<TText> Items(const TppPage& aPage) {
  std::vector<TText> items;
  for (int i = 0; i < aPage.DrawCommandCount(); ++i)
    if (auto* t = dynamic_cast<const TppDrawText*>(aPage.DrawCommands(i)); t && t->GetText().rfind("Item ", 0) == 0)
      items.push_back({t->GetText(), t->GetTop()});
  return items;
}

std::vector<std::string> ItemTexts(const TRecordingDevice& aDevice) {
  std::vector<std::string> texts;
  for (int p = 0; p < aDevice.PageCount(); ++p)
    for (const TText& t : Items(aDevice.Page(p))) texts.push_back(t.Text);
  return texts;
}

std::vector<std::string> ItemNames(int aFrom, int aTo) {
  std::vector<std::string> names;
  for (int i = aFrom; i <= aTo; ++i) names.push_back("Item " + std::to_string(i));
  return names;
}

class ppSubRptTest : public ::testing::Test {
protected:
  // The main report with aRecords records; the sub-report lies in the band
  // aBand picks (the detail band by default) and prints a child report of
  // aChildRecords 5 mm detail lines.
  void Build(int aRecords, int aChildRecords, TppPrintBehaviorType aBehavior = TppPrintBehaviorType::pbChild,
             TppBand* (*aBand)(TTestLayout&) = nullptr) {
    data = MakeData(owner, aRecords);
    report = new TEngineReport(&owner);
    layout = MakeLayout(*report, owner, data.Pipeline);
    TppBand* band = aBand ? aBand(layout) : layout.Detail;
    band->SetPrintHeight(TppPrintHeightType::phDynamic);
    sub = new TppSubReport(&owner);
    sub->SetBand(band);
    sub->SetmmBounds(0, 5000, 150000, 10000);
    sub->SetPrintBehavior(aBehavior);
    sub->CreateReport(report);
    childData = MakeData(childOwner, aChildRecords);
    sub->SetDataPipeline(childData.Pipeline);
    child = sub->Report();
    childDetail = static_cast<TppDetailBand*>(child->GetBand(ppbtDetail));
    childDetail->SetmmHeight(5000);
    // A fixed box holds the child's body only.
    if (aBehavior == TppPrintBehaviorType::pbFixed)
      for (int type : {ppbtHeader, ppbtFooter}) child->GetBand(type)->SetVisible(false);
    AddText(childDetail, owner, 0, 5000, childData.Pipeline, "Name");
    childData.Pipeline->InitTraversal({childData.Pipeline});
    device = new TRecordingDevice(&owner);
    device->SetPublisher(report->Publisher());
  }
  void Run(TppPageSettingType aSetting = TppPageSettingType::psAll, int aPage = 1) {
    Request(*device, aSetting, aPage);
  }

  TComponent childOwner{nullptr};
  TComponent owner{nullptr};
  TTestData data{}, childData{};
  TEngineReport* report = nullptr;
  TTestLayout layout;
  TppSubReport* sub = nullptr;
  TppChildReport* child = nullptr;
  TppDetailBand* childDetail = nullptr;
  TRecordingDevice* device = nullptr;
};

TEST_F(ppSubRptTest, ChildReportIsAttachedWithTheDefaultBandsOfItsBehavior) {
  Build(1, 1);
  EXPECT_EQ(child->Parent(), sub);
  EXPECT_EQ(child->ParentReport(), report);
  EXPECT_EQ(child->GetMainReport(), report);
  EXPECT_NE(child->GetBand(ppbtTitle), nullptr);
  EXPECT_NE(child->GetBand(ppbtSummary), nullptr);
  EXPECT_EQ(child->GetBand(ppbtHeader), nullptr);
  EXPECT_EQ(child->DataPipeline(), childData.Pipeline);
  EXPECT_EQ(sub->GetCaption(), sub->GetUserName() + ": Records");
  EXPECT_EQ(report->GetChildReports(false), (std::vector<TppCustomReport*>{child}));
  // A section sub-report cannot stay in a region, nor give up its parent's width.
  sub->SetPrintBehavior(TppPrintBehaviorType::pbSection);
  EXPECT_FALSE(sub->GetStretch());
  sub->SetParentWidth(false);
  EXPECT_TRUE(sub->GetParentWidth());
}

TEST_F(ppSubRptTest, NestedSubReportsFindTheirPlaceInTheOutlineTree) {
  Build(1, 1);
  auto* inner = new TppSubReport(&owner);
  inner->SetBand(childDetail);
  inner->CreateReport(report);
  EXPECT_EQ(sub->GetOutlineChildren(), (std::vector<TObject*>{inner}));
  EXPECT_EQ(inner->GetOutlineParent(), static_cast<IppOutlineParticipant*>(sub));
  EXPECT_EQ(sub->GetOutlineParent(), static_cast<IppOutlineParticipant*>(report));
  EXPECT_EQ(inner->GetNodeCreatorClass(), &TppOutlineReportNodeCreator::ClassInfo());
  // Nesting keys name the print of every sub-report on the way up; a drill-down
  // key inside a child report starts with the key of that child.
  std::string key;
  inner->Report()->GetNestingKey(key);
  EXPECT_EQ(key, "       0|       0|");
  EXPECT_EQ(inner->CurrentReportKey(), "       0|");
  EXPECT_EQ(sub->CurrentReportKey(), "");
  // The sub-report tree in pre-order, with captions; one level without the inner one.
  TStringList all, top;
  report->GetAllSubReports(all);
  report->GetSubReports(top);
  ASSERT_EQ(all.Count(), 2);
  EXPECT_EQ(all.Objects(0), child);
  EXPECT_EQ(all[0], sub->GetCaption());
  EXPECT_EQ(all.Objects(1), inner->Report());
  ASSERT_EQ(top.Count(), 1);
  EXPECT_EQ(top.Objects(0), child);
}

TEST_F(ppSubRptTest, ChildSpanningPagesContinuesInABoxOnEveryParentPage) {
  Build(1, 120);
  Run();
  ASSERT_EQ(device->PageCount(), 3);
  EXPECT_EQ(ItemTexts(*device), ItemNames(1, 120));
  // Continuation boxes start at the top of the body, below the page header.
  const std::vector<TText> second = Items(device->Page(1));
  ASSERT_FALSE(second.empty());
  EXPECT_EQ(second.front().Top, 10000 + 10000);
  // and end above the page footer.
  EXPECT_LE(second.back().Top + 5000, 297000 - 10000 - 10000);
}

TEST_F(ppSubRptTest, RegeneratingAPageFromTheCacheGivesTheFirstGeneration) {
  Build(1, 120);
  Run();
  ASSERT_EQ(device->PageCount(), 3);
  const std::vector<TText> second = Items(device->Page(1));
  const std::vector<TText> third = Items(device->Page(2));
  device->Clear();
  Run(TppPageSettingType::psSinglePage, 2);
  ASSERT_EQ(device->PageCount(), 1);
  EXPECT_EQ(Items(device->Page(0)), second);
  device->Clear();
  Run(TppPageSettingType::psSinglePage, 3);
  ASSERT_EQ(device->PageCount(), 1);
  EXPECT_EQ(Items(device->Page(0)), third);
}

struct TKeepTogetherCase {
  int ChildRecords;
  int Pages;
};

class ppSubRptKeepTogetherTest : public ppSubRptTest, public ::testing::WithParamInterface<TKeepTogetherCase> {};

TEST_P(ppSubRptKeepTogetherTest, KeepTogetherMovesTheSubReportWholeToTheNextPageOnce) {
  // 40 records fill page 1 down to 37 mm above the footer.
  Build(40, GetParam().ChildRecords, TppPrintBehaviorType::pbChild,
        [](TTestLayout& l) -> TppBand* { return l.Summary; });
  sub->SetKeepTogether(true);
  Run();
  ASSERT_EQ(device->PageCount(), GetParam().Pages);
  EXPECT_TRUE(Items(device->Page(0)).empty());
  // A child too long for one page splits normally after the move.
  EXPECT_FALSE(Items(device->Page(GetParam().Pages - 1)).empty());
  EXPECT_EQ(ItemTexts(*device), ItemNames(1, GetParam().ChildRecords));
}

INSTANTIATE_TEST_SUITE_P(ChildLengths, ppSubRptKeepTogetherTest,
                         ::testing::Values(TKeepTogetherCase{20, 2}, TKeepTogetherCase{80, 3}));

TEST_F(ppSubRptTest, FixedBoxShowsTheFirstChildPageClippedToTheDesignSize) {
  Build(2, 50, TppPrintBehaviorType::pbFixed);
  sub->SetmmBounds(0, 5000, 150000, 20000);
  Run();
  ASSERT_EQ(device->PageCount(), 1);
  // Every record's box shows the child's first four lines within 20 mm.
  const std::vector<TText> items = Items(device->Page(0));
  ASSERT_EQ(items.size(), 8u);
  for (int r = 0; r < 2; ++r)
    for (int i = 0; i < 4; ++i) {
      const TText& t = items[r * 4 + i];
      EXPECT_EQ(t.Text, "Item " + std::to_string(i + 1));
      EXPECT_LE(t.Top + 5000, items[r * 4].Top + 20000);
    }
}

TEST_F(ppSubRptTest, FixedBoxTraversingAllDataShowsOneDesignHeightBoxPerPrint) {
  Build(1, 10, TppPrintBehaviorType::pbFixed);
  sub->SetmmBounds(0, 5000, 150000, 20000);
  sub->SetTraverseAllData(true);
  Run();
  // Four lines fit each box; the rest continues on the following pages.
  ASSERT_EQ(device->PageCount(), 3);
  EXPECT_EQ(ItemTexts(*device), ItemNames(1, 10));
  EXPECT_EQ(Items(device->Page(0)).size(), 4u);
  EXPECT_EQ(Items(device->Page(2)).size(), 2u);
}

// A component that fails while the child report generates.
class TFailingText : public TTestDataText {
  DECLARE_CLASSINFO()
public:
  using TTestDataText::TTestDataText;
  void Generate() override { throw EDataError("broken field"); }
};
ENGINE_TEST_CLASSINFO(TFailingText, TTestDataText, "TFailingText")

struct TCountHook : TObject {
  void Count(TObject*, int& aCount) { aCount = 0; }
};

TEST_F(ppSubRptTest, FailingChildRequestStillGivesTheChildEngineItsHooksBack) {
  Build(1, 3);
  auto* failing = new TFailingText(&owner);
  failing->SetBand(childDetail);
  TppCustomEngine* engine = child->Engine();
  TCountHook hook;
  const TppCachedPageCountEvent own(&hook, &TCountHook::Count);
  engine->OnGetCachedPageCount = own;
  EXPECT_ANY_THROW(Run());
  EXPECT_TRUE(engine->OnGetCachedPageCount == own);
}

struct TSectionCase {
  bool ResetPageNo;
  std::vector<int> SectionPageNos;
};

class ppSubRptSectionTest : public ppSubRptTest, public ::testing::WithParamInterface<TSectionCase> {};

TEST_P(ppSubRptSectionTest, SectionTakesWholePagesNumberedAsAsked) {
  // 60 records fill two parent pages; the summary holds the section of 80
  // child lines, which needs two pages of its own.
  Build(60, 80, TppPrintBehaviorType::pbSection, [](TTestLayout& l) -> TppBand* { return l.Summary; });
  // The section's band holds nothing else.
  delete layout.Summary->Objects(0);
  sub->SetResetPageNo(GetParam().ResetPageNo);
  Run();
  ASSERT_EQ(device->PageCount(), 4);
  EXPECT_TRUE(Items(device->Page(1)).empty());
  EXPECT_FALSE(Items(device->Page(2)).empty());
  EXPECT_EQ(ItemTexts(*device), ItemNames(1, 80));
  EXPECT_EQ((std::vector<int>{device->Page(2).GetPageNo(), device->Page(3).GetPageNo()}), GetParam().SectionPageNos);
  // The section's pages carry neither the parent's header nor its footer.
  for (int p = 2; p < 4; ++p)
    for (int i = 0; i < device->Page(p).DrawCommandCount(); ++i)
      if (auto* t = dynamic_cast<const TppDrawText*>(device->Page(p).DrawCommands(i))) {
        EXPECT_TRUE(t->GetText() != "Header" && t->GetText() != "Footer") << "page " << p + 1;
      }
}

INSTANTIATE_TEST_SUITE_P(PageNumbers, ppSubRptSectionTest,
                         ::testing::Values(TSectionCase{false, {3, 4}}, TSectionCase{true, {1, 2}}));

TEST_F(ppSubRptTest, ASectionOfItsOwnPrintJobPrintsInADocumentOfItsOwn) {
  if (!HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  TTestPrinters printers("[Printer Office]\nResolution=100\nPaper=9,A4,2100,2970\nDefault=1\n");
  Build(60, 80, TppPrintBehaviorType::pbSection, [](TTestLayout& l) -> TppBand* { return l.Summary; });
  delete layout.Summary->Objects(0);
  sub->SetNewPrintJob(true);
  ppRegisterPrinterDevice();
  report->SetDeviceType("Printer");
  ppUnregisterPrinterDevice();
  TppPrinterDevice printer;
  printer.SetPublisher(report->Publisher());
  Run();

  ASSERT_EQ(device->PageCount(), 4);
  const std::vector<std::filesystem::path> jobs = TTestPrinters::Jobs();
  ASSERT_EQ(jobs.size(), 2u);
  std::vector<std::string> items;  // the first item line of each job's pages
  for (const auto& job : jobs) {
    std::string first;
    for (const std::string& page : ReadPdfPageTexts(job)) {
      const size_t at = page.find("Item ");
      first += (first.empty() ? "" : " ") + (at == std::string::npos ? "-" : page.substr(at, page.find_first_of(" \n", at + 5) - at));
    }
    items.push_back(first);
  }
  std::sort(items.begin(), items.end());
  EXPECT_EQ(items, (std::vector<std::string>{"- -", "Item 1 Item 51"}));
}

TEST_F(ppSubRptTest, DrillDownExpandsOnlyThePrintThatWasClicked) {
  Build(6, 2);
  auto* caption = new TppLabel(&owner);
  caption->SetBand(layout.Detail);
  caption->SetmmBounds(40000, 0, 30000, 5000);
  caption->SetCaption("More");
  sub->SetDrillDownComponent(caption);
  Run();
  // Collapsed, no print shows its child report.
  ASSERT_EQ(device->PageCount(), 1);
  EXPECT_TRUE(Items(device->Page(0)).empty());
  // Each print's caption carries its key: the report key (empty in the main
  // report) and the count of prints before it as "%8d".
  std::vector<TppDrawCommand*> captions;
  const TppPage& page = device->Page(0);
  for (int i = 0; i < page.DrawCommandCount(); ++i)
    if (!page.DrawCommands(i)->GetExpansionKey().empty()) captions.push_back(page.DrawCommands(i));
  ASSERT_EQ(captions.size(), 6u);
  EXPECT_EQ(captions[4]->GetExpansionKey(), "       4");
  ASSERT_TRUE(captions[4]->GetClickable());
  captions[4]->Click();
  EXPECT_TRUE(captions[4]->GetRedrawPage());
  EXPECT_EQ(sub->ExpansionCount(), 1);
  device->Clear();
  Run();
  ASSERT_EQ(device->PageCount(), 1);
  // Only the fifth print shows its child, between the fifth and sixth records.
  const std::vector<TText> items = Items(device->Page(0));
  ASSERT_EQ(items.size(), 2u);
  int32_t fifthTop = 0, sixthTop = 0;
  for (int i = 0; i < device->Page(0).DrawCommandCount(); ++i)
    if (auto* t = dynamic_cast<const TppDrawText*>(device->Page(0).DrawCommands(i))) {
      if (t->GetText() == "5") fifthTop = t->GetTop();
      if (t->GetText() == "6") sixthTop = t->GetTop();
    }
  EXPECT_GT(items[0].Top, fifthTop);
  EXPECT_LT(items[1].Top, sixthTop);
  // A second click on the same print collapses it again.
  for (int i = 0; i < device->Page(0).DrawCommandCount(); ++i)
    if (device->Page(0).DrawCommands(i)->GetExpansionKey() == "       4") device->Page(0).DrawCommands(i)->Click();
  EXPECT_EQ(sub->ExpansionCount(), 0);
}

// An outline cannot follow prints that expand on a click: it is one placeholder
// unless every print is expanded anyway.
class ppSubRptDrillDownOutlineTest : public ppSubRptTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ppSubRptDrillDownOutlineTest, ACollapsibleSubReportLeavesOnlyTheOutlinePlaceholder) {
  const bool expandAll = GetParam();
  Build(3, 2);
  auto* caption = new TppLabel(&owner);
  caption->SetBand(layout.Detail);
  caption->SetmmBounds(40000, 0, 30000, 5000);
  sub->SetDrillDownComponent(caption);
  sub->SetExpandAll(expandAll);
  Run();
  const TppOutlineNode* root = report->Outline()->RootNode();
  ASSERT_EQ(root->ChildNodeCount(), 1);
  const TppOutlineNode* top = root->OutlineChild(0);
  EXPECT_EQ(top->GetNodeType() == TppOutlineNodeType::ntNoOutline, !expandAll);
  EXPECT_EQ(top->GetCaption() == "NoOutline: DrillDown not supported", !expandAll);
}

INSTANTIATE_TEST_SUITE_P(ExpandAll, ppSubRptDrillDownOutlineTest, ::testing::Bool());

}  // namespace

namespace {

// Templates hold a sub-report's child report inside it and a region's
// children inside the region, and read them back into place.
class ppSubRptStreamTest : public ::testing::Test {
protected:
  ppSubRptStreamTest() {
    ppRegisterTextComponents();
    ppRegisterGraphicComponents();
    ppRegisterSubReports();
  }
  ~ppSubRptStreamTest() override {
    ppUnRegisterSubReports();
    ppUnRegisterGraphicComponents();
    ppUnRegisterTextComponents();
  }
  template <class T>
  T* Add(TppBand* aBand, const std::string& aName) {
    auto* c = new T(&Root);
    c->SetName(aName);
    c->SetBand(aBand);
    return c;
  }
  template <class T>
  static T* Find(const TppCustomReport& aReport, const std::string& aName) {
    for (int b = 0; b < aReport.BandCount(); ++b)
      for (int i = 0; i < aReport.Bands(b)->ObjectCount(); ++i)
        if (aReport.Bands(b)->Objects(i)->Name() == aName) return dynamic_cast<T*>(aReport.Bands(b)->Objects(i));
    return nullptr;
  }
  TComponent Root{nullptr};
  TComponent CopyRoot{nullptr};
};

TEST_F(ppSubRptStreamTest, ChildReportsAndRegionChildrenTravelWithTheTemplate) {
  auto* report = new TppReport(&Root);
  report->SetName("ppReport1");
  TppBand* detail = report->DetailBand();
  auto* region = Add<TppRegion>(detail, "ppRegion1");
  auto* inRegion = Add<TppLabel>(detail, "ppLabel1");
  inRegion->SetCaption("In region");
  inRegion->SetRegion(region);
  auto* sub = Add<TppSubReport>(detail, "ppSubReport1");
  sub->SetPrintBehavior(TppPrintBehaviorType::pbFixed);
  sub->SetTraverseAllData(true);
  sub->CreateReport(report);
  auto* inChild = Add<TppLabel>(sub->Report()->GetBand(ppbtDetail), "ppLabel2");
  inChild->SetCaption("In child");

  using namespace layout_test;
  const std::string binary = WriteReport(Root, *report);
  const std::string text = BinaryToText(binary);
  EXPECT_LT(text.find("object ppRegion1: TppRegion"), text.find("object ppLabel1: TppLabel"));
  EXPECT_LT(text.find("object ppSubReport1: TppSubReport"), text.find(": TppChildReport"));

  auto* copy = dynamic_cast<TppReport*>(ReadReport(CopyRoot, binary));
  ASSERT_NE(copy, nullptr);
  auto* region2 = Find<TppRegion>(*copy, "ppRegion1");
  auto* label2 = Find<TppLabel>(*copy, "ppLabel1");
  ASSERT_NE(region2, nullptr);
  ASSERT_NE(label2, nullptr);
  EXPECT_EQ(label2->Region(), region2);
  ASSERT_EQ(region2->ObjectCount(), 1);
  EXPECT_EQ(label2->CaptionValue(), "In region");

  auto* sub2 = Find<TppSubReport>(*copy, "ppSubReport1");
  ASSERT_NE(sub2, nullptr);
  EXPECT_EQ(sub2->GetPrintBehavior(), TppPrintBehaviorType::pbFixed);
  EXPECT_TRUE(sub2->GetTraverseAllData());
  ASSERT_NE(sub2->Report(), nullptr);
  EXPECT_EQ(sub2->Report()->Parent(), sub2);
  EXPECT_EQ(sub2->Report()->ParentReport(), copy);
  auto* label3 = Find<TppLabel>(*sub2->Report(), "ppLabel2");
  ASSERT_NE(label3, nullptr);
  EXPECT_EQ(label3->CaptionValue(), "In child");
  // Written again, the copy gives the same template.
  EXPECT_EQ(BinaryToText(WriteReport(CopyRoot, *copy)), text);
}

}  // namespace
