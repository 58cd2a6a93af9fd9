#pragma once
#include <filesystem>
#include <string>
#include <vector>

// A complete program folder for faxbill in the build tree: the program (linked
// or copied), a demo database of its own with a few extra bills, "Tovarin.dat",
// fonts, an empty template folder "rtm" and a fax pool root "pool" named by
// "faxbill.ini". Removed again at the end.
class TFaxBillProgram {
public:
  TFaxBillProgram();
  ~TFaxBillProgram();
  TFaxBillProgram(const TFaxBillProgram&) = delete;
  TFaxBillProgram& operator=(const TFaxBillProgram&) = delete;

  const std::filesystem::path& Folder() const { return FFolder; }
  std::filesystem::path Pool() const { return FFolder / "pool"; }
  std::filesystem::path Templates() const { return FFolder / "rtm"; }
  // Puts the demo's fax template of a kind at rtm/<name>.
  void AddDemoTemplate(int kind, const std::string& name);
  void SetFaxPoolRoot(const std::filesystem::path& root);
  // Runs SQL statements on the program's database.
  void ExecuteSql(const std::string& statements);

  struct TResult {
    int ExitCode;
    std::string Errors;
    std::string Output;
  };
  // Runs the program with the arguments, without a display; no per-user settings apply.
  TResult Run(const std::vector<std::string>& args) const;
  // Runs it likewise and sends it SIGTERM once a pending output file shows in
  // the fax pool (or after a minute); the exit code of a stopped program is 128 + 15.
  TResult RunStoppedWhileWriting(const std::vector<std::string>& args) const;
  // The folders and files under the fax pool root, as relative paths.
  std::vector<std::string> PoolEntries() const;

private:
  std::string Command(const std::vector<std::string>& args) const;
  // The exit code with what the program wrote.
  TResult Result(int exitCode) const;

  std::filesystem::path FFolder;
};

// The source tree's root.
std::filesystem::path SourceRoot();
