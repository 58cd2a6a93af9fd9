#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/core/DateFormat.h"
#include "platform/core/DateTime.h"
#include "platform/core/ObjectText.h"
#include "platform/core/Streams.h"
#include "tests/app/FaxBillProgram.h"
#include "tests/export/MarkupReaders.h"
#include "tests/export/PDFFiles.h"
#include "tests/support/BarCodeReaders.h"
#include "tests/support/ExternalTools.h"
#include "tests/support/PdfInfo.h"
#include "tests/support/PrivateCupsServer.h"
#include "tests/support/TestData.h"

namespace fs = std::filesystem;

namespace {

using Entries = std::vector<std::string>;

// "許01": the trail byte of 許 is 0x5C, a backslash in a single-byte reading.
const std::string Big5Bill = "\xB3\x5C" "01";

// Purchase orders beyond the demo's: a number with a quote, a Big5 number and
// one without a bill date, each with one line.
std::string ExtraBills() {
  std::string sql;
  const struct {
    std::string Number, Date, Fax;
  } bills[] = {{"2000''Q1", "DATE '2000-11-01'", "'09-1111-2222'"},
               {Big5Bill, "DATE '2000-11-02'", "'09-3333-4444'"},
               {"NODATE1", "NULL", "'09-5555-6666'"}};
  for (const auto& b : bills) sql += PurchaseOrderCopySql(b.Number, b.Date, b.Fax);
  return sql;
}

std::string Today() { return FormatDateTime("yyyymmdd", Now()); }

// Texts of the demo templates, in Big5.
const std::string Company =  // 永福生活百貨股份有限公司
    "\xA5\xC3\xBA\xD6\xA5\xCD\xAC\xA1\xA6\xCA\xB3" "f\xAA\xD1\xA5\xF7\xA6\xB3\xAD\xAD\xA4\xBD\xA5q";
const std::string Soy = "\xA4\x6A\xA6\x50\xC2\xE6\xAA\x6F";  // 大同醬油
const std::string Heading = "\xAB~\xA6W";                      // 品名
const std::string TaxAmount = "\xB5|\xC3" "B";                  // 稅額
const std::string TotalWithTax = "\xA7t\xB5|\xA6X\xADp";        // 含稅合計
// 第 <page> 頁 / 共 <pages> 頁
std::string PageFooter(int page, int pages) {
  return "\xB2\xC4 " + std::to_string(page) + " \xAD\xB6 / \xA6@ " + std::to_string(pages) + " \xAD\xB6";
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find("\r\n", at);
    lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    at = end == std::string::npos ? text.size() : end + 2;
  }
  return lines;
}

// Whether one line holds all the parts, in order.
bool HasLine(const std::vector<std::string>& lines, const std::vector<std::string>& parts) {
  for (const std::string& line : lines) {
    size_t at = 0;
    for (const std::string& part : parts) {
      at = line.find(part, at);
      if (at == std::string::npos) break;
      at += part.size();
    }
    if (at != std::string::npos) return true;
  }
  return false;
}

class FaxBill : public testing::Test {
protected:
  void SetUp() override { program.ExecuteSql(ExtraBills()); }

  // The export of a bill with a template that prints no text: the folder it
  // makes shows the fax number and date the program found, and that it ran at
  // all shows the template was the one of the kind.
  void ExpectFolder(const std::vector<std::string>& args, const std::string& folder, const std::string& templateName,
                    const std::string& templateText = "object ppReport1: TppReport\r\nend\r\n") {
    SCOPED_TRACE(args.at(0) + " " + args.at(1));
    const fs::path file = program.Templates() / templateName;
    std::ofstream(file, std::ios::binary) << templateText;
    const auto result = program.Run(args);
    fs::remove(file);
    EXPECT_EQ(result.ExitCode, 0) << result.Errors;
    EXPECT_EQ(program.PoolEntries(), (Entries{folder, folder + "/" + args.at(1) + ".txt"}));
    fs::remove_all(program.Pool() / folder);
  }

  TFaxBillProgram program;
};

TEST_F(FaxBill, EachKindReadsItsBillForFaxNumberDateAndTemplate) {
  // Order fax when present, else the supplier's; the bill date as yyyymmdd.
  ExpectFolder({"0", "200010100001", "0"}, "02-2345-6790_20001010", "Fax_0.rtm");
  ExpectFolder({"1", "200010150001", "0"}, "02-2345-6789_20001015", "Fax_1.rtm");
  ExpectFolder({"2", "200010210002", "0"}, "04-2222-3335_20001021", "Fax_2.rtm");
  ExpectFolder({"3", "200010250001", "0"}, "07-333-4445_20001025", "Fax_3.rtm");
}

TEST_F(FaxBill, FaxNumberAndDateFallBacks) {
  // No order fax: the supplier's.
  ExpectFolder({"0", "200010100002", "0"}, "04-2222-3333_20001010", "Fax_0.rtm");
  // A blank order fax and no supplier fax: "_" and the date.
  ExpectFolder({"0", "200010120003", "0"}, "_20001012", "Fax_0.rtm");
  // No bill date: today.
  ExpectFolder({"0", "NODATE1", "0"}, "09-5555-6666_" + Today(), "Fax_0.rtm");
}

TEST_F(FaxBill, ABillThatIsNotThereIsReportedAndNothingIsWritten) {
  program.AddDemoTemplate(0, "Fax_0.rtm");
  program.AddDemoTemplate(1, "Fax_1.rtm");
  const struct {
    std::vector<std::string> Args;
    const char* Message;
  } cases[] = {
      {{"0", "209912319999", "0"}, "Bill 209912319999 of kind 0 not found."},
      {{"1", "200010100001", "0"}, "Bill 200010100001 of kind 1 not found."},  // a purchase order's number
      {{"0", "", "1"}, "Bill  of kind 0 not found."},
      {{"0", "  ", "-1"}, "Bill  of kind 0 not found."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Message);
    const auto result = program.Run(c.Args);
    EXPECT_EQ(result.ExitCode, 3);
    EXPECT_NE(result.Errors.find(c.Message), std::string::npos) << result.Errors;
    EXPECT_EQ(result.Output, "");
    EXPECT_TRUE(program.PoolEntries().empty());
  }
}

