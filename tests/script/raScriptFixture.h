#pragma once
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "script/raProgram.h"
#include "script/raValues.h"

// Compiles a program from source; the first error's text explains a failure.
inline std::unique_ptr<TraProgram> CompileSource(const std::string& source) {
  auto program = std::make_unique<TraProgram>();
  program->SetSource(source);
  program->CompileProgram();
  return program;
}

inline std::string FirstError(const TraProgram& program) {
  if (!program.HasErrors()) return "";
  const TraSyntaxError* e = program.Errors(0);
  return std::to_string(e->ErrorCode) + " " + std::to_string(e->LineNo) + ":" + std::to_string(e->CharPos) + " " +
         e->Msg;
}

// Runs a compiled function and gives its result as text.
inline std::string ResultText(TraProgram& program) {
  TraValue* result = program.Execute();
  return result ? result->GetAsText() : "<none>";
}

// The body wrapped into a function of the given result type, compiled and run.
inline std::string Evaluate(const std::string& resultType, const std::string& declarations, const std::string& body) {
  auto program = CompileSource("function F: " + resultType + ";\r\n" + declarations + "begin\r\n" + body +
                               "\r\nend;\r\n");
  if (!program->Compiled()) return "compile error: " + FirstError(*program);
  return ResultText(*program);
}
