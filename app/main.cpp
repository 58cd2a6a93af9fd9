#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/FaxSettings.h"
#include "app/FrmQuillet.h"
#include "app/QuilletWindowLoader.h"
#include "platform/core/Application.h"
#include "platform/core/CodePage.h"
#include "platform/core/Exception.h"
#include "platform/core/PendingFile.h"
#include "platform/db/FirebirdDriver.h"
#include "platform/graphics/FontEngine.h"
#include "report/devices/ppReportTextFileDevice.h"
#include "report/model/ppPrinterList.h"
#include "report/ppRegisterAll.h"

// faxbill [KIND [NUMBER [MODE]]]: exports one purchasing bill into the fax pool.
// With a mode the export runs at once and the program ends: 0 when it printed
// (the files written on stdout, one a line), 1 on an error (its message on
// stderr), 2 when printing returned without output, 3 when no bill matched.
// Without a mode the main window opens.
namespace {

constexpr int ExitPrinted = 0;
constexpr int ExitFailed = 1;
constexpr int ExitNothingPrinted = 2;
constexpr int ExitBillNotFound = 3;

constexpr const char* Usage =
    "Usage: faxbill [KIND [NUMBER [MODE]]]\n"
    "Exports one purchasing bill into the fax pool.\n"
    "\n"
    "  KIND    0 purchase order, 1 goods receipt, 2 purchase return, 3 joint purchase\n"
    "  NUMBER  the bill number\n"
    "  MODE    0 report-emulation text file, 1 one bitmap per page, 2 preview,\n"
    "          -1 the template's own device\n"
    "\n"
    "With a MODE the bill is exported at once and the files written are printed,\n"
    "one a line; without one the main window opens.\n"
    "Exit status: 0 printed, 1 error, 2 nothing printed, 3 bill not found.\n"
    "\n"
    "  -h, --help  show this text\n"
    "  --version   show the program's version\n";

// --help, -h and --version answer without a window or a database.
bool AnswerOption(const std::vector<std::string>& args) {
  if (args.empty()) return false;
  if (args[0] == "--help" || args[0] == "-h") {
    std::fputs(Usage, stdout);
    return true;
  }
  if (args[0] == "--version") {
    std::printf("faxbill %s\n", FAXBILL_VERSION);
    return true;
  }
  return false;
}

// Runs a step of the form; an error goes to the application's handler.
template <class F>
bool Run(F step) {
  try {
    step();
    return true;
  } catch (const Exception& e) {
    Application::HandleException(e);
  } catch (const std::exception& e) {
    Application::HandleException(Exception(e.what()));
  }
  return false;
}

// Interrupted or told to stop, the program leaves nothing half-written behind
// (the pending output files and a bill folder made for them go) and ends by
// the signal, so that its caller sees why.
extern "C" void StopBySignal(int signal) {
  RemovePendingFiles();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void HandleStopSignals() {
  struct sigaction action = {};
  action.sa_handler = StopBySignal;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&action.sa_mask, signal);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

// The fonts' configuration and the printers take tens of milliseconds to read:
// two threads read them while the bill is fetched, and whoever needs them first
// waits for them. A failure is left for that caller to meet and report. They
// start once the database is attached: the attach, the longest step, takes
// measurably longer beside them (loading the printing system's libraries holds
// the dynamic loader, which the attach needs for its own).
// While that library loads, this thread must not need the loader either: what
// would (making a thread, a code-page converter's first opening) is done before.
class TReadAhead {
public:
  TReadAhead() = default;
  ~TReadAhead() {
    for (std::thread* thread : {&FFonts, &FPrinters})
      if (thread->joinable()) thread->join();
  }
  TReadAhead(const TReadAhead&) = delete;
  TReadAhead& operator=(const TReadAhead&) = delete;

  void Start() {
    // The template reader turns its texts into UTF-16 on this thread.
    ToUTF16({});
    // The text file, the export's usual output, measures its grid in the cell font.
    FFonts = Read([] { FontEngine::Prepare({TppReportTextFileDevice::CellFontName()}); });
    FPrinters = Read([] { ppGetPrinterList(); });
  }

private:
  std::thread FFonts;
  std::thread FPrinters;

  template <class F>
  static std::thread Read(F read) {
    return std::thread([read] {
      try {
        read();
      } catch (...) {
      }
    });
  }
};

// An export lets the database go beside the print once the bill is read: the
// print need not wait for the detach. The thread is made up front, before the
// read-ahead, and waits to be told; told nothing, it ends without a detach.
// (The library's shutdown waits for the end: it unloads the engine, whose
// unloading and a code-page converter's loading on another thread can wait for
// each other for ever.)
class TDatabaseRelease {
public:
  explicit TDatabaseRelease(TFormQuillet& form)
      : FThread([&form, go = FGo.get_future()]() mutable {
          if (go.get()) form.CloseConnection();
        }) {}
  ~TDatabaseRelease() {
    if (!FTold) FGo.set_value(false);
    FThread.join();
  }
  TDatabaseRelease(const TDatabaseRelease&) = delete;
  TDatabaseRelease& operator=(const TDatabaseRelease&) = delete;

  // The bill is read and nothing more is read for it.
  void Go() {
    FTold = true;
    FGo.set_value(true);
  }

private:
  std::promise<bool> FGo;
  bool FTold = false;
  std::thread FThread;  // last: it takes FGo's future
};

int ExportNow(TFormQuillet& form, TDatabaseRelease& release) {
  release.Go();
  // The program makes this one job and ends: the default printer read with the
  // printers at start-up holds for it, since nothing in the run can tell a
  // change of the default made since then from one made just after the job.
  // (The list may still be being read: the job waits for it where it needs it.)
  ppHoldDefaultPrinter();
  bool notFound = false;
  const bool done = Run([&] {
    try {
      form.SpeedButton1Click();
    } catch (const EBillNotFound&) {
      notFound = true;
      throw;
    }
  });
  if (!done) return notFound ? ExitBillNotFound : ExitFailed;
  if (!form.Printed()) {
    std::fprintf(stderr, "faxbill: nothing was printed: no device \"%s\" is registered in this program.\n",
                 form.Report().DeviceType().c_str());
    return ExitNothingPrinted;
  }
  for (const std::string& file : form.WrittenFiles()) std::printf("%s\n", file.c_str());
  return ExitPrinted;
}

// Runs the form: the export asked for, or the window. `windowed` tells that the
// window ran.
int RunForm(const std::vector<std::string>& args, bool& windowed) {
  const bool exportRequested = args.size() > 2 && !args[2].empty();
  TReadAhead readAhead;
  TFaxSettings settings;
  if (!Run([&] { settings = TFaxSettings::Load(); })) return ExitFailed;
  TFormQuillet form(nullptr, settings);
  if (!Run([&] { form.Load(TFormQuillet::DesignBillObserved(args)); })) return ExitFailed;
  std::optional<TDatabaseRelease> release;
  if (exportRequested) release.emplace(form);
  readAhead.Start();
  // A failed start-up leaves design values in the form: an export asked for on
  // the command line would print the wrong bill, so it does not run.
  const bool created = Run([&] { form.FormCreate(args); });
  if (exportRequested && !created) return ExitFailed;
  if (exportRequested && form.RadioGroup2.ItemIndex() != 2) return ExportNow(form, *release);
  release.reset();
  windowed = true;
  return OpenQuilletWindow(form);
}

// A run without the window ends once the form is gone (the database detached,
// the files committed) and the database library has shut down in order: the
// output is flushed and the freeing of every remaining object, one by one, is
// left to the process's end, which does it at once.
// The sanitizers' build returns and ends the normal way: its leak check needs
// the frees of that teardown (the font library's memory, say, it cannot trace before).
void EndNow([[maybe_unused]] int status) {
#if !defined(__SANITIZE_ADDRESS__)
  std::fflush(stdout);
  std::_Exit(status);
#endif
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (AnswerOption(args)) return ExitPrinted;
  HandleStopSignals();
  ppRegisterAll();
  bool windowed = false;
  const int status = RunForm(args, windowed);
  if (!windowed && FBShutdown()) EndNow(status);
  return status;
}
