// The engine's columns: starting, positioning and ending them.

#include "report/engine/ppEngine.h"
#include "report/page/ppPage.h"

#include "report/model/ppPrinter.h"
#include "report/engine/ppBands.h"
#include "report/engine/ppCustomBand.h"
#include "report/model/ppCustomReport.h"
#include "report/model/ppExceptions.h"

// Moves on to the next column and prints its headers if it fits. The band list and index are put
// back at the end, because printing the headers changes both and the caller resumes from them.
void TppEngine::StartColumn() {
  if (HasState(ppesTitle | ppesSummary)) return;
  TppCustomReport* report = Report();
  const int32_t list = FCurrentBandList;
  const int32_t index = FCurrentBandIndex;
  // Column 0 means that no column has started on this page. The present height becomes the top
  // that SetColumnPosition gives to each column.
  if (FCurrentColumn == 0) FColumnTop = FPrintPosition.Top;
  if (report->Columns() > FCurrentColumn) {
    ++FCurrentColumn;
    if (SetColumnPosition(FCurrentColumn) && !FLastColumnStarted) {
      report->DoOnStartColumn();
      AddPrintSections(ppbkColumnHeader);
      FCurrentBandList = blColumnHeader;
      // Cleared so that CheckStalled judges the new column by its own output and not by that of
      // earlier columns.
      SetPageHasOutput(false);
      PrintBandList(blColumnHeader, 0, true);
      if (FCurrentColumn == report->Columns()) FLastColumnStarted = true;
    }
  }
  FCurrentBandList = list;
  FCurrentBandIndex = index;
}

// Columns count from 1. Without listed positions they are evenly spaced: margin 10000 and width
// 50000 put column 3 at 110000. Otherwise entry aColumnNo - 1 is converted from the report's
// units.
int32_t TppEngine::ColumnLeft(int aColumnNo) {
  TppCustomReport* report = Report();
  TStrings* positions = report->GetColumnPositions();
  if (!positions || positions->Count() == 0)
    return GetPage()->GetPageDef()->mmMarginLeft + (aColumnNo - 1) * report->mmColumnWidth();
  if (aColumnNo > positions->Count())
    AbortOnError(EPrintError(StringReplace(ppLoadStr(43), "<columnno>", IntToStr(aColumnNo), {})));
  try {
    return ppToMMThousandths(report->Units(), ppHorizontal, report->GetPrinter(),
                             static_cast<float>(StrToFloat(positions->Strings(aColumnNo - 1))));
  } catch (const EConvertError&) {
    AbortOnError(EPrintError(StringReplace(ppLoadStr(42), "<columnno>", IntToStr(aColumnNo), {})));
  }
}

bool TppEngine::SetColumnPosition(int aColumn) {
  TppCustomReport* report = Report();
  const TppPageDef* def = GetPage()->GetPageDef();
  TStrings* positions = report->GetColumnPositions();
  const int32_t left = ColumnLeft(aColumn);
  // Evenly spaced columns must fit with their full width; for listed positions only the left edge
  // is tested. With a page width of 200000, a right margin of 10000 and columns of 60000, a left
  // edge of 130000 still fits.
  const bool fits = !positions || positions->Count() == 0
                        ? left + report->mmColumnWidth() <= def->mmWidth - def->mmMarginRight
                        : left <= def->mmWidth - def->mmMarginRight;
  if (fits) SetPrintPosition(left, FColumnTop, def->mmWidth - def->mmMarginRight, FColumnTop);
  return fits;
}

void TppEngine::EndColumn() {
  TppCustomReport* report = Report();
  FColumnEnded = true;
  TppCustomBand* detail = DetailBand();
  const bool titleOrSummary = HasState(ppesTitle | ppesSummary);
  const bool nothingPrinted = !detail || detail->GetPagePrintCount() == 0;
  bool forced = false;
  // A title or summary with no detail printed on the page has no column to close, so the page is
  // forced to end and the column footers are skipped.
  if (titleOrSummary && nothingPrinted) {
    forced = true;
  } else if (FCurrentBand && ppIs<TppGroupHeaderBand>(FCurrentBand)) {
    // A group that asks for a new page but not a new column overrides any free column on this
    // page. The same goes for a header that ran out of space under a page threshold without a
    // column threshold.
    if (IppEngineGroup* group = FCurrentBand->GetEngineGroup())
      forced = (group->NewPage() && !group->NewColumn()) ||
               (FCurrentBand->GetOutOfSpace() && group->NewPageThreshold() != 0 && group->NewColumnThreshold() == 0);
  }
  bool nextPossible = true;
  TStrings* positions = report->GetColumnPositions();
  if (FCurrentColumn > 0 && positions && FCurrentColumn == positions->Count()) {
    nextPossible = false;
  } else {
    // SetColumnPosition serves only as a test here, but it moves the print position when the
    // column fits, so the position is put back.
    const TppPrintPosition saved = FPrintPosition;
    nextPossible = FCurrentColumn < report->Columns() && SetColumnPosition(FCurrentColumn + 1);
    FPrintPosition = saved;
  }
  const bool endsPage = FCurrentColumn == report->Columns() || (FEndOfData && FCurrentBandList > blGroupFooter) ||
                        !nextPossible || forced || HasState(ppesSectionWaiting);
  // Taken before StepBack, so the saved positions are those on which the column ended.
  if (endsPage) SaveCheckpoint();
  if (FRecordStepPending) {
    StepBack();
    FAdvancePending = nextPossible && !endsPage;
  }
  if (!(titleOrSummary && nothingPrinted)) {
    AddPrintSections(ppbkColumnFooter);
    const int32_t list = FCurrentBandList;
    FCurrentBandList = blColumnFooter;
    PrintBandList(blColumnFooter, 0, false);
    FCurrentBandList = list;
    report->DoOnEndColumn();
    RemovePrintSections(ppbkColumnFooter);
  }
  if (endsPage) {
    const TppPageDef* def = GetPage()->GetPageDef();
    // The page footers start at the left margin again, not at the left edge of the last column,
    // and keep the height reached.
    SetPrintPosition(def->mmMarginLeft, FPrintPosition.Top, def->GetmmPrintableWidth(), FPrintPosition.Top);
    EndPage();
  }
}
