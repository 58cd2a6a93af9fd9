/*
 * Prints data-bound texts and calculations through a small report and compares the strings that
 * land on its pages. A printing test fills the pipeline with MakeTable, puts components on a band,
 * starts a run, and reads the result back from the device by page or for all pages together.
 * PrintTable feeds the whole table with a given number of records per page, while tests that must
 * act between two records call StartPage, PrintRecord and EndPage themselves. Other tests skip
 * printing and query design captions, descriptions, restored state or the look-ahead list
 * directly.
 */
#include "report/components/ppDBText.h"

#include <gtest/gtest.h>

#include "platform/db/DBClient.h"
#include "report/components/ppDBCalc.h"
#include "report/data/ppDBPipe.h"
#include "report/model/ppBand.h"
#include "report/model/ppCustomReport.h"
#include "report/model/ppGroup.h"
#include "tests/report/components/TextsFixture.h"
#include "tests/report/model/LayoutFixture.h"
#include "tests/support/RecordingDevice.h"

using namespace texts_test;

namespace {

using TTexts = std::vector<std::string>;

// Component set-up and a whole run in one call for the tests below. The derived fixtures reuse
// both helpers, so a change here reaches the formatting, counting and calculation tests alike.
class TppDBTextTest : public TTextsFixture {
protected:
  // An empty format leaves the text to the default formatting of the field's type. The component
  // goes on the detail band, so it is printed once per record.
  TppDBText* Text(const std::string& aField, const std::string& aFormat = "") {
    auto* text = Add<TppDBText>(Detail);
    text->SetDataField(aField);
    text->SetDisplayFormat(aFormat);
    return text;
  }
  // Starts and ends a run of its own, so handlers and properties must be set before the call. The
  // default of 100 records keeps the small tables here on a single page.
  TTexts PrintAll(TppCustomComponent* aComponent, int aPerPage = 100) {
    StartRun();
    PrintTable(aPerPage);
    EndRun();
    return TextsOfAllPages(aComponent);
  }
};

struct TFormatCase {
  TFieldType FieldType;
  Variant Value;
  std::string DisplayFormat;
  std::string Expected;
};

class TppDBTextFormatTest : public TppDBTextTest, public ::testing::WithParamInterface<TFormatCase> {};

}  // namespace

TEST_P(TppDBTextFormatTest, PrintsTheFieldFormattedByItsType) {
  const TFormatCase& c = GetParam();
  // Only string fields get a length. The 20 leaves room for the longest string case, and the other
  // types pass 0.
  MakeTable({{"F", c.FieldType, c.FieldType == TFieldType::ftString ? 20 : 0}}, {{c.Value}});
  TppDBText* text = Text("F", c.DisplayFormat);
  EXPECT_EQ(PrintAll(text), TTexts{c.Expected});
}

// The string cases must come out byte for byte. The second byte of the first Big5 character is 5C,
// the same value as a backslash, so treating it as an escape would damage the text. The last case
// shows that Null prints as empty even when a date format is set.
INSTANTIATE_TEST_SUITE_P(
    DataTypes, TppDBTextFormatTest,
    ::testing::Values(TFormatCase{TFieldType::ftInteger, int32_t(1234567), "#,0", "1,234,567"},
                      TFormatCase{TFieldType::ftInteger, int32_t(42), "", "42"},
                      TFormatCase{TFieldType::ftFloat, 3.14159, "0.00", "3.14"},
                      TFormatCase{TFieldType::ftString, "Big5 \xA6\x5C\xB8\xD5", "", "Big5 \xA6\x5C\xB8\xD5"},
                      TFormatCase{TFieldType::ftString, "0", "", "0"},
                      TFormatCase{TFieldType::ftBoolean, true, "Yes;No", "Yes"},
                      TFormatCase{TFieldType::ftDate, Variant::FromDateTime(EncodeDate(2026, 3, 5)), "", "2026/03/05"},
                      TFormatCase{TFieldType::ftDate, Variant::FromDateTime(EncodeDate(2026, 3, 5)), "dd.mm.yy",
                                  "05.03.26"},
                      TFormatCase{TFieldType::ftDateTime, Variant::Null(), "yyyy", ""}));

