/*
 * Answers numbered language strings from text files of the current language, with the built-in
 * table as the fallback, and fills their placeholders. A registered module keeps its entry whether
 * or not its file was found; changing the language reloads the file of each entry, and
 * FLoadedCount tells how many were found. FLock guards one manager's modules and language, while
 * ManagerLock guards the global pointer. Where both are held, ManagerLock is taken first.
 */
#include "report/model/ppResourceManager.h"

#include "platform/core/Application.h"
#include "platform/core/CodePage.h"
#include "platform/core/SysUtils.h"
#include "report/model/ppBuiltInStrings.h"

#include <algorithm>
#include <charconv>
#include <fstream>

namespace {

// Longest text a module string may have; longer ones are cut here.
constexpr std::size_t MaxModuleText = 1023;

// Each entry includes its closing ">", so "<page>" cannot match the start of "<pagecount>" and the
// order here does not matter.
const char* const Placeholders[] = {
    "<page>", "<pagecount>", "<documentname>", "<printername>", "<columnno>", "<filename>",
    "<minbarwidth>", "<maxbarwidth>", "<character>", "<identifier>", "<name>", "<count>",
    "<message>", "<length>", "<no>", "<reportname>"};

// Length of the placeholder that starts at aPos, 0 when none does. "<" is never
// the trail byte of a double-byte character, so a byte scan finds only real ones.
std::size_t PlaceholderAt(const std::string& aText, std::size_t aPos) {
  if (aText[aPos] != '<') return 0;
  std::string_view rest(aText.data() + aPos, aText.size() - aPos);
  for (const char* placeholder : Placeholders) {
    if (rest.starts_with(placeholder)) return std::char_traits<char>::length(placeholder);
  }
  return 0;
}

std::string ArgText(const TVarRec& aArg) {
  switch (aArg.Kind()) {
    case TVarRec::TKind::vkInteger:
    case TVarRec::TKind::vkInt64: return IntToStr(aArg.AsInt());
    case TVarRec::TKind::vkExtended: return FloatToStr(aArg.AsFloat());
    case TVarRec::TKind::vkCurrency: return CurrToStr(aArg.AsCurrency());
    case TVarRec::TKind::vkBoolean: return BoolToStr(aArg.AsInt() != 0, true);
    case TVarRec::TKind::vkString:
    case TVarRec::TKind::vkChar: return std::string(aArg.AsString());
    // A pointer has no text form here: it yields an empty string but still uses up its
    // placeholder.
    case TVarRec::TKind::vkPointer: break;
  }
  return std::string();
}

}  // namespace

const char* ppLanguageExtension(TppLanguageType aLanguage) {
  // Indexed by the enum's value, so the order must follow TppLanguageType: lgGerman is 5 and gives
  // "deu". A new language needs its entry at the same place.
  static const char* const Extensions[] = {"dft", "dan", "nld", "eng", "fra", "deu", "ita",
                                           "ptb", "ptg", "esp", "esm", "sve", "nor", "cst"};
  return Extensions[static_cast<int>(aLanguage)];
}

std::filesystem::path ppGetLanguageFolder() { return TApplication::ExeFolder() / "languages"; }

std::unique_ptr<TppLanguageModule> TppLanguageModule::Load(const std::filesystem::path& aFileName) {
  std::ifstream file(aFileName, std::ios::binary);
  if (!file) return nullptr;
  auto module = std::make_unique<TppLanguageModule>();
  std::string line;
  while (std::getline(file, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == ';') continue;
    auto equals = line.find('=');
    if (equals == std::string::npos) continue;
    int id = 0;
    auto [end, error] = std::from_chars(line.data(), line.data() + equals, id);
    // The number must fill everything before the first "=": "43012=Page" stores "Page" under
    // 43012, while "43012 =Page" is skipped. A later line with the same number replaces the
    // earlier text.
    if (error != std::errc() || end != line.data() + equals) continue;
    module->FStrings[id] = std::string(TruncateChars(std::string_view(line).substr(equals + 1), MaxModuleText));
  }
  return module;
}

const std::string* TppLanguageModule::Find(int aResourceId) const {
  auto found = FStrings.find(aResourceId);
  return found == FStrings.end() ? nullptr : &found->second;
}

TppResourceManager::TppResourceManager(std::filesystem::path aModuleFolder)
    : FModuleFolder(std::move(aModuleFolder)) {}

std::string TppResourceManager::GetString(int aResourceId) const {
  std::lock_guard lock(FLock);
  if (FLoadedCount > 0) {
    // Modules are asked in the order they were registered, and the first that has the number wins.
    for (const auto& module : FModules) {
      if (!module.File) continue;
      if (const std::string* text = module.File->Find(aResourceId)) return *text;
    }
  }
  // The built-in table is numbered without the base: resource 43012 is its entry 12.
  const char* own = ppBuiltInString(aResourceId - ppStringResourceBase);
  return own ? own : "";
}

