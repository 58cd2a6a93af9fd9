/*
 * Checks the concrete band classes, their groups and the page style through setters and getters,
 * without printing a report. The fixture gives a test a fresh form and report; Add attaches a band
 * to that report, and AddGroup builds a group with its two bands. Report settings such as the
 * column count and the printing state are changed midway through some tests, because the bands
 * derive answers from them. Those tests depend on their statement order: a later expectation
 * builds on values set earlier.
 */
#include "report/engine/ppBands.h"

#include <gtest/gtest.h>

#include <functional>

#include "report/model/ppGroup.h"
#include "tests/report/model/LayoutFixture.h"

using namespace layout_test;

namespace {

class ppBandsTest : public ::testing::Test {
protected:
  // SetReport comes before the band is handed out because some setters take effect only with a
  // report, as the loose header band further down shows.
  template <class T>
  T* Add() {
    auto* band = new T(&form);
    band->SetReport(report);
    return band;
  }
  // The two bands get no SetReport call here; they are tied to the layout through SetGroup.
  // Calling this twice nests the groups: the first call gives the outer one, index 0, and the
  // second the inner one, index 1.
  TppGroup* AddGroup() {
    auto* group = new TppGroup(&form);
    group->SetReport(report);
    (new TppGroupHeaderBand(&form))->SetGroup(group);
    (new TppGroupFooterBand(&form))->SetGroup(group);
    return group;
  }

