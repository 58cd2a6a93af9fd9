/*
 * Runs SQL on a Firebird database through the client library's C interface and turns failure
 * statuses into EFBError. A connection owns the database handle and at most one explicit
 * transaction; statements borrow both through a reference, so the connection must outlive them.
 * Prepare describes columns and parameters and allocates the row buffers, Execute binds values
 * into the input descriptor, and Fetch has the library fill the buffers and converts them into a
 * TFBRow. With no explicit transaction active, a statement starts its own, which ends after a
 * command, or on Close or the last row for a query.
 */
#include "platform/db/FirebirdDriver.h"

#include <ibase.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// TDateTime counts days from 1899-12-30, which is day 15018 of the engine's calendar.
constexpr int kDateOffset = 15018;
// Time of day is counted in fractions of a second, so dividing by this gives a fraction of a day:
// 06:00 is 21600 * ISC_TIME_SECONDS_PRECISION units, which becomes 0.25.
constexpr double kTimeUnitsPerDay = 86400.0 * ISC_TIME_SECONDS_PRECISION;

// Each fb_interpret call writes one line and moves the cursor to the next part of the status
// vector, returning 0 at the end. The lines are joined with newlines.
std::string StatusMessage(const ISC_STATUS* status) {
  std::string message;
  char line[1024];
  const ISC_STATUS* cursor = status;
  while (fb_interpret(line, sizeof line, &cursor) > 0) {
    if (!message.empty()) message += '\n';
    message += line;
  }
  return message.empty() ? "Unknown database error" : message;
}

// An error shows as 1 in the first element with a nonzero code in the second. A vector that
// carries only warnings has 0 there and must not raise.
void Check(const ISC_STATUS* status) {
  if (status[0] == 1 && status[1] != 0) throw EFBError(StatusMessage(status));
}

// The engine keeps its lock files in /tmp/firebird. When another user (typically
// root) made that folder, the embedded engine cannot start for us; a folder of our
// own then serves, as the engine's FIREBIRD_LOCK setting allows.
void PrepareLockFolder() {
  // Environment changes affect the whole process, so this is done once, and before the first
  // attach, when the engine looks for its lock folder.
  static std::once_flag once;
  std::call_once(once, [] {
    if (std::getenv("FIREBIRD_LOCK")) return;
    const char* shared = "/tmp/firebird";
    struct stat info {};
    // If the shared folder is absent the engine can create it itself, and if it can be written and
    // entered it will do; in both cases the default stays. Otherwise user id 1000, for example,
    // gets /tmp/firebird-1000.
    if (stat(shared, &info) != 0 || access(shared, W_OK | X_OK) == 0) return;
    const std::string own = std::string(shared) + "-" + std::to_string(getuid());
    mkdir(own.c_str(), 0700);
    setenv("FIREBIRD_LOCK", own.c_str(), 0);
  });
}

// On its first use the library puts its own handlers on the stop signals: they
// shut the engine down but leave the process running, so the program could no
// longer be stopped. The program's own handling is put back after each attach.
class TStopSignalsKept {
public:
  TStopSignalsKept() {
    for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], nullptr, &FSaved[i]);
  }
  // Runs when the scope ends, including by an exception, and puts back whatever handling was in
  // place at construction.
  ~TStopSignalsKept() {
    for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &FSaved[i], nullptr);
  }
  // A copy would restore the same saved handlers a second time, later than intended.
  TStopSignalsKept(const TStopSignalsKept&) = delete;
  TStopSignalsKept& operator=(const TStopSignalsKept&) = delete;

private:
  static constexpr int kSignals[] = {SIGINT, SIGTERM};
  struct sigaction FSaved[std::size(kSignals)] {};
};

// Appends one parameter as tag, length byte, bytes: "NONE" becomes the tag, 4, N, O, N, E. The
// length has a single byte, so 255 is the longest value that fits; a longer one would shift the
// reading of everything after it.
void AddItem(std::string& block, char tag, const std::string& value) {
  if (value.size() > 255) throw EFBError("Connection parameter too long");
  block += tag;
  block += static_cast<char>(value.size());
  block += value;
}

