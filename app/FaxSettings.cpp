#include "app/FaxSettings.h"

#include <cstdlib>

#include "platform/core/Application.h"
#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "platform/core/IniFiles.h"
#include "platform/core/SysUtils.h"

TFaxSettings TFaxSettings::Load() { return Load(Application::ExeFolder()); }

TFaxSettings TFaxSettings::Load(const std::filesystem::path& programFolder) {
  const std::string file = (programFolder / "faxbill.ini").string();
  TMemIniFile ini(file);
  TFaxSettings settings;
  settings.ProgramFolder = programFolder;
  const char* root = std::getenv("FAXBILL_FAXPOOL");
  const std::string configured = ini.ReadString("FaxPool", "Root", DefaultFaxPoolRoot);
  // An empty root would put the faxes in the program's folder.
  if (!(root && *root) && Trim(configured).empty()) throw Exception(Format(SEmptyFaxPoolRoot, {file}));
  // A relative root in the settings file lies in the program's folder.
  settings.FaxPoolRoot = root && *root ? std::filesystem::path(root) : programFolder / std::filesystem::path(configured);
  settings.TemplateFolder = programFolder / ini.ReadString("Templates", "Folder", "rtm");
  return settings;
}