// The option looks at the field's type, not at the characters. Integer 0 turns into an empty text,
// while the string "0" stays, although both components have the option on.
TEST_F(TppDBTextTest, BlankWhenZeroBlanksNumericZerosOnly) {
  MakeTable({{"N", TFieldType::ftInteger}, {"S", TFieldType::ftString, 5}}, {{int32_t(0), "0"}, {int32_t(7), "1"}});
  TppDBText* number = Text("N");
  TppDBText* digits = Text("S");
  number->SetBlankWhenZero(true);
  digits->SetBlankWhenZero(true);
  StartRun();
  PrintTable(10);
  EXPECT_EQ(TextsOfAllPages(number), (TTexts{"", "7"}));
  EXPECT_EQ(TextsOfAllPages(digits), (TTexts{"0", "1"}));
}

TEST_F(TppDBTextTest, OnFormatReceivesTheDisplayFormatUnapplied) {
  MakeTable({{"N", TFieldType::ftFloat}}, {{2.5}});
  TppDBText* text = Text("N", "0.000");
  // Records what the event passes in and then replaces the text, so one run proves both
  // directions. With 2.5 and format "0.000" the handler sees "2.5", not "2.500", and its "<2.5>"
  // is printed without further formatting.
  struct THandler : TObject {
    void Format(TObject*, const std::string& aFormat, TppDataType aType, const Variant&, std::string& aText) {
      Seen = aText + "|" + aFormat + "|" + std::to_string(static_cast<int>(aType));
      aText = "<" + aText + ">";
    }
    std::string Seen;
  } handler;
  text->OnFormat = TppFormatEvent(&handler, &THandler::Format);
  EXPECT_EQ(PrintAll(text), TTexts{"<2.5>"});
  EXPECT_EQ(handler.Seen, "2.5|0.000|" + std::to_string(static_cast<int>(TppDataType::dtDouble)));
}

// A value is compared with the record just before it, not with all values printed so far. That is
// why the last A, which follows a B, is printed again.
TEST_F(TppDBTextTest, RepeatedValuesAreSuppressed) {
  MakeTable({{"S", TFieldType::ftString, 5}}, {{"A"}, {"A"}, {"B"}, {"B"}, {"A"}});
  TppDBText* text = Text("S");
  text->SetSuppressRepeatedValues(true);
  EXPECT_EQ(PrintAll(text), (TTexts{"A", "B", "A"}));
}

// With two records per page, page 0 holds A, A and prints one A. Page 1 holds A, B, and its A is
// printed although it repeats the record before it, because a new page has begun.
TEST_F(TppDBTextTest, ReprintOnSubsequentRepeatsAValueOnANewPage) {
  MakeTable({{"S", TFieldType::ftString, 5}}, {{"A"}, {"A"}, {"A"}, {"B"}});
  TppDBText* text = Text("S");
  text->SetSuppressRepeatedValues(true);
  text->SetReprintOnSubsequent(true);
  StartRun();
  PrintTable(2);
  EXPECT_EQ(Texts(0, text), TTexts{"A"});
  EXPECT_EQ(Texts(1, text), (TTexts{"A", "B"}));
}

// The first record holds the very word "Ignore". It must print and serve as a prior value like
// other data, so the ignored state cannot be told from the text alone.
TEST_F(TppDBTextTest, ATextValueIgnoreIsAnOrdinaryValue) {
  MakeTable({{"S", TFieldType::ftString, 8}}, {{"Ignore"}, {"B"}, {"B"}});
  TppDBText* text = Text("S");
  text->SetSuppressRepeatedValues(true);
  text->SetResetGroup(layout_test::AddGroup(*Report, Form));
  EXPECT_EQ(PrintAll(text), (TTexts{"Ignore", "B"}));
}

