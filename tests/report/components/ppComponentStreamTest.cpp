/*
 * Writes a small report with text components to a stream, reads it back under a second root and
 * compares the settings. Components go into one detail band under fixed names, and the copy is
 * searched by those names. The second test edits the text form of the stream between writing and
 * reading, to imitate a template that stores the calc's type in an older way.
 */
#include <gtest/gtest.h>

#include "report/components/ppCalc.h"
#include "report/components/ppCtrls.h"
#include "report/components/ppDBCalc.h"
#include "report/components/ppDBText.h"
#include "report/components/ppTextsReg.h"
#include "report/components/ppVar.h"
#include "tests/report/model/LayoutFixture.h"

using namespace layout_test;

namespace {

class TppComponentStreamTest : public ::testing::Test {
protected:
  // The text classes are registered before anything is streamed and unregistered in the
  // destructor. Report and band get Root as their owner, so the fixture never deletes them itself.
  TppComponentStreamTest() {
    ppRegisterTextComponents();
    Report = new TTestReport(&Root);
    Report->SetName("ppReport1");
    Detail = new TDetailBand(&Root);
    Detail->SetName("ppDetailBand1");
    Detail->SetReport(Report);
  }
  ~TppComponentStreamTest() override { ppUnRegisterTextComponents(); }
  template <class T>
  T* Add(const std::string& aName) {
    auto* c = new T(&Root);
    c->SetName(aName);
    c->SetBand(Detail);
    return c;
  }
  // The component of that name in the report read back from a stream.
  template <class T>
  T* Find(TppCustomReport& aReport, const std::string& aName) {
    // Names are compared across all bands. A missing name and a component of another class both
    // give null, so callers assert the result before using it.
    for (int b = 0; b < aReport.BandCount(); ++b)
      for (int i = 0; i < aReport.Bands(b)->ObjectCount(); ++i)
        if (aReport.Bands(b)->Objects(i)->Name() == aName) return dynamic_cast<T*>(aReport.Bands(b)->Objects(i));
    return nullptr;
  }
  // Declared ahead of both roots, so it is destroyed after them and outlives the components they
  // own.
  TRegisteredClasses Classes;
  TComponent Root{nullptr};
  // The copy gets a root of its own because its components carry the same names as the originals
  // under Root.
  TComponent CopyRoot{nullptr};
  TTestReport* Report;
  TppBand* Detail;
};

}  // namespace

TEST_F(TppComponentStreamTest, TextComponentsKeepTheirSettings) {
  auto* label = Add<TppLabel>("ppLabel1");
  label->SetCaption("Total");
  label->SetSave(true);
  label->SetSaveLength(10);
  auto* text = Add<TppDBText>("ppDBText1");
  text->SetDataField("Qty");
  text->SetDisplayFormat("#,0");
  text->SetBlankWhenZero(true);
  text->SetSuppressRepeatedValues(true);
  auto* calc = Add<TppDBCalc>("ppDBCalc1");
  calc->SetDBCalcType(TppDBCalcType::dcAverage);
  auto* variable = Add<TppVariable>("ppVariable1");
  variable->SetDataType(TppDataType::dtCurrency);
  variable->SetCalcType(TppVarEventType::vePageStart);
  variable->SetResetType(TppVarEventType::veGroupEnd);
  auto* system = Add<TppSystemVariable>("ppSystemVariable1");
  system->SetVarType(TppVarType::vtPageSetDesc);

  TppCustomReport* copy = ReadReport(CopyRoot, WriteReport(Root, *Report));
  ASSERT_NE(copy, nullptr);
  auto* label2 = Find<TppLabel>(*copy, "ppLabel1");
  ASSERT_NE(label2, nullptr);
  EXPECT_EQ(label2->CaptionValue(), "Total");
  EXPECT_TRUE(label2->GetSave());
  // The order was never set: as the only saved component the label holds the first place, 0.
  EXPECT_EQ(label2->GetSaveOrder(), 0);
  EXPECT_EQ(label2->GetSaveLength(), 10);
  auto* text2 = Find<TppDBText>(*copy, "ppDBText1");
  ASSERT_NE(text2, nullptr);
  EXPECT_EQ(text2->GetDataField(), "Qty");
  EXPECT_EQ(text2->GetDisplayFormat(), "#,0");
  EXPECT_TRUE(text2->GetBlankWhenZero());
  EXPECT_TRUE(text2->GetSuppressRepeatedValues());
  // AutoSize was not touched either, so this shows that an untouched setting comes back with its
  // usual value.
  EXPECT_FALSE(text2->GetAutoSize());
  auto* calc2 = Find<TppDBCalc>(*copy, "ppDBCalc1");
  ASSERT_NE(calc2, nullptr);
  EXPECT_EQ(calc2->GetDBCalcType(), TppDBCalcType::dcAverage);
  auto* variable2 = Find<TppVariable>(*copy, "ppVariable1");
  ASSERT_NE(variable2, nullptr);
  EXPECT_EQ(variable2->GetDataType(), TppDataType::dtCurrency);
  EXPECT_EQ(variable2->GetCalcType(), TppVarEventType::vePageStart);
  EXPECT_EQ(variable2->GetResetType(), TppVarEventType::veGroupEnd);
  // The test never sets this id; it has to be right after loading for a variable that calculates
  // at page start.
  EXPECT_EQ(variable2->CalcEventId(), 21);
  auto* system2 = Find<TppSystemVariable>(*copy, "ppSystemVariable1");
  ASSERT_NE(system2, nullptr);
  EXPECT_EQ(system2->GetVarType(), TppVarType::vtPageSetDesc);
}

TEST_F(TppComponentStreamTest, LegacyCalcDataTypeSetsTheCustomType) {
  auto* calc = Add<TppCalc>("ppCalc1");
  // A custom calc starts with the string type, which puts the line into the stream that is
  // replaced below.
  calc->SetCalcType(TppCalcType::ctCustom);
  std::string text = BinaryToText(WriteReport(Root, *Report));
  // Old templates stored the type as a field type in place of CustomType.
  const std::string stored = "CustomType = dtString";
  // Without this check a missing line would make find return npos, and replace would throw instead
  // of showing the text.
  ASSERT_NE(text.find(stored), std::string::npos) << text;
  // The two idents do not map alike: ftInteger gives the integer type, but ftLargeint is expected
  // to end as date and time.
  for (auto [ident, expected] : {std::pair{"ftInteger", TppDataType::dtInteger}, {"ftLargeint", TppDataType::dtDateTime}}) {
    // Each pass starts from the untouched text, since the replacement removes the line that the
    // next pass has to find.
    std::string changed = text;
    changed.replace(changed.find(stored), stored.size(), std::string("DataType = ") + ident);
    TComponent root(nullptr);
    TppCustomReport* copy = ReadReport(root, TextToBinary(changed));
    ASSERT_NE(copy, nullptr);
    auto* calc2 = Find<TppCalc>(*copy, "ppCalc1");
    ASSERT_NE(calc2, nullptr);
    EXPECT_EQ(calc2->GetCustomType(), expected) << ident;
  }
}
