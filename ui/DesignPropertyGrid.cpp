/*
 * Lists the published properties of an object as rows of path and value text, and turns edited
 * text back into property values. Show collects the rows and fills the cells, adding a combo box
 * where Choices has something to offer. Typing in a cell and choosing in a box both end in Edit,
 * which hands the change to OnChange, or runs it directly, and shows the cells again later. FRows
 * runs parallel to the table rows, and FFilling keeps the grid's own filling from being taken for
 * user input.
 */
#include "ui/DesignPropertyGrid.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLineEdit>
#include <QTimer>

#include "platform/core/Application.h"
#include "platform/core/Component.h"
#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "platform/core/SysUtils.h"
#include "platform/core/TypInfo.h"
#include "platform/graphics/Graphics.h"
#include "platform/ui/QtText.h"
#include "report/data/ppCustomDataPipeline.h"
#include "report/data/ppDataPipeline.h"
#include "report/model/ppCustomReport.h"

namespace {

bool IsText(TTypeKind aKind) {
  return aKind == TTypeKind::tkString || aKind == TTypeKind::tkLString || aKind == TTypeKind::tkWString;
}

bool IsPipeline(const TPropInfo& aInfo) {
  return aInfo.Kind == TTypeKind::tkClass && aInfo.PropClass() &&
         aInfo.PropClass()->InheritsFrom(TppDataPipeline::ClassInfo());
}

// Needs a writable property of a kind that SetValue can parse. A tkChar value is shown by
// ValueText but stays read-only, as do class properties other than pipelines.
bool IsEditable(const TPropInfo& aInfo) {
  if (!aInfo.IsWritable()) return false;
  switch (aInfo.Kind) {
    case TTypeKind::tkInteger: case TTypeKind::tkInt64: case TTypeKind::tkEnumeration: case TTypeKind::tkFloat:
    case TTypeKind::tkSet:
      return true;
    case TTypeKind::tkClass:
      return IsPipeline(aInfo);
    default:
      return IsText(aInfo.Kind);
  }
}

bool EndsWith(const std::string& aText, const std::string& aEnd) {
  return aText.size() >= aEnd.size() && aText.compare(aText.size() - aEnd.size(), aEnd.size(), aEnd) == 0;
}

// Gives the text form used for the cell and for Edit's test whether anything changed. For editable
// kinds it has to match what SetValue reads back.
std::string ValueText(const TObject* aObject, const TPropInfo& aInfo) {
  switch (aInfo.Kind) {
    case TTypeKind::tkInteger: case TTypeKind::tkInt64: case TTypeKind::tkChar: {
      const int64_t value = aInfo.GetOrd(aObject);
      std::string ident;
      // A named value shows its name; one without a name falls through to the decimal number.
      if (aInfo.IntToIdentFn && aInfo.IntToIdentFn(static_cast<int32_t>(value), ident)) return ident;
      return std::to_string(value);
    }
    case TTypeKind::tkEnumeration:
      return aInfo.EnumType ? aInfo.EnumType->NameOf(static_cast<int>(aInfo.GetOrd(aObject)))
                            : std::to_string(aInfo.GetOrd(aObject));
    case TTypeKind::tkSet: {
      std::string text;
      const int64_t bits = aInfo.GetOrd(aObject);
      // Bit i stands for the enum value i: with the names A, B, C, the bits 5 (1 + 4) give "[A,
      // C]", and 0 gives "[]".
      for (int i = 0; aInfo.EnumType && i < aInfo.EnumType->Count(); ++i)
        if (bits & (int64_t(1) << i)) text += (text.empty() ? "" : ", ") + aInfo.EnumType->NameOf(i);
      return "[" + text + "]";
    }
    case TTypeKind::tkFloat:
      return FloatToStr(static_cast<double>(aInfo.GetFloat(aObject)));
    case TTypeKind::tkClass: {
      const auto* component = dynamic_cast<const TComponent*>(aInfo.GetObj ? aInfo.GetObj(aObject) : nullptr);
      return component ? component->Name() : std::string();
    }
    default:
      return IsText(aInfo.Kind) && aInfo.GetStr ? aInfo.GetStr(aObject) : std::string();
  }
}

// Reverse of the set text: "[A, C]" becomes 1 | 4 = 5. The brackets may be missing and empty parts
// are skipped, so "[]" and an empty text both give 0. An unknown name raises before anything is
// stored.
int64_t SetBits(const TEnumInfo& aType, const std::string& aText) {
  std::string inner = Trim(aText);
  if (!inner.empty() && inner.front() == '[') inner.erase(0, 1);
  if (!inner.empty() && inner.back() == ']') inner.pop_back();
  int64_t bits = 0;
  size_t start = 0;
  while (start <= inner.size()) {
    // Without a further comma the part ends at the end of the text; start then becomes size + 1,
    // which ends the loop.
    const size_t comma = std::min(inner.find(',', start), inner.size());
    const std::string name = Trim(inner.substr(start, comma - start));
    if (!name.empty()) {
      const int value = aType.ValueOf(name);
      if (value < 0) throw EPropertyConvertError("'" + name + "' is no value of " + aType.Name());
      bits |= int64_t(1) << value;
    }
    start = comma + 1;
  }
  return bits;
}

// The colours that have names, in the order of the colour table.
std::vector<std::string> ColorNames() {
  static const TColor kColors[] = {clBlack, clMaroon, clGreen, clOlive, clNavy,  clPurple, clTeal,  clGray,
                                   clSilver, clRed,   clLime,  clYellow, clBlue, clFuchsia, clAqua, clWhite};
  std::vector<std::string> names;
  for (TColor color : kColors) {
    std::string ident;
    if (ColorToIdent(color, ident)) names.push_back(ident);
  }
  return names;
}

}  // namespace

