/*
 * Checks how data pipelines order linked keys and how they present a dataset's fields to a report.
 * The link tests write detail and master keys directly and read the sign of the comparison. The
 * field tests open a pipeline over an in-memory dataset and follow reads, lookups, renames,
 * locating, closing and opening errors. Both fixtures set up traversal before opening the
 * pipelines, and their components belong to a form.
 */
#include <gtest/gtest.h>

#include "platform/core/Exceptions.h"
#include "platform/db/DBClient.h"
#include "report/data/ppDBPipe.h"
#include "report/model/ppExceptions.h"

namespace {

TppGUID Guid(const char* text) { return StringToGUID(text); }

// The server order looks at the last group first, so c sorts before d by 1 against 2 although its
// first group is far larger. The word order at the end starts from the other side and is unsigned:
// as a signed number 80000000 would be negative and sort before 00000001.
TEST(ppGUIDOrder, ServerOrderComparesEveryByteLastGroupFirst) {
  // Text order: bytes 10..15 are the last group, 8..9 the fourth.
  TppGUID a = Guid("{00000001-0000-0000-0000-000000000000}");
  TppGUID b = Guid("{00000002-0000-0000-0000-000000000000}");
  EXPECT_LT(ppCompareGUIDsServerOrder(a, b), 0);  // differ in bytes 0..9 only: still ordered
  TppGUID c = Guid("{FFFFFFFF-0000-0000-0000-000000000001}");
  TppGUID d = Guid("{00000000-0000-0000-0000-000000000002}");
  EXPECT_LT(ppCompareGUIDsServerOrder(c, d), 0);  // the last group decides first
  TppGUID e = Guid("{00000000-0000-0000-0100-000000000000}");
  TppGUID f = Guid("{00000000-0000-0001-0000-000000000000}");
  EXPECT_GT(ppCompareGUIDsServerOrder(e, f), 0);  // then bytes 8 and 9, before 6 and 7
  EXPECT_EQ(ppCompareGUIDsServerOrder(a, a), 0);
  // Word order: the first word as an unsigned number.
  EXPECT_LT(ppCompareGUIDWords(Guid("{00000001-FFFF-0000-0000-000000000000}"),
                               Guid("{80000000-0000-0000-0000-000000000000}")),
            0);
}

// Two open pipelines, the detail linked on two fields; keys are set directly.
class ppLinkKeysTest : public ::testing::Test {
protected:
  // Gives both datasets the same layout and one record, with G left null, and links detail to
  // master on K1 and then K2. The order of the AddLink calls is the order in which the keys are
  // compared.
  void SetUp() override {
    // Iterates over the addresses of the members, so the new datasets are stored in the fixture
    // itself.
    for (TClientDataSet** ds : {&masterData, &detailData}) {
      *ds = new TClientDataSet(&form);
      (*ds)->FieldDefs().Add("K1", TFieldType::ftString, 40);
      (*ds)->FieldDefs().Add("K2", TFieldType::ftString, 40);
      (*ds)->FieldDefs().Add("G", TFieldType::ftGuid, 38);
      (*ds)->CreateDataSet();
      (*ds)->AppendRecord({Variant("a"), Variant("b")});
    }
    master = Pipe(masterData);
    detail = Pipe(detailData);
    link1 = detail->AddLink(master, "K1", "K1");
    link2 = detail->AddLink(master, "K2", "K2");
    std::vector<TppDataPipeline*> all{master, detail};
    detail->InitTraversal(all);
    master->Open();
    detail->Open();
  }
  // The form owns both the data source and the pipeline, so the tests do not delete them.
  TppDBPipeline* Pipe(TClientDataSet* ds) {
    auto* source = new TDataSource(&form);
    source->SetDataSet(ds);
    auto* p = new TppDBPipeline(&form);
    p->SetDataSource(source);
    return p;
  }
  // Overwrites the current keys and compares them, so no dataset has to be moved. A negative
  // result means the detail lies before the master. The arguments come in pairs, detail then
  // master; the second pair defaults to equal values, which leaves the decision to the first link.
  int Compare(Variant d1, Variant m1, Variant d2 = Variant("x"), Variant m2 = Variant("x")) {
    detail->DetailKeys = std::vector<Variant>{d1, d2};
    detail->MasterKeys = std::vector<Variant>{m1, m2};
    return detail->CompareLinkKeys();
  }
  TComponent form{nullptr};
  TClientDataSet *masterData = nullptr, *detailData = nullptr;
  TppDBPipeline *master = nullptr, *detail = nullptr;
  TppMasterFieldLink *link1 = nullptr, *link2 = nullptr;
};

TEST_F(ppLinkKeysTest, SecondLinkDecidesWhenTheFirstIsEqualAndDescendingReverses) {
  EXPECT_LT(Compare(Variant("a"), Variant("a"), Variant("1"), Variant("2")), 0);
  // Descending order turns the sign of this link's result around: 1 against 2 was negative and
  // becomes positive.
  link2->SetDetailSortOrder(TppSortOrderType::soDescending);
  EXPECT_GT(Compare(Variant("a"), Variant("a"), Variant("1"), Variant("2")), 0);
  EXPECT_GT(Compare(Variant("b"), Variant("a"), Variant("1"), Variant("2")), 0);  // the first link decided
}

TEST_F(ppLinkKeysTest, NullDetailKeyLiesBeforeTheMaster) {
  // Null sorts before a value on either side, hence -1 and 1. Two nulls count as equal, and the
  // equal second pair then leaves 0.
  EXPECT_EQ(Compare(Variant::Null(), Variant("a")), -1);
  EXPECT_EQ(Compare(Variant("a"), Variant::Null()), 1);
  EXPECT_EQ(Compare(Variant::Null(), Variant::Null()), 0);
}

TEST_F(ppLinkKeysTest, AsciiCollationFoldsOnlySingleByteLetters) {
  link1->SetCollationType(TppCollationType::ctASCII);
  // Case is ignored under this collation until the link is made case-sensitive.
  EXPECT_EQ(Compare(Variant("abc"), Variant("ABC")), 0);
  link1->SetIsCaseSensitive(true);
  EXPECT_NE(Compare(Variant("abc"), Variant("ABC")), 0);
  link1->SetIsCaseSensitive(false);
  // Two Big5 characters whose trail bytes are 'a' and 'A'.
  EXPECT_NE(Compare(Variant(std::string("\xA4\x61")), Variant(std::string("\xA4\x41"))), 0);
}

TEST_F(ppLinkKeysTest, NumbersCompareAsNumbers) {
  link1->SetCollationType(TppCollationType::ctVariant);
  // As text "9" would sort after "10"; as numbers it comes before. The next check shows that a
  // double and an integer of equal value match.
  EXPECT_LT(Compare(Variant(9), Variant(10)), 0);
  EXPECT_EQ(Compare(Variant(2.0), Variant(2)), 0);
}

TEST_F(ppLinkKeysTest, GuidKeysUnderServerCollationCompareAllBytes) {
  // Both sides of the link move to the GUID field, so that the GUID collation applies to the key.
  link1->SetDetailFieldName("G");
  link1->SetMasterFieldName("G");
  link1->SetGuidCollationType(TppGuidCollationType::gcMSSQLServer);
  Variant a("{00000001-0000-0000-0000-000000000000}"), b("{00000002-0000-0000-0000-000000000000}");
  EXPECT_LT(Compare(a, b), 0);
  EXPECT_EQ(Compare(a, a), 0);
  // Under the server collation the texts are parsed as GUIDs, so malformed text throws instead of
  // getting some arbitrary order. Under gcString nothing is parsed, and "{ABC}" is acceptable.
  EXPECT_THROW(Compare(Variant("not a guid"), a), EConvertError);
  link1->SetGuidCollationType(TppGuidCollationType::gcString);
  EXPECT_EQ(Compare(Variant("{ABC}"), Variant("{abc}")), 0);  // text, case-insensitive
}

// Similar types can part ways: a plain memo stays a memo, while a formatted memo becomes a BLOB.
// An unknown type falls back to string.
TEST(ppFieldTypes, DatasetTypesMapToReportTypes) {
  struct {
    TFieldType From;
    TppDataType To;
  } cases[] = {{TFieldType::ftFmtMemo, TppDataType::dtBLOB},   {TFieldType::ftWideString, TppDataType::dtString},
               {TFieldType::ftTimeStamp, TppDataType::dtDateTime}, {TFieldType::ftAutoInc, TppDataType::dtLongint},
               {TFieldType::ftBCD, TppDataType::dtDouble},      {TFieldType::ftMemo, TppDataType::dtMemo},
               {TFieldType::ftGuid, TppDataType::dtGUID},       {TFieldType::ftLargeint, TppDataType::dtLargeInt},
               {TFieldType::ftUnknown, TppDataType::dtString}};
  // A failure prints the number of the dataset type, since the loop would not otherwise show which
  // case it was.
  for (const auto& c : cases) EXPECT_EQ(ppFieldTypeToDataType(c.From), c.To) << static_cast<int>(c.From);
}

// One dataset of varied fields under a pipeline.
class ppDBPipelineFieldsTest : public ::testing::Test {
protected:
  // Builds a dataset with two records and opens a pipeline on the first. The second record has
  // just a NAME, so its other fields serve the null tests. PIC has no value in either record.
  void SetUp() override {
    data = new TClientDataSet(&form);
    data->SetName("Bill");
    auto& d = data->FieldDefs();
    d.Add("NAME", TFieldType::ftString, 4);
    d.Add("QTY", TFieldType::ftInteger);
    d.Add("PAID", TFieldType::ftBoolean);
    d.Add("DUE", TFieldType::ftDate);
    d.Add("NOTE", TFieldType::ftMemo);
    d.Add("PIC", TFieldType::ftGraphic);
    data->CreateDataSet();
    // NAME takes three bytes here, one letter and one double-byte character, within a field of
    // four bytes.
    data->AppendRecord({Variant("A\xB3\x5C"), Variant(3), Variant(true), Variant::FromDateTime(45000), Variant("n")});
    data->AppendRecord({Variant("B")});
    source = new TDataSource(&form);
    source->SetDataSet(data);
    pipe = new TppDBPipeline(&form);
    pipe->SetName("ppDBPipeline1");
    pipe->SetUserName("DBPipeline1");
    pipe->SetDataSource(source);
    pipe->InitTraversal({pipe});
    pipe->Open();
    pipe->First();
  }
  TComponent form{nullptr};
  TClientDataSet* data = nullptr;
  TDataSource* source = nullptr;
  TppDBPipeline* pipe = nullptr;
};

TEST_F(ppDBPipelineFieldsTest, FieldsAreBuiltFromTheDataset) {
  ASSERT_EQ(pipe->GetFieldCount(), 6);
  // Lookup by name ignores case.
  TppField* qty = pipe->GetFieldForName("qty");
  ASSERT_NE(qty, nullptr);
  EXPECT_EQ(qty->DataType(), TppDataType::dtInteger);
  EXPECT_EQ(qty->Alignment(), TAlignment::taRightJustify);
  EXPECT_EQ(qty->DataPipeline(), pipe);
  // The component name joins the pipeline's name, "Field" and a position counted from 1, so QTY as
  // second field gets 2. Field indexes count from 0, which is why PAID below has index 2.
  EXPECT_EQ(qty->Name(), "ppDBPipeline1Field2");
  EXPECT_EQ(pipe->GetFieldForName("NAME")->FieldLength(), 4);
  EXPECT_FALSE(pipe->GetFieldForName("NOTE")->Searchable());
  EXPECT_TRUE(pipe->GetFieldForName("DUE")->Sortable());
  EXPECT_EQ(pipe->GetFieldIndex("PAID"), 2);
  // An unknown name gives -1 or dtNotKnown, not an exception.
  EXPECT_EQ(pipe->GetFieldIndex("nothing"), -1);
  EXPECT_EQ(pipe->GetFieldDataType("nothing"), TppDataType::dtNotKnown);
  EXPECT_EQ(pipe->GetDataSetName(), "Bill");
}

TEST_F(ppDBPipelineFieldsTest, ValuesByTypeAndEmptyValuesForNull) {
  EXPECT_EQ(pipe->GetFieldValue("QTY").VarType(), varInteger);
  EXPECT_EQ(pipe->GetFieldValue("DUE").VarType(), varDate);
  EXPECT_EQ(pipe->GetFieldValue("PAID").AsBoolean(), true);
  EXPECT_EQ(pipe->GetFieldValue("NOTE").AsString(), "n");
  EXPECT_TRUE(pipe->GetFieldValue("PIC").IsNull());  // pictures are read as pictures
  // The display values replace the boolean's text, the true text first, so the same field now
  // reads "Y".
  static_cast<TBooleanField*>(data->FieldByName("PAID"))->SetDisplayValues("Y;N");
  EXPECT_EQ(pipe->GetFieldValue("PAID").AsString(), "Y");
  pipe->Next();
  EXPECT_TRUE(pipe->GetFieldValue("DUE").IsNull());
  // GetFieldValue keeps the null, while FieldValues replaces it with the type's empty value, 0 for
  // a date. A picture has no such substitute and stays null.
  EXPECT_EQ(pipe->FieldValues("DUE"), Variant(0));
  EXPECT_EQ(pipe->FieldValues("NAME").AsString(), "B");
  EXPECT_TRUE(pipe->FieldValues("PIC").IsNull());
  EXPECT_TRUE(pipe->GetFieldIsNull("QTY"));
  EXPECT_EQ(pipe->GetFieldAsDouble("QTY"), 0.0);
  // The result is the dataset's own field object, not a copy. A field that is no picture gives
  // null.
  EXPECT_EQ(pipe->GetFieldAsPicture("PIC"), data->FieldByName("PIC"));
  EXPECT_EQ(pipe->GetFieldAsPicture("NAME"), nullptr);
  EXPECT_EQ(pipe->GetFieldAsString("unknown"), "");
}

TEST_F(ppDBPipelineFieldsTest, NoRecordsStateReadsNullEvenOnARecord) {
  // The record state takes precedence over the dataset: QTY holds 3 on this record but reads as
  // null, and NAME as an empty string.
  pipe->AddRecordState({TppRecordStateType::NoRecords});
  EXPECT_TRUE(pipe->GetFieldValue("QTY").IsNull());
  EXPECT_EQ(pipe->GetFieldAsString("NAME"), "");
}

TEST_F(ppDBPipelineFieldsTest, LocateCutsTheKeyToTheFieldSizeOnACharacterBoundary) {
  // Leaves the first record, so that record number 1 afterwards proves that Locate moved the
  // dataset.
  pipe->Next();
  // Five bytes into a four-byte field: "A許", not "A許" and half of 功.
  EXPECT_TRUE(pipe->Locate("NAME", Variant(std::string("A\xB3\x5C\xA5\x5C")), {}));
  EXPECT_EQ(data->RecNo(), 1);
  // An unknown field name makes Locate return false instead of throwing.
  EXPECT_FALSE(pipe->Locate("MISSING", Variant("x"), {}));
}

TEST_F(ppDBPipelineFieldsTest, RenamingAFieldMovesAnUncustomisedAlias) {
  TppField* f = pipe->GetFieldForName("QTY");
  // The alias follows the name as long as it has not been set by hand. After "Amount shown" is
  // assigned, a further rename leaves it alone.
  f->SetFieldName("AMOUNT");
  EXPECT_EQ(f->FieldAlias(), "AMOUNT");
  f->SetFieldAlias("Amount shown");
  f->SetFieldName("QTY");
  EXPECT_EQ(f->FieldAlias(), "Amount shown");
}

// Lookups by name and alias follow every change of the field list: fields
// added, removed, renamed and rebuilt; the first of two equal names wins.
TEST_F(ppDBPipelineFieldsTest, NameLookupsFollowChangesOfTheFieldList) {
  TppField* qty = pipe->GetFieldForName("qty");
  ASSERT_NE(qty, nullptr);
  // The field object stays the same and just its name changes, so the old name must stop matching
  // and the new one must lead to the same pointer. The alias moves along, as it was not
  // customised.
  qty->SetFieldName("AMOUNT");
  EXPECT_EQ(pipe->GetFieldForName("QTY"), nullptr);
  EXPECT_EQ(pipe->GetFieldForName("amount"), qty);
  EXPECT_EQ(pipe->GetFieldForAlias("Amount"), qty);
  qty->SetFieldAlias("Shown");
  EXPECT_EQ(pipe->GetFieldForAlias("AMOUNT"), nullptr);
  EXPECT_EQ(pipe->GetFieldForAlias("shown"), qty);

  // Fields are now added by hand, so automatic creation is switched off first. CreateField returns
  // an index, which GetFields turns into the field.
  pipe->SetAutoCreateFields(false);
  TppField* extra = pipe->GetFields(pipe->CreateField("EXTRA", TppDataType::dtDouble, 8));
  EXPECT_EQ(pipe->GetFieldForName("Extra"), extra);
  TppField* second = pipe->GetFields(pipe->CreateField("extra", TppDataType::dtDouble, 8));
  EXPECT_EQ(pipe->GetFieldForName("EXTRA"), extra);
  // Destroying the first of the two equal names must uncover the second; a lookup that still held
  // the deleted field would return a dangling pointer.
  delete extra;
  EXPECT_EQ(pipe->GetFieldForName("EXTRA"), second);
  // Detaching takes the field out of the pipeline without destroying it, so the test deletes it
  // itself.
  second->SetParent(nullptr);
  EXPECT_EQ(pipe->GetFieldForName("EXTRA"), nullptr);
  delete second;

  // A new dataset layout: the fields are built again and found under their new names.
  pipe->SetAutoCreateFields(true);
  // The old layout is closed before its definitions are replaced; CreateDataSet then opens the new
  // one, and Open makes the pipeline build its fields from it.
  data->Close();
  data->FieldDefs().Clear();
  data->FieldDefs().Add("PRICE", TFieldType::ftFloat);
  data->CreateDataSet();
  pipe->Open();
  EXPECT_EQ(pipe->GetFieldForName("NAME"), nullptr);
  ASSERT_NE(pipe->GetFieldForName("price"), nullptr);
  EXPECT_EQ(pipe->GetFieldForName("price")->DataType(), TppDataType::dtDouble);
}

TEST_F(ppDBPipelineFieldsTest, UnsupportedTypeAndCreatedFields) {
  pipe->SetAutoCreateFields(false);
  // The last argument ends up as the display width, and the double type brings right alignment.
  int index = pipe->CreateField("EXTRA", TppDataType::dtDouble, 12);
  TppField* f = pipe->GetFields(index);
  EXPECT_EQ(f->FieldName(), "EXTRA");
  EXPECT_EQ(f->DisplayWidth(), 12);
  EXPECT_EQ(f->Alignment(), TAlignment::taRightJustify);
  TppField a, b;
  a.SetFieldName("X");
  a.SetSortType(TppSortOrderType::soDescending);
  // Assign carries over the name and the sort order. Equality also covers the search flag, so
  // changing that alone makes the fields differ.
  b.Assign(&a);
  EXPECT_TRUE(b.IsEqual(&a));
  b.SetSearch(true);
  EXPECT_FALSE(b.IsEqual(&a));
}

TEST_F(ppDBPipelineFieldsTest, ClosingTheDatasetFromOutsideClosesThePipelineOnce) {
  struct TCounter : TObject {
    int Before = 0, After = 0;
    void B(TObject*) { ++Before; }
    void A(TObject*) { ++After; }
  } counter;
  pipe->BeforeClose = TNotifyEvent(&counter, &TCounter::B);
  pipe->AfterClose = TNotifyEvent(&counter, &TCounter::A);
  // The pipeline follows its dataset, so closing the dataset directly fires both close events and
  // makes the pipeline inactive.
  data->Close();
  EXPECT_EQ(counter.Before, 1);
  EXPECT_EQ(counter.After, 1);
  EXPECT_FALSE(pipe->GetActive());
  data->CreateDataSet();
  // With this set, the pipeline closes the dataset, whose own closing comes back to the pipeline
  // as in the first half. The counters must go from 1 to 2, not to 3.
  pipe->SetCloseDataSource(true);
  pipe->Open();
  pipe->Close();  // closes the dataset too, and still fires once
  EXPECT_EQ(counter.Before, 2);
  EXPECT_EQ(counter.After, 2);
  EXPECT_FALSE(data->Active());
  // The counter is a local object while the pipeline lives until the fixture's form is destroyed,
  // so the handlers are cleared before a later close could call into it.
  pipe->BeforeClose = pipe->AfterClose = TNotifyEvent();
}

TEST_F(ppDBPipelineFieldsTest, OpeningErrorsBecomeDataErrors) {
  data->Close();
  data->SetProviderName("Missing");
  try {
    // The provider cannot be found, so Open has to throw; reaching the next line fails the test.
    // The dataset's name is put in front of the message, which tells the reader which data failed.
    pipe->Open();
    FAIL();
  } catch (const EDataError& e) {
    EXPECT_EQ(e.Message(), "Bill: Missing data provider or data packet");
  }
}

TEST_F(ppDBPipelineFieldsTest, ListFindsByNameOrUserNameAndSkipsInvisible) {
  TppDataPipelineList list(pipe);
  // Component name and user name are separate lookups, and neither accepts the other's name.
  EXPECT_EQ(list.GetDataPipelineForName("ppDBPipeline1"), pipe);
  EXPECT_EQ(list.GetDataPipelineForName("DBPipeline1"), nullptr);
  EXPECT_EQ(list.GetDataPipelineForUserName("dbpipeline1"), pipe);
  EXPECT_EQ(list.GetDataPipelineForUserName("ppDBPipeline1"), nullptr);
  // A template names its master by component Name.
  auto* detail = new TppDBPipeline(&form);
  // The name is kept as text until a list is at hand to resolve it. The upper-case spelling shows
  // that the match ignores case.
  detail->PendingMasterName = "PPDBPIPELINE1";
  detail->ResolveMasterDataPipeline(list);
  EXPECT_EQ(detail->MasterDataPipeline(), pipe);
  pipe->SetVisible(false);
  // Hiding the pipeline takes effect in the list after a refresh, which leaves invisible pipelines
  // out.
  list.Refresh();
  EXPECT_EQ(list.GetDataPipelineForName("ppDBPipeline1"), nullptr);
}

}  // namespace
