/*
 * Keeps scripts from running or recursing without end. A TraRunScope is opened for each script
 * call and restores the depth and bin when it closes, and raRunStatement counts every statement
 * before executing it. The counters are per thread, while the limits are shared by all threads.
 */
#include "script/raRunContext.h"

#include <atomic>

#include "script/raCompilable.h"

namespace {

std::atomic<int64_t> MaxSteps{TraRunLimits{}.MaxSteps};
std::atomic<int32_t> MaxCallDepth{TraRunLimits{}.MaxCallDepth};

// Each thread runs its own scripts (background printing has its own report).
struct TRunState {
  int64_t Steps = 0;
  int32_t Depth = 0;
  int64_t StepLimit = 0;
  TraThrowAwayBin* Bin = nullptr;
};
thread_local TRunState RunState;

}  // namespace

TraRunLimits raGetRunLimits() { return {MaxSteps.load(), MaxCallDepth.load()}; }

void raSetRunLimits(const TraRunLimits& limits) {
  MaxSteps = limits.MaxSteps;
  MaxCallDepth = limits.MaxCallDepth;
}

ETraRunError::ETraRunError(const std::string& message, int32_t lineNo, std::string originalClass)
    : ECodeError(message + " at line " + std::to_string(lineNo)),
      FLineNo(lineNo),
      FOriginalClass(std::move(originalClass)) {}

TraRunScope::TraRunScope(int32_t lineNo, TraThrowAwayBin& bin) : FOuterBin(RunState.Bin) {
  if (RunState.Depth == 0) {
    RunState.Steps = 0;
    // Set only for the outermost call, so nested calls draw on one step budget and a limit changed
    // meanwhile waits for the next outermost run.
    RunState.StepLimit = MaxSteps.load();
  } else if (RunState.Depth >= MaxCallDepth.load()) {
    // Thrown before the depth is raised, as the destructor does not run after a throwing
    // constructor.
    throw ETraRunError("Script call depth of " + std::to_string(MaxCallDepth.load()) + " exceeded", lineNo,
                       "ECodeError");
  }
  ++RunState.Depth;
  RunState.Bin = &bin;
}

TraRunScope::~TraRunScope() {
  --RunState.Depth;
  RunState.Bin = FOuterBin;
}

TraThrowAwayBin* raRunningBin() { return RunState.Bin; }

void raCountStep(const TraStatement& statement) {
  if (++RunState.Steps > RunState.StepLimit && RunState.Depth > 0)
    throw ETraRunError("Script step limit of " + std::to_string(RunState.StepLimit) + " statements exceeded",
                       statement.LineNo(), "ECodeError");
}

void raRunStatement(TraStatement& statement) {
  raCountStep(statement);
  try {
    statement.Execute();
  } catch (const ETraRunError&) {
    // Passed on unwrapped, so the innermost statement's line number and original class survive
    // outer statements.
    throw;
  } catch (const Exception& e) {
    throw ETraRunError(e.Message(), statement.LineNo(), e.ClassName());
  }
}
