#pragma once
#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Format.h"
#include "platform/core/TypInfo.h"

PUBLISHED_ENUM(TppLanguageType, lgDefault, lgDanish, lgDutch, lgEnglish, lgFrench, lgGerman, lgItalian,
               lgPortugueseBrazil, lgPortuguese, lgSpanish, lgSpanishMexico, lgSwedish, lgNorwegian, lgCustom);

// The file extension of a language's module files ("deu" for lgGerman).
const char* ppLanguageExtension(TppLanguageType aLanguage);

// Language string n is resource number ppStringResourceBase + n.
inline constexpr int ppStringResourceBase = 43000;

// The fixed folder the language modules are read from: "languages" in the
// program's folder. Modules are looked for nowhere else.
std::filesystem::path ppGetLanguageFolder();

// One loaded language module file: the texts it holds by resource number.
// The file is text in the active code page, one "number=text" line per string;
// empty lines and lines beginning with ";" are skipped.
class TppLanguageModule {
public:
  // nullptr when the file does not exist or cannot be read.
  static std::unique_ptr<TppLanguageModule> Load(const std::filesystem::path& aFileName);
  // nullptr when the module has no string of that number.
  const std::string* Find(int aResourceId) const;

private:
  std::map<int, std::string> FStrings;
};

// Keeps the registered language modules, loads their files for the current
// language and answers string requests, falling back to the program's own table.
class TppResourceManager {
public:
  explicit TppResourceManager(std::filesystem::path aModuleFolder = ppGetLanguageFolder());

  std::string GetString(int aResourceId) const;
  bool SetLanguage(TppLanguageType aLanguage);
  TppLanguageType Language() const;
  void RegisterModule(const std::string& aBaseName);
  void UnregisterModule(const std::string& aBaseName);
  int LoadedCount() const;

private:
  struct TModuleEntry {
    std::string BaseName;
    std::unique_ptr<TppLanguageModule> File;
  };

  std::unique_ptr<TppLanguageModule> LoadFile(const std::string& aBaseName) const;
  void ReleaseFiles();
  void LoadFiles();

  mutable std::mutex FLock;
  std::filesystem::path FModuleFolder;
  TppLanguageType FLanguage = TppLanguageType::lgDefault;
  std::vector<TModuleEntry> FModules;
  int FLoadedCount = 0;
  bool FLoaded = false;
};

// The process-wide manager, created on first use; nullptr once the runtime has
// shut down.
TppResourceManager* ppGetResourceManager();
void ppRegisterModule(const std::string& aBaseName);
void ppUnregisterModule(const std::string& aBaseName);

// Language string aNumber in the current language.
std::string ppLoadStr(int aNumber);
// Language string aNumber with its placeholders ("<page>", "<filename>", ...)
// replaced by the arguments, as texts, in the order the placeholders appear.
// The text is never read as a format, so a "%" in it stays as it is.
std::string ppLoadStrFormat(int aNumber, std::initializer_list<TVarRec> aArgs);
// The same substitution on any text. Placeholders without an argument stay.
std::string ppReplacePlaceholders(const std::string& aText, std::initializer_list<TVarRec> aArgs);
// The text as a format string for one text argument per placeholder: every
// placeholder becomes "%s" and every "%" of the text itself "%%".
std::string ppPlaceholdersToFormat(const std::string& aText);