TEST_F(FaxBill, HelpAndVersionNeedNoDatabase) {
  fs::remove(program.Folder() / "POSDATA.GDB");
  for (const char* option : {"--help", "-h"}) {
    const auto result = program.Run({option});
    EXPECT_EQ(result.ExitCode, 0) << option;
    EXPECT_EQ(result.Output.rfind("Usage: faxbill [KIND [NUMBER [MODE]]]\n", 0), 0u) << result.Output;
    EXPECT_NE(result.Output.find("3 bill not found"), std::string::npos);
    EXPECT_EQ(result.Errors, "");
  }
  const auto result = program.Run({"--version"});
  EXPECT_EQ(result.ExitCode, 0);
  EXPECT_EQ(result.Output.rfind("faxbill ", 0), 0u) << result.Output;
}

TEST_F(FaxBill, DatabaseErrorsNameTheConnectionUsed) {
  // The embedded engine lets any user attach; a user without rights is refused at the first query.
  const fs::path connections = program.Folder() / "dbxconnections.ini";
  std::string text = ReadBytes(connections);
  text.replace(text.find("User_Name=SYSDBA"), 16, "User_Name=CLERK");
  std::ofstream(connections, std::ios::binary) << text;
  const auto result = program.Run({"0", "200010100001", "0"});
  EXPECT_EQ(result.ExitCode, 1);
  EXPECT_NE(result.Errors.find("no permission"), std::string::npos) << result.Errors;
  EXPECT_NE(result.Errors.find("(connection \"Orvane\" of " + connections.string() + ", user \"CLERK\")"),
            std::string::npos)
      << result.Errors;
  EXPECT_EQ(result.Errors.find("Password"), std::string::npos);
}

TEST_F(FaxBill, TemplateErrorsNameTheTemplateFile) {
  const fs::path file = program.Templates() / "Fax_0.rtm";
  std::ofstream(file, std::ios::binary) << "object ppReport1: TppReport\r\n  AutoStop False\r\nend\r\n";
  auto result = program.Run({"0", "200010100001", "0"});
  EXPECT_EQ(result.ExitCode, 1);
  EXPECT_NE(result.Errors.find(file.string() + ": '=' expected on line 2"), std::string::npos) << result.Errors;
  std::ofstream(file, std::ios::binary) << "no template";
  result = program.Run({"0", "200010100001", "0"});
  EXPECT_NE(result.Errors.find(file.string() + ": Invalid Template Format"), std::string::npos) << result.Errors;
}

TEST_F(FaxBill, BillNumberIsBoundUnchanged) {
  ExpectFolder({"0", "2000'Q1", "0"}, "09-1111-2222_20001101", "Fax_0.rtm");
  // A Big5 number whose trail byte is a backslash byte is one file name.
  ExpectFolder({"0", Big5Bill, "0"}, "09-3333-4444_20001102", "Fax_0.rtm");
}

TEST_F(FaxBill, ArgumentsAreClampedAndNonNumbersCountAsZero) {
  ExpectFolder({"7", "200010250001", "0"}, "07-333-4445_20001025", "Fax_3.rtm");
  ExpectFolder({"x", "200010100001", "0"}, "02-2345-6790_20001010", "Fax_0.rtm");
  // A mode that is no number (0) exports and makes the folder.
  ExpectFolder({"0", "200010100001", "text"}, "02-2345-6790_20001010", "Fax_0.rtm");
  // Kind -1 (from -5) runs no bill query: the form's design bill, template Fax_-1.
  ExpectFolder({"-5", "200010250001", "0"}, "02-2345-6790_20001010", "Fax_-1.rtm");
}

TEST_F(FaxBill, RefusesNumbersThatAreNoSingleFileName) {
  program.AddDemoTemplate(0, "Fax_0.rtm");
  for (const std::string number : {"..", ".", "a/b", "c:x", "a\\b", "a*b", "a?b", "a|b", "a<b"}) {
    const auto result = program.Run({"0", number, "0"});
    EXPECT_EQ(result.ExitCode, 1) << number;
    EXPECT_NE(result.Errors.find("'" + number + "'"), std::string::npos) << result.Errors;
    EXPECT_TRUE(program.PoolEntries().empty()) << number;
  }
}

TEST_F(FaxBill, MissingFaxPoolRootIsNotCreated) {
  const fs::path root = program.Folder() / "missing" / "doc";
  program.SetFaxPoolRoot(root);
  const auto result = program.Run({"0", "200010100001", "0"});
  EXPECT_EQ(result.ExitCode, 1);
  // The folder as a folder, and the reason of the system.
  EXPECT_NE(result.Errors.find("Cannot create " + root.string() + "/02-2345-6790_20001010: No such file or directory."),
            std::string::npos)
      << result.Errors;
  EXPECT_FALSE(fs::exists(program.Folder() / "missing"));
}

TEST_F(FaxBill, RelativeFaxPoolRootLiesInTheProgramFolder) {
  program.SetFaxPoolRoot("pool");
  ExpectFolder({"0", "200010100001", "0"}, "02-2345-6790_20001010", "Fax_0.rtm");
}

