/*
 * Draws a report's bands one below the other and lets the user select, move and resize their
 * components with mouse and keys. Rebuild renders each band to an image and notes where it starts;
 * painting and hit tests then work from those images and positions, so they are out of date until
 * Rebuild runs after a change. A mouse press decides the kind of drag, moves only update the
 * present point, and the release works out the result. Edits made here pass through Change, which
 * runs them, rebuilds and then tells the listener. The report keeps thousandths of a millimetre,
 * the view counts pixels, and coordinates are converted where the two meet.
 */
#include "ui/DesignView.h"

#include <algorithm>
#include <cmath>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "platform/core/StringList.h"
#include "report/devices/ppScreenDevice.h"
#include "report/model/ppBand.h"
#include "report/model/ppComponent.h"
#include "report/model/ppCustomReport.h"
#include "report/model/ppUnits.h"
#include "report/page/ppDrawCommands.h"
#include "ui/QtForms.h"

namespace {

constexpr int kRuler = 24;    // the rulers' breadth
constexpr int kDivider = 16;  // the bar below each band
constexpr int kHandle = 5;    // a selection handle's side

// Rounds to the nearest pixel; the direction chooses the horizontal or the vertical conversion.
int ToPixels(int32_t aMicrons, int aDirection) {
  return static_cast<int>(std::lround(ppFromMMThousandths(aMicrons, TppUnitType::utScreenPixels, aDirection, nullptr)));
}

int32_t ToMicrons(int aPixels, int aDirection) {
  return ppToMMThousandths(TppUnitType::utScreenPixels, aDirection, nullptr, static_cast<float>(aPixels));
}

// A component's draw command as it would print at its place in the band, with
// the field of a data-aware text in place of its value. None when the
// component draws nothing or cannot describe itself outside a print run.
TppDrawCommand* DesignCommand(TppComponent& aComponent) {
  // The component fills a fresh command itself, then place and text are put right for the design.
  // The caller owns the result. PrintRect is only borrowed: it is put back on the failing path as
  // well as the good one, so a later print run does not find design coordinates in it.
  const TClassInfo* kind = aComponent.DrawCommandClass();
  if (!kind) return nullptr;
  std::unique_ptr<TppDrawCommand> command(dynamic_cast<TppDrawCommand*>(kind->Create(nullptr)));
  if (!command) return nullptr;
  const TRect printed = aComponent.PrintRect;
  // Left, top, right and bottom, measured from the band: a component at left 1000 with width 5000
  // gets a right edge of 6000.
  aComponent.PrintRect = TRect{aComponent.mmLeft(), aComponent.mmTop(), aComponent.mmLeft() + aComponent.mmWidth(),
                               aComponent.mmTop() + aComponent.mmHeight()};
  try {
    aComponent.PropertiesToDrawCommand(command.get());
  } catch (const std::exception&) {
    aComponent.PrintRect = printed;
    return nullptr;
  }
  aComponent.PrintRect = printed;
  // The component may have written a place of its own into the command, so the design bounds are
  // set after it has run.
  command->SetLeft(aComponent.mmLeft());
  command->SetTop(aComponent.mmTop());
  command->SetWidth(aComponent.mmWidth());
  command->SetHeight(aComponent.mmHeight());
  if (auto* text = dynamic_cast<TppDrawText*>(command.get())) {
    // A data-aware text without a field keeps the text it gave the command.
    if (aComponent.IsDataAware() && !aComponent.GetDataField().empty()) text->SetText(aComponent.GetDataField());
    // Lines are wrapped only while printing; the design shows the text's own lines.
    if ((text->GetWordWrap() || text->GetIsMemo()) && text->GetWrappedText()->Count() == 0) {
      TStringList lines;
      lines.SetText(text->GetText());
      text->SetWrappedText(&lines);
    }
  }
  return command.release();
}

// The ruler's steps in pixels for the report's units: a labelled step, its value, and the ticks between.
struct TRulerScale {
  // Ticks has to be even and at least 2, because PaintRulers takes remainders by Ticks / 2 to find
  // the middle tick.
  double Major;
  int Value;
  int Ticks;
};

TRulerScale RulerScale(TppUnitType aUnits) {
  // At 96 pixels to the inch a metric step is 96 / 2.54 = 37.8 pixels, labelled in tens of
  // millimetres with a tick for each one; the default is an inch of 96 pixels with a tick every
  // 12.
  const double inch = ppGetScreenPixelsPerInch();
  switch (aUnits) {
    case TppUnitType::utMillimeters:
    case TppUnitType::utMMThousandths:
      return {inch / 2.54, 10, 10};
    case TppUnitType::utScreenPixels:
      return {100, 100, 10};
    default:
      return {inch, 1, 8};
  }
}

}  // namespace