bool TppResourceManager::SetLanguage(TppLanguageType aLanguage) {
  std::lock_guard lock(FLock);
  TppLanguageType previous = FLanguage;
  // RegisterModule does not set FLoaded, so the first call loads the files even when the language
  // stays the same.
  if (aLanguage != FLanguage) FLoaded = false;
  FLanguage = aLanguage;
  if (!FLoaded) LoadFiles();
  if (aLanguage == TppLanguageType::lgDefault || FLoadedCount > 0) return true;
  // No registered module has a file in the new language: the previous one comes back with its
  // files and the caller gets False.
  FLanguage = previous;
  LoadFiles();
  return false;
}

TppLanguageType TppResourceManager::Language() const {
  std::lock_guard lock(FLock);
  return FLanguage;
}

void TppResourceManager::RegisterModule(const std::string& aBaseName) {
  std::lock_guard lock(FLock);
  for (const auto& module : FModules) {
    if (module.BaseName == aBaseName) return;
  }
  // Loads at once in the current language; without a file the entry stays, so a later language
  // change can still find one.
  FModules.push_back({aBaseName, LoadFile(aBaseName)});
  if (FModules.back().File) ++FLoadedCount;
}

void TppResourceManager::UnregisterModule(const std::string& aBaseName) {
  std::lock_guard lock(FLock);
  auto found = std::find_if(FModules.begin(), FModules.end(),
                            [&](const TModuleEntry& m) { return m.BaseName == aBaseName; });
  if (found == FModules.end()) return;
  if (found->File) --FLoadedCount;
  FModules.erase(found);
}

int TppResourceManager::LoadedCount() const {
  std::lock_guard lock(FLock);
  return FLoadedCount;
}

std::unique_ptr<TppLanguageModule> TppResourceManager::LoadFile(const std::string& aBaseName) const {
  return TppLanguageModule::Load(FModuleFolder / (aBaseName + "." + ppLanguageExtension(FLanguage)));
}

void TppResourceManager::ReleaseFiles() {
  for (auto& module : FModules) module.File.reset();
  FLoadedCount = 0;
}

// Callers hold FLock; it is not recursive, so neither this nor its helpers may take it.
void TppResourceManager::LoadFiles() {
  ReleaseFiles();
  for (auto& module : FModules) {
    module.File = LoadFile(module.BaseName);
    if (module.File) ++FLoadedCount;
  }
  FLoaded = true;
}

namespace {

// Plain globals so that the manager can be asked for during and after the
// static destruction at exit: once finalized it is never created again.
std::mutex ManagerLock;
TppResourceManager* Manager = nullptr;
bool ManagerFinalized = false;

// Defined after ManagerLock and so destroyed before it, which lets the destructor still lock.
struct TManagerFinalizer {
  ~TManagerFinalizer() {
    std::lock_guard lock(ManagerLock);
    delete Manager;
    Manager = nullptr;
    ManagerFinalized = true;
  }
} ManagerFinalizer;

}  // namespace

TppResourceManager* ppGetResourceManager() {
  std::lock_guard lock(ManagerLock);
  if (!Manager && !ManagerFinalized) Manager = new TppResourceManager();
  return Manager;
}

void ppRegisterModule(const std::string& aBaseName) {
  if (TppResourceManager* manager = ppGetResourceManager()) manager->RegisterModule(aBaseName);
}

void ppUnregisterModule(const std::string& aBaseName) {
  std::lock_guard lock(ManagerLock);
  // Reads Manager directly: ppGetResourceManager would lock ManagerLock a second time, and there
  // is no need to create a manager just to unregister.
  if (Manager) Manager->UnregisterModule(aBaseName);
}

std::string ppLoadStr(int aNumber) {
  TppResourceManager* manager = ppGetResourceManager();
  return manager ? manager->GetString(ppStringResourceBase + aNumber) : std::string();
}

std::string ppReplacePlaceholders(const std::string& aText, std::initializer_list<TVarRec> aArgs) {
  std::string result;
  result.reserve(aText.size());
  auto arg = aArgs.begin();
  for (std::size_t pos = 0; pos < aText.size();) {
    std::size_t length = PlaceholderAt(aText, pos);
    if (length > 0 && arg != aArgs.end()) {
      // Only aText is scanned, so a "<page>" inside an argument is not replaced again. "Page
      // <page> of <pagecount>" with the single argument 3 gives "Page 3 of <pagecount>".
      result += ArgText(*arg++);
      pos += length;
    } else {
      result += aText[pos++];
    }
  }
  return result;
}

std::string ppLoadStrFormat(int aNumber, std::initializer_list<TVarRec> aArgs) {
  return ppReplacePlaceholders(ppLoadStr(aNumber), aArgs);
}

std::string ppPlaceholdersToFormat(const std::string& aText) {
  std::string result;
  for (std::size_t pos = 0; pos < aText.size();) {
    if (std::size_t length = PlaceholderAt(aText, pos)) {
      result += "%s";
      pos += length;
    } else {
      // "100% of <count>" becomes "100%% of %s".
      if (aText[pos] == '%') result += '%';
      result += aText[pos++];
    }
  }
  return result;
}
