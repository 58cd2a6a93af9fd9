#include <gtest/gtest.h>

#include "platform/db/DBClient.h"

namespace {

// Big5 characters whose trail byte is a backslash: 許 功.
const std::string kXu = "\xB3\x5C", kGong = "\xA5\x5C";

// A link that counts what its data source tells it.
class TCountingLink : public TDataLink {
public:
  int Active = 0, Inactive = 0, Changed = 0, Editing = 0;

protected:
  void ActiveChanged() override { (TDataLink::Active() ? Active : Inactive)++; }
  void DataSetChanged() override { ++Changed; }
  void EditingChanged() override { ++Editing; }
};

class DataSetTest : public ::testing::Test {
protected:
  void SetUp() override {
    ds.SetName("Items");
    ds.FieldDefs().Add("ID", TFieldType::ftInteger);
    ds.FieldDefs().Add("NAME", TFieldType::ftString, 10);
    ds.CreateDataSet();
    for (int i = 1; i <= 5; ++i) ds.AppendRecord({Variant(i), Variant("item" + std::to_string(i))});
    ds.First();
  }
  int Id() { return ds.FieldByName("ID")->AsInteger(); }

  TComponent owner{nullptr};
  TClientDataSet& ds = *new TClientDataSet(&owner);
};

TEST_F(DataSetTest, NavigatesWithBofEofAndRecNo) {
  EXPECT_TRUE(ds.Bof());
  EXPECT_FALSE(ds.Eof());
  EXPECT_EQ(ds.RecordCount(), 5);
  EXPECT_EQ(ds.RecNo(), 1);
  ds.Next();
  EXPECT_FALSE(ds.Bof());
  EXPECT_EQ(Id(), 2);
  EXPECT_EQ(ds.MoveBy(10), 3);  // only three records left to move over
  EXPECT_TRUE(ds.Eof());
  EXPECT_EQ(Id(), 5);
  EXPECT_EQ(ds.MoveBy(1), 0);
  EXPECT_EQ(ds.MoveBy(-2), -2);
  EXPECT_EQ(ds.RecNo(), 3);
  ds.Prior();
  ds.Prior();
  EXPECT_EQ(ds.MoveBy(-1), 0);
  EXPECT_TRUE(ds.Bof());
  ds.Last();
  EXPECT_TRUE(ds.Eof());
  EXPECT_EQ(ds.RecNo(), 5);
  ds.SetRecNo(2);
  EXPECT_EQ(Id(), 2);
}

TEST_F(DataSetTest, EmptyDatasetIsAtBothEndsAndEditInsertsFirstRecord) {
  TClientDataSet empty(nullptr);
  empty.FieldDefs().Add("F", TFieldType::ftString, 5);
  empty.CreateDataSet();
  EXPECT_TRUE(empty.Bof());
  EXPECT_TRUE(empty.Eof());
  EXPECT_EQ(empty.MoveBy(1), 0);
  EXPECT_EQ(empty.GetBookmark(), 0);
  empty.Edit();
  EXPECT_EQ(empty.State(), TDataSetState::dsInsert);
  empty.FieldByName("F")->SetAsString("x");
  empty.Post();
  EXPECT_EQ(empty.RecordCount(), 1);
  EXPECT_EQ(empty.FieldByName("F")->AsString(), "x");
}

TEST_F(DataSetTest, BookmarksSurviveInsertsAndDieWithTheirRecord) {
  ds.SetRecNo(4);
  TBookmark four = ds.GetBookmark();
  ds.First();
  TBookmark one = ds.GetBookmark();
  ds.Insert();  // before record 1
  ds.FieldByName("ID")->SetAsInteger(0);
  ds.Post();
  EXPECT_EQ(ds.CompareBookmarks(ds.GetBookmark(), one), -1);
  EXPECT_EQ(ds.CompareBookmarks(four, one), 1);
  EXPECT_EQ(ds.CompareBookmarks(0, one), -1);
  ds.GotoBookmark(four);
  EXPECT_EQ(Id(), 4);
  ds.Delete();
  EXPECT_FALSE(ds.BookmarkValid(four));
  EXPECT_THROW(ds.GotoBookmark(four), EDatabaseError);
  EXPECT_EQ(Id(), 5);  // the record after the deleted one
}

// Appended and deleted records, then one inserted in the middle: each bookmark
// finds its own record or none.
TEST_F(DataSetTest, BookmarksFindTheirRecordAfterAppendsDeletesAndInserts) {
  std::vector<TBookmark> marks;
  for (ds.First(); !ds.Eof(); ds.Next()) marks.push_back(ds.GetBookmark());
  ds.SetRecNo(2);
  ds.Delete();
  EXPECT_FALSE(ds.BookmarkValid(marks[1]));
  ds.GotoBookmark(marks[4]);
  EXPECT_EQ(Id(), 5);
  ds.SetRecNo(2);
  ds.Insert();
  ds.FieldByName("ID")->SetAsInteger(9);
  ds.Post();
  const TBookmark inserted = ds.GetBookmark();
  for (int i : {0, 2, 3, 4}) {
    ds.GotoBookmark(marks[i]);
    EXPECT_EQ(Id(), i + 1);
  }
  ds.GotoBookmark(inserted);
  EXPECT_EQ(Id(), 9);
  EXPECT_FALSE(ds.BookmarkValid(marks[1]));
}

TEST_F(DataSetTest, FieldLookupByName) {
  EXPECT_EQ(ds.FindField("name"), ds.Fields(1));
  EXPECT_EQ(ds.FindField("missing"), nullptr);
  try {
    ds.FieldByName("missing");
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "Items: Field 'missing' not found");
  }
  std::vector<std::string> names;
  ds.GetFieldNames(names);
  EXPECT_EQ(names, (std::vector<std::string>{"ID", "NAME"}));
}