TDesignPropertyGrid::TDesignPropertyGrid(TppCustomReport& aReport, QWidget* aParent)
    : QTableWidget(0, 2, aParent), FReport(aReport) {
  setObjectName(QStringLiteral("Properties"));
  setHorizontalHeaderLabels({QStringLiteral("Property"), QStringLiteral("Value")});
  horizontalHeader()->setStretchLastSection(true);
  horizontalHeader()->resizeSection(0, 120);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
  verticalHeader()->hide();
  // The signal also comes when the program sets an item, so without the FFilling test Show would
  // start an edit for each value it fills in.
  connect(this, &QTableWidget::cellChanged, this, [this](int aRow, int aColumn) {
    if (!FFilling && aColumn == 1) Edit(aRow, AnsiText(item(aRow, 1)->text()));
  });
}

// Walks the properties depth first and joins names with dots, so that Name inside a Font object
// gets the path "Font.Name". Nesting stops at three levels below the shown object, which also
// bounds objects that refer back to each other; a deeper object, like a null one, gets a single
// row with an empty value.
void TDesignPropertyGrid::Collect(TObject* aObject, const std::string& aPrefix, int aDepth) {
  for (const TPropInfo* p : aObject->ClassType().Properties()) {
    if (p->Kind == TTypeKind::tkMethod) continue;
    const std::string path = aPrefix + p->Name;
    if (p->Kind == TTypeKind::tkClass && !IsPipeline(*p)) {
      TObject* nested = p->GetObj ? p->GetObj(aObject) : nullptr;
      // Owned settings objects show their own properties; references to other components show by name.
      if (nested && !dynamic_cast<TComponent*>(nested) && aDepth < 3) {
        Collect(nested, path + ".", aDepth + 1);
        continue;
      }
    }
    // The row keeps the object that directly holds the property, which may be a nested one, so
    // reading and writing need no path lookup. The pointers are not owned and must stay valid
    // until the rows are collected again.
    FRows.push_back({path, aObject, p});
  }
}

// Null empties the grid. The rows are collected before the cells are touched, since their number
// sets the row count.
void TDesignPropertyGrid::Show(TObject* aObject) {
  FObject = aObject;
  FRows.clear();
  if (aObject) Collect(aObject, "", 0);
  FFilling = true;
  clearContents();
  setRowCount(static_cast<int>(FRows.size()));
  for (int i = 0; i < static_cast<int>(FRows.size()); ++i) {
    auto* name = new QTableWidgetItem(QtText(FRows[i].Path));
    // Enabled alone leaves out the editable flag, so names can't be typed over; read-only values
    // below get the same.
    name->setFlags(Qt::ItemIsEnabled);
    setItem(i, 0, name);
    auto* value = new QTableWidgetItem(QtText(ValueText(FRows[i].Object, *FRows[i].Info)));
    if (!IsEditable(*FRows[i].Info)) value->setFlags(Qt::ItemIsEnabled);
    setItem(i, 1, value);
    // The value item must be in place by now, because Editor reads the current text from it.
    if (IsEditable(*FRows[i].Info))
      if (QWidget* editor = Editor(i)) setCellWidget(i, 1, editor);
  }
  FFilling = false;
}

int TDesignPropertyGrid::RowOf(const std::string& aPath) const {
  for (int i = 0; i < static_cast<int>(FRows.size()); ++i)
    if (SameText(FRows[i].Path, aPath)) return i;
  return -1;
}

