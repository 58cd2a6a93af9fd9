/*
 * Opens a modal window for editing a report, with the page view, a property grid and an object
 * tree kept on the same object. Edits from tools, view and grid run through the history, which
 * makes undo and the question about unsaved changes possible. After each edit the view is rebuilt,
 * the tree refilled and the selection found again by name. Undo and redo replace the report's
 * objects, so pointers held by grid, view and tree must be dropped or renewed then. Window place
 * and grid settings are read at the start and written on closing.
 */
#include "ui/DesignerWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <string>
#include <vector>

#include "platform/core/Application.h"
#include "platform/core/Exception.h"
#include "platform/core/IniFiles.h"
#include "platform/ui/QtText.h"
#include "report/model/ppBand.h"
#include "report/model/ppComponent.h"
#include "report/model/ppCustomReport.h"
#include "report/model/ppUnits.h"
#include "report/model/ppUtils.h"
#include "report/templates/ppTemplate.h"
#include "ui/DesignHistory.h"
#include "ui/DesignPropertyGrid.h"
#include "ui/DesignView.h"
#include "ui/QtForms.h"

namespace {

// Language strings of the designer.
enum : int {
  kClose = 6, kBringToFront = 161, kDBText = 167, kImage = 170, kLabel = 172, kLine = 174, kMemo = 175,
  kSendToBack = 177, kShape = 178, kReady = 180, kPreview = 186, kSaveChanges = 274, kSave = 362, kUndo = 364,
  kDelete = 547, kGrid = 635
};

// What the add tools make: the class, its tool's string, and its size in pixels.
struct TNewComponent {
  const char* ClassName;
  int Caption;
  int Width, Height;
};
// The tool actions keep references to these entries, which works because the table lasts as long
// as the program.
constexpr TNewComponent kNewComponents[] = {
    {"TppLabel", kLabel, 64, 17},   {"TppDBText", kDBText, 64, 17}, {"TppMemo", kMemo, 120, 48},
    {"TppLine", kLine, 120, 8},     {"TppShape", kShape, 64, 48},   {"TppImage", kImage, 64, 64},
};

int32_t Microns(int aPixels, int aDirection) {
  return ppToMMThousandths(TppUnitType::utScreenPixels, aDirection, nullptr, static_cast<float>(aPixels));
}

// Listens to view, grid and tree and passes each one's changes to the other two. The report is
// held by reference and must outlive the window.
class TDesignerWindow : public QDialog {
public:
  TDesignerWindow(TppCustomReport& aReport, std::function<void()> aSave, std::filesystem::path aSettingsFile);

protected:
  void closeEvent(QCloseEvent* aEvent) override;

private:
  void CreateTools();
  void Change(const std::function<void()>& aChange);
  void Changed();
  void Step(void (TDesignHistory::*aStep)());
  void Add(const TNewComponent& aKind);
  void DeleteSelection();
  void Order(bool aToFront);
  void Save();
  void Preview();
  void FillTree();
  void ShowChosen();
  void TreeChosen(QTreeWidgetItem* aItem);
  void UpdateTools();
  void ReadSettings();
  void WriteSettings();
  std::vector<std::string> SelectedNames() const;
  void SelectNames(const std::vector<std::string>& aNames);

  TppCustomReport& FReport;
  // Signals failure by throwing; a normal return counts as saved.
  std::function<void()> FSave;
  std::filesystem::path FSettingsFile;
  TDesignHistory FHistory;
  TDesignView* FView = nullptr;
  TDesignPropertyGrid* FGrid = nullptr;
  QTreeWidget* FTree = nullptr;
  QLabel* FStatus = nullptr;
  QAction* FUndo = nullptr;
  QAction* FRedo = nullptr;
  QAction* FDelete = nullptr;
  QAction* FGridAction = nullptr;
  // Set while code fills the tree or moves its current item, so that TreeChosen does not take this
  // for a choice by the user.
  bool FSyncing = false;
};

TDesignerWindow::TDesignerWindow(TppCustomReport& aReport, std::function<void()> aSave,
                                 std::filesystem::path aSettingsFile)
    : FReport(aReport), FSave(std::move(aSave)), FSettingsFile(std::move(aSettingsFile)), FHistory(aReport) {
  setObjectName(QStringLiteral("Designer"));
  setWindowTitle(QStringLiteral("ReruduDezuvev"));
  setWindowFlag(Qt::WindowMaximizeButtonHint);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);

