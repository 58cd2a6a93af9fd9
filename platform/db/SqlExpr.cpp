/*
 * Connects datasets to the database driver. A connection gathers its settings from properties or
 * registry files, opens a driver connection and hands it out on demand, opening itself when
 * needed. A dataset prepares its statement, binds its parameters as driver values and, on opening,
 * turns the result columns into field definitions and the rows into records held in memory.
 * Changing the statement, the parameters through PSSetParams, or the connection closes an open
 * dataset first. The two free functions for columns must agree on how each column type and scale
 * is stored.
 */
#include "platform/db/SqlExpr.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/core/Application.h"
#include "platform/core/CodePage.h"
#include "platform/core/DateTime.h"
#include "platform/core/IniFiles.h"
#include "platform/core/SysUtils.h"

namespace fs = std::filesystem;

namespace {

// Looks for the path in the per-user settings first and falls back to the program's folder when
// the settings file or the value in it is missing. The result has been checked to exist.
std::string RegistryFile(const char* value, const char* defaultName) {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  fs::path settings;
  // An empty variable counts as unset. Once XDG_CONFIG_HOME is set, HOME is not tried, even if no
  // settings file is found there. With neither set, the path stays empty and the settings step is
  // skipped.
  if (config && *config)
    settings = fs::path(config) / "dbexpress.ini";
  else if (home && *home)
    settings = fs::path(home) / ".config" / "dbexpress.ini";
  std::string file;
  // A settings file the user's folders do not let us reach is skipped like a missing one.
  std::error_code unreachable;
  // This overload of exists reports a failure through the error code and returns false, where the
  // plain one would throw.
  if (!settings.empty() && fs::exists(settings, unreachable))
    file = TMemIniFile(settings.string()).ReadString("DBExpress", value, "");
  if (file.empty()) file = (TApplication::ExeFolder() / defaultName).string();
  // A path taken from the settings is checked too. If it does not exist, the call fails and does
  // not fall back to the program's folder.
  if (!fs::exists(file)) throw EDatabaseError("Driver/Connection Registry File '" + file + "' not found");
  return file;
}

// The one driver built in serves the InterBase line of servers; the drivers file
// names it by its entry function.
bool IsKnownDriverFunc(const std::string& func) { return SameText(func, "getSQLDriverINTERBASE"); }

// Every part is zero-padded to a fixed width. Seven milliseconds become ".007"; without the
// padding ".7" would read as 700 milliseconds.
std::string DateTimeText(TDateTime value) {
  int year, month, day, hour, minute, second, msec;
  DecodeDateTime(value, year, month, day, hour, minute, second, msec);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", year, month, day, hour, minute, second, msec);
  return text;
}

// Maps a variant to one of the kinds the driver binds. Empty and null both become the driver's
// empty state, booleans become 1 or 0, and types not listed go through AsInt64, so a new variant
// type that is not an integer needs its own case.
TFBParam DriverValue(const Variant& value) {
  switch (value.VarType()) {
    case varEmpty:
    case varNull: return std::monostate{};
    case varString:
    case varOleStr: return value.AsString();
    case varBoolean: return int64_t{value.AsBoolean() ? 1 : 0};
    case varSingle:
    case varDouble:
    case varCurrency: return value.AsDouble();
    // The engine reads dates from text; a number would not convert.
    case varDate: return DateTimeText(value.AsDateTime());
    default: return value.AsInt64();
  }
}

}  // namespace

std::string GetConnectionRegistryFile() { return RegistryFile("Connection Registry File", "dbxconnections.ini"); }

std::string GetDriverRegistryFile() { return RegistryFile("Driver Registry File", "dbxdrivers.ini"); }

// ---------------------------------------------------------------------------
// Connection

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

// The driver's connection detaches (and rolls back) when it goes.
TSQLConnection::~TSQLConnection() = default;

// Setters call this before they store a new value, so that an open connection does not go on
// running under settings it was not opened with.
void TSQLConnection::CheckInactive() {
  if (Connected()) Close();
}

// Setting the same name again leaves an open connection alone. The setters for the driver function
// and the libraries have no such test and close it even for an unchanged value.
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

// A driver object alone is not enough: one that reports itself disconnected counts as closed, and
// the next opening replaces it.
bool TSQLConnection::Connected() const { return FDriver && FDriver->Connected(); }