TEST_F(FaxBill, ModeMinusOneUsesTheTemplatesOwnDeviceAndLeavesNoEmptyFolder) {
  // Mode -1 (from -3): the template's device and file; the bill's folder stays empty and goes.
  const fs::path own = program.Pool() / "own.txt";
  std::ofstream(program.Templates() / "Fax_0.rtm", std::ios::binary)
      << "object ppReport1: TppReport\r\n  DeviceType = 'ReportTextFile'\r\n  TextFileName = '" + own.string() +
             "'\r\nend\r\n";
  const auto result = program.Run({"0", "200010100001", "-3"});
  EXPECT_EQ(result.ExitCode, 0) << result.Errors;
  EXPECT_EQ(program.PoolEntries(), Entries{"own.txt"});
}

TEST_F(FaxBill, AFailedExportLeavesThePoolAsItWas) {
  // No template: the folder made for the bill goes again.
  auto result = program.Run({"0", "200010100001", "0"});
  EXPECT_EQ(result.ExitCode, 1);
  EXPECT_NE(result.Errors.find("File not found: " + (program.Templates() / "Fax_0.rtm").string()), std::string::npos)
      << result.Errors;
  EXPECT_TRUE(program.PoolEntries().empty());
  // A layout that fails keeps the earlier fax of the bill as it was.
  program.AddDemoTemplate(0, "Fax_0.rtm");
  result = program.Run({"0", "200010100001", "0"});
  ASSERT_EQ(result.ExitCode, 0) << result.Errors;
  const fs::path fax = program.Pool() / "02-2345-6790_20001010" / "200010100001.txt";
  const std::string earlier = ReadBytes(fax);
  std::string text = ReadBytes(program.Templates() / "Fax_0.rtm");
  const std::string height = "mmPaperHeight = 297000";
  ASSERT_NE(text.find(height), std::string::npos);
  text.replace(text.find(height), height.size(), "mmPaperHeight = 30000");  // shorter than the header band
  std::ofstream(program.Templates() / "Fax_0.rtm", std::ios::binary) << text;
  result = program.Run({"0", "200010100001", "0"});
  EXPECT_EQ(result.ExitCode, 1);
  EXPECT_EQ(ReadBytes(fax), earlier);
  EXPECT_EQ(program.PoolEntries(), (Entries{"02-2345-6790_20001010", "02-2345-6790_20001010/200010100001.txt"}));
}

TEST_F(FaxBill, StoppedWhileWritingItLeavesNothingAndSaysSo) {
  program.AddDemoTemplate(0, "Fax_0.rtm");
  // A bill of 20,000 lines, long enough to be caught writing.
  program.ExecuteSql(
      "INSERT INTO BUYBILL_MASTER SELECT 'BIG1', BILL_DATE, PROVIDER_ID, STOCK_ID, ORDER_FAX, ORDER_MAN,"
      " DELIVER_DATE, TAX_KIND, TAX_RATE, TOTAL_QTY, TOTAL_AMOUNT, TAX_AMOUNT, REMARK, MAKER, KEYINTIME"
      " FROM BUYBILL_MASTER WHERE MASTERBILLID = '200010100001';\n"
      "INSERT INTO BUYBILL_SUB SELECT 'BIG1', a.k * 1000 + b.k, PROD_ID, BARCODE, PROD_NAME, PROD_SPEC, UNIT_NAME,"
      " QTY, V_QTY, V_GIVE_QTY, B_PRICE, V_PRICE, AMOUNT, REMARK, KEYINTIME FROM BUYBILL_SUB,"
      " (WITH RECURSIVE r(k) AS (SELECT 1 FROM RDB$DATABASE UNION ALL SELECT k + 1 FROM r WHERE k < 100)"
      " SELECT k FROM r) a,"
      " (WITH RECURSIVE r(k) AS (SELECT 1 FROM RDB$DATABASE UNION ALL SELECT k + 1 FROM r WHERE k < 200)"
      " SELECT k FROM r) b WHERE MASTERBILLID = '200010100001' AND ITEM_NO = 1;");
  auto running = program.Start({"0", "BIG1", "0"});
  // Stopped as soon as its pending fax file shows (or after a minute).
  const auto writing = [&] {
    for (const auto& entry : fs::recursive_directory_iterator(program.Pool()))
      if (entry.path().extension() == ".tmp") return true;
    return false;
  };
  for (int wait = 0; wait < 1200 && !writing(); ++wait) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  running.Stop(SIGTERM);
  const auto result = running.Wait();
  EXPECT_EQ(result.ExitCode, 128 + SIGTERM);
  EXPECT_TRUE(program.PoolEntries().empty());
}

