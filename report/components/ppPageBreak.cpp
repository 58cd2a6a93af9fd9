/*
 * Breaks the page in two passes of CalcContent: the first ends the band on this page and sets
 * OverFlow, and the second finds OverFlow set and clears it, so that the band can go on below the
 * break.
 */
#include "report/components/ppPageBreak.h"

#include "report/engine/ppCustomBand.h"
#include "report/model/ppUnits.h"

IMPLEMENT_CLASSINFO(TppPageBreak,
                    (TClassInfo::Define<TppPageBreak, TppStretchable>("TppPageBreak")
                         .Property("ShiftRelativeTo", &TppStretchable::GetShiftRelativeTo,
                                   &TppPageBreak::SetShiftRelativeTo)
                         .Property("Top", &TppPrintable::GetTop, &TppPrintable::SetTop)
                         .Stored(false)
                         .Property("Visible", &TppPrintable::GetVisible, &TppPrintable::SetVisible)
                         .Default(true)))

TppPageBreak::TppPageBreak(TComponent* aOwner) : TppStretchable(aOwner) {
  SetParentWidth(true);
  SetmmHeight(ppToMMThousandths(TppUnitType::utScreenPixels, ppVertical, nullptr, 13));
  SetStretch(false);
}

void TppPageBreak::SetShiftRelativeTo(TppStretchable* aTarget) {
  TppStretchable::SetShiftRelativeTo(aTarget);
  SetStretch(aTarget != nullptr);
}

void TppPageBreak::Generate() {
  // A break hidden after its first pass would otherwise keep OverFlow set and still count as
  // unfinished.
  if (!GetVisible() && OverFlow) OverFlow = false;
  TppStretchable::Generate();
}

void TppPageBreak::CalcContent() {
  SetSpaceUsed(1);
  if (OverFlow) {
    OverFlow = false;
    return;
  }
  if (TppCustomBand* band = ParentBand()) {
    // Both flags are needed: the band has no more room here, and this pass over it is finished.
    band->SetOutOfSpace(true);
    band->SetGenerationComplete(true);
  }
  OverFlow = true;
}
