/*
 * Checks the event table, in which each event has a fixed number and a name, and the parameter
 * lists built from it. The numbers have gaps, so a lookup by number may find nothing, and names
 * repeat, so a name alone does not identify an event. Parameter lists can be requested by event ID
 * or by script name, and both ways return null when there is nothing to describe.
 */
#include "report/model/ppEvents.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(TppEvents, TableNumbersAndNames) {
  // These 34 numbers have no table entry. With 143 numbers from 0 to 142, that leaves 109 entries.
  const std::set<int> neverSent = {46, 47, 50, 51, 52, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65,
                                   73, 74, 76, 77, 78, 79, 80, 81, 82, 83, 106, 107, 108, 110, 112, 137, 138};
  int previous = -1;
  for (const TppEventInfo& e : ppEventTable()) {
    // A strict comparison, so it catches duplicate numbers as well as entries out of order.
    EXPECT_GT(ppEventNo(e.ID), previous);
    previous = ppEventNo(e.ID);
  }
  EXPECT_EQ(previous, 142);
  // Works in both directions: a listed number must not be found, and an unlisted one must be.
  for (int n = 0; n <= 142; ++n)
    EXPECT_EQ(ppFindEventInfo(n) == nullptr, neverSent.count(n) == 1) << n;
  EXPECT_EQ(ppEventTable().size(), 143u - neverSent.size());

  struct TNamed {
    TppEventID ID;
    int Number;
    const char* Name;
  };
  // AfterPrint is the name of both 0 and 23, which is why the number is checked along with the
  // name.
  for (TNamed c : {TNamed{TppEventID::evAfterPrint, 0, "AfterPrint"}, TNamed{TppEventID::evBandAfterPrint, 23, "AfterPrint"},
                   TNamed{TppEventID::evBandBeforePrint, 24, "BeforePrint"}, TNamed{TppEventID::evOnGetText, 53, "OnGetText"},
                   TNamed{TppEventID::evOnNoData, 87, "OnNoData"}, TNamed{TppEventID::evNameChanged, 111, "NameChanged"},
                   TNamed{TppEventID::evOnInitializeParameters, 136, "OnInitializeParameters"},
                   TNamed{TppEventID::evOnMailMerge, 142, "OnMailMerge"}}) {
    EXPECT_EQ(ppEventNo(c.ID), c.Number);
    EXPECT_EQ(ppEventName(c.ID), c.Name);
  }
  // A gap inside the range and a number past its end both give an empty name.
  EXPECT_EQ(ppEventName(46), "");
  EXPECT_EQ(ppEventName(255), "");
}

TEST(TppEvents, ParameterListsByNumberAndByScriptName) {
  // Null covers an event without parameters as well as an unknown name, so a caller cannot tell
  // the two apart from the result.
  EXPECT_EQ(ppCreateEventParamList(TppEventID::evOnStartPage), nullptr);
  EXPECT_EQ(ppCreateEventParamList("OnStartPage"), nullptr);
  EXPECT_EQ(ppCreateEventParamList("NoSuchEvent"), nullptr);

  auto noData = ppCreateEventParamList(TppEventID::evOnNoData);
  ASSERT_NE(noData, nullptr);
  ASSERT_EQ(noData->Count(), 4);
  std::string names;
  for (int i = 0; i < noData->Count(); ++i) names += noData->Names(i) + (noData->Params(i).IsVar ? "(var) " : " ");
  EXPECT_EQ(names, "aDialog aShowDialog(var) aDrawCommand aAddDrawCommand(var) ");
  EXPECT_EQ(noData->Params(0).DataType, TraDataType::daClass);
  EXPECT_EQ(noData->Params(0).ClassType, &TObject::ClassInfo());

  auto page = ppCreateEventParamList(TppEventID::evDevicePageReceived);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->Params(0).DataType, TraDataType::daObject);
  EXPECT_TRUE(page->Params(0).IsConst);

  // The lookup ignores case, as "ongettext" shows, and these names share one shape: a string the
  // handler may change.
  for (const char* name : {"OnGetRichText", "ongettext", "OnSaveText"}) {
    auto text = ppCreateEventParamList(name);
    ASSERT_NE(text, nullptr) << name;
    EXPECT_EQ(text->Names(0), "Text");
    EXPECT_EQ(text->Params(0).DataType, TraDataType::daString);
    EXPECT_TRUE(text->Params(0).IsVar);
  }
  auto lookAhead = ppCreateEventParamList("LookAheadValue");
  ASSERT_NE(lookAhead, nullptr);
  EXPECT_EQ(lookAhead->Count(), 3);
  EXPECT_EQ(lookAhead->Params(1).DataType, TraDataType::daInteger);
}
