#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/graphics/FontEngine.h"
#include "tests/support/TestData.h"

// The tests measure with the aliases the program ships.
inline void LoadProjectFontAliases() {
  static bool loaded = false;
  if (loaded) return;
  FontEngine::LoadAliases(TestDataPath("x").parent_path().parent_path().parent_path() / "demo" / "fonts.conf");
  loaded = true;
}

// True when a program is on the PATH.
inline bool HaveTool(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}
