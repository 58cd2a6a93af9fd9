/*
 * Shared brush and pen handling for shapes and lines, and the filling of their draw commands. A
 * change to the owned brush or pen, or a setter here, ends in the virtual StyleChanged, which
 * notifies and resets the report before the derived class brings its own state in line: TppShape
 * its transparency, TppLine its weight. When a page is produced, PropertiesToDrawCommand turns
 * that state into a TppDrawShape or TppDrawLine positioned in thousandths of a millimetre. Shapes
 * are worked out in screen pixels first, because the pen width is in pixels, while a line passes
 * its print rectangle on unchanged.
 */
#include "report/components/ppShape.h"

#include <algorithm>
#include <cmath>

#include "platform/core/StringList.h"
#include "report/model/ppResourceManager.h"
#include "report/model/ppUnits.h"

// The base class registers no properties of its own, so each concrete class lists what it exposes.
// That is how TppLine can offer Pen and Border without Brush, although it inherits a brush and
// keeps it clear.
IMPLEMENT_CLASSINFO(TppCustomGraphic, (TClassInfo::Define<TppCustomGraphic, TppCustomComponent>("TppCustomGraphic")))

IMPLEMENT_CLASSINFO(TppShape,
                    (TClassInfo::Define<TppShape, TppCustomGraphic>("TppShape")
                         .Property("Anchors", &TppComponent::GetAnchors, &TppComponent::SetAnchors)
                         .Default(TppAnchors{TppAnchorType::atLeft, TppAnchorType::atTop})
                         .Property("Brush", &TppCustomGraphic::GetBrush, &TppCustomGraphic::SetBrush)
                         .Event("OnDrawCommandClick", &TppPrintable::OnDrawCommandClick)
                         .Event("OnDrawCommandCreate", &TppPrintable::OnDrawCommandCreate)
                         .Property("ParentHeight", &TppPrintable::GetParentHeight, &TppPrintable::SetParentHeight)
                         .Default(false)
                         .Property("ParentWidth", &TppPrintable::GetParentWidth, &TppPrintable::SetParentWidth)
                         .Default(false)
                         .Property("Pen", &TppCustomGraphic::GetPen, &TppCustomGraphic::SetPen)
                         .Property("ReprintOnOverFlow", &TppPrintable::GetReprintOnOverFlow,
                                   &TppPrintable::SetReprintOnOverFlow)
                         .Default(false)
                         .Property("Shape", &TppShape::GetShape, &TppShape::SetShape)
                         .Default(TShapeType::stRectangle)
                         .Property("StretchWithParent", &TppPrintable::GetStretchWithParent,
                                   &TppPrintable::SetStretchWithParent)
                         .Default(false)
                         .Property("UserName", &TppCommunicator::GetUserName, &TppCommunicator::SetUserName)
                         .Property("Visible", &TppPrintable::GetVisible, &TppPrintable::SetVisible)
                         .Default(true)
                         .Property("Height", &TppPrintable::GetHeight, &TppPrintable::SetHeight)
                         .Stored(false)
                         .Property("Left", &TppPrintable::GetLeft, &TppPrintable::SetLeft)
                         .Stored(false)
                         .Property("Top", &TppPrintable::GetTop, &TppPrintable::SetTop)
                         .Stored(false)
                         .Property("Width", &TppPrintable::GetWidth, &TppPrintable::SetWidth)
                         .Stored(false)))

