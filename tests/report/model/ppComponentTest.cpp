/*
 * Checks how a component takes its position, size, group and data from the band it sits in. The
 * fixture builds a report with one detail band, 190000 wide and 20000 high; tests add labels to
 * it, then resize the band or change its columns and look where the labels went. Others write a
 * report to text, edit the text and read it back, or free objects that a component still refers
 * to. Lengths are in thousandths of a millimetre.
 */
#include "report/model/ppComponent.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>

#include "report/data/ppDBPipe.h"
#include "report/model/ppPrinterSetup.h"
#include "tests/report/model/LayoutFixture.h"

using namespace layout_test;

namespace {

using A = TppAnchorType;

class Component : public ::testing::Test {
protected:
  Component() : Report(new TTestReport(&Form)), Detail(new TDetailBand(&Form)) {
    Report->SetName("ppReport1");
    Report->SetUnits(TppUnitType::utMMThousandths);
    TppPageDef* def = Report->GetPrinterSetup()->PageDef();
    def->mmWidth = 210000;
    // 210000 less two margins of 10000 leaves 190000, the band width behind the numbers in the
    // tests.
    def->mmMarginLeft = def->mmMarginRight = 10000;
    Detail->SetReport(Report);
    Detail->SetmmHeight(20000);
  }
  TTestLabel* Add(TppBand* aBand = nullptr) {
    auto* c = new TTestLabel(&Form);
    c->SetBand(aBand ? aBand : Detail);
    return c;
  }
  TRegisteredClasses Classes;
  // Members are built in the order they are declared: Form has to exist before Report and Detail,
  // which it owns and frees.
  TComponent Form{nullptr};
  TTestReport* Report;
  TDetailBand* Detail;
};

}  // namespace

TEST_F(Component, AnchorsRefuseOpposedEdges) {
  TTestLabel* c = Add();
  EXPECT_EQ(c->GetAnchors(), (TppAnchors{A::atLeft, A::atTop}));
  c->SetAnchors({A::atTop, A::atBottom});
  // This set and the one before hold two opposite edges, so both calls leave the anchors as they
  // were.
  c->SetAnchors({A::atLeft, A::atRight, A::atTop});
  EXPECT_EQ(c->GetAnchors(), (TppAnchors{A::atLeft, A::atTop}));

  c->SetShiftWithParent(true);
  EXPECT_EQ(c->GetAnchors(), (TppAnchors{A::atLeft, A::atBottom}));
  EXPECT_TRUE(c->GetShiftWithParent());
  c->SetShiftWithParent(false);
  EXPECT_EQ(c->GetAnchors(), (TppAnchors{A::atLeft, A::atTop}));
}

TEST_F(Component, AnchorsFollowTheBandsSize) {
  TTestLabel* top = Add();
  TTestLabel* bottom = Add();
  TTestLabel* right = Add();
  TTestLabel* wide = Add();
  top->SetmmTop(15000);
  bottom->SetAnchors({A::atLeft, A::atBottom});
  bottom->SetmmTop(15000);
  right->SetAnchors({A::atRight, A::atTop});
  right->SetmmLeft(180000);
  wide->SetParentWidth(true);
  EXPECT_EQ(wide->mmWidth(), 190000);

  Detail->SetmmHeight(26000);
  EXPECT_EQ(top->mmTop(), 15000);
  // The band grew by 6000, so the bottom anchor moves the label from 15000 to 21000 to keep its
  // distance from the lower edge.
  EXPECT_EQ(bottom->mmTop(), 21000);

  Report->SetColumns(2);  // the detail band becomes a column wide
  EXPECT_EQ(wide->mmLeft(), 0);
  EXPECT_EQ(wide->mmWidth(), 95000);
  // The band lost 95000 of its width: 180000 - 95000 = 85000.
  EXPECT_EQ(right->mmLeft(), 85000);
  wide->SetmmWidth(10);  // ignored while the parent gives the width
  EXPECT_EQ(wide->mmWidth(), 95000);
}

TEST_F(Component, GeometryIsClampedToTheBand) {
  TTestLabel* c = Add();
  c->SetmmLeft(-5);
  EXPECT_EQ(c->mmLeft(), 0);
  c->SetmmLeft(500000);
  EXPECT_EQ(c->mmLeft(), 190000);
  c->SetmmWidth(-1);
  EXPECT_EQ(c->mmWidth(), 0);
  c->SetmmTop(90000);  // below the band is allowed outside the designer
  EXPECT_EQ(c->mmTop(), 90000);
  c->AddState(ppstDesignShown);
  c->SetmmTop(95000);
  // In the designer the top is held within the band, here at its height of 20000.
  EXPECT_EQ(c->mmTop(), 20000);
}