// The values a row offers in a list, and whether only those may be chosen.
std::vector<std::string> TDesignPropertyGrid::Choices(const TRow& aRow, bool& aFixed) const {
  const TPropInfo& p = *aRow.Info;
  aFixed = true;
  if (p.Kind == TTypeKind::tkEnumeration && p.EnumType) return p.EnumType->Names();
  if (IsPipeline(p)) {
    // The empty first entry means no pipeline; SetValue turns it into a null reference.
    std::vector<std::string> names{""};
    for (TppDataPipeline* pipeline : TppDataPipelineList(&FReport).Pipelines()) names.push_back(pipeline->Name());
    return names;
  }
  // From here on the lists are only suggestions and other text may be typed, such as a number for
  // a colour without a name.
  aFixed = false;
  if (p.Kind == TTypeKind::tkInteger && EndsWith(aRow.Path, "Color")) return ColorNames();
  if (IsText(p.Kind) && EndsWith(aRow.Path, "Font.Name")) {
    std::vector<std::string> names;
    for (const QString& family : QFontDatabase::families()) names.push_back(AnsiText(family));
    return names;
  }
  if (IsText(p.Kind) && SameText(p.Name, "DataField")) {
    std::vector<std::string> names;
    // The field names come from the pipeline set on the same object; without one the list is empty
    // and the row stays a plain text cell.
    const TPropInfo* pipelineInfo = GetPropInfo(aRow.Object, "DataPipeline");
    auto* pipeline = pipelineInfo && pipelineInfo->GetObj
                         ? dynamic_cast<TppDataPipeline*>(pipelineInfo->GetObj(aRow.Object))
                         : nullptr;
    if (pipeline) pipeline->GetFieldNames(names);
    return names;
  }
  return {};
}

QWidget* TDesignPropertyGrid::Editor(int aRow) {
  bool fixed = true;
  const std::vector<std::string> choices = Choices(FRows[aRow], fixed);
  if (choices.empty()) return nullptr;
  auto* box = new QComboBox(this);
  box->setEditable(!fixed);
  for (const std::string& choice : choices) box->addItem(QtText(choice));
  const QString current = item(aRow, 1)->text();
  // A value outside the list is added, because a box that isn't editable can only show text it
  // holds as an entry.
  if (box->findText(current) < 0) box->addItem(current);
  box->setCurrentText(current);
  const auto chosen = [this, box, aRow] {
    // The cell item still holds the value as last shown, so leaving the box without a change
    // starts no edit.
    if (!FFilling && box->currentText() != item(aRow, 1)->text()) Edit(aRow, AnsiText(box->currentText()));
  };
  // Unlike a change of index, activated is sent only for a choice by the user, not for the
  // setCurrentText above.
  connect(box, &QComboBox::activated, this, chosen);
  if (box->isEditable()) connect(box->lineEdit(), &QLineEdit::editingFinished, this, chosen);
  return box;
}

void TDesignPropertyGrid::SetValue(const TRow& aRow, const std::string& aText) {
  const TPropInfo& p = *aRow.Info;
  switch (p.Kind) {
    case TTypeKind::tkInteger: case TTypeKind::tkInt64: {
      int32_t value = 0;
      // A name is tried first, then a number; the error is raised only when both fail.
      if (!(p.IdentToIntFn && p.IdentToIntFn(aText, value)) && !TryStrToInt(aText, value))
        throw EPropertyConvertError("'" + aText + "' is not a valid integer value");
      p.SetOrd(aRow.Object, value);
      break;
    }
    case TTypeKind::tkEnumeration: {
      const int value = p.EnumType->ValueOf(aText);
      if (value < 0) throw EPropertyConvertError("'" + aText + "' is no value of " + p.EnumType->Name());
      p.SetOrd(aRow.Object, value);
      break;
    }
    case TTypeKind::tkSet:
      p.SetOrd(aRow.Object, SetBits(*p.EnumType, aText));
      break;
    case TTypeKind::tkFloat:
      p.SetFloat(aRow.Object, StrToFloat(aText));
      break;
    case TTypeKind::tkClass:
      p.SetObj(aRow.Object, aText.empty() ? nullptr : TppDataPipelineList(&FReport).GetDataPipelineForName(aText));
      break;
    default:
      p.SetStr(aRow.Object, aText);
  }
}

// Ignores rows out of range and read-only ones. Text equal to the present value returns early,
// without a change, a notification or a refresh.
void TDesignPropertyGrid::Edit(int aRow, const std::string& aText) {
  if (aRow < 0 || aRow >= static_cast<int>(FRows.size()) || !IsEditable(*FRows[aRow].Info)) return;
  // A copy, so that the row stays usable if FRows is rebuilt while the change runs.
  const TRow row = FRows[aRow];
  try {
    // The value is checked before the change is recorded, so that a refused one leaves no undo step.
    if (ValueText(row.Object, *row.Info) == aText) return;
    // Holds row and aText by reference, so an OnChange handler must run it before returning and
    // not keep it for later.
    const auto change = [&] { SetValue(row, aText); };
    if (OnChange)
      OnChange(change);
    else
      change();
  } catch (const Exception& e) {
    Application::ShowException(e);
  }
  // Also reached after a refused value, once its message has been shown.
  if (OnChanged) OnChanged();
  // Later: the editor that asked may be among the cells shown again.
  QTimer::singleShot(0, this, [this] { Refresh(); });
}