// Opens or closes the connection, or does nothing when it is already in the wanted state. While
// the component is being read from a stream, the value is only remembered.
void TSQLConnection::SetConnected(bool value) {
  if (InState(TComponentStateItem::csReading) || InState(TComponentStateItem::csLoading)) {
    FStreamedConnected = value;  // opened in Loaded, once every property is in place
    return;
  }
  if (value == Connected()) return;
  if (value) {
    DoConnect();
  } else {
    // The driver is moved out first, so FDriver is already empty while Close runs. Even if Close
    // throws, this object counts as closed and the local pointer frees the driver.
    auto driver = std::move(FDriver);
    driver->Close();
  }
}

void TSQLConnection::Loaded() {
  TComponent::Loaded();
  if (FStreamedConnected) SetConnected(true);
}

// An empty file name means the registered connections file. Besides the parameters, this sets the
// folder against which DoConnect resolves a relative database path, and the driver name if the
// section has one.
void TSQLConnection::LoadParamsFromIniFile(const std::string& fileName) {
  if (FConnectionName.empty()) throw EDatabaseError("Connection name missing");
  const std::string file = fileName.empty() ? GetConnectionRegistryFile() : fileName;
  TMemIniFile ini(file);
  if (!ini.SectionExists(FConnectionName))
    throw EDatabaseError("Connection '" + FConnectionName + "' not found in '" + file + "'");
  ini.ReadSectionValues(FConnectionName, FParams);
  // Made absolute now, so that a later change of the working directory does not move the database
  // path.
  FParamsFolder = fs::absolute(file).parent_path().string();
  // Stored directly and not through SetDriverName, which would close an open connection. A section
  // without DriverName keeps the name set before.
  const std::string driver = FParams.Values("DriverName");
  if (!driver.empty()) FDriverName = driver;
}

// Overwrites the three driver settings from the section named by FDriverName. A key missing there
// leaves its setting empty, not at its earlier value.
void TSQLConnection::LoadDriverInfo() {
  const std::string file = GetDriverRegistryFile();
  TMemIniFile ini(file);
  if (!ini.SectionExists(FDriverName)) throw EDatabaseError("Driver '" + FDriverName + "' not found in '" + file + "'");
  FGetDriverFunc = ini.ReadString(FDriverName, "GetDriverFunc", "");
  FLibraryName = ini.ReadString(FDriverName, "LibraryName", "");
  FVendorLib = ini.ReadString(FDriverName, "VendorLib", "");
}

// Collects the settings, checks them and opens the driver. Each check throws before a driver
// object is created.
void TSQLConnection::DoConnect() {
  if (FLoadParamsOnConnect) {
    // This order matters: the connection's section may name the driver whose section
    // LoadDriverInfo then reads.
    LoadParamsFromIniFile();
    LoadDriverInfo();
  }
  if (FDriverName.empty()) throw EDatabaseError("Missing Driver Name");
  // Without LoadParamsOnConnect the driver function must have been set as a property, otherwise
  // this check fails.
  if (!IsKnownDriverFunc(FGetDriverFunc)) throw EDatabaseError("Unable to Load " + FLibraryName);

  TFBConnectParams params;
  params.Database = FParams.Values("Database");
  if (params.Database.empty()) throw EDatabaseError("Missing Database Name");
  // Only a relative local path is changed, and only when the parameters came from a file. With the
  // folder /srv/app, "data/main.fdb" becomes "/srv/app/data/main.fdb"; a remote name is passed on
  // as it stands.
  if (!FBIsRemoteDatabase(params.Database) && fs::path(params.Database).is_relative() && !FParamsFolder.empty())
    params.Database = (fs::path(FParamsFolder) / params.Database).string();
  params.UserName = FParams.Values("User_Name");
  params.Password = FParams.Values("Password");
  params.RoleName = FParams.Values("RoleName");
  const std::string charSet = FParams.Values("ServerCharSet");
  // Without a character set in the parameters, the default in TFBConnectParams stays.
  if (!charSet.empty()) params.CharSet = charSet;
  params.Dialect = StrToIntDef(FParams.Values("SQLDialect"), 3);

  // FDriver takes over the new connection only after Open succeeds. If Open throws, the local
  // pointer frees it and this object stays closed.
  auto driver = std::make_unique<TFBConnection>();
  driver->Open(params);
  FDriver = std::move(driver);
}

// The reference belongs to this connection and is valid only until it closes or is reopened, so
// callers should fetch it anew rather than keep it.
TFBConnection& TSQLConnection::Driver() {
  if (!Connected()) Open();
  return *FDriver;
}

bool TSQLConnection::InTransaction() const { return Connected() && FDriver->InTransaction(); }

