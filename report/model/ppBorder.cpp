/*
 * Holds the border model of a printable or draw command and the arithmetic that turns its weight
 * into microns, pixels and lines. The setters store a value and then run the owner's handler
 * through one notifier, even when the value has not changed. Choosing sides also decides
 * visibility, so the order of calls matters when a border is copied. The free functions read a
 * border without changing it and work from a weight in points, 72 to the inch.
 */
#include "report/model/ppBorder.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Canvas.h"
#include "report/model/ppDeviceCanvas.h"
#include "report/model/ppUnits.h"

namespace {

// Halves to the even neighbour, as the runtime's Round.
int32_t Round(double aValue) { return static_cast<int32_t>(std::nearbyint(aValue)); }

}  // namespace

// The declared defaults repeat the initial values of FColor, FStyle and FVisible in the class;
// change both together.
IMPLEMENT_CLASSINFO(TppBorder, (TClassInfo::Define<TppBorder, TPersistent>("TppBorder")
                                    .Property("BorderPositions", &TppBorder::GetBorderPositions,
                                              &TppBorder::SetBorderPositions)
                                    .Property("Color", &TppBorder::GetColor, &TppBorder::SetColor)
                                    .Idents(&ColorToIdent, &IdentToColor)
                                    .Default(clBlack)
                                    .Property("Style", &TppBorder::GetStyle, &TppBorder::SetStyle)
                                    .Default(TPenStyle::psSolid)
                                    .Property("Visible", &TppBorder::GetVisible, &TppBorder::SetVisible)
                                    .Default(false)
                                    .Property("Weight", &TppBorder::GetWeight, &TppBorder::SetWeight)))

TppBorder::TppBorder(TObject* aOwner) : FOwner(aOwner) {}

// The copy has neither owner nor handler, so the setters run by Assign notify nobody.
TppBorder::TppBorder(const TppBorder& aSource) : TPersistent(), FOwner(nullptr) { Assign(aSource); }

// A null or foreign source fails the cast and is left to the base class.
void TppBorder::Assign(const TPersistent* aSource) {
  auto* source = dynamic_cast<const TppBorder*>(aSource);
  if (!source) {
    TPersistent::Assign(aSource);
    return;
  }
  Assign(*source);
}

// Sides must come before visibility: SetBorderPositions turns FVisible on for a non-empty set, and
// SetVisible then restores the source's own flag. In the other order a hidden border with sides
// would arrive visible. The target keeps its owner and handler, and the handler runs once per
// setter, five times in all, seeing half-copied states on the way.
void TppBorder::Assign(const TppBorder& aSource) {
  SetBorderPositions(aSource.FBorderPositions);
  SetColor(aSource.FColor);
  SetStyle(aSource.FStyle);
  SetVisible(aSource.FVisible);
  SetWeight(aSource.FWeight);
}

void TppBorder::Changed() {
  if (OnChange) OnChange(this);
}

void TppBorder::SetBorderPositions(TppBorderPositions aValue) {
  // Saved before the overwrite so that a handler run by Changed can compare old and new sides.
  // Setting the same sides twice makes both equal.
  FPreviousPositions = FBorderPositions;
  FBorderPositions = aValue;
  FVisible = !aValue.Empty();
  Changed();
}

void TppBorder::SetColor(TColor aValue) {
  FColor = aValue;
  Changed();
}

void TppBorder::SetStyle(TPenStyle aValue) {
  FStyle = aValue;
  Changed();
}

void TppBorder::SetVisible(bool aValue) {
  FVisible = aValue;
  Changed();
}

void TppBorder::SetWeight(float aValue) {
  FWeight = aValue;
  Changed();
}

int32_t ppGetBordermmWeight(const TppBorder& aBorder) {
  // Points become inches first: a weight of 1 is 1/72 inch, about 353 microns.
  return ppToMMThousandths(TppUnitType::utInches, ppHorizontal, nullptr, aBorder.GetWeight() / 72.0f);
}

