// Compiling and running the script language at the sizes templates reach.
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

#include "script/raProgram.h"
#include "script/raRunContext.h"

namespace {

// A procedure of 2,000 source lines: declarations, assignments, conditions,
// loops and case statements, repeated.
std::string Program2000Lines() {
  std::string source = "procedure Big;\r\nvar i, n, k: integer; d: double; s: string; t: boolean;\r\nbegin\r\n";
  int lines = 3;
  for (int block = 0; lines < 1999; ++block) {
    const std::string b = std::to_string(block);
    source += "  n := n + " + b + " * 2 - (k div 3);\r\n";
    source += "  d := d / 2.5 + n mod 7;\r\n";
    source += "  s := s + '\xa4\xa4\xa4\xe5' + 'x';\r\n";
    source += "  if (n > " + b + ") and not t then k := k + 1 else k := k - 1;\r\n";
    source += "  for i := 1 to 3 do begin\r\n    n := n + i;\r\n  end;\r\n";
    source += "  case k of 0: n := 1; 1..5: n := 2; else n := 3; end;\r\n";
    lines += 8;
  }
  return source + "end;\r\n";
}

void BM_Compile2000Lines(benchmark::State& state) {
  TraProgram program;
  program.SetSource(Program2000Lines());
  for (auto _ : state) {
    program.CompileProgram();
    if (!program.Compiled()) throw std::runtime_error(program.Errors(0)->Msg);
  }
}
BENCHMARK(BM_Compile2000Lines)->Unit(benchmark::kMillisecond);

// A loop of 10 million simple statements (one assignment each round).
void BM_Run10MStatements(benchmark::State& state) {
  TraProgram program;
  program.SetSource("procedure Loop;\r\nvar i, x: integer;\r\nbegin\r\n  x := 0;\r\n"
                    "  for i := 1 to 10000000 do x := x + 1;\r\nend;\r\n");
  program.CompileProgram();
  if (!program.Compiled()) throw std::runtime_error(program.Errors(0)->Msg);
  for (auto _ : state) program.Execute();
}
BENCHMARK(BM_Run10MStatements)->Unit(benchmark::kMillisecond);

}  // namespace
