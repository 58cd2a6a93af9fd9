/*
 * Runs a private Firebird process for a test and tears it down again. The constructor lays out a
 * temporary folder, then tries up to three ports; an attempt writes the configuration, then forks
 * the binary and polls until the child listens, and the first one also builds the security
 * database. Readiness and client connections are read from /proc rather than by connecting, so the
 * probes leave no connection behind. FPid ties the methods together: it is positive while there is
 * a child to signal and reap, and -1 once that child has been reaped.
 */
#include "tests/app/FirebirdServer.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "tests/app/FaxBillProgram.h"
#include "tests/support/ExternalTools.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Where the Debian packages put the server and its data.
const fs::path kServerBinary = "/usr/sbin/firebird";
const fs::path kSecuritySchema = "/usr/share/firebird/3.0/security.sql";

// The engine's own folder (messages, character sets), under the multiarch library folder.
fs::path EngineFolder() {
  // The error_code overload turns an unreadable /usr/lib into an empty loop, so the result is an
  // empty path instead of an exception. Missing() relies on that to report the absent engine.
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/usr/lib", error)) {
    const fs::path folder = entry.path() / "firebird" / "3.0";
    if (fs::exists(folder / "firebird.msg", error)) return folder;
  }
  return {};
}

// Gives "pw" plus 14 hexadecimal digits, 16 characters in all. Being letters and digits alone, the
// password can stand between single quotes in the SQL script without escaping.
std::string FreshPassword() {
  std::random_device random;
  std::string password = "pw";
  for (int i = 0; i < 14; ++i) password += "0123456789abcdef"[random() % 16];
  return password;
}

// The zeroed port in the address asks the kernel to pick one, and getsockname reads the choice
// back. The socket is closed before returning, so another process can still take the port; the
// constructor's retries cover that.
int FreeLoopbackPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  const bool bound = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
                     getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0;
  if (fd >= 0) close(fd);
  if (!bound) throw std::runtime_error("no free loopback port");
  return ntohs(address.sin_port);
}

// The socket inodes of the machine's IPv4 TCP sockets on a local port in a state
// ("0A" listening, "01" connected), from /proc/net/tcp.
std::set<std::string> TcpSockets(int port, const std::string& state) {
  std::ifstream table("/proc/net/tcp");
  std::string line;
  std::getline(table, line);  // the column titles
  std::set<std::string> inodes;
  char portText[8];
  // The table prints ports as four upper-case hexadecimal digits after a colon: port 3050 becomes
  // ":0BEA", which matches the end of a local address such as "0100007F:0BEA".
  std::snprintf(portText, sizeof portText, ":%04X", port);
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, st, queues, timer, retransmits, uid, timeout, inode;
    // The queue pair and the timer pair are each joined by a colon and read as one field, which
    // makes the inode the tenth.
    fields >> slot >> local >> remote >> st >> queues >> timer >> retransmits >> uid >> timeout >> inode;
    if (st == state && local.size() > 5 && local.compare(local.size() - 5, 5, portText) == 0) inodes.insert(inode);
  }
  return inodes;
}

// Compares the process's open descriptors with the given inodes. A socket's link reads like
// "socket:[12345]": 14 characters, of which substr(8, 5) keeps "12345". A process whose folder
// cannot be opened counts as owning none.
bool OwnsSocket(pid_t pid, const std::set<std::string>& inodes) {
  std::error_code error;
  for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    const std::string target = fs::read_symlink(fd.path(), error).string();
    if (target.rfind("socket:[", 0) == 0 && inodes.count(target.substr(8, target.size() - 9))) return true;
  }
  return false;
}

}  // namespace

std::string TFirebirdServer::Missing() {
  if (!fs::exists(kServerBinary) || !fs::exists(kSecuritySchema))
    return "the Firebird server (package firebird3.0-server) is not installed: run scripts/install-deps";
  if (EngineFolder().empty()) return "the Firebird engine's folder (firebird.msg) is not installed";
  if (!HaveTool("isql-fb")) return "isql-fb is not installed";
  return {};
}

TFirebirdServer::TFirebirdServer() : FPassword(FreshPassword()) {
  std::string pattern = (fs::temp_directory_path() / "firebird-server-XXXXXX").string();
  // mkdtemp replaces the X's inside the string itself, so FFolder may be taken from it only after
  // the call.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create the server's folder");
  FFolder = pattern;
  try {
    fs::create_directories(FFolder / "lock");
    fs::create_directories(FFolder / "tmp");
    // FIREBIRD will point at the temporary folder, so the engine's character sets and messages
    // have to be reachable from there.
    fs::create_directory_symlink(EngineFolder() / "intl", FFolder / "intl");
    fs::create_symlink(EngineFolder() / "firebird.msg", FFolder / "firebird.msg");
    // A port taken by someone else between choosing and binding: try another.
    bool started = false;
    for (int attempt = 0; attempt < 3 && !started; ++attempt) {
      FPort = FreeLoopbackPort();
      // The port is part of the configuration, so a new attempt needs it written again. It also
      // has to exist before isql-fb runs, since that reads the same folder.
      WriteConfiguration();
      // The database depends on neither the port nor the attempt, and CREATE DATABASE would fail
      // on a file that is already there.
      if (attempt == 0) CreateSecurityDatabase();
      started = Launch();
    }
    if (!started) throw std::runtime_error("the Firebird server did not start: " + ReadBytes(FFolder / "server.log"));
  } catch (...) {
    // A constructor that throws gets no destructor call, so the child and the folder must be
    // cleared here.
    if (FPid > 0) Kill();
    std::error_code ignored;
    fs::remove_all(FFolder, ignored);
    throw;
  }
}