TDesignView::TDesignView(TppCustomReport& aReport, QWidget* aParent)
    : QWidget(aParent), FReport(aReport), FDevice(std::make_unique<TppScreenDevice>()) {
  setObjectName(QStringLiteral("DesignView"));
  setFocusPolicy(Qt::StrongFocus);
  // Without tracking, Qt sends move events only while a button is down, and the cursor could not
  // change over handles and dividers.
  setMouseTracking(true);
  Rebuild();
}

// Defined here, where TppScreenDevice is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
TDesignView::~TDesignView() = default;

// The device's one page serves as scratch paper for each band in turn: it is cleared, given the
// band's size, filled with commands in object order and drawn. The page is at least one pixel
// high, even for a band of no height, whose image is then copied with zero rows.
QImage TDesignView::DrawBand(TppBand& aBand) {
  TppPage& page = *FDevice->CurrentPage();
  page.FreeDrawCommands();
  page.GetPageDef()->mmWidth = FReport.GetPrinterSetup()->PageDef()->GetmmPrintableWidth();
  page.GetPageDef()->mmHeight = std::max<int32_t>(aBand.mmHeight(), ToMicrons(1, ppVertical));
  for (int i = 0; i < aBand.ObjectCount(); ++i)
    if (TppDrawCommand* command = DesignCommand(*aBand.Objects(i))) page.AddDrawCommand(command);
  FDevice->DrawCurrentPage();
  // The page does not have to start at the bitmap's corner, so the copy starts at its offset and
  // takes just the page.
  const TPoint offset = FDevice->GetPageOffset();
  return BitmapImage(FDevice->GetBitmap())
      .copy(offset.X, offset.Y, FDevice->GetPageWidth(), aBand.mmHeight() > 0 ? FDevice->GetPageHeight() : 0);
}

// Recomputes what depends on the report: width, images, band tops, selection and current band.
// FBandTops gets one entry more than there are bands, the end of the last divider, so that code
// for band i can read entry i + 1. Bands of 100 and 50 pixels give tops 24, 140 and 206.
void TDesignView::Rebuild() {
  FWidth = ToPixels(FReport.GetPrinterSetup()->PageDef()->GetmmPrintableWidth(), ppHorizontal);
  FBandImages.clear();
  FBandTops.clear();
  int top = kRuler;
  for (int i = 0; i < FReport.BandCount(); ++i) {
    FBandTops.push_back(top);
    FBandImages.push_back(DrawBand(*FReport.Bands(i)));
    top += ToPixels(FReport.Bands(i)->mmHeight(), ppVertical) + kDivider;
  }
  FBandTops.push_back(top);
  // Components that are no longer in the report leave the selection (found
  // by address: a component gone is not to be asked anything).
  std::vector<TppComponent*> kept;
  // The outer loop runs over the selection, so its order stays, and with it the first component,
  // which leads a move.
  for (TppComponent* c : FSelection)
    for (int b = 0; b < FReport.BandCount(); ++b)
      for (int i = 0; i < FReport.Bands(b)->ObjectCount(); ++i)
        if (FReport.Bands(b)->Objects(i) == c) kept.push_back(c);
  FSelection = kept;
  // Only addresses are compared here too, as the current band may already be deleted.
  bool bandThere = false;
  for (int i = 0; i < FReport.BandCount(); ++i) bandThere |= FReport.Bands(i) == FCurrentBand;
  if (!bandThere) SetCurrentBand(nullptr);
  // The widget sets its own size, so that a scroll area around it gets the right range after bands
  // grow or shrink.
  resize(sizeHint());
  updateGeometry();
  update();
}

