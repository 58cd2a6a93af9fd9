/*
 * Puts a report's page viewer into a Qt window with toolbars, a scroll area and a status line.
 * User input goes to the TppViewer, whose events come back through TEvents and make the window
 * redraw the page or refresh its controls; the controls therefore follow the viewer and do not
 * lead it. The find bar works through a TppTextSearchEngine bound to the same viewer.
 * TppQtPreviewer owns both viewer and window, passes zoom and report on to them, and turns a modal
 * run, which is a nested event loop, into a modal result.
 */
#include "ui/PreviewWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "ui/QtForms.h"
#include "platform/ui/QtText.h"
#include "report/devices/ppTextSearch.h"
#include "report/devices/ppViewer.h"
#include "report/model/ppProducer.h"

namespace {

// Language strings of the find toolbar.
enum : int {
  kDoneString = 1046, kFoundString = 1048, kClearString = 1049, kEnterTextString = 1052,
  kShowBarString = 1054, kHideBarString = 1055, kFindFirstString = 1058, kFindLastString = 1059,
  kFindNextString = 1060, kFindPriorString = 1061, kShowAllString = 1062, kCaseSensitiveString = 1063,
  kFromCurrentPageString = 1056,
  kWholeWordString = 1064, kFindTextString = 1072
};

// Shows the page; clicks go to the viewer's clickable commands.
class TPageLabel : public QLabel {
public:
  explicit TPageLabel(TppViewer& aViewer) : FViewer(aViewer) {
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Without tracking, Qt sends move events just while a button is held, and the hand cursor
    // would not appear on hovering.
    setMouseTracking(true);
  }

protected:
  void mousePressEvent(QMouseEvent* aEvent) override {
    // The label has the pixmap's size and draws it from the top left, so a position in the label
    // is also a pixel of the page.
    FViewer.ClickAt(aEvent->position().toPoint().x(), aEvent->position().toPoint().y());
  }
  void mouseMoveEvent(QMouseEvent* aEvent) override {
    const QPoint p = aEvent->position().toPoint();
    setCursor(FViewer.IsOverClickable(p.x(), p.y()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
  }

private:
  TppViewer& FViewer;
};

}  // namespace

// The window of a preview form. The viewer's events reach it through a
// small TObject, as the viewer's events are method references.
class TPreviewWindow : public QWidget {
public:
  TPreviewWindow(TppQtPreviewer& aForm, TppViewer& aViewer);

  void RunModal();
  // Ends RunModal without closing the window, so closeEvent and its CloseQuery do not run.
  void Quit() { FLoop.quit(); }
  void UpdateClientSize();
  void ShowPage();
  void ShowState();
  // The report's text search settings: the find toolbar's options, and whether it is there.
  void ApplySearchSettings(const TppTextSearchSettings& aSettings);

protected:
  void closeEvent(QCloseEvent* aEvent) override;
  void keyPressEvent(QKeyEvent* aEvent) override;
  void resizeEvent(QResizeEvent* aEvent) override;

private:
  struct TEvents : TObject {
    TPreviewWindow* Window = nullptr;
    void Repaint(TObject*) { Window->ShowPage(); }
    void Changed(TObject*) { Window->ShowState(); }
  };

  void Zoom(int aIndex);
  QToolBar* CreateFindBar();
  void ShowFindBar(bool aVisible);
  void Find(bool (TppTextSearchEngine::*aStep)());