TFirebirdServer::~TFirebirdServer() {
  // The server keeps its database, locks and log in the folder, so it has to end before the folder
  // is removed.
  if (FPid > 0) Stop();
  std::error_code ignored;
  fs::remove_all(FFolder, ignored);
}

void TFirebirdServer::WriteConfiguration() const {
  const std::string security = (FFolder / "security3.fdb").string();
  WriteBytes(FFolder / "firebird.conf", "RemoteServicePort = " + std::to_string(FPort) +
                                          "\nRemoteBindAddress = 127.0.0.1\nServerMode = Super\n"
                                          "SecurityDatabase = " + security + "\n");
  WriteBytes(FFolder / "databases.conf", "security.db = " + security + "\n");
}

void TFirebirdServer::CreateSecurityDatabase() const {
  const fs::path script = FFolder / "security.sql";
  WriteBytes(script, "CREATE DATABASE '" + (FFolder / "security3.fdb").string() + "' USER 'SYSDBA';\nINPUT '" +
                       kSecuritySchema.string() + "';\nCOMMIT;\nCREATE USER SYSDBA PASSWORD '" + FPassword +
                       "' USING PLUGIN Srp;\nCOMMIT;\n");
  // The embedded engine under the server's configuration writes the file.
  const std::string folder = Quoted(FFolder.string());
  // The variables prefix the command and so hold for isql-fb alone, not for the test process. With
  // -b it quits at the first failing statement, which gives the non-zero status checked below.
  const std::string command = "FIREBIRD=" + folder + " FIREBIRD_LOCK=" + Quoted((FFolder / "lock").string()) +
                              " FIREBIRD_TMP=" + Quoted((FFolder / "tmp").string()) + " isql-fb -q -b -i " +
                              Quoted(script.string()) + " >" + Quoted((FFolder / "server.log").string()) + " 2>&1";
  const int status = std::system(command.c_str());
  // Removed before the status is looked at, so the script with the password in it goes on failure
  // too.
  fs::remove(script);
  if (status != 0)
    throw std::runtime_error("cannot create the security database: " + ReadBytes(FFolder / "server.log"));
}

bool TFirebirdServer::Launch() {
  std::vector<std::string> settings;
  // Inherited FIREBIRD* and ISC_* variables are left out, so that settings of the caller's shell
  // cannot redirect this server.
  for (char** variable = environ; *variable; ++variable)
    if (std::string(*variable).rfind("FIREBIRD", 0) != 0 && std::string(*variable).rfind("ISC_", 0) != 0)
      settings.emplace_back(*variable);
  settings.push_back("FIREBIRD=" + FFolder.string());
  settings.push_back("FIREBIRD_LOCK=" + (FFolder / "lock").string());
  settings.push_back("FIREBIRD_TMP=" + (FFolder / "tmp").string());
  std::vector<char*> environment;
  // These pointers lead into the strings of settings, which must not change or go away before
  // execve. Everything is built before the fork, leaving the child just a few system calls.
  for (std::string& setting : settings) environment.push_back(setting.data());
  environment.push_back(nullptr);
  // Appending keeps the output of earlier attempts for the constructor's error message.
  // Close-on-exec drops these descriptors in the server, while the dup2 copies on 0, 1 and 2 stay
  // open.
  const int log = open((FFolder / "server.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  const int nothing = open("/dev/null", O_RDONLY | O_CLOEXEC);
  const pid_t parent = getpid();

  FPid = fork();
  if (FPid == 0) {
    // The server must not outlive a test process that dies.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // A parent that died before prctl took effect would send no signal; the changed parent id
    // reveals it.
    if (getppid() != parent) _exit(1);
    dup2(nothing, 0);
    dup2(log, 1);
    dup2(log, 2);
    char* argv[] = {const_cast<char*>("firebird"), nullptr};
    execve(kServerBinary.c_str(), argv, environment.data());
    // Reached when execve fails. The parent's waitpid then sees an early exit and Launch returns
    // false.
    _exit(127);
  }
  close(log);
  close(nothing);
  if (FPid < 0) throw std::runtime_error("cannot start the Firebird server");

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    int status;
    // The child ended before listening, for instance because its port was taken. waitpid has
    // reaped it, so the id is dropped at once: the system may give it to another process.
    if (waitpid(FPid, &status, WNOHANG) == FPid) {
      FPid = -1;
      return false;
    }
    // A listener on the port is not enough, since it could be the process that took the port
    // first; the socket must belong to this child.
    if (OwnsSocket(FPid, TcpSockets(FPort, "0A"))) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  Kill();
  return false;
}

// Both ends of a loopback connection are in the table, but the client's end has FPort as its
// remote port, so a match is the server's end.
bool TFirebirdServer::HasClient() const { return !TcpSockets(FPort, "01").empty(); }

void TFirebirdServer::Stop() { Wait(SIGTERM); }

void TFirebirdServer::Kill() { Wait(SIGKILL); }

// Signals the child and reaps it, polling every 10 ms. After 10 seconds it turns to SIGKILL and
// blocks until the child is gone. Without a child it returns at once, which lets Stop or Kill be
// called repeatedly and before the destructor.
void TFirebirdServer::Wait(int signal) {
  if (FPid <= 0) return;
  kill(FPid, signal);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int status;
  while (waitpid(FPid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(FPid, SIGKILL);
      waitpid(FPid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  FPid = -1;
}