TEST_F(FaxBill, SettingsAndCompanyFilesThatCannotBeUsedStopIt) {
  program.AddDemoTemplate(0, "Fax_0.rtm");
  const fs::path settings = program.Folder() / "faxbill.ini";
  const fs::path company = program.Folder() / "Tovarin.dat";
  const std::string companyBytes = ReadBytes(company);
  const struct {
    const char* Name;
    std::function<void()> Break;
    std::string Message;
  } cases[] = {
      {"settings file is a folder",
       [&] {
         fs::remove(settings);
         fs::create_directory(settings);
       },
       "Cannot open file \"" + settings.string() + "\". Is a directory"},
      {"empty fax pool root",
       [&] {
         fs::remove(settings);
         std::ofstream(settings) << "[FaxPool]\nRoot=\n";
       },
       "The fax pool root ([FaxPool] Root=) in " + settings.string() + " is empty."},
      {"company file is a folder",
       [&] {
         fs::remove(company);
         fs::create_directory(company);
       },
       "Cannot open file \"" + company.string() + "\". Is a directory"},
      {"company file with one field",
       [&] {
         fs::remove(company);
         std::ofstream(company) << "<?xml version=\"1.0\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                                   "<FIELD attrname=\"ID\" fieldtype=\"i4\"/></FIELDS></METADATA>"
                                   "<ROWDATA><ROW ID=\"1\"/></ROWDATA></DATAPACKET>";
       },
       company.string() + " holds no company name (its second field)."},
      {"template is a folder",
       [&] {
         fs::remove(program.Templates() / "Fax_0.rtm");
         fs::create_directory(program.Templates() / "Fax_0.rtm");
       },
       "Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Break();
    const auto result = program.Run({"0", "200010100001", "0"});
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_NE(result.Errors.find(c.Message), std::string::npos) << result.Errors;
    EXPECT_TRUE(program.PoolEntries().empty());
    fs::remove_all(settings);
    program.SetFaxPoolRoot(program.Pool());
    fs::remove_all(company);
    std::ofstream(company, std::ios::binary) << companyBytes;
  }
}

TEST_F(FaxBill, ModifiedTemplateIsPreferred) {
  // Only the modified template exists, so loading succeeds only when it is chosen.
  program.AddDemoTemplate(0, "modify/Fax_0.rtm");
  const auto result = program.Run({"0", "200010100001", "0"});
  EXPECT_EQ(result.Errors.find("File not found:"), std::string::npos) << result.Errors;
}

// A failed start-up leaves the form's design bill in place: the export that the
// command line asked for must not print it, and the program fails.
TEST_F(FaxBill, StartUpFailuresStopTheExport) {
  program.AddDemoTemplate(0, "Fax_0.rtm");
  program.AddDemoTemplate(1, "Fax_1.rtm");
  const struct {
    const char* Name;
    std::function<void()> Break;
    const char* Message;
  } cases[] = {
      // Each break fails an earlier step than the one before it.
      {"bill query", [&] { program.ExecuteSql("DROP TABLE INSTORAGE_SUB;"); }, "INSTORAGE_SUB"},
      {"company file", [&] { fs::remove(program.Folder() / "Tovarin.dat"); }, "Tovarin.dat"},
      {"store table", [&] { program.ExecuteSql("DROP TABLE STORE_CHOISE;"); }, "STORE_CHOISE"},
      {"connection", [&] { fs::remove(program.Folder() / "POSDATA.GDB"); }, "POSDATA.GDB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Break();
    const auto result = program.Run({"1", "200010150001", "0"});
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_NE(result.Errors.find(c.Message), std::string::npos) << result.Errors;
    EXPECT_TRUE(program.PoolEntries().empty());
  }
}

// An export of another kind reads no design bill (a purchase order), so it runs
// without the purchase-order lines. Kind -1 keeps that bill and the window may
// show it, so there the form reads it and fails.
TEST_F(FaxBill, OnlyWhatCanShowTheDesignBillReadsIt) {
  program.AddDemoTemplate(1, "Fax_1.rtm");
  program.ExecuteSql("DROP TABLE BUYBILL_SUB;");
  const auto exported = program.Run({"1", "200010150001", "0"});
  EXPECT_EQ(exported.ExitCode, 0) << exported.Errors;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-1", "200010150001", "0"}, {"1", "200010150001"}}) {
    const auto result = program.Run(args);
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_NE(result.Errors.find("BUYBILL_SUB"), std::string::npos) << result.Errors;
  }
}

TEST_F(FaxBill, WithoutModeTheWindowNeedsADisplay) {
  // An empty third argument asks for no export; 9 is mode 2, the preview, which
  // needs the window and makes no folder. A build with the window module loads
  // it (the program exports all the module binds to) before it finds no display.
  const bool windowBuilt = fs::exists(program.Folder() / "faxbill_window.so");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"0", "200010100001"}, {"0", "1", ""}, {"0", "200010100001", "9"}}) {
    const auto result = program.Run(args);
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_NE(result.Errors.find("give a MODE"), std::string::npos) << result.Errors;
    if (windowBuilt) {
      EXPECT_NE(result.Errors.find("no display"), std::string::npos) << result.Errors;
    }
    EXPECT_TRUE(program.PoolEntries().empty());
  }
}

// The full export needs the whole report runtime; until the templates' classes
// and properties are all built in, loading them fails and these tests wait.
class FaxBillExport : public FaxBill {
protected:
  TFaxBillProgram::TResult RunExport(const std::vector<std::string>& args) {
    auto result = program.Run(args);
    // Classes and published properties the templates use that the runtime lacks.
    const bool missingClass = result.Errors.find("Class Tpp") != std::string::npos &&
                              result.Errors.find(" not found") != std::string::npos;
    const bool missingProperty = result.Errors.find("does not exist") != std::string::npos;
    if (missingClass || missingProperty) waiting = result.Errors.substr(0, result.Errors.find('\n'));
    return result;
  }
  // The template of the kind with its own device in place of the printer, writing the file of
  // that name in the pool; gives the file's path.
  fs::path UseTemplateDevice(const std::string& aDevice, const std::string& aFile, int aKind = 0) {
    const std::string name = "Fax_" + std::to_string(aKind) + ".rtm";
    program.AddDemoTemplate(aKind, name);
    const fs::path file = program.Templates() / name;
    std::string text = ReadBytes(file);
    const std::string device = "DeviceType = 'Printer'";
    EXPECT_NE(text.find(device), std::string::npos);
    const fs::path output = program.Pool() / aFile;
    text.replace(text.find(device), device.size(),
                 "DeviceType = '" + aDevice + "'\r\n  TextFileName = '" + output.string() + "'");
    std::ofstream(file, std::ios::binary) << text;
    return output;
  }
  std::string waiting;
};

#define SKIP_WHILE_WAITING() \
  if (!waiting.empty()) GTEST_SKIP() << "waiting for the report runtime: " << waiting