  // Declared before the report because the report's initializer takes its address, and members are
  // initialized in declaration order.
  TComponent form{nullptr};
  TTestReport* report = new TTestReport(&form);
};

// One row of the table below: a factory and the answers expected from a freshly made band of that
// class.
struct TClassCase {
  std::function<TppBand*(TComponent*)> Make;
  const char* UserName;
  const char* Caption;
  const char* SortKey;
  uint16_t Kind;
  bool ColumnBand;
  int32_t Height;  // -1: the band default
};

// Turns a constructor into a plain function, so that the table can hold classes as values of one
// function type.
template <class T>
TppBand* Make(TComponent* aOwner) {
  return new T(aOwner);
}

TEST_F(ppBandsTest, EachClassAnswersItsNameCaptionRankKindAndWidth) {
  // Sort keys are padded to eight characters so that comparing them as text agrees with their
  // numbers: a space sorts before a digit, which puts "      10" after "       9".
  const TClassCase cases[] = {
      {Make<TppTitleBand>, "Title", "Title", "       1", 1, false, -1},
      {Make<TppHeaderBand>, "Header", "Header", "       2", 4, false, -1},
      {Make<TppColumnHeaderBand>, "ColumnHeader", "Column Header", "       3", 16, true, 0},
      {Make<TppDetailBand>, "Detail", "Detail", "       5", 256, true, -1},
      {Make<TppColumnFooterBand>, "ColumnFooter", "Column Footer", "       7", 32, true, 0},
      {Make<TppFooterBand>, "Footer", "Footer", "       8", 8, false, -1},
      {Make<TppSummaryBand>, "Summary", "Summary", "       9", 2, false, -1},
      {Make<TppPageStyle>, "PageStyle", "Page Style", "      10", 4, false, -1},
  };
  // Read from a plain test band instead of being written as a number, so the rows marked -1 follow
  // the base default if it changes.
  const int32_t defaultHeight = TTestBand<ppbtDetail>().mmHeight();
  for (const TClassCase& c : cases) {
    TppBand* band = c.Make(&form);
    band->SetReport(report);
    SCOPED_TRACE(c.UserName);
    // The name of these bands is fixed by their class, so this assignment must leave GetUserName
    // unchanged.
    band->SetUserName("Other");
    EXPECT_EQ(band->GetUserName(), c.UserName);
    EXPECT_EQ(band->Caption(), c.Caption);
    EXPECT_EQ(band->GetSortKey(), c.SortKey);
    EXPECT_EQ(band->GetKindFlags(), c.Kind);
    EXPECT_EQ(band->IsColumnBand(), c.ColumnBand);
    EXPECT_EQ(band->mmHeight(), c.Height < 0 ? defaultHeight : c.Height);
    // The class must also be registered under its own name, or the lookup by name returns null.
    EXPECT_NE(GetClass(band->ClassType().ClassName()), nullptr);
  }
}

TEST_F(ppBandsTest, GroupBandKeysPutOuterHeadersAndInnerFootersFirst) {
  TppGroup* outer = AddGroup();
  TppGroup* inner = AddGroup();
  EXPECT_EQ(outer->HeaderBand()->GetSortKey(), "       4       0");
  EXPECT_EQ(inner->HeaderBand()->GetSortKey(), "       4       1");
  // A footer key is the rank 6 followed by a number that falls as the group index rises: index 0
  // gives 99999998 and index 1 gives 99999997. The inner footer therefore sorts first, mirroring
  // the header order above.
  EXPECT_EQ(outer->FooterBand()->GetSortKey(), "       699999998");
  EXPECT_EQ(inner->FooterBand()->GetSortKey(), "       699999997");
  // Without a group there is no index to build a key from, and the result is empty.
  EXPECT_EQ(TppGroupHeaderBand(&form).GetSortKey(), "");
  EXPECT_EQ(inner->FooterBand()->mmHeight(), 0);
}

TEST_F(ppBandsTest, GroupHeaderKindFollowsTheReprintFlagsAndColumns) {
  TppGroup* group = AddGroup();
  TppBand* header = group->HeaderBand();
  // The group header's own bit is 64. Reprinting on later pages adds 4, the page header's bit, and
  // with two columns reprinting in later columns adds 16, the column header's bit. Clearing both
  // flags leaves 64 even though the report still has two columns.
  EXPECT_EQ(header->GetKindFlags(), 64 | 4);
  report->SetColumns(2);
  EXPECT_EQ(header->GetKindFlags(), 64 | 4 | 16);
  group->SetReprintOnSubsequentPage(false);
  group->SetReprintOnSubsequentColumn(false);
  EXPECT_EQ(header->GetKindFlags(), 64);
  EXPECT_EQ(group->FooterBand()->GetKindFlags(), 128);
}

TEST_F(ppBandsTest, GroupBandCaptionsNameTheGroupAndItsBreak) {
  TppGroup* group = AddGroup();
  EXPECT_EQ(group->HeaderBand()->Caption(), "Group Header[0]: No DataField Assigned.");
  group->SetBreakName("CustNo");
  EXPECT_EQ(group->HeaderBand()->Caption(), "Group Header[0]: CustNo");
  EXPECT_EQ(group->FooterBand()->Caption(), "Group Footer[0]: CustNo");
}

TEST_F(ppBandsTest, AGroupBandLeavesItsGroupWhenFreedOrMoved) {
  TppGroup* group = AddGroup();
  // Freeing the band must clear the group's pointer to it, otherwise the next line would read a
  // dangling address.
  delete group->HeaderBand();
  EXPECT_EQ(group->HeaderBand(), nullptr);
  auto* footer = static_cast<TppGroupFooterBand*>(group->FooterBand());
  TppGroup* other = AddGroup();
  // Empties the footer place of the second group, so that the band moved in next does not compete
  // with an existing one. The move has to update three things: the old group, the new group and
  // the band's parent.
  delete other->FooterBand();
  footer->SetGroup(other);
  EXPECT_EQ(group->FooterBand(), nullptr);
  EXPECT_EQ(other->FooterBand(), footer);
  EXPECT_EQ(footer->GetParentComponent(), other);
}

TEST_F(ppBandsTest, TheFirstBreakPrintsItsHeaderWithoutForcingAPage) {
  TppGroup* group = AddGroup();
  auto* header = static_cast<TppGroupHeaderBand*>(group->HeaderBand());
  // Resetting a group header sets its break flags as if the page and column break had already
  // happened, so the first group starts where the report stands. The footer's reset goes the other
  // way and clears its generation flag.
  header->ResetObjects();
  EXPECT_TRUE(header->AlreadyPageBreak());
  EXPECT_TRUE(header->AlreadyColumnBreak());
  EXPECT_TRUE(header->Generation());
  EXPECT_TRUE(header->SaveGeneration());
  auto* footer = static_cast<TppGroupFooterBand*>(group->FooterBand());
  footer->SetGeneration(true);
  footer->ResetObjects();
  EXPECT_FALSE(footer->Generation());
}

TEST_F(ppBandsTest, PrintFlagsChangeOnlyWithAReport) {
  TppHeaderBand loose(&form);
  // Ignored, since this band has no report; the flag keeps its default of true.
  loose.SetPrintOnFirstPage(false);
  EXPECT_TRUE(loose.PrintOnFirstPage());
  auto* header = Add<TppHeaderBand>();
  const int resets = report->ResetCount;
  header->SetPrintOnFirstPage(false);
  EXPECT_FALSE(header->PrintOnFirstPage());
  EXPECT_EQ(report->ResetCount, resets + 1);
  // Setting the value it already has must not reset the report a second time.
  header->SetPrintOnFirstPage(false);
  EXPECT_EQ(report->ResetCount, resets + 1);
  auto* title = Add<TppTitleBand>();
  title->SetNewPage(true);
  EXPECT_TRUE(title->NewPage());
}

TEST_F(ppBandsTest, FootersStayStatic) {
  auto* footer = Add<TppFooterBand>();
  auto* columnFooter = Add<TppColumnFooterBand>();
  footer->SetPrintHeight(TppPrintHeightType::phDynamic);
  columnFooter->SetPrintHeight(TppPrintHeightType::phDynamic);
  EXPECT_EQ(footer->PrintHeight(), TppPrintHeightType::phStatic);
  EXPECT_EQ(columnFooter->PrintHeight(), TppPrintHeightType::phStatic);
}

TEST_F(ppBandsTest, DetailBandsAcrossAreStaticAndNeedTwoColumns) {
  auto* detail = Add<TppDetailBand>();
  EXPECT_EQ(detail->PrintTimes(), 2);
  // Values below one are raised: 0 becomes 1.
  detail->SetBandsPerRecord(0);
  EXPECT_EQ(detail->BandsPerRecord(), 1);
  detail->SetPrintHeight(TppPrintHeightType::phDynamic);
  // Choosing left to right turns a dynamic band static at once, and the later request for dynamic
  // is refused while this traversal stays.
  detail->SetColumnTraversal(TppColumnTraversalType::ctLeftToRight);
  EXPECT_EQ(detail->PrintHeight(), TppPrintHeightType::phStatic);
  detail->SetPrintHeight(TppPrintHeightType::phDynamic);
  EXPECT_EQ(detail->PrintHeight(), TppPrintHeightType::phStatic);
  // The chosen traversal is kept but not applied until the report has enough columns; raising the
  // count to 3 makes it effective without setting it again.
  EXPECT_EQ(detail->EffectiveColumnTraversal(), TppColumnTraversalType::ctTopToBottom);
  report->SetColumns(3);
  EXPECT_EQ(detail->EffectiveColumnTraversal(), TppColumnTraversalType::ctLeftToRight);
  // Bands across are limited by the columns: 5 are asked for, 3 columns exist, so 3 print.
  detail->SetPrintCount(5);
  EXPECT_EQ(detail->PrintTimes(), 3);
}

struct TPageCase {
  TppPageSettingType Setting;
  std::vector<int> Selected;  // of pages 1 to 8, page count 8 known
};

TEST_F(ppBandsTest, PageStyleSelectsItsPages) {
  // One style carries the values for every setting at once, so a case passes only if the setting
  // in force ignores the values meant for the others. The list "1,3, 5-7" also covers a space
  // after a comma and a range, giving 1, 3, 5, 6 and 7.
  auto* style = Add<TppPageStyle>();
  style->SetSinglePage(4);
  style->SetStartPage(3);
  style->SetEndPage(5);
  style->SetValidPages("1,3, 5-7");
  const TPageCase cases[] = {
      {TppPageSettingType::psAll, {1, 2, 3, 4, 5, 6, 7, 8}},
      {TppPageSettingType::psPageList, {1, 3, 5, 6, 7}},
      {TppPageSettingType::psSinglePage, {4}},
      {TppPageSettingType::psFirstPage, {1}},
      {TppPageSettingType::psLastPage, {8}},
      {TppPageSettingType::psPageRange, {3, 4, 5}},
  };
  for (const TPageCase& c : cases) {
    style->SetPageSetting(c.Setting);
    std::vector<int> selected;
    for (int page = 1; page <= 8; ++page)
      if (style->SelectsPage(page, true, 8)) selected.push_back(page);
    EXPECT_EQ(selected, c.Selected) << EnumInfoOf(c.Setting).NameOf(static_cast<int>(c.Setting));
  }
  // Selecting pages never changes the designed visibility.
  EXPECT_TRUE(style->GetVisible());
  style->SetPageSetting(TppPageSettingType::psLastPage);
  // With the page count not yet known, no page can be recognized as the last, not even page 8.
  EXPECT_FALSE(style->SelectsPage(8, false, 0));
}

TEST_F(ppBandsTest, PageStyleSettingsAreFixedWhilePrintingAndLastPageNeedsTwoPasses) {
  auto* style = Add<TppPageStyle>();
  // Choosing the last page switches the report to two passes, since the page count is needed
  // before that page can be picked out.
  style->SetPageSetting(TppPageSettingType::psLastPage);
  EXPECT_EQ(report->PassSetting(), TppPassSettingType::psTwoPass);
  report->SetPrinting(true);
  // Both setters are ignored while the report prints, so the setting stays at the last page and
  // the single page at 0.
  style->SetPageSetting(TppPageSettingType::psFirstPage);
  style->SetSinglePage(3);
  EXPECT_EQ(style->PageSetting(), TppPageSettingType::psLastPage);
  EXPECT_EQ(style->SinglePage(), 0);
  // The key here is 0 instead of the 10 in the class table, which places the style ahead of the
  // title band's 1.
  EXPECT_EQ(style->GetSortKey(), "       0");
  report->SetPrinting(false);
}

}  // namespace
