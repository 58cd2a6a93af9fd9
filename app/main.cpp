#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "app/FaxSettings.h"
#include "app/FrmQuillet.h"
#include "app/QuilletWindow.h"
#include "platform/core/Application.h"
#include "platform/core/Exception.h"
#include "platform/core/PendingFile.h"
#include "export/ExtraDevice.h"
#include "report/components/ppGraphicsReg.h"
#include "report/components/ppTextsReg.h"
#include "report/devices/ppFileDevice.h"
#include "report/engine/ppSubRpt.h"

// faxbill [KIND [NUMBER [MODE]]]: exports one purchasing bill into the fax pool.
// With a mode the export runs at once and the program ends: 0 when it printed,
// 1 on an error (its message on stderr), 2 when printing returned without output.
// Without a mode the main window opens.
namespace {

constexpr int ExitPrinted = 0;
constexpr int ExitFailed = 1;
constexpr int ExitNothingPrinted = 2;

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

// The runtime's classes and devices the program uses, from start-up to exit:
// the component classes of the templates (texts, shapes, lines, images, sub-reports), "ReportTextFile" and the export
// devices ("GraphicFile" among them).
struct TRuntimeRegistration {
  TRuntimeRegistration() {
    ppRegisterTextComponents();
    ppRegisterGraphicComponents();
    ppRegisterSubReports();
    ppRegisterFileDevices();
    ppRegisterExportDevices();
  }
  ~TRuntimeRegistration() {
    ppUnregisterExportDevices();
    ppUnregisterFileDevices();
    ppUnRegisterSubReports();
    ppUnRegisterGraphicComponents();
    ppUnRegisterTextComponents();
  }
};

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

int ExportNow(TFormQuillet& form) {
  if (!Run([&] { form.SpeedButton1Click(); })) return ExitFailed;
  if (form.Printed()) return ExitPrinted;
  std::fprintf(stderr, "faxbill: nothing was printed: the template names no registered device.\n");
  return ExitNothingPrinted;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const bool exportRequested = args.size() > 2 && !args[2].empty();
  HandleStopSignals();
  const TRuntimeRegistration registration;
  TFaxSettings settings;
  if (!Run([&] { settings = TFaxSettings::Load(); })) return ExitFailed;
  TFormQuillet form(nullptr, settings);
  if (!Run([&] { form.Load(); })) return ExitFailed;
  // A failed start-up leaves design values in the form: an export asked for on
  // the command line would print the wrong bill, so it does not run.
  const bool created = Run([&] { form.FormCreate(args); });
  if (exportRequested && !created) return ExitFailed;
  if (exportRequested && form.RadioGroup2.ItemIndex() != 2) return ExportNow(form);
  return RunQuilletWindow(form);
}
