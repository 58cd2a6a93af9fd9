/*
 * Covers pages, their draw commands and page requests. A page owns the commands put on it and also
 * lists those that are clickable or still await a value, and these lists must stay in step when a
 * command moves, leaves or is deleted. Assigning a page gives the target commands of its own,
 * whereas a command assigned alone stays off the source's page. A request is asked about pages one
 * at a time in rising order, and tells whether each is wanted and whether it completes the
 * request.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "report/page/ppDrawCommands.h"
#include "report/page/ppPage.h"
#include "report/model/ppExceptions.h"

namespace {

// The page takes ownership of the command. The returned pointer is borrowed and is good only until
// the command is freed.
TppDrawText* AddText(TppPage& aPage, const std::string& aText, int32_t aLeft = 0) {
  auto* text = new TppDrawText();
  text->SetText(aText);
  text->SetLeft(aLeft);
  aPage.AddDrawCommand(text);
  return text;
}

TEST(TppPage, AssignIsADeepCopyOfPropertiesSetupAndCommands) {
  // Assign copies the pointer and not the report, so both pages refer to this one object. It is
  // declared first and therefore outlives them.
  TComponent report(nullptr);
  TppPage source;
  source.SetAbsolutePageNo(3);
  source.SetAbsolutePageCount(7);
  source.SetPageNo(2);
  source.SetPageCount(4);
  source.SetDocumentName("Bill");
  source.SetFinal(true);
  source.SetLastPage(true);
  source.SetPassSetting(TppPassSettingType::psTwoPass);
  source.SetReport(&report);
  source.GetPrinterSetup()->SetDocumentName("Fax");
  source.GetPageDef()->mmWidth = 123000;
  TppDrawText* text = AddText(source, "total", 1500);
  text->GetFont()->SetName("Arial");
  text->GetWrappedText()->Add("line 1");
  auto* shape = new TppDrawShape();
  shape->GetBrush()->SetColor(clRed);
  shape->SetClickable(true);
  source.AddDrawCommand(shape);

  TppPage copy;
  // Gives the target something to lose: if Assign left this command in place, the count below
  // would be 3 and not 2.
  AddText(copy, "freed by the assignment");
  copy.Assign(&source);

  EXPECT_EQ(copy.GetAbsolutePageNo(), 3);
  EXPECT_EQ(copy.GetAbsolutePageCount(), 7);
  EXPECT_EQ(copy.GetPageNo(), 2);
  EXPECT_EQ(copy.GetPageCount(), 4);
  EXPECT_EQ(copy.GetDocumentName(), "Bill");
  EXPECT_TRUE(copy.GetFinal());
  EXPECT_TRUE(copy.GetLastPage());
  EXPECT_EQ(copy.GetPassSetting(), TppPassSettingType::psTwoPass);
  EXPECT_EQ(copy.GetReport(), &report);
  EXPECT_EQ(copy.GetPrinterSetup()->GetDocumentName(), "Fax");
  EXPECT_EQ(copy.GetPageDef()->mmWidth, 123000);
  ASSERT_EQ(copy.DrawCommandCount(), 2);
  auto* copiedText = dynamic_cast<TppDrawText*>(copy.DrawCommands(0));
  auto* copiedShape = dynamic_cast<TppDrawShape*>(copy.DrawCommands(1));
  ASSERT_TRUE(copiedText && copiedShape);
  EXPECT_NE(copiedText, text);
  // A copied command has to name the copy as its page, or removing it later would act on the
  // source.
  EXPECT_EQ(copiedText->GetPage(), &copy);
  EXPECT_EQ(copiedText->GetText(), "total");
  EXPECT_EQ(copiedText->GetLeft(), 1500);
  EXPECT_EQ(copiedText->GetFont()->GetName(), "Arial");
  // Text() ends each line with CR LF, the last one included.
  EXPECT_EQ(copiedText->GetWrappedText()->Text(), "line 1\r\n");
  EXPECT_EQ(copiedShape->GetBrush()->GetColor(), clRed);
  // The clickable list must hold the copied shape; an entry carried over from the source would
  // dangle once the source frees its commands.
  EXPECT_EQ(copy.ClickableDrawCommands(), std::vector<TppDrawCommand*>{copiedShape});

  // Changing or freeing the source leaves the copy alone.
  text->SetText("changed");
  text->GetFont()->SetName("Courier New");
  // This deletes text and shape, so neither source pointer may be used from here on.
  source.FreeDrawCommands();
  EXPECT_EQ(copiedText->GetText(), "total");
  EXPECT_EQ(copiedText->GetFont()->GetName(), "Arial");
  EXPECT_EQ(source.DrawCommandCount(), 0);
  EXPECT_TRUE(source.ClickableDrawCommands().empty());
}

TEST(TppPage, AssigningAnotherClassRaisesAndCopiesNothing) {
  TppPage page;
  AddText(page, "kept");
  TppPageRequest request;
  // The class check has to come before the old commands are freed, or the page would lose "kept"
  // although the assignment failed.
  EXPECT_THROW(page.Assign(&request), EConvertError);
  EXPECT_EQ(page.DrawCommandCount(), 1);
  TppDrawText text;
  EXPECT_THROW(text.Assign(&page), EConvertError);
}

TEST(TppPage, CommandsMoveBetweenPagesAndLeaveWhenFreed) {
  TppPage first, second;
  TppDrawText* a = AddText(first, "a");
  TppDrawText* b = AddText(first, "b");
  auto* pending = new TppDrawVar();
  pending->SetVarType(TppVarType::vtPageCount);
  pending->SetClickable(true);
  // SetPage puts the command on the page just as AddDrawCommand does. A page count variable is
  // pending until the count is known, and this one is clickable as well, so it enters both lists.
  pending->SetPage(&first);
  EXPECT_EQ(first.PendingDrawCommands(), std::vector<TppDrawCommand*>{pending});
  EXPECT_TRUE(first.HasPendingValues());

  // Setting another page takes the command off the old one. Of three commands two remain, and b
  // moves up to index 0.
  a->SetPage(&second);
  EXPECT_EQ(first.DrawCommandCount(), 2);
  EXPECT_EQ(first.DrawCommands(0), b);
  EXPECT_EQ(second.DrawCommands(0), a);
  EXPECT_EQ(a->GetPage(), &second);

  delete pending;  // leaves its page and both lists
  EXPECT_EQ(first.DrawCommandCount(), 1);
  EXPECT_FALSE(first.HasPendingValues());
  EXPECT_TRUE(first.ClickableDrawCommands().empty());

  first.RemoveDrawCommand(b);  // no longer the page's to free
  EXPECT_EQ(b->GetPage(), nullptr);
  EXPECT_EQ(first.DrawCommandCount(), 0);
  delete b;
}

TEST(TppPage, AddingTakesTheCommandFromItsComponentOwner) {
  auto owner = std::make_unique<TComponent>(nullptr);
  TppPage page;
  // A component's owner deletes it on destruction, and so does the page. AddDrawCommand must
  // therefore detach the command from its owner, or it would be deleted twice.
  auto* text = new TppDrawText(owner.get());
  page.AddDrawCommand(text);
  EXPECT_EQ(text->Owner(), nullptr);
  EXPECT_EQ(owner->ComponentCount(), 0);
  owner.reset();  // the page alone frees the command
  EXPECT_EQ(page.DrawCommandCount(), 1);
}

TEST(TppPage, RefusesASecondOutlineCommand) {
  TppPage page;
  auto* outline = new TppOutlineDrawCommand();
  page.AddDrawCommand(outline);
  // The page raises before it takes the command, so ownership stays with the test and the
  // unique_ptr frees it.
  auto second = std::make_unique<TppOutlineDrawCommand>();
  // A try block is used because the message is checked too. FAIL leaves the test at once when no
  // error comes.
  try {
    page.AddDrawCommand(second.get());
    FAIL() << "no error";
  } catch (const EOutlineError& e) {
    EXPECT_STREQ(e.what(), "TppPage.AddDrawCommand: Cannot add more than one draw outline command per page.");
  }
  EXPECT_EQ(page.DrawCommandCount(), 1);
  EXPECT_EQ(page.GetOutlineDrawCommand(), outline);
  EXPECT_EQ(second->GetPage(), nullptr);
}

TEST(TppPage, ClearResetsNumbersAndFreesCommands) {
  TppPage page;
  // The numbers and flags are set to values other than those Clear must leave, so a forgotten
  // field shows up.
  page.SetAbsolutePageNo(4);
  page.SetPageCount(9);
  page.SetLanguageIndex(2);
  page.SetCalculation(true);
  page.SetFinal(true);
  page.SetDocumentName("x");
  page.SetColor(clRed);
  AddText(page, "gone");
  page.Clear();
  EXPECT_EQ(page.DrawCommandCount(), 0);
  EXPECT_EQ(page.GetAbsolutePageNo(), 0);
  EXPECT_EQ(page.GetPageCount(), 0);
  EXPECT_EQ(page.GetLanguageIndex(), 0);
  EXPECT_FALSE(page.GetCalculation());
  EXPECT_FALSE(page.GetFinal());
  EXPECT_EQ(page.GetDocumentName(), "");
  EXPECT_EQ(page.GetColor(), clRed);  // not a number or flag
}

TEST(TppPage, CaptionsUseTheLanguageStrings) {
  TppPage page;
  // Both captions are made from the absolute numbers. PageNo and PageCount are left unset, so
  // mixing them up would change the text.
  page.SetAbsolutePageNo(3);
  page.SetAbsolutePageCount(12);
  EXPECT_EQ(page.GetLongCaption(), "Page 3 of 12");
  EXPECT_EQ(page.GetShortCaption(), "Page 3");
}

TEST(TppPage, UpdatePendingValuesWithoutADeviceRecomputesEveryPendingCommand) {
  TppPage page;
  // Here it is the other way round: the pending values come from PageNo and PageCount, while the
  // absolute numbers stay unset.
  page.SetPageNo(2);
  page.SetPageCount(5);
  auto* count = new TppDrawVar();
  count->SetVarType(TppVarType::vtPageSet);
  page.AddDrawCommand(count);
  auto* calc = new TppDrawCalc();
  calc->SetCalcType(TppCalcType::ctPageCount);
  page.AddDrawCommand(calc);
  page.UpdatePendingValues(nullptr);
  EXPECT_EQ(count->GetText(), "2 of 5");
  EXPECT_EQ(calc->GetText(), "5");
}

// Records the sender of each click. An event binds this object together with its method, so the
// target has to outlive the commands that may still call it.
class TClickTarget : public TComponent {
public:
  TClickTarget() : TComponent(nullptr) {}
  std::vector<TObject*> Clicked;
  void DrawCommandClick(TObject* aDrawCommand) { Clicked.push_back(aDrawCommand); }
};

TEST(TppDrawCommand, AssignCopiesWhatDevicesAndClicksNeedButNotThePage) {
  TClickTarget component;
  TppRelative band;
  TppPage page;
  TppDrawLine source;
  source.SetPage(&page);
  source.SetBand(&band);
  source.SetDeviceRect(Rect(1, 2, 3, 4));
  source.SetExpansionKey("sub 1");
  source.SetTag(7);
  source.SetRedrawPage(true);
  source.SetPrintableRect(Rect(6350, 6350, 200000, 270000));
  source.OnDrawCommandClick = TppDrawCommandClickEvent(&component, &TClickTarget::DrawCommandClick);
  source.GetBorder()->SetVisible(true);

  TppDrawLine copy;
  copy.Assign(&source);
  // The band is shared by pointer, while the border checked below is an object of the copy's own.
  EXPECT_EQ(copy.GetBand(), &band);
  EXPECT_EQ(copy.GetDeviceRect(), Rect(1, 2, 3, 4));
  EXPECT_EQ(copy.GetExpansionKey(), "sub 1");
  EXPECT_EQ(copy.Tag(), 7);
  EXPECT_TRUE(copy.GetBorder()->GetVisible());
  EXPECT_NE(copy.GetBorder(), source.GetBorder());
  // The page, the redraw flag and the printable rectangle are not carried over, so they still have
  // the values of a new command.
  EXPECT_EQ(copy.GetPage(), nullptr);
  EXPECT_FALSE(copy.GetRedrawPage());
  EXPECT_EQ(copy.GetPrintableRect(), TRect{});
  copy.Click();
  // The handler was copied from the source, but the sender it reports must be the command that was
  // clicked, here the copy.
  EXPECT_EQ(component.Clicked, std::vector<TObject*>{&copy});
  // The source is a local variable, while a page deletes the commands it owns, so it leaves the
  // page before both go out of scope.
  source.SetPage(nullptr);
}

// Page requests

void SetPage(TppPage& aPage, int aNo, int aCount, bool aLast) {
  aPage.SetAbsolutePageNo(aNo);
  aPage.SetAbsolutePageCount(aCount);
  aPage.SetFirstPage(aNo == 1);
  aPage.SetLastPage(aLast);
  aPage.SetFinal(true);
}

// One row of the table: how the request is set up, and what it must answer over five pages.
struct TRequestCase {
  const char* Name;
  TppPageSettingType Setting;
  std::vector<std::string> List;
  int Requested;
  TppPageRangeType Range;
  std::vector<int> Wanted;  // of pages 1..5
  int CompletesOn;          // first page whose arrival completes it; 0: none before the last
};

// googletest finds this function through the namespace of TRequestCase, so the two must stay
// together. Without it a failure would print the raw bytes of the struct.
void PrintTo(const TRequestCase& aCase, std::ostream* aOut) { *aOut << aCase.Name; }

class TppPageRequestKinds : public ::testing::TestWithParam<TRequestCase> {};

TEST_P(TppPageRequestKinds, RequestsAndCompletesTheRightPages) {
  const TRequestCase& c = GetParam();
  TppPageRequest request;
  request.SetPageSetting(c.Setting);
  for (const std::string& entry : c.List) request.GetPageList()->Add(entry);
  request.SetPageRequested(c.Requested);
  request.SetPageRange(c.Range);
  std::vector<int> wanted;
  int completesOn = 0;
  TppPage page;
  for (int no = 1; no <= 5; ++no) {
    // The page count passed is the current page number, as if the total were not known yet. Only
    // the last-page flag on page 5 tells the request that no more will come.
    SetPage(page, no, no, no == 5);
    if (request.IsRequested(page)) wanted.push_back(no);
    // Only the first completing page is kept; later pages may report completion as well.
    if (!completesOn && request.IsComplete(page)) completesOn = no;
  }
  EXPECT_EQ(wanted, c.Wanted);
  EXPECT_EQ(completesOn, c.CompletesOn);
}

using PS = TppPageSettingType;
using PR = TppPageRangeType;
// Completion does not depend on a match. "ListBeyondTheEnd" wants pages 4 and 9: page 4 leaves it
// open, 9 does not come, and the last page, 5, closes it. "ListEven" completes on 3, its highest
// entry, although the even filter rejects that page. "LastOdd" combines the last page, 5, with the
// even filter, so it wants nothing yet still completes on 5. The row names become test names, so
// they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, TppPageRequestKinds,
    ::testing::Values(TRequestCase{"All", PS::psAll, {}, 1, PR::prAll, {1, 2, 3, 4, 5}, 5},
                      TRequestCase{"AllOdd", PS::psAll, {}, 1, PR::prOddPages, {1, 3, 5}, 5},
                      TRequestCase{"AllEven", PS::psAll, {}, 1, PR::prEvenPages, {2, 4}, 5},
                      TRequestCase{"List", PS::psPageList, {"2", "4"}, 1, PR::prAll, {2, 4}, 4},
                      // Out of order: served whole, completed by its highest page.
                      TRequestCase{"ListOutOfOrder", PS::psPageList, {"3", "1"}, 1, PR::prAll, {1, 3}, 3},
                      TRequestCase{"ListBeyondTheEnd", PS::psPageList, {"4", "9"}, 1, PR::prAll, {4}, 5},
                      TRequestCase{"ListEven", PS::psPageList, {"1", "2", "3"}, 1, PR::prEvenPages, {2}, 3},
                      TRequestCase{"Single", PS::psSinglePage, {}, 3, PR::prAll, {3}, 3},
                      // Beyond the last page: answered by the last page.
                      TRequestCase{"SingleBeyondTheEnd", PS::psSinglePage, {}, 9, PR::prAll, {5}, 5},
                      TRequestCase{"SingleBelowOne", PS::psSinglePage, {}, 0, PR::prAll, {1}, 1},
                      TRequestCase{"First", PS::psFirstPage, {}, 1, PR::prAll, {1}, 1},
                      TRequestCase{"Last", PS::psLastPage, {}, 1, PR::prAll, {5}, 5},
                      TRequestCase{"LastOdd", PS::psLastPage, {}, 1, PR::prEvenPages, {}, 5},
                      // A range carries its pages in the list, and completes.
                      TRequestCase{"Range", PS::psPageRange, {"2", "3"}, 1, PR::prAll, {2, 3}, 3}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(TppPageRequest, AssignCopiesRequestsOnlyAndResetRestores) {
  TppPageRequest source;
  source.SetPageSetting(TppPageSettingType::psPageList);
  source.GetPageList()->Add("2");
  source.SetPageRequested(7);
  source.SetPageRange(TppPageRangeType::prOddPages);
  TppPageRequest copy;
  copy.Assign(&source);
  EXPECT_EQ(copy.GetPageSetting(), TppPageSettingType::psPageList);
  EXPECT_EQ(copy.GetPageList()->Text(), "2\r\n");
  EXPECT_EQ(copy.GetPageRequested(), 7);
  EXPECT_EQ(copy.GetPageRange(), TppPageRangeType::prOddPages);

  // A page raises when given a foreign class, but a request keeps its values and stays silent.
  TppPage notARequest;
  copy.Assign(&notARequest);  // ignored
  EXPECT_EQ(copy.GetPageRequested(), 7);

  copy.Reset();
  EXPECT_EQ(copy.GetPageSetting(), TppPageSettingType::psAll);
  EXPECT_EQ(copy.GetPageList()->Count(), 0);
  // The reset value is 1, a valid page number, and not 0.
  EXPECT_EQ(copy.GetPageRequested(), 1);
  EXPECT_EQ(copy.GetPageRange(), TppPageRangeType::prAll);
}

TppPageRequest Request(TppPageSettingType aSetting, int aRequested = 1) {
  TppPageRequest request;
  request.SetPageSetting(aSetting);
  request.SetPageRequested(aRequested);
  return request;
}

TEST(TppPageRequest, MergeWidensToTheUnionOfRequests) {
  TppPageRequest single1 = Request(PS::psSinglePage, 1);
  // The first page and single page 1 are the same page, so no list is needed.
  single1.Merge(Request(PS::psFirstPage));
  EXPECT_EQ(single1.GetPageSetting(), PS::psSinglePage);

  TppPageRequest single4 = Request(PS::psSinglePage, 4);
  // Two different pages need a list. Entries stand in the order of merging, unsorted, and a listed
  // page is not added again: 4, then 1, then 6, while the second 4 changes nothing.
  single4.Merge(Request(PS::psFirstPage));
  EXPECT_EQ(single4.GetPageSetting(), PS::psPageList);
  EXPECT_EQ(single4.GetPageList()->CommaText(), "4,1");
  single4.Merge(Request(PS::psSinglePage, 6));
  single4.Merge(Request(PS::psSinglePage, 4));
  EXPECT_EQ(single4.GetPageList()->CommaText(), "4,1,6");

  TppPageRequest first = Request(PS::psFirstPage);
  // The first page enters the list as page 1, ahead of the merged 3.
  first.Merge(Request(PS::psSinglePage, 3));
  EXPECT_EQ(first.GetPageList()->CommaText(), "1,3");

  // With these kinds the pages are not joined one by one; the request widens to all pages. That
  // holds even for the page list here, which has no entries.
  for (PS other : {PS::psAll, PS::psPageList, PS::psLastPage, PS::psPageRange}) {
    TppPageRequest widened = Request(PS::psSinglePage, 2);
    widened.Merge(Request(other));
    EXPECT_EQ(widened.GetPageSetting(), PS::psAll);
  }
}

}  // namespace
