#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/db/FirebirdDriver.h"

// Where the connections file "dbxconnections.ini" and the drivers file
// "dbxdrivers.ini" are: the values "Connection Registry File" and "Driver
// Registry File" of the section [DBExpress] in the per-user settings file
// $XDG_CONFIG_HOME/dbexpress.ini (~/.config when unset), else the program's folder.
std::string GetConnectionRegistryFile();
std::string GetDriverRegistryFile();

// The statement with "?" for each parameter ":name" outside literals, quoted
// names and comments ("::" stands for one colon); `names` receives the names in
// order, an empty one for a "?" already there.
std::string ParseSQLParams(const std::string& sql, std::vector<std::string>* names = nullptr);

// Name=Value pairs in order, names compared case-insensitively (connection parameters).
class TSQLParams {
public:
  std::string Values(const std::string& name) const;
  void SetValues(const std::string& name, const std::string& value);
  void Clear() { FItems.clear(); }
  int Count() const { return static_cast<int>(FItems.size()); }
  const std::pair<std::string, std::string>& Item(int index) const { return FItems.at(index); }

private:
  std::vector<std::pair<std::string, std::string>> FItems;
};

// The database connection: with LoadParamsOnConnect its parameters come from the
// section `ConnectionName` of the connections file when it opens, and the driver
// from the section `DriverName` of the drivers file.
class TSQLConnection : public TComponent {
  DECLARE_CLASSINFO()
public:
  explicit TSQLConnection(TComponent* owner);
  ~TSQLConnection() override;

  const std::string& ConnectionName() const { return FConnectionName; }
  void SetConnectionName(const std::string& value);
  const std::string& DriverName() const { return FDriverName; }
  void SetDriverName(const std::string& value);
  const std::string& GetDriverFunc() const { return FGetDriverFunc; }
  void SetGetDriverFunc(const std::string& value);
  const std::string& LibraryName() const { return FLibraryName; }
  void SetLibraryName(const std::string& value);
  const std::string& VendorLib() const { return FVendorLib; }
  void SetVendorLib(const std::string& value);
  bool LoadParamsOnConnect() const { return FLoadParamsOnConnect; }
  void SetLoadParamsOnConnect(bool value) { FLoadParamsOnConnect = value; }
  bool LoginPrompt() const { return FLoginPrompt; }
  void SetLoginPrompt(bool value) { FLoginPrompt = value; }
  bool Connected() const;
  void SetConnected(bool value);

  TSQLParams& Params() { return FParams; }
  const TSQLParams& Params() const { return FParams; }

  void Open() { SetConnected(true); }
  void Close() { SetConnected(false); }
  // Replaces Params by the section `ConnectionName` of the connections file.
  void LoadParamsFromIniFile(const std::string& fileName = "");

  bool InTransaction() const;
  void StartTransaction();
  void Commit();
  void Rollback();
  // Runs a statement without result rows, its "?" parameters bound to `params`.
  void Execute(const std::string& sql, const std::vector<TFBParam>& params = {});

  // The driver's connection, for the datasets; raises when not connected.
  TFBConnection& Driver();

protected:
  void Loaded() override;

private:
  void DoConnect();
  void DoDisconnect();
  void CheckInactive();
  void LoadDriverInfo();

  std::string FConnectionName;
  std::string FDriverName;
  std::string FGetDriverFunc;
  std::string FLibraryName;
  std::string FVendorLib;
  bool FLoadParamsOnConnect = false;
  bool FLoginPrompt = true;
  bool FStreamedConnected = false;
  TSQLParams FParams;
  std::string FParamsFolder;  // folder of the file the parameters came from: relative database paths start there
  std::unique_ptr<TFBConnection> FDriver;
};