// Restoring from the cache with suppression and a reset group puts the text in the ignored state.
// Compute then reports the value as a repeat, although this run has printed nothing yet.
// ResetValue ends that state, so a group break lets values print again.
TEST_F(TppDBTextTest, RegeneratedPageWithGroupSuppressionHoldsRepeatsBack) {
  MakeTable({{"S", TFieldType::ftString, 8}}, {{"A"}, {"B"}});
  TppDBText* text = Text("S");
  text->SetSuppressRepeatedValues(true);
  text->SetResetGroup(layout_test::AddGroup(*Report, Form));
  StartRun();
  text->RestoreFromCache(0);
  EXPECT_TRUE(text->PriorValueIgnored());
  text->Compute();
  EXPECT_TRUE(text->PriorValueSame);
  text->ResetValue();
  EXPECT_FALSE(text->PriorValueIgnored());
}

namespace {

// Counts the texts it makes.
class TCountingText : public TppDBText {
public:
  using TppDBText::TppDBText;
  // The count goes up before the inherited text is built, and the result is passed on unchanged,
  // so counting does not alter what is printed. Made is mutable because this override is const.
  std::string GetDefaultText() const override {
    ++Made;
    return TppDBText::GetDefaultText();
  }
  mutable int Made = 0;
};

// Receives both the get-text event and the communicator notifications. GetText logs the text
// before it appends "!", so Seen holds the plain values while the page shows the changed ones.
struct TTextLog : TObject {
  void GetText(TObject*, std::string& aText) {
    Seen.push_back(aText);
    aText += "!";
  }
  void Heard(TObject*, TppCommunicator*, TppEventID aEventID, TraParamList*) { Events.push_back(ppEventNo(aEventID)); }
  TTexts Seen;
  std::vector<int> Events;
};

}  // namespace

// A detail and a header text over three records, their counts from the run on.
class TppDBTextMadeTest : public TppDBTextTest {
protected:
  void SetUp() override {
    MakeTable({{"S", TFieldType::ftString, 5}}, {{"A"}, {"A"}, {"B"}});
    // The counters are cleared after the field is set, so texts made during set-up do not disturb
    // the exact counts below.
    for (TCountingText** text : {&detail, &header}) {
      *text = Add<TCountingText>(text == &detail ? Detail : Header);
      (*text)->SetDataField("S");
      (*text)->Made = 0;
    }
  }
  TCountingText* detail = nullptr;
  TCountingText* header = nullptr;
  TTextLog log;
};

// Without suppression, reset group, handlers, listeners or event code, a text
// is made only to be drawn.
TEST_F(TppDBTextMadeTest, OnlyForDrawingWhenNothingObservesThem) {
  EXPECT_EQ(PrintAll(detail), (TTexts{"A", "A", "B"}));
  EXPECT_EQ(TextsOfAllPages(header), TTexts{"A"});
  EXPECT_EQ(detail->Made, 3);
  EXPECT_EQ(header->Made, 1);
}

// A get-text handler sees the prior-value step's texts before the drawn one:
// per record the computed, the measured and the drawn text.
TEST_F(TppDBTextMadeTest, ForEveryStepWithAGetTextHandler) {
  // Three records with three steps each give the nine calls. Each call starts from the plain field
  // value, which is why the log never shows "A!" and the marks do not pile up.
  detail->OnGetText = TppGetTextEvent(&log, &TTextLog::GetText);
  EXPECT_EQ(PrintAll(detail), (TTexts{"A!", "A!", "B!"}));
  EXPECT_EQ(detail->Made, 9);
  EXPECT_EQ(log.Seen, (TTexts{"A", "A", "A", "A", "A", "A", "B", "B", "B"}));
}

