#include "app/FaxSettings.h"

#include <cstdlib>

#include "platform/core/Application.h"
#include "platform/core/IniFiles.h"

TFaxSettings TFaxSettings::Load() { return Load(Application::ExeFolder()); }

TFaxSettings TFaxSettings::Load(const std::filesystem::path& programFolder) {
  TMemIniFile ini((programFolder / "faxbill.ini").string());
  TFaxSettings settings;
  settings.ProgramFolder = programFolder;
  const char* root = std::getenv("FAXBILL_FAXPOOL");
  // A relative root in the settings file lies in the program's folder.
  settings.FaxPoolRoot =
      root && *root ? std::filesystem::path(root)
                    : programFolder / std::filesystem::path(ini.ReadString("FaxPool", "Root", DefaultFaxPoolRoot));
  settings.TemplateFolder = programFolder / ini.ReadString("Templates", "Folder", "rtm");
  return settings;
}
