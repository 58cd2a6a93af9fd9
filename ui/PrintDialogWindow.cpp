/*
 * Shows the print dialog in a Qt window and carries its settings both ways between the form's
 * fields and the widgets. TppQtPrintDialog owns one TPrintDialogWindow, which keeps a reference
 * back to it. Init calls Load, which copies the form's fields and the printer setup into the
 * widgets; ShowModal then runs the window. OK reaches accept, where Valid can refuse the input
 * before Store writes it back, while Cancel writes nothing. Init has to come before ShowModal, or
 * the user sees, and Store saves, widget states that were not loaded.
 */
#include "ui/PrintDialogWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/core/Application.h"
#include "platform/core/StringList.h"
#include "ui/QtForms.h"
#include "platform/ui/QtText.h"
#include "report/devices/ppArchiveDevice.h"
#include "report/page/ppDevice.h"
#include "report/model/ppPrinter.h"
#include "report/model/ppProducer.h"
#include "report/model/ppUtils.h"

IMPLEMENT_CLASSINFO(TppQtPrintDialog, (TClassInfo::Define<TppQtPrintDialog, TppCustomPrintDialog>("TppQtPrintDialog")))

namespace {

// Language strings of the dialog.
enum : int {
  // None of these may be 0, because Valid uses 0 to mean that there is no message to show.
  kAll = 3, kCopies = 7, kCurrentPage = 9, kPageListHint = 11, kPageRange = 19, kPages = 20,
  kPrint = 22, kPrinter = 25, kPrintToFile = 26, kNoPages = 32, kNoFileName = 33, kArchiveFile = 34,
  kNumberOfCopies = 1014, kCollate = 1015, kAllInRange = 1017, kOddPages = 1018, kEvenPages = 1019,
  kFileName = 1077, kPrintInBackground = 1073
};

// The devices a report can print to a file with, by name.
QStringList FileDeviceNames() {
  TStringList names;
  ppGetDeviceNames(names);
  QStringList result;
  for (int i = 0; i < names.Count(); ++i)
    if (ppIsFileDeviceClass(ppDeviceClassForName(names[i]))) result << QtText(names[i]);
  return result;
}

// Returns the widget with its own type, so that creating, naming and assigning fit in one
// expression.
template <class T>
T* Named(T* aWidget, const char* aName) {
  aWidget->setObjectName(QString::fromLatin1(aName));
  return aWidget;
}

}  // namespace

// The widget pointers are not deleted here: each widget has a Qt parent inside this window and
// goes with it. The form owns the window, so FForm stays valid as long as the window lives.
class TPrintDialogWindow : public QDialog {
public:
  explicit TPrintDialogWindow(TppQtPrintDialog& aForm);
  void Load();

protected:
  void accept() override;

private:
  bool Valid();
  void Store();
  void EnableControls();

  TppQtPrintDialog& FForm;
  QComboBox* FPrinter;
  QRadioButton* FAll;
  QRadioButton* FCurrent;
  QRadioButton* FPageList;
  QLineEdit* FPages;
  QComboBox* FRange;
  QSpinBox* FCopies;
  QCheckBox* FCollate;
  QGroupBox* FFileBox;
  QCheckBox* FToFile;
  QComboBox* FFileType;
  QLineEdit* FFileName;
  QGroupBox* FArchiveBox;
  QCheckBox* FToArchive;
  QLineEdit* FArchiveName;
  QCheckBox* FBackground;
};

