#pragma once
#include <cstdint>
#include <string>

#include "report/model/ppExceptions.h"

class TraStatement;
class TraThrowAwayBin;

// Limits of one script run, a process setting: a template's handler runs
// unattended, so no loop may hang an export and no recursion may exhaust the
// stack. A run is the outermost program's Execute with every call inside it.
struct TraRunLimits {
  int64_t MaxSteps = 100'000'000;  // statements, loop rounds included
  int32_t MaxCallDepth = 200;      // programs running inside each other
};
TraRunLimits raGetRunLimits();
void raSetRunLimits(const TraRunLimits& limits);

// A failure while a script runs, with the line of the statement that failed.
// The message is the original one followed by " at line N".
class ETraRunError : public ECodeError {
public:
  ETraRunError(const std::string& message, int32_t lineNo, std::string originalClass);
  const char* ClassName() const override { return "ETraRunError"; }
  int32_t LineNo() const { return FLineNo; }
  // The class of the exception that stopped the run ("EDivByZero", ...).
  const std::string& OriginalClassName() const { return FOriginalClass; }

private:
  int32_t FLineNo;
  std::string FOriginalClass;
};

// Runs one statement, counting it against the step budget; any failure
// inside it leaves as ETraRunError with the innermost statement's line.
void raRunStatement(TraStatement& statement);
// Counts one step (a statement or a loop round) against the budget.
void raCountStep(const TraStatement& statement);

// Entered by every program run: the outermost one starts the step count,
// nested ones count against the call depth.
class TraRunScope {
public:
  // `bin` collects the temporaries of the program that runs now.
  TraRunScope(int32_t lineNo, TraThrowAwayBin& bin);
  ~TraRunScope();
  TraRunScope(const TraRunScope&) = delete;
  TraRunScope& operator=(const TraRunScope&) = delete;

private:
  TraThrowAwayBin* FOuterBin;
};

// The bin of the program running on this thread, or nullptr.
TraThrowAwayBin* raRunningBin();
