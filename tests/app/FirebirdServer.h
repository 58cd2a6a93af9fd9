#pragma once
#include <sys/types.h>

#include <filesystem>
#include <string>

// A Firebird server of the test's own: the `firebird` binary on a free loopback
// port, with its configuration, security database (one user SYSDBA with a fresh
// password), locks and temporary files in a temporary folder. It runs as the
// test's user, root included, dies with the test process and is stopped and
// removed at the end.
class TFirebirdServer {
public:
  // Why no server can run here (the package is missing), or empty.
  static std::string Missing();

  // Throws std::runtime_error, with the server's output, when it does not start.
  TFirebirdServer();
  ~TFirebirdServer();
  TFirebirdServer(const TFirebirdServer&) = delete;
  TFirebirdServer& operator=(const TFirebirdServer&) = delete;

  // "localhost/PORT", the part of a database name before the colon.
  std::string Address() const { return "localhost/" + std::to_string(FPort); }
  const std::string& Password() const { return FPassword; }
  // A client holds a connection to the server.
  bool HasClient() const;
  // A normal stop (SIGTERM); the server refuses new connections afterwards.
  void Stop();
  // An abrupt end (SIGKILL): every connection breaks at once.
  void Kill();

private:
  void WriteConfiguration() const;
  void CreateSecurityDatabase() const;
  // Starts the binary on the port; true when it listens there.
  bool Launch();
  void Wait(int signal);

  std::filesystem::path FFolder;
  std::string FPassword;
  int FPort = 0;
  pid_t FPid = -1;
};
