/*
 * Tests how TSQLConnection finds its settings files, opens the demo database and reports failures.
 * SetUp points XDG_CONFIG_HOME at a folder of the test's own, where UseFiles writes the
 * dbexpress.ini that names the connections and drivers files. SetUpAsTheForm then gives a
 * connection its properties, and opening it reads those files. The demo database is shared by the
 * suite, while the environment variable is put back after each test.
 */
#include "platform/db/SqlExpr.h"

#include "tests/platform/db/DemoDatabase.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

namespace {

namespace fs = std::filesystem;

// Points the per-user settings at the demo folder's dbExpress files for one test.
class SqlConnection : public testing::Test {
protected:
  static void SetUpTestSuite() { Demo = std::make_unique<TDemoDatabase>(); }
  static void TearDownTestSuite() { Demo.reset(); }

  void SetUp() override {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // An unset variable is kept apart from an empty one, so TearDown knows whether to restore or
    // to unset it.
    FOldConfig = old ? std::optional<std::string>(old) : std::nullopt;
    // The counter gives each test a new folder, so no test finds settings another one wrote; the
    // folders go when the demo folder is removed.
    FConfig = Demo->Folder() / ("config-" + std::to_string(++FCount));
    fs::create_directories(FConfig);
    setenv("XDG_CONFIG_HOME", FConfig.c_str(), 1);
    UseFiles(Demo->Folder() / "dbxconnections.ini", Demo->Folder() / "dbxdrivers.ini");
  }
  void TearDown() override {
    if (FOldConfig)
      setenv("XDG_CONFIG_HOME", FOldConfig->c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
  }

  void UseFiles(const fs::path& connections, const fs::path& drivers) {
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before a connection reads it. Opening it truncates, which lets a test call UseFiles again to
    // switch files.
    std::ofstream(FConfig / "dbexpress.ini") << "[DBExpress]\nConnection Registry File=" << connections.string()
                                             << "\nDriver Registry File=" << drivers.string() << "\n";
  }

  static std::unique_ptr<TDemoDatabase> Demo;
  static inline int FCount = 0;
  fs::path FConfig;
  std::optional<std::string> FOldConfig;
};

std::unique_ptr<TDemoDatabase> SqlConnection::Demo;

void SetUpAsTheForm(TSQLConnection& connection) {
  connection.SetConnectionName("Orvane");
  connection.SetDriverName("Interbase");
  connection.SetGetDriverFunc("getSQLDriverINTERBASE");
  connection.SetLibraryName("dbexpint.dll");
  connection.SetVendorLib("gds32.dll");
  // With this on, opening takes the settings from the files, so the gds32.dll set above gives way
  // to the drivers file's entry.
  connection.SetLoadParamsOnConnect(true);
  connection.SetLoginPrompt(false);
}

TEST_F(SqlConnection, OpensTheDemoDatabaseFromTheConnectionsFile) {
  TSQLConnection connection(nullptr);
  SetUpAsTheForm(connection);
  connection.SetConnected(true);
  ASSERT_TRUE(connection.Connected());
  EXPECT_EQ(connection.Params().Values("SQLDialect"), "3");
  EXPECT_EQ(connection.Params().Values("interbase transisolation"), "ReadCommited");
  EXPECT_EQ(connection.VendorLib(), "libfbclient.so.2");  // the drivers file's, as on connect
  // The relative demo path was taken from the connections file's folder, not the working folder.
  TParams params;
  // Both parameters are nameless and bind by position: 60 to the first ?, P003 to the second.
  params.CreateParam(TFieldType::ftInteger, "").SetAsInteger(60);
  params.CreateParam(TFieldType::ftString, "").SetAsString("P003");
  connection.Execute("update PROVIDER set PAY_DAYS = ? where PROVIDER_ID = ?", params);
  connection.Close();
  EXPECT_FALSE(connection.Connected());
}

TEST_F(SqlConnection, MissingFilesAreNamedInTheMessage) {
  const fs::path missing = Demo->Folder() / "nowhere" / "dbxconnections.ini";
  const fs::path drivers = Demo->Folder() / "dbxdrivers.ini";
  const fs::path connections = Demo->Folder() / "dbxconnections.ini";
  // In the second pair the connections file is found, so the lookup gets as far as the drivers
  // file; both failures give the same message for the same path.
  const std::pair<fs::path, fs::path> cases[] = {{missing, drivers}, {connections, missing}};
  for (const auto& [c, d] : cases) {
    UseFiles(c, d);
    TSQLConnection connection(nullptr);
    SetUpAsTheForm(connection);
    try {
      connection.Open();
      FAIL();
    } catch (const EDatabaseError& e) {
      EXPECT_EQ(e.Message(), "Driver/Connection Registry File '" + missing.string() + "' not found");
    }
  }
}

TEST_F(SqlConnection, WithoutSettingsTheFilesAreLookedForInTheProgramFolder) {
  // Removing the file SetUp wrote leaves the configuration folder empty, which forces the fallback
  // to the program's own folder.
  fs::remove(FConfig / "dbexpress.ini");
  const fs::path program = fs::read_symlink("/proc/self/exe").parent_path();
  if (fs::exists(program / "dbxconnections.ini")) GTEST_SKIP() << "a connections file lies next to the tests";
  try {
    GetConnectionRegistryFile();
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "Driver/Connection Registry File '" + (program / "dbxconnections.ini").string() +
                               "' not found");
  }
}

TEST_F(SqlConnection, AWrongPasswordOrDatabaseNeverShowsThePassword) {
  const fs::path connections = FConfig / "dbxconnections.ini";
  // none.gdb does not exist, so opening fails with the password already among the parameters,
  // where a careless message could pick it up.
  std::ofstream(connections) << "[Orvane]\nDriverName=Interbase\nDatabase=" << (Demo->Folder() / "none.gdb").string()
                             << "\nUser_Name=SYSDBA\nPassword=Top-Secret-77\nSQLDialect=3\n";
  UseFiles(connections, Demo->Folder() / "dbxdrivers.ini");
  TSQLConnection connection(nullptr);
  SetUpAsTheForm(connection);
  try {
    connection.Open();
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_NE(e.Message().find("none.gdb"), std::string::npos) << e.Message();
    EXPECT_EQ(e.Message().find("Top-Secret"), std::string::npos);
  }
}

TEST_F(SqlConnection, UnknownConnectionOrDriver) {
  TSQLConnection connection(nullptr);
  SetUpAsTheForm(connection);
  connection.SetConnectionName("Elsewhere");
  EXPECT_THROW(connection.Open(), EDatabaseError);
  const fs::path drivers = FConfig / "dbxdrivers.ini";
  // This section names another driver function and library than the connection has, so opening
  // must fail even though the connection name is valid again.
  std::ofstream(drivers) << "[Interbase]\nGetDriverFunc=getSQLDriverORACLE\nLibraryName=dbexpora.dll\n";
  UseFiles(Demo->Folder() / "dbxconnections.ini", drivers);
  connection.SetConnectionName("Orvane");
  EXPECT_THROW(connection.Open(), EDatabaseError);
  EXPECT_FALSE(connection.Connected());
}

}  // namespace