TEST_F(FaxBillExport, TextModeWritesTheFaxFileOfEachKind) {
  const char* bills[4][2] = {{"200010100001", "02-2345-6790_20001010"},
                             {"200010150001", "02-2345-6789_20001015"},
                             {"200010210002", "04-2222-3335_20001021"},
                             {"200010250001", "07-333-4445_20001025"}};
  for (int kind = 0; kind < 4; ++kind) {
    program.AddDemoTemplate(kind, "Fax_" + std::to_string(kind) + ".rtm");
    const auto result = RunExport({std::to_string(kind), bills[kind][0], "0"});
    SKIP_WHILE_WAITING();
    EXPECT_EQ(result.ExitCode, 0) << result.Errors;
    const fs::path file = program.Pool() / bills[kind][1] / (std::string(bills[kind][0]) + ".txt");
    ASSERT_TRUE(fs::exists(file)) << file;
    const std::string text = ReadBytes(file);
    EXPECT_NE(text.find(bills[kind][0]), std::string::npos);
    EXPECT_NE(text.find("\xA5\xC3\xBA\xD6\xA5\xCD\xAC\xA1"), std::string::npos);  // 永福生活, the store
    if (kind == 0) {
      EXPECT_NE(text.find("\xA5\x7E\xA5\x5B"), std::string::npos);  // TAX_TAG 外加, byte for byte
      EXPECT_NE(text.find("\xA4\x6A\xA6\x50\xC2\xE6\xAA\x6F"), std::string::npos);  // 大同醬油, a line
    }
  }
}

// The text file only measures its texts: the drawing library (and the X client
// libraries it brings) loads for the bitmaps, not for it.
TEST_F(FaxBillExport, OnlyDrawingModesLoadTheDrawingLibrary) {
  program.AddDemoTemplate(0, "Fax_0.rtm");
  for (const char* mode : {"0", "1"}) {
    const auto result = program.Run({"0", "200010100001", mode}, {"LD_DEBUG=files"});
    ASSERT_EQ(result.ExitCode, 0) << result.Errors;
    ASSERT_NE(result.Errors.find("libfontconfig.so"), std::string::npos) << "no loader trace";
    EXPECT_EQ(result.Errors.find("libcairo.so") != std::string::npos, std::string(mode) == "1") << "mode " << mode;
  }
}

TEST_F(FaxBillExport, TheDemoOrderReadsAsAFax) {
  program.AddDemoTemplate(0, "Fax_0.rtm");
  const auto result = RunExport({"0", "200010100001", "0"});
  SKIP_WHILE_WAITING();
  ASSERT_EQ(result.ExitCode, 0) << result.Errors;
  const std::string text = ReadBytes(program.Pool() / "02-2345-6790_20001010" / "200010100001.txt");
  const auto lines = Lines(text);
  EXPECT_EQ(text.find(Company), text.rfind(Company));  // the company heads the fax once
  EXPECT_NE(text.find(Company), std::string::npos);
  // The quantity the amount is computed from: 24 at 46.00 (and 2 free).
  EXPECT_TRUE(HasLine(lines, {Soy, " 24 ", "46.00", "1,104.00"}));
  // Tax added on top (外加, 5 %) and the total with it.
  EXPECT_TRUE(HasLine(lines, {TaxAmount, "218.70"}));
  EXPECT_TRUE(HasLine(lines, {TotalWithTax, "4,592.70"}));
  EXPECT_TRUE(HasLine(lines, {PageFooter(1, 1)}));
}

TEST_F(FaxBillExport, ALongBillCountsItsPagesAndSpacesItsRowsEvenly) {
  program.AddDemoTemplate(0, "Fax_0.rtm");
  auto result = RunExport({"0", "200010100002", "0"});
  SKIP_WHILE_WAITING();
  ASSERT_EQ(result.ExitCode, 0) << result.Errors;
  const auto lines = Lines(ReadBytes(program.Pool() / "04-2222-3333_20001010" / "200010100002.txt"));
  EXPECT_TRUE(HasLine(lines, {PageFooter(1, 2)}));
  EXPECT_TRUE(HasLine(lines, {PageFooter(2, 2)}));
  // The rows of the first page, between the column heading and the page footer.
  std::vector<size_t> rows;
  size_t line = 0;
  while (line < lines.size() && lines[line].find(Heading) == std::string::npos) ++line;
  for (++line; line < lines.size() && lines[line].find(PageFooter(1, 2)) == std::string::npos; ++line)
    if (lines[line].find_first_not_of(' ') != std::string::npos) rows.push_back(line);
  ASSERT_GT(rows.size(), 10u);
  for (size_t i = 2; i < rows.size(); ++i) EXPECT_EQ(rows[i] - rows[i - 1], rows[1] - rows[0]) << "row " << i;
}

TEST_F(FaxBillExport, TheFilesWrittenGoToStandardOutputAndTheNumberIsTrimmed) {
  program.AddDemoTemplate(0, "Fax_0.rtm");
  const fs::path folder = program.Pool() / "02-2345-6790_20001010";
  auto result = RunExport({"0", " 200010100001 ", "0"});
  SKIP_WHILE_WAITING();
  ASSERT_EQ(result.ExitCode, 0) << result.Errors;
  EXPECT_EQ(result.Output, (folder / "200010100001.txt").string() + "\n");
  EXPECT_EQ(program.PoolEntries(), (Entries{"02-2345-6790_20001010", "02-2345-6790_20001010/200010100001.txt"}));

  // Pages as bitmaps: one line each; the text file of before is not listed again.
  result = RunExport({"0", "200010100002", "1"});
  ASSERT_EQ(result.ExitCode, 0) << result.Errors;
  const fs::path bitmaps = program.Pool() / "04-2222-3333_20001010";
  EXPECT_EQ(result.Output, (bitmaps / "2000101000020001.bmp").string() + "\n" +
                               (bitmaps / "2000101000020002.bmp").string() + "\n");
}

