/*
 * Decides when a detail band moves to the next record, runs out of page space or is finished. The
 * record step is taken before a print is generated, output and page limits are noted after it, and
 * DoAfterPrint then settles the record and completion. Record position and end of data live in the
 * engine, reached through PassEngine.
 */
#include "report/engine/ppDetailBandEngine.h"

#include "report/engine/ppBands.h"
#include "report/engine/ppEngine.h"
#include "report/model/ppCustomReport.h"
#include "report/model/ppExceptions.h"

IMPLEMENT_CLASSINFO(TppDetailBandEngine,
                    (TClassInfo::Define<TppDetailBandEngine, TppBandEngine>("TppDetailBandEngine")))

TppDetailBand* TppDetailBandEngine::DetailBand() const { return static_cast<TppDetailBand*>(Band()); }

void TppDetailBandEngine::SetBand(TppBand* aBand) {
  // Null passes on to the base class. Refusing other band types here is what makes the unchecked
  // static_cast in DetailBand valid.
  if (aBand && !dynamic_cast<TppDetailBand*>(aBand))
    throw EReruduDezuvevError("TppDetailBandEngine.SetBand: Band must be a TppDetailBand.");
  TppBandEngine::SetBand(aBand);
}

void TppDetailBandEngine::Initialize() {
  TppBandEngine::Initialize();
  FBandsPerRecordCount = 1;
  FPagePrintCount = 0;
}

void TppDetailBandEngine::ApplyPrintPosition() {
  if (FPagePrintCount == 0) TppBandEngine::ApplyPrintPosition();
}

void TppDetailBandEngine::DoBeforePrint() {
  FirePassBeforePrint();
  if (!Band()->GetVisible()) PassEngine()->AfterRecordStep();
  ComponentsBeforeBandPrint();
}

void TppDetailBandEngine::DoBeforeGenerate() {
  PassEngine()->AfterRecordStep();
  TppBandEngine::DoBeforeGenerate();
}

void TppDetailBandEngine::DoAfterGenerate() {
  TppEngine& engine = *PassEngine();
  // An overflowing band still has a rest to print, so the end of the data does not complete it
  // yet.
  if (!GetOverFlow() && engine.EndOfDataReached()) SetGenerationComplete(true);
  if (GetPrintingSection() && !engine.HasState(ppesSectionLastPage)) SetOutOfSpace(true);
  ++FPagePrintCount;
  if (!engine.GetPageHasOutput()) engine.SetPageHasOutput(true);
  TppBandEngine::DoAfterGenerate();
}

void TppDetailBandEngine::DoAfterPrint() {
  TppBandEngine::DoAfterPrint();
  TppEngine& engine = *PassEngine();
  TppDetailBand& band = *DetailBand();
  if (!GetOverFlow() && !GetOutOfSpace()) {
    // With BandsPerRecord 3, two complete prints raise the count from 1 to 3; the third calls
    // NextRecord and returns it to 1.
    if (FBandsPerRecordCount < band.BandsPerRecord()) {
      ++FBandsPerRecordCount;
    } else {
      engine.NextRecord();
      FBandsPerRecordCount = 1;
    }
    // Asked after NextRecord, which may have just reached the end or a group break.
    if (engine.EndOfDataReached() || (engine.PrintingSections() & ppbkGroupFooter) != 0) SetGenerationComplete(true);
  }
  if (GetGenerationComplete()) return;
  if (!GetOverFlow() && Report()->AutoStop && GetCount() == 1) {
    // The data counts as exhausted: a report without data pipeline prints its detail once.
    SetGenerationComplete(true);
    Report()->Stop();
  } else if (band.PrintTimes() == 3 && GetCount() == band.PrintCount()) {
    SetOutOfSpace(true);
  }
}