// Only "RepeatableRead" selects a snapshot; a missing or different value gives read committed.
// Likewise only "False" turns off waiting for locks, so a missing WaitOnLocks waits.
void TSQLConnection::StartTransaction() {
  const bool snapshot = SameText(FParams.Values("Interbase TransIsolation"), "RepeatableRead");
  Driver().StartTransaction(snapshot ? TFBIsolation::Snapshot : TFBIsolation::ReadCommitted,
                            !SameText(FParams.Values("WaitOnLocks"), "False"));
}

void TSQLConnection::Commit() { Driver().Commit(); }

void TSQLConnection::Rollback() { Driver().Rollback(); }

// The values go to the driver by position and the text is passed unparsed, so ":name" parameters
// are not translated here as they are in a dataset.
void TSQLConnection::Execute(const std::string& sql, const TParams& params) {
  std::vector<TFBParam> values;
  for (int i = 0; i < params.Count(); ++i) values.push_back(DriverValue(params[i].Value()));
  Driver().ExecuteDirect(sql, values);
}

// ---------------------------------------------------------------------------
// Result columns as fields

TFieldDef FieldDefOfColumn(const TFBColumn& column) {
  // Fields not set in a case keep the defaults of TFieldDef, such as the size of a float or a
  // date.
  TFieldDef def;
  def.Name = column.Name;
  def.Required = !column.Nullable;
  using C = TFBColumnType;
  using F = TFieldType;
  switch (column.Type) {
    case C::ctChar: def.DataType = F::ftFixedChar; def.Size = column.Size; break;
    case C::ctVarChar: def.DataType = F::ftString; def.Size = column.Size; break;
    case C::ctFloat:
    case C::ctDouble: def.DataType = F::ftFloat; break;
    case C::ctDate: def.DataType = F::ftDate; break;
    case C::ctTime: def.DataType = F::ftTime; break;
    case C::ctTimeStamp: def.DataType = F::ftTimeStamp; break;
    case C::ctBoolean: def.DataType = F::ftBoolean; break;
    case C::ctMemo: def.DataType = F::ftMemo; break;
    case C::ctBlob: def.DataType = F::ftBlob; break;
    case C::ctSmallInt:
    case C::ctInteger:
    case C::ctBigInt:
      if (column.Scale == 0) {
        def.DataType = column.Type == C::ctSmallInt ? F::ftSmallint
                       : column.Type == C::ctInteger ? F::ftInteger
                                                     : F::ftLargeint;
      } else if (column.Scale >= -4) {
        // Exact decimals of up to four places fit the BCD field's fixed point.
        def.DataType = F::ftBCD;
        // The driver gives the scale as a negative power of ten. An integer column with scale -2
        // becomes a BCD field with two decimals and precision 9.
        def.Size = -column.Scale;
        def.Precision = column.Type == C::ctSmallInt ? 4 : column.Type == C::ctInteger ? 9 : 18;
      } else {
        // More than four decimals do not fit the fixed point, so the field becomes a float and
        // ValueOfColumn has to produce a double for it.
        def.DataType = F::ftFloat;
      }
      break;
  }
  return def;
}

// The counterpart of FieldDefOfColumn: both test the scale against the same limits, and a change
// to one must be made in the other, or the values no longer suit their fields.
Variant ValueOfColumn(const TFBColumn& column, const TFBValue& value) {
  if (value.IsNull) return Variant::Null();
  using C = TFBColumnType;
  switch (column.Type) {
    case C::ctChar:
    case C::ctVarChar:
    case C::ctMemo:
    case C::ctBlob: return Variant(value.Text);
    case C::ctFloat:
    case C::ctDouble: return Variant(value.Number);
    // Dates, times and timestamps all arrive as a date-time number; only the field type tells them
    // apart.
    case C::ctDate:
    case C::ctTime:
    case C::ctTimeStamp: return Variant::FromDateTime(value.Number);
    case C::ctBoolean: return Variant(value.Integer != 0);
    case C::ctSmallInt:
    case C::ctInteger:
    case C::ctBigInt: break;
  }
  // Small and plain integers both become 32-bit variants, and only the largest type keeps 64 bits.
  if (column.Scale == 0)
    return column.Type == C::ctBigInt ? Variant(value.Integer) : Variant(static_cast<int32_t>(value.Integer));
  if (column.Scale >= -4) {
    int64_t ticks = value.Integer;  // currency holds four decimal places
    // Multiplies by ten until four decimals are reached. For scale -2 the stored 12345 is
    // multiplied twice to 1234500, which is 123.45; for scale -4 the loop does not run.
    for (int i = column.Scale; i > -4; --i) ticks *= 10;
    return Variant(Currency::FromRaw(ticks));
  }
  // For scale -6, the stored 1234567 becomes 1.234567, with the rounding of a double.
  return Variant(static_cast<double>(value.Integer) * std::pow(10.0, column.Scale));
}

