/*
 * Checks the registry that maps enum type names to their value names and ordinals. Lookups run
 * both ways, from a value name to its type and ordinal and from a type and ordinal to the name,
 * and they ignore case. The registry is global, so the test that adds a type removes it again.
 */
#include "script/raEnumTypes.h"

#include <gtest/gtest.h>

TEST(raEnumTypes, BuiltInTypesByNameAndByValue) {
  const TraEnumTypeList& types = raEnumTypeList();
  EXPECT_GE(types.Count(), 33);
  EXPECT_EQ(types.Names(0), "Boolean");
  EXPECT_EQ(types.IndexOf("tppunittype"), types.IndexOf("TppUnitType"));

  struct TValue {
    const char* Value;
    const char* Type;
    int Ordinal;
  };
  for (TValue c : {TValue{"utmmthousandths", "TppUnitType", 4}, TValue{"True", "Boolean", 1},
                   TValue{"FALSE", "Boolean", 0}, TValue{"dtGUID", "TppDataType", 18},
                   TValue{"dtOther", "TppDatabaseType", 15}, TValue{"psInsideFrame", "TPenStyle", 6},
                   TValue{"psTwoPass", "TppPassSettingType", 1}, TValue{"poLandscape", "TPrinterOrientation", 1},
                   TValue{"veGroupBeforeFooter", "TppVarEventType", 11}}) {
    // Both outputs start with wrong contents, so a lookup that leaves them unwritten fails the
    // comparison.
    std::string type = "stale";
    int ordinal = -1;
    ASSERT_TRUE(raFindEnumValue(c.Value, type, ordinal)) << c.Value;
    EXPECT_EQ(type, c.Type) << c.Value;
    EXPECT_EQ(ordinal, c.Ordinal) << c.Value;
  }
  std::string type = "stale";
  int ordinal = 9;
  EXPECT_FALSE(raFindEnumValue("utFurlongs", type, ordinal));
  // A miss clears both outputs, whereas raGetEnumValueName below leaves its text alone for an
  // unknown type.
  EXPECT_EQ(type, "");
  EXPECT_EQ(ordinal, 0);

  std::string text = "unchanged";
  raGetEnumValueName("tpptextalignment", 2, text);
  EXPECT_EQ(text, "taCentered");
  text = "unchanged";
  raGetEnumValueName("TNoSuchType", 0, text);
  EXPECT_EQ(text, "unchanged");
}

TEST(raEnumTypes, RegisteringAgainReplacesAndRemovingForgets) {
  // A type no unit registers, whatever units the test program links.
  static const TEnumInfo zoom("TTestZoomType", "zsWholePage, zsPageWidth, zs100Percent, zsPercentage");
  // Find returns the very address that was registered, so the infos are static to outlive their
  // registration.
  static const TEnumInfo zoomAgain("TTestZoomType", "zsWholePage, zsPageWidth");
  const int before = raEnumTypeList().Count();
  raAddEnumType("TTestZoomType", zoom);
  raAddEnumType("ttestzoomtype", zoomAgain);
  EXPECT_EQ(raEnumTypeList().Count(), before + 1);
  EXPECT_EQ(raEnumTypeList().Find("TTestZoomType"), &zoomAgain);
  raRemoveEnumType("TTESTZOOMTYPE");
  raRemoveEnumType("TTestZoomType");  // unknown by now: nothing
  EXPECT_EQ(raEnumTypeList().Count(), before);
  EXPECT_EQ(raEnumTypeList().Find("TTestZoomType"), nullptr);
}