// The lookup follows fields renamed and freed, and a new layout; the first of
// two equal names wins.
TEST_F(DataSetTest, FieldLookupFollowsTheFieldList) {
  TField* name = ds.FindField("NAME");
  name->SetFieldName("TITLE");
  EXPECT_EQ(ds.FindField("name"), nullptr);
  EXPECT_EQ(ds.FindField("title"), name);
  ds.Close();
  ds.FieldDefs().Clear();
  ds.FieldDefs().Add("CODE", TFieldType::ftString, 4);
  ds.FieldDefs().Add("code", TFieldType::ftInteger);
  ds.CreateDataSet();
  EXPECT_EQ(ds.FindField("ID"), nullptr);
  EXPECT_EQ(ds.FindField("Code"), ds.Fields(0));
  ds.Close();  // frees the fields it made
  EXPECT_EQ(ds.FindField("CODE"), nullptr);
}

// One name string asked again and again, as a component asks for its field,
// follows renames, a changed name and a new field list like a fresh string.
TEST_F(DataSetTest, RepeatedLookupsOfOneNameFollowChanges) {
  std::string asked = "name";
  TField* id = ds.FindField("ID");
  TField* name = ds.FindField(asked);
  ASSERT_EQ(name, ds.Fields(1));
  EXPECT_EQ(ds.FindField(asked), name);
  name->SetFieldName("TITLE");
  id->SetFieldName("NAME");
  EXPECT_EQ(ds.FindField(asked), id);
  name->SetFieldName("Name");  // now both; the first still wins
  EXPECT_EQ(ds.FindField(asked), id);
  asked = "title";
  EXPECT_EQ(ds.FindField(asked), nullptr);
  asked = "Name";
  EXPECT_EQ(ds.FindField(asked), id);
  ds.Close();
  ds.FieldDefs().Clear();
  ds.FieldDefs().Add("NAME", TFieldType::ftString, 4);
  ds.CreateDataSet();
  EXPECT_EQ(ds.FindField(asked), ds.Fields(0));
}

