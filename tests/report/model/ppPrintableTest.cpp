/*
 * Tests the base behaviour of printable components: bounds and their unit views, alignment,
 * caption, drawing and the state the engine resets. The fixture places a label in a detail band of
 * a report and connects a hub that records property changes. Drawing depends on a flag:
 * ResetDrawComponent raises it for a visible component, and DrawToPage then makes a command of the
 * configured class, fills it from the label and puts it on the page.
 */
#include "report/model/ppPrintable.h"

#include <gtest/gtest.h>

#include "report/page/ppPage.h"
#include "report/model/ppPrinterSetup.h"
#include "tests/report/model/LayoutFixture.h"

using namespace layout_test;

namespace {

// Keeps every property change the designer would record as an undo step.
class TUndoHub : public TppDesignEventHub {
public:
  using TppDesignEventHub::TppDesignEventHub;
  void ObjectChanged(TppCommunicator*) override {}
  // Logs the name in call order, without looking at whether the value really changes.
  void PropertyChanging(TppCommunicator*, const std::string& aName) override { Changes.push_back(aName); }
  void DesignEvent(int, TObject*) override {}
  std::vector<std::string> Changes;
};

// A component that draws itself as a plain draw command.
class TDrawingLabel : public TTestLabel {
public:
  explicit TDrawingLabel(TComponent* aOwner) : TTestLabel(aOwner) { SetDrawCommandClass(&TppDrawCommand::ClassInfo()); }
  // Opens the protected setter to the tests, so that one label can switch command classes between
  // two draws.
  void DrawWith(const TClassInfo& aClass) { SetDrawCommandClass(&aClass); }
  void Created(TObject*, TObject* aCommand) { Made = aCommand; }
  void Clicked(TObject*, TObject* aCommand) { ClickedOn = aCommand; }
  TObject* Made = nullptr;
  TObject* ClickedOn = nullptr;
};

class Printable : public ::testing::Test {
protected:
  Printable() : Report(new TTestReport(&Form)), Detail(new TDetailBand(&Form)), Label(new TDrawingLabel(&Form)) {
    Report->SetUnits(TppUnitType::utMMThousandths);
    TppPageDef* def = Report->GetPrinterSetup()->PageDef();
    def->mmWidth = 210000;
    def->mmMarginLeft = def->mmMarginRight = 10000;
    Detail->SetReport(Report);
    Label->SetBand(Detail);
    Report->SetDesignEventHub(&Hub);
  }
  // Disconnects the hub first, so that the components Form destroys afterwards no longer report to
  // it.
  ~Printable() override { Report->SetDesignEventHub(nullptr); }
  TRegisteredClasses Classes;
  TUndoHub Hub{nullptr};
  // Must stay above Report, Detail and Label: members are initialised in declaration order, and
  // those three take this form as their owner.
  TComponent Form{nullptr};
  TTestReport* Report;
  TDetailBand* Detail;
  TDrawingLabel* Label;
};

}  // namespace

TEST_F(Printable, DefaultsAreTheScreenSizesOfANewComponent) {
  TDrawingLabel fresh(nullptr);
  // 65 by 17 pixels at 96 to the inch: 65 * 25400 / 96 gives 17198 and 17 * 25400 / 96 gives 4498.
  EXPECT_EQ(fresh.mmWidth(), 17198);
  EXPECT_EQ(fresh.mmHeight(), 4498);
  EXPECT_EQ(fresh.GetColor(), clWhite);
  EXPECT_TRUE(fresh.GetVisible());
  EXPECT_EQ(fresh.GetAlignment(), TAlignment::taLeftJustify);
}

TEST_F(Printable, BoundsChangesNameMoveOrResize) {
  // Drops what the fixture's own setup recorded.
  Hub.Changes.clear();
  Label->SetmmLeft(5000);
  TppPrintable* base = Label;
  // The qualified name bypasses virtual dispatch and reaches the base setter itself.
  base->TppPrintable::SetmmLeft(5000);  // unchanged value: still recorded
  // Width and height differ from the defaults, so this is a resize; the next call changes the left
  // edge alone and is a move.
  Label->SetmmBounds(5000, Label->mmTop(), 30000, 4000);
  Label->SetmmBounds(6000, Label->mmTop(), 30000, 4000);
  EXPECT_EQ(Hub.Changes, (std::vector<std::string>{"MoveBounds", "MoveBounds", "ResizeBounds", "MoveBounds"}));
}

TEST_F(Printable, ViewsFollowTheUnits) {
  Label->SetmmBounds(25400, 12700, 50800, 6350);
  Label->SetUnits(TppUnitType::utInches);
  EXPECT_FLOAT_EQ(Label->GetLeft(), 1.0f);
  EXPECT_FLOAT_EQ(Label->GetHeight(), 0.25f);
  EXPECT_EQ(Label->GetspWidth(), 192);
  // At 96 pixels to the inch: left 1 inch is 96, top half an inch is 48, right is 96 + 192 = 288
  // and bottom is 48 + 24 = 72.
  EXPECT_EQ(Label->GetspBoundsRect(), (TRect{96, 48, 288, 72}));
  Label->SetWidth(0.5f);
  EXPECT_EQ(Label->mmWidth(), 12700);
  Label->SetspTop(96);
  EXPECT_EQ(Label->mmTop(), 25400);
  // While read from a stream, floats are old templates' raw values.
  Label->SetState(TComponentStateItem::csReading, true);
  // In this state the value is neither taken as inches nor rounded: 96.7 is cut to 96.
  Label->SetLeft(96.7f);
  Label->SetState(TComponentStateItem::csReading, false);
  EXPECT_EQ(Label->mmLeft(), 96);
}

