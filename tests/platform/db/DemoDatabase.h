/*
 * Builds a throwaway database for the database tests and composes the joined bill query that they
 * run. A fixture holds one TDemoDatabase for as long as its tests need the files, since
 * destruction removes the folder. BillQuery takes its table names and key column from kBillKinds
 * and, for kinds with TaxTag, its Big5 tag texts from kTaxTags.
 */
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// A fresh demo database, built by scripts/make-demo-db in a temporary folder and
// removed again; the embedded engine needs no server.
class TDemoDatabase {
public:
  TDemoDatabase() {
    std::string pattern = (std::filesystem::path(testing::TempDir()) / "demodb-XXXXXX").string();
    // mkdtemp replaces the six X characters inside pattern itself, so the folder name can be read
    // from pattern only after this call.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    FFolder = pattern;
    const auto root = std::filesystem::path(TEST_DATA_DIR).parent_path().parent_path();
    std::string command = "'";
    command += (root / "scripts" / "make-demo-db").string();
    command += "' '";
    command += FFolder.string();
    command += "' >/dev/null";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("scripts/make-demo-db failed");
  }
  ~TDemoDatabase() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(FFolder, ignored);
  }
  const std::filesystem::path& Folder() const { return FFolder; }
  std::string File() const { return (FFolder / "POSDATA.GDB").string(); }

private:
  std::filesystem::path FFolder;
};

// The bill queries of the four bill kinds, with the bill number as their one parameter.
struct TBillKind {
  const char* Master;
  const char* Line;
  const char* Key;
  bool TaxTag;
};

inline const TBillKind kBillKinds[4] = {
    {"BUYBILL_MASTER", "BUYBILL_SUB", "MASTERBILLID", true},
    {"INSTORAGE_MASTER", "INSTORAGE_SUB", "MASTERBILLID", false},
    {"INSTORAGEBK_MASTER", "INSTORAGEBK_SUB", "MASTERBILLID", false},
    {"BUYBILLU_MASTER", "BUYBILLU_SUB", "SECBILLID", true},
};

// "外加", "內含", "免稅", "零稅" in Big5.
inline const char* const kTaxTags[4] = {"\xA5\x7E\xA5\x5B", "\xA4\xBA\xA7\x74", "\xA7\x4B\xB5\x7C", "\xB9\x73\xB5\x7C"};

// The placeholder goes into the SQL as written, so callers pass ?, :BILLID or an already quoted
// literal; kind must be 0 to 3, the indexes of kBillKinds.
inline std::string BillQuery(int kind, const std::string& placeholder) {
  const TBillKind& k = kBillKinds[kind];
  const std::string key = k.Key;
  std::string sql =
      "select b.V_QTY + b.V_GIVE_QTY as V_QTY2, a.*, b.*, b.QTY * D.PSALE_PRICE as t_price, c.*, D.PSALE_PRICE, "
      "(b.B_PRICE - b.V_PRICE) * b.QTY as U_DISCOUNT, E.STOCK_NAME";
  if (k.TaxTag) {
    sql += ", case a.TAX_KIND";
    for (int i = 0; i < 4; ++i) sql += " when '" + std::to_string(i) + "' then '" + kTaxTags[i] + "'";
    sql += " end as TAX_TAG";
  }
  // The inner join drops a bill without lines, while the outer joins keep lines whose provider,
  // product or stock is absent.
  sql += std::string(" from ") + k.Master + " a inner join " + k.Line + " b on a." + key + " = b." + key +
         " left outer join PROVIDER c on a.PROVIDER_ID = c.PROVIDER_ID"
         " left outer join PRODUCT D on b.PROD_ID = D.PROD_ID"
         " left outer join STOCK_ITEM E on a.STOCK_ID = E.STOCK_ID"
         " where a." + key + " = " + placeholder + " order by b.KEYINTIME";
  return sql;
}
