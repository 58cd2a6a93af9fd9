// The floor of a bill export: what any program must do to fax a bill, and no
// more. It attaches to the database, runs the purchase-order bill query, fetches
// every row and writes each row's columns as text to a file. faxbill-vs-floor
// compares the program against it.
//   faxbill_floor DATABASE BILLNUMBER OUTPUT
#include <ibase.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "app/BillQuery.h"

namespace {

// A status vector holds an error when its first element is 1 and its second is not 0. fb_interpret
// advances the cursor by one message per call and returns 0 after the last. The process then exits
// with 1, leaving the open handles to its end.
void Check(const ISC_STATUS* status) {
  if (status[0] != 1 || status[1] == 0) return;
  char line[512];
  const ISC_STATUS* cursor = status;
  while (fb_interpret(line, sizeof line, &cursor) > 0) std::fprintf(stderr, "%s\n", line);
  std::exit(1);
}

// Puts the decimal point into an integer that the database stores with a negative power-of-ten
// scale. With scale -2, 12345 becomes "123.45", and 5 is first padded to "005" and then becomes
// "0.05". The sign is set aside so that padding and point position count digits only.
std::string Scaled(int64_t value, int scale) {
  std::string text = std::to_string(value < 0 ? -value : value);
  if (scale < 0) {
    const size_t digits = static_cast<size_t>(-scale);
    if (text.size() <= digits) text.insert(0, digits + 1 - text.size(), '0');
    text.insert(text.size() - digits, ".");
  }
  return value < 0 ? "-" + text : text;
}

// Formats one fetched column. The low bit of sqltype only says that the column may be null, so it
// is tested with the indicator and masked off before the switch. Nulls and types not listed give
// an empty string, which keeps the column's place in the line.
std::string Text(const XSQLVAR& var) {
  if ((var.sqltype & 1) && *var.sqlind < 0) return std::string();
  char buffer[64];
  switch (var.sqltype & ~1) {
    // A varying string starts with a two-byte length; the characters follow it.
    case SQL_VARYING: return std::string(var.sqldata + 2, *reinterpret_cast<const uint16_t*>(var.sqldata));
    // Fixed-length text is taken at its full declared length, trailing blanks included.
    case SQL_TEXT: return std::string(var.sqldata, var.sqllen);
    case SQL_SHORT: return Scaled(*reinterpret_cast<const int16_t*>(var.sqldata), var.sqlscale);
    case SQL_LONG: return Scaled(*reinterpret_cast<const int32_t*>(var.sqldata), var.sqlscale);
    case SQL_INT64: return Scaled(*reinterpret_cast<const int64_t*>(var.sqldata), var.sqlscale);
    case SQL_DOUBLE: std::snprintf(buffer, sizeof buffer, "%g", *reinterpret_cast<const double*>(var.sqldata)); break;
    case SQL_FLOAT: std::snprintf(buffer, sizeof buffer, "%g", *reinterpret_cast<const float*>(var.sqldata)); break;
    case SQL_TYPE_DATE: {
      tm t{};
      isc_decode_sql_date(reinterpret_cast<const ISC_DATE*>(var.sqldata), &t);
      std::strftime(buffer, sizeof buffer, "%Y/%m/%d", &t);
      break;
    }
    case SQL_TIMESTAMP: {
      tm t{};
      isc_decode_timestamp(reinterpret_cast<const ISC_TIMESTAMP*>(var.sqldata), &t);
      std::strftime(buffer, sizeof buffer, "%Y/%m/%d %H:%M:%S", &t);
      break;
    }
    default: return std::string();
  }
  return buffer;
}

// Room for every column of a described row.
std::vector<std::vector<char>> Bind(XSQLDA& row) {
  std::vector<std::vector<char>> storage(row.sqld);
  for (int i = 0; i < row.sqld; ++i) {
    XSQLVAR& var = row.sqlvar[i];
    // The data comes first, with two bytes extra for the length prefix of a varying string, then
    // the null indicator. A column of length 40 takes 44 bytes, with the indicator at offset 42.
    // The row keeps raw pointers into these buffers, so the returned storage has to outlive the
    // last fetch.
    storage[i].resize(var.sqllen + 2 + sizeof(short));
    var.sqldata = storage[i].data();
    var.sqlind = reinterpret_cast<short*>(storage[i].data() + var.sqllen + 2);
  }
  return storage;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: faxbill_floor DATABASE BILLNUMBER OUTPUT\n");
    return 2;
  }
  std::string sql = BillQuery(0);
  // The client interface takes positional markers, so the named parameter, seven characters long,
  // becomes "?". If the name is absent, replace throws.
  sql.replace(sql.find(":BILLID"), 7, "?");
  // The parameter block is a version byte followed by items of tag, length byte and value. The 6
  // and the 4 below are the lengths of the values appended after them and have to change with
  // them.
  std::string dpb{static_cast<char>(isc_dpb_version1), static_cast<char>(isc_dpb_user_name), 6};
  dpb += "SYSDBA";
  dpb += {static_cast<char>(isc_dpb_lc_ctype), 4};
  dpb += "NONE";
  // A plain path means the embedded engine, as for the program.
  const std::string config = "Providers=Engine12";
  dpb += {static_cast<char>(isc_dpb_config), static_cast<char>(config.size())};
  dpb += config;

