/*
 * Shows the report's search fields as rows of editors and writes the entries back when the user
 * accepts. Init calls Load, which builds a fresh set of editors from the form's fields; ShowModal
 * then runs the window. Accepting first checks that the mandatory rows are filled and only then
 * stores into the fields, so a cancelled window changes none of them.
 */
#include "ui/AutoSearchDialogWindow.h"

#include <vector>

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "platform/core/Application.h"
#include "ui/QtForms.h"
#include "platform/ui/QtText.h"
#include "report/data/ppASField.h"

IMPLEMENT_CLASSINFO(TppQtAutoSearchDialog,
                    (TClassInfo::Define<TppQtAutoSearchDialog, TppCustomAutoSearchDialog>("TppQtAutoSearchDialog")))

namespace {
enum : int { kValueRequired = 61, kSearch = 65, kMandatoryHint = 66, kShowAll = 1062 };
}  // namespace

// One row per field: its name (marked when a value is required), the value
// and, for fields that may go without one, "Show All".
class TAutoSearchWindow : public QDialog {
public:
  explicit TAutoSearchWindow(TppQtAutoSearchDialog& aForm);
  void Load();

protected:
  void accept() override;

private:
  struct TRow {
    TppAutoSearchField* Field;
    QLineEdit* Value;
    // Null for a mandatory field, which gets no such box; accept then takes show-all as off.
    QCheckBox* ShowAll;
  };

  TppQtAutoSearchDialog& FForm;
  QWidget* FFields = nullptr;
  QLabel* FHint;
  QVBoxLayout* FLayout;
  std::vector<TRow> FRows;
};

TAutoSearchWindow::TAutoSearchWindow(TppQtAutoSearchDialog& aForm) : FForm(aForm) {
  setWindowTitle(LanguageText(kSearch));
  FLayout = new QVBoxLayout(this);
  FHint = new QLabel(QStringLiteral("* ") + LanguageText(kMandatoryHint), this);
  FLayout->addWidget(FHint);
  FLayout->addWidget(OkCancelButtons(*this));
}

void TAutoSearchWindow::Load() {
  // Deleting the container destroys its labels, editors and boxes, so the pointers in FRows must
  // go with it. On the first call the pointer is null and nothing is deleted.
  delete FFields;
  FRows.clear();
  FFields = new QWidget(this);
  auto* grid = new QGridLayout(FFields);
  bool anyMandatory = false;
  for (TppAutoSearchField* field : FForm.AutoSearchFields()) {
    const int row = static_cast<int>(FRows.size());
    const QString name = QtText(field->FieldAlias().empty() ? field->FieldName() : field->FieldAlias());
    grid->addWidget(new QLabel(field->Mandatory() ? name + QStringLiteral(" *") : name, FFields), row, 0);
    auto* value = new QLineEdit(QtText(field->SearchExpression()), FFields);
    value->setObjectName(QStringLiteral("Value%1").arg(row));
    grid->addWidget(value, row, 1);
    QCheckBox* showAll = nullptr;
    if (!field->Mandatory()) {
      showAll = new QCheckBox(LanguageText(kShowAll), FFields);
      // Numbered by row, not by box: with three fields and a mandatory one in row 1, the boxes are
      // ShowAll0 and ShowAll2.
      showAll->setObjectName(QStringLiteral("ShowAll%1").arg(row));
      showAll->setChecked(field->ShowAllValues());
      value->setEnabled(!field->ShowAllValues());
      connect(showAll, &QCheckBox::toggled, value, [value](bool aOn) { value->setEnabled(!aOn); });
      grid->addWidget(showAll, row, 2);
    }
    anyMandatory = anyMandatory || field->Mandatory();
    FRows.push_back({field, value, showAll});
  }
  // Index 0 keeps the fields above the hint and the buttons, which the constructor placed once.
  FLayout->insertWidget(0, FFields);
  FHint->setVisible(anyMandatory);
}

void TAutoSearchWindow::accept() {
  for (const TRow& row : FRows) {
    if (row.Field->Mandatory() && row.Value->text().trimmed().isEmpty()) {
      Application::MessageBox(ppLoadStr(kValueRequired), ppLoadStr(kSearch), MB_OK | MB_ICONWARNING);
      row.Value->setFocus();
      return;
    }
  }
  // Writing starts only after all rows have passed, so a refused entry leaves every field as it
  // was.
  for (const TRow& row : FRows) {
    const bool showAll = row.ShowAll && row.ShowAll->isChecked();
    row.Field->SetShowAllValues(showAll);
    // With Show All ticked, the text in the disabled editor is not written.
    if (!showAll) row.Field->SetSearchExpression(AnsiText(row.Value->text()));
  }
  QDialog::accept();
}

// The form.

TppQtAutoSearchDialog::TppQtAutoSearchDialog(TComponent* aOwner) : TppCustomAutoSearchDialog(aOwner) {
  // Qt needs its application object before a widget is created.
  EnsureQtApplication();
  FWindow = std::make_unique<TAutoSearchWindow>(*this);
}

TppQtAutoSearchDialog::~TppQtAutoSearchDialog() = default;

QDialog& TppQtAutoSearchDialog::Window() { return *FWindow; }

void TppQtAutoSearchDialog::Init() { FWindow->Load(); }

TModalResult TppQtAutoSearchDialog::ShowModal() { return RunModalDialog(*this, *FWindow); }
