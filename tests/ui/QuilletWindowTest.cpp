#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "app/FaxSettings.h"
#include "app/FrmQuillet.h"
#include "app/QuilletWindow.h"
#include "ui/QtForms.h"
#include "platform/ui/QtText.h"
#include "report/model/ppBand.h"
#include "report/model/ppComponent.h"
#include "report/model/ppCustomReport.h"
#include "report/ppRegisterAll.h"
#include "ui/DesignPropertyGrid.h"
#include "ui/DesignView.h"
#include "tests/app/FaxBillProgram.h"
#include "tests/ui/UiTestTools.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The main window of the program's form on a demo program folder, started as
// `faxbill 0 200010100001` (no mode: the window waits for the user).
class QuilletWindowTest : public ::testing::Test {
protected:
  QuilletWindowTest() {
    ppRegisterAll();
    program.AddDemoTemplate(0, "Fax_0.rtm");
    program.AddDemoTemplate(1, "Fax_1.rtm");
    // The program folder's connection files, as the per-user settings name them.
    const fs::path config = program.Folder() / "config";
    std::ofstream(config / "dbexpress.ini")
        << "[DBExpress]\nConnection Registry File=" << (program.Folder() / "dbxconnections.ini").string()
        << "\nDriver Registry File=" << (program.Folder() / "dbxdrivers.ini").string() << "\n";
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    unsetenv("FAXBILL_FAXPOOL");
    form = std::make_unique<TFormQuillet>(nullptr, TFaxSettings::Load(program.Folder()));
    form->Load();
    form->FormCreate({"0", "200010100001"});
  }

  // Shows the window and runs aStep on it once it is up; returns when the window has closed.
  void RunWindow(std::function<void(QWidget&)> aStep) {
    EnsureQtApplication();
    QTimer::singleShot(0, [aStep] {
      for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == "FormQuillet" && widget->isVisible()) return aStep(*widget);
      ADD_FAILURE() << "no main window";
    });
    RunQuilletWindow(*form);
  }

  static void ChooseKind(QWidget& aWindow, const char* aItem) {
    for (QRadioButton* button : aWindow.findChildren<QRadioButton*>())
      if (button->text() == QtText(aItem)) return button->click();
    ADD_FAILURE() << "no choice " << aItem;
  }

  TFaxBillProgram program;
  std::unique_ptr<TFormQuillet> form;
};

// The preview window, once its first page is there.
QWidget* ShownPreview() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->isVisible() && widget->findChild<QLineEdit*>("FindText") &&
        Child<QSpinBox>(*widget, "PageNo")->value() >= 1 && ActionNamed(*widget, "Print")->isEnabled())
      return widget;
  return nullptr;
}

// Pixels of a colour in a picture.
int CountPixels(const QImage& aImage, QColor aColor) {
  int count = 0;
  for (int y = 0; y < aImage.height(); ++y)
    for (int x = 0; x < aImage.width(); ++x) count += aImage.pixelColor(x, y) == aColor;
  return count;
}