IMPLEMENT_CLASSINFO(TppLine,
                    (TClassInfo::Define<TppLine, TppCustomGraphic>("TppLine")
                         .Property("Anchors", &TppComponent::GetAnchors, &TppComponent::SetAnchors)
                         .Default(TppAnchors{TppAnchorType::atLeft, TppAnchorType::atTop})
                         .Property("Border", &TppPrintable::GetBorder, &TppPrintable::SetBorder)
                         .Event("OnDrawCommandClick", &TppPrintable::OnDrawCommandClick)
                         .Event("OnDrawCommandCreate", &TppPrintable::OnDrawCommandCreate)
                         .Property("Pen", &TppCustomGraphic::GetPen, &TppCustomGraphic::SetPen)
                         .Property("ParentHeight", &TppPrintable::GetParentHeight, &TppPrintable::SetParentHeight)
                         .Default(false)
                         .Property("ParentWidth", &TppPrintable::GetParentWidth, &TppPrintable::SetParentWidth)
                         .Default(false)
                         .Property("Position", &TppLine::GetPosition, &TppLine::SetPosition)
                         .Default(TppLinePositionType::lpTop)
                         .Property("ReprintOnOverFlow", &TppPrintable::GetReprintOnOverFlow,
                                   &TppPrintable::SetReprintOnOverFlow)
                         .Default(false)
                         .Property("StretchWithParent", &TppPrintable::GetStretchWithParent,
                                   &TppPrintable::SetStretchWithParent)
                         .Default(false)
                         .Property("Style", &TppLine::GetStyle, &TppLine::SetStyle)
                         .Default(TppLineStyleType::lsSingle)
                         .Property("UserName", &TppCommunicator::GetUserName, &TppCommunicator::SetUserName)
                         .Property("Visible", &TppPrintable::GetVisible, &TppPrintable::SetVisible)
                         .Default(true)
                         .Property("Weight", &TppLine::GetWeight, &TppLine::SetWeight)
                         .Property("Height", &TppPrintable::GetHeight, &TppPrintable::SetHeight)
                         .Stored(false)
                         .Property("Left", &TppPrintable::GetLeft, &TppPrintable::SetLeft)
                         .Stored(false)
                         .Property("Top", &TppPrintable::GetTop, &TppPrintable::SetTop)
                         .Stored(false)
                         .Property("Width", &TppPrintable::GetWidth, &TppPrintable::SetWidth)
                         .Stored(false)))

namespace {

// A thousandth of a millimetre is one micron: at 96 pixels per inch, 96 pixels become 25400. The
// direction selects the horizontal or vertical resolution.
int32_t PixelsToMicrons(int32_t aPixels, int aDirection) {
  return ppToMMThousandths(TppUnitType::utScreenPixels, aDirection, nullptr, static_cast<float>(aPixels));
}

// The cast drops any fraction, so a size just short of a whole pixel goes down to the pixel below.
int32_t MicronsToPixels(int32_t aMicrons, int aDirection) {
  return static_cast<int32_t>(ppFromMMThousandths(aMicrons, TppUnitType::utScreenPixels, aDirection, nullptr));
}

// Clears the list first, so a reused list holds just these choices, in the order the ids are
// given.
void FillChoices(TStrings& aList, std::initializer_list<int> aStrings) {
  aList.Clear();
  for (int s : aStrings) aList.Add(ppLoadStr(s));
}

}  // namespace

// TppCustomGraphic

TppCustomGraphic::TppCustomGraphic(TComponent* aOwner)
    : TppCustomComponent(aOwner), FBrush(std::make_unique<TBrush>()), FPen(std::make_unique<TPen>()) {
  SetspWidth(50);
  SetspHeight(50);
  // The handlers capture this and call the virtual StyleChanged, so a later edit made directly on
  // the brush or pen reaches the derived class as well.
  FBrush->OnChange = [this](TGraphicsObject* aSender) { StyleChanged(aSender); };
  FPen->OnChange = [this](TGraphicsObject* aSender) { StyleChanged(aSender); };
}

TppCustomGraphic::~TppCustomGraphic() {
  // The handlers hold a raw pointer to this object. Dropping them before the members are destroyed
  // keeps a late change from calling into a half-destroyed component.
  FBrush->OnChange = nullptr;
  FPen->OnChange = nullptr;
}

