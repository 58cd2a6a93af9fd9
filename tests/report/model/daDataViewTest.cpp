/*
 * Checks how a data view hands a pipeline to the report it is given and how it follows the
 * deletion of its report and pipelines. TListView supplies the pipeline list from its own
 * children, so SetDataView on a pipeline is what fills it.
 */
#include "report/model/daDataView.h"

#include <gtest/gtest.h>

#include "report/data/ppDBPipe.h"
#include "tests/report/model/LayoutFixture.h"

using namespace layout_test;

namespace {

// A view whose pipelines are its children.
class TListView : public TdaDataView {
  DECLARE_CLASSINFO()
public:
  using TdaDataView::TdaDataView;
  int GetDataPipelineCount() const override { return ChildCount(); }
  TppDataPipeline* GetDataPipelines(int aIndex) const override {
    return dynamic_cast<TppDataPipeline*>(ChildAt(aIndex));
  }
};

}  // namespace

IMPLEMENT_CLASSINFO(TListView, (TClassInfo::Define<TListView, TdaDataView>("TListView")))

namespace {

TEST(daDataView, GivesAReportWithoutPipelineItsFirstOne) {
  TComponent form(nullptr);
  auto* view = new TListView(&form);
  auto* first = new TppDBPipeline(&form);
  first->SetUserName("Customer");
  first->SetDataView(view);
  auto* second = new TppDBPipeline(&form);
  second->SetDataView(view);
  EXPECT_EQ(first->GetDataView(), view);
  EXPECT_EQ(view->EditOptions(), 766);

  auto* report = new TTestReport(&form);
  view->SetReport(report);
  EXPECT_EQ(report->DataPipeline(), first);

  auto* other = new TTestReport(&form);
  other->SetDataPipeline(second);
  view->SetReport(other);
  EXPECT_EQ(other->DataPipeline(), second);  // a report with a pipeline keeps it
  // The view must drop its pointer when the report dies, or Report() would return a deleted
  // object.
  delete other;
  EXPECT_EQ(view->Report(), nullptr);

  // With second gone, first is the one pipeline left, and its user name serves as the description.
  delete second;
  EXPECT_EQ(view->GetDescription(), "Customer");
}

}  // namespace
