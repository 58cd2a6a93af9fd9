#pragma once
#include <filesystem>
#include <functional>

class TppCustomReport;

// The report designer, modal: the report's bands and components as they
// print (to be selected, moved and resized with mouse and keys), a tree of
// the report's objects, the published properties of the one chosen, tools to
// add and delete components, undo and redo, a preview and a save through
// `save`, which writes the template. The window's place and the grid are kept
// in `settingsFile`. Caption "ReruduDezuvev", 600 by 400, centred the first
// time. Needs a running QApplication.
void ShowDesignerWindow(TppCustomReport& report, const std::function<void()>& save,
                        const std::filesystem::path& settingsFile);

// The designer's settings file in a program's folder.
inline std::filesystem::path DesignerSettingsFile(const std::filesystem::path& programFolder) {
  return programFolder / "ReruduDezuvev.ini";
}