  FView = new TDesignView(aReport);
  FGrid = new TDesignPropertyGrid(aReport);
  FTree = new QTreeWidget;
  FTree->setObjectName(QStringLiteral("Objects"));
  FTree->setHeaderHidden(true);
  // Needs the layout, to which it adds the toolbar above the rest, and the view, whose snap
  // setting it reads.
  CreateTools();

  auto* splitter = new QSplitter(this);
  auto* scroll = new QScrollArea(splitter);
  scroll->setObjectName(QStringLiteral("DesignArea"));
  scroll->setWidget(FView);
  scroll->setBackgroundRole(QPalette::Dark);
  auto* side = new QSplitter(Qt::Vertical, splitter);
  side->addWidget(FTree);
  side->addWidget(FGrid);
  splitter->setStretchFactor(0, 1);
  splitter->setSizes({360, 240});
  layout->addWidget(splitter, 1);
  FStatus = new QLabel(LanguageText(kReady), this);
  FStatus->setContentsMargins(4, 2, 4, 2);
  layout->addWidget(FStatus);

  FView->OnChange = [this](const std::function<void()>& aChange) { Change(aChange); };
  // The view has already rebuilt itself by now. The grid needs the Refresh because ShowChosen does
  // not fill it again while the object stays the same.
  FView->OnChanged = [this] {
    Changed();
    FGrid->Refresh();
  };
  FView->OnSelectionChanged = [this] { ShowChosen(); };
  FGrid->OnChange = [this](const std::function<void()>& aChange) { Change(aChange); };
  FGrid->OnChanged = [this] {
    // The grid knows nothing of the view, so its edits have to be redrawn here, before Changed
    // reads the selection.
    FView->Rebuild();
    Changed();
  };
  connect(FTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* aItem) { TreeChosen(aItem); });

  // The tree must be filled before ShowChosen looks for the chosen object in it. The settings come
  // last, as they set the grid action and the view.
  FillTree();
  ShowChosen();
  UpdateTools();
  ReadSettings();
}

void TDesignerWindow::CreateTools() {
  auto* tools = new QToolBar(this);
  layout()->addWidget(tools);
  tools->addAction(LanguageText(kSave), this, [this] { Save(); })->setShortcut(QKeySequence::Save);
  FUndo = tools->addAction(LanguageText(kUndo), this, [this] { Step(&TDesignHistory::Undo); });
  FUndo->setShortcut(QKeySequence::Undo);
  FRedo = tools->addAction(QStringLiteral("Redo"), this, [this] { Step(&TDesignHistory::Redo); });
  FRedo->setShortcut(QKeySequence::Redo);
  tools->addSeparator();
  for (const TNewComponent& kind : kNewComponents)
    tools->addAction(LanguageText(kind.Caption), this, [this, &kind] { Add(kind); });
  FDelete = tools->addAction(LanguageText(kDelete), this, [this] { DeleteSelection(); });
  FDelete->setShortcut(QKeySequence::Delete);
  tools->addAction(LanguageText(kBringToFront), this, [this] { Order(true); });
  tools->addAction(LanguageText(kSendToBack), this, [this] { Order(false); });
  tools->addSeparator();
  FGridAction = tools->addAction(LanguageText(kGrid));
  FGridAction->setCheckable(true);
  FGridAction->setChecked(FView->SnapToGrid);
  // Also runs when ReadSettings changes the check mark, which is how the stored setting reaches
  // the view.
  connect(FGridAction, &QAction::toggled, this, [this](bool aOn) {
    FView->SnapToGrid = aOn;
    FView->update();
  });
  tools->addSeparator();
  tools->addAction(LanguageText(kPreview), this, [this] { Preview(); });
  tools->addAction(LanguageText(kClose), this, [this] { close(); });
}

