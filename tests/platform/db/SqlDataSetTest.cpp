/*
 * Tests the dataset chain that reads bills: a client dataset asks a provider by name, the provider
 * runs a SQL dataset, and that uses the connection. SetUp builds the chain anew for each test, on
 * one demo database shared by the suite. ReadBill bypasses the stored query: it passes another
 * command text and a bound number to the provider and loads the result into Bills. Query is a
 * separate path on the same connection, used for direct statements.
 */
#include "platform/db/Provider.h"
#include "platform/db/SqlExpr.h"

#include "tests/platform/db/DemoDatabase.h"

#include <gtest/gtest.h>

namespace {

// The database side of the bill fax form: connection, SQL dataset, provider,
// bill dataset, and the store query.
class SqlDataSet : public testing::Test {
protected:
  static void SetUpTestSuite() { Demo = std::make_unique<TDemoDatabase>(); }
  static void TearDownTestSuite() { Demo.reset(); }

  void SetUp() override {
    Connection = new TSQLConnection(&Form);
    Connection->SetName("SQLConnection1");
    Connection->SetDriverName("Interbase");
    Connection->SetGetDriverFunc("getSQLDriverINTERBASE");
    Connection->SetLoginPrompt(false);
    // The parameters are set directly, so these tests name no connection and write no connections
    // file.
    Connection->Params().SetValue("Database", Demo->File());
    Connection->Params().SetValue("User_Name", "SYSDBA");
    Connection->Params().SetValue("SQLDialect", "3");
    DataSet = new TSQLDataSet(&Form);
    DataSet->SetName("SQLDataSet1");
    DataSet->SetSQLConnection(Connection);
    DataSet->SetMaxBlobSize(-1);
    // The number stands in the text as a quoted literal, so opening the stored query needs no
    // parameters.
    DataSet->SetCommandText(BillQuery(0, "'200010100001'"));
    Provider = new TDataSetProvider(&Form);
    Provider->SetName("DataSetProvider1");
    Provider->SetDataSet(DataSet);
    // ReadBill depends on this option, as GetRecords refuses a command text without it.
    Provider->SetOptions({TProviderOption::poAllowCommandText});
    Bills = new TClientDataSet(&Form);
    Bills->SetName("ClientDataSet1");
    // The client dataset is given its provider only by name, so this must equal the name set on
    // Provider above; both have the same Form as owner.
    Bills->SetProviderName("DataSetProvider1");
    Query = new TSQLQuery(&Form);
    Query->SetName("SQLQuery1");
    Query->SetSQLConnection(Connection);
  }

  // The bill query of a kind run for a bill number, into the bill dataset.
  void ReadBill(int kind, const std::string& number) {
    TParams params;
    // The parameter name must match :BILLID in the query text below.
    params.CreateParam(TFieldType::ftString, "BILLID").SetAsString(number);
    Bills->Close();
    Bills->SetData(Provider->GetRecords(BillQuery(kind, ":BILLID"), params));
  }

  static std::unique_ptr<TDemoDatabase> Demo;
  TComponent Form{nullptr};
  TSQLConnection* Connection;
  TSQLDataSet* DataSet;
  TDataSetProvider* Provider;
  TClientDataSet* Bills;
  TSQLQuery* Query;
};

std::unique_ptr<TDemoDatabase> SqlDataSet::Demo;

TEST_F(SqlDataSet, TheBillDatasetOpensWithTheStoredQuery) {
  Bills->Open();
  EXPECT_EQ(Bills->RecordCount(), 3);
  EXPECT_EQ(Bills->FieldByName("MASTERBILLID")->AsString(), "200010100001");
  EXPECT_EQ(Bills->FieldByName("PROVIDER_FAX")->AsString(), "02-2345-6789");
  EXPECT_FALSE(DataSet->Active());  // the provider closes what it opened
}

TEST_F(SqlDataSet, EachKindsBillQueryWithABoundNumber) {
  struct TCase {
    int Kind;
    std::string Bill;
    int Lines;
    std::string OrderFax, ProviderFax;
    const char* TaxTag;
  };
  const TCase cases[] = {
      {0, "200010100002", 60, "", "04-2222-3333", kTaxTags[1]},
      {1, "200010150001", 2, "", "02-2345-6789", nullptr},
      {2, "200010210002", 1, "04-2222-3335", "04-2222-3333", nullptr},
      {3, "200010250001", 3, "07-333-4445", "", kTaxTags[3]},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Bill);
    ReadBill(c.Kind, c.Bill);
    ASSERT_EQ(Bills->RecordCount(), c.Lines);
    EXPECT_EQ(Bills->FieldByName(kBillKinds[c.Kind].Key)->AsString(), c.Bill);
    // The key comes from both master and line; the line's copy arrives with the suffix _1, so each
    // can be reached by its own name.
    EXPECT_EQ(Bills->FieldByName(std::string(kBillKinds[c.Kind].Key) + "_1")->AsString(), c.Bill);
    EXPECT_EQ(Bills->FieldByName("ORDER_FAX")->AsString(), c.OrderFax);
    EXPECT_EQ(Bills->FieldByName("PROVIDER_FAX")->AsString(), c.ProviderFax);
    if (c.TaxTag)
      EXPECT_EQ(Bills->FieldByName("TAX_TAG")->AsString(), c.TaxTag);
    else
      EXPECT_EQ(Bills->FindField("TAX_TAG"), nullptr);
    EXPECT_EQ(Bills->FieldByName("BILL_DATE")->DataType(), TFieldType::ftDate);
  }
  // A number that matches no bill gives no rows.
  ReadBill(0, "");
  EXPECT_EQ(Bills->RecordCount(), 0);
}