// The header: three computed records, then measured and drawn on its page.
TEST_F(TppDBTextMadeTest, ForEveryStepWithAGetTextListenerOrSuppression) {
  TppCommunicator listener;
  listener.EventMask().Include(TppEventID::evOnGetText);
  listener.OnEventNotify = TppEventNotifyEvent(&log, &TTextLog::Heard);
  // The listener is attached to the header only, so the detail text stays unobserved in this first
  // run. It is detached again before the second half, which is about suppression alone.
  header->AddEventNotify(&listener);
  EXPECT_EQ(PrintAll(header), TTexts{"A"});
  EXPECT_EQ(header->Made, 5);
  EXPECT_EQ(log.Events, std::vector<int>(5, 53));
  header->RemoveEventNotify(&listener);

  detail->SetSuppressRepeatedValues(true);
  // The first run also drew this text, so its count is cleared to measure the second run alone.
  // Three computed, three measured and two drawn texts make 8.
  detail->Made = 0;
  StartRun();
  PrintTable(10);
  // The device still holds the page of the first run as page 0, so the second run's page is number
  // 1.
  EXPECT_EQ(Texts(1, detail), (TTexts{"A", "B"}));
  EXPECT_EQ(detail->Made, 8);  // the second A is not drawn
}

// Without a data field the caption falls back to the user name. Once a field is set the alias
// wins, and the description joins both.
TEST_F(TppDBTextTest, DesignCaptionIsTheUserNameOrTheFieldAlias) {
  MakeTable({{"Qty", TFieldType::ftInteger}}, {{int32_t(1)}});
  Report->AddState(ppstDesignShown);
  TppDBText* text = Text("");
  text->AddState(ppstDesignShown);
  text->SetUserName("DBText1");
  EXPECT_EQ(text->GetText(), "DBText1");
  text->SetDataField("Qty");
  EXPECT_EQ(text->GetText(), "Qty");
  EXPECT_EQ(text->GetDescription(), "DBText1: Qty");
}

// Data-field calculations

namespace {

class TppDBCalcTest : public TppDBTextTest {
protected:
  // The field defaults to "N", the numeric column of most tables here. An empty name gives a
  // calculation without a field, which a count accepts.
  TppDBCalc* Calc(TppBand* aBand, TppDBCalcType aType, const std::string& aField = "N") {
    auto* calc = Add<TppDBCalc>(aBand);
    calc->SetDataField(aField);
    calc->SetDBCalcType(aType);
    return calc;
  }
};

}  // namespace

// Over 4, 2, 2 and 9 the sum is 17 and the average 17 / 4 = 4.25. The count has no field and still
// reaches 4, so it counts records rather than values.
TEST_F(TppDBCalcTest, AggregatesTheTraversedValues) {
  MakeTable({{"N", TFieldType::ftFloat}}, {{4.0}, {2.0}, {2.0}, {9.0}});
  TppDBCalc* sum = Calc(Footer, TppDBCalcType::dcSum);
  TppDBCalc* count = Calc(Footer, TppDBCalcType::dcCount, "");
  TppDBCalc* minimum = Calc(Footer, TppDBCalcType::dcMinimum);
  TppDBCalc* maximum = Calc(Footer, TppDBCalcType::dcMaximum);
  TppDBCalc* average = Calc(Footer, TppDBCalcType::dcAverage);
  StartRun();
  PrintTable(10);
  EXPECT_EQ(TextsOfAllPages(sum), TTexts{"17"});
  EXPECT_EQ(TextsOfAllPages(count), TTexts{"4"});
  EXPECT_EQ(TextsOfAllPages(minimum), TTexts{"2"});
  EXPECT_EQ(TextsOfAllPages(maximum), TTexts{"9"});
  EXPECT_EQ(TextsOfAllPages(average), TTexts{"4.25"});
}