QSize TDesignView::sizeHint() const {
  return QSize(kRuler + FWidth + 20, (FBandTops.empty() ? kRuler : FBandTops.back()) + 20);
}

// From the band's top to the next entry, less the divider: with tops 24 and 140 the height is 140
// - 24 - 16 = 100. The index must be that of a band present at the last Rebuild; at() throws
// beyond the end.
QRect TDesignView::BandArea(int aBandIndex) const {
  const int top = FBandTops.at(aBandIndex);
  return QRect(kRuler, top, FWidth, FBandTops.at(aBandIndex + 1) - top - kDivider);
}

QRect TDesignView::Divider(int aBandIndex) const {
  return QRect(kRuler, FBandTops.at(aBandIndex + 1) - kDivider, FWidth, kDivider);
}

// Looks for the component's band among the report's, since its own coordinates count from that
// band. A component in none of them gives a null rectangle. Width and height are at least one
// pixel, so that a thin line can still be clicked and framed.
QRect TDesignView::ComponentArea(const TppComponent& aComponent) const {
  for (int i = 0; i < FReport.BandCount(); ++i) {
    if (aComponent.Band() != FReport.Bands(i)) continue;
    const QRect band = BandArea(i);
    return QRect(band.left() + ToPixels(aComponent.mmLeft(), ppHorizontal),
                 band.top() + ToPixels(aComponent.mmTop(), ppVertical),
                 std::max(1, ToPixels(aComponent.mmWidth(), ppHorizontal)),
                 std::max(1, ToPixels(aComponent.mmHeight(), ppVertical)));
  }
  return QRect();
}

TppBand* TDesignView::CurrentBand() const {
  if (FCurrentBand) return FCurrentBand;
  return FReport.BandCount() > 0 ? FReport.Bands(0) : nullptr;
}

void TDesignView::SetCurrentBand(TppBand* aBand) {
  // The place is measured from the old band's top left and means nothing in another; setting the
  // same band again keeps it.
  if (aBand != FCurrentBand) FPlace = QPoint(-1, -1);
  FCurrentBand = aBand;
}

QPoint TDesignView::PlacePoint() const {
  // A negative x stands for no place, which also covers a click on the left ruler. With a grid of
  // 8, a click at (21, 50) gives (24, 48).
  if (FPlace.x() < 0) return QPoint(GridSize, GridSize);
  return QPoint(Snap(FPlace.x()), Snap(FPlace.y()));
}

// Does not call OnSelectionChanged, so the window can select from its own handlers without being
// called back. The first component is asked for its band, so the pointers must be live; an empty
// selection leaves the current band as it was.
void TDesignView::Select(std::vector<TppComponent*> aComponents) {
  FSelection = std::move(aComponents);
  if (!FSelection.empty()) SetCurrentBand(FSelection.front()->Band());
  update();
}

// For selections the user makes in the view; Select stays silent.
void TDesignView::SelectionChanged() {
  update();
  if (OnSelectionChanged) OnSelectionChanged();
}

// Hit tests.

int TDesignView::BandIndexAt(int aY) const {
  // A band's range includes the divider below it, and x plays no part. With tops 24, 140 and 206,
  // y = 139 is band 0, 140 is band 1, and 206 or anything above 24 gives -1.
  for (int i = 0; i < FReport.BandCount(); ++i)
    if (aY >= FBandTops[i] && aY < FBandTops[i + 1]) return i;
  return -1;
}

TppComponent* TDesignView::ComponentAt(QPoint aPoint) const {
  const int band = BandIndexAt(aPoint.y());
  if (band < 0) return nullptr;
  // The one drawn last lies on top.
  for (int i = FReport.Bands(band)->ObjectCount() - 1; i >= 0; --i) {
    TppComponent* c = FReport.Bands(band)->Objects(i);
    // A pixel of slack on each side makes a line one pixel thick easier to hit.
    if (ComponentArea(*c).adjusted(-1, -1, 1, 1).contains(aPoint)) return c;
  }
  return nullptr;
}

