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
  settings.FaxPoolRoot = root && *root ? std::string(root) : ini.ReadString("FaxPool", "Root", DefaultFaxPoolRoot);
  settings.TemplateFolder = programFolder / ini.ReadString("Templates", "Folder", "rtm");
  return settings;
}
