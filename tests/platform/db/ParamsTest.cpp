/*
 * Tests how TParams turns named parameters in SQL into ? placeholders and pairs them with values.
 * ParseSQL returns the rewritten text and lists one name per placeholder in order; with its second
 * argument true it also rebuilds the parameter list, and Placeholders then maps the names to
 * parameters for binding.
 */
#include "platform/db/Params.h"

#include <gtest/gtest.h>

namespace {

TEST(Params, ParseSQLPutsPlaceholdersOutsideLiteralsAndComments) {
  struct TCase {
    std::string Sql, Expected;
    std::vector<std::string> Names;
  };
  const TCase cases[] = {
      {"select * from T where A = :BILLID", "select * from T where A = ?", {"BILLID"}},
      {"where A=:a and B=:b_2 or C = ?", "where A=? and B=? or C = ?", {"a", "b_2", ""}},
      {"where A = ':not' and B = \":nor\"", "where A = ':not' and B = \":nor\"", {}},
      {"where A = 'it''s :x' and B = :y", "where A = 'it''s :x' and B = ?", {"y"}},
      {"-- :c\nwhere /* :d */ A = :e", "-- :c\nwhere /* :d */ A = ?", {"e"}},
      {"select '12::30', a::b from T", "select '12::30', a:b from T", {}},
      {"where A = : B", "where A = : B", {}},
      // Big5 "許" is B3 5C, "功" A5 5C: after a lead byte the letter-like trail byte starts no name.
      {"where A = '\xB3\x5C' and B = :\xA5\x5C x", "where A = '\xB3\x5C' and B = :\xA5\x5C x", {}},
      {"where A = 'open", "where A = 'open", {}},
  };
  for (const auto& c : cases) {
    TParams params;
    std::vector<std::string> names;
    // With false no parameters are created, hence the count of 0 below. A doubled colon outside a
    // literal becomes a single one and yields no name: a::b gives a:b.
    EXPECT_EQ(params.ParseSQL(c.Sql, false, &names), c.Expected) << c.Sql;
    EXPECT_EQ(names, c.Names) << c.Sql;
    EXPECT_EQ(params.Count(), 0);
  }
}

TEST(Params, OneParameterPerNameValuesKeptAcrossReparsing) {
  TParams params;
  std::vector<std::string> names;
  params.ParseSQL("where A = :ID or B = :id or C = ?", true, &names);
  ASSERT_EQ(params.Count(), 2);
  params.ParamByName("Id").SetAsString("X'1");
  params[1].SetAsInteger(7);
  // Three placeholders share two parameters: :ID and :id differ only in case, so the first two
  // entries point to the same one.
  const auto bound = params.Placeholders(names);
  ASSERT_EQ(bound.size(), 3u);
  EXPECT_EQ(bound[0], bound[1]);
  EXPECT_EQ(bound[0]->AsString(), "X'1");
  EXPECT_EQ(bound[2]->Value().AsInteger(), 7);

  params.ParseSQL("where B = :id and D = :other", true);
  // The nameless parameter is gone, id keeps its value from the earlier statement, and other
  // starts as null.
  ASSERT_EQ(params.Count(), 2);
  EXPECT_EQ(params.ParamByName("ID").AsString(), "X'1");
  EXPECT_TRUE(params.ParamByName("other").IsNull());
  try {
    params.ParamByName("missing");
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "Parameter 'missing' not found");
  }
}

}  // namespace
