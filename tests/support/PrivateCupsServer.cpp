/*
 * Starts a separate CUPS scheduler for a test, with its own folder, configuration and socket, and
 * adds one PDF printer to it. Start checks what is installed, writes the configuration, forks the
 * scheduler and points CUPS_SERVER at its socket, so that this process and the commands it runs
 * talk to that one. Printed files land in the user's PDF folder, where WaitForPdf looks for them.
 * Stop ends the scheduler, removes the folder and resets the variable.
 */
#include "tests/support/PrivateCupsServer.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <pwd.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

const char* kPdfPpd = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";

bool Exists(const char* p) { return access(p, F_OK) == 0; }

int Shell(const std::string& command) { return std::system(command.c_str()); }

}  // namespace

TPrivateCupsServer::~TPrivateCupsServer() { Stop(); }

std::filesystem::path TPrivateCupsServer::PdfFolder() {
  const passwd* pw = getpwuid(getuid());
  return std::filesystem::path(pw ? pw->pw_dir : "/") / "PDF";
}

std::filesystem::path TPrivateCupsServer::WaitForPdf(const std::string& aPrefix) {
  // cups-pdf writes the file as it converts: it is complete once it ends with its trailer.
  const auto complete = [](const std::filesystem::path& aFile) {
    std::ifstream in(aFile, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The last marker counts, and only line ends may follow it; 5 is the length of "%%EOF".
    const size_t eof = text.rfind("%%EOF");
    return eof != std::string::npos && text.find_first_not_of("\r\n", eof + 5) == std::string::npos;
  };
  // Polls for about a minute and returns an empty path if no finished file with the prefix turns
  // up. The error code keeps a folder that does not exist yet from throwing.
  for (int i = 0; i < 600; ++i) {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(PdfFolder(), ec))
      if (e.path().filename().string().rfind(aPrefix, 0) == 0 && complete(e.path())) return e.path();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return {};
}

// Returns an empty string on success and otherwise the reason, in words a test can show.
std::string TPrivateCupsServer::Start(const std::string& printer) {
  if (!Exists("/usr/sbin/cupsd") || !Exists("/usr/sbin/lpadmin")) return "cupsd is not installed";
  if (!Exists(kPdfPpd) || !Exists("/usr/lib/cups/backend/cups-pdf"))
    return "printer-driver-cups-pdf is not installed";
  if (getuid() != 0) return "the cups-pdf backend needs a scheduler started by root";

  // mkdtemp writes the chosen name over the X characters, so this has to be a writable array.
  char pattern[] = "/tmp/cupsd-test-XXXXXX";
  if (!mkdtemp(pattern)) return "no temporary folder";
  FDir = pattern;
  for (const char* sub : {"spool", "cache", "state", "log", "root"})
    std::filesystem::create_directories(FDir / sub);
  // The scheduler's own user (lp) must be able to write everywhere here.
  Shell("chmod -R 0777 '" + FDir.string() + "'");
  const std::string d = FDir.string();
  // The stream is a temporary, closed at the end of the statement, so the file is complete before
  // the scheduler starts.
  std::ofstream(FDir / "cupsd.conf") << "Listen " << d << "/cups.sock\n"
      "LogLevel warn\nWebInterface No\nBrowsing No\nDefaultAuthType None\n"
      "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
      "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
      "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
  std::ofstream(FDir / "cups-files.conf") << "User lp\nGroup lp\nSystemGroup root\n"
      "ServerRoot " << d << "/root\nRequestRoot " << d << "/spool\nCacheDir " << d << "/cache\n"
      "StateDir " << d << "/state\nTempDir " << d << "/spool\n"
      "ServerBin /usr/lib/cups\nDataDir /usr/share/cups\n"
      "ErrorLog " << d << "/log/error_log\nAccessLog " << d << "/log/access_log\n"
      "PageLog " << d << "/log/page_log\nFileDevice No\n";

  pid_t pid = fork();
  if (pid < 0) return "fork failed";
  if (pid == 0) {
    // Staying in the foreground (-f) keeps the scheduler under the forked process id, which Stop
    // needs to signal it and wait for it.
    execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", (d + "/cupsd.conf").c_str(), "-s",
          (d + "/cups-files.conf").c_str(), static_cast<char*>(nullptr));
    // Reached only when execl fails. _exit ends the child without running the test program's exit
    // handlers or flushing its copied buffers.
    _exit(127);
  }
  FPid = pid;
  // The old value has to be saved before setenv replaces it, so that Stop can put it back.
  if (const char* old = std::getenv("CUPS_SERVER")) {
    FHadServer = true;
    FOldServer = old;
  }
  const std::string socket = d + "/cups.sock";
  setenv("CUPS_SERVER", socket.c_str(), 1);
  bool up = false;
  // The socket alone is not enough; lpstat must also get an answer. This gives up after 100 tries,
  // a tenth of a second apart.
  for (int i = 0; i < 100 && !up; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    up = Exists(socket.c_str()) && Shell("lpstat -r >/dev/null 2>&1") == 0;
  }
  if (!up) return "cupsd did not start";
  if (Shell("lpadmin -p '" + printer + "' -E -v cups-pdf:/ -P " + kPdfPpd + " -o pdftops-renderer-default=pdftops >/dev/null 2>&1") != 0)
    return "lpadmin could not add the PDF printer";
  return "";
}

void TPrivateCupsServer::Stop() {
  if (FPid > 0) {
    kill(FPid, SIGTERM);
    // Waiting reaps the child and makes sure that it no longer writes into the folder removed
    // next.
    waitpid(FPid, nullptr, 0);
    FPid = 0;
  }
  if (!FDir.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(FDir, ec);
    FDir.clear();
  }
  if (FHadServer)
    setenv("CUPS_SERVER", FOldServer.c_str(), 1);
  else
    unsetenv("CUPS_SERVER");
  FHadServer = false;
}
