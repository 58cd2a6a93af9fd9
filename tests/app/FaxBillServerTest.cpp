#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/FaxBillProgram.h"
#include "tests/app/FirebirdServer.h"

namespace fs = std::filesystem;

namespace {

using Args = std::vector<std::string>;
using Files = std::map<std::string, std::string>;

// One bill of each kind, in text mode.
const std::vector<Args> kKindBills = {
    {"0", "200010100001", "0"}, {"1", "200010150001", "0"}, {"2", "200010210002", "0"}, {"3", "200010250001", "0"}};

// Twenty different bills: the demo's nine and eleven copies of a purchase order.
constexpr int kCopies = 11;

std::string CopyNumber(int i) { return "2000CP" + std::to_string(10 + i); }

std::string CopiedBills() {
  std::string sql;
  for (int i = 0; i < kCopies; ++i)
    sql += PurchaseOrderCopySql(CopyNumber(i), "DATE '2000-12-01'", "'09-0000-00" + std::to_string(10 + i) + "'");
  return sql;
}

std::vector<Args> TwentyBills() {
  std::vector<Args> bills = {{"0", "200010100001", "0"}, {"0", "200010100002", "0"}, {"0", "200010120003", "0"},
                             {"1", "200010150001", "0"}, {"1", "200010160002", "0"}, {"2", "200010200001", "0"},
                             {"2", "200010210002", "0"}, {"3", "200010250001", "0"}, {"3", "200010260002", "0"}};
  for (int i = 0; i < kCopies; ++i) bills.push_back({"0", CopyNumber(i), "0"});
  return bills;
}

// A purchase order of many lines, each a second later than the one before.
const Args kLongBill = {"0", "LONG0001", "0"};

std::string LongBill() {
  return PurchaseOrderCopySql("LONG0001", "DATE '2000-12-02'", "'09-9999-0000'") +
         "SET TERM ^ ;\n"
         "EXECUTE BLOCK AS DECLARE I INTEGER = 2; BEGIN WHILE (I <= 5000) DO BEGIN\n"
         "  INSERT INTO BUYBILL_SUB SELECT 'LONG0001', :I, PROD_ID, BARCODE, PROD_NAME, PROD_SPEC, UNIT_NAME,"
         " QTY, V_QTY, V_GIVE_QTY, B_PRICE, V_PRICE, AMOUNT, REMARK, DATEADD(:I SECOND TO KEYINTIME)"
         " FROM BUYBILL_SUB WHERE MASTERBILLID = 'LONG0001' AND ITEM_NO = 1;\n"
         "  I = I + 1; END END^\n"
         "SET TERM ; ^\n";
}

void AddTemplates(TFaxBillProgram& program) {
  for (int kind = 0; kind < 4; ++kind) program.AddDemoTemplate(kind, "Fax_" + std::to_string(kind) + ".rtm");
}

// Runs the exports one after another; the pool's files after them all.
Files Export(TFaxBillProgram& program, const std::vector<Args>& runs) {
  for (const Args& args : runs) {
    const auto result = program.Run(args);
    EXPECT_EQ(result.ExitCode, 0) << args[1] << ": " << result.Errors;
  }
  return program.PoolFiles();
}

// What the embedded engine exports for the same bills: the reference.
Files ExportEmbedded(const std::vector<Args>& runs, const std::string& sql = {}) {
  TFaxBillProgram embedded;
  if (!sql.empty()) embedded.ExecuteSql(sql);
  AddTemplates(embedded);
  return Export(embedded, runs);
}

class FaxBillServer : public testing::Test {
protected:
  void SetUp() override {
    const std::string missing = TFirebirdServer::Missing();
    if (!missing.empty()) GTEST_SKIP() << missing;
    try {
      server = std::make_unique<TFirebirdServer>();
    } catch (const std::exception& error) {
      GTEST_SKIP() << "the Firebird server cannot start here: " << error.what();
    }
    program = std::make_unique<TFaxBillProgram>(TDatabaseServer{server->Address(), "SYSDBA", server->Password()});
    AddTemplates(*program);
  }