TEST_F(QuilletWindowTest, ThePreviewFindsATextOnTheSecondPageOfABill) {
  // Enough rows for three pages, in this order; one on the second page named apart.
  std::string rows;
  for (int item = 10; item < 70; ++item)
    rows += "INSERT INTO BUYBILL_SUB SELECT MASTERBILLID, " + std::to_string(item) + ", PROD_ID, BARCODE, '" +
            (item == 50 ? std::string("Needle Probe") : "Row " + std::to_string(item)) +
            "', PROD_SPEC, UNIT_NAME, QTY, V_QTY, V_GIVE_QTY, B_PRICE, V_PRICE, AMOUNT, REMARK, DATEADD(" + std::to_string(item) + " SECOND TO KEYINTIME)"
            " FROM BUYBILL_SUB WHERE MASTERBILLID = '200010100001' AND ITEM_NO = 1;\n";
  form.reset();  // it holds the database open
  program.ExecuteSql(rows);
  form = std::make_unique<TFormQuillet>(nullptr, TFaxSettings::Load(program.Folder()));
  form->Load();
  form->FormCreate({"0", "200010100001"});
  int foundPage = 0;
  QString status;
  int marked = 0;
  RunWindow([&](QWidget& window) {
    WhenReady([] { return ShownPreview() != nullptr; }, [&] {
      QWidget& preview = *ShownPreview();
      ActionNamed(preview, "Find Text")->trigger();
      QLineEdit& text = *Child<QLineEdit>(preview, "FindText");
      QTest::keyClicks(&text, "needle");
      QTest::keyClick(&text, Qt::Key_Return);
      foundPage = Child<QSpinBox>(preview, "PageNo")->value();
      status = Child<QLabel>(preview, "Found")->text();
      marked = CountPixels(preview.findChild<QScrollArea*>()->widget()->grab().toImage(), QColor(0, 255, 255));
      SaveScreenshot(preview, "preview-find-text");
      preview.close();
    });
    ChooseKind(window, "Preview");
    Child<QPushButton>(window, "SpeedButton1")->click();
  });
  EXPECT_EQ(foundPage, 2);
  EXPECT_EQ(status, "Found 2");
  EXPECT_GT(marked, 100);
}

TppComponent* FindComponent(TppCustomReport& aReport, const std::string& aName) {
  for (int b = 0; b < aReport.BandCount(); ++b)
    for (int i = 0; i < aReport.Bands(b)->ObjectCount(); ++i)
      if (aReport.Bands(b)->Objects(i)->Name() == aName) return aReport.Bands(b)->Objects(i);
  return nullptr;
}

QWidget* ShownDesigner() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->objectName() == "Designer" && widget->isVisible()) return widget;
  return nullptr;
}

void Drag(QWidget& aWidget, QPoint aFrom, QPoint aTo) {
  QTest::mousePress(&aWidget, Qt::LeftButton, Qt::NoModifier, aFrom);
  QTest::mouseMove(&aWidget, (aFrom + aTo) / 2);
  QTest::mouseMove(&aWidget, aTo);
  QTest::mouseRelease(&aWidget, Qt::LeftButton, Qt::NoModifier, aTo);
}

int Snapped(int aPixels) { return (aPixels + 4) / 8 * 8; }