TPrintDialogWindow::TPrintDialogWindow(TppQtPrintDialog& aForm) : FForm(aForm) {
  setWindowTitle(LanguageText(kPrint));
  auto* layout = new QVBoxLayout(this);

  auto* printerBox = new QGroupBox(LanguageText(kPrinter), this);
  auto* printerLayout = new QVBoxLayout(printerBox);
  FPrinter = Named(new QComboBox(printerBox), "Printer");
  printerLayout->addWidget(FPrinter);
  layout->addWidget(printerBox);

  auto* rangeBox = new QGroupBox(LanguageText(kPageRange), this);
  auto* rangeLayout = new QVBoxLayout(rangeBox);
  FAll = Named(new QRadioButton(LanguageText(kAll), rangeBox), "All");
  FCurrent = Named(new QRadioButton(LanguageText(kCurrentPage), rangeBox), "CurrentPage");
  FPageList = Named(new QRadioButton(LanguageText(kPages), rangeBox), "PageList");
  FPages = Named(new QLineEdit(rangeBox), "Pages");
  auto* hint = new QLabel(LanguageText(kPageListHint), rangeBox);
  hint->setWordWrap(true);
  FRange = Named(new QComboBox(rangeBox), "Range");
  // The order of the items matters: Load and Store cast between the index and TppPageRangeType, so
  // index 0 must be the value for all pages, 1 odd and 2 even.
  FRange->addItems({LanguageText(kAllInRange), LanguageText(kOddPages), LanguageText(kEvenPages)});
  for (QWidget* w : std::initializer_list<QWidget*>{FAll, FCurrent, FPageList, FPages, hint, FRange})
    rangeLayout->addWidget(w);
  layout->addWidget(rangeBox);

  auto* copiesBox = new QGroupBox(LanguageText(kCopies), this);
  auto* copiesLayout = new QFormLayout(copiesBox);
  FCopies = Named(new QSpinBox(copiesBox), "Copies");
  // The spin box clamps to these limits, so a setup with 1500 copies shows 999, and OK then stores
  // 999.
  FCopies->setRange(1, 999);
  copiesLayout->addRow(LanguageText(kNumberOfCopies), FCopies);
  FCollate = Named(new QCheckBox(LanguageText(kCollate), copiesBox), "Collate");
  copiesLayout->addRow(FCollate);
  layout->addWidget(copiesBox);

  FFileBox = new QGroupBox(LanguageText(kPrintToFile), this);
  auto* fileLayout = new QFormLayout(FFileBox);
  FToFile = Named(new QCheckBox(LanguageText(kPrintToFile), FFileBox), "PrintToFile");
  FFileType = Named(new QComboBox(FFileBox), "FileType");
  FFileName = Named(new QLineEdit(FFileBox), "TextFileName");
  fileLayout->addRow(FToFile);
  fileLayout->addRow(FFileType);
  fileLayout->addRow(LanguageText(kFileName), FFileName);
  layout->addWidget(FFileBox);

  FArchiveBox = new QGroupBox(LanguageText(kArchiveFile), this);
  auto* archiveLayout = new QFormLayout(FArchiveBox);
  FToArchive = Named(new QCheckBox(LanguageText(kArchiveFile), FArchiveBox), "PrintToArchive");
  FArchiveName = Named(new QLineEdit(FArchiveBox), "ArchiveFileName");
  archiveLayout->addRow(FToArchive);
  archiveLayout->addRow(LanguageText(kFileName), FArchiveName);
  layout->addWidget(FArchiveBox);

  FBackground = Named(new QCheckBox(LanguageText(kPrintInBackground), this), "Background");
  layout->addWidget(FBackground);

  layout->addWidget(OkCancelButtons(*this));

  // Printing to a file and to an archive exclude each other.
  connect(FToFile, &QCheckBox::toggled, this, [this](bool aOn) {
    // Clearing the other box fires its own toggled(false), which only refreshes the enabled state,
    // so the two handlers cannot loop. Both boxes may be off, which means printing to the printer.
    if (aOn) FToArchive->setChecked(false);
    EnableControls();
  });
  connect(FToArchive, &QCheckBox::toggled, this, [this](bool aOn) {
    if (aOn) FToFile->setChecked(false);
    EnableControls();
  });
  // textEdited fires for the user's typing but not for setText, so filling the field from code
  // would leave the chosen radio button alone.
  connect(FPages, &QLineEdit::textEdited, this, [this] { FPageList->setChecked(true); });
}

void TPrintDialogWindow::Load() {
  {
    const QSignalBlocker block(FPrinter);
    FPrinter->clear();
    // Without a printer the list stays empty and copies and collation are not loaded; Store skips
    // the same settings.
    if (FForm.Printer) {
      TppPrinterSetup& setup = FForm.Printer->GetPrinterSetup();
      for (const std::string& name : setup.GetPrinterNames()) FPrinter->addItem(QtText(name));
      // The box is not editable, so this only selects an existing entry; a name missing from the
      // list leaves the first printer selected.
      FPrinter->setCurrentText(QtText(setup.GetPrinterName()));
      FCopies->setValue(std::max(1, setup.GetCopies()));
      FCollate->setChecked(setup.GetCollation());
    }
  }
  const TppPageRequest& request = FForm.PageRequest;
  switch (request.GetPageSetting()) {
    case TppPageSettingType::psPageList:
    case TppPageSettingType::psPageRange: FPageList->setChecked(true); break;
    // Other settings, psSinglePage included, open on "All"; the current page has to be chosen anew
    // each time.
    default: FAll->setChecked(true); break;
  }
  FRange->setCurrentIndex(static_cast<int>(request.GetPageRange()));

  FFileBox->setVisible(FForm.AllowPrintToFile);
  FFileType->clear();
  FFileType->addItems(FileDeviceNames());
  const TClassInfo* device = ppDeviceClassForName(FForm.DeviceType);
  if (ppIsFileDeviceClass(device)) FFileType->setCurrentText(QtText(FForm.DeviceType));
  // Testing the permission too keeps a hidden box from being checked, so Store cannot turn on an
  // output the user never saw.
  FToFile->setChecked(FForm.AllowPrintToFile && FForm.PrintToFile);
  FFileName->setText(QtText(FForm.TextFileName));

  FArchiveBox->setVisible(FForm.AllowPrintToArchive);
  // Runs after FToFile is set, so if the form asks for both, the toggled handler unchecks FToFile
  // and the archive wins.
  FToArchive->setChecked(FForm.AllowPrintToArchive && FForm.PrintToArchive);
  FArchiveName->setText(QtText(FForm.ArchiveFileName));

  FBackground->setVisible(FForm.GetBackgroundPrintSettings().GetEnabled());
  FBackground->setChecked(FForm.GetBackgroundPrintSettings().GetActive());
  // toggled fires only on a change, so a box that was off and stays off would not have updated its
  // fields.
  EnableControls();
}

