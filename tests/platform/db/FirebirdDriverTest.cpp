/*
 * Tests the Firebird driver against an embedded demo database: bill queries, column types, bound
 * values, Big5 text, transactions, errors and signal handling. The fixture builds the database
 * once for the suite and opens a connection for each test, so changes that one test makes
 * permanent are seen by later ones. Query prepares, executes and fetches a statement in one go and
 * hands back columns and rows together. The tests on a failed connection and on database names
 * need no demo database.
 */
#include "platform/db/FirebirdDriver.h"

#include "tests/platform/db/DemoDatabase.h"

#include <gtest/gtest.h>

#include <csignal>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

class FirebirdDriver : public testing::Test {
protected:
  static void SetUpTestSuite() { Demo = std::make_unique<TDemoDatabase>(); }
  static void TearDownTestSuite() { Demo.reset(); }

  void SetUp() override { Connection.Open({Demo->File(), "SYSDBA", "", "RoleName"}); }

  struct TResult {
    std::vector<TFBColumn> Columns;
    std::vector<TFBRow> Rows;
    // Gives the first column of that name, so for a joined name such as REMARK it finds the
    // master's; the match is case-sensitive, and -1 means no such column.
    int Index(const std::string& name) const {
      for (size_t i = 0; i < Columns.size(); ++i)
        if (Columns[i].Name == name) return static_cast<int>(i);
      return -1;
    }
  };

  // The statement lives only inside this call, so the rows are copied out before it ends; a
  // placeholder in the SQL needs its value in params.
  TResult Query(const std::string& sql, const std::vector<TFBParam>& params = {}) {
    TFBStatement statement(Connection);
    statement.Prepare(sql);
    statement.Execute(params);
    TResult result{statement.Columns(), {}};
    TFBRow row;
    while (statement.Fetch(row)) result.Rows.push_back(row);
    return result;
  }

  static std::unique_ptr<TDemoDatabase> Demo;
  TFBConnection Connection;
};

std::unique_ptr<TDemoDatabase> FirebirdDriver::Demo;

TEST_F(FirebirdDriver, BillQueriesOfEveryKindReadTheBoundBill) {
  struct TCase {
    int Kind;
    std::string Bill;
    size_t Lines;
    int TaxKind;  // the TAX_KIND of the bill, -1 when the kind has no TAX_TAG
  };
  const TCase cases[] = {
      {0, "200010100001", 3, 0},  {0, "200010100002", 60, 1}, {0, "200010120003", 2, 2},
      {1, "200010150001", 2, -1}, {1, "200010160002", 3, -1}, {2, "200010200001", 2, -1},
      {2, "200010210002", 1, -1}, {3, "200010250001", 3, 3},  {3, "200010260002", 2, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Bill);
    const auto result = Query(BillQuery(c.Kind, "?"), {c.Bill});
    ASSERT_EQ(result.Rows.size(), c.Lines);
    EXPECT_EQ(result.Columns[0].Name, "V_QTY2");
    const int key = result.Index(kBillKinds[c.Kind].Key);
    ASSERT_GE(key, 0);
    for (const auto& row : result.Rows) EXPECT_EQ(row[key].Text, c.Bill);
    // The lines come in the order of their entry time, which is the order of their numbers.
    const int item = result.Index("ITEM_NO");
    for (size_t i = 0; i < result.Rows.size(); ++i) EXPECT_EQ(result.Rows[i][item].Integer, int64_t(i + 1));
    const int tag = result.Index("TAX_TAG");
    if (c.TaxKind < 0) {
      // Kinds 1 and 2 have TaxTag false, so BillQuery leaves the column out altogether.
      EXPECT_EQ(tag, -1);
    } else {
      ASSERT_GE(tag, 0);
      EXPECT_EQ(result.Rows[0][tag].Text, kTaxTags[c.TaxKind]);
    }
    for (const char* name : {"STOCK_NAME", "PROVIDER_FAX", "ORDER_FAX", "BILL_DATE", "PSALE_PRICE", "T_PRICE",
                             "U_DISCOUNT", "REMARK"})
      EXPECT_GE(result.Index(name), 0) << name;
  }
}

