#include "report/engine/ppCustomEngine.h"

// The page class comes with the page model; until it is part of the build the
// engine fills no page of its own.
#if __has_include("report/devices/ppPage.h")
#include "report/devices/ppPage.h"
#define PP_ENGINE_HAS_PAGE 1
#endif

// Reset is the generator's: its constructor calls it once the object is whole.
TppCustomEngine::TppCustomEngine(TppCustomReport* aReport) : TppCacheable(nullptr), FReport(aReport) {
#ifdef PP_ENGINE_HAS_PAGE
  FPage = new TppPage(nullptr);
#endif
}

TppCustomEngine::~TppCustomEngine() {
#ifdef PP_ENGINE_HAS_PAGE
  delete FPage;
#endif
}

void TppCustomEngine::SetPrintPosition(int32_t aLeft, int32_t aTop, int32_t aRight, int32_t aBottom) {
  FPrintPosition = {aLeft, aTop, aRight, aBottom};
}

void TppCustomEngine::ResetLeftPosition() {
#ifdef PP_ENGINE_HAS_PAGE
  FPrintPosition.Left = FPage->GetPageDef()->mmMarginLeft;
#endif
}

void TppCustomEngine::DoPageClosed() {
  if (OnPageClosed) OnPageClosed(this);
  // Sub-reports hear the end of their parent's page.
  SendEventNotify(this, TppEventID::evPageClosed, nullptr);
}

void TppCustomEngine::DoPageClosing() {
  if (OnPageClosing) OnPageClosing(this);
}

void TppCustomEngine::DoGetCachedPageCount() {
  if (OnGetCachedPageCount) OnGetCachedPageCount(this, FCachedPageCount);
}

void TppCustomEngine::DoEndPage() {
  if (OnEndPage) OnEndPage(this);
}

void TppCustomEngine::DoSendPage() {
  if (OnSendPage) OnSendPage(this);
}

void TppCustomEngine::DoRestoreCache() {
  if (OnRestoreCache) OnRestoreCache(this);
}

void TppCustomEngine::DoResetCache() {
  if (OnResetCache) OnResetCache(this);
}

void TppCustomEngine::DoSaveCache() {
  if (OnSaveCache) OnSaveCache(this);
}

IMPLEMENT_CLASSINFO(TppCustomEngine, (TClassInfo::Define<TppCustomEngine, TppCacheable>("TppCustomEngine")))