void TPrintDialogWindow::EnableControls() {
  FFileType->setEnabled(FToFile->isChecked());
  FFileName->setEnabled(FToFile->isChecked());
  FArchiveName->setEnabled(FToArchive->isChecked());
}

// Reports only the first problem found, in the order page list, file name, archive name. Text of
// blanks alone counts as empty; whether a page list makes sense is not checked here.
bool TPrintDialogWindow::Valid() {
  int message = 0;
  QWidget* focus = nullptr;
  if (FPageList->isChecked() && FPages->text().trimmed().isEmpty()) {
    message = kNoPages;
    focus = FPages;
  } else if (FToFile->isChecked() && FFileName->text().trimmed().isEmpty()) {
    message = kNoFileName;
    focus = FFileName;
  } else if (FToArchive->isChecked() && FArchiveName->text().trimmed().isEmpty()) {
    message = kNoFileName;
    focus = FArchiveName;
  }
  if (!message) return true;
  Application::MessageBox(ppLoadStr(message), ppLoadStr(kPrint), MB_OK | MB_ICONWARNING);
  // Set after the message box has closed, so that the user lands in the field to fill in. A
  // nonzero message always comes with a widget to focus.
  focus->setFocus();
  return false;
}

void TPrintDialogWindow::Store() {
  TppPageRequest& request = FForm.PageRequest;
  if (FCurrent->isChecked()) {
    // The page the preview shows, which the producer put in.
    request.SetPageSetting(TppPageSettingType::psSinglePage);
  } else if (FPageList->isChecked()) {
    request.SetPageSetting(TppPageSettingType::psPageList);
    // The page list is rewritten only in this branch; the other choices leave its earlier entries
    // in place.
    ppTextToPageList(AnsiText(FPages->text()), *request.GetPageList(), true);
  } else {
    request.SetPageSetting(TppPageSettingType::psAll);
  }
  request.SetPageRange(static_cast<TppPageRangeType>(FRange->currentIndex()));

  FForm.PrintToFile = FToFile->isChecked();
  FForm.PrintToArchive = FToArchive->isChecked();
  if (FForm.PrintToFile) {
    FForm.DeviceType = AnsiText(FFileType->currentText());
    FForm.TextFileName = AnsiText(FFileName->text().trimmed());
  } else if (FForm.PrintToArchive) {
    FForm.DeviceType = TppArchiveDevice::DeviceName();
    FForm.ArchiveFileName = AnsiText(FArchiveName->text().trimmed());
  } else {
    // Neither to a file nor to an archive: to the printer.
    const TClassInfo* device = ppDeviceClassForName(FForm.DeviceType);
    // A file or archive device left from before would still receive the output although both boxes
    // are off. Any other device name is kept.
    if (ppIsFileDeviceClass(device) || ppIsArchiveDeviceClass(device)) FForm.DeviceType = ppPrinterDeviceName;
  }
  if (FForm.GetBackgroundPrintSettings().GetEnabled()) FForm.SetBackgroundPrintActive(FBackground->isChecked());

  if (FForm.Printer) {
    // Edits a copy that starts from the current setup, so settings this window does not show
    // survive, and the printer receives the changes in one call.
    TppPrinterSetup setup(nullptr);
    setup.Assign(&FForm.Printer->GetPrinterSetup());
    // The index is -1 when the list is empty; the setup then keeps its printer name.
    if (FPrinter->currentIndex() >= 0) setup.SetPrinterName(AnsiText(FPrinter->currentText()));
    setup.SetCopies(FCopies->value());
    setup.SetCollation(FCollate->isChecked());
    FForm.Printer->SetPrinterSetup(setup);
  }
}

// Overrides the slot that the OK button triggers. Returning without the base call keeps the dialog
// open for correction.
void TPrintDialogWindow::accept() {
  if (!Valid()) return;
  Store();
  QDialog::accept();
}

// The form.

TppQtPrintDialog::TppQtPrintDialog(TComponent* aOwner) : TppCustomPrintDialog(aOwner) {
  // Qt needs an application object before the first widget is constructed.
  EnsureQtApplication();
  FWindow = std::make_unique<TPrintDialogWindow>(*this);
}

// Defaulted here rather than in the header, because unique_ptr needs the complete
// TPrintDialogWindow to delete it.
TppQtPrintDialog::~TppQtPrintDialog() = default;

QDialog& TppQtPrintDialog::Window() { return *FWindow; }

void TppQtPrintDialog::Init() { FWindow->Load(); }

TModalResult TppQtPrintDialog::ShowModal() { return RunModalDialog(*this, *FWindow); }
