// Templates written by the original carry published, defined and legacy
// properties of every report class; each loads in both forms and prints.
#include <gtest/gtest.h>

#include "report/components/ppCtrls.h"
#include "report/components/ppImage.h"
#include "report/components/ppMemo.h"
#include "report/components/ppVar.h"
#include "report/components/ppRegion.h"
#include "report/components/ppSubRpt.h"
#include "report/model/ppExceptions.h"
#include "report/model/ppGroup.h"
#include "tests/report/templates/TemplateFixture.h"

using namespace template_test;

namespace {

// A report with a header, a detail band holding aDetail and a footer.
std::string ReportText(const std::string& aReportProps, const std::string& aDetail,
                       const std::string& aDetailProps = "", const std::string& aAfterBands = "") {
  // Builds the text form of a whole report. Callers pass complete lines, each with its own
  // indentation and line break, since the pieces are simply joined. In this format the properties
  // of an object come before its nested objects, so aReportProps goes ahead of the bands and
  // aDetailProps ahead of the components. aAfterBands still lies inside the report's record, which
  // is where groups belong.
  return "object ppReport1: TppReport\n" + aReportProps +
         "  object ppHeaderBand1: TppHeaderBand\n    mmHeight = 10000\n  end\n"
         "  object ppDetailBand1: TppDetailBand\n" + aDetailProps + "    mmHeight = 8000\n" + aDetail +
         "  end\n"
         "  object ppFooterBand1: TppFooterBand\n    mmHeight = 10000\n  end\n" + aAfterBands + "end\n";
}

// A component record of the detail band: its class, name and properties.
std::string Component(const std::string& aClass, const std::string& aName, const std::string& aProps) {
  // The caller's properties come first and the size and position after them, so aProps must not
  // repeat these four. Every component gets the same place, which is harmless here because the
  // tests compare printed text, not layout.
  return "    object " + aName + ": " + aClass + "\n" + aProps +
         "      mmHeight = 5000\n      mmLeft = 1000\n      mmTop = 1000\n      mmWidth = 40000\n    end\n";
}

// Each test runs twice, once on the text as written and once on its binary conversion, so both
// readers must accept the same properties.
class ppTemplatePropertiesTest : public ::testing::TestWithParam<bool> {
protected:
  // Loads the text in the form of the test's parameter (binary when True).
  void Load(const std::string& aText) { live.Load(GetParam() ? ToBinary(aText) : aText); }
  // Saves as text whatever form was loaded, so that the tests can search the result for property
  // lines.
  std::string Written() { return live.Save(TppFormatType::ftASCII); }

  TLiveReport live;
};

// Units says inches and the later RulerUnits says millimetres. The report ends up in millimetres,
// so the legacy property is applied and not merely skipped, yet it must not appear in the written
// text. DataPipelineName, on the other hand, has to be written again.
TEST_P(ppTemplatePropertiesTest, ReportPipelineByDefinedNameAndLegacyUnits) {
  Load(ReportText("  AutoStop = False\n  DataPipeline = plRecords\n  Units = utInches\n  UserName = 'Report'\n"
                  "  RulerUnits = utMillimeters\n  DataPipelineName = 'plRecords'\n",
                  Component("TppDBText", "ppDBText1", "      DataField = 'Name'\n      DataPipeline = plRecords\n")));
  EXPECT_EQ(live.Report->DataPipeline(), live.Records);
  EXPECT_EQ(live.Report->Units(), TppUnitType::utMillimeters);
  // The detail band prints once per record, and plRecords has three.
  EXPECT_EQ(live.Print(), (std::vector<std::string>{"Item 1", "Item 2", "Item 3"}));
  const std::string text = Written();
  EXPECT_NE(text.find("DataPipelineName = 'plRecords'"), std::string::npos) << text;
  EXPECT_EQ(text.find("RulerUnits"), std::string::npos);
}

TEST_P(ppTemplatePropertiesTest, ReportPipelineFromTheLookAheadAlone) {
  // Only the pipeline's name: the look-ahead keeps it and loading binds it.
  Load(ReportText("  DataPipeline = plLines\n", Component("TppDBText", "ppDBText1", "      DataField = 'Name'\n")));
  // The template has no DataPipelineName line, so the DataPipeline reference is the only thing
  // that can lead to plLines.
  EXPECT_EQ(live.Report->DataPipeline(), live.Lines);
}

// The group record follows the bands and holds its own header and footer bands, both of zero
// height, so that only its properties matter. UserName has to arrive in the group and also come
// back in the written text.
TEST_P(ppTemplatePropertiesTest, GroupUserName) {
  Load(ReportText("  DataPipeline = plRecords\n", "", "",
                  "  object ppGroup1: TppGroup\n    BreakName = 'Name'\n    DataPipeline = plRecords\n"
                  "    UserName = 'Group1'\n"
                  "    object ppGroupHeaderBand1: TppGroupHeaderBand\n      mmHeight = 0\n    end\n"
                  "    object ppGroupFooterBand1: TppGroupFooterBand\n      mmHeight = 0\n    end\n  end\n"));
  auto* group = live.Find<TppGroup>("ppGroup1");
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->GetUserName(), "Group1");
  live.Print();
  EXPECT_NE(Written().find("UserName = 'Group1'"), std::string::npos);
}