TEST_F(Printable, AlignmentsStayInStep) {
  Label->SetTextAlignment(TppTextAlignment::taFullJustified);  // not supported here
  EXPECT_EQ(Label->GetTextAlignment(), TppTextAlignment::taLeftJustified);
  Label->SetAlignment(TAlignment::taCenter);
  EXPECT_EQ(Label->GetTextAlignment(), TppTextAlignment::taCentered);
  Label->SetTextAlignment(TppTextAlignment::taRightJustified);
  EXPECT_EQ(Label->GetAlignment(), TAlignment::taRightJustify);
}

TEST_F(Printable, CaptionIsTheText) {
  Label->SetCaption("Total");
  EXPECT_EQ(Label->GetText(), "Total");
  // Only one direction is linked: the caption sets the text, but a new text leaves the caption
  // value at "Total".
  Label->SetText("Sum");
  EXPECT_EQ(Label->CaptionValue(), "Total");
  Label->SetFillColor(clBlack, true);
  EXPECT_TRUE(Label->GetTransparent());
  EXPECT_EQ(Label->GetColor(), clWhite);  // a transparent fill keeps its colour
}

TEST_F(Printable, DrawsItsCommandOnThePage) {
  TppPage page;
  page.GetPageDef()->mmWidth = 210000;
  page.GetPageDef()->mmHeight = 297000;
  page.GetPageDef()->mmMarginLeft = 10000;
  page.GetPageDef()->mmMarginRight = 10000;
  page.GetPageDef()->mmMarginTop = page.GetPageDef()->mmMarginBottom = 0;
  Label->SetTag(42);
  Label->OnDrawCommandCreate = TppDrawCommandEvent(Label, &TDrawingLabel::Created);

  Label->DrawToPage(&page);  // DrawComponent not set: nothing
  EXPECT_EQ(page.DrawCommandCount(), 0);

  // Raises the flag that DrawToPage checks; the label is visible, so the next call places a
  // command.
  Label->ResetDrawComponent();
  Label->DrawToPage(&page);
  ASSERT_EQ(page.DrawCommandCount(), 1);
  TppDrawCommand* command = page.DrawCommands(0);
  EXPECT_EQ(Label->Made, command);
  EXPECT_EQ(command->Tag(), 42);
  EXPECT_EQ(command->GetBand(), Detail);
  // The page less its margins: left 10000, right 210000 - 10000 = 200000, and the full height
  // because top and bottom margins are 0.
  EXPECT_EQ(command->GetPrintableRect(), (TRect{10000, 0, 200000, 297000}));
  EXPECT_FALSE(command->GetClickable());

  // Having a click handler is what makes a drawn command clickable, so it is assigned before the
  // next draw.
  Label->OnDrawCommandClick = TppDrawCommandEvent(Label, &TDrawingLabel::Clicked);
  Label->DrawToPage(&page);
  TppDrawCommand* clickable = page.DrawCommands(1);
  EXPECT_TRUE(clickable->GetClickable());
  clickable->Click();
  EXPECT_EQ(Label->ClickedOn, clickable);

  // A class whose objects are no draw commands (a page is a relative too) places nothing,
  // also after a class that made commands; the command class again places one.
  Label->DrawWith(TppPage::ClassInfo());
  Label->DrawToPage(&page);
  EXPECT_EQ(page.DrawCommandCount(), 2);
  Label->DrawWith(TppDrawCommand::ClassInfo());
  Label->DrawToPage(&page);
  EXPECT_EQ(page.DrawCommandCount(), 3);
}

TEST_F(Printable, EngineHooksResetTheGenerationState) {
  Label->OutOfSpace = true;
  Label->SetSpaceUsed(100);
  Label->BeforeBandPrint();
  EXPECT_FALSE(Label->OutOfSpace);
  EXPECT_EQ(Label->SpaceUsed(), 0);
  Label->ResetDrawComponent();
  // With generation complete, AfterBandPrint lowers the draw flag, so the component is not drawn
  // again.
  Label->GenerationComplete = true;
  Label->AfterBandPrint();
  EXPECT_FALSE(Label->DrawComponent);
  // The flag is already down here; the check shows that ResetDrawComponent does not raise it for a
  // hidden component.
  Label->SetVisible(false);
  Label->ResetDrawComponent();
  EXPECT_FALSE(Label->DrawComponent);
  Label->StartOfReport();
  EXPECT_TRUE(Label->FieldCheckArmed());
}

TEST_F(Printable, DataFieldsBelongToDataAwareComponents) {
  Label->SetDataField("Amount");
  // A plain label ignores the field name, while the database text below keeps it and shows it as
  // its caption, falling back to its own name when the field is empty.
  EXPECT_EQ(Label->GetDataField(), "");
  auto* text = new TTestDBText(&Form);
  text->SetBand(Detail);
  text->SetName("ppDBText1");
  text->SetDataField("Amount");
  EXPECT_EQ(text->GetDataField(), "Amount");
  EXPECT_EQ(text->CaptionValue(), "Amount");
  text->SetDataField("");
  EXPECT_EQ(text->CaptionValue(), "ppDBText1");
  EXPECT_EQ(text->GetDefaultPropHint(), ppLoadStr(203));
}
