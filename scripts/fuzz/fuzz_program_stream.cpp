// The ProgramStream block of a code module, as a template stores it: read
// into a module, compiled, and what compiled run under a small step budget.
// Neither reading, compiling nor running may crash, hang or touch memory it
// does not own.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/core/Exception.h"
#include "platform/core/Streams.h"
#include "script/raCodMod.h"
#include "script/raFunctions.h"
#include "script/raRunContext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool installed = (raInstallRuntimeLibrary(), raSetRunLimits({20000, 16}), true);
  (void)installed;
  TStringStream stream(std::string(reinterpret_cast<const char*>(data), size));
  TraCodeModule module;
  try {
    for (TraProgram* program : raReadProgramStream(stream)) module.AddProgram(program);
  } catch (const Exception&) {
    return 0;
  }
  module.CompileAllPrograms(false);
  for (TraProgram* program : module.ModuleOrder()) {
    if (!program->Compiled()) continue;
    try {
      module.RunProgramChecked(*program);
    } catch (const Exception&) {
      // Run-time errors of scripts are exceptions by design.
    }
  }
  (void)module.ProgramStream();
  return 0;
}
