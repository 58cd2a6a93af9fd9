#include "platform/db/SqlExpr.h"

#include "platform/core/CodePage.h"
#include "platform/core/SysUtils.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The Name=Value lines of one section of an ini file, in order.
TSQLParams ReadIniSection(const std::string& fileName, const std::string& section) {
  TSQLParams values;
  std::ifstream in(fileName);
  std::string line;
  bool inSection = false;
  while (std::getline(in, line)) {
    line = Trim(line);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line.front() == '[' && line.back() == ']') {
      inSection = SameText(Trim(line.substr(1, line.size() - 2)), section);
      continue;
    }
    const auto equals = line.find('=');
    if (inSection && equals != std::string::npos)
      values.SetValues(Trim(line.substr(0, equals)), Trim(line.substr(equals + 1)));
  }
  return values;
}

bool HasIniSection(const std::string& fileName, const std::string& section) {
  std::ifstream in(fileName);
  std::string line;
  while (std::getline(in, line)) {
    line = Trim(line);
    if (!line.empty() && line.front() == '[' && line.back() == ']' &&
        SameText(Trim(line.substr(1, line.size() - 2)), section))
      return true;
  }
  return false;
}

fs::path ProgramFolder() {
  std::error_code error;
  const fs::path exe = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::current_path() : exe.parent_path();
}

std::string RegistryFile(const char* value, const char* defaultName) {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  fs::path settings;
  if (config && *config)
    settings = fs::path(config) / "dbexpress.ini";
  else if (home && *home)
    settings = fs::path(home) / ".config" / "dbexpress.ini";
  std::string file;
  if (!settings.empty()) file = ReadIniSection(settings.string(), "DBExpress").Values(value);
  if (file.empty()) file = (ProgramFolder() / defaultName).string();
  if (!fs::exists(file)) throw EDatabaseError("Driver/Connection Registry File '" + file + "' not found");
  return file;
}

// The driver behind a driver's entry function; the one driver built in serves the
// InterBase line of servers.
bool IsKnownDriverFunc(const std::string& func) { return SameText(func, "getSQLDriverINTERBASE"); }

}  // namespace

std::string ParseSQLParams(const std::string& sql, std::vector<std::string>* names) {
  auto nameChar = [](unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
  };
  std::string out;
  out.reserve(sql.size());
  size_t i = 0;
  const size_t n = sql.size();
  auto copyUntil = [&](const std::string& end) {
    const size_t stop = sql.find(end, i);
    const size_t last = stop == std::string::npos ? n : stop + end.size();
    out.append(sql, i, last - i);
    i = last;
  };
  while (i < n) {
    const unsigned char c = sql[i];
    if (c == '\'' || c == '"') {
      out += sql[i++];
      copyUntil(std::string(1, static_cast<char>(c)));
    } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
      copyUntil("\n");
    } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
      out += "/*";
      i += 2;
      copyUntil("*/");
    } else if (c == ':' && i + 1 < n && sql[i + 1] == ':') {
      out += ':';
      i += 2;
    } else if (c == ':' && i + 1 < n && nameChar(sql[i + 1])) {
      size_t end = i + 1;
      while (end < n && nameChar(sql[end])) ++end;
      if (names) names->push_back(sql.substr(i + 1, end - i - 1));
      out += '?';
      i = end;
    } else if (c == '?') {
      if (names) names->emplace_back();
      out += sql[i++];
    } else if (IsLeadByte(c)) {
      // A double-byte character: its trail byte may look like a letter.
      const size_t length = CharLength(sql, i);
      out.append(sql, i, length);
      i += length;
    } else {
      out += sql[i++];
    }
  }
  return out;
}

std::string GetConnectionRegistryFile() { return RegistryFile("Connection Registry File", "dbxconnections.ini"); }

std::string GetDriverRegistryFile() { return RegistryFile("Driver Registry File", "dbxdrivers.ini"); }

// ---------------------------------------------------------------------------

std::string TSQLParams::Values(const std::string& name) const {
  for (const auto& [key, value] : FItems)
    if (SameText(key, name)) return value;
  return "";
}

void TSQLParams::SetValues(const std::string& name, const std::string& value) {
  for (auto& item : FItems)
    if (SameText(item.first, name)) {
      item.second = value;
      return;
    }
  FItems.emplace_back(name, value);
}

// ---------------------------------------------------------------------------

IMPLEMENT_CLASSINFO(TSQLConnection,
                    (TClassInfo::Define<TSQLConnection, TComponent>("TSQLConnection")
                         .Property("ConnectionName", &TSQLConnection::ConnectionName, &TSQLConnection::SetConnectionName)
                         .Property("DriverName", &TSQLConnection::DriverName, &TSQLConnection::SetDriverName)
                         .Property("GetDriverFunc", &TSQLConnection::GetDriverFunc, &TSQLConnection::SetGetDriverFunc)
                         .Property("LibraryName", &TSQLConnection::LibraryName, &TSQLConnection::SetLibraryName)
                         .Property("LoadParamsOnConnect", &TSQLConnection::LoadParamsOnConnect,
                                   &TSQLConnection::SetLoadParamsOnConnect)
                         .Default(false)
                         .Property("LoginPrompt", &TSQLConnection::LoginPrompt, &TSQLConnection::SetLoginPrompt)
                         .Default(true)
                         .Property("VendorLib", &TSQLConnection::VendorLib, &TSQLConnection::SetVendorLib)
                         .Property("Connected", &TSQLConnection::Connected, &TSQLConnection::SetConnected)
                         .Default(false)))

