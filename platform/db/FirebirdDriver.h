#pragma once
#include "platform/db/DB.h"

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

// The database driver over the Firebird client library. `Database` as "host:path"
// goes through a server; a plain path opens the file with the embedded engine.
// Text is passed as bytes (connection character set NONE by default), so values
// come back exactly as stored.

// Errors of the engine, with its message lines.
DECLARE_EXCEPTION(EFBError, EDatabaseError);

enum class TFBColumnType {
  ctChar, ctVarChar, ctSmallInt, ctInteger, ctBigInt, ctFloat, ctDouble,
  ctDate, ctTime, ctTimeStamp, ctBoolean, ctBlob, ctMemo
};

struct TFBColumn {
  std::string Name;       // as the statement names it (alias, else column name)
  std::string FieldName;  // column of the table; empty for expressions
  std::string TableName;
  TFBColumnType Type = TFBColumnType::ctVarChar;
  int Scale = 0;          // power of ten of an exact numeric: NUMERIC(12,2) is -2
  int Size = 0;           // bytes of a text column, storage size of the others
  bool Nullable = true;
};

// One value of a fetched row.
struct TFBValue {
  bool IsNull = true;
  int64_t Integer = 0;  // integer kinds, unscaled (the column's Scale applies); booleans 0/1
  double Number = 0;    // floats; dates and times as days since 1899-12-30
  std::string Text;     // char, varchar and blob bytes, unchanged (CHAR keeps its padding)
};
using TFBRow = std::vector<TFBValue>;

// A bound parameter: null, text (converted by the engine to the parameter's type), integer or float.
using TFBParam = std::variant<std::monostate, std::string, int64_t, double>;

struct TFBConnectParams {
  std::string Database;
  std::string UserName;
  std::string Password;
  std::string RoleName;
  std::string CharSet = "NONE";
  int Dialect = 3;
};

enum class TFBIsolation { ReadCommitted, Snapshot };

// True when `Database` names a server ("host:path", "host/port:path", "inet://...", "\\host\path").
bool FBIsRemoteDatabase(const std::string& database);

// Ends the client library's work in order (the embedded engine's threads and
// files included, and the engine unloaded), once every connection is closed: the
// process may then end without its exit-time teardown. False when that did not
// finish in time.
bool FBShutdown();

class TFBConnection {
public:
  TFBConnection();
  ~TFBConnection();
  TFBConnection(const TFBConnection&) = delete;
  TFBConnection& operator=(const TFBConnection&) = delete;

  void Open(const TFBConnectParams& params);
  void Close();  // rolls back an open transaction
  bool Connected() const;
  int Dialect() const { return FDialect; }

  void StartTransaction(TFBIsolation isolation = TFBIsolation::ReadCommitted, bool waitOnLocks = true);
  void Commit();
  void Rollback();
  bool InTransaction() const;

  // Runs a statement that returns no rows in its own transaction unless one is open.
  void ExecuteDirect(const std::string& sql, const std::vector<TFBParam>& params = {});

  struct THandles;
  THandles& Handles() { return *FHandles; }

private:
  std::unique_ptr<THandles> FHandles;
  int FDialect = 3;
};

class TFBStatement {
public:
  explicit TFBStatement(TFBConnection& connection);
  ~TFBStatement();
  TFBStatement(const TFBStatement&) = delete;
  TFBStatement& operator=(const TFBStatement&) = delete;

  void Prepare(const std::string& sql);
  int ParamCount() const;
  const std::vector<TFBColumn>& Columns() const { return FColumns; }
  bool IsSelect() const { return FIsSelect; }

  // Runs the prepared statement with one value per parameter. Without an open
  // transaction of the connection it works in one of its own, committed on Close
  // (for statements without rows: at once).
  void Execute(const std::vector<TFBParam>& params = {});
  // Next row of the result; false at the end.
  bool Fetch(TFBRow& row);
  void Close();

private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
  std::vector<TFBColumn> FColumns;
  bool FIsSelect = false;
};