// A Null raises the divisor but not the sum: (5 + 7) / 3 = 4.0. Leaving it out of the divisor
// would give 6.0.
TEST_F(TppDBCalcTest, NullValuesCountButAddNothing) {
  MakeTable({{"N", TFieldType::ftFloat}}, {{5.0}, {Variant::Null()}, {7.0}});
  TppDBCalc* average = Calc(Footer, TppDBCalcType::dcAverage);
  average->SetDisplayFormat("0.0");
  StartRun();
  PrintTable(10);
  EXPECT_EQ(TextsOfAllPages(average), TTexts{"4.0"});
  EXPECT_EQ(average->Divisor, 3);
}

// The reset comes after the 1 has been taken in. The 8 must then become the new start, and the 6
// replaces it. Keeping the old value would print 1, and starting from zero would print 0.
TEST_F(TppDBCalcTest, FirstValueAfterAResetStartsTheMinimum) {
  MakeTable({{"N", TFieldType::ftFloat}}, {{1.0}, {8.0}, {6.0}});
  TppDBCalc* minimum = Calc(Footer, TppDBCalcType::dcMinimum);
  StartRun();
  StartPage();
  PrintRecord();
  minimum->ResetValue();
  PrintRecord();
  PrintRecord();
  EndPage();
  EXPECT_EQ(TextsOfAllPages(minimum), TTexts{"6"});
}

TEST_F(TppDBCalcTest, ARolledBackRecordLeavesThePageFooterTotal) {
  MakeTable({{"N", TFieldType::ftFloat}}, {{10.0}, {20.0}, {40.0}});
  TppDBCalc* sum = Calc(Footer, TppDBCalcType::dcSum);
  StartRun();
  StartPage();
  PrintRecord();
  PrintRecord();
  PrintRecord();
  // Sent after the third record, this event takes back only that record's share: 10 + 20 + 40
  // falls to 30 before the footer is printed.
  Engine->SendEventNotify(Engine, TppEventID::evDynamicBandRegenerated, nullptr);
  EndPage();
  EXPECT_EQ(TextsOfAllPages(sum), TTexts{"30"});
}

// The table is empty, so the calculations keep their initial values. A zero count prints "0", a
// zero sum is blank only because the option is set, and a zero date is empty without it.
TEST_F(TppDBCalcTest, BlankWhenZeroAndZeroDatesPrintNothing) {
  MakeTable({{"N", TFieldType::ftFloat}, {"D", TFieldType::ftDate}}, {});
  TppDBCalc* blank = Calc(Footer, TppDBCalcType::dcSum);
  blank->SetBlankWhenZero(true);
  TppDBCalc* zero = Calc(Footer, TppDBCalcType::dcCount, "");
  TppDBCalc* date = Calc(Footer, TppDBCalcType::dcMaximum, "D");
  StartRun();
  StartPage();
  EndPage();
  EXPECT_EQ(TextsOfAllPages(blank), TTexts{""});
  EXPECT_EQ(TextsOfAllPages(zero), TTexts{"0"});
  EXPECT_EQ(TextsOfAllPages(date), TTexts{""});
}

TEST_F(TppDBCalcTest, DescriptionsAndDesignCaptions) {
  TppDBCalc* count = Calc(Footer, TppDBCalcType::dcCount, "");
  count->SetUserName("DBCalc1");
  TppDBCalc* sum = Calc(Footer, TppDBCalcType::dcSum, "Amount");
  sum->SetUserName("DBCalc2");
  EXPECT_EQ(count->GetDescription(), "DBCalc1: Count(*)");
  EXPECT_EQ(sum->GetDescription(), "DBCalc2: Sum(Amount)");
  Report->AddState(ppstDesignShown);
  EXPECT_EQ(count->GetText(), "Count*)");
  EXPECT_EQ(sum->GetText(), "Sum(Amount)");
}

