#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "app/FaxSettings.h"
#include "app/FrmQuillet.h"
#include "app/QuilletWindow.h"
#include "platform/core/Application.h"
#include "platform/core/Exception.h"
#include "report/ppRegisterAll.h"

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
  ppRegisterAll();
  TFormQuillet form(nullptr, TFaxSettings::Load());
  if (!Run([&] { form.Load(); })) return ExitFailed;
  // A failed start-up leaves design values in the form: an export asked for on
  // the command line would print the wrong bill, so it does not run.
  const bool created = Run([&] { form.FormCreate(args); });
  if (exportRequested && !created) return ExitFailed;
  if (exportRequested && form.RadioGroup2.ItemIndex() != 2) return ExportNow(form);
  return RunQuilletWindow(form);
}