// Assigns into the owned brush and does not replace it, so the OnChange handler set in the
// constructor stays attached to the object in use.
void TppCustomGraphic::SetBrush(const TBrush* aValue) {
  FBrush->Assign(aValue);
  StyleChanged(FBrush.get());
}

void TppCustomGraphic::SetPen(const TPen* aValue) {
  FPen->Assign(aValue);
  StyleChanged(FPen.get());
}

void TppCustomGraphic::StyleChanged(TObject*) {
  // While a template is being read, property values arrive one by one; they must not count as
  // edits or reset the report. The return leaves only this method, so the overrides still run
  // their own part after it.
  if (IsReadingOrLoading()) return;
  NotifyChange();
  PropertyChanged();
  ResetReport();
}

// The colour is reported even when the brush is clear, so callers have to look at aTransparent
// before using it.
void TppCustomGraphic::GetFillColor(TColor& aColor, bool& aTransparent) const {
  aColor = FBrush->GetColor();
  aTransparent = FBrush->GetStyle() == TBrushStyle::bsClear;
}

void TppCustomGraphic::GetLineColor(TColor& aColor, bool& aTransparent) const {
  aColor = FPen->GetColor();
  aTransparent = FPen->GetStyle() == TPenStyle::psClear;
}

void TppCustomGraphic::SetFillColor(TColor aColor, bool aTransparent) {
  // A transparent request leaves the stored colour alone and ignores aColor. BeforePropertyChange
  // has to come ahead of the setter, while the old value is still in place.
  if (!aTransparent && aColor != FBrush->GetColor()) {
    BeforePropertyChange("Brush.Color");
    FBrush->SetColor(aColor);
    PropertyChanged();
  }
  // The style is touched only when transparency really changes. A patterned brush that stays
  // opaque keeps its pattern, while a clear brush made opaque becomes solid.
  if (aTransparent != (FBrush->GetStyle() == TBrushStyle::bsClear)) {
    BeforePropertyChange("Brush.Style");
    FBrush->SetStyle(aTransparent ? TBrushStyle::bsClear : TBrushStyle::bsSolid);
    PropertyChanged();
  }
  StyleChanged(FBrush.get());
}

void TppCustomGraphic::SetLineColor(TColor aColor, bool aTransparent) {
  if (!aTransparent && aColor != FPen->GetColor()) {
    BeforePropertyChange("Pen.Color");
    FPen->SetColor(aColor);
    PropertyChanged();
  }
  // Same rule as for the fill: a dashed pen given a new opaque colour stays dashed, and only a pen
  // that was clear is turned solid.
  if (aTransparent != (FPen->GetStyle() == TPenStyle::psClear)) {
    BeforePropertyChange("Pen.Style");
    FPen->SetStyle(aTransparent ? TPenStyle::psClear : TPenStyle::psSolid);
    PropertyChanged();
  }
  StyleChanged(FPen.get());
}

void TppCustomGraphic::SetLineWidth(float aWidth) {
  // The width is cut to whole pixels, so 1.9 becomes 1. On a TppLine the StyleChanged that follows
  // also recalculates the weight from the new width.
  FPen->SetWidth(static_cast<int32_t>(aWidth));
  StyleChanged(FPen.get());
}

// TppShape

TppShape::TppShape(TComponent* aOwner) : TppCustomGraphic(aOwner) {
  // PropertiesToDrawCommand casts to this class and adds nothing for another kind of command, so
  // the two must be kept in step.
  SetDrawCommandClass(&TppDrawShape::ClassInfo());
  SetDefaultProp("Shape", 4);
}

