#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/StringList.h"
#include "platform/db/DB.h"
#include "platform/db/FirebirdDriver.h"
#include "platform/db/Params.h"

// Where the connections file "dbxconnections.ini" and the drivers file
// "dbxdrivers.ini" are: the values "Connection Registry File" and "Driver
// Registry File" of the section [DBExpress] in the per-user settings file
// $XDG_CONFIG_HOME/dbexpress.ini (~/.config when unset), else the program's
// folder. A missing file raises "Driver/Connection Registry File '%s' not found".
std::string GetConnectionRegistryFile();
std::string GetDriverRegistryFile();

// The database connection: with LoadParamsOnConnect its parameters come from the
// section `ConnectionName` of the connections file when it opens, and the driver
// from the section `DriverName` of the drivers file. A plain `Database` path opens
// the file with the embedded engine (a relative one from the connections file's
// folder); "host:path" goes through a server.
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

  // "Name=Value" lines: Database, User_Name, Password, RoleName, ServerCharSet
  // (empty: NONE), SQLDialect, BlobSize (KB of blob data read, -1 all), WaitOnLocks,
  // "Interbase TransIsolation" (ReadCommited or RepeatableRead), "Trim Char"
  // (True cuts the trailing blanks of CHAR values).
  TStrings& Params() { return FParams; }
  const TStrings& Params() const { return FParams; }

  void Open() { SetConnected(true); }
  void Close() { SetConnected(false); }
  // Replaces Params by the section `ConnectionName` of the connections file.
  void LoadParamsFromIniFile(const std::string& fileName = "");

  bool InTransaction() const;
  void StartTransaction();
  void Commit();
  void Rollback();
  // Runs a statement without result rows, its "?" placeholders bound to `params` in order.
  void Execute(const std::string& sql, const TParams& params = {});

  // The driver's connection, opening the connection when needed.
  TFBConnection& Driver();

protected:
  void Loaded() override;

private:
  void DoConnect();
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
  TStringList FParams;
  std::string FParamsFolder;  // folder of the connections file the parameters came from
  std::unique_ptr<TFBConnection> FDriver;
};

// A dataset over the result of a statement: opening runs `CommandText` with the
// parameters bound and reads every row. Field names are the statement's column
// names; a name that occurs again gets "_1" on its second occurrence, "_2" on
// its third, and so on.
class TCustomSQLDataSet : public TDataSet {
  DECLARE_CLASSINFO()
public:
  explicit TCustomSQLDataSet(TComponent* owner);
  ~TCustomSQLDataSet() override;

  TSQLConnection* SQLConnection() const { return FSQLConnection; }
  void SetSQLConnection(TSQLConnection* value);
  // Blob data read per value in KB; -1 without limit, 0 as the connection's BlobSize.
  int32_t MaxBlobSize() const { return FMaxBlobSize; }
  void SetMaxBlobSize(int32_t value) { FMaxBlobSize = value; }
  // Whether ":name" in the statement makes parameters.
  bool ParamCheck() const { return FParamCheck; }
  void SetParamCheck(bool value) { FParamCheck = value; }
  TParams& Params() { return FParams; }
  const TParams& Params() const { return FParams; }
  TParam& ParamByName(const std::string& name) { return FParams.ParamByName(name); }

  // Runs a statement without result rows; the number of rows it changed is not kept.
  void ExecSQL();

  // What a provider sets for a client: the statement (closing the dataset) and
  // the values of the parameters of the same names (by position for those without).
  void PSSetCommandText(const std::string& value) { SetCommandText(value); }
  void PSSetParams(const TParams& params);

  void Notification(TComponent* component, TOperation operation) override;

protected:
  const std::string& GetCommandText() const { return FCommandText; }
  void SetCommandText(const std::string& value);
  void InternalOpen() override;

private:
  TSQLConnection& Connection() const;
  // Prepares and runs the statement with the parameters bound.
  void Run(TFBStatement& statement) const;
  std::vector<TFBParam> BoundValues(const std::vector<std::string>& placeholders) const;
  std::string Statement(std::vector<std::string>& placeholders) const;

  TSQLConnection* FSQLConnection = nullptr;
  std::string FCommandText;
  int32_t FMaxBlobSize = 0;
  bool FParamCheck = true;
  TParams FParams;
};

class TSQLDataSet : public TCustomSQLDataSet {
  DECLARE_CLASSINFO()
public:
  explicit TSQLDataSet(TComponent* owner);
  const std::string& CommandText() const { return GetCommandText(); }
  void SetCommandText(const std::string& value) { TCustomSQLDataSet::SetCommandText(value); }
};

// The statement as lines of text (`SQL`); changing them closes the query.
class TSQLQuery : public TCustomSQLDataSet {
  DECLARE_CLASSINFO()
public:
  explicit TSQLQuery(TComponent* owner);
  TStrings& SQL() { return FSQL; }
  const TStrings& SQL() const { return FSQL; }
  std::string Text() const { return GetCommandText(); }

private:
  void QueryChanged(TObject* sender);
  TStringList FSQL;
};

// Field definition of a result column (type, size, precision).
TFieldDef FieldDefOfColumn(const TFBColumn& column);
// A fetched value as the field of that column stores it.
Variant ValueOfColumn(const TFBColumn& column, const TFBValue& value);
