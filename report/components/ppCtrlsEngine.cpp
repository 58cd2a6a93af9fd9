// The engine side of the text components, apart from the report headers.
#include "report/components/ppCtrls.h"
#include "report/engine/ppCustomEngine.h"

TppEngineInfo ppGetEngineInfo(TppCacheable* aEngine) {
  TppEngineInfo info;
  auto* engine = dynamic_cast<TppCustomEngine*>(aEngine);
  if (!engine) return info;
  info.AbsolutePageNo = engine->AbsolutePageNo();
  info.PageNo = engine->GetPageNo();
  info.PageCount = engine->GetPageCount();
  info.CurrentColumn = engine->CurrentColumn();
  info.ReportBandCount = engine->ReportBandCount();
  info.FirstPass = engine->HasState(ppesFirstPass);
  info.PrintDateTime = engine->PrintDateTime();
  return info;
}