// Changes and the history.

void TDesignerWindow::Change(const std::function<void()>& aChange) { FHistory.Change(aChange); }

// Names are read after the edit, so a component just renamed is found under its new name.
void TDesignerWindow::Changed() {
  const std::vector<std::string> names = SelectedNames();
  FillTree();
  SelectNames(names);
  UpdateTools();
}

void TDesignerWindow::Step(void (TDesignHistory::*aStep)()) {
  // Taken before the step, while the selected components still exist; afterwards only their names
  // are of use. A component missing from the restored report drops out of the selection.
  const std::vector<std::string> names = SelectedNames();
  try {
    (FHistory.*aStep)();
  } catch (const Exception& e) {
    Application::ShowException(e);
  }
  // The report's objects are new ones now.
  FGrid->Show(nullptr);
  FView->Select({});
  FView->Rebuild();
  FillTree();
  SelectNames(names);
  UpdateTools();
}

std::vector<std::string> TDesignerWindow::SelectedNames() const {
  std::vector<std::string> names;
  for (TppComponent* c : FView->Selection()) names.push_back(c->Name());
  return names;
}

void TDesignerWindow::SelectNames(const std::vector<std::string>& aNames) {
  std::vector<TppComponent*> found;
  // Going by name first keeps the order of the selection, so the same component stays first and is
  // shown in the grid. Names that are not found are skipped.
  for (const std::string& name : aNames)
    for (int b = 0; b < FReport.BandCount(); ++b)
      for (int i = 0; i < FReport.Bands(b)->ObjectCount(); ++i)
        if (FReport.Bands(b)->Objects(i)->Name() == name) found.push_back(FReport.Bands(b)->Objects(i));
  FView->Select(found);
  // Select makes no callback, so grid and tree are brought along here.
  ShowChosen();
}

void TDesignerWindow::Add(const TNewComponent& aKind) {
  TppBand* band = FView->CurrentBand();
  if (!band) return;
  TppComponent* added = nullptr;
  try {
    Change([&] {
      TComponent* owner = FReport.Owner();
      auto* component = dynamic_cast<TppComponent*>(FindClass(aKind.ClassName).Create(owner));
      if (!component) throw Exception(std::string("Cannot create a ") + aKind.ClassName);
      // Skipping three characters drops the Tpp, so TppLabel asks for a unique name based on
      // ppLabel.
      component->SetName(ppGetUniqueName(owner, std::string("pp") + (aKind.ClassName + 3), component));
      component->SetBand(band);
      // Pixels from the band's top left. With no spot clicked and a grid of 8, a label goes to (8,
      // 8), 64 by 17 pixels.
      const QPoint place = FView->PlacePoint();
      component->SetmmBounds(Microns(place.x(), ppHorizontal), Microns(place.y(), ppVertical),
                             Microns(aKind.Width, ppHorizontal), Microns(aKind.Height, ppVertical));
      if (std::string(aKind.ClassName) == "TppLabel") component->SetCaption(component->GetUserName());
      added = component;
    });
  } catch (const Exception& e) {
    // After a failure there is nothing to select, so the view is left as it was.
    Application::ShowException(e);
    return;
  }
  FView->Rebuild();
  FView->Select({added});
  Changed();
}

void TDesignerWindow::DeleteSelection() {
  // A copy, since emptying the selection below would empty a reference too. Grid and view let go
  // of the components before they are deleted, so that neither is left with a dead pointer.
  const std::vector<TppComponent*> doomed = FView->Selection();
  if (doomed.empty()) return;
  FGrid->Show(nullptr);
  FView->Select({});
  Change([&] {
    for (TppComponent* c : doomed) delete c;
  });
  FView->Rebuild();
  Changed();
}