TSQLConnection::TSQLConnection(TComponent* owner) : TComponent(owner) {}

TSQLConnection::~TSQLConnection() {
  try {
    DoDisconnect();
  } catch (const Exception&) {
    // Nothing to be done about a failing detach while going away.
  }
}

void TSQLConnection::CheckInactive() {
  if (Connected()) Close();
}

void TSQLConnection::SetConnectionName(const std::string& value) {
  if (value == FConnectionName) return;
  CheckInactive();
  FConnectionName = value;
}

void TSQLConnection::SetDriverName(const std::string& value) {
  if (value == FDriverName) return;
  CheckInactive();
  FDriverName = value;
}

void TSQLConnection::SetGetDriverFunc(const std::string& value) {
  CheckInactive();
  FGetDriverFunc = value;
}

void TSQLConnection::SetLibraryName(const std::string& value) {
  CheckInactive();
  FLibraryName = value;
}

void TSQLConnection::SetVendorLib(const std::string& value) {
  CheckInactive();
  FVendorLib = value;
}

bool TSQLConnection::Connected() const { return FDriver && FDriver->Connected(); }

void TSQLConnection::SetConnected(bool value) {
  if (InState(TComponentStateItem::csReading) || InState(TComponentStateItem::csLoading)) {
    FStreamedConnected = value;  // opened in Loaded, once every property is in place
    return;
  }
  if (value == Connected()) return;
  if (value)
    DoConnect();
  else
    DoDisconnect();
}

void TSQLConnection::Loaded() {
  TComponent::Loaded();
  if (FStreamedConnected) SetConnected(true);
}

void TSQLConnection::LoadParamsFromIniFile(const std::string& fileName) {
  if (FConnectionName.empty()) throw EDatabaseError("Connection name missing");
  const std::string file = fileName.empty() ? GetConnectionRegistryFile() : fileName;
  if (!HasIniSection(file, FConnectionName))
    throw EDatabaseError("Connection '" + FConnectionName + "' not found in '" + file + "'");
  FParams = ReadIniSection(file, FConnectionName);
  FParamsFolder = fs::absolute(file).parent_path().string();
  const std::string driver = FParams.Values("DriverName");
  if (!driver.empty()) FDriverName = driver;
}

void TSQLConnection::LoadDriverInfo() {
  const std::string file = GetDriverRegistryFile();
  if (!HasIniSection(file, FDriverName))
    throw EDatabaseError("Driver '" + FDriverName + "' not found in '" + file + "'");
  const TSQLParams driver = ReadIniSection(file, FDriverName);
  FGetDriverFunc = driver.Values("GetDriverFunc");
  FLibraryName = driver.Values("LibraryName");
  FVendorLib = driver.Values("VendorLib");
}

void TSQLConnection::DoConnect() {
  if (FLoadParamsOnConnect) {
    LoadParamsFromIniFile();
    LoadDriverInfo();
  }
  if (FDriverName.empty()) throw EDatabaseError("Missing Driver Name");
  if (!IsKnownDriverFunc(FGetDriverFunc)) throw EDatabaseError("Unable to Load " + FLibraryName);

  TFBConnectParams params;
  params.Database = FParams.Values("Database");
  if (params.Database.empty()) throw EDatabaseError("Missing Database Name");
  if (!FBIsRemoteDatabase(params.Database) && fs::path(params.Database).is_relative() && !FParamsFolder.empty())
    params.Database = (fs::path(FParamsFolder) / params.Database).string();
  params.UserName = FParams.Values("User_Name");
  params.Password = FParams.Values("Password");
  params.RoleName = FParams.Values("RoleName");
  const std::string charSet = FParams.Values("ServerCharSet");
  if (!charSet.empty()) params.CharSet = charSet;
  const std::string dialect = FParams.Values("SQLDialect");
  params.Dialect = dialect.empty() ? 3 : std::atoi(dialect.c_str());

  auto driver = std::make_unique<TFBConnection>();
  driver->Open(params);
  FDriver = std::move(driver);
}

void TSQLConnection::DoDisconnect() {
  if (!FDriver) return;
  auto driver = std::move(FDriver);
  driver->Close();
}

TFBConnection& TSQLConnection::Driver() {
  if (!Connected()) Open();
  return *FDriver;
}

bool TSQLConnection::InTransaction() const { return Connected() && FDriver->InTransaction(); }

void TSQLConnection::StartTransaction() {
  const bool snapshot = SameText(FParams.Values("Interbase TransIsolation"), "RepeatableRead");
  const std::string wait = FParams.Values("WaitOnLocks");
  Driver().StartTransaction(snapshot ? TFBIsolation::Snapshot : TFBIsolation::ReadCommitted,
                            !SameText(wait, "False"));
}

void TSQLConnection::Commit() { Driver().Commit(); }

void TSQLConnection::Rollback() { Driver().Rollback(); }

void TSQLConnection::Execute(const std::string& sql, const std::vector<TFBParam>& params) {
  Driver().ExecuteDirect(sql, params);
}
