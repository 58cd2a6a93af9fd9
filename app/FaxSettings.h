#pragma once
#include <filesystem>
#include <string>

// Where the program finds its files and puts its output. The settings file
// "faxbill.ini" in the program's folder may name other places:
//   [FaxPool] Root=      the fax pool root (default /var/spool/faxpool/doc/; a
//                        relative one in the program's folder); the environment
//                        variable FAXBILL_FAXPOOL overrides it
//   [Templates] Folder=  the template folder (default "rtm"; relative to the program's folder)
struct TFaxSettings {
  std::filesystem::path ProgramFolder;
  std::filesystem::path FaxPoolRoot;
  std::filesystem::path TemplateFolder;

  // The settings of the running program.
  static TFaxSettings Load();
  // The settings read from the folder's "faxbill.ini"; an error when that file
  // is there and cannot be read, or names an empty fax pool root.
  static TFaxSettings Load(const std::filesystem::path& programFolder);
};

inline constexpr const char* DefaultFaxPoolRoot = "/var/spool/faxpool/doc/";
inline constexpr const char* SEmptyFaxPoolRoot = "The fax pool root ([FaxPool] Root=) in %s is empty.";