int32_t ppGetBorderScreenWeight(const TppBorder& aBorder) {
  // The cast truncates: at 96 pixels per inch a weight of 2 gives 2.67 and so 2 pixels, while a
  // weight of 0 is raised to 1 below.
  auto weight = static_cast<int32_t>(ppGetScreenPixelsPerInch() * static_cast<double>(aBorder.GetWeight()) / 72);
  return std::max(weight, 1);
}

void ppDrawBorder(TCanvas& aCanvas, const TRect& aRect, const TppBorder& aBorder) {
  aCanvas.Pen().SetStyle(aBorder.GetStyle());
  aCanvas.Pen().SetColor(aBorder.GetColor());
  double weight = aBorder.GetWeight();
  TppBorderPositions sides = aBorder.GetBorderPositions();
  // Upright sides take their thickness from the horizontal resolution, level sides from the
  // vertical one, so the border keeps its proportions on a device where the two differ. Weight 1.5
  // at 120 pixels per inch gives 2.5, which rounds to 2 lines.
  int32_t across = std::max(1, Round(aCanvas.PixelsPerInchX() * weight / 72));
  for (int32_t i = 0; i < across; ++i) {
    if (sides.Contains(TppBorderPositionType::bpLeft)) {
      aCanvas.MoveTo(aRect.Left + i, aRect.Top);
      aCanvas.LineTo(aRect.Left + i, aRect.Bottom);
    }
    if (sides.Contains(TppBorderPositionType::bpRight)) {
      aCanvas.MoveTo(aRect.Right - i, aRect.Top);
      aCanvas.LineTo(aRect.Right - i, aRect.Bottom);
    }
  }
  int32_t down = std::max(1, Round(weight * aCanvas.PixelsPerInchY() / 72));
  for (int32_t i = 0; i < down; ++i) {
    if (sides.Contains(TppBorderPositionType::bpTop)) {
      aCanvas.MoveTo(aRect.Left, aRect.Top + i);
      aCanvas.LineTo(aRect.Right, aRect.Top + i);
    }
    if (sides.Contains(TppBorderPositionType::bpBottom)) {
      aCanvas.MoveTo(aRect.Left, aRect.Bottom - i);
      aCanvas.LineTo(aRect.Right, aRect.Bottom - i);
    }
  }
}

// Picks the two sides to clear by the quadrant of the angle; 90, 180 and 270 belong to the
// quadrant they close, and 0, negative angles and those above 270 clear left and top. With weight
// 1 at 600 pixels per inch the shift is 8, so at 45 degrees with left and bottom sides (100, 200)
// becomes (108, 192).
TPoint ppOffsetForBorder(const TppBorder& aBorder, int aAngle, TPoint aStart, const TObject* aPrinter) {
  int32_t dx, dy;
  if (TCanvas* canvas = ppGetPrinterCanvas(aPrinter)) {
    // No minimum applies here: a weight of 0 shifts nothing on a printer, but one pixel on the
    // screen path.
    dx = Round(canvas->PixelsPerInchX() * static_cast<double>(aBorder.GetWeight()) / 72);
    dy = Round(canvas->PixelsPerInchY() * static_cast<double>(aBorder.GetWeight()) / 72);
  } else {
    dx = dy = ppGetBorderScreenWeight(aBorder);
  }
  TppBorderPositions sides = aBorder.GetBorderPositions();
  auto has = [&](TppBorderPositionType side) { return sides.Contains(side); };
  TPoint p = aStart;
  if (aAngle > 0 && aAngle <= 90) {
    if (has(TppBorderPositionType::bpLeft)) p.X += dx;
    if (has(TppBorderPositionType::bpBottom)) p.Y -= dy;
  } else if (aAngle > 90 && aAngle <= 180) {
    if (has(TppBorderPositionType::bpRight)) p.X -= dx;
    if (has(TppBorderPositionType::bpBottom)) p.Y -= dy;
  } else if (aAngle > 180 && aAngle <= 270) {
    if (has(TppBorderPositionType::bpRight)) p.X -= dx;
    if (has(TppBorderPositionType::bpTop)) p.Y += dy;
  } else {
    if (has(TppBorderPositionType::bpLeft)) p.X += dx;
    if (has(TppBorderPositionType::bpTop)) p.Y += dy;
  }
  return p;
}
