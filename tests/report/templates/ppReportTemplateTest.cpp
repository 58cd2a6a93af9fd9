/*
 * Checks that a report template replaces a live layout in full or, when loading fails, leaves it
 * untouched, and that the template-loading and template-saving states and the Modified flag end up
 * right. Two identical forms play the parts: one writes the file, the other loads it, and
 * differing label captions show whose layout is in place. The remaining tests use a single live
 * form for a hand-written text file, a load during printing, saving and New.
 */
#include "report/templates/ppReportTemplate.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "report/data/ppDBPipe.h"
#include "report/model/ppExceptions.h"
#include "tests/report/model/LayoutFixture.h"
#include "tests/support/TestData.h"

namespace fs = std::filesystem;
using namespace layout_test;

namespace {

// Other tests may have put another factory in place.
struct TTemplateFactory {
  TTemplateFactory() { ppSetTemplateFactory(&ppCreateReportTemplate); }
};

// A form with a report of the default bands, a label and a data text bound to
// the form's pipeline "ppCustomer".
struct TReportForm {
  // The order matters: the default bands must exist before Detail() can return one, and the label
  // goes into the band before the data text, which gives them the indexes 0 and 1 that the tests
  // rely on.
  explicit TReportForm(const std::string& aCaption) {
    Pipeline = new TppDBPipeline(&Form);
    Pipeline->SetName("ppCustomer");
    Report = new TTestReport(&Form);
    Report->SetName("ppReport1");
    Report->CreateDefaultBands();
    Label = new TTestLabel(&Form);
    Label->SetName("ppLabel1");
    Label->SetBand(Detail());
    Label->SetCaption(aCaption);
    Text = new TTestDBText(&Form);
    Text->SetName("ppDBText1");
    Text->SetBand(Detail());
    Text->SetDataPipeline(Pipeline);
  }
  TppBand* Detail() const { return Report->GetBand(ppbtDetail); }
  TppReportTemplate& Template() const { return *dynamic_cast<TppReportTemplate*>(Report->GetTemplate()); }

  // Owns everything created in the constructor; the raw pointers below go stale when a load
  // replaces the bands, label and text.
  TComponent Form{nullptr};
  TppDBPipeline* Pipeline;
  TTestReport* Report;
  TTestLabel* Label;
  TTestDBText* Text;
};

// The data text contributes an empty caption, hence the trailing "" in the expected lists.
std::vector<std::string> Captions(const TppBand& aBand) {
  std::vector<std::string> captions;
  for (int i = 0; i < aBand.ObjectCount(); ++i) captions.push_back(aBand.Objects(i)->GetCaption());
  return captions;
}

// The parameter is the format in which the source form writes the file.
class ppReportTemplateTest : public ::testing::TestWithParam<TppFormatType> {
protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time from sharing a file.
    file = (fs::temp_directory_path() / ("rtpl_" + std::to_string(getpid()) + ".rtm")).string();
    source.Template().SetFileName(file);
    source.Template().SetFormat(GetParam());
    source.Template().SaveToFile();
    // Starts as modified, so that a successful load has to clear the flag and a failed one has to
    // keep it.
    live.Report->SetModified(true);
  }
  void TearDown() override { fs::remove(file); }

  // The factory and the classes are declared ahead of the two forms because members are built in
  // order and the forms need both in place.
  TTemplateFactory factory;
  TRegisteredClasses classes;
  std::string file;
  TReportForm source{"from the template"};
  TReportForm live{"live"};
};

TEST_P(ppReportTemplateTest, LoadReplacesTheLiveLayoutAndBindsPipelinesByName) {
  TppReportTemplate& tpl = live.Template();
  tpl.SetFileName(file);
  tpl.LoadFromFile();

  TppBand* detail = live.Detail();
  ASSERT_NE(detail, nullptr);
  EXPECT_EQ(Captions(*detail), (std::vector<std::string>{"from the template", ""}));
  EXPECT_EQ(live.Report->BandCount(), 3);
  // The live report's own objects are gone; the loaded ones carry the names.
  EXPECT_EQ(live.Form.FindComponent("ppLabel1"), detail->Objects(0));
  auto* text = dynamic_cast<TTestDBText*>(detail->Objects(1));
  ASSERT_NE(text, nullptr);
  // The file was written by the other form, whose pipeline has the same name; the reference must
  // resolve to this form's own pipeline.
  EXPECT_EQ(text->DataPipeline(), live.Pipeline);
  EXPECT_EQ(live.Form.FindComponent("ppReport1"), live.Report);
  // That is 7 in all; a higher count would mean replaced objects were left behind on the form.
  EXPECT_EQ(live.Form.ComponentCount(), 1 + 1 + 3 + 2);  // pipeline, report, bands, components
  EXPECT_FALSE(live.Report->Modified());
  EXPECT_FALSE(live.Report->HasState(ppstTemplateLoading));
  // Nothing sets a format on the live template, so in the text run this also shows that the load
  // recognises the form of the file by itself.
  EXPECT_EQ(tpl.Format(), TppFormatType::ftBinary);  // the template's own settings stay
}

