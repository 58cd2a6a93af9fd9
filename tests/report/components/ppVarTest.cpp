/*
 * Drives report variables and system variables through simulated print runs and compares the texts
 * that reach the recording device. A typical test fills a table, adds a variable to a band, sets
 * its calculation and reset timings, then starts the run and prints records or bare pages. An
 * event handler builds the value while records are traversed, and the band holding the variable
 * decides how often its text appears: once per record in the detail, once per page in the footer.
 * Other tests set and read properties directly, without a run.
 */
#include "report/components/ppVar.h"

#include <gtest/gtest.h>

#include "platform/db/DBClient.h"
#include "report/data/ppDBPipe.h"
#include "report/model/ppPrinterSetup.h"
#include "report/model/ppBand.h"
#include "report/model/ppCache.h"
#include "report/model/ppCustomReport.h"
#include "report/model/ppGroup.h"
#include "tests/report/model/LayoutFixture.h"
#include "report/model/raParamList.h"
#include "tests/report/components/TextsFixture.h"
#include "tests/support/RecordingDevice.h"

using namespace texts_test;

namespace {

using TTexts = std::vector<std::string>;

// Adds the current record's N to the value.
struct TAdder : TObject {
  // The running value comes in through aValue and goes back out through it, so the handler keeps
  // no sum of its own. Resetting the variable is therefore enough to begin a new total: from 0, a
  // record with N = 3 gives 3.
  void Calc(TObject* aSender, Variant& aValue) {
    auto* variable = static_cast<TppVariable*>(aSender);
    aValue = aValue.AsDouble() + Pipeline->GetFieldValue("N").AsDouble();
    ++Calls;
    (void)variable;
  }
  // Calc dereferences this without a check, so it must be set before the first calculation; Total
  // does that.
  TppDBPipeline* Pipeline = nullptr;
  int Calls = 0;
};

class TppVariableTest : public TTextsFixture {
protected:
  // Builds a double variable that sums N with the given calculation and reset timings. The
  // pipeline pointer is copied at this moment, so the tests call Numbers first. Variables made in
  // one test would share the single Adder and its Calls counter, but their sums stay apart because
  // the variables hold them.
  TppVariable* Total(TppBand* aBand, TppVarEventType aCalc, TppVarEventType aReset) {
    auto* variable = Add<TppVariable>(aBand);
    variable->SetDataType(TppDataType::dtDouble);
    variable->SetCalcType(aCalc);
    variable->SetResetType(aReset);
    Adder.Pipeline = Pipeline;
    variable->OnCalc = TppVarCalcEvent(&Adder, &TAdder::Calc);
    return variable;
  }
  void Numbers(std::vector<double> aValues) {
    std::vector<std::vector<Variant>> rows;
    for (double v : aValues) rows.push_back({v});
    MakeTable({{"N", TFieldType::ftFloat}}, rows);
  }
  TAdder Adder;
};

}  // namespace

TEST_F(TppVariableTest, RunningTotalOverTheReport) {
  Numbers({1, 2, 3, 4, 5});
  // The reset waits for the end of the report, so nothing clears the sum between records: 1,
  // 1+2=3, 3+3=6, 6+4=10, 10+5=15.
  TppVariable* running = Total(Detail, TppVarEventType::veTraversal, TppVarEventType::veReportEnd);
  StartRun();
  PrintTable(5);
  EXPECT_EQ(TextsOfAllPages(running), (TTexts{"1", "3", "6", "10", "15"}));
}

TEST_F(TppVariableTest, PageTotalsResetAtThePageEnd) {
  Numbers({1, 2, 3, 4, 5});
  TppVariable* page = Total(Footer, TppVarEventType::veTraversal, TppVarEventType::vePageEnd);
  StartRun();
  // Two records per page split the values into 1+2, 3+4 and 5. The footer has to print before the
  // page-end reset takes effect, or it would show the cleared value.
  PrintTable(2);
  EXPECT_EQ(TextsOfAllPages(page), (TTexts{"3", "7", "5"}));
}

TEST_F(TppVariableTest, ARecordRolledBackAtThePageEndStartsTheNextPageTotal) {
  Numbers({10, 20, 40, 5});
  TppVariable* page = Total(Footer, TppVarEventType::veTraversal, TppVarEventType::vePageEnd);
  StartRun();
  StartPage();
  PrintRecord();
  PrintRecord();
  PrintRecord();
  // The total stands at 10+20+40=70 here. The event makes the variable take the third record back,
  // leaving 30 for this page, and carry the 40 over. Page two then prints 40+5=45; without the
  // carry it would show 5, and without the rollback page one would show 70.
  Engine->SendEventNotify(Engine, TppEventID::evDynamicBandRegenerated, nullptr);
  EXPECT_TRUE(page->RolledBack());
  EndPage();
  StartPage();
  PrintRecord();
  EndPage();
  EXPECT_EQ(TextsOfAllPages(page), (TTexts{"30", "45"}));
}

