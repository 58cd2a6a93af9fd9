/*
 * Checks how a report's pipeline change reaches its data-bound texts, and how the pipelines in use
 * are listed. The fixture builds two pipelines over datasets with the single field NAME, and
 * AddText places texts that follow the band's pipeline or keep their own. ppReassignDataPipeline
 * then runs on a mix of both kinds.
 */
#include "report/model/ppCustomReportBinding.h"

#include <gtest/gtest.h>

#include "platform/db/DBClient.h"
#include "report/data/ppDBPipe.h"
#include "tests/report/model/LayoutFixture.h"

using namespace layout_test;

namespace {

class ppCustomReportBindingTest : public ::testing::Test {
protected:
  void SetUp() override {
    Old = MakePipeline("Old");
    New = MakePipeline("New");
    Report = new TTestReport(&Form);
    Report->CreateDefaultBands();
  }
  TppDBPipeline* MakePipeline(const std::string& aName) {
    auto* ds = new TClientDataSet(&Form);
    ds->FieldDefs().Add("NAME", TFieldType::ftString, 20);
    ds->CreateDataSet();
    auto* source = new TDataSource(&Form);
    source->SetDataSet(ds);
    auto* pipe = new TppDBPipeline(&Form);
    pipe->SetName("pp" + aName);
    pipe->SetDataSource(source);
    return pipe;
  }
  TTestDBText* AddText(TppDataPipeline* aPipeline, const std::string& aField, bool aFollows = true) {
    auto* text = new TTestDBText(&Form);
    text->SetBand(Report->GetBand(ppbtDetail));
    text->SetDataField(aField);
    text->SetDataPipeline(aPipeline);
    // Cleared last, so the text keeps the pipeline it was just given.
    if (!aFollows) text->SetParentDataPipeline(false);
    return text;
  }

  TRegisteredClasses classes;
  TComponent Form{nullptr};
  TppDBPipeline* Old = nullptr;
  TppDBPipeline* New = nullptr;
  TTestReport* Report = nullptr;
};

TEST_F(ppCustomReportBindingTest, ReassignMovesOnlyTheTextsThatFollowTheOldPipeline) {
  // Placed while the report had no pipeline: they follow the band without one.
  TTestDBText* unboundKnown = AddText(nullptr, "NAME");
  TTestDBText* unboundUnknown = AddText(nullptr, "MISSING");
  TTestDBText* unboundNoField = AddText(nullptr, "");
  Report->SetDataPipeline(Old);
  TTestDBText* following = AddText(Old, "NAME");
  TTestDBText* own = AddText(Old, "NAME", false);
  ppReassignDataPipeline(*Report, New, Old);
  EXPECT_EQ(following->DataPipeline(), New);
  EXPECT_EQ(own->DataPipeline(), Old);
  EXPECT_EQ(unboundKnown->DataPipeline(), New);
  // The dataset of New has no field MISSING, so this text stays unbound; an empty field name is no
  // obstacle, and the text without one moves to New.
  EXPECT_EQ(unboundUnknown->DataPipeline(), nullptr);
  EXPECT_EQ(unboundNoField->DataPipeline(), New);
}

TEST_F(ppCustomReportBindingTest, DataPipelinesAreListedOnceReportFirst) {
  Report->SetDataPipeline(Old);
  AddText(New, "NAME", false);
  AddText(Old, "NAME");
  AddText(New, "NAME", false);
  std::vector<TppDataPipeline*> list;
  ppGetReportDataPipelines(*Report, list);
  // Old leads as the report's own pipeline although a text on New was added first, and the second
  // text on New adds no second entry.
  EXPECT_EQ(list, (std::vector<TppDataPipeline*>{Old, New}));
}

}  // namespace
