#pragma once
#include <functional>
#include <memory>
#include <vector>

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QWidget>

class TppBand;
class TppComponent;
class TppCustomReport;
class TppScreenDevice;

// The designer's page: the report's bands stacked with a divider below each,
// their components drawn as the screen device prints them, rulers in the
// report's units along the top and the left. Components are selected by
// click, shift-click and rubber band, moved and resized by mouse and arrow
// keys (snapped to the grid when asked), and bands made higher or lower by
// dragging their dividers. Every change goes through OnChange, so that the
// window can record it for undo.
class TDesignView : public QWidget {
public:
  explicit TDesignView(TppCustomReport& aReport, QWidget* aParent = nullptr);
  ~TDesignView() override;

  // Draws the report again; call after any change not made by the view.
  void Rebuild();

  const std::vector<TppComponent*>& Selection() const { return FSelection; }
  void Select(std::vector<TppComponent*> aComponents);
  // The band of the last click, else the first band; new components go there.
  TppBand* CurrentBand() const;
  void SetCurrentBand(TppBand* aBand);
  // Where a new component goes in the current band, in pixels from its top
  // left: the spot clicked last there, on the grid; else one grid step in.
  QPoint PlacePoint() const;

  int GridSize = 8;  // pixels
  bool SnapToGrid = true;

  // Where things are, in the view's pixels.
  QRect BandArea(int aBandIndex) const;
  QRect Divider(int aBandIndex) const;
  QRect ComponentArea(const TppComponent& aComponent) const;

  // Runs a change of the report (a move, a resize, a band height).
  std::function<void(const std::function<void()>& aChange)> OnChange;
  std::function<void()> OnSelectionChanged;
  // After a change the view made and drew.
  std::function<void()> OnChanged;

  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* aEvent) override;
  void mousePressEvent(QMouseEvent* aEvent) override;
  void mouseMoveEvent(QMouseEvent* aEvent) override;
  void mouseReleaseEvent(QMouseEvent* aEvent) override;
  void keyPressEvent(QKeyEvent* aEvent) override;

private:
  enum class TDrag { None, Move, Resize, Rubber, Band };

  int BandIndexAt(int aY) const;
  TppComponent* ComponentAt(QPoint aPoint) const;
  int HandleAt(QPoint aPoint) const;
  std::vector<QRect> Handles(const QRect& aArea) const;
  int Snap(int aPixels) const;
  QRect Dragged(const TppComponent& aComponent) const;
  void PaintRulers(QPainter& aPainter) const;
  void PaintBand(QPainter& aPainter, int aBandIndex) const;
  void PaintSelection(QPainter& aPainter) const;
  void FinishDrag();
  void MoveTo(TppComponent& aComponent, const QRect& aArea, bool aKeepBand);
  void Change(const std::function<void()>& aChange);
  void SelectionChanged();
  QImage DrawBand(TppBand& aBand);

  TppCustomReport& FReport;
  std::unique_ptr<TppScreenDevice> FDevice;
  std::vector<QImage> FBandImages;
  std::vector<int> FBandTops;
  int FWidth = 0;
  std::vector<TppComponent*> FSelection;
  TppBand* FCurrentBand = nullptr;
  QPoint FPlace{-1, -1};  // the last click in the current band, from its top left
  TDrag FDrag = TDrag::None;
  QPoint FDragStart, FDragNow;
  int FHandle = -1;
  int FDragBand = -1;
};
