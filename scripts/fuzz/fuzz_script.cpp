// Feeds arbitrary bytes to the script lexer and compiler as a program's
// source, and runs what compiles under a small step budget: neither may
// crash, hang or touch memory it does not own.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "platform/core/Exception.h"
#include "script/raParser.h"
#include "script/raProgram.h"
#include "script/raRunContext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool limited = (raSetRunLimits({20000, 16}), true);
  (void)limited;
  const std::string source(reinterpret_cast<const char*>(data), size);

  TraParser parser;
  parser.StripQuotes = size % 2 == 0;
  parser.DropComments = size % 3 != 0;
  parser.Tokenize(source);
  std::ostringstream sink;
  for (int i = 0; i < parser.TokenCount(); ++i) parser.Tokens(i)->WriteDescription(sink);

  TraProgram program;
  program.SetSource(source);
  program.CompileProgram();
  if (program.Compiled()) {
    try {
      program.Execute();
      program.Execute();  // locals keep their values into the second run
    } catch (const Exception&) {
      // Run-time errors of scripts are exceptions by design.
    }
  }
  program.ComputeBodyLines();
  program.SetBodyText(program.GetBodyText());
  program.CompileProgram(true);
  return 0;
}