// Returns the edges in pixels relative to the component's top left corner. They are pulled in by
// half the pen width, since the outline is centred on the edge and would otherwise stick out. For
// a square in 100 by 60 with pen width 4, the inset is 2, the shorter side 60 and dx 20, giving
// left 22, right 78, top 2, bottom 58 and a corner of 15.
TppShape::TGeometry TppShape::CalcGeometry(TShapeType aShape, int32_t aWidth, int32_t aHeight, int32_t aPenWidth) {
  const int32_t pw = aPenWidth / 2;
  TGeometry g{pw, pw, aWidth - pw, aHeight - pw, 0};
  const int32_t c = std::min(aWidth, aHeight);
  // The equal-sided shapes are centred along the longer side; dx or dy is zero for the shorter
  // one.
  if (aShape == TShapeType::stSquare || aShape == TShapeType::stRoundSquare || aShape == TShapeType::stCircle) {
    const int32_t dx = (aWidth - c) / 2;
    const int32_t dy = (aHeight - c) / 2;
    g.Left += dx;
    g.Right -= dx;
    g.Top += dy;
    g.Bottom -= dy;
  }
  // The corner comes from the full shorter side, before the pen inset.
  g.CornerRound = c / 4;
  return g;
}

std::string TppShape::GetDefaultPropHint() const { return ppLoadStr(118); }

void TppShape::GetTypeChoices(TStrings& aList) const { FillChoices(aList, {318, 319, 320, 321, 322, 323}); }

void TppShape::SetShape(TShapeType aValue) {
  BeforePropertyChange("Shape");
  FShape = aValue;
  StyleChanged(this);
}

// Keeps the transparent flag equal to the brush being clear. It also runs during loading, when the
// base part returns early, and the comparison avoids setting a flag that already matches.
void TppShape::StyleChanged(TObject* aSender) {
  TppCustomGraphic::StyleChanged(aSender);
  const bool clear = GetBrush()->GetStyle() == TBrushStyle::bsClear;
  if (clear != GetTransparent()) SetTransparent(clear);
}

void TppShape::PropertiesToDrawCommand(TppCustomDrawCommand* aDrawCommand) {
  TppCustomComponent::PropertiesToDrawCommand(aDrawCommand);
  auto* shape = dynamic_cast<TppDrawShape*>(aDrawCommand);
  if (!shape) return;
  const bool printing = Printing();
  // When printing, the size comes from the print rectangle, which may differ from the design size,
  // and is taken back to pixels so that the pen width can be subtracted in the same unit.
  const int32_t w = printing ? MicronsToPixels(PrintRect.Right - PrintRect.Left, ppHorizontal) : GetspWidth();
  const int32_t h = printing ? MicronsToPixels(PrintRect.Bottom - PrintRect.Top, ppVertical) : GetspHeight();
  const TGeometry g = CalcGeometry(FShape, w, h, GetPen()->GetWidth());
  const int32_t left = PixelsToMicrons(g.Left, ppHorizontal);
  const int32_t top = PixelsToMicrons(g.Top, ppVertical);
  shape->SetLeft(PrintRect.Left + left);
  shape->SetTop(PrintRect.Top + top);
  // Both edges are converted and then subtracted, so the right edge lands where its own pixel
  // position converts to, with no separate rounding of the width.
  shape->SetWidth(PixelsToMicrons(g.Right, ppHorizontal) - left);
  shape->SetHeight(PixelsToMicrons(g.Bottom, ppVertical) - top);
  shape->SetBrush(GetBrush());
  shape->SetPen(GetPen());
  // The geometry is already centred and equal-sided, so the draw command needs just the general
  // form: a square goes out as a rectangle, a circle as an ellipse.
  TShapeType sent = FShape;
  if (sent == TShapeType::stSquare) sent = TShapeType::stRectangle;
  if (sent == TShapeType::stCircle) sent = TShapeType::stEllipse;
  if (sent == TShapeType::stRoundSquare) sent = TShapeType::stRoundRect;
  shape->SetShapeType(sent);
  // One pixel radius is converted per direction, as horizontal and vertical resolution can differ.
  shape->SetXCornerRound(PixelsToMicrons(g.CornerRound, ppHorizontal));
  shape->SetYCornerRound(PixelsToMicrons(g.CornerRound, ppVertical));
}

