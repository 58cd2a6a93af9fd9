#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTest>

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
#include "report/ppRegisterAll.h"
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
