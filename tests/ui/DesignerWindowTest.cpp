/*
 * Drives the report designer window with simulated mouse, keys, actions and grid edits, and checks
 * both the view and the report behind it. The fixture builds a small report in a temporary folder;
 * Design queues the test's step and opens the window, and the step runs inside that window's event
 * loop before the window is closed. What a step changes stays in the report, and a saved template
 * and the ini file outlive the window, so a second Design in the same test finds them again. Undo
 * replaces components, so tests look them up by name.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QTest>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/core/Application.h"
#include "platform/core/IniFiles.h"
#include "report/components/ppCtrls.h"
#include "report/components/ppDBText.h"
#include "report/data/ppDBPipe.h"
#include "report/model/ppBand.h"
#include "report/model/ppReport.h"
#include "report/ppRegisterAll.h"
#include "report/templates/ppReportTemplate.h"
#include "ui/DesignHistory.h"
#include "ui/DesignPropertyGrid.h"
#include "ui/DesignView.h"
#include "ui/DesignerWindow.h"
#include "ui/QtForms.h"
#include "tests/ui/UiTestTools.h"

namespace fs = std::filesystem;

namespace {

// A report of the default bands: two labels in the header, a data text in the
// detail band; saved as text into a file of its own.
class DesignerWindowTest : public ::testing::Test {
protected:
  DesignerWindowTest() {
    ppRegisterAll();
    ppSetTemplateFactory(&ppCreateReportTemplate);
    EnsureQtApplication();
    // The process id keeps test programs that run at the same time out of each other's folder,
    // which the destructor deletes whole.
    folder = fs::temp_directory_path() / ("designer-" + std::to_string(getpid()));
    fs::create_directories(folder);
    for (const char* name : {"ppDBPipeline1", "ppDBPipeline2"}) (new TppDBPipeline(&form))->SetName(name);
    report = new TppReport(&form);
    report->SetName("ppReport1");
    report->CreateDefaultBands();
    Add<TppLabel>("ppLabel1", 0, 24, 24)->SetCaption("One");
    Add<TppLabel>("ppLabel2", 0, 120, 24)->SetCaption("Two");
    Add<TppDBText>("ppDBText1", 1, 24, 8)->SetDataField("NAME");
    Template().SetFileName((folder / "report.rtm").string());
    Template().SetFormat(TppFormatType::ftASCII);
  }
  ~DesignerWindowTest() override { fs::remove_all(folder); }

  template <class T>
  T* Add(const std::string& aName, int aBand, int aLeft, int aTop) {
    auto* c = new T(&form);
    c->SetName(aName);
    c->SetBand(report->Bands(aBand));
    c->SetmmBounds(Microns(aLeft), Microns(aTop), Microns(64), Microns(16));
    return c;
  }
  // At 96 pixels to the inch of 25400 microns, 24 pixels give 6350; fractions are cut, so 64
  // pixels give 16933.
  static int32_t Microns(int aPixels) { return static_cast<int32_t>(aPixels * 25400 / 96); }
  TppTemplate& Template() { return *dynamic_cast<TppTemplate*>(report->GetTemplate()); }
  // Searches band by band and returns the first match, or null. Call it again after an undo, since
  // a pointer from before may belong to a replaced component.
  TppComponent* Find(const std::string& aName) {
    for (int b = 0; b < report->BandCount(); ++b)
      for (int i = 0; i < report->Bands(b)->ObjectCount(); ++i)
        if (report->Bands(b)->Objects(i)->Name() == aName) return report->Bands(b)->Objects(i);
    return nullptr;
  }
  // Shows the designer, runs aStep on it and closes it.
  void Design(std::function<void(QWidget&, TDesignView&, TDesignPropertyGrid&)> aStep) {
    // Queued before the window opens because ShowDesignerWindow returns only after the window has
    // closed; the timer fires in its event loop. That is also why capturing by reference holds:
    // Design is still on the stack.
    QTimer::singleShot(0, [&] {
      QWidget* designer = QApplication::activeModalWidget();
      ASSERT_NE(designer, nullptr);
      // A failing ASSERT in aStep leaves only aStep, so the close below still runs and the test
      // does not hang.
      aStep(*designer, *Child<TDesignView>(*designer, "DesignView"), *Child<TDesignPropertyGrid>(*designer, "Properties"));
      designer->close();
    });
    ShowDesignerWindow(*report, [this] { Template().SaveToFile(); }, folder / "ReruduDezuvev.ini");
  }
  static void Trigger(QWidget& aWindow, const char* aAction) {
    QAction* action = ActionNamed(aWindow, QString::fromLatin1(aAction));
    ASSERT_NE(action, nullptr) << aAction;
    action->trigger();
  }
  static void Click(TDesignView& aView, QPoint aAt, Qt::KeyboardModifiers aKeys = Qt::NoModifier) {
    QTest::mouseClick(&aView, Qt::LeftButton, aKeys, aAt);
  }
  static void Drag(TDesignView& aView, QPoint aFrom, QPoint aTo) {
    QTest::mousePress(&aView, Qt::LeftButton, Qt::NoModifier, aFrom);
    QTest::mouseMove(&aView, aTo);
    QTest::mouseRelease(&aView, Qt::LeftButton, Qt::NoModifier, aTo);
  }
  std::vector<std::string> Selected(const TDesignView& aView) {
    std::vector<std::string> names;
    for (TppComponent* c : aView.Selection()) names.push_back(c->Name());
    return names;
  }

  fs::path folder;
  TComponent form{nullptr};
  TppReport* report;
};

using TNames = std::vector<std::string>;

TEST_F(DesignerWindowTest, SelectsByClickShiftClickAndRubberBand) {
  Design([&](QWidget&, TDesignView& view, TDesignPropertyGrid& grid) {
    const QRect one = view.ComponentArea(*Find("ppLabel1")), two = view.ComponentArea(*Find("ppLabel2"));
    Click(view, one.center());
    EXPECT_EQ(Selected(view), TNames{"ppLabel1"});
    EXPECT_EQ(grid.Shown(), Find("ppLabel1"));
    Click(view, two.center(), Qt::ShiftModifier);
    EXPECT_EQ(Selected(view), (TNames{"ppLabel1", "ppLabel2"}));
    Click(view, one.center(), Qt::ShiftModifier);
    EXPECT_EQ(Selected(view), TNames{"ppLabel2"});
    // An empty spot of a band chooses the band; a rubber band the components it touches.
    const QRect header = view.BandArea(0);
    Click(view, header.bottomRight() - QPoint(4, 4));
    EXPECT_TRUE(view.Selection().empty());
    EXPECT_EQ(grid.Shown(), report->Bands(0));
    // From 2 pixels inside the header's corner to 2 pixels inside ppLabel2: the rectangle reaches
    // into both labels and covers neither, so touching is enough.
    Drag(view, QPoint(header.left() + 2, header.top() + 2), QPoint(two.left() + 2, two.top() + 2));
    EXPECT_EQ(Selected(view), (TNames{"ppLabel1", "ppLabel2"}));
  });
}

TEST_F(DesignerWindowTest, MovesAndResizesWithMouseAndKeysOneUndoStepEach) {
  Design([&](QWidget& designer, TDesignView& view, TDesignPropertyGrid&) {
    TppComponent& label = *Find("ppLabel1");
    const QRect start = view.ComponentArea(label);
    Click(view, start.center());
    QTest::keyClick(&view, Qt::Key_Right);
    QTest::keyClick(&view, Qt::Key_Down);
    // The label began at 24, on the 8-pixel grid, and now stands at 25: arrow keys move by one
    // pixel and do not snap.
    EXPECT_EQ(view.ComponentArea(label).topLeft(), start.topLeft() + QPoint(1, 1));
    QTest::keyClick(&view, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(view.ComponentArea(label).size(), start.size() + QSize(1, 0));

    // The bottom-right handle: the corner lands on the grid, the top left stays.
    const QRect before = view.ComponentArea(label);
    Drag(view, before.bottomRight(), before.bottomRight() + QPoint(30, 10));
    const QRect resized = view.ComponentArea(label);
    EXPECT_EQ(resized.topLeft(), before.topLeft());
    // Left edge 25 and width 65 put the right edge at 90; a pull of 30 brings it to 120, a
    // multiple of 8. The edge is taken as left plus width because QRect::right() is one less.
    EXPECT_EQ((resized.left() + resized.width() - view.BandArea(0).left()) % 8, 0);
    EXPECT_GT(resized.width(), before.width() + 20);

    // Dropped on the detail band, the label joins it.
    Drag(view, resized.center(), view.BandArea(1).topLeft() + QPoint(resized.width() / 2 + 40, 20));
    EXPECT_EQ(label.Band(), report->Bands(1));

    // Five changes came before: two key moves, one key resize, the handle drag and the change of
    // band. The reference label must not be used after this loop, as the undone report holds other
    // objects.
    for (int i = 0; i < 5; ++i) Trigger(designer, "Undo");
    TppComponent& back = *Find("ppLabel1");  // undo brings new objects
    EXPECT_EQ(back.Band(), report->Bands(0));
    EXPECT_EQ(view.ComponentArea(back), start);
    EXPECT_FALSE(ActionNamed(designer, "Undo")->isEnabled());
  });
}

TEST_F(DesignerWindowTest, AddsAndDeletesComponentsInTheChosenBand) {
  Design([&](QWidget& designer, TDesignView& view, TDesignPropertyGrid&) {
    Click(view, view.BandArea(1).topLeft() + QPoint(101, 10));  // an empty spot of the detail band
    for (const char* tool : {"Label", "DBText", "Memo", "Line", "Shape", "Image"}) Trigger(designer, tool);
    // The first tool places its component at the clicked spot, snapped to the grid: 101 goes to
    // 104 and 10 to 8.
    EXPECT_EQ(view.ComponentArea(*Find("ppLabel3")).topLeft(), view.BandArea(1).topLeft() + QPoint(104, 8));
    for (const char* name : {"ppLabel3", "ppDBText2", "ppMemo1", "ppLine1", "ppShape1", "ppImage1"}) {
      ASSERT_NE(Find(name), nullptr) << name;
      EXPECT_EQ(Find(name)->Band(), report->Bands(1)) << name;
    }
    // Each new component replaces the selection, so Delete below removes only the image, the last
    // one added.
    EXPECT_EQ(Selected(view), TNames{"ppImage1"});
    SaveScreenshot(designer, "designer-added");
    Trigger(designer, "Delete");
    EXPECT_EQ(Find("ppImage1"), nullptr);
    Trigger(designer, "Undo");
    EXPECT_NE(Find("ppImage1"), nullptr);
  });
}

TEST_F(DesignerWindowTest, ThePropertyGridOffersListsAndRefusesWrongValues) {
  TMessageBoxLog messages;
  Design([&](QWidget& designer, TDesignView& view, TDesignPropertyGrid& grid) {
    Click(view, view.ComponentArea(*Find("ppDBText1")).center());
    auto* pipelines = qobject_cast<QComboBox*>(grid.cellWidget(grid.RowOf("DataPipeline"), 1));
    ASSERT_NE(pipelines, nullptr);
    EXPECT_EQ(pipelines->count(), 3);  // none and the form's two
    pipelines->setCurrentText("ppDBPipeline2");
    // Qt emits activated only when a user picks an entry, not on setCurrentText, so the test sends
    // the signal that makes the grid apply the choice.
    emit pipelines->activated(pipelines->currentIndex());
    EXPECT_EQ(Find("ppDBText1")->DataPipeline()->Name(), "ppDBPipeline2");

    auto* alignment = qobject_cast<QComboBox*>(grid.cellWidget(grid.RowOf("TextAlignment"), 1));
    ASSERT_NE(alignment, nullptr);
    EXPECT_FALSE(alignment->isEditable());
    alignment->setCurrentText("taCentered");
    emit alignment->activated(alignment->currentIndex());
    EXPECT_EQ(Find("ppDBText1")->GetTextAlignment(), TppTextAlignment::taCentered);

    ASSERT_NE(qobject_cast<QComboBox*>(grid.cellWidget(grid.RowOf("Font.Color"), 1)), nullptr);
    grid.Edit(grid.RowOf("Font.Color"), "clRed");
    grid.Edit(grid.RowOf("Font.Style"), "[fsBold, fsItalic]");
    EXPECT_EQ(Find("ppDBText1")->GetFont()->GetColor(), clRed);
    EXPECT_TRUE(Find("ppDBText1")->GetFont()->GetStyle().Contains(TFontStyle::fsItalic));

    grid.Edit(grid.RowOf("Font.Size"), "big");
    ASSERT_EQ(messages.Texts.size(), 1u);
    EXPECT_NE(messages.Texts[0].find("'big'"), std::string::npos);
    // The refused value left no step: one undo takes back the style.
    Trigger(designer, "Undo");
    EXPECT_FALSE(Find("ppDBText1")->GetFont()->GetStyle().Contains(TFontStyle::fsItalic));
    // Colour and style were two edits and so two steps; the undo reaches only the later one.
    EXPECT_EQ(Find("ppDBText1")->GetFont()->GetColor(), clRed);
  });
}

TEST_F(DesignerWindowTest, ClosingAsksToSaveAndTheWindowKeepsItsPlace) {
  int asked = 0;
  // The hook is shared by the whole program and captures asked by reference, so it is taken out
  // again before this test ends.
  Application::SetMessageBoxHook([&](const std::string& aText, const std::string&, int) {
    ++asked;
    EXPECT_EQ(aText, "Save changes to ppReport1.");
    return IDYES;
  });
  Design([&](QWidget& designer, TDesignView& view, TDesignPropertyGrid&) {
    Click(view, view.ComponentArea(*Find("ppLabel1")).center());
    QTest::keyClick(&view, Qt::Key_Down);
    designer.resize(720, 480);
    Trigger(designer, "Grid");  // snapping off
  });
  Application::SetMessageBoxHook(nullptr);
  EXPECT_EQ(asked, 1);
  // The fixture only names this file and does not write it; it exists because the answer was yes
  // and the save callback ran.
  ASSERT_TRUE(fs::exists(Template().FileName()));
  TMemIniFile ini((folder / "ReruduDezuvev.ini").string());
  // The defaults, 0 and true, differ from the expected values, so a missing entry fails the test.
  EXPECT_EQ(ini.ReadInteger("Window", "Width", 0), 720);
  EXPECT_FALSE(ini.ReadBool("Grid", "Snap", true));
  Design([&](QWidget& designer, TDesignView& view, TDesignPropertyGrid&) {
    EXPECT_EQ(designer.size(), QSize(720, 480));
    EXPECT_FALSE(view.SnapToGrid);
  });
}

}  // namespace

namespace {

TEST_F(DesignerWindowTest, PreviewShowsTheReportAndKeepsItsDevice) {
  ASSERT_TRUE(RegisterQtForms());
  report->SetDeviceType("TextFile");
  bool previewed = false;
  Design([&](QWidget& designer, TDesignView&, TDesignPropertyGrid&) {
    // Set up before Preview is triggered, so that the wait is already running when the preview
    // opens.
    WhenReady([] { return QApplication::activeModalWidget() && QApplication::activeModalWidget()->findChild<QAction*>(); },
              [&] {
                QWidget* preview = QApplication::activeModalWidget();
                // The designer is itself modal and has actions, so its name is what tells it from
                // the preview.
                previewed = preview->objectName() != "Designer";
                preview->close();
              });
    Trigger(designer, "Preview");
  });
  // Puts the headless forms back for the tests that follow.
  UnregisterQtForms();
  EXPECT_TRUE(previewed);
  EXPECT_EQ(report->GetDeviceType(), "TextFile");
}

}  // namespace