TEST_F(TppVariableTest, EqualTimingsResetBeforeCalculating) {
  Numbers({1, 2, 3});
  // Calculation and reset share one timing, so the order within it matters. Resetting first leaves
  // the current record's own value; the opposite order would clear the sum before it is printed.
  TppVariable* last = Total(Detail, TppVarEventType::veTraversal, TppVarEventType::veTraversal);
  StartRun();
  PrintTable(5);
  EXPECT_EQ(TextsOfAllPages(last), (TTexts{"1", "2", "3"}));
}

TEST_F(TppVariableTest, TheScriptEventWritesTheValueThroughItsVarParameter) {
  Numbers({1, 2});
  auto* counter = Add<TppVariable>(Detail);
  counter->SetDataType(TppDataType::dtInteger);
  // Stands in for a script handler: the value arrives as the parameter "Value", and writing it
  // back into the list is what changes the variable. From 0, the first record gives 10 and the
  // second 20, so the written value also persists between records.
  struct TScript : TObject {
    void Heard(TObject*, TppCommunicator*, TppEventID aEventID, TraParamList* aParams) {
      if (aEventID != TppEventID::evOnCalc) return;
      const int index = aParams->IndexOf("Value");
      aParams->Set<Variant>(index, Variant(aParams->Get<Variant>(index).AsInteger() + 10));
    }
  } script;
  TppCommunicator listener;
  // The mask selects the events the listener receives, so evOnCalc must be included for Heard to
  // run on a calculation.
  listener.EventMask().Include(TppEventID::evOnCalc);
  listener.OnEventNotify = TppEventNotifyEvent(&script, &TScript::Heard);
  counter->AddEventNotify(&listener);
  StartRun();
  PrintTable(5);
  EXPECT_EQ(TextsOfAllPages(counter), (TTexts{"10", "20"}));
}

TEST_F(TppVariableTest, LegacyHandlerRunsWithoutOnCalc) {
  Numbers({1});
  auto* variable = Add<TppVariable>(Detail);
  struct THandler : TObject {
    void Calc(TObject* aSender) { static_cast<TppVariable*>(aSender)->SetAsString("legacy"); }
  } handler;
  // OnCalc stays unset, which lets this older event run. It passes just the sender, so the handler
  // has to store its result through the variable's setter.
  variable->OldOnCalc = TNotifyEvent(&handler, &THandler::Calc);
  StartRun();
  PrintTable(5);
  EXPECT_EQ(TextsOfAllPages(variable), TTexts{"legacy"});
}

TEST_F(TppVariableTest, StringVariablesCalculateAtEachPageStartOnlyWhilePrinting) {
  Numbers({1, 2, 3, 4});
  auto* variable = Add<TppVariable>(Header);
  variable->SetCalcType(TppVarEventType::veReportStart);
  struct THandler : TObject {
    void Calc(TObject*, Variant& aValue) { aValue = "p" + std::to_string(++Calls); }
    int Calls = 0;
  } handler;
  variable->OnCalc = TppVarCalcEvent(&handler, &THandler::Calc);
  // No run has started, so the page start must not reach the handler.
  variable->StartOfPage();
  EXPECT_EQ(handler.Calls, 0);
  StartRun();
  // Calculations made by the start of the run are counted apart, so the difference below covers
  // page starts alone: four records at two per page make two pages.
  const int atStart = handler.Calls;
  PrintTable(2);
  EXPECT_EQ(handler.Calls - atStart, 2);
}

TEST_F(TppVariableTest, BlankWhenZeroBlanksNumbersNotStrings) {
  auto* number = Add<TppVariable>(Header);
  number->SetDataType(TppDataType::dtInteger);
  number->SetBlankWhenZero(true);
  auto* text = Add<TppVariable>(Header);
  text->SetBlankWhenZero(true);
  text->SetAsString("0");
  StartRun();
  // Set again so that the page prints "0" even if starting the run has reset the value. The number
  // relies on its zero value and must come out blank.
  text->SetAsString("0");
  StartPage();
  EndPage();
  EXPECT_EQ(Texts(0, number), TTexts{""});
  EXPECT_EQ(Texts(0, text), TTexts{"0"});
}

