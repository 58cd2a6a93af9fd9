/*
 * Drives the print, auto search and no-data dialogs as a user would and checks what they hand
 * back. Each modal test first queues a step with WhenShown and then calls ShowModal, which returns
 * once the step has clicked a button that closes the window. On OK the values go from the controls
 * to the page request, the printer setup or the search fields; on Cancel these stay as they were.
 * Refused input brings a message and leaves the window open, so one step can click OK several
 * times.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include "ui/AutoSearchDialogWindow.h"
#include "ui/NoDataDialogWindow.h"
#include "ui/PrintDialogWindow.h"
#include "report/data/ppASField.h"
#include "report/devices/ppFileDevice.h"
#include "report/model/ppPrinter.h"
#include "tests/report/model/PrinterFixture.h"
#include "tests/ui/UiTestTools.h"

namespace {

void Click(QWidget& aWindow, const char* aButton) {
  QTest::mouseClick(Child<QPushButton>(aWindow, aButton), Qt::LeftButton);
}

// Joins the entries with single spaces, so three pages give "2 3 5" and an empty list gives an
// empty string.
std::string PageList(const TppPageRequest& aRequest) {
  std::string joined;
  const TStringList& list = *aRequest.GetPageList();
  for (int i = 0; i < list.Count(); ++i) joined += (i ? " " : "") + list[i];
  return joined;
}

class PrintDialogWindow : public PrinterFixture {
protected:
  void SetUp() override {
    PrinterFixture::SetUp();
    ppRegisterFileDevices();
  }
  void TearDown() override {
    ppUnregisterFileDevices();
    PrinterFixture::TearDown();
  }
  // A dialog as the producer sets it up, on page 3 of the preview.
  void SetUpDialog(TppQtPrintDialog& aDialog) {
    // These go in before Init, which readies the window from them; a test that sets the Allow
    // flags does so before calling this.
    aDialog.Printer = &printer;
    aDialog.DeviceType = "Printer";
    aDialog.TextFileName = "";
    aDialog.PageRequest.SetPageRequested(3);
    aDialog.Init();
  }
  TppPrinter printer;
};

TEST_F(PrintDialogWindow, ReturnsTheChosenRangeAndCopies) {
  struct TCase {
    const char* Choice;
    const char* Typed;
    TppPageSettingType Setting;
    const char* Pages;
  };
  const TCase cases[] = {
      {"All", "", TppPageSettingType::psAll, ""},
      {"CurrentPage", "", TppPageSettingType::psSinglePage, ""},
      {nullptr, "5,2-3", TppPageSettingType::psPageList, "2 3 5"},  // typing chooses the page list
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Typed);
    TppQtPrintDialog dialog;
    SetUpDialog(dialog);
    QDialog& window = dialog.Window();
    WhenShown(window, [&] {
      // A null Choice clicks no button: the typed "5,2-3" must select the page list by itself, and
      // comes back in order as 2, 3 and 5. An empty Typed sends no keys.
      if (c.Choice) Child<QRadioButton>(window, c.Choice)->setChecked(true);
      QTest::keyClicks(Child<QLineEdit>(window, "Pages"), QString::fromLatin1(c.Typed));
      Child<QComboBox>(window, "Range")->setCurrentIndex(2);
      Child<QSpinBox>(window, "Copies")->setValue(4);
      Child<QCheckBox>(window, "Collate")->setChecked(false);
      Click(window, "OK");
    });
    ASSERT_EQ(dialog.ShowModal(), mrOk);
    EXPECT_EQ(dialog.PageRequest.GetPageSetting(), c.Setting);
    EXPECT_EQ(PageList(dialog.PageRequest), c.Pages);
    EXPECT_EQ(dialog.PageRequest.GetPageRequested(), 3);
    EXPECT_EQ(dialog.PageRequest.GetPageRange(), TppPageRangeType::prEvenPages);
    EXPECT_FALSE(dialog.PrintToFile);
    EXPECT_EQ(printer.GetPrinterSetup().GetCopies(), 4);
    EXPECT_FALSE(printer.GetPrinterSetup().GetCollation());
  }
}

TEST_F(PrintDialogWindow, CancelLeavesTheRequestAndThePrinterAlone) {
  TppQtPrintDialog dialog;
  SetUpDialog(dialog);
  QDialog& window = dialog.Window();
  WhenShown(window, [&] {
    // Typing alone would switch the request to a page list, as in the test above, so psAll below
    // shows that nothing was written back.
    QTest::keyClicks(Child<QLineEdit>(window, "Pages"), "1-2");
    Child<QSpinBox>(window, "Copies")->setValue(7);
    Click(window, "Cancel");
  });
  EXPECT_EQ(dialog.ShowModal(), mrCancel);
  EXPECT_EQ(dialog.PageRequest.GetPageSetting(), TppPageSettingType::psAll);
  EXPECT_EQ(PageList(dialog.PageRequest), "");
  EXPECT_EQ(printer.GetPrinterSetup().GetCopies(), 1);
}

// Three clicks on OK: the first fails for want of pages, the second for want of a file name, the
// third is accepted. The messages must come in that order.
TEST_F(PrintDialogWindow, StaysOpenUntilPagesAndFileNameAreGiven) {
  TppQtPrintDialog dialog;
  dialog.AllowPrintToFile = true;
  SetUpDialog(dialog);
  QDialog& window = dialog.Window();
  TMessageBoxLog messages;
  bool stayedOpen = false;
  WhenShown(window, [&] {
    Child<QRadioButton>(window, "PageList")->setChecked(true);
    Click(window, "OK");
    QTest::keyClicks(Child<QLineEdit>(window, "Pages"), "2");
    Child<QCheckBox>(window, "PrintToFile")->setChecked(true);
    Child<QComboBox>(window, "FileType")->setCurrentText("ReportTextFile");
    Click(window, "OK");
    stayedOpen = window.isVisible();
    QTest::keyClicks(Child<QLineEdit>(window, "TextFileName"), "bill.txt");
    Click(window, "OK");
  });
  ASSERT_EQ(dialog.ShowModal(), mrOk);
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(messages.Texts,
            (std::vector<std::string>{"No pages entered.", "Please specify file name before continuing."}));
  EXPECT_TRUE(dialog.PrintToFile);
  EXPECT_FALSE(dialog.PrintToArchive);
  // The chosen file type replaces the "Printer" that SetUpDialog had set.
  EXPECT_EQ(dialog.DeviceType, "ReportTextFile");
  EXPECT_EQ(dialog.TextFileName, "bill.txt");
  EXPECT_EQ(PageList(dialog.PageRequest), "2");
}

TEST_F(PrintDialogWindow, OffersFilesAndArchivesOnlyWhereTheReportAllows) {
  for (bool allowed : {false, true}) {
    TppQtPrintDialog dialog;
    dialog.AllowPrintToFile = allowed;
    dialog.AllowPrintToArchive = allowed;
    SetUpDialog(dialog);
    // The window is never shown here, so isVisible would be false either way; isVisibleTo tells
    // whether the box would appear with its window.
    EXPECT_EQ(Child<QCheckBox>(dialog.Window(), "PrintToFile")->isVisibleTo(&dialog.Window()), allowed);
    EXPECT_EQ(Child<QCheckBox>(dialog.Window(), "PrintToArchive")->isVisibleTo(&dialog.Window()), allowed);
  }
}

// Search fields as a report holds them: a mandatory amount and an optional city.
class AutoSearchDialogWindow : public ::testing::Test {
protected:
  AutoSearchDialogWindow() {
    amount.SetFieldAlias("Amount");
    amount.SetMandatory(true);
    city.SetFieldAlias("City");
    city.SetSearchExpression("Taipei");
    // The place in this list numbers the controls: Value0 belongs to amount, Value1 and ShowAll1
    // to city.
    dialog.SetAutoSearchFields({&amount, &city});
    dialog.Init();
  }
  // Declared before the dialog, which is given their addresses, and so destroyed after it.
  TppAutoSearchField amount, city;
  TppQtAutoSearchDialog dialog;
};

TEST_F(AutoSearchDialogWindow, AcceptsOnlyWithTheMandatoryValueAndWritesTheValuesBack) {
  QDialog& window = dialog.Window();
  TMessageBoxLog messages;
  EXPECT_EQ(Child<QLineEdit>(window, "Value1")->text(), "Taipei");
  EXPECT_EQ(window.findChild<QCheckBox*>("ShowAll0"), nullptr);  // a mandatory field has no "Show All"
  WhenShown(window, [&] {
    // Value0 is still empty, so this click brings the message and the window stays for the next
    // lines.
    Click(window, "OK");
    QTest::keyClicks(Child<QLineEdit>(window, "Value0"), "100");
    Child<QCheckBox>(window, "ShowAll1")->setChecked(true);
    Click(window, "OK");
  });
  ASSERT_EQ(dialog.ShowModal(), mrOk);
  EXPECT_EQ(messages.Texts, std::vector<std::string>{"Search value must be entered."});
  EXPECT_EQ(amount.SearchExpression(), "100");
  EXPECT_TRUE(city.ShowAllValues());
  // Show All sets a flag beside the expression and does not erase it.
  EXPECT_EQ(city.SearchExpression(), "Taipei");
}

TEST_F(AutoSearchDialogWindow, CancelLeavesTheFieldsAlone) {
  QDialog& window = dialog.Window();
  WhenShown(window, [&] {
    // The key reaches only the line edit; the field would take it on OK.
    QTest::keyClicks(Child<QLineEdit>(window, "Value1"), "x");
    Click(window, "Cancel");
  });
  EXPECT_EQ(dialog.ShowModal(), mrCancel);
  EXPECT_EQ(city.SearchExpression(), "Taipei");
  EXPECT_EQ(amount.SearchExpression(), "");
}

TEST(NoDataDialogWindow, TellsOfTheMissingDataAndAnswersOk) {
  TppQtNoDataDialog dialog;
  QMessageBox& window = dialog.Window();
  EXPECT_EQ(window.windowTitle(), "No Data Found");
  EXPECT_EQ(window.text(), "No data found for this report.");
  WhenShown(window, [&] { Click(window, "OK"); });
  EXPECT_EQ(dialog.ShowModal(), mrOk);
}

}  // namespace