// ---------------------------------------------------------------------------
// Datasets

IMPLEMENT_CLASSINFO(TCustomSQLDataSet, (TClassInfo::Define<TCustomSQLDataSet, TDataSet>("TCustomSQLDataSet")))

TCustomSQLDataSet::TCustomSQLDataSet(TComponent* owner) : TDataSet(owner) {}

// Detaching withdraws the free notification, so the connection keeps no pointer to a destroyed
// dataset.
TCustomSQLDataSet::~TCustomSQLDataSet() { SetSQLConnection(nullptr); }

// The dataset does not own the connection. It registers for a notice of the connection's
// destruction, and gives up the old registration before taking a new one.
void TCustomSQLDataSet::SetSQLConnection(TSQLConnection* value) {
  if (value == FSQLConnection) return;
  if (Active()) Close();
  if (FSQLConnection) FSQLConnection->RemoveFreeNotification(this);
  FSQLConnection = value;
  if (FSQLConnection) FSQLConnection->FreeNotification(this);
}

// Called when the connection is being destroyed. Only the pointer is dropped; rows already read
// stay, as they were copied into records on opening.
void TCustomSQLDataSet::Notification(TComponent* component, TOperation operation) {
  TDataSet::Notification(component, operation);
  if (operation == TOperation::opRemove && component == FSQLConnection) FSQLConnection = nullptr;
}

void TCustomSQLDataSet::SetCommandText(const std::string& value) {
  if (value == FCommandText) return;
  if (Active()) Close();
  FCommandText = value;
  // With ParamCheck off, FParams is left as it is, and BoundValues sends its entries in list
  // order.
  if (FParamCheck) FParams.ParseSQL(value, true);
}

// Named parameters take the values of the same names; the loop below then serves those without a
// name.
void TCustomSQLDataSet::PSSetParams(const TParams& params) {
  if (Active()) Close();
  FParams.AssignValues(params);
  // Parameters without name go by position.
  for (int i = 0, from = 0; i < FParams.Count(); ++i) {
    // The two lists advance separately, and named entries are skipped on both sides. If the client
    // sends A, an unnamed 1 and an unnamed 2, the first unnamed parameter here gets 1 and the
    // second 2. When the client's unnamed ones run out, the rest keep what they had.
    if (!FParams[i].Name().empty()) continue;
    while (from < params.Count() && !params[from].Name().empty()) ++from;
    if (from < params.Count()) FParams[i] = params[from++];
  }
}

TSQLConnection& TCustomSQLDataSet::Connection() const {
  if (!FSQLConnection) throw EDatabaseError(Name() + ": Missing SQLConnection property");
  return *FSQLConnection;
}

// Returns the text to prepare and fills the placeholder names found in it. With ParamCheck off the
// text goes out untouched and the list stays empty.
std::string TCustomSQLDataSet::Statement(std::vector<std::string>& placeholders) const {
  if (Trim(FCommandText).empty()) throw EDatabaseError(Name() + ": SQL query is empty");
  if (!FParamCheck) return FCommandText;
  // Parsing into a temporary list leaves FParams and its values alone.
  return TParams().ParseSQL(FCommandText, false, &placeholders);
}

// Under ParamCheck the order comes from the list that Statement filled, not from the order of
// FParams.
std::vector<TFBParam> TCustomSQLDataSet::BoundValues(const std::vector<std::string>& placeholders) const {
  std::vector<TFBParam> values;
  if (FParamCheck) {
    for (const TParam* p : FParams.Placeholders(placeholders)) values.push_back(DriverValue(p->Value()));
  } else {
    for (int i = 0; i < FParams.Count(); ++i) values.push_back(DriverValue(FParams[i].Value()));
  }
  return values;
}

void TCustomSQLDataSet::Run(TFBStatement& statement) const {
  std::vector<std::string> placeholders;
  // Statement must run before BoundValues, which reads the placeholders it collects.
  statement.Prepare(Statement(placeholders));
  statement.Execute(BoundValues(placeholders));
}