TEST_P(ppTemplatePropertiesTest, ComponentColoursAreNames) {
  struct TCase {
    const char* Class;
    const char* Props;
  };
  // Beyond the shared colour lines, each class gets only the few properties that give it something
  // to show; two of them need none.
  const TCase cases[] = {{"TppLabel", "      Caption = 'x'\n"},
                         {"TppDBText", "      DataField = 'Name'\n      DataPipeline = plRecords\n"},
                         {"TppDBCalc", "      DataField = 'N'\n      DataPipeline = plRecords\n"},
                         {"TppVariable", ""},
                         {"TppSystemVariable", "      VarType = vtPageNo\n"},
                         {"TppCalc", ""},
                         {"TppMemo", "      Lines.Strings = (\n        'one')\n"},
                         {"TppDBMemo", "      DataField = 'Name'\n      DataPipeline = plRecords\n"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Class);
    // A fresh report for each class, as all of them use the name ppItem1 and must not meet each
    // other's leftovers.
    TLiveReport report;
    const std::string text =
        ReportText("", Component(c.Class, "ppItem1", std::string(c.Props) + "      Color = clSilver\n"
                                                                       "      Transparent = False\n"));
    report.Load(GetParam() ? ToBinary(text) : text);
    auto* item = report.Find<TppPrintable>("ppItem1");
    ASSERT_NE(item, nullptr);
    // The name clSilver has to become the number C0C0C0 on loading and turn back into the name on
    // saving. All three bytes are equal, so this value says nothing about the order of red and
    // blue.
    EXPECT_EQ(item->GetColor(), TColor(0xC0C0C0));
    report.Print();
    EXPECT_NE(report.Save(TppFormatType::ftASCII).find("Color = clSilver"), std::string::npos);
  }
}

// The child report is stored inside the subreport and has its own detail band, numbered 2 because
// the outer report already uses ppDetailBand1. The label lines are indented less than the band
// around them, which does not matter since nesting follows object and end, not spaces. With no
// pipeline on either report, the label is expected exactly once.
TEST_P(ppTemplatePropertiesTest, ChildReportOfASubReportPrints) {
  Load(ReportText("", "    object ppSubReport1: TppSubReport\n      UserName = 'SubReport1'\n"
                      "      mmHeight = 5000\n      mmLeft = 0\n      mmTop = 0\n      mmWidth = 100000\n"
                      "      object ppChildReport1: TppChildReport\n"
                      "        object ppDetailBand2: TppDetailBand\n          mmHeight = 5000\n" +
                          Component("TppLabel", "ppLabel2", "      Caption = 'In child'\n") +
                          "        end\n      end\n    end\n"));
  auto* sub = live.Find<TppSubReport>("ppSubReport1");
  ASSERT_NE(sub, nullptr);
  ASSERT_NE(sub->Report(), nullptr);
  EXPECT_EQ(sub->Report()->ParentReport(), live.Report);
  EXPECT_EQ(live.Print(), (std::vector<std::string>{"In child"}));
}

// The report runs over plRecords while its detail band has plLines as its own pipeline, so the two
// multiply: 3 records times 2 lines give 6 printed items. SkipWhenNoRecords is accepted on loading
// but must be absent from the written text, while the band's pipeline is kept.
TEST_P(ppTemplatePropertiesTest, DetailBandPipelineAndLegacyProperties) {
  Load(ReportText("  AutoStop = False\n  DataPipeline = plRecords\n",
                  Component("TppDBText", "ppDBText1", "      DataField = 'Name'\n      DataPipeline = plLines\n"),
                  "    DataPipeline = plLines\n    DataSource = dsLines\n    NoRecordsAction = naSkip\n"
                  "    SkipWhenNoRecords = True\n"));
  EXPECT_EQ(live.Report->DetailBand()->OwnDataPipeline(), live.Lines);
  // Every line of every record.
  EXPECT_EQ(live.Print(), (std::vector<std::string>{"Item 1", "Item 2", "Item 1", "Item 2", "Item 1", "Item 2"}));
  const std::string text = Written();
  EXPECT_NE(text.find("    DataPipeline = plLines"), std::string::npos) << text;
  EXPECT_EQ(text.find("SkipWhenNoRecords"), std::string::npos);
}

