/*
 * Checks the calc component, which prints either a system value such as the page number or a value
 * computed by its OnCalc handler. One group of tests covers how the custom type depends on the
 * calc type, another the computing and printing during a run. The last two cover ppConvertCalc,
 * which puts a system variable or a plain variable in the calc's place and does so only while the
 * report is not printing.
 */
#include "report/components/ppCalc.h"

#include <gtest/gtest.h>

#include "report/components/ppVar.h"
#include "report/model/ppBand.h"
#include "report/model/ppCustomReport.h"
#include "tests/report/components/TextsFixture.h"
#include "tests/support/RecordingDevice.h"

using namespace texts_test;

namespace {

using TTexts = std::vector<std::string>;

class TppCalcTest : public TTextsFixture {
protected:
  void PrintPages(int aCount) {
    StartRun();
    // The count has to be known before the first page starts, because a text such as "Page 3 of 3"
    // already contains it.
    State.PageCount = aCount;
    for (int i = 0; i < aCount; ++i) {
      StartPage();
      EndPage();
    }
  }
};

}  // namespace

TEST_F(TppCalcTest, PageSetDescPrintsAsTheSystemVariable) {
  auto* calc = Add<TppCalc>(Footer);
  calc->SetCalcType(TppCalcType::ctPageSetDesc);
  auto* variable = Add<TppSystemVariable>(Footer);
  variable->SetVarType(TppVarType::vtPageSetDesc);
  PrintPages(3);
  EXPECT_EQ(Texts(2, calc), TTexts{"Page 3 of 3"});
  EXPECT_EQ(Texts(2, calc), Texts(2, variable));
}

TEST_F(TppCalcTest, SystemKindsFormatTheirValues) {
  auto* date = Add<TppCalc>(Footer);
  // No calc type is set, so this mask formats the value of the default kind, which is a date and
  // time.
  date->SetDisplayFormat("yyyy.mm.dd");
  auto* pageNo = Add<TppCalc>(Footer);
  pageNo->SetCalcType(TppCalcType::ctPageNo);
  PrintPages(2);
  EXPECT_EQ(TextsOfAllPages(date), (TTexts{"2026.12.26", "2026.12.26"}));
  EXPECT_EQ(TextsOfAllPages(pageNo), (TTexts{"1", "2"}));
}

TEST_F(TppCalcTest, CustomTypeFollowsTheCalcType) {
  auto* calc = Add<TppCalc>(Footer);
  // For a system kind the custom type is derived and the setter has no effect. Only ctCustom takes
  // a type of its own, starting from string, and going back to ctDate derives it again.
  calc->SetCustomType(TppDataType::dtInteger);
  EXPECT_EQ(calc->GetCustomType(), TppDataType::dtDateTime);
  calc->SetCalcType(TppCalcType::ctCustom);
  EXPECT_EQ(calc->GetCustomType(), TppDataType::dtString);
  calc->SetCustomType(TppDataType::dtDouble);
  EXPECT_EQ(calc->GetCustomType(), TppDataType::dtDouble);
  calc->SetCalcType(TppCalcType::ctDate);
  calc->SetText("ignored");
  EXPECT_EQ(calc->AsString(), "");
  EXPECT_EQ(calc->GetCustomType(), TppDataType::dtDate);
}

TEST_F(TppCalcTest, OldTemplatesGetTheCustomTypeOfTheirCalcType) {
  auto* calc = Add<TppCalc>(Footer);
  // While loading, the type is kept as given, even though string does not fit a page count.
  // ConvertFromVersion(3000) leaves it so, and 2500 replaces it with the integer type that fits.
  calc->SetState(TComponentStateItem::csLoading, true);
  calc->SetCalcType(TppCalcType::ctPageCount);
  calc->SetCustomType(TppDataType::dtString);
  calc->SetState(TComponentStateItem::csLoading, false);
  calc->ConvertFromVersion(3000);
  EXPECT_EQ(calc->GetCustomType(), TppDataType::dtString);
  calc->ConvertFromVersion(2500);
  EXPECT_EQ(calc->GetCustomType(), TppDataType::dtInteger);
}