// Clockwise from the top left: corners and the middles of the sides.
std::vector<QRect> TDesignView::Handles(const QRect& aArea) const {
  // QRect's right and bottom are the last pixels inside, so the handles are centred on the edge
  // pixels themselves. Dragged and the cursor table in mouseMoveEvent depend on the order of this
  // list.
  const int l = aArea.left(), r = aArea.right(), t = aArea.top(), b = aArea.bottom();
  const int cx = (l + r) / 2, cy = (t + b) / 2, h = kHandle / 2;
  std::vector<QRect> handles;
  for (QPoint p : {QPoint(l, t), QPoint(cx, t), QPoint(r, t), QPoint(r, cy), QPoint(r, b), QPoint(cx, b), QPoint(l, b),
                   QPoint(l, cy)})
    handles.emplace_back(p.x() - h, p.y() - h, kHandle, kHandle);
  return handles;
}

int TDesignView::HandleAt(QPoint aPoint) const {
  // Only a single component can be resized by its handles. Two pixels of slack make each a target
  // of 9 by 9; where handles of a tiny component overlap, the lowest index wins.
  if (FSelection.size() != 1) return -1;
  const std::vector<QRect> handles = Handles(ComponentArea(*FSelection.front()));
  for (int i = 0; i < static_cast<int>(handles.size()); ++i)
    if (handles[i].adjusted(-2, -2, 2, 2).contains(aPoint)) return i;
  return -1;
}

int TDesignView::Snap(int aPixels) const {
  // A grid of 1 or less changes nothing, and the test also keeps zero out of the division. Halves
  // round away from zero: with a grid of 8, 11 gives 8, 12 gives 16 and -12 gives -16.
  if (!SnapToGrid || GridSize <= 1) return aPixels;
  return static_cast<int>(std::lround(static_cast<double>(aPixels) / GridSize)) * GridSize;
}

// Where a selected component would be at the present point of the drag.
QRect TDesignView::Dragged(const TppComponent& aComponent) const {
  QRect r = ComponentArea(aComponent);
  const QPoint delta = FDragNow - FDragStart;
  if (FDrag == TDrag::Move) {
    // The first of the selection lands on the grid; the others keep their distance to it.
    const QRect lead = ComponentArea(*FSelection.front());
    // The grid counts from the top left of the band the lead starts in. With a lead 10 pixels into
    // the band and a drag of 5, Snap(15) = 16, so the whole selection shifts by 6.
    const QRect band = BandArea(std::max(0, BandIndexAt(lead.top())));
    const int x = band.left() + Snap(lead.left() + delta.x() - band.left());
    const int y = band.top() + Snap(lead.top() + delta.y() - band.top());
    return r.translated(x - lead.left(), y - lead.top());
  }
  if (FDrag == TDrag::Resize) {
    const QRect band = BandArea(std::max(0, BandIndexAt(r.top())));
    const auto snapX = [&](int aX) { return band.left() + Snap(aX - band.left()); };
    const auto snapY = [&](int aY) { return band.top() + Snap(aY - band.top()); };
    // Here right and bottom lie one past the last pixel, unlike QRect's own, so that width is
    // right - l. Each handle moves just the edges it touches, and a moved edge stops one pixel
    // short of the opposite one, so the area never turns inside out. With the band at 24 and a
    // right edge at 140, a drag of 10 gives 24 + Snap(126) = 152.
    int l = r.left(), t = r.top(), right = r.left() + r.width(), bottom = r.top() + r.height();
    if (FHandle == 0 || FHandle == 6 || FHandle == 7) l = std::min(snapX(l + delta.x()), right - 1);
    if (FHandle == 0 || FHandle == 1 || FHandle == 2) t = std::min(snapY(t + delta.y()), bottom - 1);
    if (FHandle == 2 || FHandle == 3 || FHandle == 4) right = std::max(snapX(right + delta.x()), l + 1);
    if (FHandle == 4 || FHandle == 5 || FHandle == 6) bottom = std::max(snapY(bottom + delta.y()), t + 1);
    return QRect(l, t, right - l, bottom - t);
  }
  return r;
}

// Painting.

void TDesignView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Dark));
  PaintRulers(painter);
  for (int i = 0; i < FReport.BandCount(); ++i) PaintBand(painter, i);
  // Painted last, so that frames and handles lie over the band images.
  PaintSelection(painter);
}

