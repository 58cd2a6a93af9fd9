/*
 * Runs the pass of one bound band and raises the band's events. Initialize prepares the band's
 * objects at report start, Generate then runs the pass inherited from TppBandPass, and
 * DoAfterPrint closes a print. FPageOfLastPrint links the calls of Generate, so that a static band
 * that never finds room ends the report instead of producing pages forever.
 */
#include "report/engine/ppBandEngine.h"

#include "report/engine/ppEngine.h"
#include "report/model/ppComponent.h"
#include "report/model/ppCustomReport.h"
#include "report/model/ppEvents.h"
#include "report/model/ppExceptions.h"

IMPLEMENT_CLASSINFO(TppBandEngine, (TClassInfo::Define<TppBandEngine, TppCommunicator>("TppBandEngine")))

namespace {
// A static band that did not print on this many pages in a row never fits.
constexpr int32_t kPagesWithoutPrint = 3;
}  // namespace

TppBandEngine::TppBandEngine(TComponent* aOwner) : TppCommunicator(aOwner) {}

TppBandEngine::~TppBandEngine() { SetBand(nullptr); }

// The reference to the band is what brings its destruction to Notify, which then drops the
// pointer.
void TppBandEngine::SetBand(TppBand* aBand) {
  if (FBand == aBand) return;
  if (FBand) RemoveReference(FBand);
  FBand = aBand;
  if (FBand) AddReference(FBand);
}

void TppBandEngine::Notify(TppCommunicator* aSender, TppOperationType aOperation) {
  TppCommunicator::Notify(aSender, aOperation);
  if (aOperation == TppOperationType::opDestroyed && aSender && aSender == FBand) FBand = nullptr;
}

void TppBandEngine::Initialize() {
  FReport = FBand ? FBand->Report() : nullptr;
  if (!FBand) return;
  for (int i = 0; i < FBand->ObjectCount(); ++i) FBand->Objects(i)->InitForReport();
  // 0 means no page noted yet; the first Generate puts in the page it starts on.
  FPageOfLastPrint = 0;
  ResetPass();
}

void TppBandEngine::Generate() {
  TppEngine* engine = PassEngine();
  if (!engine) return;
  if (FPageOfLastPrint == 0) FPageOfLastPrint = engine->AbsolutePageNo();
  RunBandPass();
  if (FBand->PrintHeight() != TppPrintHeightType::phStatic) return;
  // A hidden band counts as printed, as it is not waiting for room. With the last print on page 2,
  // page 5 still passes (5 - 2 = 3) and page 6 aborts.
  if (GetCount() > 0 || !FBand->GetVisible())
    FPageOfLastPrint = engine->AbsolutePageNo();
  else if (engine->AbsolutePageNo() - FPageOfLastPrint > kPagesWithoutPrint)
    engine->AbortOnError(EPrintError("Static height detail band cannot fit on page"));
}

void TppBandEngine::DoAfterPrint() {
  ComponentsAfterBandPrint();
  // A dynamic band that ran out of space without using any has printed nothing.
  if (!IsStatic() && GetOutOfSpace() && GetSpaceUsed() == 0) {
    TppEngine* engine = PassEngine();
    engine->SendEventNotify(engine, TppEventID::evDynamicBandRegenerated, nullptr);
  }
  // AfterPrint is held back when the band ran out of space without overflowing.
  if (!GetOutOfSpace() || GetOverFlow()) FirePassAfterPrint();
}

void TppBandEngine::FirePassBeforePrint() {
  if (BeforePrint) BeforePrint(this);
}

void TppBandEngine::FirePassAfterPrint() {
  if (AfterPrint) AfterPrint(this);
}

void TppBandEngine::FirePassBeforeGenerate() {
  if (BeforeGenerate) BeforeGenerate(this);
}

void TppBandEngine::FirePassAfterGenerate() {
  if (AfterGenerate) AfterGenerate(this);
}