TEST_F(TppCalcTest, CustomCalcStartsFromAResetValueEachTime) {
  auto* calc = Add<TppCalc>(Footer);
  calc->SetCalcType(TppCalcType::ctCustom);
  calc->SetCustomType(TppDataType::dtInteger);
  struct THandler : TObject {
    void Calc(TObject* aSender) {
      auto* calc = static_cast<TppCalc*>(aSender);
      calc->AsInteger += 5;
      // Clearing the flag inside the handler comes too late for the current call, whose reset has
      // already happened, and takes effect from the next one.
      if (Accumulate) calc->SetResetOnCompute(false);
    }
    bool Accumulate = false;
  } handler;
  calc->OnCalc = TNotifyEvent(&handler, &THandler::Calc);
  calc->Compute();
  EXPECT_EQ(calc->AsInteger, 0);  // only while printing
  StartRun();
  calc->Compute();
  calc->Compute();
  EXPECT_EQ(calc->AsInteger, 5);
  handler.Accumulate = true;
  calc->Compute();
  // The first of these two calls still resets and gives 0 + 5 = 5, then switches the reset off;
  // the second adds to that and gives 10. The page printed afterwards shows this 10, so printing
  // does not compute again.
  calc->Compute();
  EXPECT_EQ(calc->AsInteger, 10);
  StartPage();
  EndPage();
  EXPECT_EQ(Texts(0, calc), TTexts{"10"});
}

TEST_F(TppCalcTest, ConversionReplacesTheCalcInItsBand) {
  auto* pageNo = Add<TppCalc>(Footer);
  pageNo->SetName("ppCalc1");
  pageNo->SetCalcType(TppCalcType::ctPageNo);
  pageNo->SetmmBounds(1000, 2000, 30000, 4000);
  auto* custom = Add<TppCalc>(Footer);
  custom->SetName("ppCalc2");
  custom->SetCalcType(TppCalcType::ctCustom);
  custom->SetCustomType(TppDataType::dtInteger);
  struct THandler : TObject {
    void Calc(TObject*) {}
  } handler;
  custom->OnCalc = TNotifyEvent(&handler, &THandler::Calc);
  // Both calcs are about to be replaced, so the fixture's list must not go on holding them.
  Components.clear();

  // The calc type picks the replacement: page number becomes a system variable, ctCustom a
  // TppVariable. The new component takes over name, band and bounds, and the band still holds two
  // objects because the old one leaves it.
  auto* system = dynamic_cast<TppSystemVariable*>(ppConvertCalc(pageNo));
  ASSERT_NE(system, nullptr);
  EXPECT_EQ(Footer->ObjectCount(), 2);
  EXPECT_EQ(system->Name(), "ppCalc1");
  EXPECT_EQ(system->GetVarType(), TppVarType::vtPageNo);
  EXPECT_EQ(system->Band(), Footer);
  EXPECT_EQ(system->mmLeft(), 1000);
  EXPECT_EQ(system->mmWidth(), 30000);
  auto* variable = dynamic_cast<TppVariable*>(ppConvertCalc(custom));
  ASSERT_NE(variable, nullptr);
  EXPECT_EQ(variable->GetDataType(), TppDataType::dtInteger);
  // The handler is carried over into OldOnCalc, so a converted report keeps its calculation.
  EXPECT_TRUE(variable->OldOnCalc == TNotifyEvent(&handler, &THandler::Calc));
  EXPECT_EQ(Footer->ObjectCount(), 2);
}

TEST_F(TppCalcTest, NoConversionWhileTheReportPrints) {
  auto* calc = Add<TppCalc>(Footer);
  StartRun();
  EXPECT_EQ(ppConvertCalc(calc), nullptr);
  EXPECT_EQ(calc->Band(), Footer);
}
