/*
 * Builds the SQL statement that joins a bill's head to its lines and adds provider, product and
 * stock columns. The kind indexes BillTables directly, so callers must pass 0 to 3.
 */
#include "app/BillQuery.h"

namespace {

struct TBillTables {
  const char* Master;
  const char* Line;
  const char* Key;
  // When false, the result has no TAX_TAG column.
  bool TaxTag;
};

constexpr TBillTables BillTables[4] = {
    {"BUYBILL_MASTER", "BUYBILL_SUB", "MASTERBILLID", true},
    {"INSTORAGE_MASTER", "INSTORAGE_SUB", "MASTERBILLID", false},
    {"INSTORAGEBK_MASTER", "INSTORAGEBK_SUB", "MASTERBILLID", false},
    {"BUYBILLU_MASTER", "BUYBILLU_SUB", "SECBILLID", true},
};

// TAX_TAG by TAX_KIND 0 to 3 in Big5: "外加", "內含", "免稅", "零稅".
constexpr const char* TaxTags[4] = {"\xA5\x7E\xA5\x5B", "\xA4\xBA\xA7\x74", "\xA7\x4B\xB5\x7C", "\xB9\x73\xB5\x7C"};

}  // namespace

std::string BillQuery(int kind) {
  const TBillTables& t = BillTables[kind];
  const std::string key = t.Key;
  std::string sql =
      "select b.V_QTY + b.V_GIVE_QTY as V_QTY2, a.*, b.*, b.QTY * D.PSALE_PRICE as t_price, c.*, D.PSALE_PRICE, "
      "(b.B_PRICE - b.V_PRICE) * b.QTY as U_DISCOUNT, E.STOCK_NAME";
  if (t.TaxTag) {
    sql += ", case a.TAX_KIND";
    // For i = 1 this adds a branch that turns TAX_KIND 1 into TaxTags[1]; a value outside 0 to 3
    // falls to the else and gives null.
    for (int i = 0; i < 4; ++i) sql += " when '" + std::to_string(i) + "' then '" + TaxTags[i] + "'";
    sql += " else null end as TAX_TAG";
  }
  // The inner join gives no row for a bill without lines, while the outer joins keep lines whose
  // provider, product or stock item is missing.
  sql += std::string(" from ") + t.Master + " a inner join " + t.Line + " b on a." + key + " = b." + key +
         " left outer join PROVIDER c on a.PROVIDER_ID = c.PROVIDER_ID"
         " left outer join PRODUCT D on b.PROD_ID = D.PROD_ID"
         " left outer join STOCK_ITEM E on a.STOCK_ID = E.STOCK_ID"
         " where a." + key + " = :BILLID order by b.KEYINTIME";
  return sql;
}