void TDesignView::PaintRulers(QPainter& aPainter) const {
  const TRulerScale scale = RulerScale(FReport.Units());
  aPainter.fillRect(QRect(0, 0, width(), kRuler), palette().color(QPalette::Window));
  aPainter.fillRect(QRect(0, 0, kRuler, height()), palette().color(QPalette::Window));
  aPainter.setPen(palette().color(QPalette::WindowText));
  QFont font = aPainter.font();
  font.setPixelSize(9);
  aPainter.setFont(font);
  // The tick may be a fraction of a pixel. Each position is rounded from n * tick, so errors do
  // not add up: at 3.78 pixels the tenth tick falls on 38, where steps of 4 would reach 40.
  const double tick = scale.Major / scale.Ticks;
  // Along the top, over the band's width.
  for (int n = 0; n * tick <= FWidth; ++n) {
    const int x = kRuler + static_cast<int>(std::lround(n * tick));
    const bool major = n % scale.Ticks == 0;
    aPainter.drawLine(x, kRuler - (major ? 10 : n % (scale.Ticks / 2) == 0 ? 6 : 3), x, kRuler - 1);
    // Whole-number division comes first: in inches n = 16 gives 16 / 8 * 1 = 2, in millimetres n =
    // 20 gives 20 / 10 * 10 = 20.
    if (major && n > 0) aPainter.drawText(x + 2, 10, QString::number(n / scale.Ticks * scale.Value));
  }
  // Down the left, from 0 at the top of each band.
  for (int b = 0; b < FReport.BandCount(); ++b) {
    const QRect band = BandArea(b);
    for (int n = 0; n * tick <= band.height(); ++n) {
      const int y = band.top() + static_cast<int>(std::lround(n * tick));
      const bool major = n % scale.Ticks == 0;
      aPainter.drawLine(kRuler - (major ? 10 : n % (scale.Ticks / 2) == 0 ? 6 : 3), y, kRuler - 1, y);
      if (major && n > 0) aPainter.drawText(2, y + 10, QString::number(n / scale.Ticks * scale.Value));
    }
  }
}

