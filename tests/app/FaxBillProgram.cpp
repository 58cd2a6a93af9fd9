/*
 * Builds a private program folder for each test object and runs faxbill in it as a separate
 * process. The constructor links the program, copies the demo files, writes the ini file and has a
 * script make the database; the destructor removes the folder. Run is Start followed by Wait:
 * Start sends output and errors to files of their own, and Wait collects the exit code and those
 * files. Shell commands are put together from text, so paths, arguments and logins pass through
 * Quoted first.
 */
#include "tests/app/FaxBillProgram.h"

#include "platform/core/IniFiles.h"

#include <sys/wait.h>

#include <csignal>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// Inside single quotes the shell treats no character specially but the closing quote, so a quote
// is written by closing, adding an escaped one and opening again: it's becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Gives -1 when the command did not end by exiting, so callers need only compare with 0.
int System(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A new empty file whose name begins with the stem; runs that overlap each get their own.
fs::path UniqueFile(const fs::path& stem) {
  std::string name = stem.string() + "-XXXXXX";
  const int file = mkstemp(name.data());
  if (file < 0) throw std::runtime_error("cannot create " + name);
  // Only the name is wanted; the shell opens the file again through its redirection.
  close(file);
  return name;
}

}  // namespace

void WriteBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The number is put between quotes here, while date and fax go in as they are, so a caller quotes
// a literal itself and can pass NULL or an expression. The INSERTs name no columns, so the SELECT
// lists have to keep the order of the tables' columns.
std::string PurchaseOrderCopySql(const std::string& number, const std::string& date, const std::string& fax) {
  return "INSERT INTO BUYBILL_MASTER SELECT '" + number + "', " + date + ", PROVIDER_ID, STOCK_ID, " + fax +
         ", ORDER_MAN, DELIVER_DATE, TAX_KIND, TAX_RATE, TOTAL_QTY, TOTAL_AMOUNT, TAX_AMOUNT, REMARK, MAKER,"
         " KEYINTIME FROM BUYBILL_MASTER WHERE MASTERBILLID = '200010100001';\n"
         "INSERT INTO BUYBILL_SUB SELECT '" + number + "', ITEM_NO, PROD_ID, BARCODE, PROD_NAME, PROD_SPEC,"
         " UNIT_NAME, QTY, V_QTY, V_GIVE_QTY, B_PRICE, V_PRICE, AMOUNT, REMARK, KEYINTIME FROM BUYBILL_SUB"
         " WHERE MASTERBILLID = '200010100001' AND ITEM_NO = 1;\n";
}

// Goes up two levels from TEST_DATA_DIR, so /src/tests/data would give /src.
fs::path SourceRoot() { return fs::path(TEST_DATA_DIR).parent_path().parent_path(); }

TFaxBillProgram::TFaxBillProgram(std::optional<TDatabaseServer> server) : FServer(std::move(server)) {
  // Inside the build tree, so that the program can be linked rather than copied.
  const fs::path exe = FAXBILL_EXE;
  fs::create_directories(exe.parent_path() / "app-tests");
  std::string pattern = (exe.parent_path() / "app-tests" / "program-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a program folder");
  FFolder = pattern;
  // The program, and its window module where the build has one.
  for (const char* name : {"faxbill", "faxbill_window.so"}) {
    const fs::path built = exe.parent_path() / name;
    if (!fs::exists(built)) continue;
    std::error_code linkError;
    // A hard link needs source and target on one file system; when linking fails, the file is
    // copied instead.
    fs::create_hard_link(built, FFolder / name, linkError);
    if (linkError) fs::copy_file(built, FFolder / name);
  }
  const fs::path demo = SourceRoot() / "demo";
  fs::copy_file(demo / "Tovarin.dat", FFolder / "Tovarin.dat");
  fs::copy_file(demo / "fonts.conf", FFolder / "fonts.conf");
  fs::create_directories(FFolder / "rtm");
  fs::create_directories(Pool());
  fs::create_directories(FFolder / "config");
  SetFaxPoolRoot(Pool());
  // The login variables come first as shell assignments, so they apply to this one command and do
  // not enter the test's own environment.
  std::string command = LoginVariables() + Quoted((SourceRoot() / "scripts" / "make-demo-db").string()) + " " +
                        Quoted(FFolder.string());
  if (FServer) command += " " + Quoted(FServer->Address);
  if (System(command + " >/dev/null") != 0) throw std::runtime_error("scripts/make-demo-db failed");
  if (FServer) SetLogin(FServer->User, FServer->Password);
}

TFaxBillProgram::~TFaxBillProgram() {
  std::error_code ignored;
  // Errors are ignored because a destructor must not throw.
  fs::remove_all(FFolder, ignored);
}

void TFaxBillProgram::AddDemoTemplate(int kind, const std::string& name) {
  const fs::path target = Templates() / name;
  // The name may contain subfolders, which are made as needed.
  fs::create_directories(target.parent_path());
  fs::copy_file(SourceRoot() / "demo" / "rtm" / ("Fax_" + std::to_string(kind) + ".rtm"), target,
                fs::copy_options::overwrite_existing);
}

void TFaxBillProgram::SetFaxPoolRoot(const fs::path& root) {
  // Replaces the whole ini file, so settings put there earlier are lost.
  WriteBytes(FFolder / "faxbill.ini", "[FaxPool]\nRoot=" + root.string() + "/\n");
}