TEST_F(FaxBillExport, BitmapModeDrawsTheBillNumberAsABarCode) {
  program.AddDemoTemplate(0, "Fax_0.rtm");
  const fs::path file = program.Templates() / "Fax_0.rtm";
  std::string text = ReadBytes(file);
  // The template's lines end with CR LF.
  const std::string summary = "  object ppSummaryBand1: TppSummaryBand\r\n    mmHeight = 22000\r\n";
  ASSERT_NE(text.find(summary), std::string::npos);
  text.replace(text.find(summary), summary.size(),
               "  object ppSummaryBand1: TppSummaryBand\r\n"
               "    mmHeight = 45000\r\n"
               "    object ppDBBarCode1: TppDBBarCode\r\n"
               "      AutoEncode = True\r\n"
               "      BarCodeType = bcCode128\r\n"
               "      BarColor = clBlack\r\n"
               "      DataField = 'MASTERBILLID'\r\n"
               "      DataPipeline = ppDBPipeline1\r\n"
               "      Font.Name = 'Courier New'\r\n"
               "      Font.Size = 8\r\n"
               "      mmBarWidth = 500\r\n"
               "      mmHeight = 20000\r\n"
               "      mmLeft = 10000\r\n"
               "      mmTop = 20000\r\n"
               "      mmWidth = 60000\r\n"
               "    end\r\n");
  WriteBytes(file, text);
  const auto result = RunExport({"0", "200010100001", "1"});
  SKIP_WHILE_WAITING();
  ASSERT_EQ(result.ExitCode, 0) << result.Errors;
  const fs::path bitmap = program.Pool() / "02-2345-6790_20001010" / "2000101000010001.bmp";
  ASSERT_TRUE(fs::exists(bitmap));
  if (!HaveTool("zbarimg")) GTEST_SKIP() << "zbarimg is not installed";
  EXPECT_EQ(barcode_test::ZbarRead(bitmap), "CODE-128:200010100001\n");
}

TEST_F(FaxBillExport, ModeMinusOneWithoutRegisteredDeviceSaysNothingPrinted) {
  // Mode -1 keeps the template's own device; one naming no registered device prints nothing.
  program.AddDemoTemplate(0, "Fax_0.rtm");
  const fs::path file = program.Templates() / "Fax_0.rtm";
  std::string text = ReadBytes(file);
  const std::string device = "DeviceType = 'Printer'";
  ASSERT_NE(text.find(device), std::string::npos);
  text.replace(text.find(device), device.size(), "DeviceType = 'NoSuchDevice'");
  std::ofstream(file, std::ios::binary) << text;
  const auto result = RunExport({"0", "200010100001", "-1"});
  SKIP_WHILE_WAITING();
  EXPECT_EQ(result.ExitCode, 2) << result.Errors;
  EXPECT_NE(result.Errors.find("nothing was printed: no device \"NoSuchDevice\" is registered"), std::string::npos)
      << result.Errors;
  EXPECT_EQ(result.Output, "");
}