TEST_P(ppTemplatePropertiesTest, MemoAndRegionProperties) {
  const std::string events =
      "      OnDrawCommandClick = DrawCommandClick\n      OnDrawCommandCreate = DrawCommandCreate\n";
  // The #9 between the quoted pieces is a tab character inside one memo line, which gives the tab
  // stops something to act on. ResetGroup names a group that this template does not hold, and the
  // load still has to go through.
  Load(ReportText("  DataPipeline = plRecords\n",
                  Component("TppMemo", "ppMemo1",
                            "      Lines.Strings = (\n        'one'#9'two')\n      ForceJustifyLastLine = True\n"
                            "      ReprintOnOverFlow = True\n"
                            "      TabStopPositions.Strings = (\n        '10'\n        '20')\n" + events) +
                      Component("TppDBMemo", "ppDBMemo1",
                                "      DataField = 'Name'\n      ForceJustifyLastLine = True\n"
                                "      ParentDataPipeline = False\n      DataPipeline = plLines\n"
                                "      ReprintOnOverFlow = True\n      ResetGroup = ppGroup1\n"
                                "      TabStopPositions.Strings = (\n        '10')\n      OnGetMemo = GetMemo\n" +
                                events) +
                      Component("TppRegion", "ppRegion1", events)));
  auto* memo = live.Find<TppMemo>("ppMemo1");
  auto* dbMemo = live.Find<TppDBMemo>("ppDBMemo1");
  ASSERT_NE(memo, nullptr);
  ASSERT_NE(dbMemo, nullptr);
  EXPECT_TRUE(memo->GetForceJustifyLastLine());
  EXPECT_TRUE(dbMemo->GetReprintOnOverFlow());
  // The report itself uses plRecords; with ParentDataPipeline off, the memo must keep the pipeline
  // named in its own record.
  EXPECT_EQ(dbMemo->DataPipeline(), live.Lines);
  ASSERT_EQ(memo->GetTabStopPositions()->Count(), 2);
  live.Print();
  const std::string text = Written();
  EXPECT_NE(text.find("ForceJustifyLastLine = True"), std::string::npos) << text;
}

// Both variable classes get the same property lines, so a load that succeeds shows that each of
// them knows the anchors and both events; an unknown property would raise, as the misspelling test
// below shows.
TEST_P(ppTemplatePropertiesTest, VariablesPublishAnchorsAndDrawCommandEvents) {
  const std::string props = "      Anchors = [atLeft, atBottom]\n      OnDrawCommandClick = DrawCommandClick\n"
                            "      OnDrawCommandCreate = DrawCommandCreate\n";
  Load(ReportText("", Component("TppVariable", "ppVariable1", props) +
                          Component("TppSystemVariable", "ppSystemVariable1", "      VarType = vtPageNo\n" + props)));
  ASSERT_NE(live.Find<TppVariable>("ppVariable1"), nullptr);
  live.Print();
  const std::string text = Written();
  EXPECT_NE(text.find("Anchors = [atLeft, atBottom]"), std::string::npos) << text;
}

// Accepting legacy names must not turn into accepting anything. Each name is a near miss of one
// used above: Colour for Color on a component, and SkipWhenNoRecord without its final s on a band.
TEST_P(ppTemplatePropertiesTest, MisspeltPropertiesStillFail) {
  EXPECT_THROW(Load(ReportText("", Component("TppLabel", "ppLabel1", "      Colour = clSilver\n"))), Exception);
  EXPECT_THROW(Load(ReportText("", "", "    SkipWhenNoRecord = True\n")), Exception);
}

// The generator turns the bool into a readable suffix, so a failure shows which of the two forms
// broke.
INSTANTIATE_TEST_SUITE_P(Forms, ppTemplatePropertiesTest, ::testing::Values(false, true),
                         [](const auto& aInfo) { return aInfo.param ? "Binary" : "Text"; });

}  // namespace