TEST_F(SqlDataSet, RepeatedColumnNamesGetNumberedSuffixes) {
  ReadBill(0, "200010100001");
  std::vector<std::string> names;
  Bills->GetFieldNames(names);
  // Gives the position of a name, or names.size() when it is absent, which is why some positions
  // are compared with the size.
  auto at = [&](const std::string& name) { return std::find(names.begin(), names.end(), name) - names.begin(); };
  // Master, line and supplier each have a REMARK: the second is REMARK_1, the third REMARK_2.
  EXPECT_LT(at("REMARK"), at("REMARK_1"));
  EXPECT_LT(at("REMARK_1"), at("REMARK_2"));
  EXPECT_LT(at("REMARK_2"), static_cast<long>(names.size()));
  EXPECT_LT(at("PROVIDER_ID_1"), static_cast<long>(names.size()));
  EXPECT_EQ(Bills->FieldByName("REMARK")->AsString(), "\xBD\xD0\xA9\xF3\xB6\x67\xA4\xAD\xAB\x65\xB0\x65\xB9\x46"
                                                      "\xC1\x60\xAD\xDC");  // 請於週五前送達總倉
  EXPECT_EQ(Bills->FieldByName("REMARK_1")->AsString(), "\xB7\x73\xA5\x5D\xB8\xCB");  // 新包裝
  EXPECT_EQ(Bills->FieldByName("REMARK_2")->AsString(), "\xA4\xEB\xB5\xB2\xA4\x54\xA4\x51\xA4\xD1");  // 月結三十天
  // A column already named like a suffix pushes the next one further.
  Query->SQL().SetText("select 1 as A, 2 as A_1, 3 as A, 4 as A from RDB$DATABASE");
  Query->Open();
  Query->GetFieldNames(names);
  EXPECT_EQ(names, (std::vector<std::string>{"A", "A_1", "A_2", "A_3"}));
}

TEST_F(SqlDataSet, ValuesArriveAsTheirFieldsTypes) {
  ReadBill(0, "200010100001");
  EXPECT_EQ(Bills->FieldByName("BILL_DATE")->AsString(), "2000/10/10");
  EXPECT_DOUBLE_EQ(Bills->FieldByName("V_QTY2")->AsFloat(), 26);
  // AsCurrency gives a whole number of ten-thousandths: 24 * 65 = 1560 is returned as 15600000.
  EXPECT_EQ(Bills->FieldByName("T_PRICE")->AsCurrency(), 24 * 65 * 10000LL);
  EXPECT_DOUBLE_EQ(Bills->FieldByName("U_DISCOUNT")->AsFloat(), 2.5 * 24);
  EXPECT_EQ(Bills->FieldByName("ITEM_NO")->AsInteger(), 1);
  EXPECT_EQ(Bills->FieldByName("PAY_DAYS")->AsInteger(), 30);
  EXPECT_DOUBLE_EQ(Bills->FieldByName("KEYINTIME")->AsDateTime(), EncodeDateTime(2000, 10, 10, 9, 30, 0, 0));
  EXPECT_TRUE(Bills->FieldByName("TOTAL_QTY")->AsFloat() > 0);
  // The second line of this bill has no remark, and the null survives the way through the provider
  // instead of turning into an empty text.
  Bills->Next();
  EXPECT_TRUE(Bills->FieldByName("REMARK_1")->IsNull());
}