TEST_F(TppVariableTest, DataTypeAndAccessorRules) {
  auto* variable = Add<TppVariable>(Header);
  // dtVariant is not kept as a variable's type; it falls back to dtString.
  variable->SetDataType(TppDataType::dtVariant);
  EXPECT_EQ(variable->GetDataType(), TppDataType::dtString);
  // The typed setter also switches the data type, here from string to date and time.
  variable->SetAsDateTime(EncodeDate(2026, 1, 2));
  EXPECT_EQ(variable->GetDataType(), TppDataType::dtDateTime);
  variable->SetDataType(TppDataType::dtInteger);
  // Conversion to the current type happens on assignment, so text that is no integer throws here
  // and not at a later read. Null is accepted and reads as 0.
  EXPECT_THROW(variable->SetValue(Variant("abc")), EVariantError);
  variable->SetValue(Variant::Null());
  EXPECT_EQ(variable->AsInteger(), 0);
  variable->SetDataType(TppDataType::dtChar);
  variable->SetValue(Variant("xyz"));
  EXPECT_EQ(variable->AsChar(), "x");
}

TEST_F(TppVariableTest, CalcOrderIsClampedToTheBandsVariables) {
  std::vector<TppVariable*> variables;
  for (int i = 0; i < 3; ++i) variables.push_back(Add<TppVariable>(Detail));
  // Three variables in the band allow orders 0 to 2, so -5 becomes 0 and 99 becomes 2.
  variables[1]->SetCalcOrder(-5);
  EXPECT_EQ(variables[1]->GetCalcOrder(), 0);
  variables[1]->SetCalcOrder(99);
  EXPECT_EQ(variables[1]->GetCalcOrder(), 2);
  // Moving the middle variable to the end changes the order in which the variables are notified,
  // so the first one now has the smaller sort key.
  EXPECT_LT(variables[0]->GetEventNotifySortKey(), variables[1]->GetEventNotifySortKey());
}

TEST_F(TppVariableTest, PageCacheRestoresTheNumbersButNotTheString) {
  auto* variable = Add<TppVariable>(Footer);
  TppCacheManager cache;
  cache.SetCacheables({variable});
  variable->SetAsDouble(12.5);
  variable->SetAsString("kept");
  // The type is set after both setters, so the page is saved with the variable as a double
  // whatever type those setters left behind.
  variable->SetDataType(TppDataType::dtDouble);
  variable->SaveToCache(1);
  variable->SetAsDouble(99);
  variable->SetAsString("changed");
  variable->RestoreFromCache(1);
  EXPECT_EQ(variable->AsDouble(), 12.5);
  EXPECT_EQ(variable->AsString(), "changed");
}

TEST_F(TppVariableTest, LookAheadSwitchesTheReportToTwoPasses) {
  auto* variable = Add<TppVariable>(Header);
  // Looking ahead needs values from a finished first pass, so the setter changes the report's pass
  // setting as a side effect.
  variable->SetLookAhead(true);
  EXPECT_EQ(Report->PassSetting(), TppPassSettingType::psTwoPass);
}

TEST_F(TppVariableTest, LookAheadShowsTheFinalValueOfTheInterval) {
  Numbers({1, 2, 3});
  TppVariable* total = Total(Header, TppVarEventType::veTraversal, TppVarEventType::veReportEnd);
  total->SetLookAhead(true);
  StartRun(true);
  PrintTable(5);
  // Texts of the first pass are dropped, and the pipeline goes back to its first record so that
  // the second pass reads the same data. The header prints before the details, yet shows 1+2+3=6
  // because the first pass has already found the final value.
  Device->Clear();
  StartSecondPass();
  Pipeline->First();
  PrintTable(5);
  EXPECT_EQ(TextsOfAllPages(total), TTexts{"6"});
}

// System variables

namespace {

struct TSystemCase {
  TppVarType VarType;
  std::string DisplayFormat;
  std::string Expected;
};

class TppSystemVariableTest : public TTextsFixture, public ::testing::WithParamInterface<TSystemCase> {};

}  // namespace

TEST_P(TppSystemVariableTest, PrintsOnPageTwoOfThree) {
  const TSystemCase& c = GetParam();
  auto* variable = Add<TppSystemVariable>(Footer);
  variable->SetVarType(c.VarType);
  variable->SetDisplayFormat(c.DisplayFormat);
  Report->GetPrinterSetup()->SetDocumentName("Bill 42");
  StartRun();
  // No first pass counts pages here, so the total is written straight into the state after the run
  // has started.
  State.PageCount = 3;
  for (int i = 0; i < 3; ++i) {
    StartPage();
    EndPage();
  }
  EXPECT_EQ(Texts(1, variable), TTexts{c.Expected});
}

