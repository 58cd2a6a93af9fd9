#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>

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
    ADD_FAILURE() << "no kind " << aItem;
  }

  TFaxBillProgram program;
  std::unique_ptr<TFormQuillet> form;
};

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