TEST_F(SqlDataSet, CharValuesKeepTheirPaddingUnlessTrimCharIsOn) {
  Query->SQL().SetText("select cast('ab' as char(5)) as C, cast(' ab ' as varchar(5)) as V from RDB$DATABASE");
  for (const auto& [trim, expected] : {std::pair{"False", "ab   "}, std::pair{"True", "ab"}}) {
    // The setting is changed on the same connection and takes effect when the query is opened
    // again. Trimming touches only the char column, whose value the engine pads to five; the
    // blanks of the varchar are data.
    Connection->Params().SetValue("Trim Char", trim);
    Query->Close();
    Query->Open();
    EXPECT_EQ(Query->FieldByName("C")->AsString(), expected) << trim;
    EXPECT_EQ(Query->FieldByName("V")->AsString(), " ab ") << trim;
  }
}

TEST_F(SqlDataSet, ABillNumberWithAQuoteIsComparedUnchanged) {
  Query->SQL().SetText("insert into INSTORAGE_MASTER (MASTERBILLID, PROVIDER_ID, ORDER_FAX) values (:ID, 'P002', :FAX)");
  Query->ParamByName("ID").SetAsString("O'Neil-7");
  Query->Params().ParamByName("FAX").SetAsString("05-555");
  Query->ExecSQL();
  // The line row is needed because the bill query joins master and line with an inner join.
  Query->SQL().SetText("insert into INSTORAGE_SUB (MASTERBILLID, ITEM_NO, PROD_ID) values (:ID, 1, 'A004')");
  Query->Params().ParamByName("ID").SetAsString("O'Neil-7");
  Query->ExecSQL();

  ReadBill(1, "O'Neil-7");
  ASSERT_EQ(Bills->RecordCount(), 1);
  EXPECT_EQ(Bills->FieldByName("ORDER_FAX")->AsString(), "05-555");
  for (const char* evil : {"O'Neil-7' or ''='", "' or 1=1 --"}) {
    // As a bound value the whole text is compared with the key, so its quotes and SQL words have
    // no effect and no bill matches.
    ReadBill(1, evil);
    EXPECT_EQ(Bills->RecordCount(), 0) << evil;
  }
}

TEST_F(SqlDataSet, Big5TextRoundTripsByteForByte) {
  // Trail bytes 0x5C and 0x40 to 0x7E, blanks kept at both ends.
  const std::string text = " \xB3\x5C\xA5\x5C\xBB\x5C\xA4\x40\xA5\x7E\xB9\x73 ";
  // There is no where clause, so the update reaches each row of the table and the select below
  // reads the new text whichever row comes first.
  Query->SQL().SetText("update STORE_CHOISE set REMARK = :REMARK");
  Query->Params().ParamByName("REMARK").SetAsString(text);
  Query->ExecSQL();
  Query->SQL().SetText("select * from store_choise");
  Query->Open();
  EXPECT_EQ(Query->FieldByName("REMARK")->AsString(), text);
  // 永福生活超市 許昌店, then the columns the fax header copies by position.
  EXPECT_EQ(Query->FieldByName("STORE_NAME")->AsString(),
            "\xA5\xC3\xBA\xD6\xA5\xCD\xAC\xA1\xB6\x57\xA5\xAB \xB3\x5C\xA9\xF7\xA9\xB1");
  // Positions count from 0 and follow the table's column order, so a column added earlier in the
  // table would shift them.
  EXPECT_EQ(Query->Fields(6)->FieldName(), "COMPANY_NAME");
  EXPECT_EQ(Query->Fields(16)->FieldName(), "HOMEPAGE");
  EXPECT_EQ(Query->Fields(12)->AsString(), "12345675");
}

TEST_F(SqlDataSet, TheProviderRefusesCommandTextUnlessAllowed) {
  // Clearing the options takes away the poAllowCommandText set in SetUp; the message begins with
  // the provider's component name.
  Provider->SetOptions({});
  try {
    Provider->GetRecords("select * from PROVIDER", {});
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "DataSetProvider1: CommandText changes are not allowed");
  }
  EXPECT_EQ(Provider->GetRecords("", {}).Rows.size(), 3u);  // the stored query still serves
}

TEST_F(SqlDataSet, ErrorsOfTheDatabaseAreDatabaseErrors) {
  Query->SQL().SetText("select * from NO_SUCH_TABLE");
  EXPECT_THROW(Query->Open(), EDatabaseError);
  // A failed Open leaves the query closed, and the same object can then take a new text and open
  // again.
  EXPECT_FALSE(Query->Active());
  Query->SQL().SetText("select * from PROVIDER where PROVIDER_ID = :ID");
  Query->Open();  // an unset parameter is null: no rows
  EXPECT_EQ(Query->RecordCount(), 0);
  Query->SetSQLConnection(nullptr);
  EXPECT_THROW(Query->Open(), EDatabaseError);
}

}  // namespace