void TDesignerWindow::Order(bool aToFront) {
  const std::vector<TppComponent*> chosen = FView->Selection();
  if (chosen.empty()) return;
  Change([&] {
    for (TppComponent* c : chosen) aToFront ? c->BringToFront() : c->SendToBack();
  });
  // The order of a band's objects decides which is drawn on top and which a click finds, so the
  // view has to draw again.
  FView->Rebuild();
  Changed();
}

void TDesignerWindow::Save() {
  try {
    FSave();
    // Reached only if saving did not throw. After a failure the report still counts as modified,
    // and closeEvent relies on that.
    FHistory.Saved();
    // Where the template went.
    if (auto* storage = dynamic_cast<TppCustomTemplate*>(FReport.GetTemplate()))
      FStatus->setText(QtText(storage->Description()));
  } catch (const Exception& e) {
    Application::ShowException(e);
  }
}

// The report as it prints, on the screen; the report's device comes back afterwards.
void TDesignerWindow::Preview() {
  // The device is switched outside Change, so a preview leaves no step in the history. The catch
  // falls through to the line that restores the device.
  const std::string device = FReport.GetDeviceType();
  try {
    FReport.SetDeviceType("Screen");
    FReport.Print();
  } catch (const Exception& e) {
    Application::ShowException(e);
  }
  FReport.SetDeviceType(device);
}

// The tree of the report's objects and the chosen one.

void TDesignerWindow::FillTree() {
  // Clearing and filling can move the tree's current item, which would otherwise arrive in
  // TreeChosen as a choice.
  FSyncing = true;
  FTree->clear();
  const auto add = [](QTreeWidgetItem* aParent, TComponent& aComponent) {
    auto* item = new QTreeWidgetItem(aParent, {QtText(aComponent.Name()) + ": " + QtText(aComponent.ClassName())});
    // Stored as a TComponent pointer and read back as one. A void pointer must return to the type
    // it came from, as a base class can lie at another address within the object; hence also the
    // double cast for the report.
    item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(&aComponent)));
    return item;
  };
  auto* root = new QTreeWidgetItem(FTree, {QtText(FReport.Name()) + ": " + QtText(FReport.ClassName())});
  root->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(static_cast<TComponent*>(&FReport))));
  for (int b = 0; b < FReport.BandCount(); ++b) {
    QTreeWidgetItem* band = add(root, *FReport.Bands(b));
    for (int i = 0; i < FReport.Bands(b)->ObjectCount(); ++i) add(band, *FReport.Bands(b)->Objects(i));
  }
  FTree->expandAll();
  FSyncing = false;
}

// The grid and the tree follow the view's selection: its first component, else the band clicked last.
void TDesignerWindow::ShowChosen() {
  TComponent* chosen = FView->Selection().empty() ? static_cast<TComponent*>(FView->CurrentBand())
                                                  : FView->Selection().front();
  // A report without bands shows its own properties.
  if (!chosen) chosen = &FReport;
  // An object already shown is not filled in again, so its editors stay in place.
  if (FGrid->Shown() != chosen) FGrid->Show(chosen);
  FSyncing = true;
  for (QTreeWidgetItemIterator it(FTree); *it; ++it)
    if ((*it)->data(0, Qt::UserRole).value<void*>() == static_cast<void*>(chosen)) FTree->setCurrentItem(*it);
  FSyncing = false;
  UpdateTools();
}