TEST_F(Component, BandMembershipSetsTypeGroupAndSiblings) {
  TppGroup* group = AddGroup(*Report, &Form);
  TTestLabel* inFooter = Add(group->FooterBand());
  EXPECT_EQ(inFooter->BandType(), ppbtGroupFooter);
  EXPECT_EQ(inFooter->GroupNo(), 0);
  EXPECT_EQ(inFooter->GetReport(), Report);
  inFooter->SetBand(Detail);
  EXPECT_EQ(inFooter->BandType(), ppbtDetail);
  EXPECT_EQ(inFooter->GroupNo(), -1);
  TTestLabel* next = Add();
  EXPECT_EQ(inFooter->GetNextSibling(), next);
  EXPECT_EQ(next->GetNextSibling(), nullptr);
  EXPECT_EQ(next->GetIndex(), 1);
  inFooter->SetBand(nullptr);
  EXPECT_EQ(inFooter->BandType(), ppbtDetail);  // kept without band
  EXPECT_EQ(inFooter->GetIndex(), -1);
}

TEST_F(Component, StreamedInGroupFooterTakesTheBandsTypeAndTheStoredGroupNo) {
  TppGroup* group = AddGroup(*Report, &Form);
  Add(group->FooterBand());
  std::string text = BinaryToText(WriteReport(Form, *Report));
  // The stored type is changed from footer to detail and the stored group from 0 to 7. On reading,
  // the type comes from the band again, while the 7 stays.
  for (auto [from, to] : {std::pair<std::string, std::string>{"BandType = 5", "BandType = 4"}, {"GroupNo = 0", "GroupNo = 7"}}) {
    size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
  }
  TComponent form(nullptr);
  TppCustomReport* read = ReadReport(form, TextToBinary(text));
  ASSERT_NE(read, nullptr);
  TppComponent* c = read->GetBand(ppbtGroupFooter, 0)->Objects(0);
  EXPECT_EQ(c->BandType(), ppbtGroupFooter);
  EXPECT_EQ(c->GroupNo(), 7);
}

TEST_F(Component, LegacyShiftWithParentMovesTheAnchorDown) {
  Add();
  std::string text = BinaryToText(WriteReport(Form, *Report));
  const std::string marker = "BandType = 4";
  // Goes in as a property line of its own in front of BandType. A missing marker would make insert
  // throw, as find gives npos.
  text.insert(text.find(marker), "ShiftWithParent = True\n      ");
  TComponent form(nullptr);
  TppCustomReport* read = ReadReport(form, TextToBinary(text));
  EXPECT_EQ(read->GetBand(ppbtDetail)->Objects(0)->GetAnchors(), (TppAnchors{A::atLeft, A::atBottom}));
}

TEST_F(Component, ParentDataPipelineFollowsTheBand) {
  TppDBPipeline main(&Form), other(&Form);
  main.SetName("Main");
  other.SetName("Other");
  Report->SetDataPipeline(&main);
  auto* text = new TTestDBText(&Form);
  text->SetBand(Detail);
  text->SetDataPipeline(&main);
  EXPECT_TRUE(text->ParentDataPipeline());
  text->SetDataPipeline(&other);
  EXPECT_FALSE(text->ParentDataPipeline());
  text->SetParentDataPipeline(true);
  EXPECT_EQ(text->DataPipeline(), &main);
  // The pipelines are locals and go before Report and text, which Form owns, so the links are
  // cleared first.
  Report->SetDataPipeline(nullptr);
  text->SetDataPipeline(nullptr);
}

TEST_F(Component, FreedResetGroupAndPipelineAreForgotten) {
  TppGroup* group = AddGroup(*Report, &Form);
  TTestLabel* c = Add();
  c->SetResetGroup(group);
  EXPECT_TRUE(c->EventMask().Contains(TppEventID::evAfterGroupBreak));
  delete group;
  EXPECT_EQ(c->ResetGroup(), nullptr);
  EXPECT_EQ(Report->GroupCount(), 0);
  EXPECT_EQ(Report->BandCount(), 1);  // the group's bands went with it

  auto* pipeline = new TppDBPipeline(&Form);
  auto* text = new TTestDBText(&Form);
  text->SetBand(Detail);
  text->SetDataPipeline(pipeline);
  // Freeing the pipeline must reset the report as well, so the count before it is kept for
  // comparison.
  const int resets = Report->ResetCount;
  delete pipeline;
  EXPECT_EQ(text->DataPipeline(), nullptr);
  EXPECT_GT(Report->ResetCount, resets);
}

// Draw lists sort components by this key as text, so it must stay "%8d".
TEST(ZOrderKey, IsTheNumberRightAlignedInEightColumns) {
  // -7 gives six spaces and then -7. Numbers wider than eight columns, such as 123456789, are kept
  // whole, and the longest, INT32_MIN with 11 characters, fits the buffer.
  for (int32_t z : {0, 7, -7, 12345678, -1234567, 123456789, INT32_MIN, INT32_MAX}) {
    char expected[16];
    std::snprintf(expected, sizeof expected, "%8d", z);
    EXPECT_EQ(ppZOrderKey(z), expected) << z;
  }
}
