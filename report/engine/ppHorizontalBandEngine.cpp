/*
 * Lays detail bands out in rows across the report's columns. Before each print DoBeforePrint
 * chooses the column and, after the last one, moves the engine's print position down to a new row;
 * PlaceBand relies on both, so it must run after it. Column headers and footers are printed on the
 * side by PrintColumnBand, which leaves the print position as it was. The engine holds the shared
 * state: the current column and, per column, whether header and footer have been printed.
 */
#include "report/engine/ppHorizontalBandEngine.h"

#include <algorithm>

#include "report/engine/ppEngine.h"
#include "report/model/ppCustomReport.h"

IMPLEMENT_CLASSINFO(TppHorizontalBandEngine,
                    (TClassInfo::Define<TppHorizontalBandEngine, TppDetailBandEngine>("TppHorizontalBandEngine")))

int32_t TppHorizontalBandEngine::ColumnLeft(int aColumn) const { return PassEngine()->ColumnLeft(aColumn + 1); }

void TppHorizontalBandEngine::StartGeneration() { FLeft = PassEngine()->PrintPosition().Left; }

// Leaves the engine below the last row and at the left edge saved at the start, not at the column
// printed last.
void TppHorizontalBandEngine::EndGeneration() {
  const TRect rect = GetPrintRect();
  PassEngine()->SetPrintPosition(FLeft, rect.Bottom, rect.Right, rect.Bottom);
}

void TppHorizontalBandEngine::DoBeforePrint() {
  TppDetailBandEngine::DoBeforePrint();
  TppEngine& engine = *PassEngine();
  // With three columns the prints of a page go to columns 0, 1, 2, 0 and so on; the return to 0
  // starts a new row.
  if (PagePrintCount() == 0) {
    engine.SetCurrentColumn(0);
  } else if (engine.CurrentColumn() < Report()->Columns() - 1) {
    engine.SetCurrentColumn(engine.CurrentColumn() + 1);
  } else {
    engine.SetCurrentColumn(0);
    const TRect rect = GetPrintRect();
    // Bands printed since the last row (a group break's footers and headers)
    // moved the print position below that row: the new row starts below them.
    const int32_t top =
        std::max(rect.Top + Band()->mmHeight() + Band()->mmBottomOffset(), engine.PrintPosition().Top);
    engine.SetPrintPosition(rect.Left, top, rect.Right, top);
  }
  if (!engine.GetColumnHeaderPrinted(engine.CurrentColumn())) PrintColumnBand(true);
}

void TppHorizontalBandEngine::PlaceBand() {
  TppEngine& engine = *PassEngine();
  TppBand& band = *Band();
  SetPageBottom(engine.GetPageBottom() - band.mmBottomOffset());
  int32_t top = engine.PrintPosition().Top;
  // A header printed in DoBeforePrint did not move the print position, and its flag is set only in
  // DoAfterGenerate. Its height is therefore added here, or the first band would lie on top of it.
  if (!engine.GetColumnHeaderPrinted(engine.CurrentColumn()))
    if (auto* header = dynamic_cast<TppCustomBand*>(Report()->GetBand(ppbtColumnHeader))) top += header->GetSpaceUsed();
  SetStartingPosition(top);
  if (band.GetVisible() && top + band.mmHeight() > GetPageBottom()) {
    SetOutOfSpace(true);
    return;
  }
  PlaceAt(TRect{ColumnLeft(engine.CurrentColumn()), top, engine.PrintPosition().Right, top + band.mmHeight()});
}

void TppHorizontalBandEngine::AdvanceEnginePosition() {
  TppEngine& engine = *PassEngine();
  // A row takes up page space once, with its first column: three bands 10 high side by side add
  // 10, not 30.
  if (engine.CurrentColumn() != 0) {
    SetSpaceUsed(0);
    return;
  }
  SetSpaceUsed(Band()->mmHeight() + Band()->mmBottomOffset());
  engine.AddPageSpaceUsed(GetSpaceUsed());
}

void TppHorizontalBandEngine::DoAfterGenerate() {
  TppEngine& engine = *PassEngine();
  engine.SetColumnHeaderPrinted(engine.CurrentColumn(), true);
  // Tests whether one more row of this height fits. With the page bottom at 200, a print ending at
  // 185 and a height of 20, the next would end at 205, so the footer comes now.
  if (Band()->GetVisible() && GetPageBottom() < GetPrintRect().Bottom + Band()->mmHeight()) PrintColumnBand(false);
  TppDetailBandEngine::DoAfterGenerate();
}

void TppHorizontalBandEngine::EndOfPage() {
  TppEngine& engine = *PassEngine();
  if (engine.HasState(ppesTitle | ppesSummary) && PagePrintCount() == 0) return;
  for (int column = 0; column < Report()->Columns(); ++column) {
    // Skips columns whose footer DoAfterGenerate has already printed.
    if (engine.GetColumnFooterPrinted(column)) continue;
    engine.SetCurrentColumn(column);
    PrintColumnBand(false);
  }
}

void TppHorizontalBandEngine::PrintColumnBand(bool aHeader) {
  TppEngine& engine = *PassEngine();
  TppCustomReport& report = *Report();
  const int column = engine.CurrentColumn();
  const TppPrintSections section = aHeader ? ppbkColumnHeader : ppbkColumnFooter;
  engine.AddPrintSections(section);
  // Position and used space are put back after the band, so a header or footer does not shift the
  // row being printed.
  const TppPrintPosition saved = engine.PrintPosition();
  const int32_t savedSpace = engine.PageSpaceUsed();
  engine.SetPrintPosition(ColumnLeft(column), saved.Top, saved.Right, saved.Bottom);
  if (aHeader) report.DoOnStartColumn();
  if (TppBand* band = report.GetBand(aHeader ? ppbtColumnHeader : ppbtColumnFooter)) band->Generate();
  if (!aHeader) report.DoOnEndColumn();
  engine.SetPrintPosition(saved.Left, saved.Top, saved.Right, saved.Bottom);
  engine.SetPageSpaceUsed(savedSpace);
  engine.RemovePrintSections(section);
  if (!aHeader) engine.SetColumnFooterPrinted(column, true);
}