  TppQtPreviewer& FForm;
  TppViewer& FViewer;
  TEvents FEvents;
  QEventLoop FLoop;
  QScrollArea* FScroll = nullptr;
  TPageLabel* FPage = nullptr;
  QLabel* FStatus = nullptr;
  QSpinBox* FPageNo = nullptr;
  QComboBox* FZoom = nullptr;
  QSpinBox* FPercent = nullptr;
  QAction* FPrint = nullptr;
  QAction* FCancel = nullptr;
  TppTextSearchEngine FSearch;
  QAction* FFindText = nullptr;
  QToolBar* FFindBar = nullptr;
  QLineEdit* FFindEdit = nullptr;
  QAction* FCaseSensitive = nullptr;
  QAction* FWholeWord = nullptr;
  QAction* FShowAll = nullptr;
  QAction* FFromCurrentPage = nullptr;
  QLabel* FFound = nullptr;
};

TPreviewWindow::TPreviewWindow(TppQtPreviewer& aForm, TppViewer& aViewer)
    : FForm(aForm), FViewer(aViewer), FSearch(aViewer) {
  setWindowTitle(LanguageText(23));
  resize(900, 1000);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* tools = new QToolBar(this);
  layout->addWidget(tools);
  FPrint = tools->addAction(LanguageText(22), [this] { FViewer.Print(); });
  tools->addSeparator();
  FZoom = new QComboBox(tools);
  FZoom->setObjectName(QStringLiteral("Zoom"));
  // The order is shared: Zoom looks the index up in kSettings, and ShowState casts the viewer's
  // setting straight to an index. The last entry, 3, stands for the percentage in the box beside
  // it.
  FZoom->addItems({LanguageText(30), LanguageText(31), QStringLiteral("100%"), QStringLiteral("%")});
  tools->addWidget(FZoom);
  FPercent = new QSpinBox(tools);
  FPercent->setObjectName(QStringLiteral("ZoomPercentage"));
  // The box also clamps what ShowState puts in: a calculated zoom of 12 shows as 25%, while the
  // viewer keeps its own value.
  FPercent->setRange(25, 250);
  FPercent->setSuffix(QStringLiteral("%"));
  tools->addWidget(FPercent);
  tools->addSeparator();
  tools->addAction(LanguageText(13), [this] { FViewer.GotoFirstPage(); });
  tools->addAction(LanguageText(29), [this] { FViewer.PriorPage(); });
  FPageNo = new QSpinBox(tools);
  FPageNo->setObjectName(QStringLiteral("PageNo"));
  FPageNo->setRange(1, 99999);
  tools->addWidget(FPageNo);
  tools->addAction(LanguageText(15), [this] { FViewer.NextPage(); });
  tools->addAction(LanguageText(14), [this] { FViewer.GotoLastPage(); });
  tools->addSeparator();
  FFindText = tools->addAction(LanguageText(kFindTextString));
  FFindText->setCheckable(true);
  connect(FFindText, &QAction::toggled, this, [this](bool aOn) { ShowFindBar(aOn); });
  tools->addSeparator();
  FCancel = tools->addAction(LanguageText(5), [this] { FViewer.Cancel(); });
  tools->addAction(LanguageText(6), [this] { close(); });
  layout->addWidget(CreateFindBar());

  FScroll = new QScrollArea(this);
  FScroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  FPage = new TPageLabel(FViewer);
  FScroll->setWidget(FPage);
  layout->addWidget(FScroll, 1);
  FStatus = new QLabel(this);
  FStatus->setContentsMargins(4, 2, 4, 2);
  layout->addWidget(FStatus);

  // Set before the events are bound, as both handlers go through this pointer.
  FEvents.Window = this;
  FViewer.OnRepaint = TNotifyEvent(&FEvents, &TEvents::Repaint);
  FViewer.OnPageChange = TNotifyEvent(&FEvents, &TEvents::Changed);
  FViewer.OnStatusChange = TNotifyEvent(&FEvents, &TEvents::Changed);
  FViewer.OnPrintStateChange = TNotifyEvent(&FEvents, &TEvents::Changed);

  const auto scrolled = [this] {
    // Both positions are sent whichever bar moved, since the viewer takes them as one point.
    FViewer.SetScrollPosition(TPoint{FScroll->horizontalScrollBar()->value(), FScroll->verticalScrollBar()->value()});
  };
  connect(FScroll->horizontalScrollBar(), &QScrollBar::valueChanged, this, scrolled);
  connect(FScroll->verticalScrollBar(), &QScrollBar::valueChanged, this, scrolled);
  // activated comes from the user's choice alone, not from setCurrentIndex, so ShowState can set
  // the box without zooming again.
  connect(FZoom, &QComboBox::activated, this, [this](int aIndex) { Zoom(aIndex); });
  // editingFinished waits for Return or the loss of focus, so typing 150 does not zoom to a
  // half-typed number on the way.
  connect(FPercent, &QSpinBox::editingFinished, this, [this] { FViewer.SetZoomPercentage(FPercent->value()); });
  connect(FPageNo, &QSpinBox::editingFinished, this, [this] { FViewer.GotoPage(FPageNo->value()); });
  ShowState();
}

QToolBar* TPreviewWindow::CreateFindBar() {
  FFindBar = new QToolBar(this);
  FFindBar->setObjectName(QStringLiteral("FindBar"));
  FFindEdit = new QLineEdit(FFindBar);
  FFindEdit->setObjectName(QStringLiteral("FindText"));
  FFindEdit->setToolTip(LanguageText(kEnterTextString));
  FFindEdit->setMinimumWidth(160);
  FFindBar->addWidget(FFindEdit);
  FFound = new QLabel(FFindBar);
  FFound->setObjectName(QStringLiteral("Found"));
  FFound->setContentsMargins(6, 0, 6, 0);
  // Room for the text with a five-digit page number, the most the page box allows (99999), plus
  // the two margins of 6, so that the buttons beside it stay in place as the result changes.
  FFound->setMinimumWidth(FFound->fontMetrics().horizontalAdvance(LanguageText(kFoundString) + " 00000") + 12);
  FFindBar->addWidget(FFound);
  FFindBar->addAction(LanguageText(kFindFirstString), [this] { Find(&TppTextSearchEngine::FindFirst); });
  FFindBar->addAction(LanguageText(kFindPriorString), [this] { Find(&TppTextSearchEngine::FindPrior); });
  FFindBar->addAction(LanguageText(kFindNextString), [this] { Find(&TppTextSearchEngine::FindNext); });
  FFindBar->addAction(LanguageText(kFindLastString), [this] { Find(&TppTextSearchEngine::FindLast); });
  FFindBar->addSeparator();
  const auto option = [this](int aString) {
    QAction* action = FFindBar->addAction(LanguageText(aString));
    action->setCheckable(true);
    return action;
  };
  FCaseSensitive = option(kCaseSensitiveString);
  FWholeWord = option(kWholeWordString);
  FShowAll = option(kShowAllString);
  FFromCurrentPage = option(kFromCurrentPageString);
  // This option acts at once on the matches already marked; the other three are read at the next
  // Find.
  connect(FShowAll, &QAction::toggled, this, [this](bool aOn) {
    FSearch.ShowAll = aOn;
    FSearch.MarkAgain();
  });
  FFindBar->addAction(LanguageText(kClearString), [this] {
    FFindEdit->clear();
    FSearch.Clear();
    FFound->clear();
  });
  // Return goes on to the next match; a new text or new options start the search again.
  connect(FFindEdit, &QLineEdit::returnPressed, this, [this] { Find(nullptr); });
  // Hidden directly, because ShowFindBar would also clear the search and send a notification.
  // FFindText starts unchecked, which agrees with this.
  FFindBar->hide();
  return FFindBar;
}

void TPreviewWindow::ShowFindBar(bool aVisible) {
  FFindBar->setVisible(aVisible);
  // The page area changed: a whole page must fit it again.
  layout()->activate();
  // Before the window is shown its viewport has no settled size; RunModal and Show report the size
  // themselves after showing it.
  if (isVisible()) UpdateClientSize();
  FFindText->setToolTip(LanguageText(aVisible ? kHideBarString : kShowBarString));
  if (aVisible) FFindEdit->setFocus();
  if (!aVisible) FSearch.Clear();
  // Sent for hiding as well as for showing.
  FViewer.Notifier()->SendEventNotify(FViewer.Notifier(), TppEventID::evSearchPanelShown, nullptr);
}

void TPreviewWindow::ApplySearchSettings(const TppTextSearchSettings& aSettings) {
  FSearch.Assign(aSettings);
  FCaseSensitive->setChecked(aSettings.CaseSensitive);
  FWholeWord->setChecked(aSettings.WholeWord);
  // Blocked so that taking over the settings does not set off MarkAgain through the toggled
  // handler.
  const QSignalBlocker block(FShowAll);
  FShowAll->setChecked(aSettings.ShowAll);
  FFromCurrentPage->setChecked(aSettings.SearchFromCurrentPage);
  FFindEdit->setPlaceholderText(QtText(aSettings.DefaultString));
  FFindText->setVisible(aSettings.GetEnabled());
  // Visible counts just while the search is enabled; a disabled search hides the bar and its
  // button.
  const bool shown = aSettings.GetEnabled() && aSettings.GetVisible();
  FFindText->setChecked(shown);
  // setChecked reaches ShowFindBar only when the check changes. This call covers the other case,
  // such as a first report whose bar stays hidden: the button's tooltip is still to be set then.
  ShowFindBar(shown);
}

// Runs a step of the search with the toolbar's text and options; none goes
// on, or starts again when the text or the options changed.
void TPreviewWindow::Find(bool (TppTextSearchEngine::*aStep)()) {
  // The text and options must be in the engine before IsNewQuery and the step, which work from
  // them.
  FSearch.SearchString = AnsiText(FFindEdit->text());
  FSearch.CaseSensitive = FCaseSensitive->isChecked();
  FSearch.WholeWord = FWholeWord->isChecked();
  FSearch.ShowAll = FShowAll->isChecked();
  FSearch.SearchFromCurrentPage = FFromCurrentPage->isChecked();
  // Return passes no step: the first Return on a new text runs FindFirst, the next one with
  // nothing changed runs FindNext. The four buttons name their step and skip this choice.
  if (!aStep) aStep = FSearch.IsNewQuery() ? &TppTextSearchEngine::FindFirst : &TppTextSearchEngine::FindNext;
  const bool found = (FSearch.*aStep)();
  // The page number is read after the step, so it is the page on which the step left the viewer.
  FFound->setText(found ? LanguageText(kFoundString) + QStringLiteral(" %1").arg(FViewer.CurrentPageNo())
                        : LanguageText(kDoneString));
  FViewer.Notifier()->SendEventNotify(FViewer.Notifier(), TppEventID::evSearchPanelToggled, nullptr);
}

void TPreviewWindow::Zoom(int aIndex) {
  static const TppZoomSettingType kSettings[] = {TppZoomSettingType::zsWholePage, TppZoomSettingType::zsPageWidth,
                                                 TppZoomSettingType::zs100Percent};
  // Indexes 0 to 2 are fixed settings; 3, the "%" entry, falls through to the percentage box.
  if (aIndex >= 0 && aIndex < 3)
    FViewer.SetZoomSetting(kSettings[aIndex]);
  else
    FViewer.SetZoomPercentage(FPercent->value());
}

void TPreviewWindow::RunModal() {
  setWindowModality(Qt::ApplicationModal);
  show();
  UpdateClientSize();
  // The job starts once the window is on screen, as the form's activation.
  QTimer::singleShot(0, this, [this] {
    if (FForm.OnActivate) FForm.OnActivate(&FForm);
  });
  // Blocks until closeEvent or Quit ends the loop. A quit before exec would be lost and leave this
  // waiting, which is why OnActivate, which may close the form, is put off by the timer until the
  // loop runs.
  FLoop.exec();
}

void TPreviewWindow::UpdateClientSize() {
  // The size without scroll bars, so that showing one does not shrink the page again.
  const QSize size = FScroll->maximumViewportSize();
  FViewer.SetClientSize(size.width(), size.height());
}

void TPreviewWindow::ShowPage() {
  FPage->setPixmap(QPixmap::fromImage(BitmapImage(FViewer.ScreenDevice()->GetBitmap())));
  // The scroll area does not resize its widget, so the label takes the pixmap's size here. The
  // scroll bars' ranges depend on it, and they would clamp positions set earlier.
  FPage->resize(FPage->pixmap().size());
  // A new zoom starts at the top left, as the viewer's scroll position says.
  FScroll->horizontalScrollBar()->setValue(FViewer.GetScrollPosition().X);
  FScroll->verticalScrollBar()->setValue(FViewer.GetScrollPosition().Y);
  ShowState();
}

void TPreviewWindow::ShowState() {
  FStatus->setText(QtText(FViewer.Status()));
  // With no current page the number stays as it is, since the box cannot show less than 1.
  if (FViewer.CurrentPageNo() > 0) {
    const QSignalBlocker block(FPageNo);
    FPageNo->setValue(FViewer.CurrentPageNo());
  }
  const QSignalBlocker block(FZoom);
  FZoom->setCurrentIndex(static_cast<int>(FViewer.GetZoomSetting()));
  // Needs no blocker: setValue does not emit editingFinished, the one signal of this box that is
  // connected.
  FPercent->setValue(FViewer.CalculatedZoom());
  FPrint->setEnabled(!FViewer.Busy());
  FCancel->setEnabled(FViewer.Busy());
}

void TPreviewWindow::closeEvent(QCloseEvent* aEvent) {
  // A running job is cancelled before the form hears of the close. The close is then accepted in
  // every case, and quitting the loop does nothing if the window was opened by Show.
  if (FViewer.Busy()) FViewer.Cancel();
  FForm.CloseQuery();
  aEvent->accept();
  FLoop.quit();
}

void TPreviewWindow::keyPressEvent(QKeyEvent* aEvent) {
  // Keys arrive here when the focused child leaves them alone: Home in the find text moves its
  // cursor and does not turn to the first page.
  switch (aEvent->key()) {
    case Qt::Key_PageDown: FViewer.NextPage(); break;
    case Qt::Key_PageUp: FViewer.PriorPage(); break;
    case Qt::Key_Home: FViewer.GotoFirstPage(); break;
    case Qt::Key_End: FViewer.GotoLastPage(); break;
    case Qt::Key_Escape: close(); break;
    default: QWidget::keyPressEvent(aEvent); return;
  }
}

void TPreviewWindow::resizeEvent(QResizeEvent* aEvent) {
  QWidget::resizeEvent(aEvent);
  if (isVisible()) UpdateClientSize();
}

// The form.

IMPLEMENT_CLASSINFO(TppQtPreviewer, (TClassInfo::Define<TppQtPreviewer, TppCustomPreviewer>("TppQtPreviewer")))

TppQtPreviewer::TppQtPreviewer(TComponent* aOwner)
    : TppCustomPreviewer(aOwner), FViewer(new TppViewer(this)) {
  EnsureQtApplication();
  // Comes after EnsureQtApplication, as a QWidget cannot be made without a QApplication. The
  // window keeps references to the form and the viewer.
  FWindow = std::make_unique<TPreviewWindow>(*this, *FViewer);
  FViewer->SetZoomSetting(ZoomSetting());
}

TppQtPreviewer::~TppQtPreviewer() {
  // The viewer, a component of the form, outlives the window, and its events point into the
  // window's FEvents. They are unbound before the window goes, so that a late event finds no
  // destroyed object.
  FViewer->OnRepaint = {};
  FViewer->OnPageChange = {};
  FViewer->OnStatusChange = {};
  FViewer->OnPrintStateChange = {};
  FWindow.reset();
}

QWidget& TppQtPreviewer::Window() { return *FWindow; }

void TppQtPreviewer::ReportAssigned() {
  FViewer->SetReport(Report());
  // Without a report the viewer is given null and the find bar keeps its last settings.
  if (Report()) FWindow->ApplySearchSettings(*Report()->GetTextSearchSettings());
}

void TppQtPreviewer::SetZoomSetting(TppZoomSettingType aValue) {
  TppCustomPreviewer::SetZoomSetting(aValue);
  FViewer->SetZoomSetting(aValue);
}

void TppQtPreviewer::SetZoomPercentage(int aValue) {
  TppCustomPreviewer::SetZoomPercentage(aValue);
  // Only the percentage: the zoom setting comes separately.
  const TppZoomSettingType setting = FViewer->GetZoomSetting();
  FViewer->SetZoomPercentage(aValue);
  // Puts back the setting read before the call: with zsWholePage chosen, a percentage of 150
  // leaves zsWholePage chosen.
  FViewer->SetZoomSetting(setting);
}

void TppQtPreviewer::Show() {
  TppCustomPreviewer::Show();
  if (WindowState() == TWindowState::wsMaximized)
    FWindow->showMaximized();
  else
    FWindow->show();
  // Follows the showing, when the viewport has its real size. Show returns at once and does not
  // enter the window's loop.
  FWindow->UpdateClientSize();
}

TModalResult TppQtPreviewer::ShowModal() {
  // Clears the result of an earlier run, as Close keeps a result that is already set.
  SetModalResult(mrNone);
  if (WindowState() == TWindowState::wsMaximized) FWindow->setWindowState(Qt::WindowMaximized);
  FWindow->RunModal();
  // If nothing set a result, as may be when the user just closes the window, the answer is mrOk; a
  // run ended by Close gives mrCancel.
  return ModalResult() == mrNone ? mrOk : ModalResult();
}

void TppQtPreviewer::Close() {
  // Set before closing, because the close ends the loop and ShowModal then reads the result. One
  // chosen earlier is kept.
  if (ModalResult() == mrNone) SetModalResult(mrCancel);
  FWindow->close();
}