  // A failed run: exit 1, the program's message, nothing in the fax pool and no password anywhere.
  void ExpectRefused(const TFaxBillProgram::TResult& result, const std::string& message) {
    EXPECT_EQ(result.ExitCode, 1) << result.Errors;
    EXPECT_EQ(result.Errors.rfind("faxbill: ", 0), 0u) << result.Errors;
    EXPECT_NE(result.Errors.find(message), std::string::npos) << result.Errors;
    EXPECT_TRUE(program->PoolEntries().empty());
    for (const std::string& output : {result.Errors, result.Output})
      EXPECT_EQ(output.find(server->Password()), std::string::npos) << output;
  }

  // Waits, for a while, until the condition holds.
  static bool Eventually(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
  }

  std::unique_ptr<TFirebirdServer> server;
  std::unique_ptr<TFaxBillProgram> program;
};

TEST_F(FaxBillServer, EachKindExportsAsWithTheEmbeddedEngine) {
  std::vector<Args> runs = kKindBills;
  for (const Args& bill : kKindBills) runs.push_back({bill[0], bill[1], "1"});
  const Files files = Export(*program, runs);
  EXPECT_EQ(files.size(), runs.size());  // a text file each and a bitmap of its one page
  EXPECT_EQ(files, ExportEmbedded(runs));
}

TEST_F(FaxBillServer, RefusedLoginSaysSoAndShowsNoPassword) {
  const struct {
    const char* Name;
    std::string User, Password;
  } logins[] = {{"wrong password", "SYSDBA", server->Password() + "x"}, {"unknown user", "NOBODY", server->Password()}};
  for (const auto& login : logins) {
    SCOPED_TRACE(login.Name);
    program->SetLogin(login.User, login.Password);
    const auto result = program->Run(kKindBills[0]);
    ExpectRefused(result, "Your user name and password are not defined");
    EXPECT_EQ(result.Errors.find(login.Password), std::string::npos) << result.Errors;
  }
}

TEST_F(FaxBillServer, ServerStoppedBeforeTheRun) {
  server->Stop();
  ExpectRefused(program->Run(kKindBills[0]), "Unable to complete network request");
}

// The server ends by a normal stop or abruptly, with the program connected.
class FaxBillServerEnding : public FaxBillServer, public testing::WithParamInterface<bool> {
protected:
  void EndServer() { GetParam() ? server->Kill() : server->Stop(); }
};

TEST_P(FaxBillServerEnding, WhileTheBillIsReadLeavesNothing) {
  program->ExecuteSql(LongBill());
  auto running = program->Start(kLongBill);
  ASSERT_TRUE(Eventually([&] { return server->HasClient(); }));
  EndServer();
  const auto result = running.Wait();
  // A stopping server may still answer the query under way; then the whole fax is there, never a part of it.
  if (result.ExitCode == 0)
    EXPECT_EQ(program->PoolFiles(), ExportEmbedded({kLongBill}, LongBill()));
  else
    ExpectRefused(result, "connection");
}

TEST_P(FaxBillServerEnding, WhileTheExportWritesLeavesTheWholeFile) {
  program->ExecuteSql(LongBill());
  const Files undisturbed = Export(*program, {kLongBill});
  ASSERT_EQ(undisturbed.size(), 1u);
  fs::remove_all(program->Pool() / fs::path(undisturbed.begin()->first).parent_path());

  auto running = program->Start(kLongBill);
  // The output folder is made once the bill is read, just before the report prints.
  ASSERT_TRUE(Eventually([&] { return !program->PoolEntries().empty(); }));
  EndServer();
  // The bill is in memory by then: the export ends as if nothing had happened.
  const auto result = running.Wait();
  EXPECT_EQ(result.ExitCode, 0) << result.Errors;
  EXPECT_EQ(program->PoolFiles(), undisturbed);
}

INSTANTIATE_TEST_SUITE_P(StopOrKill, FaxBillServerEnding, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Killed" : "Stopped"; });

TEST_F(FaxBillServer, TwentyExportsAtOnceEachWriteTheirBill) {
  program->ExecuteSql(CopiedBills());
  const std::vector<Args> bills = TwentyBills();
  std::vector<TFaxBillProgram::TRunning> runs;
  for (const Args& args : bills) runs.push_back(program->Start(args));
  for (size_t i = 0; i < runs.size(); ++i) {
    const auto result = runs[i].Wait();
    EXPECT_EQ(result.ExitCode, 0) << bills[i][1] << ": " << result.Errors;
  }
  const Files files = program->PoolFiles();
  EXPECT_EQ(files.size(), bills.size());
  EXPECT_EQ(files, ExportEmbedded(bills, CopiedBills()));
}

}  // namespace