// TppLine

TppLine::TppLine(TComponent* aOwner) : TppCustomGraphic(aOwner) {
  // The style change runs StyleChanged, which takes the weight from the default pen.
  GetBrush()->SetStyle(TBrushStyle::bsClear);
  SetDrawCommandClass(&TppDrawLine::ClassInfo());
  // Replaces the 50 by 50 size set by the base constructor with a flatter default.
  SetspWidth(50);
  SetspHeight(15);
  TppPrintable::SetTransparent(true);
  SetDefaultProp("Position", 4);
}

std::string TppLine::GetDefaultPropHint() const { return ppLoadStr(117); }

void TppLine::GetTypeChoices(TStrings& aList) const { FillChoices(aList, {182, 325, 181, 327}); }

// The pen width in points, at 72 to the inch: 1 pixel at 96 pixels per inch gives 0.75.
float TppLine::WeightOfPen() const {
  return static_cast<float>(GetPen()->GetWidth()) / static_cast<float>(ppGetScreenPixelsPerInch()) * 72.0f;
}

void TppLine::SetStyle(TppLineStyleType aValue) {
  BeforePropertyChange("Style");
  FStyle = aValue;
  StyleChanged(this);
  DesignChanged();
}

void TppLine::SetPosition(TppLinePositionType aValue) {
  if (aValue == FPosition) return;
  BeforePropertyChange("Position");
  FPosition = aValue;
  StyleChanged(this);
}

void TppLine::SetWeight(float aValue) {
  if (aValue == FWeight) return;
  BeforePropertyChange("Weight");
  // The flag stops StyleChanged from overwriting the weight while the pen follows it. At 96 pixels
  // per inch a weight of 1 gives a 1 pixel pen, which would convert back to 0.75.
  FSettingWeight = true;
  FWeight = aValue;
  // lrint rounds halves to even, as the pen width always did.
  const auto width = static_cast<int32_t>(std::lrint(aValue * static_cast<float>(ppGetScreenPixelsPerInch()) / 72.0f));
  // Remembered before the pen is changed, so later style changes recognise this width as belonging
  // to the exact weight.
  FPenWidthOfWeight = width;
  GetPen()->SetWidth(width);
  FSettingWeight = false;
}

void TppLine::StyleChanged(TObject* aSender) {
  TppCustomGraphic::StyleChanged(aSender);
  // A colour or position change leaves the pen width as it was, so the exact weight is kept. A
  // width that differs from the remembered one was set on the pen itself, and the weight then
  // follows it.
  if (FSettingWeight || GetPen()->GetWidth() == FPenWidthOfWeight) return;
  FPenWidthOfWeight = GetPen()->GetWidth();
  FWeight = WeightOfPen();
}

void TppLine::ConvertFromVersion(int aVersion) {
  TppCustomGraphic::ConvertFromVersion(aVersion);
  // Below version 3000 the weight is derived from the pen; from 3000 on FWeight stays as it is.
  if (aVersion < 3000) FWeight = WeightOfPen();
}

void TppLine::PropertiesToDrawCommand(TppCustomDrawCommand* aDrawCommand) {
  TppCustomComponent::PropertiesToDrawCommand(aDrawCommand);
  auto* line = dynamic_cast<TppDrawLine*>(aDrawCommand);
  if (!line) return;
  line->SetLineStyle(FStyle);
  line->SetLinePosition(FPosition);
  // The whole print rectangle is sent without a pen inset; the line position tells the command
  // where in it to draw.
  line->SetLeft(PrintRect.Left);
  line->SetTop(PrintRect.Top);
  line->SetWidth(PrintRect.Right - PrintRect.Left);
  line->SetHeight(PrintRect.Bottom - PrintRect.Top);
  line->SetPen(GetPen());
  // The weight goes along with the pen because it keeps fractions of a point that the whole-pixel
  // pen width loses.
  line->SetWeight(FWeight);
}