// The second page of three is checked. A page set ignores the number format "0000", while the date
// and time cases follow theirs. Those cases share one moment, 2026-12-26 09:30:15, which the run
// must supply. In the formats nn stands for minutes.
INSTANTIATE_TEST_SUITE_P(
    Types, TppSystemVariableTest,
    ::testing::Values(TSystemCase{TppVarType::vtPageNo, "", "2"}, TSystemCase{TppVarType::vtPageCount, "", "3"},
                      TSystemCase{TppVarType::vtPageSet, "", "2 of 3"},
                      TSystemCase{TppVarType::vtPageSet, "0000", "2 of 3"},
                      TSystemCase{TppVarType::vtPageSetDesc, "", "Page 2 of 3"},
                      TSystemCase{TppVarType::vtPageNoDesc, "", "Page 2"},
                      TSystemCase{TppVarType::vtDate, "", "2026/12/26"},
                      TSystemCase{TppVarType::vtTime, "hh:nn", "09:30"},
                      TSystemCase{TppVarType::vtDateTime, "yyyy-mm-dd hh:nn:ss", "2026-12-26 09:30:15"},
                      TSystemCase{TppVarType::vtPrintDateTime, "dd/mm hh:nn", "26/12 09:30"},
                      TSystemCase{TppVarType::vtDocumentName, "", "Bill 42"}));

TEST(TppSystemVariable, OutsidePrintingThePageTextsAreOfPageOne) {
  // Without a report or a run there is no page state to ask, so page and count both fall back to
  // 1.
  TppSystemVariable variable;
  variable.SetVarType(TppVarType::vtPageSetDesc);
  EXPECT_EQ(variable.GetText(), "Page 1 of 1");
  variable.SetVarType(TppVarType::vtPageCount);
  EXPECT_EQ(variable.GetText(), "1");
}

TEST_F(TTextsFixture, PageSetSwitchesToTwoPassesButPageCountDoesNot) {
  auto* variable = Add<TppSystemVariable>(Footer);
  // The page count alone leaves the report at one pass. It is set first because the later switch
  // to a page set changes the pass setting.
  variable->SetVarType(TppVarType::vtPageCount);
  EXPECT_EQ(Report->PassSetting(), TppPassSettingType::psOnePass);
  variable->SetVarType(TppVarType::vtPageSet);
  EXPECT_EQ(Report->PassSetting(), TppPassSettingType::psTwoPass);
}

TEST_F(TTextsFixture, SystemVariableOnFormatRunsForPageTexts) {
  auto* variable = Add<TppSystemVariable>(Footer);
  variable->SetUserName("SystemVariable1");
  variable->SetVarType(TppVarType::vtPageNoDesc);
  EXPECT_EQ(variable->GetDescription(), "SystemVariable1: PageNoDesc");
  struct THandler : TObject {
    // aText holds the finished page text on entry and is replaced by reference, so "Page 1"
    // becomes "[Page 1]".
    void Format(TObject*, const std::string&, TppDataType, const Variant&, std::string& aText) { aText = "[" + aText + "]"; }
  } handler;
  variable->OnFormat = TppFormatEvent(&handler, &THandler::Format);
  StartRun();
  StartPage();
  EndPage();
  EXPECT_EQ(Texts(0, variable), TTexts{"[Page 1]"});
}

TEST_F(TppVariableTest, GroupTimingsListenToTheGivenGroup) {
  Numbers({1, 2, 3, 4});
  TppVariable* groupTotal = Total(Footer, TppVarEventType::veTraversal, TppVarEventType::veGroupStart);
  TppGroup* group = layout_test::AddGroup(*Report, Form);
  // Ties the group timing to this group's events; veGroupStart resets on the event before the
  // break.
  groupTotal->SetResetComponent(group);
  StartRun();
  StartPage();
  PrintRecord();
  PrintRecord();
  EXPECT_EQ(groupTotal->AsDouble(), 3);
  group->SendEventNotify(group, TppEventID::evAfterGroupBreak, nullptr);  // not its reset event
  EXPECT_EQ(groupTotal->AsDouble(), 3);
  group->SendEventNotify(group, TppEventID::evBeforeGroupBreak, nullptr);
  EXPECT_EQ(groupTotal->AsDouble(), 0);
  // The reset left 0, so the third record brings the value to 0+3=3. Without the reset it would be
  // 1+2+3=6.
  PrintRecord();
  EXPECT_EQ(groupTotal->AsDouble(), 3);
}
