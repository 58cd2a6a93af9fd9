#pragma once
#include <cstdio>
#include <string>

// Output of a shell command (stderr dropped); empty when it cannot run.
inline std::string RunTool(const std::string& aCommand) {
  std::string out;
  if (FILE* pipe = popen(("(" + aCommand + ") 2>/dev/null").c_str(), "r")) {
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

// True when a program is on the PATH.
inline bool HaveTool(const std::string& aName) {
  return !RunTool("command -v " + aName).empty();
}

inline std::string Quoted(const std::string& aPath) { return "'" + aPath + "'"; }