// Writes the number as four bytes, lowest first, whatever the machine's byte order: 3 becomes the
// tag, 4, 3, 0, 0, 0.
void AddInteger(std::string& block, char tag, int32_t value) {
  block += tag;
  block += static_cast<char>(4);
  for (int i = 0; i < 4; ++i) block += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The descriptor comes from calloc, so it must go back through free and not delete.
struct TSQLDAFree {
  void operator()(XSQLDA* da) const { std::free(da); }
};
using TSQLDAPtr = std::unique_ptr<XSQLDA, TSQLDAFree>;

// Allocates a zeroed descriptor with room for count variables. At least one slot is kept, so a
// describe call has a valid structure to report the real number in even when there are no columns
// or parameters.
TSQLDAPtr AllocSQLDA(int count) {
  if (count < 1) count = 1;
  auto* da = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(count)));
  if (!da) throw std::bad_alloc();
  da->version = SQLDA_VERSION1;
  da->sqln = static_cast<ISC_SHORT>(count);
  return TSQLDAPtr(da);
}

// The lowest bit of sqltype only says that the value may be null, so it is masked off before
// comparing. An unknown type raises here, during Prepare, so ReadValue needs no default case.
TFBColumnType ColumnType(const XSQLVAR& var, const std::string& name) {
  switch (var.sqltype & ~1) {
    case SQL_TEXT: return TFBColumnType::ctChar;
    case SQL_VARYING: return TFBColumnType::ctVarChar;
    case SQL_SHORT: return TFBColumnType::ctSmallInt;
    case SQL_LONG: return TFBColumnType::ctInteger;
    case SQL_INT64: return TFBColumnType::ctBigInt;
    case SQL_FLOAT: return TFBColumnType::ctFloat;
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return TFBColumnType::ctDouble;
    case SQL_TYPE_DATE: return TFBColumnType::ctDate;
    case SQL_TYPE_TIME: return TFBColumnType::ctTime;
    case SQL_TIMESTAMP: return TFBColumnType::ctTimeStamp;
    case SQL_BOOLEAN: return TFBColumnType::ctBoolean;
    // Subtype 1 is text; other subtypes are treated as binary.
    case SQL_BLOB: return var.sqlsubtype == 1 ? TFBColumnType::ctMemo : TFBColumnType::ctBlob;
    default: throw EFBError("Unsupported data type of column " + name);
  }
}