void TDesignView::PaintBand(QPainter& aPainter, int aBandIndex) const {
  const QRect area = BandArea(aBandIndex);
  aPainter.drawImage(area.topLeft(), FBandImages.at(aBandIndex));
  // The dots start at the band's top left, the same origin Dragged snaps to. A grid of 3 pixels or
  // less would cover the band with dots and is not shown.
  if (SnapToGrid && GridSize > 3) {
    aPainter.setPen(QColor(200, 200, 200));
    for (int y = area.top(); y < area.bottom(); y += GridSize)
      for (int x = area.left(); x < area.right(); x += GridSize) aPainter.drawPoint(x, y);
  }
  const QRect bar = Divider(aBandIndex);
  aPainter.fillRect(bar, palette().color(QPalette::Button));
  aPainter.setPen(palette().color(QPalette::ButtonText));
  aPainter.drawLine(bar.topLeft(), bar.topRight());
  const TppBand& band = *FReport.Bands(aBandIndex);
  const std::string caption = band.Caption().empty() ? band.GetDefaultCaption() : band.Caption();
  aPainter.drawText(bar.adjusted(6, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                    QStringLiteral("\u25B2 ") + QtText(caption));
  if (FDrag == TDrag::Band && FDragBand == aBandIndex) {
    aPainter.setPen(QPen(Qt::black, 1, Qt::DashLine));
    const int y = bar.top() + Snap(FDragNow.y() - FDragStart.y());
    aPainter.drawLine(bar.left(), y, bar.right(), y);
  }
}

void TDesignView::PaintSelection(QPainter& aPainter) const {
  aPainter.setBrush(Qt::NoBrush);
  for (TppComponent* c : FSelection) {
    // While dragging, only the frames move; the band images keep the old places until the release
    // changes the report. Black handles can be dragged, grey ones mark a selection of several.
    const QRect area = FDrag == TDrag::Move || FDrag == TDrag::Resize ? Dragged(*c) : ComponentArea(*c);
    aPainter.setPen(QPen(Qt::darkGray, 1, Qt::DotLine));
    aPainter.drawRect(area);
    for (const QRect& handle : Handles(area)) aPainter.fillRect(handle, FSelection.size() == 1 ? Qt::black : Qt::gray);
  }
  if (FDrag == TDrag::Rubber) {
    aPainter.setPen(QPen(Qt::black, 1, Qt::DashLine));
    aPainter.drawRect(QRect(FDragStart, FDragNow).normalized());
  }
}

// Mouse and keys.

void TDesignView::mousePressEvent(QMouseEvent* aEvent) {
  if (aEvent->button() != Qt::LeftButton) return;
  const QPoint p = aEvent->position().toPoint();
  const bool adding = aEvent->modifiers() & Qt::ShiftModifier;
  // Both points start equal, so a press without a move ends as a drag of no distance.
  FDragStart = FDragNow = p;
  const int band = BandIndexAt(p.y());
  // Dividers and handles are tried before components and leave selection and current band alone.
  // Handles reach beyond their component's area, so a later test would miss their outer part.
  if (band >= 0 && Divider(band).contains(p)) {
    FDrag = TDrag::Band;
    FDragBand = band;
    return;
  }
  if ((FHandle = HandleAt(p)) >= 0) {
    FDrag = TDrag::Resize;
    return;
  }
  if (band >= 0) {
    // The band has to be set before the place, because SetCurrentBand forgets the place when the
    // band changes.
    SetCurrentBand(FReport.Bands(band));
    FPlace = p - BandArea(band).topLeft();
  }
  if (TppComponent* c = ComponentAt(p)) {
    const auto at = std::find(FSelection.begin(), FSelection.end(), c);
    if (adding && at != FSelection.end()) {
      FSelection.erase(at);
      // With no drag under way, the release that follows is ignored.
      FDrag = TDrag::None;
    } else {
      if (at == FSelection.end()) {
        if (!adding) FSelection.clear();
        FSelection.push_back(c);
      } else {
        // The others keep their order: clicking C in A, B, C gives C, A, B. Dragged snaps the
        // first one.
        std::rotate(FSelection.begin(), at, at + 1);  // the one clicked leads the drag
      }
      FDrag = TDrag::Move;
    }
  } else {
    // With Shift the rubber band adds to what is selected already.
    if (!adding) FSelection.clear();
    FDrag = TDrag::Rubber;
  }
  // Called even if the selection stays the same, since the current band may have changed.
  SelectionChanged();
}

void TDesignView::mouseMoveEvent(QMouseEvent* aEvent) {
  const QPoint p = aEvent->position().toPoint();
  if (FDrag == TDrag::None) {
    const int band = BandIndexAt(p.y());
    const int handle = HandleAt(p);
    // One cursor for each handle, in the order of Handles.
    static const Qt::CursorShape kHandleCursors[] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor,
                                                     Qt::SizeHorCursor,   Qt::SizeFDiagCursor, Qt::SizeVerCursor,
                                                     Qt::SizeBDiagCursor, Qt::SizeHorCursor};
    if (handle >= 0)
      setCursor(kHandleCursors[handle]);
    else if (band >= 0 && Divider(band).contains(p))
      setCursor(Qt::SplitVCursor);
    else
      setCursor(Qt::ArrowCursor);
    return;
  }
  FDragNow = p;
  update();
}

void TDesignView::mouseReleaseEvent(QMouseEvent* aEvent) {
  if (aEvent->button() != Qt::LeftButton || FDrag == TDrag::None) return;
  FDragNow = aEvent->position().toPoint();
  FinishDrag();
}

