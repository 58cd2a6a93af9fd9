/*
 * Checks labels and the behaviour they share with other printable components: events, text layout,
 * placement in a band, the save list and the draw command made for a page. Some tests run whole
 * pages and compare the recorded texts. Others skip the run and set the print rectangle or a
 * container layout function by hand, then call a single layout step. That function is shared by
 * all components, so tests that replace it put the previous one back at the end.
 */
#include "report/components/ppCtrls.h"

#include <gtest/gtest.h>

#include "report/page/ppDrawCommands.h"
#include "report/page/ppPage.h"
#include "report/model/ppBand.h"
#include "report/model/ppCustomReport.h"
#include "report/model/ppExceptions.h"
#include "tests/report/components/TextsFixture.h"
#include "tests/support/RecordingDevice.h"

using namespace texts_test;

namespace {

class TppCtrlsTest : public TTextsFixture {};

}  // namespace

TEST_F(TppCtrlsTest, LabelPrintsItsCaptionOnEveryPage) {
  auto* label = Add<TppLabel>(Header);
  label->SetCaption("Purchase order");
  StartRun();
  for (int i = 0; i < 2; ++i) {
    StartPage();
    EndPage();
  }
  EXPECT_EQ(TextsOfAllPages(label), (std::vector<std::string>{"Purchase order", "Purchase order"}));
}

TEST_F(TppCtrlsTest, OnGetTextChangesThePrintedTextOnlyWhilePrinting) {
  auto* label = Add<TppLabel>(Header);
  label->SetCaption("A");
  struct THandler : TObject {
    void GetText(TObject*, std::string& aText) { aText += "!"; }
  } handler;
  label->OnGetText = TppGetTextEvent(&handler, &THandler::GetText);
  // The report is marked as shown in the designer but is not printing, so GetText returns the bare
  // caption. The handler's "!" turns up only in the text printed on the page.
  Report->AddState(ppstDesignShown);
  EXPECT_EQ(label->GetText(), "A");
  StartRun();
  StartPage();
  EndPage();
  EXPECT_EQ(Texts(0, label), std::vector<std::string>{"A!"});
}

TEST_F(TppCtrlsTest, AngleIsNormalisedAndSwitchesWordWrapOff) {
  auto* label = Add<TppLabel>(Header);
  label->SetWordWrap(true);
  // -90 is stored as -90 + 360 = 270. A label at an angle cannot wrap, so setting WordWrap
  // afterwards has no effect until the angle is 0 again.
  label->SetAngle(-90);
  EXPECT_EQ(label->GetAngle(), 270);
  EXPECT_FALSE(label->GetWordWrap());
  label->SetWordWrap(true);
  EXPECT_FALSE(label->GetWordWrap());
  label->SetAngle(0);
  label->SetWordWrap(true);
  // 400 is not reduced to 40 but ends as 0. The call still switches word wrap off, although the
  // resulting angle would allow it.
  label->SetAngle(400);
  EXPECT_EQ(label->GetAngle(), 0);
  EXPECT_FALSE(label->GetWordWrap());
}

TEST_F(TppCtrlsTest, FullJustifiedAlignmentIsRefused) {
  auto* label = Add<TppLabel>(Header);
  label->SetTextAlignment(TppTextAlignment::taCentered);
  // The refused value leaves the earlier alignment in place, which is why a non-default one is set
  // first.
  label->SetTextAlignment(TppTextAlignment::taFullJustified);
  EXPECT_EQ(label->GetTextAlignment(), TppTextAlignment::taCentered);
}

TEST_F(TppCtrlsTest, HiddenLabelMadeVisibleByOnPrintIsDrawn) {
  auto* label = Add<TppLabel>(Header);
  label->SetCaption("X");
  label->SetVisible(false);
  struct THandler : TObject {
    // The handler runs before visibility decides about drawing, so a label hidden up to then still
    // prints on the same page.
    void Print(TObject* aSender) { static_cast<TppLabel*>(aSender)->SetVisible(true); }
  } handler;
  label->OnPrint = TNotifyEvent(&handler, &THandler::Print);
  StartRun();
  StartPage();
  EndPage();
  EXPECT_EQ(Texts(0, label), std::vector<std::string>{"X"});
}

TEST_F(TppCtrlsTest, AutoSizeRightAlignedLabelKeepsItsRightEdge) {
  auto* label = Add<TppLabel>(Header);
  label->SetTextAlignment(TppTextAlignment::taRightJustified);
  label->SetCaption("AB");
  const int32_t right = label->mmLeft() + label->mmWidth();
  // The longer caption widens the label, and its left edge has to move by the same amount to keep
  // the right edge where it was.
  label->SetCaption("ABCDEFGH");
  EXPECT_GT(label->mmWidth(), 0);
  EXPECT_EQ(label->mmLeft() + label->mmWidth(), right);
}

TEST_F(TppCtrlsTest, SpaceUsedFollowsAutoSizeAndWordWrap) {
  auto* label = Add<TppLabel>(Header);
  label->SetAutoSize(false);
  label->SetmmBounds(0, 0, 20000, 12345);
  // No layout pass has run, so the test supplies the rectangle that CalcSpaceUsed works from.
  label->PrintRect = TRect{0, 0, 20000, 12345};
  label->CalcSpaceUsed();
  EXPECT_EQ(label->SpaceUsed(), 12345);
  label->SetAutoSize(true);
  label->SetCaption("one");
  label->CalcSpaceUsed();
  // The space taken by one line serves as the unit for the wrapped text below. With automatic
  // sizing off, the space was simply the label's height.
  const int32_t line = label->SpaceUsed();
  EXPECT_GT(line, 0);
  label->SetAutoSize(false);
  label->SetmmBounds(0, 0, 15000, 5000);
  label->SetWordWrap(true);
  label->SetAutoSize(true);
  label->SetCaption("alpha beta gamma delta epsilon zeta eta theta");
  // The narrow width forces the text to wrap, while 50000 of height leaves room for all its lines.
  // The space used must then be the number of lines times the height of one.
  label->PrintRect = TRect{0, 0, 15000, 50000};
  label->CalcSpaceUsed();
  ASSERT_GT(label->WrappedLines().size(), 1u);
  EXPECT_EQ(label->SpaceUsed(), static_cast<int32_t>(label->WrappedLines().size()) * line);
}