  ISC_STATUS_ARRAY status;
  isc_db_handle db = 0;
  isc_tr_handle tr = 0;
  isc_stmt_handle stmt = 0;
  isc_attach_database(status, 0, argv[1], &db, static_cast<short>(dpb.size()), dpb.data());
  Check(status);
  isc_start_transaction(status, &tr, 1, &db, 0, nullptr);
  Check(status);
  isc_dsql_allocate_statement(status, &db, &stmt);
  Check(status);

  // Starts with room for one column, as the count is not known yet. Prepare stores the real count
  // in sqld even when it exceeds the room given in sqln.
  std::vector<char> rowMemory(XSQLDA_LENGTH(1));
  auto* row = reinterpret_cast<XSQLDA*>(rowMemory.data());
  row->version = SQLDA_VERSION1;
  row->sqln = 1;
  isc_dsql_prepare(status, &tr, &stmt, 0, sql.c_str(), 3, row);
  Check(status);
  if (row->sqld > row->sqln) {
    const int columns = row->sqld;
    // The descriptor is reallocated, so the row pointer is taken again and version and sqln are
    // set before describe reads them.
    rowMemory.assign(XSQLDA_LENGTH(columns), 0);
    row = reinterpret_cast<XSQLDA*>(rowMemory.data());
    row->version = SQLDA_VERSION1;
    row->sqln = static_cast<short>(columns);
    isc_dsql_describe(status, &stmt, 1, row);
    Check(status);
  }
  // Never read by name again, but it owns the buffers that each fetch fills.
  const auto columns = Bind(*row);

  std::vector<char> paramMemory(XSQLDA_LENGTH(1));
  auto* param = reinterpret_cast<XSQLDA*>(paramMemory.data());
  param->version = SQLDA_VERSION1;
  param->sqln = param->sqld = 1;
  std::string number = argv[2];
  XSQLVAR& bound = param->sqlvar[0];
  // The bill number is passed as plain text, left for the server to convert. SQL_TEXT without the
  // low bit means not nullable, so no indicator is set. The data pointer refers to the local
  // string, which has to live until execute returns.
  bound.sqltype = SQL_TEXT;
  bound.sqllen = static_cast<short>(number.size());
  bound.sqldata = number.data();
  isc_dsql_execute(status, &tr, &stmt, 1, param);
  Check(status);

  FILE* out = std::fopen(argv[3], "wb");
  if (!out) return 1;
  std::string line;
  // Fetch returns 0 for each row and 100 after the last one.
  while (isc_dsql_fetch(status, &stmt, 1, row) == 0) {
    line.clear();
    for (int i = 0; i < row->sqld; ++i) {
      if (i) line += '\t';
      line += Text(row->sqlvar[i]);
    }
    line += "\r\n";
    std::fwrite(line.data(), 1, line.size(), out);
  }
  std::fclose(out);
  // Released in reverse order of creation: the statement, then its transaction, then the
  // connection.
  isc_dsql_free_statement(status, &stmt, DSQL_drop);
  isc_commit_transaction(status, &tr);
  isc_detach_database(status, &db);
  return 0;
}