TEST_F(FirebirdDriver, ComputedColumnsAndTypes) {
  const auto result = Query(BillQuery(0, "?"), {std::string("200010100001")});
  ASSERT_EQ(result.Rows.size(), 3u);
  const auto& first = result.Rows[0];
  // Line 1: 24 bought plus 2 free at 48.5 listed and 46 paid; the product sells at 65.
  const auto& qty2 = result.Columns[0];
  // Numeric values arrive as whole numbers with a power of ten in Scale: 24 + 2 = 26 is held as
  // 2600 with scale -2.
  EXPECT_EQ(qty2.Scale, -2);
  EXPECT_EQ(first[0].Integer, 2600);
  EXPECT_EQ(first[result.Index("T_PRICE")].Integer * 1.0 / 10000, 24 * 65.0);
  const auto& discount = result.Columns[result.Index("U_DISCOUNT")];
  // (48.5 - 46) * 24 = 60; the scale is read from the column, so the check does not depend on how
  // many decimals the engine gives the product.
  EXPECT_DOUBLE_EQ(first[result.Index("U_DISCOUNT")].Integer * std::pow(10.0, discount.Scale), 2.5 * 24);
  const auto& date = result.Columns[result.Index("BILL_DATE")];
  EXPECT_EQ(date.Type, TFBColumnType::ctDate);
  EXPECT_DOUBLE_EQ(first[result.Index("BILL_DATE")].Number, 36809);  // 2000-10-10
  // Day numbers carry the time as a fraction: 9.5 / 24 is half past nine in the morning.
  EXPECT_DOUBLE_EQ(first[result.Index("KEYINTIME")].Number, 36809 + 9.5 / 24);
  EXPECT_EQ(result.Columns[result.Index("ITEM_NO")].Type, TFBColumnType::ctInteger);
  // Line 2 has no remark: null, not an empty text.
  const int remarks = static_cast<int>(std::find_if(result.Columns.begin(), result.Columns.end(),
                                                    [](const TFBColumn& c) { return c.TableName == "BUYBILL_SUB" &&
                                                                                    c.Name == "REMARK"; }) -
                                       result.Columns.begin());
  EXPECT_FALSE(result.Rows[0][remarks].IsNull);
  EXPECT_TRUE(result.Rows[1][remarks].IsNull);
}

TEST_F(FirebirdDriver, TheDriverReportsJoinedColumnNamesAsTheStatementGivesThem) {
  const auto result = Query(BillQuery(0, "?"), {std::string("200010100001")});
  auto count = [&](const std::string& name) {
    return std::count_if(result.Columns.begin(), result.Columns.end(),
                         [&](const TFBColumn& c) { return c.Name == name; });
  };
  EXPECT_EQ(count("MASTERBILLID"), 2);
  EXPECT_EQ(count("REMARK"), 3);  // master, line and supplier
  EXPECT_EQ(count("PROVIDER_ID"), 2);
}

TEST_F(FirebirdDriver, ABillNumberIsABoundValueNeverSql) {
  // A bill whose number holds a quote is found; SQL in a number matches nothing.
  Connection.ExecuteDirect("insert into BUYBILL_MASTER (MASTERBILLID, PROVIDER_ID) values (?, 'P001')",
                           {std::string("2000'10")});
  // The bill query joins master and line with an inner join, so without this line row the bill
  // would not be found at all.
  Connection.ExecuteDirect("insert into BUYBILL_SUB (MASTERBILLID, ITEM_NO, PROD_ID, QTY, V_QTY, V_GIVE_QTY) "
                           "values (?, 1, 'A001', 1, 1, 0)",
                           {std::string("2000'10")});
  const auto quoted = Query(BillQuery(0, "?"), {std::string("2000'10")});
  ASSERT_EQ(quoted.Rows.size(), 1u);
  EXPECT_EQ(quoted.Rows[0][quoted.Index("PROVIDER_FAX")].Text, "02-2345-6789");
  for (const char* evil : {"' or '1'='1", "200010100001' --", "x';delete from T;--"})
    EXPECT_TRUE(Query(BillQuery(0, "?"), {std::string(evil)}).Rows.empty()) << evil;
  // The demo bills of kind 0 have 3 + 60 + 2 = 65 lines; with the one inserted here that is 66, so
  // the texts above neither removed nor added a line.
  EXPECT_EQ(Query("select count(*) from BUYBILL_SUB").Rows[0][0].Integer, 66);
}