TEST_P(ppReportTemplateTest, DamagedTemplateLeavesTheLiveReportAsItWas) {
  std::string bytes;
  {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    bytes = out.str();
  }
  // Keeps the first two thirds, so 900 bytes would become 600: enough for reading to start but not
  // to finish.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() * 2 / 3);
  TppBand* detail = live.Detail();
  TppReportTemplate& tpl = live.Template();
  tpl.SetFileName(file);
  EXPECT_ANY_THROW(tpl.LoadFromFile());
  // Comparing pointers, not just captions, shows that the original objects survived instead of
  // being rebuilt as equals.
  EXPECT_EQ(live.Detail(), detail);
  ASSERT_EQ(detail->ObjectCount(), 2);
  EXPECT_EQ(detail->Objects(0), live.Label);
  EXPECT_EQ(live.Label->GetCaption(), "live");
  EXPECT_EQ(live.Label->Owner(), &live.Form);
  EXPECT_EQ(live.Form.FindComponent("ppLabel1"), live.Label);
  EXPECT_EQ(live.Form.ComponentCount(), 1 + 1 + 3 + 2);
  EXPECT_TRUE(live.Report->Modified());  // a failed load does not mark it clean
  EXPECT_FALSE(live.Report->HasState(ppstTemplateLoading));
}

INSTANTIATE_TEST_SUITE_P(Forms, ppReportTemplateTest,
                         ::testing::Values(TppFormatType::ftBinary, TppFormatType::ftASCII));

class ppReportTemplateStateTest : public ::testing::Test {
protected:
  TTemplateFactory factory;
  TRegisteredClasses classes;
  TReportForm live{"live"};
};

TEST_F(ppReportTemplateStateTest, HandWrittenTextReportLoads) {
  TppReportTemplate& tpl = live.Template();
  tpl.SetFileName(TestDataPath("templates/report.txt").string());
  tpl.LoadFromFile();
  EXPECT_EQ(live.Report->Units(), TppUnitType::utMillimeters);
  ASSERT_EQ(live.Report->BandCount(), 3);
  ASSERT_NE(live.Detail(), nullptr);
  EXPECT_EQ(Captions(*live.Detail()), (std::vector<std::string>{"Hand made", ""}));
  EXPECT_EQ(live.Detail()->Objects(0)->mmLeft(), 2000);
  EXPECT_EQ(live.Detail()->Objects(1)->DataPipeline(), live.Pipeline);
  EXPECT_EQ(tpl.Format(), TppFormatType::ftBinary);
}

TEST_F(ppReportTemplateStateTest, LoadWhilePrintingRaisesAndChangesNothing) {
  live.Report->SetPrinting(true);
  TStringStream anything("TPF0");
  try {
    live.Template().LoadFromStream(anything);
    FAIL() << "no error";
  } catch (const ETemplateLoadError& e) {
    // Checking the message tells a refusal because of printing apart from an error over the
    // four-byte stream.
    EXPECT_EQ(e.Message(), ppSLoadWhilePrinting);
  }
  live.Report->SetPrinting(false);
  EXPECT_EQ(live.Detail()->Objects(0), live.Label);
  EXPECT_FALSE(live.Report->HasState(ppstTemplateLoading));
}

TEST_F(ppReportTemplateStateTest, SaveMarksUnmodifiedOnlyWhenItSucceeds) {
  struct TSaveSpy : TObject {
    TppCustomReport* Report = nullptr;
    bool SavingSeen = false;
    // Records whether the saving state is still set at the moment the end event fires; it must be
    // gone once SaveToStream returns.
    void SaveEnd(TObject*, TStream*) { SavingSeen = Report->HasState(ppstTemplateSaving); }
  } spy;
  spy.Report = live.Report;
  TppReportTemplate& tpl = live.Template();
  tpl.OnSaveEnd = TppTemplate::TppStreamEvent(&spy, &TSaveSpy::SaveEnd);

  live.Report->SetModified(true);
  // The folder does not exist, so creating the file fails and the flag set above must survive.
  tpl.SetFileName((fs::temp_directory_path() / "no such folder" / "x.rtm").string());
  EXPECT_THROW(tpl.SaveToFile(), EFCreateError);
  EXPECT_TRUE(live.Report->Modified());
  EXPECT_FALSE(live.Report->HasState(ppstTemplateSaving));

  TMemoryStream stream;
  tpl.SaveToStream(stream);
  EXPECT_TRUE(spy.SavingSeen);
  EXPECT_FALSE(live.Report->Modified());
  EXPECT_FALSE(live.Report->HasState(ppstTemplateSaving));
}

TEST_F(ppReportTemplateStateTest, NewLeavesTheDefaultBandsAndNoFileName) {
  TppReportTemplate& tpl = live.Template();
  tpl.SetFileName("somewhere.rtm");
  tpl.New();
  EXPECT_EQ(live.Report->BandCount(), 3);
  EXPECT_EQ(live.Detail()->ObjectCount(), 0);
  // New forgets the file name but keeps the default extension.
  EXPECT_EQ(tpl.FileName(), "");
  EXPECT_EQ(tpl.FileExtension, "rtm");
}

}  // namespace
