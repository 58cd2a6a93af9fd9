/*
 * Runs the main form as one Qt window over a TMainFormModel that holds its state and does its
 * work. RunMainFormWindow routes the application's messages into Qt boxes, builds the window from
 * the model and stays in the event loop until it closes. The model's values fill the widgets once,
 * in the constructor; a button press then copies kind, bill number and mode back before it calls
 * the model, and afterwards reads the fax number and the closed state from it.
 */
#include "ui/MainFormWindow.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdlib>

#include "platform/core/Application.h"
#include "platform/core/Exception.h"
#include "ui/QtForms.h"
#include "platform/ui/QtText.h"

namespace {

// "單別", "採購", "進貨", "進退", "聯採", "單據編號", "傳真號碼", "匯出", "細明體"
const char* const KindCaption = "\xB3\xE6\xA7\x4F";
// The place in the list is the number that Kind and SetKind use, so a new order changes what the
// model is told. ModeItems works the same way for Mode.
const char* const KindItems[] = {"\xB1\xC4\xC1\xCA", "\xB6\x69\xB3\x66", "\xB6\x69\xB0\x68", "\xC1\x70\xB1\xC4"};
const char* const BillLabel = "\xB3\xE6\xBE\xDA\xBD\x73\xB8\xB9";
const char* const FaxLabel = "\xB6\xC7\xAF\x75\xB8\xB9\xBD\x58";
const char* const ExportCaption = "\xB6\xD7\xA5\x58";
const char* const FormFont = "\xB2\xD3\xA9\xFA\xC5\xE9";
const char* const ModeItems[] = {"TextFile", "Bmp", "Preview"};

// A radio group of n columns whose item index the model keeps.
QGroupBox* RadioGroup(const QString& caption, const std::vector<QString>& items, int checked, QButtonGroup*& group,
                      QWidget* parent) {
  auto* box = new QGroupBox(caption, parent);
  auto* layout = new QGridLayout(box);
  group = new QButtonGroup(box);
  // The index serves as the button's id, so checkedId() gives back the model's number. With
  // checked outside the list no button is set, and checkedId() is -1 until the user picks one.
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    auto* button = new QRadioButton(items[i], box);
    group->addButton(button, i);
    layout->addWidget(button, 0, i);
    button->setChecked(i == checked);
  }
  return box;
}

class TMainWindow : public QWidget {
public:
  explicit TMainWindow(TMainFormModel& model) : FModel(model) {
    setObjectName("FormQuillet");
    setWindowTitle("FormQuillet");
    setGeometry(216, 117, 300, 202);
    QFont font(QtText(FormFont));
    font.setPixelSize(15);
    setFont(font);

    auto* column = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    std::vector<QString> kinds;
    for (const char* item : KindItems) kinds.push_back(QtText(item));
    top->addWidget(RadioGroup(QtText(KindCaption), kinds, model.Kind(), FKinds, this));
    auto* billBox = new QVBoxLayout;
    billBox->addWidget(new QLabel(QtText(BillLabel), this));
    FBill = new QLineEdit(QtText(model.BillNumber()), this);
    FBill->setObjectName("Ed_MasterBillid");
    FBill->setMinimumWidth(120);
    billBox->addWidget(FBill);
    top->addLayout(billBox);
    column->addLayout(top);

    auto* middle = new QHBoxLayout;
    middle->addWidget(new QLabel(QtText(FaxLabel), this));
    FFax = new QLineEdit(QtText(model.FaxNumber()), this);
    FFax->setObjectName("Ed_FaxNum");
    middle->addWidget(FFax);
    auto* exportButton = new QPushButton(QtText(ExportCaption), this);
    exportButton->setObjectName("SpeedButton1");
    middle->addWidget(exportButton);
    auto* designButton = new QToolButton(this);
    designButton->setObjectName("SpeedButton2");
    designButton->setAutoRaise(true);
    designButton->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    middle->addWidget(designButton);
    column->addLayout(middle);

    std::vector<QString> modeTexts;
    for (const char* item : ModeItems) modeTexts.push_back(item);
    column->addWidget(RadioGroup("EPMOD", modeTexts, model.Mode(), FModes, this));

    connect(exportButton, &QPushButton::clicked, this, [this] { Press([this] { FModel.Export(); }); });
    connect(designButton, &QToolButton::clicked, this, [this] { Press([this] { FModel.Design(); }); });
  }

  void ExportOnShow() {
    // The zero timer fires once the event loop runs, so the window is shown first and a close()
    // after the export ends a loop that is already running.
    QTimer::singleShot(0, this, [this] { Press([this] { FModel.Export(); }); });
  }

private:
  // Hands the window's choices to the model and runs a button's action.
  template <class F>
  void Press(F action) {
    // The choices go in before the action, which takes no arguments and has just the model to work
    // from.
    FModel.SetKind(FKinds->checkedId());
    FModel.SetBillNumber(AnsiText(FBill->text()));
    FModel.SetMode(FModes->checkedId());
    try {
      action();
    } catch (const Exception& e) {
      // The error ends here, so the fax number and the closed state are read after a failed action
      // too.
      Application::HandleException(e);
    }
    FFax->setText(QtText(FModel.FaxNumber()));  // the bill the action read may be another
    if (FModel.Closed()) close();
  }

  TMainFormModel& FModel;
  QButtonGroup* FKinds = nullptr;
  QButtonGroup* FModes = nullptr;
  QLineEdit* FBill = nullptr;
  QLineEdit* FFax = nullptr;
};

}  // namespace

bool DisplayAvailable() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = std::getenv(name);
    // One non-empty variable is enough, and an empty one counts as unset: an empty DISPLAY with
    // QT_QPA_PLATFORM=offscreen gives true.
    if (value && *value) return true;
  }
  return false;
}

int RunMainFormWindow(TMainFormModel& model, bool exportOnShow) {
  EnsureQtApplication();
  Application::SetMessageBoxHook([](const std::string& text, const std::string& caption, int flags) {
    // The mask keeps the icon bits: MB_ICONERROR (0x10) gives the critical icon, a warning (0x30)
    // the information one. OK is the single button, so IDOK is returned whatever buttons the flags
    // ask for.
    const auto icon = (flags & 0xF0) == MB_ICONERROR ? QMessageBox::Critical : QMessageBox::Information;
    QMessageBox box(icon, QtText(caption), QtText(text), QMessageBox::Ok);
    box.exec();
    return IDOK;
  });
  TMainWindow window(model);
  window.show();
  if (exportOnShow) window.ExportOnShow();
  QApplication::exec();
  Application::SetMessageBoxHook(nullptr);
  return 0;
}
