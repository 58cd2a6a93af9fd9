/*
 * Registers the runtime libraries before the benchmarks run, and ends with 1 when an argument is
 * left unrecognized.
 */
#include <benchmark/benchmark.h>

#include "tests/support/RuntimeRegistration.h"

int main(int argc, char** argv) {
  RegisterRuntimeLibraries();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
