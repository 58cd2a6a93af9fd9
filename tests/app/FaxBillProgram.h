#pragma once
#include <sys/types.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

// A database server that the program's database is made on and read through.
struct TDatabaseServer {
  std::string Address;  // "host/port", the part of a database name before the colon
  std::string User;
  std::string Password;
};

// A complete program folder for faxbill in the build tree: the program (linked
// or copied), a demo database of its own with a few extra bills, "Tovarin.dat",
// fonts, an empty template folder "rtm" and a fax pool root "pool" named by
// "faxbill.ini". Removed again at the end. With a server the database is made
// through it and the connections file names it and its login.
class TFaxBillProgram {
public:
  explicit TFaxBillProgram(std::optional<TDatabaseServer> server = std::nullopt);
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
  // Sets the login of the connections file.
  void SetLogin(const std::string& user, const std::string& password);

  struct TResult {
    int ExitCode;
    std::string Errors;
    std::string Output;
  };
  // A run of the program that was started and not yet waited for.
  class TRunning {
  public:
    TResult Wait();
    // Sends the program a signal; a program that it ends exits with 128 + the signal.
    void Stop(int signal) const;

  private:
    friend class TFaxBillProgram;
    pid_t FPid = -1;
    std::filesystem::path FErrors;
    std::filesystem::path FOutput;
  };
  // Runs the program with the arguments, without a display; no per-user settings apply.
  // `environment` adds NAME=VALUE variables.
  TResult Run(const std::vector<std::string>& args, const std::vector<std::string>& environment = {}) const;
  // Starts such a run and returns at once; runs may overlap.
  TRunning Start(const std::vector<std::string>& args, const std::vector<std::string>& environment = {}) const;
  // The folders and files under the fax pool root, as relative paths.
  std::vector<std::string> PoolEntries() const;
  // The files under the fax pool root by relative path, with their contents.
  std::map<std::string, std::string> PoolFiles() const;

private:
  // The database's name as the connections file gives it, and the login that
  // isql-fb takes from its environment.
  std::string DatabaseName() const;
  std::string LoginVariables() const;

  std::filesystem::path FFolder;
  std::optional<TDatabaseServer> FServer;
};

// A file's bytes; empty when it cannot be read.
std::string ReadBytes(const std::filesystem::path& file);
// Writes a file's bytes; throws std::runtime_error when it cannot.
void WriteBytes(const std::filesystem::path& file, const std::string& bytes);

// SQL that adds a purchase order copied from the demo's 200010100001 with its first
// line, under another number, bill date (an SQL expression) and order fax (an SQL value).
std::string PurchaseOrderCopySql(const std::string& number, const std::string& date, const std::string& fax);

// The source tree's root.
std::filesystem::path SourceRoot();