TEST_F(TppCtrlsTest, TextInADynamicBandBeyondThePageBottomWaits) {
  auto* label = Add<TppLabel>(Detail);
  label->SetAutoSize(false);
  label->SetmmBounds(0, 1000, 10000, 4000);
  // Setting null is a way to get hold of the current function, since the setter returns the one it
  // replaces. It is put back after the loop; a failed EXPECT does not leave the test early.
  const TppContainerLayoutFunc previous = ppSetContainerLayoutFunc(nullptr);
  // The label ends at 1000 + 4000 = 5000. A page bottom of 4999 still takes it, while at 4998 it
  // runs out of space and stays incomplete, so an overrun of one unit is let through.
  for (auto [bottom, outOfSpace] : {std::pair{4999, false}, {4998, true}}) {
    ppSetContainerLayoutFunc([bottom](const TppComponent&) {
      TppContainerLayout layout;
      layout.PageBottom = bottom;
      layout.CanGrow = true;
      return layout;
    });
    // Generate leaves its outcome in these flags, so they are reset by hand to keep the first pass
    // from affecting the second.
    label->OutOfSpace = false;
    label->GenerationComplete = false;
    label->DrawComponent = true;
    label->Generate();
    EXPECT_EQ(label->OutOfSpace, outOfSpace) << bottom;
    EXPECT_EQ(label->GenerationComplete, !outOfSpace) << bottom;
  }
  ppSetContainerLayoutFunc(previous);
}

TEST_F(TppCtrlsTest, StretchWithParentReachesTheCurrentPositionNotThePageBottom) {
  auto* label = Add<TppCustomComponent>(Detail);
  label->SetmmBounds(0, 1000, 10000, 2000);
  label->SetStretchWithParent(true);
  TppContainerLayoutFunc previous = ppSetContainerLayoutFunc([](const TppComponent&) {
    TppContainerLayout layout;
    layout.Top = 50000;
    layout.CurrentPosition = 60000;
    layout.PageBottom = 55000;
    return layout;
  });
  label->PositionInBand();
  ppSetContainerLayoutFunc(std::move(previous));
  // The top is 50000 + 1000 = 51000. With its own height of 2000 the component would end at 53000;
  // stretched towards the current position of 60000 it stops at the page bottom, 55000.
  EXPECT_EQ(label->PrintRect.Top, 51000);
  EXPECT_EQ(label->PrintRect.Bottom, 55000);
}

TEST_F(TppCtrlsTest, SaveOrderIsClampedToTheSaveList) {
  std::vector<TppLabel*> labels;
  for (int i = 0; i < 3; ++i) {
    labels.push_back(Add<TppLabel>(Detail));
    labels.back()->SetSave(true);
  }
  // Three saved labels hold the places 0 to 2, so 5 becomes 2 and -3 becomes 0. A label that
  // leaves the list reports -1.
  labels[0]->SetSaveOrder(5);
  EXPECT_EQ(labels[0]->GetSaveOrder(), 2);
  labels[0]->SetSaveOrder(-3);
  EXPECT_EQ(labels[0]->GetSaveOrder(), 0);
  labels[1]->SetSave(false);
  EXPECT_EQ(labels[1]->GetSaveOrder(), -1);
}

TEST_F(TppCtrlsTest, DrawCommandCarriesTheTextFileSettings) {
  auto* label = Add<TppLabel>(Detail);
  label->SetCaption("Qty");
  label->SetSave(true);
  label->SetSaveLength(8);
  StartRun();
  StartPage();
  // The test takes the engine's part for a single component: it announces the traversal, resets
  // the drawing state, generates and then draws. Nothing else is put on the page, so the label's
  // command is number 0.
  Engine->SendEventNotify(Engine, TppEventID::evEngineTraversal, nullptr);
  label->ResetDrawComponent();
  label->Generate();
  label->DrawToPage(Page);
  auto* command = dynamic_cast<TppDrawText*>(Page->DrawCommands(0));
  ASSERT_NE(command, nullptr);
  EXPECT_TRUE(command->GetComponentSave());
  EXPECT_EQ(command->GetComponentSaveNo(), 0);
  EXPECT_EQ(command->GetSaveLength(), 8);
  EXPECT_EQ(command->GetText(), "Qty");
}

TEST_F(TppCtrlsTest, LabelCaptionFollowsItsUserName) {
  auto* label = Add<TppLabel>(Header);
  label->SetUserName("Label1");
  // The caption follows a new user name only while it equals the old one. Here both are "Label1",
  // so the rename carries over; once the caption is "Other", the next rename leaves it alone.
  label->SetCaption("Label1");
  label->SetUserName("Title");
  EXPECT_EQ(label->CaptionValue(), "Title");
  label->SetCaption("Other");
  label->SetUserName("Title2");
  EXPECT_EQ(label->CaptionValue(), "Other");
}