TEST_F(TppDBCalcTest, LookAheadShowsThePageTotalInTheHeaderOfATwoPassReport) {
  MakeTable({{"N", TFieldType::ftFloat}}, {{1.0}, {2.0}, {4.0}, {8.0}});
  TppDBCalc* total = Calc(Header, TppDBCalcType::dcSum);
  total->SetLookAhead(true);
  EXPECT_EQ(Report->PassSetting(), TppPassSettingType::psTwoPass);
  StartRun(true);
  PrintTable(2);
  // The first pass must have recorded 1 + 2 = 3 for page 1 by now. A key that was not recorded
  // yields "0" instead of an error.
  EXPECT_EQ(total->GetLookAheadValue(ppLookAheadKey("", 1, 0)), "3");
  EXPECT_EQ(total->GetLookAheadValue("never"), "0");
  // Dropping the pages of the first pass makes page numbers 0 and 1 below mean the second pass.
  // The pipeline is rewound as well, since the first pass has read it to the end.
  Device->Clear();
  StartSecondPass();
  Pipeline->First();
  PrintTable(2);
  EXPECT_EQ(Texts(0, total), TTexts{"3"});
  // The header's key is the page: the total so far at the page's end.
  EXPECT_EQ(Texts(1, total), TTexts{"15"});
}

TEST_F(TppDBCalcTest, LookAheadOfAOnePassReportPrintsTheRunningValue) {
  MakeTable({{"N", TFieldType::ftFloat}}, {{1.0}, {2.0}});
  TppDBCalc* total = Calc(Header, TppDBCalcType::dcSum);
  total->SetLookAhead(true);
  // This has to follow SetLookAhead, which switches the report to two passes. In one pass no list
  // is built, and the header, printed before the records, shows the running value 0.
  Report->SetPassSetting(TppPassSettingType::psOnePass);
  StartRun();
  PrintTable(2);
  EXPECT_EQ(total->LookAheadList(), nullptr);
  EXPECT_EQ(TextsOfAllPages(total), TTexts{"0"});
}

// The list relies on items being looked up in the order they were added. Finding "b" detaches "a"
// from the owner, so the count drops from 2 to 1. For one key the value with the higher middle
// argument stays: "5" recorded with 2 is not replaced by "9" recorded with 1. A missing key
// returns the caller's default.
TEST(TppLookAheadList, FindItemDetachesTheItemsBeforeTheMatch) {
  TppCommunicator owner;
  TppLookAheadList list(&owner);
  list.AddItem("a", 1, "1");
  list.AddItem("b", 1, "2");
  EXPECT_EQ(owner.GetEventNotifyCount(), 2);
  EXPECT_EQ(list.FindItem("b"), list.Items(1));
  EXPECT_EQ(owner.GetEventNotifyCount(), 1);
  list.RecordValue("b", 2, "5");
  EXPECT_EQ(list.LookupValue("b", 0, "?"), "5");
  list.RecordValue("b", 1, "9");
  EXPECT_EQ(list.LookupValue("b", 0, "?"), "5");
  EXPECT_EQ(list.LookupValue("c", 0, "?"), "?");
  list.Clear();
  EXPECT_EQ(owner.GetEventNotifyCount(), 0);
}

TEST_F(TppDBCalcTest, TheResetGroupsBreakRestartsTheTotal) {
  MakeTable({{"N", TFieldType::ftFloat}}, {{1.0}, {2.0}, {4.0}});
  TppDBCalc* sum = Calc(Footer, TppDBCalcType::dcSum);
  TppGroup* group = layout_test::AddGroup(*Report, Form);
  sum->SetResetGroup(group);
  StartRun();
  StartPage();
  PrintRecord();
  PrintRecord();
  // The break is sent by hand between the second and third record. It discards 1 + 2, so the
  // footer prints 4 rather than 7.
  group->SendEventNotify(group, TppEventID::evAfterGroupBreak, nullptr);
  PrintRecord();
  EndPage();
  EXPECT_EQ(TextsOfAllPages(sum), TTexts{"4"});
}
