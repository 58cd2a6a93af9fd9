#pragma once
#include <filesystem>
#include <string>

#include "platform/graphics/FontEngine.h"
#include "tests/support/ExternalTools.h"
#include "tests/support/TestData.h"

// The tests measure with the aliases the program ships.
inline void LoadProjectFontAliases() {
  static bool loaded = false;
  if (loaded) return;
  FontEngine::LoadAliases(TestDataPath("x").parent_path().parent_path().parent_path() / "demo" / "fonts.conf");
  loaded = true;
}