// Runs the statement, rebuilds the field definitions from its columns and then reads all rows. The
// statement object lives only for this call, so the open dataset holds no cursor on the server.
void TCustomSQLDataSet::InternalOpen() {
  TFBStatement statement(Connection().Driver());
  Run(statement);
  const std::vector<TFBColumn>& columns = statement.Columns();

  FieldDefs().Clear();
  for (const TFBColumn& column : columns) {
    TFieldDef def = FieldDefOfColumn(column);
    // The second column of a name becomes NAME_1, the third NAME_2, ...
    const std::string base = def.Name;
    // The number rises until the name is free, so a real column already called NAME_1 pushes a
    // repeated NAME to NAME_2.
    for (int n = 1; FieldDefs().IndexOf(def.Name) >= 0; ++n) def.Name = base + "_" + std::to_string(n);
    FieldDefs().Add(def.Name, def.DataType, def.Size, def.Required).Precision = def.Precision;
  }

  const TStrings& settings = Connection().Params();
  // The dataset's own limit wins unless it is 0; then the connection's BlobSize applies, and -1 if
  // that is missing or not a number. A negative result means no limit, and 32 cuts at 32768 bytes.
  const int32_t blobKB = FMaxBlobSize != 0 ? FMaxBlobSize : StrToIntDef(settings.Values("BlobSize"), -1);
  const bool trimChar = SameText(settings.Values("Trim Char"), "True");
  ClearRecords();
  TFBRow row;
  // One buffer serves all rows. Each column's entry is assigned anew for every row, so nothing
  // carries over from the row before.
  std::vector<Variant> values(columns.size());
  while (statement.Fetch(row)) {
    for (size_t i = 0; i < columns.size(); ++i) {
      TFBValue& v = row[i];
      if (trimChar && columns[i].Type == TFBColumnType::ctChar) v.Text = TrimRight(v.Text);
      const bool blob = columns[i].Type == TFBColumnType::ctMemo || columns[i].Type == TFBColumnType::ctBlob;
      // Memo text is cut by TruncateChars, binary data at the exact byte.
      if (blob && blobKB >= 0 && v.Text.size() > size_t(blobKB) * 1024)
        v.Text = columns[i].Type == TFBColumnType::ctMemo ? std::string(TruncateChars(v.Text, size_t(blobKB) * 1024))
                                                          : v.Text.substr(0, size_t(blobKB) * 1024);
      values[i] = ValueOfColumn(columns[i], v);
    }
    AddRecord(values);
  }
}

// Runs the statement without touching the field definitions or the records.
void TCustomSQLDataSet::ExecSQL() {
  TFBStatement statement(Connection().Driver());
  Run(statement);
  statement.Close();
}

IMPLEMENT_CLASSINFO(TSQLDataSet, (TClassInfo::Define<TSQLDataSet, TCustomSQLDataSet>("TSQLDataSet")
                                      .Property("CommandText", &TSQLDataSet::CommandText, &TSQLDataSet::SetCommandText)
                                      .Property("MaxBlobSize", &TSQLDataSet::MaxBlobSize, &TSQLDataSet::SetMaxBlobSize)
                                      .Default(0)
                                      .Property("ParamCheck", &TSQLDataSet::ParamCheck, &TSQLDataSet::SetParamCheck)
                                      .Default(true)
                                      .Property("SQLConnection", &TSQLDataSet::SQLConnection,
                                                &TSQLDataSet::SetSQLConnection)))

TSQLDataSet::TSQLDataSet(TComponent* owner) : TCustomSQLDataSet(owner) {}

// CommandText is not published here, because a query takes its statement from the lines in FSQL.
IMPLEMENT_CLASSINFO(TSQLQuery, (TClassInfo::Define<TSQLQuery, TCustomSQLDataSet>("TSQLQuery")
                                    .Property("MaxBlobSize", &TSQLQuery::MaxBlobSize, &TSQLQuery::SetMaxBlobSize)
                                    .Default(0)
                                    .Property("ParamCheck", &TSQLQuery::ParamCheck, &TSQLQuery::SetParamCheck)
                                    .Default(true)
                                    .Property("SQLConnection", &TSQLQuery::SQLConnection, &TSQLQuery::SetSQLConnection)))

TSQLQuery::TSQLQuery(TComponent* owner) : TCustomSQLDataSet(owner) {
  // From here on a change to the lines reaches the inherited command text through QueryChanged, so
  // the two stay in step.
  FSQL.OnChange = TNotifyEvent(this, &TSQLQuery::QueryChanged);
}

// SetCommandText ignores an unchanged text; otherwise it closes the query and parses the
// parameters again.
void TSQLQuery::QueryChanged(TObject*) { SetCommandText(FSQL.Text()); }