// The designer button opens the chosen kind's template; the layout is changed
// with the mouse and the property grid, undone and redone, and saved.
TEST_F(QuilletWindowTest, TheDesignerChangesAndSavesTheChosenKindsTemplate) {
  const std::string templateFile = (program.Templates() / "Fax_1.rtm").string();
  int labelLeft = 0, bandHeight = 0;
  RunWindow([&](QWidget& window) {
    WhenReady([] { return ShownDesigner() != nullptr; }, [&] {
      QWidget& designer = *ShownDesigner();
      auto& report = *dynamic_cast<TppCustomReport*>(form->Report().DesignedComponent());
      auto& view = *Child<TDesignView>(designer, "DesignView");
      auto& grid = *Child<TDesignPropertyGrid>(designer, "Properties");
      ASSERT_NE(FindComponent(report, "ppDBText3"), nullptr);  // Fax_1.rtm's layout is loaded

      // A label moved by the mouse lands on the grid.
      const QRect label = view.ComponentArea(*FindComponent(report, "ppLabel3"));
      Drag(view, label.center(), label.center() + QPoint(41, 13));
      const QRect band = view.BandArea(0);
      labelLeft = Snapped(label.left() - band.left() + 41);
      EXPECT_EQ(view.ComponentArea(*FindComponent(report, "ppLabel3")).left() - band.left(), labelLeft);

      // A data text's field, chosen in the grid.
      const QRect text = view.ComponentArea(*FindComponent(report, "ppDBText3"));
      QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, text.center());
      ASSERT_EQ(grid.Shown(), FindComponent(report, "ppDBText3"));
      auto* field = qobject_cast<QComboBox*>(grid.cellWidget(grid.RowOf("DataField"), 1));
      ASSERT_NE(field, nullptr);
      field->setCurrentText("Field17");
      emit field->activated(field->currentIndex());
      EXPECT_EQ(FindComponent(report, "ppDBText3")->GetDataField(), "Field17");

      // The header band, made higher by its divider.
      bandHeight = Snapped(band.height() + 27);
      Drag(view, view.Divider(0).center(), view.Divider(0).center() + QPoint(0, 27));
      EXPECT_EQ(view.BandArea(0).height(), bandHeight);

      ActionNamed(designer, "Undo")->trigger();
      EXPECT_EQ(view.BandArea(0).height(), band.height());
      EXPECT_EQ(FindComponent(report, "ppDBText3")->GetDataField(), "Field17");
      ActionNamed(designer, "Undo")->trigger();
      EXPECT_EQ(FindComponent(report, "ppDBText3")->GetDataField(), "Field16");
      ActionNamed(designer, "Redo")->trigger();
      ActionNamed(designer, "Redo")->trigger();
      EXPECT_EQ(view.BandArea(0).height(), bandHeight);
      EXPECT_FALSE(ActionNamed(designer, "Redo")->isEnabled());

      ActionNamed(designer, "Save")->trigger();
      SaveScreenshot(designer, "designer");
      designer.close();
      QTimer::singleShot(0, &window, [&window] { window.close(); });
    });
    ChooseKind(window, "\xB6\x69\xB3\x66");  // 進貨, goods receipt
    Child<QToolButton>(window, "SpeedButton2")->click();
  });
  // The template file keeps its text form and loads with the changes.
  EXPECT_EQ(ReadFile(templateFile).rfind("object ppReport1: TppReport", 0), 0u);
  form->Report().LoadTemplate(templateFile);
  auto& report = *dynamic_cast<TppCustomReport*>(form->Report().DesignedComponent());
  const auto pixels = [](int32_t aMicrons) { return static_cast<int>(std::lround(aMicrons * 96 / 25400.0)); };
  EXPECT_EQ(pixels(FindComponent(report, "ppLabel3")->mmLeft()), labelLeft);
  EXPECT_EQ(FindComponent(report, "ppDBText3")->GetDataField(), "Field17");
  EXPECT_EQ(pixels(report.Bands(0)->mmHeight()), bandHeight);
  EXPECT_TRUE(fs::exists(program.Folder() / "ReruduDezuvev.ini"));
}

TEST_F(QuilletWindowTest, AnotherKindAndNumberExportTheirOwnBill) {
  QString shownFax;
  RunWindow([&](QWidget& window) {
    shownFax = Child<QLineEdit>(window, "Ed_FaxNum")->text();
    ChooseKind(window, "\xB6\x69\xB3\x66");  // 進貨, goods receipt
    Child<QLineEdit>(window, "Ed_MasterBillid")->setText(" 200010150001 ");
    Child<QPushButton>(window, "SpeedButton1")->click();
  });
  // The fax number the export of the start-up bill would use: the order's, not the supplier's.
  EXPECT_EQ(shownFax, "02-2345-6790");
  // The receipt's own fax number and date name the folder, and its rows fill the file.
  const fs::path file = program.Pool() / "02-2345-6789_20001015" / "200010150001.txt";
  ASSERT_TRUE(fs::exists(file));
  EXPECT_NE(ReadFile(file).find("200010150001"), std::string::npos);
  EXPECT_EQ(program.PoolEntries().size(), 2u);
}

TEST_F(QuilletWindowTest, ABillThatIsNotThereShowsAMessageAndExportsNothing) {
  QString message, fax;
  bool stayed = false;
  RunWindow([&](QWidget& window) {
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      message = box->text();
      box->accept();
    });
    Child<QLineEdit>(window, "Ed_MasterBillid")->setText("209912319999");
    Child<QPushButton>(window, "SpeedButton1")->click();
    stayed = window.isVisible();
    fax = Child<QLineEdit>(window, "Ed_FaxNum")->text();
    window.close();
  });
  EXPECT_EQ(message, "Bill 209912319999 of kind 0 not found.");
  EXPECT_TRUE(stayed);
  EXPECT_EQ(fax, "");  // the bill read has none
  EXPECT_TRUE(program.PoolEntries().empty());
}

}  // namespace