void TDesignerWindow::TreeChosen(QTreeWidgetItem* aItem) {
  if (FSyncing || !aItem) return;
  auto* chosen = static_cast<TComponent*>(aItem->data(0, Qt::UserRole).value<void*>());
  auto* component = dynamic_cast<TppComponent*>(chosen);
  // For a band or the report this empties the selection. As Select does not call back, choosing
  // the root leaves the report in the grid instead of the current band that ShowChosen would pick.
  FView->Select(component ? std::vector<TppComponent*>{component} : std::vector<TppComponent*>{});
  if (auto* band = dynamic_cast<TppBand*>(chosen)) FView->SetCurrentBand(band);
  FGrid->Show(chosen);
  UpdateTools();
}

void TDesignerWindow::UpdateTools() {
  FUndo->setEnabled(FHistory.CanUndo());
  FRedo->setEnabled(FHistory.CanRedo());
  FDelete->setEnabled(!FView->Selection().empty());
}

// Closing asks about unsaved changes; the window's place is kept.
void TDesignerWindow::closeEvent(QCloseEvent* aEvent) {
  if (FHistory.Modified()) {
    std::string question = ppLoadStr(kSaveChanges);
    const size_t at = question.find("<reportname>");
    // Twelve is the length of the placeholder; a text without it is shown unchanged.
    if (at != std::string::npos) question.replace(at, 12, FReport.Name());
    const int answer = Application::MessageBox(question, "ReruduDezuvev", MB_YESNOCANCEL | MB_ICONQUESTION);
    // Cancel keeps the window open; No goes on to close without saving.
    if (answer == IDCANCEL) return aEvent->ignore();
    if (answer == IDYES) {
      Save();
      if (FHistory.Modified()) return aEvent->ignore();  // the save failed
    }
  }
  WriteSettings();
  aEvent->accept();
  // The base class hides the dialog, which ends the exec in ShowDesignerWindow.
  QDialog::closeEvent(aEvent);
}

// Settings.

void TDesignerWindow::ReadSettings() {
  // The default is 600 by 400 in the middle of the primary screen. A stored place replaces it only
  // if width and height are both positive, so a missing entry, read as 0, keeps the default.
  resize(600, 400);
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  try {
    TMemIniFile ini(FSettingsFile.string());
    const int width = ini.ReadInteger("Window", "Width", 0), height = ini.ReadInteger("Window", "Height", 0);
    if (width > 0 && height > 0)
      setGeometry(ini.ReadInteger("Window", "Left", x()), ini.ReadInteger("Window", "Top", y()), width, height);
    if (ini.ReadBool("Window", "Maximized", false)) setWindowState(Qt::WindowMaximized);
    // Held between 1 and 96, whatever the file says; at 1, Snap leaves positions as they are.
    FView->GridSize = std::clamp(ini.ReadInteger("Grid", "Size", FView->GridSize), 1, 96);
    FGridAction->setChecked(ini.ReadBool("Grid", "Snap", FView->SnapToGrid));
  } catch (const Exception&) {
    // Unreadable settings leave the defaults.
  }
}

void TDesignerWindow::WriteSettings() {
  try {
    TMemIniFile ini(FSettingsFile.string());
    // The place the window has when not maximized, so that restoring a maximized window next time
    // returns it to its former size.
    const QRect place = normalGeometry();
    ini.WriteInteger("Window", "Left", place.x());
    ini.WriteInteger("Window", "Top", place.y());
    ini.WriteInteger("Window", "Width", place.width());
    ini.WriteInteger("Window", "Height", place.height());
    ini.WriteBool("Window", "Maximized", isMaximized());
    ini.WriteInteger("Grid", "Size", FView->GridSize);
    ini.WriteBool("Grid", "Snap", FView->SnapToGrid);
    // The values are held in memory until this call writes the file.
    ini.UpdateFile();
  } catch (const Exception&) {
    // A settings folder that cannot be written keeps the window from remembering, nothing more.
  }
}

}  // namespace

// Returns only when the window has closed, so the report has to stay alive for the whole call.
void ShowDesignerWindow(TppCustomReport& report, const std::function<void()>& save,
                        const std::filesystem::path& settingsFile) {
  TDesignerWindow window(report, save, settingsFile);
  window.exec();
}