void TDesignView::FinishDrag() {
  // The drag ends before anything else happens, so that callbacks and repaints from here on do not
  // see one in progress.
  const TDrag drag = FDrag;
  FDrag = TDrag::None;
  const QPoint delta = FDragNow - FDragStart;
  switch (drag) {
    case TDrag::Move:
    case TDrag::Resize: {
      // A plain click must not pull a component that lies off the grid onto it.
      if (delta.manhattanLength() == 0) break;
      FDrag = drag;  // Dragged reads the kind of drag
      std::vector<std::pair<TppComponent*, QRect>> targets;
      // The targets are all worked out before the first component moves, because Dragged measures
      // from the lead's present place. The moves then go through a single Change.
      for (TppComponent* c : FSelection) targets.emplace_back(c, Dragged(*c));
      FDrag = TDrag::None;
      Change([&] {
        for (auto& [component, area] : targets) MoveTo(*component, area, drag == TDrag::Resize);
      });
      break;
    }
    case TDrag::Band: {
      TppBand& band = *FReport.Bands(FDragBand);
      // The new height as a whole is snapped, not the distance: 100 pixels dragged by 13 give
      // Snap(113) = 112. A height that comes out the same makes no change.
      const int height = std::max(0, Snap(BandArea(FDragBand).height() + delta.y()));
      if (height != BandArea(FDragBand).height()) Change([&] { band.SetmmHeight(ToMicrons(height, ppVertical)); });
      break;
    }
    case TDrag::Rubber: {
      const QRect area = QRect(FDragStart, FDragNow).normalized();
      for (int b = 0; b < FReport.BandCount(); ++b)
        for (int i = 0; i < FReport.Bands(b)->ObjectCount(); ++i) {
          TppComponent* c = FReport.Bands(b)->Objects(i);
          // Touching the rubber band is enough. Components already selected, as with Shift, are
          // not entered twice.
          if (area.intersects(ComponentArea(*c)) &&
              std::find(FSelection.begin(), FSelection.end(), c) == FSelection.end())
            FSelection.push_back(c);
        }
      SelectionChanged();
      break;
    }
    case TDrag::None:
      break;
  }
  update();
}

// Puts a component at an area of the view: into the band its top lands in,
// unless it is to stay in its own.
void TDesignView::MoveTo(TppComponent& aComponent, const QRect& aArea, bool aKeepBand) {
  int index = BandIndexAt(aArea.top());
  // Above the first band counts as the first, below the last as the last.
  if (index < 0) index = aArea.top() < kRuler ? 0 : FReport.BandCount() - 1;
  if (aKeepBand)
    for (int i = 0; i < FReport.BandCount(); ++i)
      if (FReport.Bands(i) == aComponent.Band()) index = i;
  TppBand* band = FReport.Bands(index);
  const QRect area = BandArea(index);
  if (aComponent.Band() != band) aComponent.SetBand(band);
  // Stored coordinates count from the band, so the band's corner is taken off: a top of 150 in a
  // band starting at 140 is stored as 10 pixels. The top is held within the band's height, while
  // the left is not limited.
  aComponent.SetmmBounds(ToMicrons(aArea.left() - area.left(), ppHorizontal),
                         ToMicrons(std::clamp(aArea.top() - area.top(), 0, area.height()), ppVertical),
                         ToMicrons(aArea.width(), ppHorizontal), ToMicrons(aArea.height(), ppVertical));
}

void TDesignView::keyPressEvent(QKeyEvent* aEvent) {
  int dx = 0, dy = 0;
  switch (aEvent->key()) {
    case Qt::Key_Left: dx = -1; break;
    case Qt::Key_Right: dx = 1; break;
    case Qt::Key_Up: dy = -1; break;
    case Qt::Key_Down: dy = 1; break;
    // Other keys go on to the base class, so that the surrounding dialog can still use them.
    default: QWidget::keyPressEvent(aEvent); return;
  }
  if (FSelection.empty()) return;
  // A pixel at a time; with Shift the size changes instead, from the bottom right.
  const bool resize = aEvent->modifiers() & Qt::ShiftModifier;
  std::vector<std::pair<TppComponent*, QRect>> targets;
  for (TppComponent* c : FSelection) {
    const QRect r = ComponentArea(*c);
    targets.emplace_back(c, resize ? QRect(r.topLeft(), QSize(std::max(1, r.width() + dx), std::max(1, r.height() + dy)))
                                   : r.translated(dx, dy));
  }
  Change([&] {
    // Arrow keys keep the component in its band, even at its edge, and do not snap; otherwise a
    // step of one pixel would be rounded away.
    for (auto& [component, area] : targets) MoveTo(*component, area, true);
  });
}

// Without a listener the change runs directly. Rebuild comes before OnChanged, so that the
// listener finds current positions and no deleted components in the selection.
void TDesignView::Change(const std::function<void()>& aChange) {
  if (OnChange)
    OnChange(aChange);
  else
    aChange();
  Rebuild();
  if (OnChanged) OnChanged();
}