TEST_F(DataSetTest, LocateMatchesWholeCaseOrPrefixAndKeepsPositionOnMiss) {
  EXPECT_TRUE(ds.Locate("NAME", Variant("ITEM3"), {TLocateOption::loCaseInsensitive}));
  EXPECT_EQ(Id(), 3);
  EXPECT_FALSE(ds.Locate("NAME", Variant("ITEM4"), {}));
  EXPECT_EQ(Id(), 3);
  EXPECT_TRUE(ds.Locate("NAME", Variant("item5"), {TLocateOption::loPartialKey}));
  EXPECT_TRUE(ds.Locate("ID", Variant("2"), {}));  // the key converts to the field's type
  EXPECT_EQ(Id(), 2);
  EXPECT_TRUE(ds.Locate("ID;NAME", std::vector<Variant>{Variant(4), Variant("item4")}, {}));
  EXPECT_EQ(Id(), 4);
}

TEST_F(DataSetTest, PartialLocateNeverMatchesHalfACharacter) {
  ds.AppendRecord({Variant(6), Variant(kXu + kGong)});
  ds.AppendRecord({Variant(7), Variant(std::string("\xA4\x61"))});
  // The lead byte of 許 alone is no prefix of it.
  EXPECT_FALSE(ds.Locate("NAME", Variant(std::string("\xB3")), {TLocateOption::loPartialKey}));
  EXPECT_TRUE(ds.Locate("NAME", Variant(kXu), {TLocateOption::loPartialKey, TLocateOption::loCaseInsensitive}));
  // Folding case must not fold a trail byte that looks like a letter.
  EXPECT_FALSE(ds.Locate("NAME", Variant(std::string("\xA4\x41")), {TLocateOption::loCaseInsensitive}));
}

TEST_F(DataSetTest, LinksHearOpenCloseAndAreQuietWhileControlsAreDisabled) {
  TDataSource source(nullptr);
  TCountingLink link;
  link.SetDataSource(&source);
  source.SetDataSet(&ds);
  EXPECT_EQ(link.Active, 1);
  ds.DisableControls();
  ds.Next();
  ds.Next();
  ds.Last();
  EXPECT_EQ(link.Changed, 0);
  ds.EnableControls();
  EXPECT_EQ(link.Changed, 1);
  ds.Edit();
  EXPECT_EQ(link.Editing, 1);
  ds.Cancel();
  ds.Close();
  EXPECT_EQ(link.Inactive, 1);
}

TEST_F(DataSetTest, EventsRunInOrder) {
  struct TRecorder : TObject {
    std::string Log;
    void Before(TDataSet*) { Log += "<"; }
    void After(TDataSet*) { Log += ">"; }
    void Post(TDataSet*) { Log += "p"; }
  } rec;
  ds.BeforeClose = TDataSetNotifyEvent(&rec, &TRecorder::Before);
  ds.AfterClose = TDataSetNotifyEvent(&rec, &TRecorder::After);
  ds.BeforePost = TDataSetNotifyEvent(&rec, &TRecorder::Post);
  ds.Edit();
  ds.FieldByName("NAME")->SetAsString("changed");
  ds.Next();  // leaving a changed record posts it
  ds.Edit();
  ds.Next();  // an unchanged one is cancelled
  ds.Close();
  EXPECT_EQ(rec.Log, "p<>");
}

TEST_F(DataSetTest, EditingRulesAndTheirErrors) {
  EXPECT_THROW(ds.FieldByName("ID")->SetAsInteger(9), EDatabaseError);  // not editing
  TClientDataSet required(nullptr);
  required.FieldDefs().Add("KEY", TFieldType::ftString, 4, true);
  required.CreateDataSet();
  required.Append();
  try {
    required.Post();
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "Field 'KEY' must have a value");
  }
  required.Cancel();
  EXPECT_EQ(required.RecordCount(), 0);
  ds.Close();
  EXPECT_THROW(ds.First(), EDatabaseError);
}

}  // namespace
