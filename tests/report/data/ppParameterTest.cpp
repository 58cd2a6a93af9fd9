/*
 * Checks how TppParameter keeps its value in step with its data type, and how TppParameterList
 * finds, adds and copies parameters. A parameter starts as empty text; SetDataType converts the
 * value it holds, and SetValue converts an incoming value to the current type. The list compares
 * names without regard to case. In insert mode an unknown name yields a spare parameter, which
 * joins the list once it is given a value that is not null.
 */
#include <gtest/gtest.h>

#include "platform/core/Exceptions.h"
#include "report/data/ppParameter.h"
#include "report/model/ppExceptions.h"

namespace {

// One parameter runs through all the types, so each step starts from the value the last one left.
TEST(ppParameter, ChangingTypeConvertsTheValue) {
  TppParameter p;
  EXPECT_EQ(p.Value(), Variant(std::string()));
  p.SetDataType(TppDataType::dtInteger);  // the empty text becomes 0
  EXPECT_EQ(p.Value().VarType(), varInteger);
  EXPECT_EQ(p.Value().AsInteger(), 0);
  p.SetDataType(TppDataType::dtString);  // and 0 the empty text, not "0"
  EXPECT_EQ(p.Value().AsString(), "");
  // The type is text at this point, so "12" is held as text until the next line turns it into a
  // number.
  p.SetValue(Variant("12"));
  p.SetDataType(TppDataType::dtInteger);
  EXPECT_EQ(p.Value().AsInteger(), 12);
  p.SetDataType(TppDataType::dtBoolean);
  EXPECT_EQ(p.Value().VarType(), varBoolean);
  p.SetDataType(TppDataType::dtDateTime);
  EXPECT_EQ(p.Value().VarType(), varDate);
}

TEST(ppParameter, LettersDoNotBecomeANumber) {
  TppParameter p;
  p.SetValue(Variant("abc"));
  // The conversion has to fail before the new type is kept, or the parameter would claim to be an
  // integer while holding "abc".
  EXPECT_ANY_THROW(p.SetDataType(TppDataType::dtInteger));
  EXPECT_EQ(p.DataType(), TppDataType::dtString);
  EXPECT_EQ(p.Value().AsString(), "abc");
}

TEST(ppParameter, UnsupportedTypesAreRefused) {
  TppParameter p;
  try {
    p.SetDataType(TppDataType::dtMemo);
    FAIL();
  } catch (const EParameterError& e) {
    EXPECT_EQ(e.Message(), "TppParameter.SetDataType: dtMemo data type is not supported");
  }
  EXPECT_EQ(p.DataType(), TppDataType::dtString);
}

TEST(ppParameter, NullKeepsTheValue) {
  TppParameter p;
  p.SetDataType(TppDataType::dtDouble);
  p.SetValue(Variant(2.5));
  // Null sets a flag and leaves 2.5 readable. The next real value clears the flag, and "7" arrives
  // as a double because the type is still dtDouble.
  p.SetValue(Variant::Null());
  EXPECT_TRUE(p.ValueIsNull());
  EXPECT_DOUBLE_EQ(p.Value().AsDouble(), 2.5);
  p.SetValue(Variant("7"));
  EXPECT_FALSE(p.ValueIsNull());
  EXPECT_EQ(p.Value().VarType(), varDouble);
}

TEST(ppParameter, TypeSetWhileReadingIsStoredWithoutConversion) {
  TppParameter p;
  p.SetValue(Variant("abc"));
  // With csReading set, the type is stored alone: "abc", which makes the same call throw in
  // LettersDoNotBecomeANumber, is still there after the flag is cleared.
  p.SetState(TComponentStateItem::csReading, true);
  p.SetDataType(TppDataType::dtInteger);
  p.SetState(TComponentStateItem::csReading, false);
  EXPECT_EQ(p.DataType(), TppDataType::dtInteger);
  EXPECT_EQ(p.Value().AsString(), "abc");
}

TEST(ppParameterList, AddFindAndRemoveIgnoringCase) {
  TppParameterList list;
  list.Add("BillNo", TppDataType::dtString, Variant("B001"));
  list.Add("Kind", TppDataType::dtInteger, Variant(2));
  EXPECT_EQ(list.Count(), 2);
  EXPECT_TRUE(list.InList("billno"));
  EXPECT_EQ(list.GetValues("KIND").AsInteger(), 2);
  EXPECT_EQ(list.ItemsByIndex(1)->Name(), "Kind");
  EXPECT_EQ(list.ItemsByIndex(0)->GetUserName(), "BillNo");
  try {
    // Differs from BillNo in case alone and still counts as a duplicate. The message shows the
    // name as it was passed in.
    list.AddName("BILLNO");
    FAIL();
  } catch (const EParameterError& e) {
    EXPECT_EQ(e.Message(), "TppParameterList.Add: a Parameter named, BILLNO, already exists.");
  }
  list.Remove("billNo");
  EXPECT_EQ(list.Count(), 1);
}

TEST(ppParameterList, InsertModeAddsOnTheFirstAssignedValue) {
  TppParameterList list;
  EXPECT_EQ(list.GetValues("Other").AsString(), "");  // the fresh spare's value
  // Points at the spare until a value arrives. The list then takes in this same object, so p stays
  // valid as item 0, and another parameter becomes the spare.
  TppParameter* p = list.GetItems("Fresh");
  EXPECT_EQ(list.Count(), 0);  // reading adds nothing
  p->SetValue(Variant::Null());
  EXPECT_EQ(list.Count(), 0);
  p->SetValue(Variant("set"));
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.ItemsByIndex(0), p);
  EXPECT_EQ(list.GetItems("fresh")->Value().AsString(), "set");
  EXPECT_NE(list.SpareParameter(), p);
  // Without insert mode an unknown name throws, whether the item or its value is asked for.
  list.SetInsertMode(false);
  try {
    list.GetItems("Missing");
    FAIL();
  } catch (const EParameterError& e) {
    EXPECT_EQ(e.Message(), "TppParameterList.GetItemForName: No parameter named, Missing, exists");
  }
  EXPECT_THROW(list.GetValues("Missing"), EParameterError);
}

TEST(ppParameterList, AssignCopiesEveryParameterInOrder) {
  TppParameterList a, b;
  a.Add("One", TppDataType::dtInteger, Variant(1));
  a.Add("Two", TppDataType::dtString, Variant("2"));
  a.ItemsByIndex(1)->PickList()->Add("2");
  a.ItemsByIndex(1)->PickList()->Add("3");
  // Present to show that Assign replaces the target's contents instead of adding to them; a null
  // source then leaves the list empty.
  b.Add("Old", TppDataType::dtString, Variant("x"));
  b.Assign(&a);
  ASSERT_EQ(b.Count(), 2);
  EXPECT_EQ(b.ItemsByIndex(0)->Name(), "One");
  EXPECT_EQ(b.ItemsByIndex(0)->Value().AsInteger(), 1);
  EXPECT_EQ(b.ItemsByIndex(1)->PickList()->Count(), 2);
  EXPECT_FALSE(b.InList("Old"));
  b.Assign(nullptr);
  EXPECT_EQ(b.Count(), 0);
}

}  // namespace
