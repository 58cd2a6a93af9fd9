#include "ui/DesignerWindow.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "platform/core/SysUtils.h"
#include "platform/core/TypInfo.h"
#include "platform/ui/QtText.h"

namespace {


// A published property of an object, reached from the component by a dotted path.
struct TPropertyRow {
  std::string Path;
  TObject* Object;
  const TPropInfo* Info;
};

bool IsText(TTypeKind kind) {
  return kind == TTypeKind::tkString || kind == TTypeKind::tkLString || kind == TTypeKind::tkWString;
}

bool IsEditable(const TPropInfo& p) {
  if (!p.IsWritable()) return false;
  switch (p.Kind) {
    case TTypeKind::tkInteger: case TTypeKind::tkInt64: case TTypeKind::tkEnumeration: case TTypeKind::tkFloat:
      return true;
    default:
      return IsText(p.Kind);
  }
}

void CollectRows(TObject* object, const std::string& prefix, std::vector<TPropertyRow>& rows, int depth = 0) {
  for (const TPropInfo* p : object->ClassType().Properties()) {
    if (p->Kind == TTypeKind::tkMethod) continue;
    const std::string path = prefix + p->Name;
    if (p->Kind == TTypeKind::tkClass) {
      TObject* nested = p->GetObj ? p->GetObj(object) : nullptr;
      // Owned settings objects (Font, Border...) show their own properties;
      // references to other components show by name.
      if (nested && !dynamic_cast<TComponent*>(nested) && depth < 3) {
        CollectRows(nested, path + ".", rows, depth + 1);
        continue;
      }
    }
    rows.push_back({path, object, p});
  }
}

std::string ValueText(const TPropertyRow& row) {
  const TPropInfo& p = *row.Info;
  const TObject* o = row.Object;
  switch (p.Kind) {
    case TTypeKind::tkInteger: case TTypeKind::tkInt64: case TTypeKind::tkChar: {
      const int64_t value = p.GetOrd(o);
      std::string ident;
      if (p.IntToIdentFn && p.IntToIdentFn(static_cast<int32_t>(value), ident)) return ident;
      return std::to_string(value);
    }
    case TTypeKind::tkEnumeration:
      return p.EnumType ? p.EnumType->NameOf(static_cast<int>(p.GetOrd(o))) : std::to_string(p.GetOrd(o));
    case TTypeKind::tkSet: {
      std::string text;
      const int64_t bits = p.GetOrd(o);
      for (int i = 0; p.EnumType && i < p.EnumType->Count(); ++i)
        if (bits & (int64_t(1) << i)) text += (text.empty() ? "" : ", ") + p.EnumType->NameOf(i);
      return "[" + text + "]";
    }
    case TTypeKind::tkFloat:
      return FloatToStr(static_cast<double>(p.GetFloat(o)));
    case TTypeKind::tkClass: {
      const auto* component = dynamic_cast<const TComponent*>(p.GetObj ? p.GetObj(o) : nullptr);
      return component ? component->Name() : std::string();
    }
    default:
      return IsText(p.Kind) && p.GetStr ? p.GetStr(o) : std::string();
  }
}

void SetValueText(const TPropertyRow& row, const std::string& text) {
  const TPropInfo& p = *row.Info;
  switch (p.Kind) {
    case TTypeKind::tkInteger: case TTypeKind::tkInt64: {
      int32_t value = 0;
      if (!(p.IdentToIntFn && p.IdentToIntFn(text, value)) && !TryStrToInt(text, value))
        throw EPropertyConvertError("'" + text + "' is not a valid integer value");
      p.SetOrd(row.Object, value);
      break;
    }
    case TTypeKind::tkEnumeration: {
      const int value = p.EnumType->ValueOf(text);
      if (value < 0) throw EPropertyConvertError("'" + text + "' is no value of " + p.EnumType->Name());
      p.SetOrd(row.Object, value);
      break;
    }
    case TTypeKind::tkFloat:
      p.SetFloat(row.Object, StrToFloat(text));
      break;
    default:
      p.SetStr(row.Object, text);
  }
}

class TDesignerWindow : public QDialog {
public:
  TDesignerWindow(TComponent& report, const std::function<void()>& save) : FSave(save) {
    setWindowTitle("ReruduDezuvev");
    setGeometry(100, 50, 600, 400);
    auto* layout = new QVBoxLayout(this);
    auto* splitter = new QSplitter(this);
    FTree = new QTreeWidget(splitter);
    FTree->setHeaderHidden(true);
    FTable = new QTableWidget(0, 2, splitter);
    FTable->setHorizontalHeaderLabels({"Property", "Value"});
    FTable->horizontalHeader()->setStretchLastSection(true);
    FTable->horizontalHeader()->resizeSection(0, 170);
    FTable->verticalHeader()->hide();
    layout->addWidget(splitter);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Close, this);
    layout->addWidget(buttons);

    AddNode(nullptr, report, report);
    FTree->expandAll();
    connect(FTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) { ShowProperties(item); });
    connect(FTable, &QTableWidget::cellChanged, this, [this](int row, int column) { Edit(row, column); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons->button(QDialogButtonBox::Save), &QPushButton::clicked, this, [this] { Save(); });
    FTree->setCurrentItem(FTree->topLevelItem(0));
  }

private:
  void AddNode(QTreeWidgetItem* parent, TComponent& component, TComponent& root) {
    const QString caption = QtText(component.Name()) + ": " + QtText(component.ClassName());
    auto* item = parent ? new QTreeWidgetItem(parent, {caption}) : new QTreeWidgetItem(FTree, {caption});
    item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(&component)));
    component.GetChildren([&](TComponent* child) { AddNode(item, *child, root); }, &root);
  }

  void ShowProperties(QTreeWidgetItem* item) {
    FRows.clear();
    if (item) CollectRows(static_cast<TComponent*>(item->data(0, Qt::UserRole).value<void*>()), "", FRows);
    FFilling = true;
    FTable->setRowCount(static_cast<int>(FRows.size()));
    for (int i = 0; i < static_cast<int>(FRows.size()); ++i) {
      auto* name = new QTableWidgetItem(QtText(FRows[i].Path));
      name->setFlags(Qt::ItemIsEnabled);
      FTable->setItem(i, 0, name);
      auto* value = new QTableWidgetItem(QtText(ValueText(FRows[i])));
      if (!IsEditable(*FRows[i].Info)) value->setFlags(Qt::ItemIsEnabled);
      FTable->setItem(i, 1, value);
    }
    FFilling = false;
  }

  void Edit(int row, int column) {
    if (FFilling || column != 1 || row >= static_cast<int>(FRows.size())) return;
    try {
      SetValueText(FRows[row], AnsiText(FTable->item(row, 1)->text()));
    } catch (const Exception& e) {
      QMessageBox::warning(this, windowTitle(), QtText(e.Message()));
    }
    FFilling = true;
    FTable->item(row, 1)->setText(QtText(ValueText(FRows[row])));
    FFilling = false;
  }

  void Save() {
    try {
      FSave();
    } catch (const Exception& e) {
      QMessageBox::critical(this, windowTitle(), QtText(e.Message()));
    }
  }

  std::function<void()> FSave;
  QTreeWidget* FTree;
  QTableWidget* FTable;
  std::vector<TPropertyRow> FRows;
  bool FFilling = false;
};

}  // namespace

void ShowDesignerWindow(TComponent& report, const std::function<void()>& save) {
  TDesignerWindow window(report, save);
  window.exec();
}
