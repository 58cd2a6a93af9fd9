#include "tests/app/FaxBillProgram.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

void Write(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

int System(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

fs::path SourceRoot() { return fs::path(TEST_DATA_DIR).parent_path().parent_path(); }

TFaxBillProgram::TFaxBillProgram() {
  // Inside the build tree, so that the program can be linked rather than copied.
  const fs::path exe = FAXBILL_EXE;
  fs::create_directories(exe.parent_path() / "app-tests");
  std::string pattern = (exe.parent_path() / "app-tests" / "program-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a program folder");
  FFolder = pattern;
  std::error_code linkError;
  fs::create_hard_link(exe, FFolder / "faxbill", linkError);
  if (linkError) fs::copy_file(exe, FFolder / "faxbill");
  const fs::path demo = SourceRoot() / "demo";
  fs::copy_file(demo / "Tovarin.dat", FFolder / "Tovarin.dat");
  fs::copy_file(demo / "fonts.conf", FFolder / "fonts.conf");
  fs::create_directories(FFolder / "rtm");
  fs::create_directories(Pool());
  fs::create_directories(FFolder / "config");
  SetFaxPoolRoot(Pool());
  if (System(Quoted((SourceRoot() / "scripts" / "make-demo-db").string()) + " " + Quoted(FFolder.string()) +
             " >/dev/null") != 0)
    throw std::runtime_error("scripts/make-demo-db failed");
}

TFaxBillProgram::~TFaxBillProgram() {
  std::error_code ignored;
  fs::remove_all(FFolder, ignored);
}

void TFaxBillProgram::AddDemoTemplate(int kind, const std::string& name) {
  const fs::path target = Templates() / name;
  fs::create_directories(target.parent_path());
  fs::copy_file(SourceRoot() / "demo" / "rtm" / ("Fax_" + std::to_string(kind) + ".rtm"), target,
                fs::copy_options::overwrite_existing);
}

void TFaxBillProgram::SetFaxPoolRoot(const fs::path& root) {
  Write(FFolder / "faxbill.ini", "[FaxPool]\nRoot=" + root.string() + "/\n");
}

void TFaxBillProgram::ExecuteSql(const std::string& statements) {
  const fs::path script = FFolder / "extra.sql";
  std::string database = (FFolder / "POSDATA.GDB").string();
  Write(script, "CONNECT '" + database + "' USER 'SYSDBA';\n" + statements + "\nCOMMIT;\n");
  // The lock folder as scripts/make-demo-db and the program's driver choose it.
  const std::string lockFolder =
      "if [ -z \"${FIREBIRD_LOCK:-}\" ] && [ -d /tmp/firebird ] && ! { [ -w /tmp/firebird ] && [ -x /tmp/firebird ]; };"
      " then export FIREBIRD_LOCK=/tmp/firebird-$(id -u); mkdir -p -m 700 \"$FIREBIRD_LOCK\"; fi; ";
  if (System(lockFolder + "isql-fb -q -b -ch NONE -i " + Quoted(script.string()) + " >/dev/null") != 0)
    throw std::runtime_error("isql-fb failed on " + script.string());
}

std::string TFaxBillProgram::Command(const std::vector<std::string>& args) const {
  std::string command = "cd " + Quoted(FFolder.string()) +
                        " && exec env -u FAXBILL_FAXPOOL -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_CONFIG_HOME=" +
                        Quoted((FFolder / "config").string()) + " ./faxbill";
  for (const std::string& arg : args) {
    command += ' ';
    command += Quoted(arg);
  }
  return command + " </dev/null >" + Quoted((FFolder / "stdout.txt").string()) + " 2>" +
         Quoted((FFolder / "stderr.txt").string());
}

TFaxBillProgram::TResult TFaxBillProgram::Result(int exitCode) const {
  return {exitCode, Read(FFolder / "stderr.txt"), Read(FFolder / "stdout.txt")};
}

TFaxBillProgram::TResult TFaxBillProgram::Run(const std::vector<std::string>& args) const {
  return Result(System(Command(args)));
}

TFaxBillProgram::TResult TFaxBillProgram::RunStoppedWhileWriting(const std::vector<std::string>& args) const {
  const std::string pending = "[ -n \"$(find " + Quoted(Pool().string()) + " -name '.*.tmp')\" ]";
  const std::string script = "(" + Command(args) + ") & pid=$!; n=0; until " + pending +
                             " || [ $n -ge 1200 ]; do sleep 0.05; n=$((n+1)); done; kill -TERM $pid; wait $pid";
  return Result(System("sh -c " + Quoted(script)));
}

std::vector<std::string> TFaxBillProgram::PoolEntries() const {
  std::vector<std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(Pool()))
    entries.push_back(fs::relative(entry.path(), Pool()).string());
  std::sort(entries.begin(), entries.end());
  return entries;
}
