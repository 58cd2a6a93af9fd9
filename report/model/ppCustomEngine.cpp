/*
 * Lets a report take part in page production without knowing the generator: each Do method calls
 * the hook assigned for its stage and passes over an empty one. The engine itself comes from one
 * process-wide factory slot, which has to be filled before a report is constructed, since the
 * report asks for its engine there.
 */
#include "report/model/ppCustomEngine.h"

#include <utility>

// Reset is the generator's: its constructor calls it once the object is whole.
TppCustomEngine::TppCustomEngine(TppCustomReport* aReport) : TppCacheable(nullptr), FReport(aReport) {}

TppCustomEngine::~TppCustomEngine() = default;

void TppCustomEngine::SetPrintPosition(int32_t aLeft, int32_t aTop, int32_t aRight, int32_t aBottom) {
  FPrintPosition = {aLeft, aTop, aRight, aBottom};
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

namespace {

TppEngineFactory& EngineFactory() {
  // Built on first use, so a generator may install its factory from a static initialiser of
  // another unit, whatever the order of initialisation.
  static TppEngineFactory factory;
  return factory;
}

}  // namespace

TppEngineFactory ppSetEngineFactory(TppEngineFactory aFactory) {
  return std::exchange(EngineFactory(), std::move(aFactory));
}

std::unique_ptr<TppCustomEngine> ppCreateEngine(TppCustomReport* aReport) {
  const TppEngineFactory& factory = EngineFactory();
  return factory ? factory(aReport) : nullptr;
}

IMPLEMENT_CLASSINFO(TppCustomEngine, (TClassInfo::Define<TppCustomEngine, TppCacheable>("TppCustomEngine")))
