/*
 * Checks that the preview window's controls and its viewer stay in step: actions, keys and boxes
 * change the page and zoom, and the boxes follow what the viewer does. The fixture links a fake
 * engine of five pages through a publisher to the viewer's screen device, shows the form, requests
 * the pages and ends the job, so its tests start with a page on view. The find bar test needs no
 * pages and only hands a report to the window.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSpinBox>
#include <QTest>

#include "ui/PreviewWindow.h"
#include "report/devices/ppViewer.h"
#include "report/model/ppReport.h"
#include "tests/report/devices/FakePageEngine.h"
#include "tests/ui/UiTestTools.h"

namespace {

// A preview window on five generated pages, shown as the producer shows a
// non-modal preview.
class PreviewWindowTest : public ::testing::Test {
protected:
  PreviewWindowTest() : engine(publisher, 5) {
    viewer.ScreenDevice()->SetPublisher(&publisher);
    // A fixed size, since the zoom test compares the page with the viewer's client height.
    window().resize(800, 900);
    form.Show();
    viewer.ScreenDevice()->RequestPages();
    publisher.EndJob();
  }
  QWidget& window() { return form.Window(); }
  void Trigger(const char* aAction) {
    QAction* action = ActionNamed(window(), QString::fromLatin1(aAction));
    ASSERT_NE(action, nullptr) << aAction;
    action->trigger();
  }
  void Enter(QSpinBox& aBox, const char* aValue) {
    // Selects the old number so that the keys replace it; Return commits the entry.
    aBox.selectAll();
    QTest::keyClicks(&aBox, QString::fromLatin1(aValue));
    QTest::keyClick(&aBox, Qt::Key_Return);
  }
  QSize Shown() { return window().findChild<QScrollArea*>()->widget()->size(); }

  // The order of these members counts: the engine is built on the publisher, and viewer refers
  // into form.
  TppPublisher publisher;
  TFakePageEngine engine;
  TppQtPreviewer form;
  TppViewer& viewer = form.Viewer();
};

TEST_F(PreviewWindowTest, NavigationControlsAndKeysDriveTheViewer) {
  ASSERT_EQ(viewer.CurrentPageNo(), 1);
  Trigger("Next Page");
  EXPECT_EQ(viewer.CurrentPageNo(), 2);
  Trigger("Last Page");
  EXPECT_EQ(viewer.CurrentPageNo(), 5);
  EXPECT_EQ(Child<QSpinBox>(window(), "PageNo")->value(), 5);  // the page box follows the viewer
  Enter(*Child<QSpinBox>(window(), "PageNo"), "3");
  EXPECT_EQ(viewer.CurrentPageNo(), 3);
  Trigger("Prior Page");
  EXPECT_EQ(viewer.CurrentPageNo(), 2);
  struct TKey {
    Qt::Key Key;
    int Page;
  };
  // Starting from page 2: Page Down gives 3, End 5, Home 1, and Page Up on the first page stays at
  // 1.
  for (const TKey& k : {TKey{Qt::Key_PageDown, 3}, TKey{Qt::Key_End, 5}, TKey{Qt::Key_Home, 1}, TKey{Qt::Key_PageUp, 1}}) {
    QTest::keyClick(&window(), k.Key);
    EXPECT_EQ(viewer.CurrentPageNo(), k.Page) << k.Key;
  }
  Trigger("First Page");
  EXPECT_EQ(viewer.CurrentPageNo(), 1);
  EXPECT_EQ(QString::fromStdString(viewer.Status()), "Page 1 of 5");
}

TEST_F(PreviewWindowTest, ZoomControlsDriveTheViewerAndTheShownPage) {
  QComboBox& zoom = *Child<QComboBox>(window(), "Zoom");
  const auto choose = [&](int aIndex) {
    // Setting the index does not emit activated, which Qt keeps for a user's choice, so the next
    // line does.
    zoom.setCurrentIndex(aIndex);
    emit zoom.activated(aIndex);
  };
  // Whole page: the page fits the window without scrolling.
  EXPECT_EQ(viewer.GetZoomSetting(), TppZoomSettingType::zsWholePage);
  EXPECT_LE(viewer.ScreenDevice()->GetPageHeight(), viewer.GetClientHeight());

  choose(2);  // 100 %
  EXPECT_EQ(viewer.GetZoomSetting(), TppZoomSettingType::zs100Percent);
  EXPECT_EQ(viewer.CalculatedZoom(), 100);
  EXPECT_EQ(viewer.ScreenDevice()->GetPageHeight(), 960);
  EXPECT_EQ(Shown(), QSize(viewer.ScreenDevice()->GetBitmap().GetWidth(), viewer.ScreenDevice()->GetBitmap().GetHeight()));

  Enter(*Child<QSpinBox>(window(), "ZoomPercentage"), "50");
  EXPECT_EQ(viewer.GetZoomSetting(), TppZoomSettingType::zsPercentage);
  EXPECT_EQ(viewer.CalculatedZoom(), 50);
  // Typing a percentage also moves the zoom box to its entry for a free percentage.
  EXPECT_EQ(zoom.currentIndex(), 3);

  choose(1);  // page width
  EXPECT_EQ(viewer.GetZoomSetting(), TppZoomSettingType::zsPageWidth);
  EXPECT_GT(viewer.ScreenDevice()->GetPageHeight(), viewer.GetClientHeight());  // taller than the window: scrolls
  EXPECT_EQ(Child<QSpinBox>(window(), "ZoomPercentage")->value(), viewer.CalculatedZoom());
}

TEST(PreviewFindBarTest, FollowsTheReportsTextSearchSettings) {
  TppReport report;
  TppTextSearchSettings& settings = *report.GetTextSearchSettings();
  settings.CaseSensitive = true;
  settings.SetVisible(true);
  TppQtPreviewer shown;
  shown.SetReport(&report);
  QWidget& window = shown.Window();
  EXPECT_TRUE(Child<QWidget>(window, "FindBar")->isVisibleTo(&window));
  EXPECT_TRUE(ActionNamed(window, "Case Sensitive")->isChecked());
  EXPECT_FALSE(ActionNamed(window, "Whole Word")->isChecked());
  EXPECT_EQ(Child<QLineEdit>(window, "FindText")->placeholderText(), "<FindText>");

  // A second window is made for this change; both windows get the report only after the settings
  // are in place.
  settings.SetEnabled(false);
  TppQtPreviewer withoutSearch;
  withoutSearch.SetReport(&report);
  EXPECT_FALSE(ActionNamed(withoutSearch.Window(), "Find Text")->isVisible());
  EXPECT_FALSE(Child<QWidget>(withoutSearch.Window(), "FindBar")->isVisibleTo(&withoutSearch.Window()));
}

}  // namespace