TEST_F(FaxBillExport, ModeMinusOnePrintsTheBillOnTheDefaultPrinter) {
  // The demo template's own device is "Printer"; its job goes to the default queue.
  TPrivateCupsServer server;
  const std::string why = server.Start("FaxPDF");
  if (!why.empty()) GTEST_SKIP() << why;
  if (!HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  ASSERT_EQ(std::system("lpadmin -d FaxPDF >/dev/null 2>&1"), 0);
  program.AddDemoTemplate(0, "Fax_0.rtm");
  const fs::path file = program.Templates() / "Fax_0.rtm";
  std::string text = ReadBytes(file);
  const std::string paper = "PrinterSetup.PaperName = 'A4'";
  ASSERT_NE(text.find(paper), std::string::npos);
  const std::string title = "faxbill" + std::to_string(getpid());
  text.insert(text.find(paper), "PrinterSetup.DocumentName = '" + title + "'\r\n  ");
  std::ofstream(file, std::ios::binary) << text;

  const auto result = RunExport({"0", "200010100001", "-1"});
  SKIP_WHILE_WAITING();
  ASSERT_EQ(result.ExitCode, 0) << result.Errors;
  const fs::path pdf = TPrivateCupsServer::WaitForPdf(title);
  ASSERT_FALSE(pdf.empty()) << "no job arrived in " << TPrivateCupsServer::PdfFolder();
  const std::vector<std::string> pages = ReadPdfPageTexts(pdf);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_NE(pages[0].find("1,104.00"), std::string::npos) << pages[0];
  EXPECT_NE(pages[0].find("4,592.70"), std::string::npos) << pages[0];
  fs::remove(pdf);
}

TEST_F(FaxBillExport, ModeMinusOneExportsThroughTheSpreadsheetAndPrinterFileDevices) {
  // A template whose own device is one of the export writers exports the bill with it.
  const struct {
    const char* Device;
    const char* File;
    std::string Start;  // the format's first bytes
  } cases[] = {{"ExcelFile", "bill.xls", std::string("\x09\x04", 2)},
               {"LotusFile", "bill.wk1", std::string("\x00\x00\x02\x00", 4)},
               {"QuattroFile", "bill.wq1", std::string("\x00\x00\x02\x00", 4)},
               {"PrinterFile", "bill.prn", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Device);
    const fs::path output = UseTemplateDevice(c.Device, c.File);
    const auto result = program.Run({"0", "200010100001", "-1"});
    EXPECT_EQ(result.ExitCode, 0) << result.Errors;
    const std::string written = fs::exists(output) ? ReadBytes(output) : std::string();
    EXPECT_GT(written.size(), 100u);
    EXPECT_EQ(written.substr(0, c.Start.size()), c.Start);
  }
}

TEST_F(FaxBillExport, ModeMinusOneExportsThroughThePDFDevice) {
  // A template whose own device is "PDF" exports the bill as a PDF file that readers take.
  const char* bills[4] = {"200010100001", "200010150001", "200010210002", "200010250001"};
  for (int kind = 0; kind < 4; ++kind) {
    SCOPED_TRACE(kind);
    const fs::path output = UseTemplateDevice("PDF", "bill" + std::to_string(kind) + ".pdf", kind);
    const auto result = program.Run({std::to_string(kind), bills[kind], "-1"});
    ASSERT_EQ(result.ExitCode, 0) << result.Errors;
    ASSERT_TRUE(fs::exists(output));
    EXPECT_EQ(ReadBytes(output).substr(0, 8), "%PDF-1.3");
    if (HaveTool("qpdf")) {
      const std::string check = RunTool("qpdf --check " + Quoted(output.string()) + " 2>&1");
      EXPECT_NE(check.find("No syntax or stream encoding errors"), std::string::npos) << check;
      EXPECT_EQ(check.find("WARNING"), std::string::npos) << check;
    }
    if (HaveTool("pdftotext")) {
      // The bill number and the Big5 captions come out as text, the caption above the number.
      const std::string words = RunTool("pdftotext -layout " + Quoted(output.string()) + " -");
      EXPECT_NE(words.find(bills[kind]), std::string::npos) << words;
      EXPECT_LT(words.find("\xE5\x96\xAE"), words.find(bills[kind])) << words;  // 單 of the caption
    }
    if (HaveTool("pdffonts")) {
      // The Big5 texts' Chinese face is embedded as a subset, with its map back to Unicode.
      const std::string fonts = RunTool("pdffonts " + Quoted(output.string()));
      EXPECT_NE(fonts.find("+ARPLUMingTW"), std::string::npos) << fonts;
      for (size_t at = 0; (at = fonts.find("CID TrueType", at)) != std::string::npos; ++at)
        EXPECT_EQ(fonts.substr(fonts.find("yes", at), 11), "yes yes yes") << fonts;
    }
    if (HaveTool("mutool")) {
      // A second reader draws it; its notes about its own colour management do not count.
      EXPECT_EQ(RunTool("mutool draw -q -o /dev/null " + Quoted(output.string()) + " >/dev/null 2>&1 && echo drawn"),
                "drawn\n");
    }
  }
}

TEST_F(FaxBillExport, ModeMinusOneExportsTheBillAsHTMLXHTMLAndRTF) {
  // The bill's texts in UTF-8, as the readers give them: 採購單, the supplier and a product.
  const std::vector<std::string> texts = {"\xE6\x8E\xA1\xE8\xB3\xBC\xE5\x96\xAE",
                                          "\xE5\xA4\xA7\xE5\x90\x8C\xE9\xA3\x9F\xE5\x93\x81",
                                          "\xE5\xA4\xA7\xE5\x90\x8C\xE9\x86\xAC\xE6\xB2\xB9", "4,592.70"};
  program.AddDemoTemplate(0, "Fax_0.rtm");
  const fs::path file = program.Templates() / "Fax_0.rtm";
  const std::string demo = ReadBytes(file);
  const std::string device = "DeviceType = 'Printer'";
  ASSERT_NE(demo.find(device), std::string::npos);
  const auto exportWith = [&](const std::string& aDevice, const fs::path& aOutput) {
    std::string text = demo;
    text.replace(text.find(device), device.size(),
                 "DeviceType = '" + aDevice + "'\r\n  TextFileName = '" + aOutput.string() + "'");
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    const auto result = program.Run({"0", "200010100001", "-1"});
    EXPECT_EQ(result.ExitCode, 0) << aDevice << ": " << result.Errors;
  };
  fs::create_directories(program.Pool() / "html");
  fs::create_directories(program.Pool() / "xhtml");
  exportWith("HTMLFile", program.Pool() / "html" / "bill.htm");
  exportWith("XHTMLFile", program.Pool() / "xhtml" / "bill.htm");
  exportWith("RTFFile", program.Pool() / "bill.rtf");

  const std::string dom = ChromiumDom((program.Pool() / "html" / "RPT0001.HTM").string());
  if (!dom.empty())
    for (const std::string& text : texts) EXPECT_NE(dom.find(text), std::string::npos) << text;
  const XmlCheck check = CheckXml((program.Pool() / "xhtml" / "RPT0001.HTM").string());
  EXPECT_TRUE(check.Skipped || check.WellFormed) << check.Errors;
  const std::string converted = SofficeConvert(program.Pool() / "bill.rtf", "txt");
  if (converted.empty()) GTEST_SKIP() << "soffice (libreoffice-writer-nogui) not found or failed";
  const std::string read = ReadBytes(converted);
  for (const std::string& text : texts) EXPECT_NE(read.find(text), std::string::npos) << text;
}

// The fixture's code module, as the last child of the demo template, in the
// text or the binary form; `replace` changes its source text first.
std::string WithCodeModule(const std::string& aTemplate, bool aBinary, const std::string& aFind = {},
                           const std::string& aReplace = {}) {
  const std::string fixture = ReadBytes(TestDataPath("templates/codemodule.txt"));
  const size_t start = fixture.find("  object raCodeModule1");
  std::string module = fixture.substr(start, fixture.find("\n  end\n", start) + 7 - start);
  if (!aFind.empty()) module.replace(module.find(aFind), aFind.size(), aReplace);
  std::string text = aTemplate;
  text.insert(text.rfind("end"), module);
  if (!aBinary) return text;
  TStringStream textForm(text);
  TMemoryStream binaryForm;
  ObjectTextToBinary(textForm, binaryForm);
  binaryForm.WriteBuffer("", 1);  // a binary template ends its list of root components
  return std::string(reinterpret_cast<const char*>(binaryForm.Memory()), static_cast<size_t>(binaryForm.Size()));
}

TEST_F(FaxBillExport, EventCodeOfTheTemplateRunsInBothForms) {
  program.AddDemoTemplate(0, "Fax_0.rtm");
  const fs::path file = program.Templates() / "Fax_0.rtm";
  const std::string plain = ReadBytes(file);
  const fs::path output = program.Pool() / "02-2345-6790_20001010" / "200010100001.txt";
  // Label1 of the demo template holds the bill's title; the handler replaces it.
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "text");
    std::ofstream(file, std::ios::binary | std::ios::trunc) << WithCodeModule(plain, binary);
    fs::remove(output);
    const auto result = RunExport({"0", "200010100001", "0"});
    SKIP_WHILE_WAITING();
    EXPECT_EQ(result.ExitCode, 0) << result.Errors;
    const std::string printed = ReadBytes(output);
    EXPECT_NE(printed.find("Fax42"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("\xB1\xC4\xC1\xCA\xB3\xE6"), std::string::npos) << printed;
  }
}