void TFaxBillProgram::ExecuteSql(const std::string& statements) {
  const fs::path script = FFolder / "extra.sql";
  // Without a server the script names the user itself; with one, the login comes from
  // LoginVariables. The closing COMMIT is added here, so callers pass bare statements.
  WriteBytes(script, "CONNECT '" + DatabaseName() + "'" + (FServer ? "" : " USER 'SYSDBA'") + ";\n" + statements +
                    "\nCOMMIT;\n");
  // The lock folder as scripts/make-demo-db and the program's driver choose it.
  const std::string lockFolder =
      "if [ -z \"${FIREBIRD_LOCK:-}\" ] && [ -d /tmp/firebird ] && ! { [ -w /tmp/firebird ] && [ -x /tmp/firebird ]; };"
      " then export FIREBIRD_LOCK=/tmp/firebird-$(id -u); mkdir -p -m 700 \"$FIREBIRD_LOCK\"; fi; ";
  // The -b option makes isql-fb stop at the first failing statement with an error code, which
  // becomes the exception below.
  if (System(lockFolder + LoginVariables() + "isql-fb -q -b -ch NONE -i " + Quoted(script.string()) + " >/dev/null") != 0)
    throw std::runtime_error("isql-fb failed on " + script.string());
}

void TFaxBillProgram::SetLogin(const std::string& user, const std::string& password) {
  TMemIniFile connections((FFolder / "dbxconnections.ini").string());
  connections.WriteString("Orvane", "User_Name", user);
  connections.WriteString("Orvane", "Password", password);
  connections.UpdateFile();
}

// With a server at host/3050 the name is host/3050: followed by the file's path; without one it is
// the path alone.
std::string TFaxBillProgram::DatabaseName() const {
  const std::string file = (FFolder / "POSDATA.GDB").string();
  return FServer ? FServer->Address + ":" + file : file;
}

std::string TFaxBillProgram::LoginVariables() const {
  if (!FServer) return {};
  // The trailing space lets the result stand directly before a command; without a server it is
  // empty and changes nothing.
  return "ISC_USER=" + Quoted(FServer->User) + " ISC_PASSWORD=" + Quoted(FServer->Password) + " ";
}

TFaxBillProgram::TResult TFaxBillProgram::Run(const std::vector<std::string>& args,
                                              const std::vector<std::string>& environment) const {
  return Start(args, environment).Wait();
}

TFaxBillProgram::TRunning TFaxBillProgram::Start(const std::vector<std::string>& args,
                                                 const std::vector<std::string>& environment) const {
  // Through exec the shell, then env, is replaced by the program under the same process id, so
  // Stop signals faxbill itself and Wait sees how it ended.
  std::string command = "cd " + Quoted(FFolder.string()) +
                        " && exec env -u FAXBILL_FAXPOOL -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_CONFIG_HOME=" +
                        Quoted((FFolder / "config").string());
  // These follow the -u options and XDG_CONFIG_HOME, so a caller can set a removed variable such
  // as DISPLAY again or override the settings folder.
  for (const std::string& variable : environment) command += " " + Quoted(variable);
  command += " ./faxbill";
  for (const std::string& arg : args) {
    command += ' ';
    command += Quoted(arg);
  }
  TRunning running;
  running.FErrors = UniqueFile(FFolder / "stderr");
  running.FOutput = UniqueFile(FFolder / "stdout");
  // Files rather than pipes, so a run with much output cannot block while nobody reads it.
  command += " </dev/null >" + Quoted(running.FOutput.string()) + " 2>" + Quoted(running.FErrors.string());
  running.FPid = fork();
  if (running.FPid == 0) {
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    // Reached only if the shell could not be started. Plain exit would run the test process's exit
    // handlers and flush its copied buffers in the child.
    _exit(127);
  }
  if (running.FPid < 0) throw std::runtime_error("cannot start the program");
  return running;
}

void TFaxBillProgram::TRunning::Stop(int signal) const { kill(FPid, signal); }

// Call it once for each run, since it reaps the process and deletes both files. An end by signal
// is reported the shell's way: SIGTERM, 15, gives 143.
TFaxBillProgram::TResult TFaxBillProgram::TRunning::Wait() {
  int status = 0;
  waitpid(FPid, &status, 0);
  TResult result;
  result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
  result.Errors = ReadBytes(FErrors);
  result.Output = ReadBytes(FOutput);
  fs::remove(FErrors);
  fs::remove(FOutput);
  return result;
}

std::vector<std::string> TFaxBillProgram::PoolEntries() const {
  std::vector<std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(Pool()))
    entries.push_back(fs::relative(entry.path(), Pool()).string());
  // Directory iteration has no fixed order, so sorting lets tests compare the list directly.
  std::sort(entries.begin(), entries.end());
  return entries;
}

std::map<std::string, std::string> TFaxBillProgram::PoolFiles() const {
  std::map<std::string, std::string> files;
  // Folders are left out, so an empty one shows up in PoolEntries but not here.
  for (const auto& entry : fs::recursive_directory_iterator(Pool()))
    if (entry.is_regular_file()) files[fs::relative(entry.path(), Pool()).string()] = ReadBytes(entry.path());
  return files;
}