TEST_F(FirebirdDriver, Big5TextRoundTripsByteForByte) {
  // Trail bytes 0x5C ("\") and 0x40 to 0x7E, and every lead byte row end to end.
  std::string text = "\xB3\x5C\xA5\x5C\xBB\x5C \xA4\x40\xA5\x7E\xF9\xFE\xA1\x40";
  // Steps of eight from 0xA1 to 0xF9 add twelve lead bytes, each followed by 0x5C, which makes 15
  // + 24 = 39 bytes.
  for (int lead = 0xA1; lead <= 0xF9; lead += 8) text += {static_cast<char>(lead), '\x5C'};
  Connection.ExecuteDirect("insert into PROVIDER (PROVIDER_ID, PROVIDER_NAME) values ('T1', ?)", {text});
  const auto read = Query("select PROVIDER_NAME, octet_length(PROVIDER_NAME) from PROVIDER where PROVIDER_ID = ?",
                          {std::string("T1")});
  ASSERT_EQ(read.Rows.size(), 1u);
  EXPECT_EQ(read.Rows[0][0].Text, text);
  // octet_length is counted by the engine, so it shows that the text also has this length in bytes
  // where it is stored, not just when read back.
  EXPECT_EQ(read.Rows[0][1].Integer, int64_t(text.size()));
  // Text of the demo script arrives as the script's Big5 bytes: "許記茶業有限公司".
  const auto demo = Query("select PROVIDER_NAME from PROVIDER where PROVIDER_ID = 'P002'");
  EXPECT_EQ(demo.Rows[0][0].Text, "\xB3\x5C\xB0\x4F\xAF\xF9\xB7\x7E\xA6\xB3\xAD\xAD\xA4\xBD\xA5\x71");
}

TEST_F(FirebirdDriver, TransactionsOfTheConnection) {
  Connection.StartTransaction();
  Connection.ExecuteDirect("update PROVIDER set PAY_DAYS = 99 where PROVIDER_ID = 'P001'");
  // Query runs on the same connection and so sees the uncommitted 99; after the rollback the demo
  // value 30 is back for the other tests of the suite.
  EXPECT_EQ(Query("select PAY_DAYS from PROVIDER where PROVIDER_ID = 'P001'").Rows[0][0].Integer, 99);
  Connection.Rollback();
  EXPECT_FALSE(Connection.InTransaction());
  EXPECT_EQ(Query("select PAY_DAYS from PROVIDER where PROVIDER_ID = 'P001'").Rows[0][0].Integer, 30);
}

TEST_F(FirebirdDriver, ErrorsCarryTheEngineMessage) {
  TFBStatement statement(Connection);
  try {
    statement.Prepare("select * from NO_SUCH_TABLE");
    FAIL();
  } catch (const EFBError& e) {
    EXPECT_NE(e.Message().find("NO_SUCH_TABLE"), std::string::npos) << e.Message();
  }
  // A statement whose Prepare failed can be prepared again. Executing it with no value for its one
  // placeholder is an error, not a null.
  statement.Prepare("select * from PROVIDER where PROVIDER_ID = ?");
  EXPECT_THROW(statement.Execute({}), EFBError);
}

TEST(FirebirdConnection, AFailedConnectionNeverShowsThePassword) {
  TFBConnection connection;
  try {
    // The folder does not exist, so opening must fail; the message has to name the path, which
    // helps to find the cause, but not the password.
    connection.Open({"/nonexistent/folder/POSDATA.GDB", "SYSDBA", "s3cr3t-Pa55", ""});
    FAIL();
  } catch (const EFBError& e) {
    EXPECT_NE(e.Message().find("/nonexistent/folder/POSDATA.GDB"), std::string::npos) << e.Message();
    EXPECT_EQ(e.Message().find("s3cr3t"), std::string::npos);
  }
  EXPECT_FALSE(connection.Connected());
}

TEST(FirebirdConnection, ServerOrEmbeddedByTheFormOfTheName) {
  // A colon alone does not decide: ./dir:x/POSDATA.GDB holds one and stays local, whereas
  // server/3051:/db/x.fdb is remote although a slash comes before its colon.
  const std::pair<const char*, bool> cases[] = {
      {"localhost:/var/db/POSDATA.GDB", true}, {"server/3051:/db/x.fdb", true}, {"inet://host/x.fdb", true},
      {"\\\\server\\db\\x.gdb", true},          {"/var/db/POSDATA.GDB", false},   {"POSDATA.GDB", false},
      {"./dir:x/POSDATA.GDB", false},            {"", false},
  };
  for (const auto& [name, remote] : cases) EXPECT_EQ(FBIsRemoteDatabase(name), remote) << name;
}

}  // namespace

namespace {

// The database library takes over the stop signals for its own shutdown and
// then leaves the process running; a program must still end on them.
TEST_F(FirebirdDriver, TheProgramStillEndsOnStopSignals) {
  // SetUp has already opened a connection, so the library has had its chance to install handlers.
  // A null new action makes sigaction only read the current one, and SIG_DFL means that the signal
  // ends the process.
  for (int signal : {SIGTERM, SIGINT}) {
    struct sigaction current {};
    ASSERT_EQ(sigaction(signal, nullptr, &current), 0);
    EXPECT_EQ(current.sa_handler, SIG_DFL) << signal;
  }
}

}  // namespace