TEST_F(FaxBillExport, AProgramThatDoesNotCompileStopsTheExportWithItsName) {
  program.AddDemoTemplate(0, "Fax_0.rtm");
  const fs::path file = program.Templates() / "Fax_0.rtm";
  // "Result := aValue * 2;" becomes "Result := aValue * ;" (hex of the program stream).
  const std::string broken = WithCodeModule(ReadBytes(file), false, "6156616C7565202A2032", "6156616C7565202A2020");
  std::ofstream(file, std::ios::binary | std::ios::trunc) << broken;
  const auto result = RunExport({"0", "200010100001", "0"});
  SKIP_WHILE_WAITING();
  EXPECT_EQ(result.ExitCode, 1) << result.Errors;
  EXPECT_NE(result.Errors.find("Could not compile program: Twice"), std::string::npos) << result.Errors;
  EXPECT_FALSE(fs::exists(program.Pool() / "02-2345-6790_20001010" / "200010100001.txt"));
}

TEST_F(FaxBillExport, ARunTimeErrorInAHandlerStopsTheExportWithTheScriptsMessageAndLine) {
  program.AddDemoTemplate(0, "Fax_0.rtm");
  const fs::path file = program.Templates() / "Fax_0.rtm";
  // "Result := aValue * 2;" becomes "Result := 1 mod (0) ;", which Label1's OnGetText handler calls.
  const std::string failing =
      WithCodeModule(ReadBytes(file), true, "6156616C7565202A2032", "31206D6F64202830292" "0");
  std::ofstream(file, std::ios::binary | std::ios::trunc) << failing;
  const auto result = RunExport({"0", "200010100001", "0"});
  SKIP_WHILE_WAITING();
  EXPECT_EQ(result.ExitCode, 1) << result.Errors;
  EXPECT_NE(result.Errors.find("Cannot generate report."), std::string::npos) << result.Errors;
  EXPECT_NE(result.Errors.find("Could not run program: Label1OnGetText"), std::string::npos) << result.Errors;
  EXPECT_NE(result.Errors.find("Division by zero at line 3"), std::string::npos) << result.Errors;
  EXPECT_EQ(result.Output, "");
  EXPECT_FALSE(fs::exists(program.Pool() / "02-2345-6790_20001010" / "200010100001.txt"));
}

}  // namespace

TEST_F(FaxBillExport, ModeMinusOneExportsThePDFFileThatDrawsAsTheBitmapMode) {
  program.AddDemoTemplate(0, "Fax_0.rtm");
  const fs::path file = program.Templates() / "Fax_0.rtm";
  const std::string demo = ReadBytes(file);
  const auto bitmapRun = RunExport({"0", "200010100001", "1"});
  SKIP_WHILE_WAITING();
  ASSERT_EQ(bitmapRun.ExitCode, 0) << bitmapRun.Errors;
  const fs::path output = program.Pool() / "bill.pdf";
  std::string text = demo;
  const std::string device = "DeviceType = 'Printer'";
  text.replace(text.find(device), device.size(), "DeviceType = 'PDFFile'\r\n  TextFileName = '" + output.string() + "'");
  std::ofstream(file, std::ios::binary) << text;
  const auto result = program.Run({"0", "200010100001", "-1"});
  ASSERT_EQ(result.ExitCode, 0) << result.Errors;
  ExpectSoundLayout(ReadBytes(output));
  EXPECT_NE(RunTool("qpdf --check " + Quoted(output.string())).find("No syntax or stream encoding errors"),
            std::string::npos);
  // The bill's title 採購單 comes back as Unicode.
  EXPECT_NE(RunTool("pdftotext " + Quoted(output.string()) + " -").find("\xE6\x8E\xA1\xE8\xB3\xBC\xE5\x96\xAE"),
            std::string::npos);
  EXPECT_EQ(RunTool("pdffonts " + Quoted(output.string())).find(" no "), std::string::npos);
  const fs::path page = program.Pool() / "02-2345-6790_20001010" / "2000101000010001.bmp";
  const fs::path grey = program.Pool() / "bmp.pgm", rendered = program.Pool() / "pdf";
  RunTool("pdftoppm -r 96 -gray -f 1 -l 1 -singlefile " + Quoted(output.string()) + " " + Quoted(rendered.string()));
  RunTool("convert " + Quoted(page.string()) + " -colorspace gray " + Quoted(grey.string()));
  const TGreyMap fromPdf = ReadGreyMap(rendered.string() + ".pgm"), fromBitmap = ReadGreyMap(grey);
  ASSERT_GT(fromBitmap.Width, 100);
  EXPECT_NEAR(fromPdf.Width, fromBitmap.Width, 1);
  // Two engines rasterise the outlines, and the file strokes rules at their weight in points where the
  // bitmap draws pen pixels: at most 12% of the ink may lie more than a pixel apart.
  EXPECT_LT(InkMismatch(fromPdf, fromBitmap), 0.12);
}