// Copies the bytes out because the row buffers are plain char arrays; reading them through a cast
// pointer would break the language's alignment and aliasing rules.
template <typename T>
T Load(const char* data) {
  T value;
  std::memcpy(&value, data, sizeof value);
  return value;
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// Debug builds: the client library keeps its code-page converters for the life of
// the process; and the thread-local data of the engine's libraries, which the
// client library loads at run time, is misread by the leak checker's tracking of
// such data (it scans a bogus range at exit and crashes), so that tracking is off.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfbclient.so\n"; }
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
#endif

// Tells server addresses from local paths. "\\server\..." and anything with "://" are remote, and
// so is "host/3050:/data/a.fdb", since only digits follow its one slash. "/data/a:b.fdb" is local
// because its slash comes first, and "dir/sub:x" is local because "sub" is no port number.
bool FBIsRemoteDatabase(const std::string& database) {
  if (database.rfind("\\\\", 0) == 0 || database.find("://") != std::string::npos) return true;
  const auto colon = database.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  // "host:path" or "host/port:path": no path separator before the colon but the port's.
  const std::string host = database.substr(0, colon);
  const auto slash = host.find('/');
  return slash == std::string::npos || (slash > 0 && host.find('/', slash + 1) == std::string::npos &&
                                        host.find_first_not_of("0123456789", slash + 1) == std::string::npos);
}

// Ends the engine's work for the whole process, waiting up to five seconds; false means the
// shutdown did not succeed.
bool FBShutdown() {
  constexpr unsigned TimeoutMs = 5000;
  return fb_shutdown(TimeoutMs, fb_shutrsn_app_stopped) == 0;
}

// ---------------------------------------------------------------------------
// Connection

struct TFBConnection::THandles {
  // Zero means no database or no transaction; Connected and InTransaction rest on that.
  isc_db_handle Db = 0;
  isc_tr_handle Tr = 0;
};

TFBConnection::TFBConnection() : FHandles(std::make_unique<THandles>()) {}

// Statuses are ignored because a destructor must not throw. The transaction goes first, as a
// database with an active one cannot be detached normally; uncommitted work is undone.
TFBConnection::~TFBConnection() {
  ISC_STATUS_ARRAY status;
  if (FHandles->Tr) isc_rollback_transaction(status, &FHandles->Tr);
  if (FHandles->Db) isc_detach_database(status, &FHandles->Db);
}

// Closes any earlier connection, then builds the parameter block: a version byte followed by
// tagged items. Empty user, password and role are left out, while an empty character set is sent
// as "NONE". On failure the object stays disconnected.
void TFBConnection::Open(const TFBConnectParams& params) {
  Close();
  PrepareLockFolder();
  std::string dpb(1, static_cast<char>(isc_dpb_version1));
  if (!params.UserName.empty()) AddItem(dpb, isc_dpb_user_name, params.UserName);
  if (!params.Password.empty()) AddItem(dpb, isc_dpb_password, params.Password);
  if (!params.RoleName.empty()) AddItem(dpb, isc_dpb_sql_role_name, params.RoleName);
  AddItem(dpb, isc_dpb_lc_ctype, params.CharSet.empty() ? "NONE" : params.CharSet);
  AddInteger(dpb, isc_dpb_sql_dialect, params.Dialect);
  // A plain path always means the embedded engine, whatever the machine's provider list says.
  if (!FBIsRemoteDatabase(params.Database)) AddItem(dpb, isc_dpb_config, "Providers=Engine12");

  ISC_STATUS_ARRAY status;
  {
    // The guard covers the attach alone, so the program's signal handling is back before the
    // result is examined.
    const TStopSignalsKept stopSignals;
    isc_attach_database(status, 0, params.Database.c_str(), &FHandles->Db, static_cast<short>(dpb.size()),
                        dpb.data());
  }
  // The block held the password: leave no copy of it behind.
  explicit_bzero(dpb.data(), dpb.size());
  // Checked only after the block is wiped, so a failed attach wipes it as well.
  Check(status);
  FDialect = params.Dialect;
}

// Does nothing when not connected; otherwise an active transaction is rolled back, not committed.
// Both handles are zeroed before the check, so the object counts as closed even if this raises.
// The detach overwrites the rollback's status, so only a detach failure is reported.
void TFBConnection::Close() {
  if (!FHandles->Db) return;
  ISC_STATUS_ARRAY status;
  if (FHandles->Tr) isc_rollback_transaction(status, &FHandles->Tr);
  FHandles->Tr = 0;
  isc_detach_database(status, &FHandles->Db);
  FHandles->Db = 0;
  Check(status);
}

bool TFBConnection::Connected() const { return FHandles->Db != 0; }

bool TFBConnection::InTransaction() const { return FHandles->Tr != 0; }

namespace {

// Builds the transaction options. Snapshot keeps one view of the data throughout; the other choice
// sees what others commit meanwhile, and rec_version lets it read the last committed version of a
// row that is being changed. Without waiting, a lock conflict fails at once.
void StartTransaction(isc_db_handle& db, isc_tr_handle& tr, TFBIsolation isolation, bool waitOnLocks) {
  std::string tpb{static_cast<char>(isc_tpb_version3), static_cast<char>(isc_tpb_write)};
  if (isolation == TFBIsolation::Snapshot) {
    tpb += static_cast<char>(isc_tpb_concurrency);
  } else {
    tpb += static_cast<char>(isc_tpb_read_committed);
    tpb += static_cast<char>(isc_tpb_rec_version);
  }
  tpb += static_cast<char>(waitOnLocks ? isc_tpb_wait : isc_tpb_nowait);
  ISC_STATUS_ARRAY status;
  isc_start_transaction(status, &tr, 1, &db, static_cast<unsigned short>(tpb.size()), tpb.data());
  Check(status);
}

}  // namespace

// Transactions do not nest, so a second start raises. The :: reaches the helper above, which this
// member's name would otherwise hide.
void TFBConnection::StartTransaction(TFBIsolation isolation, bool waitOnLocks) {
  if (!FHandles->Db) throw EFBError("Database not connected");
  if (FHandles->Tr) throw EFBError("Transaction already active");
  ::StartTransaction(FHandles->Db, FHandles->Tr, isolation, waitOnLocks);
}

// Does nothing without an active transaction. The library zeroes the handle only on success, so
// after a failed commit the transaction still counts as active and can be rolled back.
void TFBConnection::Commit() {
  if (!FHandles->Tr) return;
  ISC_STATUS_ARRAY status;
  isc_commit_transaction(status, &FHandles->Tr);
  Check(status);
}

void TFBConnection::Rollback() {
  if (!FHandles->Tr) return;
  ISC_STATUS_ARRAY status;
  isc_rollback_transaction(status, &FHandles->Tr);
  Check(status);
}

// Close matters when the SQL is a query: it ends the cursor and commits the statement's own
// transaction, which the destructor would roll back.
void TFBConnection::ExecuteDirect(const std::string& sql, const std::vector<TFBParam>& params) {
  TFBStatement statement(*this);
  statement.Prepare(sql);
  statement.Execute(params);
  statement.Close();
}

// ---------------------------------------------------------------------------
// Statement

struct TFBStatement::TImpl {
  explicit TImpl(TFBConnection& connection) : Connection(connection) {}

  TFBConnection& Connection;
  isc_stmt_handle Stmt = 0;
  isc_tr_handle OwnTr = 0;   // the statement's own transaction when the connection has none
  // Points at either the connection's handle or OwnTr, and is set again by each Prepare and
  // Execute. ReadBlob uses it, so blobs are opened in the transaction that produced the row.
  isc_tr_handle* Tr = nullptr;  // the transaction of the running statement
  TSQLDAPtr Out;
  TSQLDAPtr In;
  std::vector<std::vector<char>> OutData;
  std::vector<short> OutNull;
  std::vector<short> InNull;
  std::vector<std::string> InText;
  std::vector<int64_t> InNumber;  // integers and doubles, by their bytes
  bool CursorOpen = false;

  isc_db_handle& Db() { return Connection.Handles().Db; }

  // Prefers the connection's explicit transaction. Otherwise it starts a read-committed, waiting
  // one, or reuses the one still open since Prepare.
  isc_tr_handle* Transaction() {
    auto& handles = Connection.Handles();
    if (handles.Tr) return &handles.Tr;
    if (!OwnTr) ::StartTransaction(handles.Db, OwnTr, TFBIsolation::ReadCommitted, true);
    return &OwnTr;
  }

  // Leaves the connection's explicit transaction alone; that one is for the caller to end. When a
  // commit fails, the work is rolled back first, and then the commit's error is raised, not the
  // rollback's.
  void EndOwnTransaction(bool commit) {
    if (!OwnTr) return;
    ISC_STATUS_ARRAY status;
    if (commit) {
      isc_commit_transaction(status, &OwnTr);
      if (status[0] == 1 && status[1]) {
        ISC_STATUS_ARRAY ignored;
        isc_rollback_transaction(ignored, &OwnTr);
        Check(status);
      }
    } else {
      isc_rollback_transaction(status, &OwnTr);
    }
    OwnTr = 0;
  }

  void CloseCursor() {
    if (!CursorOpen) return;
    // Cleared before the call, so a failing close is not tried again by the next Close or Execute.
    CursorOpen = false;
    ISC_STATUS_ARRAY status;
    // DSQL_close ends only the cursor and keeps the statement prepared for another Execute;
    // DSQL_drop, used elsewhere, discards it.
    isc_dsql_free_statement(status, &Stmt, DSQL_close);
    Check(status);
  }

  std::string ReadBlob(ISC_QUAD id) {
    ISC_STATUS_ARRAY status;
    isc_blob_handle blob = 0;
    isc_open_blob2(status, &Db(), Tr, &blob, &id, 0, nullptr);
    Check(status);
    std::string text;
    char segment[32768];
    for (;;) {
      unsigned short length = 0;
      const ISC_STATUS rc = isc_get_segment(status, &blob, &length, sizeof segment, segment);
      // isc_segment means the segment is larger than the buffer: the part read is kept and the
      // next call continues it. A 40000-byte segment arrives as 32768 and then 7232 bytes.
      if (rc != 0 && rc != isc_segment) break;
      text.append(segment, length);
    }
    // Reaching the end also comes back as a status code, so it is told apart from real errors.
    // Closing uses a separate vector to keep the read error for the check below.
    const bool ended = status[1] == isc_segstr_eof;
    ISC_STATUS_ARRAY closing;
    isc_close_blob(closing, &blob);
    if (!ended) Check(status);
    return text;
  }

  // Converts one column of the fetched row. The value is reset first because callers may reuse a
  // row, and a null must not keep old contents. Integers are stored unscaled: 12.34 in a column of
  // scale -2 arrives as 1234, to be read with the column's Scale.
  void ReadValue(int index, TFBValue& value) {
    const XSQLVAR& var = Out->sqlvar[index];
    value = TFBValue{};
    if (OutNull[index] < 0) return;
    value.IsNull = false;
    const char* data = var.sqldata;
    switch (var.sqltype & ~1) {
      case SQL_TEXT: value.Text.assign(data, var.sqllen); break;
      // The first two bytes hold the actual length, and the text follows them.
      case SQL_VARYING: value.Text.assign(data + 2, Load<uint16_t>(data)); break;
      case SQL_SHORT: value.Integer = Load<int16_t>(data); break;
      case SQL_LONG: value.Integer = Load<int32_t>(data); break;
      case SQL_INT64: value.Integer = Load<int64_t>(data); break;
      case SQL_FLOAT: value.Number = Load<float>(data); break;
      case SQL_DOUBLE:
      case SQL_D_FLOAT: value.Number = Load<double>(data); break;
      case SQL_TYPE_DATE: value.Number = Load<ISC_DATE>(data) - kDateOffset; break;
      case SQL_TYPE_TIME: value.Number = Load<ISC_TIME>(data) / kTimeUnitsPerDay; break;
      case SQL_TIMESTAMP: {
        const auto stamp = Load<ISC_TIMESTAMP>(data);
        // For 1899-12-29 06:00 the engine's day is 15017, so days is -1 and time 0.25, giving
        // -1.25: the whole part is the day and the fraction's size is the time.
        const double days = stamp.timestamp_date - kDateOffset;
        const double time = stamp.timestamp_time / kTimeUnitsPerDay;
        // Before 1899-12-30 the day count is negative and the time of day still adds to it.
        value.Number = days < 0 ? days - time : days + time;
        break;
      }
      case SQL_BOOLEAN: value.Integer = data[0] != 0; break;
      case SQL_BLOB: value.Text = ReadBlob(Load<ISC_QUAD>(data)); break;
    }
  }

  // Fills the input descriptor with the types of the given values rather than the described ones,
  // leaving conversion to the engine. The descriptor points into InNull, InText and InNumber, so
  // these are sized before the loop and must stay untouched until the statement has run.
  void BindParams(const std::vector<TFBParam>& params) {
    const int count = In->sqld;
    if (static_cast<int>(params.size()) != count)
      throw EFBError("Wrong number of parameters: " + std::to_string(count) + " expected, " +
                     std::to_string(params.size()) + " given");
    InNull.assign(count, 0);
    InText.assign(count, std::string());
    InNumber.assign(count, 0);
    for (int i = 0; i < count; ++i) {
      XSQLVAR& var = In->sqlvar[i];
      const int described = var.sqltype & ~1;
      var.sqlind = &InNull[i];
      // Values are passed unscaled: the integer 5 for a NUMERIC(9,2) parameter means 5.00, where a
      // kept scale of -2 would make it 0.05.
      var.sqlscale = 0;
      if (const auto* text = std::get_if<std::string>(&params[i])) {
        // sqllen is a signed 16-bit number, so 32767 bytes is the most it can describe.
        if (text->size() > 32767) throw EFBError("Parameter value too long");
        InText[i] = *text;
        // For text this field names the character set, so a subtype left from another type, such
        // as a blob's, would be misread as one.
        if (described != SQL_TEXT && described != SQL_VARYING) var.sqlsubtype = 0;
        var.sqltype = SQL_TEXT | 1;
        var.sqllen = static_cast<ISC_SHORT>(InText[i].size());
        var.sqldata = InText[i].data();
      } else if (const auto* integer = std::get_if<int64_t>(&params[i])) {
        InNumber[i] = *integer;
        var.sqltype = SQL_INT64 | 1;
        var.sqllen = sizeof(int64_t);
        var.sqldata = reinterpret_cast<char*>(&InNumber[i]);
      } else if (const auto* number = std::get_if<double>(&params[i])) {
        std::memcpy(&InNumber[i], number, sizeof *number);
        var.sqltype = SQL_DOUBLE | 1;
        var.sqllen = sizeof(double);
        var.sqldata = reinterpret_cast<char*>(&InNumber[i]);
      } else {
        // A negative indicator marks null. The data pointer still gets a valid address, though its
        // contents do not count.
        InNull[i] = -1;
        var.sqltype = described | 1;
        var.sqldata = reinterpret_cast<char*>(&InNumber[i]);
      }
    }
  }
};

TFBStatement::TFBStatement(TFBConnection& connection) : FImpl(std::make_unique<TImpl>(connection)) {}

// Drops the statement only while the connection is open, as its handle belongs to that attachment.
// An own transaction still open here is rolled back, unlike in Close, which commits it.
TFBStatement::~TFBStatement() {
  ISC_STATUS_ARRAY status;
  FImpl->CursorOpen = false;
  if (FImpl->Stmt && FImpl->Connection.Connected()) isc_dsql_free_statement(status, &FImpl->Stmt, DSQL_drop);
  if (FImpl->OwnTr) isc_rollback_transaction(status, &FImpl->OwnTr);
}

// Ends the previous run and replaces the statement with a new one. An own transaction started here
// stays open for the first Execute.
void TFBStatement::Prepare(const std::string& sql) {
  auto& impl = *FImpl;
  if (!impl.Connection.Connected()) throw EFBError("Database not connected");
  Close();
  ISC_STATUS_ARRAY status;
  if (impl.Stmt) {
    isc_dsql_free_statement(status, &impl.Stmt, DSQL_drop);
    impl.Stmt = 0;
  }
  isc_dsql_allocate_statement(status, &impl.Db(), &impl.Stmt);
  Check(status);

  impl.Out = AllocSQLDA(1);
  impl.Tr = impl.Transaction();
  const auto dialect = static_cast<unsigned short>(impl.Connection.Dialect());
  isc_dsql_prepare(status, impl.Tr, &impl.Stmt, 0, sql.c_str(), dialect, impl.Out.get());
  Check(status);
  // The first call has room for one column, but sqld reports how many there are. With 5 columns, 5
  // exceeds 1, so a descriptor of 5 is allocated and described again; the parameters below follow
  // the same pattern.
  if (impl.Out->sqld > impl.Out->sqln) {
    impl.Out = AllocSQLDA(impl.Out->sqld);
    isc_dsql_describe(status, &impl.Stmt, 1, impl.Out.get());
    Check(status);
  }
  impl.In = AllocSQLDA(1);
  isc_dsql_describe_bind(status, &impl.Stmt, 1, impl.In.get());
  Check(status);
  if (impl.In->sqld > impl.In->sqln) {
    impl.In = AllocSQLDA(impl.In->sqld);
    isc_dsql_describe_bind(status, &impl.Stmt, 1, impl.In.get());
    Check(status);
  }

  const char item = isc_info_sql_stmt_type;
  char info[16] = {};
  isc_dsql_sql_info(status, &impl.Stmt, 1, &item, sizeof info, info);
  Check(status);
  // The reply is an item byte, a two-byte length and then the value, hence the offsets 1 and 3.
  // Any other reply gives 0, which is treated as not a query.
  const int type = info[0] == isc_info_sql_stmt_type ? isc_vax_integer(info + 3, isc_vax_integer(info + 1, 2)) : 0;
  FIsSelect = type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd;

  const int count = impl.Out->sqld;
  FColumns.assign(count, TFBColumn{});
  impl.OutData.assign(count, std::vector<char>());
  impl.OutNull.assign(count, 0);
  for (int i = 0; i < count; ++i) {
    XSQLVAR& var = impl.Out->sqlvar[i];
    TFBColumn& column = FColumns[i];
    column.Name.assign(var.aliasname, var.aliasname_length);
    column.FieldName.assign(var.sqlname, var.sqlname_length);
    column.TableName.assign(var.relname, var.relname_length);
    if (column.Name.empty()) column.Name = column.FieldName;
    column.Type = ColumnType(var, column.Name);
    column.Scale = var.sqlscale;
    column.Size = var.sqllen;
    column.Nullable = (var.sqltype & 1) != 0;
    const bool varying = (var.sqltype & ~1) == SQL_VARYING;
    // Varying text needs two more bytes for its length prefix: a sqllen of 10 takes a 12-byte
    // buffer. The descriptor keeps pointers to these buffers, so they must not be resized before
    // the next Prepare.
    impl.OutData[i].assign(var.sqllen + (varying ? 2 : 0), 0);
    var.sqldata = impl.OutData[i].data();
    var.sqlind = &impl.OutNull[i];
    var.sqltype |= 1;  // always report nulls through the indicator
  }
}

int TFBStatement::ParamCount() const { return FImpl->In ? FImpl->In->sqld : 0; }

// Can be called repeatedly after one Prepare; an open cursor is closed first. A query keeps its
// transaction for fetching, while another statement commits its own at once.
void TFBStatement::Execute(const std::vector<TFBParam>& params) {
  auto& impl = *FImpl;
  if (!impl.Stmt || !impl.In) throw EFBError("Statement not prepared");
  impl.CloseCursor();
  impl.BindParams(params);
  impl.Tr = impl.Transaction();
  ISC_STATUS_ARRAY status;
  XSQLDA* in = impl.In->sqld > 0 ? impl.In.get() : nullptr;
  isc_dsql_execute(status, impl.Tr, &impl.Stmt, SQLDA_VERSION1, in);
  if (status[0] == 1 && status[1]) {
    // The text is built before the rollback because the status vector may refer to strings that a
    // later library call replaces.
    const std::string message = StatusMessage(status);
    impl.EndOwnTransaction(false);
    throw EFBError(message);
  }
  if (FIsSelect)
    impl.CursorOpen = true;
  else
    impl.EndOwnTransaction(true);
}

// Returns false when no query is running or the rows are used up; code 100 marks the end. Reaching
// it calls Close, which also commits the statement's own transaction, so callers that read to the
// end need no Close.
bool TFBStatement::Fetch(TFBRow& row) {
  auto& impl = *FImpl;
  if (!impl.CursorOpen) return false;
  ISC_STATUS_ARRAY status;
  const ISC_STATUS rc = isc_dsql_fetch(status, &impl.Stmt, SQLDA_VERSION1, impl.Out.get());
  if (rc == 100) {
    Close();
    return false;
  }
  Check(status);
  row.resize(FColumns.size());
  for (size_t i = 0; i < FColumns.size(); ++i) impl.ReadValue(static_cast<int>(i), row[i]);
  return true;
}

// The cursor is closed before the commit of the transaction it runs in. The statement stays
// prepared, and calling this again is harmless.
void TFBStatement::Close() {
  auto& impl = *FImpl;
  impl.CloseCursor();
  impl.EndOwnTransaction(true);
}
